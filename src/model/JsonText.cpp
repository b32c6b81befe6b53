/*
 * Turns a text into a quoted JSON string in one pass over its bytes.
 */
#include "model/JsonText.h"

#include <cstdio>

namespace mivo {

std::string jsonString(std::string_view text) {
    std::string s = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test below
        // 0x20; unsigned, they reach the last branch unescaped.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\t') {
            s += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            s += esc;
        } else {
            s += c; // UTF-8 passes as it is
        }
    }
    return s + "\"";
}

} // namespace mivo
