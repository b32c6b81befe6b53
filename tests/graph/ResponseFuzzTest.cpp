/*
 * Feeds random parameter images and panel sizes to the curve code and requires finite results.
 * Each round draws an image, then a geometry, and checkCurves returns the first problem as text,
 * which the test asserts to be empty. One generator with a fixed seed serves all rounds, so a
 * failing round comes back on the next run as long as the order of draws stays the same.
 */
#include "graph/CurveComputation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace mivo {
namespace {

// Codes at and just past the edges of every range in the image.
constexpr std::array<std::uint8_t, 14> kEdgeBytes = {0,  1,  2,  5,  6,   24,  25,
                                                     47, 48, 72, 73, 121, 122, 255};

ParameterImage randomImage(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> edge(0, kEdgeBytes.size() - 1);
    ParameterImage image;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        // The lowest bit of one draw picks the source: about half the bytes are uniform over 0 to
        // 255, the rest come from the edge table.
        image.set(i, (byte(rng) & 1) != 0 ? static_cast<std::uint8_t>(byte(rng))
                                          : kEdgeBytes[edge(rng)]);
    }
    return image;
}

PanelGeometry randomGeometry(std::mt19937& rng, int round) {
    // Four rounds in five use the size of a page, numbered 0 to 3; the fifth takes arbitrary
    // sides, zero and negative ones included.
    if (round % 5 != 4) {
        const PanelSize size = panelSize(static_cast<GraphPage>(round % 4));
        return panelGeometry(size.width, size.height);
    }
    std::uniform_int_distribution<int> side(-50, 3000);
    return panelGeometry(side(rng), side(rng));
}

bool finite(float v) {
    return std::isfinite(v);
}

// The first problem found, for the failure message; empty when all is well.
std::string checkCurves(const ParameterImage& image, const PanelGeometry& geometry) {
    for (std::size_t c = 0; c < kCurveCount; ++c) {
        const auto id = static_cast<CurveId>(c);
        for (const double db : curveDb(id, image)) {
            if (!std::isfinite(db)) {
                return "non-finite dB in curve " + std::to_string(c);
            }
        }
        // The crossover's dB values are checked above, but its pixels come from
        // computeCrossoverPixels, which is checked after the loop.
        if (id == CurveId::Crossover) {
            continue;
        }
        const CurvePixels pixels = computeCurvePixels(id, image, geometry);
        for (const PointF& v : pixels.vertices) {
            if (!finite(v.x) || !finite(v.y)) {
                return "non-finite vertex in curve " + std::to_string(c);
            }
        }
        for (std::size_t b = 0; b < pixels.bandCount; ++b) {
            for (const float r : pixels.bandRows[b]) {
                if (!finite(r)) {
                    return "non-finite row in curve " + std::to_string(c);
                }
            }
        }
        // The first point is stored twice, and the comparison is exact, so even a rounding
        // difference between the two counts as a problem.
        if (pixels.vertices[0].x != pixels.vertices[1].x ||
            pixels.vertices[0].y != pixels.vertices[1].y) {
            return "vertex 0 differs from vertex 1 in curve " + std::to_string(c);
        }
    }
    const CrossoverPixels overlay = computeCrossoverPixels(image, geometry);
    // An image may leave the crossover curve undrawn, but not while either of its filters is on.
    if (!overlay.curveDrawn && (overlay.lowPass.filterOn || overlay.highPass.filterOn)) {
        return "crossover hidden with a filter on";
    }
    return {};
}

// Any 204 bytes, from a file or the device, must give finite curves without undefined
// behaviour; the suite runs under the address and undefined-behaviour sanitizers.
TEST(ResponseFuzz, AnyImageGivesFiniteCurves) {
    std::mt19937 rng(20240611U);
    constexpr int kRounds = 20000;
    for (int round = 0; round < kRounds; ++round) {
        const ParameterImage image = randomImage(rng);
        const std::string problem = checkCurves(image, randomGeometry(rng, round));
        ASSERT_TRUE(problem.empty()) << "round " << round << ": " << problem;
    }
}

} // namespace
} // namespace mivo
