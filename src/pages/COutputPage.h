#pragma once

#include "pages/ParameterPage.h"

namespace mivo {

class COutputPage : public ParameterPage {
    Q_OBJECT
public:
    COutputPage(ConsoleState& console, FrameSink& sink, QWidget* parent)
        : ParameterPage(console, sink, GraphPage::Output, parent) {}
};

} // namespace mivo
