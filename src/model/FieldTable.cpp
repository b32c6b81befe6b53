/*
 * Builds the table that describes each byte of the parameter image: its name, range, default,
 * page, text kind and the frame that carries it. The add functions feed a Builder, which claims
 * every offset as it is described and at the end refuses a table with a byte left out. Each add
 * function sets the page before adding fields, because the Builder stamps the current page on
 * whatever it claims. The finished table is built once, on first use, and the lookups by offset
 * and by name read that single copy.
 */
#include "model/FieldTable.h"

#include "model/ValueScales.h"

#include <stdexcept>
#include <string>

namespace mivo {
namespace {

using namespace layout;

// Live-frame groups and equaliser sets.
constexpr std::uint16_t kGroupEffectMode = 1;
constexpr std::uint16_t kGroupInputSelect = 2;
constexpr std::uint16_t kGroupFeedbackMode = 3;
constexpr std::uint16_t kGroupEffect = 4;
constexpr std::uint16_t kGroupMic = 5;
constexpr std::uint16_t kGroupMusic = 6;
constexpr std::uint16_t kGroupOutput = 7;

constexpr std::uint16_t kFirstMicToneBand = 7; // the tone bands follow micEq[0..6] in set 1

// How the four bytes of a band are shown.
struct BandTexts {
    TextKind type, freq, gain, q;
};
constexpr BandTexts kShownBand{TextKind::BandType, TextKind::BandFreq, TextKind::BandGain,
                               TextKind::BandQ};
// Differs from kShownBand only in the frequency text, which takes the effect page's "KH" suffix
// instead of "KHz".
constexpr BandTexts kEffectBand{TextKind::BandType, TextKind::EffectBandFreq, TextKind::BandGain,
                                TextKind::BandQ};
// Of a cut-off's four bytes only the frequency gets a formatted text; type, gain and Q appear as
// raw codes. The shelf below formats its gain as well.
constexpr BandTexts kCutoffTone{TextKind::Code, TextKind::BandFreq, TextKind::Code, TextKind::Code};
constexpr BandTexts kShelfTone{TextKind::Code, TextKind::BandFreq, TextKind::ToneGain,
                               TextKind::Code};

// Collects the fields in any order, since each is filed under its byte offset. A Builder serves
// for one table: finish moves the table out, and the claims stay set.
class Builder {
public:
    // The page the fields added next belong to.
    void onPage(FieldPage page) { page_ = page; }

    // The general form for a one-byte field. Left at their defaults, the last three arguments
    // describe a byte with no frame of its own, as for hdrByte0 and micGroupLink.
    void scalar(std::size_t offset, std::string name, std::uint8_t min, std::uint8_t max,
                std::uint8_t def, TextKind text, FrameKind frame = FrameKind::None,
                std::uint16_t group = 0, std::uint16_t item = 0) {
        FieldInfo& f = claim(offset);
        f.name = std::move(name);
        f.min = min;
        f.max = max;
        f.defaultValue = def;
        f.text = text;
        f.frame = frame;
        f.group = group;
        f.item = item;
    }

    // Fixes the minimum at 0 and the frame at OneByte. A field with another minimum must go
    // through scalar, as outBassLowPass does.
    void oneByte(std::size_t offset, std::string name, std::uint8_t max, std::uint8_t def,
                 TextKind text, std::uint16_t group, std::uint16_t item) {
        scalar(offset, std::move(name), 0, max, def, text, FrameKind::OneByte, group, item);
    }

    // Describes one equaliser band as four consecutive bytes from `start`, in the order type,
    // frequency, gain, Q. All four share the set, band number and bandStart, so the whole band can
    // be found from whichever of its bytes is at hand.
    void band(std::size_t start, const std::string& name, EqBand def, std::uint16_t set,
              std::uint16_t number, BandTexts texts, CurvePart curve = CurvePart::Marked) {
        static constexpr const char* kPart[] = {".type", ".freq", ".gain", ".q"};
        // A band's stored ranges are those of its value scales.
        static constexpr std::uint8_t kMin[] = {0, kMinFrequencyIndex, 0, 0};
        static constexpr std::uint8_t kMax[] = {kFilterTypeCount - 1, kMaxFrequencyIndex,
                                                kMaxGainCode, kMaxQIndex};
        const std::uint8_t defs[] = {def.type, def.freq, def.gain, def.q};
        const TextKind kinds[] = {texts.type, texts.freq, texts.gain, texts.q};
        // One index runs through the names, limits, defaults and text kinds, so these arrays must
        // keep the same order as the stored bytes.
        for (std::size_t i = 0; i < kBandSize; ++i) {
            FieldInfo& f = claim(start + i);
            f.name = name + kPart[i];
            f.min = kMin[i];
            f.max = kMax[i];
            f.defaultValue = defs[i];
            f.text = kinds[i];
            f.frame = FrameKind::Band;
            f.group = set;
            f.item = number;
            // Offsets are narrowed to eight bits here and in claim, so they hold only while the
            // image is no longer than 256 bytes.
            f.bandStart = static_cast<std::uint8_t>(start);
            f.curve = curve;
        }
    }

