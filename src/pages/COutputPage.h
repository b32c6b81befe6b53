#pragma once

#include "pages/PageContext.h"
#include "pages/ParameterPage.h"

#include <functional>
#include <vector>

namespace mivo {

class BandColumn;
class LevelFader;

// The outputs: four levels, the room, centre and bass equalisers, bass management, the
// surround delays, and two front-panel settings kept in the image header. Its graph draws the
// bass crossover over the three equalisers.
class COutputPage : public ParameterPage {
    Q_OBJECT
public:
    COutputPage(ConsoleState& console, FrameSink& sink, QWidget* parent);

    void PageRefresh() override;

protected:
    std::span<BandColumn* const> bandColumns() const override { return bands_; }

private:
    void buildLevels();
    void buildBands();
    void buildPanelAndDelays();
    void buildBassManagement();

    std::vector<BandColumn*> bands_;
    std::vector<LevelFader*> faders_;
    // Every other text, refilled in the order the page shows them.
    std::vector<std::function<void()>> settingTexts_;
};

} // namespace mivo
