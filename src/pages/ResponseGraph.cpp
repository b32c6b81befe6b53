/*
 * Draws a page's response curves into an off-screen image and turns mouse, wheel and arrow keys on
 * the band points into edits. Each redraw rebuilds the list of points from the markers the painter
 * returns, and hit tests, hover, selection and drags all refer to points by their index in that
 * list. An edit is not written here: the point's byte offset leads to its band column, which says
 * what may move and carries out the change. A measurement, when set, goes into the background
 * under the curves, and its prediction is painted over them.
 */
#include "pages/ResponseGraph.h"

#include "edit/EditRules.h"
#include "graph/ResponseMath.h"
#include "model/ValueScales.h"
#include "pages/CoreTexts.h"
#include "pages/PageControls.h"
#include "render/MeasurementPainter.h"
#include "render/ResponseGraphPainter.h"
#include "widgets/CFilterEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace mivo {

namespace {
constexpr const char* kPanelId = "1000";
// A point is grabbed a little outside its 8-pixel ellipse, so that it is easy to hit.
constexpr int kGrabMargin = 4;
// One wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;
// A gain drag moves in whole decibels, as the gain fader does.
constexpr int kGainCodesPerDb = 2;
// %1 the band's label, %2 its frequency, %3 its gain, %4 its Q, as its boxes show them.
constexpr const char* kPointText =
    QT_TRANSLATE_NOOP("mivo::ResponseGraph", "频段 %1\n频率 %2\n增益 %3 dB\nQ %4");
// %1 what was added to the measurement's levels to bring its average to 0 dB, signed.
constexpr const char* kMeasurementLegend =
    QT_TRANSLATE_NOOP("mivo::ResponseGraph", "测量曲线（偏移 %1 dB）");
constexpr const char* kPredictedLegend = QT_TRANSLATE_NOOP("mivo::ResponseGraph", "预测结果");
} // namespace

// Mouse tracking brings moves without a button, which the hover needs; the strong focus policy
// lets both a click and Tab bring the arrow keys here. The opaque attribute holds because
// paintEvent covers the whole widget with the buffer.
ResponseGraph::ResponseGraph(GraphPage page, const ParameterImage& image, QWidget* parent)
    : QWidget(parent), page_(page), image_(image), panel_(page, &shownText) {
    setObjectName(kPanelId);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    const PanelSize size = panelSize(page);
    setFixedSize(size.width, size.height);
}

// The buffer, the geometry and the background are renewed only when the size has changed; curves,
// points and highlights are renewed every time. The highlights come last so that they lie over the
// curves and the prediction.
void ResponseGraph::redraw() {
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
        geometry_ = panelGeometry(width(), height());
        drawBackground();
    }
    QPainter painter(&buffer_);
    const PanelLayout& layout = panel_.paint(painter, image_);
    points_.clear();
    std::size_t marker = 0;
    for (const CurveId id : pageCurves(page_)) {
        const CurveDefinition& curve = curveDefinition(id);
        // Bands of the effect record are stored relative to the record now selected, so the
        // offsets kept in points_ hold for that record until the next redraw.
        const std::size_t base = curve.inEffectRecord ? image_.currentFxRecord() : 0;
        for (const CurveBand& band : curve.bands) {
            // Only a labelled band takes a marker. The markers are matched by order alone, so this
            // walk must meet the labelled bands in the order the painter lays them out.
            if (!band.label.empty() && marker < layout.markers.size()) {
                points_.push_back({layout.markers[marker++], id, base + band.offset});
            }
        }
    }
    paintPrediction(painter);
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const bool hovered = hovered_ == i;
        const bool selected = selected_ == i && hasFocus();
        if (hovered || selected) {
            paintBandPointHighlight(painter, points_[i].box, selected);
        }
    }
    painter.end();
    update();
}

