/*
 * Plays the processor's end of the console protocol against a parameter image in memory. Incoming
 * bytes are cut into bracketed frames, which may arrive in pieces; a complete frame is matched
 * against the known commands, applied to the image and, where a reply is due, answered. Frames
 * that fail a check are logged as ignored and get no answer. Accepted ones are logged, kept in a
 * short history and reported to the change callback if the image differs afterwards. The fault
 * settings bend these steps at fixed points, and after a simulated drop the object stays deaf for
 * good.
 */
#include "sim/ProcessorSimulator.h"

#include "link/CommandFrame.h"
#include "link/HexBlock.h"
#include "model/FieldTable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

namespace mivo {
namespace {

constexpr std::string_view kFramePrefix = "(01";
constexpr std::string_view kLivePrefix = "(01$";

// `count` decimal digits at `pos`, strictly.
std::optional<int> digitsAt(std::string_view text, std::size_t pos, std::size_t count) {
    if (pos + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Three characters holding a byte, blank- or zero-padded; the caller checks which padding by
// rebuilding the frame.
std::optional<std::uint8_t> byteAt(std::string_view text, std::size_t pos) {
    if (pos + 3 > text.size()) {
        return std::nullopt;
    }
    std::size_t i = pos;
    // Skips at most two blanks, so the last place must hold a digit: "  7" and "007" both give 7,
    // three blanks give nothing.
    while (i < pos + 2 && text[i] == ' ') {
        ++i;
    }
    const auto value = digitsAt(text, i, pos + 3 - i);
    if (!value || *value > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*value);
}

bool isUpperHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Takes the first table entry of that kind. The kind must occur in the table, because the search
// result is used directly.
std::size_t offsetOf(FrameKind kind) {
    const auto& table = FieldTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [kind](const FieldInfo& f) { return f.frame == kind; });
    return it->offset;
}

std::string threeDigits(std::size_t n) {
    std::array<char, 8> buf{};
    std::snprintf(buf.data(), buf.size(), "%03zu", n);
    return buf.data();
}

} // namespace

ProcessorSimulator::ProcessorSimulator(SimulatorFaults faults) : faults_(faults) {
    image_.ResetToDefaults();
}

std::vector<std::string> ProcessorSimulator::receive(std::string_view bytes) {
    std::vector<std::string> replies;
    if (dropped_) {
        return replies;
    }
    std::string stray; // logged as one run, not a line per character
    // Runs before a new frame opens and at the end of the input, so the log keeps the order of
    // arrival. A run split over two calls is logged as two.
    const auto flushStray = [&] {
        if (!stray.empty()) {
            log("ignored", stray + " outside a frame");
            stray.clear();
        }
    };
    for (const char c : bytes) {
        // An opening bracket restarts the frame wherever it comes: "(01(01T2)" logs "(01" as
        // unterminated and then handles "(01T2)".
        if (c == '(') {
            flushStray();
            if (inFrame_) {
                log("ignored", "unterminated " + partial_);
            }
            partial_.assign(1, c);
            inFrame_ = true;
            continue;
        }
        if (!inFrame_) {
            stray += c;
            continue;
        }
        partial_ += c;
        if (c == ')') {
            inFrame_ = false;
            std::string r = handle(partial_);
            if (!r.empty()) {
                replies.push_back(std::move(r));
            }
            // The rest of this input is lost with the line, but replies to frames ahead of the
            // write are still returned.
            if (dropped_) {
                break;
            }
        } else if (partial_.size() > kMaxFrameLength) {
            // This bounds the partial frame on endless noise. Characters after the cut count as
            // stray until the next opening bracket, which also resets the partial text.
            log("ignored", "overlong frame " + partial_.substr(0, 16) + "...");
            inFrame_ = false;
        }
    }
    flushStray();
    return replies;
}

std::string ProcessorSimulator::handle(std::string_view frame) {
    if (!frame.starts_with(kFramePrefix)) {
        log("ignored", frame);
        return {};
    }
    // Cuts off the three prefix characters and the closing bracket: "(01T2)" has 6 characters, so
    // 2 are taken from position 3, giving "T2". A frame that passed the prefix test and ends in a
    // bracket has at least 4, so the length cannot wrap.
    const std::string_view body = frame.substr(kFramePrefix.size(), frame.size() - 4);
    bool accepted = true;
    std::string answer;
    // Copied before anything is applied, so that comparison, not the kind of command, decides
    // whether the change callback runs.
    const ParameterImage before = image_;

    if (frame == frame::kHello) {
        answer = std::string(frame::kHelloReply);
    } else if (frame == frame::kReadMain) {
        // The two faults are independent: wrongLength announces 375 over 376 digits, shortBlock
        // announces 376 over 375 digits, and both together agree on 375 again.
        const std::size_t announced =
            faults_.wrongLength ? frame::kMainHexLength - 1 : frame::kMainHexLength;
        std::string hex = EncodeHexBlock(image_.MainBlock());
        if (faults_.shortBlock) {
            hex.pop_back();
        }
        answer = std::string(frame::kMainReadPrefix) + threeDigits(announced) + hex + ")";
    } else if (frame == frame::kReadExtension) {
        // With noExtension the read still counts as accepted and enters the history, merely
        // without an answer; an extension write is turned down as ignored.
        if (!faults_.noExtension) {
            answer = std::string(frame::kExtensionReadPrefix) +
                     threeDigits(frame::kExtensionHexLength) +
                     EncodeHexBlock(image_.ExtensionBlock()) + ")";
        }
    } else if (frame.starts_with(frame::kMainWritePrefix) && faults_.dropOnWrite) {
        // This branch must stand before the plain write branch, which tests the same prefix. It
        // returns before the image, history and callback are touched, leaving only a log line.
        dropped_ = true;
        log("dropped", frame);
        return {};
    } else if (frame.starts_with(frame::kMainWritePrefix)) {
        accepted = storeBlock(frame, frame::kMainWritePrefix, layout::kMainBlockOffset,
                              layout::kMainBlockSize);
        if (accepted) {
            answer = std::string(frame::kMainWriteReply);
        }
    } else if (frame.starts_with(frame::kExtensionWritePrefix)) {
        accepted = !faults_.noExtension &&
                   storeBlock(frame, frame::kExtensionWritePrefix, layout::kExtensionBlockOffset,
                              layout::kExtensionBlockSize);
        if (accepted) {
            answer = std::string(frame::kExtensionWriteReply);
        }
    } else if (frame == frame::kStore || frame == frame::kBye) {
        // The processor keeps its setting and ends nothing: there is no session to end.
    } else if (frame == frame::kFullFunctionOn || frame == frame::kFullFunctionOff) {
        setByte(offsetOf(FrameKind::FullFunction), frame == frame::kFullFunctionOn ? 1 : 0);
    } else if (frame == frame::kPanelLockOn || frame == frame::kPanelLockOff) {
        setByte(offsetOf(FrameKind::PanelLock), frame == frame::kPanelLockOn ? 1 : 0);
    } else if (body.size() == 2 && body[0] == 'T' && body[1] >= '0' && body[1] <= '3') {
        setByte(offsetOf(FrameKind::DisplayContrast), static_cast<std::uint8_t>(body[1] - '0'));
    } else if (frame.starts_with(kLivePrefix)) {
        accepted = applyLive(frame);
    } else {
        accepted = false;
    }

    if (!accepted) {
        log("ignored", frame);
        return {};
    }
    log("rx", frame);
    // Recorded before the callback runs, so a listener that looks at the recent frames finds this
    // one last.
    recent_.emplace_back(frame);
    if (recent_.size() > kRecentFrames) {
        recent_.pop_front();
    }
    // A frame that writes the values already held is accepted and answered but does not fire the
    // callback.
    if (image_ != before) {
        changed();
    }
    if (answer.empty() || faults_.silent) {
        return {};
    }
    return reply(std::move(answer));
}

// A block frame is the prefix, a three-digit length, the hex digits and a closing bracket. For 188
// bytes the length must read 376, with exactly that many digits behind it. The size is tested
// first, which keeps the later reads in bounds; lower-case hex is refused.
bool ProcessorSimulator::storeBlock(std::string_view frame, std::string_view prefix,
                                    std::size_t offset, std::size_t count) {
    const std::size_t hexLength = 2 * count;
    const std::size_t hexStart = prefix.size() + 3;
    if (frame.size() != hexStart + hexLength + 1 ||
        digitsAt(frame, prefix.size(), 3) != static_cast<int>(hexLength) ||
        !isUpperHex(frame.substr(hexStart, hexLength))) {
        return false;
    }
    // Decodes straight into the image, so the format checks have to come before this.
    return DecodeHexBlock(frame, hexStart, image_.bytes().subspan(offset, count));
}

bool ProcessorSimulator::applyLive(std::string_view frame) {
    // The total length alone tells the two live forms apart; each then checks its own contents.
    if (frame.size() == frame::kOneByteLength) {
        return applyOneByte(frame);
    }
    if (frame.size() == frame::kBandLength) {
        return applyBand(frame);
    }
    return false;
}

namespace {

// The field a live frame addresses. Each effect-record field exists once per effect mode
// under the same address: the processor applies it to the record of its current mode.
const FieldInfo* addressedField(const ParameterImage& image, FrameKind kind, int group, int item) {
    const std::size_t record = image.currentFxRecord();
    const FieldInfo* found = nullptr;
    for (const FieldInfo& f : FieldTable()) {
        // A band matches by its first byte only, so the offset found is the start of the whole
        // band.
        if (f.frame != kind || f.group != group || f.item != item ||
            (kind == FrameKind::Band && f.offset != f.bandStart)) {
            continue;
        }
        const bool inCurrentRecord =
            f.offset >= record && f.offset < record + layout::kFxRecordSize;
        // The first match stands unless a later one lies in the current record. Fields outside the
        // effect records are therefore found as well.
        if (found == nullptr || inCurrentRecord) {
            found = &f;
        }
    }
    return found;
}

bool inRange(std::size_t offset, std::uint8_t value) {
    const FieldInfo& f = fieldAt(offset);
    return value >= f.min && value <= f.max;
}

} // namespace

bool ProcessorSimulator::applyOneByte(std::string_view frame) {
    const auto group = digitsAt(frame, 4, 3);
    const auto item = digitsAt(frame, 7, 3);
    const auto value = byteAt(frame, 10);
    // The parsed values are tested before the rebuild dereferences them. The comparison then
    // demands the exact spelling the console uses, not just readable numbers.
    if (!group || !item || !value || frame.back() != ')' ||
        oneByteFrame(*group, *item, *value) != frame) {
        return false;
    }
    const FieldInfo* field = addressedField(image_, FrameKind::OneByte, *group, *item);
    if (field == nullptr || !inRange(field->offset, *value)) {
        return false;
    }
    setByte(field->offset, *value);
    // Like the processor, it never keeps a main level above its maximum.
    for (const auto& [max, main] : {std::pair{layout::kMicMaxLevel, layout::kMicMainLevel},
                                    std::pair{layout::kMusMaxLevel, layout::kMusMainLevel}}) {
        // Lowering a maximum to 60 with the main level at 75 pulls the main level down to 60;
        // raising a maximum leaves the main level alone.
        if (field->offset == max && image_[main] > *value) {
            setByte(main, *value);
        }
    }
    return true;
}

bool ProcessorSimulator::applyBand(std::string_view frame) {
    constexpr std::size_t kSetPos = 7;
    constexpr std::size_t kBandPos = 8;
    constexpr std::size_t kValuesPos = 10;
    const auto group = digitsAt(frame, 4, 3);
    const auto set = digitsAt(frame, kSetPos, 1);
    const auto number = digitsAt(frame, kBandPos, 2);
    std::array<std::optional<int>, layout::kBandSize> v;
    // The values sit at 10, 13, 16 and 19, three strict digits each. Those above 255 are refused
    // because the casts below would wrap, turning 256 into 0.
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = digitsAt(frame, kValuesPos + 3 * i, 3);
        if (!v[i] || *v[i] > 255) {
            return false;
        }
    }
    if (!group || !set || !number || frame.back() != ')') {
        return false;
    }
    const EqBand band{static_cast<std::uint8_t>(*v[0]), static_cast<std::uint8_t>(*v[1]),
                      static_cast<std::uint8_t>(*v[2]), static_cast<std::uint8_t>(*v[3])};
    // The group digits play no part in the lookup; this comparison is what holds them to the value
    // a band frame carries.
    if (bandFrame(*set, *number, band) != frame) {
        return false;
    }
    const FieldInfo* field = addressedField(image_, FrameKind::Band, *set, *number);
    if (field == nullptr) {
        return false;
    }
    // Checks the values against their own fields before storing, so a band is taken whole or not
    // at all.
    for (std::size_t i = 0; i < layout::kBandSize; ++i) {
        if (!inRange(field->offset + i, static_cast<std::uint8_t>(*v[i]))) {
            return false;
        }
    }
    image_.setBandAt(field->offset, band);
    return true;
}

void ProcessorSimulator::setByte(std::size_t offset, std::uint8_t value) {
    image_.set(offset, value);
}

std::string ProcessorSimulator::reply(std::string text) const {
    if (faults_.extraChar) {
        text += '\r';
    }
    return text;
}

void ProcessorSimulator::log(std::string_view what, std::string_view text) const {
    // The callback is optional; without one the line is not even put together.
    if (log_) {
        std::string line(what);
        line += ' ';
        line += text;
        log_(line);
    }
}

void ProcessorSimulator::changed() const {
    // The listener gets a reference to the live image, so it must copy whatever it wants to keep
    // beyond the call.
    if (changed_) {
        changed_(image_);
    }
}

} // namespace mivo
