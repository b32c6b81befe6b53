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

    // A reply is at most 385 characters. Beyond this many without a "(" the characters are
    // garbage from a peer that is no processor, and they are dropped rather than kept: the text
    // would grow without end.
    static constexpr std::size_t kMaxText = 1024;
    // What the observer hears, once per text, when characters start being dropped.
    static constexpr std::string_view kDroppedNote =
        "[more than 1024 characters without \"(\": the rest is dropped]";

    void feed(char c);
    void feed(std::string_view chars);
    const std::string& text() const { return text_; }
    // Characters fed so far, dropped ones included: tells whether anything arrived since.
    std::size_t received() const { return received_; }
    void clear();

    // Hears the text as it is assembled: what arrived since its last report when a ")" comes
    // (the whole reply, for a reply that began with "("), and the whole text once more before a
    // "(" replaces it when characters arrived after its last report (a stray carriage return, a
    // reply cut short), so that nothing kept goes unheard; kDroppedNote once when it is full.
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // Reports characters that arrived after the last report; for the end of a link.
    void flushObserver();

private:
    std::string text_;
    Observer observer_;
    std::size_t reported_ = 0; // length of the text at its last report
    bool dropping_ = false;    // the text is full and kDroppedNote has been heard
    std::size_t received_ = 0;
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
// A block read reply that is right as far as it goes but stops before its ")": it was still
// arriving when its wait ran out (a slow line), which is not a reply that failed its test.
bool isUnfinishedReadReply(std::string_view rx);
bool isMainWriteReply(std::string_view rx);      // whole text equals "(01P376)"
bool isExtensionWriteReply(std::string_view rx); // begins with "(01p1032)"

} // namespace mivo
