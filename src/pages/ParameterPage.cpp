/*
 * Sets up what the parameter pages share: a fixed-size widget with the response graph at its top
 * left, and the context through which the controls edit, mark and repaint. The graph asks the page
 * for the band column behind a point and reports when a drag starts and ends. The page passes that
 * report to the throttle first, then to the drag observer.
 */
#include "pages/ParameterPage.h"

#include "pages/ChangeMarks.h"
#include "pages/FrameThrottle.h"
#include "pages/PageControls.h"
#include "pages/ResponseGraph.h"

#include <QMouseEvent>

namespace mivo {
namespace {
// The panel stands at the page's top-left, 13 x 8 dialog units in.
constexpr int kGraphLeft = 26;
constexpr int kGraphTop = 16;
} // namespace

ParameterPage::ParameterPage(ConsoleState& console, FrameSink& sink, GraphPage page,
                             QWidget* parent)
    : QWidget(parent), marks_(std::make_unique<ChangeMarks>(this)),
      context_(
          console, sink, [this] { redrawGraph(); }, marks_.get()),
      graph_(new ResponseGraph(page, console.image, this)),
      throttle_(new FrameThrottle(console, sink, this)),
      repaintOnMouseMove_(page == GraphPage::Effect || page == GraphPage::Mic) {
    setFixedSize(page == GraphPage::Output ? kOutputWidth : kWidth, kHeight);
    graph_->move(kGraphLeft, kGraphTop);
    setMouseTracking(repaintOnMouseMove_);
    // Set here and not in the initialiser list, because context_ is built before throttle_ exists.
    context_.throttle = throttle_;
    // Searches at each call: bandColumns() is virtual, and during this constructor it would still
    // give the base's empty list.
    graph_->setBandColumns([this](std::size_t bandOffset) -> BandColumn* {
        for (BandColumn* band : bandColumns()) {
            if (band->offset() == bandOffset) {
                return band;
            }
        }
        return nullptr;
    });
    graph_->dragged = [this](bool started) { dragged(started); };
}

void ParameterPage::dragged(bool started) {
    if (started) {
        throttle_->start();
    } else {
        throttle_->finish();
    }
    if (dragObserver_) {
        dragObserver_(started);
    }
}

ParameterPage::~ParameterPage() = default;

void ParameterPage::setEditObserver(std::function<void(const EditOutcome&)> observer) {
    context_.edited = std::move(observer);
}

void ParameterPage::updateChangeMarks(const ParameterImage& reference) {
    marks_->update(context_.image(), reference);
}

void ParameterPage::redrawGraph() {
    graph_->redraw();
}

void ParameterPage::EditRestriction() {
    // A non-zero flag means full-function editing, where refilling the page takes the place of
    // locking.
    if (context_.image()[layout::kHdrFullFunction] != 0) {
        PageRefresh();
        return;
    }
    for (BandColumn* band : bandColumns()) {
        band->restrict();
    }
}

void ParameterPage::mouseMoveEvent(QMouseEvent* event) {
    if (repaintOnMouseMove_) {
        redrawGraph();
    }
    QWidget::mouseMoveEvent(event);
}

} // namespace mivo
