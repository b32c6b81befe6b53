#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mivo {

// The core has no Qt: the fixed texts it hands the window are marked for translation where the
// core defines them and translated where they are shown. A marked text comes back translated;
// any other text (a message naming a file, a value) comes back as it is.
QString shownText(std::string_view coreText);

// The text a box shows for `code` in the byte at `offset`: the field table's text, translated
// where the core marked it.
std::string shownFieldText(std::size_t offset, std::uint8_t code);

// The name of an effect mode as the window shows it.
std::string shownEffectModeName(int value);

} // namespace mivo
