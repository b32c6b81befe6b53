// A script's values: codes and texts for any field, and the frequency a box reads.
#include "FuzzInput.h"

#include "edit/FieldValue.h"
#include "model/FieldTable.h"
#include "model/ValueScales.h"

#include <string>

// Parses one piece of text as the value of a field picked by the input, either as a code or as
// text, then reads the same piece as a frequency whatever the field was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace mivo;
    fuzz::FuzzInput in(data, size);
    const auto& table = FieldTable();
    const FieldInfo& field = table[in.byte() % table.size()];
    const bool asText = (in.byte() & 1) != 0;
    const std::string_view value = in.text(40);
    std::string error;
    const auto code = parseFieldValue(field.offset, value, asText, error);
    MIVO_FUZZ_CHECK(code.has_value() == error.empty());
    if (code && !asText) {
        // A plain code is held to 0 to 999 here, not to the field's own range.
        MIVO_FUZZ_CHECK(*code >= 0 && *code <= 999);
    }
    if (code && asText &&
        (field.text == TextKind::BandFreq || field.text == TextKind::EffectBandFreq)) {
        MIVO_FUZZ_CHECK(*code >= kMinFrequencyIndex && *code <= kMaxFrequencyIndex);
    }
    // There is no error result here, so even empty text must give a usable index.
    const int index = parseFrequency(value);
    MIVO_FUZZ_CHECK(index >= kMinFrequencyIndex && index <= kMaxFrequencyIndex);
    return 0;
}
