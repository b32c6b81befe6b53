// The response curves of any image on any panel size: every value drawn must be finite.
#include "FuzzInput.h"

#include "graph/CurveComputation.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mivo;
    fuzz::FuzzInput in(data, size);
    ParameterImage image;
    for (std::size_t i = 0; i < layout::kImageSize; ++i) {
        image.set(i, in.byte());
    }
    const int width = (in.byte() << 4 | in.byte()) - 64;
    const int height = (in.byte() << 4 | in.byte()) - 64;
    const PanelGeometry geometry = panelGeometry(width, height);
    for (std::size_t c = 0; c < kCurveCount; ++c) {
        const auto id = static_cast<CurveId>(c);
        for (const double db : curveDb(id, image)) {
            MIVO_FUZZ_CHECK(std::isfinite(db));
        }
        if (id == CurveId::Crossover) {
            continue;
        }
        const CurvePixels pixels = computeCurvePixels(id, image, geometry);
        for (const PointF& v : pixels.vertices) {
            MIVO_FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y));
        }
    }
    (void)computeCrossoverPixels(image, geometry);
    // One band directly, at any type, gain, quality and frequency.
    const double w = std::ldexp(1.0 + in.byte(), static_cast<int>(in.byte() % 40) - 20);
    const double db = bandResponseDb(in.byte(), w, in.byte() - 128.0, in.byte() / 16.0);
    MIVO_FUZZ_CHECK(std::isfinite(db));
    return 0;
}
