#include "edit/DeviceMirror.h"

#include "edit/EditRules.h"
#include "link/CommandFrame.h"
#include "model/FieldTable.h"

#include <utility>

namespace mivo {

bool sentLive(const ParameterImage& image, std::size_t offset) {
    if (editRule(offset).access != EditAccess::Live) {
        return false;
    }
    const auto record = effectRecordOf(offset);
    return !record || *record == image.effectiveFxMode();
}

void DeviceMirror::frameSent(std::string_view frame, const ParameterImage& console) {
    // Only the two lengths of a live frame can match one; the rest need no search.
    if (!image_ || (frame.size() != frame::kOneByteLength && frame.size() != frame::kBandLength)) {
        return;
    }
    for (std::size_t at = 0; at < layout::kImageSize; ++at) {
        if (sentLive(console, at) && liveFrame(console, at) == frame) {
            image_->set(at, console[at]);
        }
    }
    // As the processor does: a main level never stays above its maximum.
    using namespace layout;
    for (const auto& [main, max] :
         {std::pair{kMicMainLevel, kMicMaxLevel}, std::pair{kMusMainLevel, kMusMaxLevel}}) {
        if ((*image_)[main] > (*image_)[max]) {
            image_->set(main, (*image_)[max]);
        }
    }
}

} // namespace mivo
