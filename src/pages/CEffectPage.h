#pragma once

#include "pages/ParameterPage.h"

namespace mivo {

class CEffectPage : public ParameterPage {
    Q_OBJECT
public:
    CEffectPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
        : ParameterPage(console, sink, GraphPage::Effect, parent) {}
};

} // namespace mivo
