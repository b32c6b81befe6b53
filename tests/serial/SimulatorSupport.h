#pragma once

#include "model/ParameterImage.h"
#include "sim/PtySimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace mivo::test {

// An image unlike the defaults in every byte.
inline ParameterImage patternImage(std::uint8_t seed) {
    ParameterImage image;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        image.set(i, static_cast<std::uint8_t>(seed + 7 * i));
    }
    return image;
}

// The simulated processor on a pseudo-terminal, started; the test fails when it does not start.
inline std::unique_ptr<PtySimulator> startSimulator(SimulatorFaults faults = {},
                                                    std::optional<ParameterImage> image = {}) {
    PtySimulator::Options options;
    options.faults = faults;
    options.image = std::move(image);
    auto sim = std::make_unique<PtySimulator>(std::move(options));
    std::string error;
    EXPECT_TRUE(sim->start(&error)) << error;
    return sim;
}

} // namespace mivo::test
