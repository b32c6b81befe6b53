/*
 * Collects received characters into one reply text and tests such texts against the expected
 * replies. RxLine only assembles and reports; it never decides that a reply is valid. The tests
 * keep no state and build on each other: prefix, then announced count, then the hex digits
 * themselves.
 */
#include "link/Replies.h"

#include "link/CommandFrame.h"
#include "link/HexBlock.h"

#include <algorithm>

namespace mivo {

void RxLine::feed(char c) {
    ++received_;
    if (c == '(') {
        flushObserver();
        text_.assign(1, c);
        reported_ = 0;
        dropping_ = false;
        return;
    }
    // A "(" has been handled above, so a new reply still gets through when the text is full, and
    // it ends the dropping.
    if (text_.size() >= kMaxText) {
        if (!dropping_) {
            dropping_ = true;
            // The kept text must be heard before the note that the rest is lost.
            flushObserver();
            if (observer_) {
                observer_(kDroppedNote);
            }
        }
        return;
    }
    text_ += c;
    if (c == ')' && observer_) {
        // Only what came since the last report: a peer sending ")" after ")" would otherwise
        // have the whole text heard again at every one.
        observer_(std::string_view(text_).substr(reported_));
        reported_ = text_.size();
    }
}

// Unreported text is discarded unheard. received_ keeps counting, so totals taken before and after
// a clear stay comparable.
void RxLine::clear() {
    text_.clear();
    reported_ = 0;
    dropping_ = false;
}

void RxLine::flushObserver() {
    if (observer_ && text_.size() > reported_) {
        // Passes the whole text, not just the new tail: after a reported "(01P376)" a carriage
        // return makes the observer hear the reply again with the return at its end.
        observer_(text_);
        reported_ = text_.size();
    }
}

void RxLine::feed(std::string_view chars) {
    for (const char c : chars) {
        feed(c);
    }
}

int lengthField(std::string_view rx, std::size_t pos) {
    int value = 0;
    // "376" grows as 3, 37, 376, while "37x" stops at 37. The size check lets a text that is cut
    // short yield what it has.
    for (std::size_t i = pos; i < pos + 3 && i < rx.size(); ++i) {
        const char c = rx[i];
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

namespace {
constexpr std::size_t kMainLengthPos = 4;      // "(01Q" then the count
constexpr std::size_t kExtensionLengthPos = 5; // "(01q1" then the count
} // namespace

bool isHelloReply(std::string_view rx) {
    return rx == frame::kHelloReply;
}

bool hasMainReadPrefix(std::string_view rx) {
    return rx.starts_with(frame::kMainReadPrefix);
}

bool isMainReadReply(std::string_view rx) {
    return hasMainReadPrefix(rx) && lengthField(rx, kMainLengthPos) == frame::kMainHexLength;
}

bool hasExtensionReadPrefix(std::string_view rx) {
    return rx.starts_with(frame::kExtensionReadPrefix);
}

bool isExtensionReadReply(std::string_view rx) {
    return hasExtensionReadPrefix(rx) &&
           lengthField(rx, kExtensionLengthPos) == frame::kExtensionHexLength;
}

bool isCompleteMainReadReply(std::string_view rx) {
    return isMainReadReply(rx) && IsHexBlock(rx, frame::kMainReadHexStart,
                                             static_cast<std::size_t>(frame::kMainHexLength));
}

bool isCompleteExtensionReadReply(std::string_view rx) {
    return isExtensionReadReply(rx) &&
           IsHexBlock(rx, frame::kExtensionReadHexStart,
                      static_cast<std::size_t>(frame::kExtensionHexLength));
}

namespace {

// `rx` is the beginning of `prefix` + the three-digit count + `digits` hex digits + ")",
// without its end.
bool beginsBlockReply(std::string_view rx, std::string_view prefix, int digits) {
    const std::string head = blockHead(prefix, digits);
    const std::size_t whole = head.size() + static_cast<std::size_t>(digits) + 1;
    // The head is compared only as far as `rx` reaches. For the main block the whole is 7 + 376 +
    // 1 = 384 characters, so 383 can still be unfinished but 384 cannot.
    if (rx.size() >= whole || !head.starts_with(rx.substr(0, std::min(rx.size(), head.size())))) {
        return false;
    }
    return IsHexDigits(rx.size() > head.size() ? rx.substr(head.size()) : "");
}

} // namespace

bool isUnfinishedReadReply(std::string_view rx) {
    // An empty text would count as the beginning of either reply, so silence is excluded first.
    return !rx.empty() &&
           (beginsBlockReply(rx, frame::kMainReadPrefix, frame::kMainHexLength) ||
            beginsBlockReply(rx, frame::kExtensionReadPrefix, frame::kExtensionHexLength));
}

bool isMainWriteReply(std::string_view rx) {
    return rx == frame::kMainWriteReply;
}

bool isExtensionWriteReply(std::string_view rx) {
    return rx.starts_with(frame::kExtensionWriteReply);
}

} // namespace mivo
