#pragma once

#include "pages/ParameterPage.h"

namespace mivo {

class CMicPage : public ParameterPage {
    Q_OBJECT
public:
    CMicPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
        : ParameterPage(console, sink, GraphPage::Mic, parent) {}
};

} // namespace mivo