void ResponseGraph::setMeasurement(std::optional<tuning::Measurement> measurement) {
    measurement_ = std::move(measurement);
    // Needed before the redraw, which by itself rebuilds the background only after a size change
    // and would leave the old measurement in place.
    drawBackground();
    redraw();
}

void ResponseGraph::drawBackground() {
    QImage background = renderPanelGrid(geometry_);
    if (measurement_) {
        // The measurement and its legend change with no edit: they are drawn once, under the
        // curves.
        QPainter painter(&background);
        // A negative number brings its own sign, so only zero and above get a plus: 3 becomes
        // "+3.0" and -2.5 stays "-2.5".
        const QString offset = (measurement_->offsetDb >= 0 ? QStringLiteral("+") : QString()) +
                               QString::number(measurement_->offsetDb, 'f', 1);
        paintMeasuredCurve(painter, page_, *measurement_, geometry_,
                           {tr(kMeasurementLegend).arg(offset), tr(kPredictedLegend)});
    }
    panel_.setBackground(geometry_, std::move(background));
}

void ResponseGraph::paintPrediction(QPainter& painter) const {
    if (!measurement_) {
        return;
    }
    paintPredictedCurve(painter, page_, image_, *measurement_, geometry_);
}

void ResponseGraph::paintEvent(QPaintEvent*) {
    // Covers a paint that comes before the first redraw.
    if (buffer_.isNull()) {
        redraw();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

void ResponseGraph::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redraw();
}

// Where grab areas overlap, the point whose centre is nearest wins; at equal distance the lower
// index stays. Empty when no area holds the position.
std::optional<std::size_t> ResponseGraph::pointAt(QPointF at) const {
    std::optional<std::size_t> best;
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const QRect grab =
            points_[i].box.adjusted(-kGrabMargin, -kGrabMargin, kGrabMargin, kGrabMargin);
        if (!grab.contains(at.toPoint())) {
            continue;
        }
        // The floating-point rectangle gives the true middle: for a box 8 pixels wide starting at
        // 0 that is 4, where QRect::center() would give 3.
        const QPointF centre = QRectF(points_[i].box).center();
        const double distance = std::hypot(at.x() - centre.x(), at.y() - centre.y());
        if (!best || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Null for an index past the list, for a graph without a lookup, and for a point whose offset
// matches no band of the page; callers have to test for it.
BandColumn* ResponseGraph::columnOf(std::size_t point) const {
    return point < points_.size() && columnOf_ ? columnOf_(points_[point].bandOffset) : nullptr;
}

// The curve's own shift is included, so that a drag compares the pointer with the place where the
// point is drawn.
double ResponseGraph::pointX(std::size_t point, int index) const {
    return static_cast<double>(geometry_.x(gridFrequency(index))) +
           curveDefinition(points_[point].curve).xShift;
}

// Pixels grow downwards, so a positive gain lies above the zero line. dragTo inverts this formula,
// and the two must change together.
double ResponseGraph::gainY(int code) const {
    return geometry_.zeroDbY - gainDb(code) * geometry_.pixelsPerDb;
}

QString ResponseGraph::pointText(std::size_t point) const {
    const BandColumn* column = columnOf(point);
    if (column == nullptr) {
        return {};
    }
    // The label the point carries, as the curve set names it.
    std::string_view label;
    // Counts labelled bands in the same walk as redraw, so n agrees with the index in points_; an
    // unlabelled band does not advance it.
    std::size_t n = 0;
    for (const CurveId id : pageCurves(page_)) {
        for (const CurveBand& band : curveDefinition(id).bands) {
            if (!band.label.empty() && n++ == point) {
                label = band.label;
            }
        }
    }
    return tr(kPointText)
        .arg(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())),
             column->frequency()->edit()->text(), column->gainEdit()->text(),
             column->qEdit()->text());
}

// The tooltip is written again even when the point stays the same, because its values may have
// changed under the pointer. The repaint is kept for a change of point.
void ResponseGraph::setHovered(std::optional<std::size_t> point, QPoint globalAt) {
    if (point) {
        QToolTip::showText(globalAt, pointText(*point), this, points_[*point].box);
    } else if (hovered_) {
        QToolTip::hideText();
    }
    if (point != hovered_) {
        hovered_ = point;
        redraw();
    }
}

void ResponseGraph::mousePressEvent(QMouseEvent* event) {
    const auto point = pointAt(event->position());
    if (event->button() != Qt::LeftButton || !point || columnOf(*point) == nullptr) {
        QWidget::mousePressEvent(event);
        return;
    }
    selected_ = point;
    const EqBand band = image_.bandAt(points_[*point].bandOffset);
    // Keeps the distance from the pointer to the point's exact position, so that the point does
    // not jump to the pointer. Pressed at x 203 with the point at 200, grabDx is -3, and a move to
    // 213 aims at 210. The stored index is clamped first, as it may lie outside the grid.
    drag_ =
        Drag{*point,
             pointX(*point, std::clamp<int>(band.freq, kMinFrequencyIndex, kMaxFrequencyIndex)) -
                 event->position().x(),
             gainY(band.gain) - event->position().y()};
    if (dragged) {
        dragged(true);
    }
    redraw();
}

void ResponseGraph::dragTo(QPointF at) {
    BandColumn* column = columnOf(drag_->point);
    if (column == nullptr) {
        return;
    }
    const std::size_t band = points_[drag_->point].bandOffset;
    if (column->frequencyMovable()) {
        const double x = at.x() + drag_->grabDx;
        // Tries each grid index and takes the one drawn closest to the target; a tie keeps the
        // lower index. The column is called only if the index differs from the stored byte, so
        // small moves within one step cause no edit.
        int nearest = kMinFrequencyIndex;
        for (int k = kMinFrequencyIndex; k <= kMaxFrequencyIndex; ++k) {
            if (std::abs(pointX(drag_->point, k) - x) <
                std::abs(pointX(drag_->point, nearest) - x)) {
                nearest = k;
            }
        }
        if (nearest != image_[band + layout::kBandFreq]) {
            column->moveFrequencyTo(nearest);
        }
    }
    if (column->gainMovable()) {
        const EditRule& rule = editRule(band + layout::kBandGain);
        const double db = (geometry_.zeroDbY - (at.y() + drag_->grabDy)) / geometry_.pixelsPerDb;
        // The code that stands for 0 dB, derived from the gain of code 0. If that gain were -12
        // dB, this would be 24, and a pointer at 3.4 dB would round to 3 and give 3 * 2 + 24 = 30,
        // before the clamp to the field's range.
        const int zeroDbCode = static_cast<int>(std::lround(-gainDb(0))) * kGainCodesPerDb;
        const int code =
            std::clamp(static_cast<int>(std::lround(db)) * kGainCodesPerDb + zeroDbCode,
                       rule.minimum, rule.maximum);
        if (code != image_[band + layout::kBandGain]) {
            column->moveGainTo(code);
        }
    }
}

void ResponseGraph::mouseMoveEvent(QMouseEvent* event) {
    // During a drag the hover and its tooltip rest, and the move is not passed on to the page.
    if (drag_) {
        dragTo(event->position());
        return;
    }
    setHovered(pointAt(event->position()), event->globalPosition().toPoint());
    // The page may repaint on every move as well.
    event->ignore();
}

// Clears the drag before the callback and does nothing without one, so a release that follows a
// loss of focus does not report the end a second time.
void ResponseGraph::endDrag() {
    if (!drag_) {
        return;
    }
    drag_.reset();
    if (dragged) {
        dragged(false);
    }
}

void ResponseGraph::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && drag_) {
        // Writes the release position too, in case no move reported it; this must come before
        // endDrag, which clears the drag that dragTo reads.
        dragTo(event->position());
        endDrag();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ResponseGraph::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto point = pointAt(event->position());
    BandColumn* column = point ? columnOf(*point) : nullptr;
    if (event->button() != Qt::LeftButton || column == nullptr) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    selected_ = point;
    if (column->typeMovable()) {
        column->cycleType();
    }
}