    // Must come after all fields are added. A byte nobody claimed would otherwise stay in the
    // table as a nameless, value-initialised entry; the exception gives the first such offset.
    FieldTableArray finish() {
        for (std::size_t i = 0; i < kImageSize; ++i) {
            if (!claimed_[i]) {
                throw std::logic_error("field table leaves byte " + std::to_string(i) + " unnamed");
            }
        }
        return std::move(table_);
    }

private:
    // The one way into the table: marks the byte as taken, and records its offset and the current
    // page. The caller fills in the rest through the returned reference.
    FieldInfo& claim(std::size_t offset) {
        // The bound is tested first so that claimed_ is never read past its end.
        if (offset >= kImageSize || claimed_[offset]) {
            throw std::logic_error("field table names byte " + std::to_string(offset) + " twice");
        }
        claimed_[offset] = true;
        table_[offset].offset = static_cast<std::uint8_t>(offset);
        table_[offset].page = page_;
        return table_[offset];
    }

    FieldTableArray table_{};
    std::array<bool, kImageSize> claimed_{};
    FieldPage page_ = FieldPage::CommandRow;
};

// The header bytes belong to three different pages, so the page changes between the fields.
void addHeader(Builder& b) {
    b.onPage(FieldPage::CommandRow);
    b.scalar(kHdrByte0, "hdrByte0", 0, 255, 1, TextKind::Code);
    b.scalar(kHdrFullFunction, "hdrFullFunction", 0, 1, 0, TextKind::FullFunction,
             FrameKind::FullFunction);
    b.onPage(FieldPage::Output);
    // The contrast and the panel lock have frame kinds of their own, so they need no group or item
    // number.
    b.scalar(kHdrDisplayContrast, "hdrDisplayContrast", 0, 3, 1, TextKind::DisplayContrast,
             FrameKind::DisplayContrast);
    b.scalar(kHdrPanelLock, "hdrPanelLock", 0, 1, 0, TextKind::PanelLock, FrameKind::PanelLock);
    b.onPage(FieldPage::Effect);
    b.oneByte(kFxMode, "fxMode", 2, 0, TextKind::EffectMode, kGroupEffectMode, 0);
}

// Describes the effect records, one per mode, which share one layout and differ only in base
// offset and some defaults. For record 2 the delay lies at kFxRecordBase + 2 * kFxRecordSize +
// fx::kDelay and defaults to 53.
void addEffectRecords(Builder& b) {
    b.onPage(FieldPage::Effect);
    struct PerMode {
        std::uint8_t mainLevel, delay, repeat, reverbTime, reverbEchoMix;
    };
    constexpr PerMode kDefaults[kFxRecordCount] = {
        {39, 59, 58, 56, 20}, {36, 56, 55, 53, 50}, {33, 53, 52, 51, 80}};
    for (std::size_t m = 0; m < kFxRecordCount; ++m) {
        const std::size_t base = kFxRecordBase + kFxRecordSize * m;
        const std::string rec = "fxRecord[" + std::to_string(m) + "].";
        const PerMode& d = kDefaults[m];
        // The page shows the sends of record 0 only; the copies in 1 and 2 are mirrors.
        const TextKind send = m == 0 ? TextKind::Level : TextKind::Code;
        // Group and item are the same for every record: item 2 is the delay in all of them. Only
        // the offset, and the name made from it, tells the records apart.
        b.oneByte(base + fx::kMainLevel, rec + "mainLevel", 50, d.mainLevel, TextKind::Level,
                  kGroupEffect, 0);
        b.oneByte(base + fx::kExtension, rec + "extension", 1, 0, TextKind::FxExtension,
                  kGroupEffect, 1);
        b.oneByte(base + fx::kDelay, rec + "delay", 100, d.delay, TextKind::Level, kGroupEffect, 2);
        b.oneByte(base + fx::kRepeat, rec + "repeat", 100, d.repeat, TextKind::Level, kGroupEffect,
                  3);
        b.oneByte(base + fx::kReverbTime, rec + "reverbTime", 100, d.reverbTime, TextKind::Level,
                  kGroupEffect, 4);
        b.oneByte(base + fx::kReverbEchoMix, rec + "reverbEchoMix", 100, d.reverbEchoMix,
                  TextKind::Level, kGroupEffect, 5);
        b.oneByte(base + fx::kToLeftRight, rec + "toLeftRight", 50, 50, send, kGroupEffect, 6);
        b.oneByte(base + fx::kToCenter, rec + "toCenter", 50, 0, send, kGroupEffect, 7);
        b.oneByte(base + fx::kToAux1, rec + "toAux1", 50, 50, send, kGroupEffect, 8);
        b.oneByte(base + fx::kToAux2, rec + "toAux2", 50, 50, send, kGroupEffect, 9);
        // The inner band() gives the offset of the numbered band within the record's equaliser;
        // the Builder's band then claims four bytes from there. Like the items above, the band
        // numbers 0 and 1 repeat in each record.
        b.band(band(base + fx::kEq, 0), rec + "eq[0]", {4, 32, 24, 46}, band_set::kEffect, 0,
               kEffectBand);
        b.band(band(base + fx::kEq, 1), rec + "eq[1]", {3, 89, 24, 46}, band_set::kEffect, 1,
               kEffectBand);
    }
}

// Item numbers in the microphone group run from 0 to 12 without a 2, so they cannot be derived
// from the order of the calls.
void addMicrophone(Builder& b) {
    b.onPage(FieldPage::Mic);
    const auto level = TextKind::Level;
    b.oneByte(kMicMainLevel, "micMainLevel", 50, 39, level, kGroupMic, 0);
    b.oneByte(kMicMaxLevel, "micMaxLevel", 50, 50, level, kGroupMic, 1);
    // The hidden twin of the input gain: kept by the group link and shown as the gain it mirrors.
    b.oneByte(kMicInputGainB, "micInputGainB", 50, 50, TextKind::Level, kGroupMic, 3);
    b.oneByte(kMicInputGain, "micInputGain", 50, 50, level, kGroupMic, 4);
    b.oneByte(kMicExciter, "micExciter", 1, 0, TextKind::MicSwitch, kGroupMic, 5);
    b.oneByte(kMicNoiseGate, "micNoiseGate", 1, 1, TextKind::MicSwitch, kGroupMic, 6);
    b.oneByte(kMicAutoGain, "micAutoGain", 1, 0, TextKind::MicSwitch, kGroupMic, 7);
    // The default 25 is also the maximum, and is the code that limiterText shows as OFF.
    b.oneByte(kMicLimiter, "micLimiter", 25, 25, TextKind::Limiter, kGroupMic, 8);
    // The feedback mode has a group to itself, so its item starts again at 0.
    b.oneByte(kMicFeedbackMode, "micFeedbackMode", 3, 0, TextKind::FeedbackMode, kGroupFeedbackMode,
              0);
    b.oneByte(kMicToLeftRight, "micToLeftRight", 50, 50, level, kGroupMic, 9);
    b.oneByte(kMicToCenter, "micToCenter", 50, 50, level, kGroupMic, 10);
    b.oneByte(kMicToAux1, "micToAux1", 50, 50, level, kGroupMic, 11);
    b.oneByte(kMicToAux2, "micToAux2", 50, 50, level, kGroupMic, 12);
    // The group link is stored and has a page and a text, but no frame: its kind stays None, with
    // group and item 0.
    b.scalar(kMicGroupLink, "micGroupLink", 0, 1, 1, TextKind::MicSwitch);

    constexpr EqBand kDefaults[kMicEqCount] = {{1, 69, 24, 46}, {1, 69, 24, 46}, {4, 32, 24, 46},
                                               {1, 69, 24, 46}, {1, 69, 24, 46}, {1, 69, 24, 46},
                                               {3, 89, 24, 46}};
    for (std::size_t i = 0; i < kMicEqCount; ++i) {
        // micEq[1], of the hidden second microphone group, reads as micEq[0], which it mirrors.
        b.band(band(kMicEq, i), "micEq[" + std::to_string(i) + "]", kDefaults[i], band_set::kMic,
               static_cast<std::uint16_t>(i), kShownBand,
               i == 1 ? CurvePart::None : CurvePart::Marked);
    }

    constexpr EqBand kToneDefaults[kMicToneCount] = {
        {4, 1, 4, 46}, {4, 37, 24, 46}, {3, 101, 24, 46}, {3, 121, 4, 46}};
    constexpr BandTexts kToneTexts[kMicToneCount] = {kCutoffTone, kShelfTone, kShelfTone,
                                                     kCutoffTone};
    // The shelves add to the microphone curve; the cut-offs make a filter of their own.
    constexpr CurvePart kToneCurve[kMicToneCount] = {CurvePart::None, CurvePart::Unmarked,
                                                     CurvePart::Unmarked, CurvePart::None};
    for (std::size_t i = 0; i < kMicToneCount; ++i) {
        // The tone bands continue the numbering of the microphone set: micTone[0] is band 7 and
        // micTone[3] is band 10. If the number of micEq bands changes, kFirstMicToneBand must
        // change with it, or the numbers overlap or leave a gap.
        b.band(band(kMicTone, i), "micTone[" + std::to_string(i) + "]", kToneDefaults[i],
               band_set::kMic, static_cast<std::uint16_t>(kFirstMicToneBand + i), kToneTexts[i],
               kToneCurve[i]);
    }
}

void addMusic(Builder& b) {
    b.onPage(FieldPage::Music);
    const auto level = TextKind::Level;
    b.oneByte(kMusMainLevel, "musMainLevel", 50, 30, level, kGroupMusic, 0);
    b.oneByte(kMusMaxLevel, "musMaxLevel", 50, 50, level, kGroupMusic, 1);
    b.oneByte(kMusInputLevel, "musInputLevel", 50, 50, level, kGroupMusic, 2);
    // The maximum 3 matches the last of the four input names in the display texts; the default 2
    // reads "VOD".
    b.oneByte(kMusInputSelect, "musInputSelect", 3, 2, TextKind::InputSelect, kGroupInputSelect, 0);
    b.oneByte(kMusBgmLevel, "musBgmLevel", 50, 50, level, kGroupMusic, 3);
    b.oneByte(kMusNoiseGate, "musNoiseGate", 1, 0, TextKind::MusicSwitch, kGroupMusic, 4);
    b.oneByte(kMusAutoGain, "musAutoGain", 1, 0, TextKind::MusicSwitch, kGroupMusic, 5);
    b.oneByte(kMusLimiter, "musLimiter", 25, 25, TextKind::Limiter, kGroupMusic, 6);
    // Stored order differs from the item numbers.
    b.oneByte(kMusToLeftRight, "musToLeftRight", 50, 50, level, kGroupMusic, 7);
    b.oneByte(kMusToAux1, "musToAux1", 50, 50, level, kGroupMusic, 10);
    b.oneByte(kMusToAux2, "musToAux2", 50, 50, level, kGroupMusic, 11);
    // The centre send is the one send here that starts at 0; the others start at the maximum of
    // 50.
    b.oneByte(kMusToCenter, "musToCenter", 50, 0, level, kGroupMusic, 8);
    b.oneByte(kMusSubwoofer, "musSubwoofer", 50, 50, level, kGroupMusic, 9);

    constexpr EqBand kDefaults[kMusEqCount] = {
        {4, 32, 24, 46}, {1, 49, 24, 46}, {1, 61, 24, 46}, {1, 69, 24, 46}, {3, 89, 24, 46}};
    for (std::size_t i = 0; i < kMusEqCount; ++i) {
        // Bands are numbered from 0 within their own set, so musEq[0] and micEq[0] share a number
        // and are told apart by the set.
        b.band(band(kMusEq, i), "musEq[" + std::to_string(i) + "]", kDefaults[i], band_set::kMusic,
               static_cast<std::uint16_t>(i), kShownBand);
    }
}

// Output items are not contiguous: 0, 9 to 13 and 22 to 25 are used. The equalisers among them are
// addressed by set and band number instead.
void addOutput(Builder& b) {
    b.onPage(FieldPage::Output);
    constexpr EqBand kFlat1k{1, 69, 24, 46};
    constexpr EqBand kFlatBass{1, 21, 24, 46};
    for (std::size_t i = 0; i < kOutRoomEqCount; ++i) {
        b.band(band(kOutRoomEq, i), "outRoomEq[" + std::to_string(i) + "]", kFlat1k,
               band_set::kRoom, static_cast<std::uint16_t>(i), kShownBand);
    }
    b.oneByte(kOutCenterLevel, "outCenterLevel", 50, 50, TextKind::Level, kGroupOutput, 0);
    for (std::size_t i = 0; i < kOutCenterEqCount; ++i) {
        b.band(band(kOutCenterEq, i), "outCenterEq[" + std::to_string(i) + "]", kFlat1k,
               band_set::kCenter, static_cast<std::uint16_t>(i), kShownBand);
    }
    b.oneByte(kOutAux1Level, "outAux1Level", 50, 50, TextKind::Level, kGroupOutput, 22);
    // The range of 100 half-millisecond steps reaches 50 ms, shown as "50.0ms 17.0m".
    b.oneByte(kOutAux1Delay, "outAux1Delay", 100, 0, TextKind::SurroundDelay, kGroupOutput, 23);
    b.oneByte(kOutAux2Level, "outAux2Level", 50, 50, TextKind::Level, kGroupOutput, 24);
    b.oneByte(kOutAux2Delay, "outAux2Delay", 100, 0, TextKind::SurroundDelay, kGroupOutput, 25);
    b.oneByte(kOutSubwooferLevel, "outSubwooferLevel", 50, 50, TextKind::Level, kGroupOutput, 9);
    // Here 0 means off, so the usable corner frequencies are indexes 1 to 25.
    b.oneByte(kOutBassHighPass, "outBassHighPass", 25, 0, TextKind::BassHighPass, kGroupOutput, 10);
    // The low-pass takes indexes 25 to 50 of the same frequency scale, so its lowest setting meets
    // the highest one of the high-pass. That minimum is why it is added through scalar.
    b.scalar(kOutBassLowPass, "outBassLowPass", 25, 50, 25, TextKind::BassLowPass,
             FrameKind::OneByte, kGroupOutput, 11);
    b.oneByte(kOutBassPhase, "outBassPhase", 1, 0, TextKind::BassPhase, kGroupOutput, 12);
    // Six codes: 0 is off, 1 to 4 attenuate in steps of 3 dB, and 5 mutes.
    b.oneByte(kOutAutoAttenuation, "outAutoAttenuation", 5, 0, TextKind::AutoAttenuation,
              kGroupOutput, 13);
    for (std::size_t i = 0; i < kOutBassEqCount; ++i) {
        b.band(band(kOutBassEq, i), "outBassEq[" + std::to_string(i) + "]", kFlatBass,
               band_set::kBass, static_cast<std::uint16_t>(i), kShownBand);
    }
}

// The add calls could run in another order, as each sets its own page and claims its own offsets,
// but finish has to be last because it checks that nothing is missing.
FieldTableArray buildTable() {
    Builder b;
    addHeader(b);
    addEffectRecords(b);
    addMicrophone(b);
    addMusic(b);
    addOutput(b);
    return b.finish();
}

} // namespace

const FieldTableArray& FieldTable() {
    // Built on the first call, once even when several threads arrive together. If a field is
    // claimed twice or left out, the exception leaves through that first call, and the next call
    // tries again.
    static const FieldTableArray table = buildTable();
    return table;
}

const FieldInfo& fieldAt(std::size_t offset) {
    // An offset past the end throws std::out_of_range instead of reading beyond the table.
    return FieldTable().at(offset);
}

// Searches linearly for the exact, case-sensitive name, with indexes and band part included, as in
// "fxRecord[1].eq[0].freq". The pointer refers to the shared table and stays valid while that
// table lives; an unknown name gives null, which the caller must check.
const FieldInfo* findField(std::string_view name) {
    for (const FieldInfo& f : FieldTable()) {
        if (f.name == name) {
            return &f;
        }
    }
    return nullptr;
}

} // namespace mivo
