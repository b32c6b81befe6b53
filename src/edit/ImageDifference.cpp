/*
 * Compares two parameter images byte by byte and copies chosen bytes from one into another. The
 * offsets the comparisons return can be handed to takeFields, which copies first and then restores
 * the level bounds and linked bytes the copy may have upset.
 */
#include "edit/ImageDifference.h"

#include "edit/EditRules.h"

#include <algorithm>

namespace mivo {
namespace {
using namespace layout;
} // namespace

FieldPage fieldPage(std::size_t offset) {
    return fieldAt(offset).page;
}

std::vector<std::size_t> differingFields(const ParameterImage& a, const ParameterImage& b) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < kImageSize; ++i) {
        if (a[i] != b[i]) {
            out.push_back(i);
        }
    }
    return out;
}

std::vector<std::size_t> differingFieldsByPage(const ParameterImage& a, const ParameterImage& b) {
    std::vector<std::size_t> out = differingFields(a, b);
    // The input is in offset order and a stable sort keeps it so within a page; a plain sort could
    // shuffle it.
    std::stable_sort(out.begin(), out.end(),
                     [](std::size_t x, std::size_t y) { return fieldPage(x) < fieldPage(y); });
    return out;
}

bool pageDiffers(FieldPage page, const ParameterImage& a, const ParameterImage& b) {
    for (std::size_t i = 0; i < kImageSize; ++i) {
        if (a[i] != b[i] && fieldPage(i) == page) {
            return true;
        }
    }
    return false;
}

void takeFields(ParameterImage& target, const ParameterImage& source,
                const std::vector<std::size_t>& offsets) {
    for (const std::size_t at : offsets) {
        target.set(at, source[at]);
    }
    // A maximum taken below the main level pulls it down, as the fader would.
    for (const auto& [main, max] :
         {std::pair{kMicMainLevel, kMicMaxLevel}, std::pair{kMusMainLevel, kMusMaxLevel}}) {
        if (target[main] > target[max]) {
            target.set(main, target[max]);
        }
    }
    // The link switch is read after the copy, so one just taken from the source counts. Twins copy
    // the target, and so a level already lowered above.
    if (target[kMicGroupLink] != 0) {
        for (const std::size_t at : offsets) {
            const auto twin = groupLinkTwin(at);
            // A twin that is listed itself already has its byte from the source and is not
            // overwritten.
            if (twin && std::find(offsets.begin(), offsets.end(), *twin) == offsets.end()) {
                target.set(*twin, target[at]);
            }
        }
    }
}

} // namespace mivo
