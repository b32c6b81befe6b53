/*
 * Compares each stored code with the limits in the field table and puts the offenders into words.
 */
#include "model/FieldRanges.h"

namespace mivo {

std::vector<const FieldInfo*> fieldsOutOfRange(const ParameterImage& image) {
    std::vector<const FieldInfo*> fields;
    for (const FieldInfo& f : FieldTable()) {
        const std::uint8_t code = image[f.offset];
        if (code < f.min || code > f.max) {
            // The pointers refer to the static table and so outlive the image.
            fields.push_back(&f);
        }
    }
    return fields;
}

std::string listOutOfRange(const ParameterImage& image, const std::vector<const FieldInfo*>& fields,
                           std::size_t shown) {
    std::string text;
    for (std::size_t i = 0; i < fields.size() && i < shown; ++i) {
        const FieldInfo& f = *fields[i];
        if (i != 0) {
            text += ", ";
        }
        // Gives for example "micLimiter 30 (0 to 25)". to_string makes the codes numbers; appended
        // directly they would be characters.
        text += f.name + ' ' + std::to_string(image[f.offset]) + " (" + std::to_string(f.min) +
                " to " + std::to_string(f.max) + ')';
    }
    return text;
}

} // namespace mivo
