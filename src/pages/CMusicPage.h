#pragma once

#include "pages/PageContext.h"
#include "pages/ParameterPage.h"

#include <functional>
#include <vector>

namespace mivo {

class BandColumn;
class LevelFader;

// The music channel: main and maximum level, the two inputs and their selection, the sends to
// the outputs, three dynamics settings and five equaliser bands. The only rule between fields
// is that the main level never exceeds the maximum.
class CMusicPage : public ParameterPage {
    Q_OBJECT
public:
    CMusicPage(ConsoleState& console, FrameSink& sink, QWidget* parent);

    void PageRefresh() override;

protected:
    std::span<BandColumn* const> bandColumns() const override { return bands_; }

private:
    void buildLevels();
    void buildParameters();
    void buildBands();

    std::vector<LevelFader*> faders_;
    LevelFader* mainLevel_ = nullptr;
    std::vector<BandColumn*> bands_;
    std::vector<std::function<void()>> parameterTexts_;
};

} // namespace mivo