void ResponseGraph::wheelEvent(QWheelEvent* event) {
    const auto point = pointAt(event->position());
    BandColumn* column = point ? columnOf(*point) : nullptr;
    if (column == nullptr) {
        wheelAngle_ = 0;
        event->ignore();
        return;
    }
    event->accept();
    // Fine wheels send parts of a notch, so the angle is summed: four turns of 30 make one step at
    // the fourth, and a single 300 makes two steps and leaves 60. A locked Q still uses up the
    // notches, so none are saved for later.
    wheelAngle_ += event->angleDelta().y();
    while (std::abs(wheelAngle_) >= kWheelNotch) {
        const bool up = wheelAngle_ > 0;
        wheelAngle_ -= up ? kWheelNotch : -kWheelNotch;
        if (column->qMovable()) {
            column->stepQ(up ? SpinArrows::kUp : SpinArrows::kDown);
        }
    }
    // Shows the tooltip again with the Q just set.
    setHovered(point, event->globalPosition().toPoint());
}

void ResponseGraph::keyPressEvent(QKeyEvent* event) {
    if (points_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::size_t point = selected_.value_or(0);
    BandColumn* column = columnOf(point);
    const std::size_t band = points_[point].bandOffset;
    const bool pick = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Up;
    if (pick) {
        // Ctrl + an arrow picks the next or previous point.
        const std::size_t count = points_.size();
        // Wraps at both ends. Adding count before taking 1 keeps the unsigned value from going
        // below zero: with 5 points, back from 0 is (0 + 5 - 1) % 5 = 4.
        selected_ = forward ? (point + 1) % count : (point + count - 1) % count;
        redraw();
        return;
    }
    selected_ = point;
    if (column == nullptr) {
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // An index outside the grid is brought to its nearest end before the step. At a bound,
        // next equals index and nothing is written.
        const int index = std::clamp<int>(image_[band + layout::kBandFreq], kMinFrequencyIndex,
                                          kMaxFrequencyIndex);
        const int next =
            std::clamp(index + (forward ? 1 : -1), kMinFrequencyIndex, kMaxFrequencyIndex);
        if (column->frequencyMovable() && next != index) {
            column->moveFrequencyTo(next);
        }
    } else if (shift) {
        if (column->qMovable()) {
            column->stepQ(forward ? SpinArrows::kUp : SpinArrows::kDown);
        }
    } else if (column->gainMovable()) {
        const EditRule& rule = editRule(band + layout::kBandGain);
        // From an odd code (a file's) to the whole decibel in the key's direction.
        const int code = image_[band + layout::kBandGain];
        // Integer division makes both directions land on an even code: 25 goes up to 26 or down to
        // 24, while 24 goes up to 26 or down to 22. The clamp then holds the result in the field's
        // range.
        const int whole = forward ? (code / kGainCodesPerDb + 1) * kGainCodesPerDb
                                  : ((code + 1) / kGainCodesPerDb - 1) * kGainCodesPerDb;
        const int next = std::clamp(whole, rule.minimum, rule.maximum);
        if (next != code) {
            column->moveGainTo(next);
        }
    }
    // Shows the selection even when the key changed no value.
    redraw();
}

void ResponseGraph::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Gives the arrow keys a visible target at once; an earlier selection is kept.
    if (!selected_ && !points_.empty()) {
        selected_ = 0;
    }
    redraw();
}

void ResponseGraph::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Losing the focus ends a drag at the last value written. The redraw then removes the
    // selection highlight, which is shown only with the focus, though selected_ itself stays.
    endDrag();
    redraw();
}

void ResponseGraph::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (hovered_) {
        hovered_.reset();
        redraw();
    }
}

} // namespace mivo
