#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace mivo {

// The receive accumulator: "(" starts a new text, every other character is appended. Nothing
// marks a reply as complete; the sequencer inspects the text when its wait runs out.
class RxLine {
public:
    using Observer = std::function<void(std::string_view text)>;

    void feed(char c);
    void feed(std::string_view chars);
    const std::string& text() const { return text_; }
    void clear();

    // Hears the text as it is assembled: whole when a ")" closes a reply, and once more before
    // a "(" replaces it when characters arrived after its last report (a stray carriage
    // return, a reply cut short), so that nothing received goes unheard.
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // Reports characters that arrived after the last report; for the end of a link.
    void flushObserver();

private:
    std::string text_;
    Observer observer_;
    std::size_t reported_ = 0; // length of the text at its last report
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
