#pragma once

#include "model/ParameterImage.h"
#include "pages/PageContext.h"
#include "pages/ParameterPage.h"

#include <array>
#include <functional>
#include <vector>

class QWidget;

namespace mivo {

class BandColumn;
class FrequencyBox;
class LevelFader;
class SteppedValueBox;

// The microphone channel: levels and sends, input gain, dynamics switches, feedback
// suppression, seven equaliser bands of which six are shown, and the tone filters of the
// extension block. The processor has a second, hidden microphone group; while the group link
// is on, the first band and the input gain carry their values over to its twins.
class CMicPage : public ParameterPage {
    Q_OBJECT
public:
    CMicPage(ConsoleState& console, FrameSink& sink, QWidget* parent);

    void PageRefresh() override;
    // Rewrites the linked band pair and both input gains after a group-link copy.
    void LinkedColumnRefresh();

protected:
    std::span<BandColumn* const> bandColumns() const override { return bands_; }

private:
    void buildParameters();
    void buildLevels();
    void buildBands();
    void buildTone();
    // After an edit the group link carried over to a hidden twin.
    void showTwinCopy(const EditOutcome& edit);
    void refreshTone();

    std::vector<LevelFader*> faders_;
    LevelFader* mainLevel_ = nullptr;
    LevelFader* inputGain_ = nullptr;
    LevelFader* inputGainB_ = nullptr;
    std::array<BandColumn*, layout::kMicEqCount> bands_{};
    std::vector<std::function<void()>> parameterTexts_;
    std::vector<std::function<void()>> toneTexts_;
    // Typed tone boxes, usable only while the extension block is.
    std::vector<QWidget*> toneEdits_;
};

} // namespace mivo
