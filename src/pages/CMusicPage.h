#pragma once

#include "pages/ParameterPage.h"

namespace mivo {

class CMusicPage : public ParameterPage {
    Q_OBJECT
public:
    CMusicPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
        : ParameterPage(console, sink, GraphPage::Music, parent) {}
};

} // namespace mivo
