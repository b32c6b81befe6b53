/*
 * Turns raw parameter codes into what gets answered and recorded. The offsets touched by a change
 * are narrowed to the fields whose code really differs, and that list then becomes audit rows
 * holding each code and its Chinese text before and after. The functions work from their arguments
 * and keep no state of their own.
 */
#include "server/RoomRouteSupport.h"

#include "cli/ShownTexts.h"
#include "model/FieldTable.h"

#include <algorithm>

namespace mivo {

HttpResponse notLinked(const std::string& room) {
    return jsonError(409, "not linked", "the server does not hold the line of '" + room + "'");
}

std::string ownText(const FieldInfo& field, std::uint8_t code) {
    return cli::shownFieldText(field, code, Language::Chinese);
}

bool inExtension(const FieldInfo& field) {
    return field.offset >= layout::kExtensionBlockOffset;
}

std::string firstLine(const std::string& text) {
    // Without a newline, find gives npos and substr takes the whole text.
    return text.substr(0, text.find('\n'));
}

std::vector<const FieldInfo*> changedFields(const std::vector<std::size_t>& offsets,
                                            const ParameterImage& before,
                                            const ParameterImage& after) {
    std::vector<const FieldInfo*> out;
    for (const std::size_t at : offsets) {
        const FieldInfo* field = &fieldAt(at);
        // Several offsets may lead to one field, hence the search in what is already listed.
        if (before[at] != after[at] && std::find(out.begin(), out.end(), field) == out.end()) {
            out.push_back(field);
        }
    }
    return out;
}

std::vector<AuditedField> audited(const std::vector<const FieldInfo*>& fields,
                                  const ParameterImage& before, const ParameterImage& after) {
    std::vector<AuditedField> out;
    for (const FieldInfo* f : fields) {
        out.push_back({f->name, before[f->offset], ownText(*f, before[f->offset]), after[f->offset],
                       ownText(*f, after[f->offset])});
    }
    return out;
}

std::string bridgeOf(const std::string& port) {
    const std::size_t colon = port.rfind(':');
    // Cutting at the last colon turns "host:4001" into "host"; "COM3" stays whole.
    return colon == std::string::npos ? port : port.substr(0, colon);
}

} // namespace mivo
