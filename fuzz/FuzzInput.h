#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mivo::fuzz {

// Takes the fuzzer's bytes piece by piece; once they run out every piece is zero or empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Up to `max` bytes as text.
    std::string_view text(std::size_t max) {
        const std::size_t n =
            std::min<std::size_t>(byte() % (max + 1), size_ - std::min(pos_, size_));
        const std::string_view t(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return t;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Stops the run with the input, as libFuzzer does for a crash: a broken invariant is a finding.
#define MIVO_FUZZ_CHECK(condition)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (false)

} // namespace mivo::fuzz
