#pragma once

#include "pages/PageContext.h"
#include "pages/ParameterPage.h"

#include <array>
#include <vector>

namespace mivo {

class BandColumn;
class LevelFader;
class SteppedValueBox;

// The echo and reverb unit: three effect modes, each with its own record of levels, effect
// parameters and two equaliser bands. The page always edits the record of the current mode,
// except the four sends, which all modes share through the first record.
class CEffectPage : public ParameterPage {
    Q_OBJECT
public:
    CEffectPage(ConsoleState& console, FrameSink& sink, QWidget* parent);

    void PageRefresh() override;

protected:
    std::span<BandColumn* const> bandColumns() const override { return bands_; }

private:
    void buildParameters();
    void buildLevels();
    void buildBands();
    void stepMode(int delta);
    void stepExtension(int delta);

    SteppedValueBox* mode_ = nullptr;
    SteppedValueBox* extension_ = nullptr;
    std::vector<LevelFader*> faders_;
    std::array<BandColumn*, 2> bands_{};
};

} // namespace mivo
