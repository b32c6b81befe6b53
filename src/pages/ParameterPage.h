#pragma once

#include "graph/PanelGeometry.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"
#include "pages/PageContext.h"

#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace mivo {

class BandColumn;
class ChangeMarks;
class FrameThrottle;
class ResponseGraph;

// What every page offers the view: set its controls from the image, apply the full-function
// flag, repaint its response panel. A page keeps no parameter of its own: it shows the image.
class ParameterPage : public QWidget {
    Q_OBJECT
public:
    // Pages are 504 x 296 dialog units at two pixels each; the output page is one unit wider.
    static constexpr int kWidth = 1008;
    static constexpr int kOutputWidth = 1010;
    static constexpr int kHeight = 592;

    ParameterPage(ConsoleState& console, FrameSink& sink, GraphPage page, QWidget* parent);
    ~ParameterPage() override;

    virtual void PageRefresh() {}
    // Restricted editing locks each band's type, frequency and Q boxes (and the gains the page
    // names); full-function editing refills the whole page.
    virtual void EditRestriction();
    void redrawGraph();

    ResponseGraph* graph() const { return graph_; }

    // Every accepted edit of the page, once stored and sent.
    void setEditObserver(std::function<void(const EditOutcome&)> observer);
    // A band point dragged on the graph: told at its start (true) and end (false), so that the
    // edits in between become one step.
    void setDragObserver(std::function<void(bool started)> observer) {
        dragObserver_ = std::move(observer);
    }
    // Marks the boxes whose byte differs from `reference`.
    void updateChangeMarks(const ParameterImage& reference);
    ChangeMarks& changeMarks() const { return *marks_; }

protected:
    // The page's equaliser bands, for the restriction.
    virtual std::span<BandColumn* const> bandColumns() const { return {}; }

    void mouseMoveEvent(QMouseEvent* event) override;

    std::unique_ptr<ChangeMarks> marks_;
    // What the page's controls edit, send on and repaint.
    PageContext context_;

private:
    void dragged(bool started);

    ResponseGraph* graph_;
    FrameThrottle* throttle_;
    std::function<void(bool)> dragObserver_;
    // The effect and microphone panels follow every mouse move over their page.
    bool repaintOnMouseMove_;
};

} // namespace mivo
