#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mivo {

// The receive accumulator: "(" starts a new text, every other character is appended. Nothing
// marks a reply as complete; the sequencer inspects the text when its wait runs out.
class RxLine {
public:
    void feed(char c);
    void feed(std::string_view chars);
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// Three characters at `pos` read as a decimal number: their leading digits, 0 when the slice
// does not begin with a digit or lies beyond the text.
int lengthField(std::string_view rx, std::size_t pos);

// The five reply tests.
bool isHelloReply(std::string_view rx);           // whole text equals "(01hello13)"
bool hasMainReadPrefix(std::string_view rx);      // begins with "(01Q"
bool isMainReadReply(std::string_view rx);        // prefix and length 376
bool hasExtensionReadPrefix(std::string_view rx); // begins with "(01q1"
bool isExtensionReadReply(std::string_view rx);   // prefix and length 32
// The block read replies as a whole: the test above, then exactly the announced hex digits and
// ")". What follows the ")" is not part of the block.
bool isCompleteMainReadReply(std::string_view rx);
bool isCompleteExtensionReadReply(std::string_view rx);
bool isMainWriteReply(std::string_view rx);      // whole text equals "(01P376)"
bool isExtensionWriteReply(std::string_view rx); // begins with "(01p1032)"

} // namespace mivo
