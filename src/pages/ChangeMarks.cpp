#include "pages/ChangeMarks.h"

#include <QPainter>
#include <QPainterPath>

namespace mivo {
namespace {
// Amber inside a near-black rim: both stand out against either background.
const QColor kMarkFill(255, 176, 0);
const QColor kMarkRim(20, 20, 20);
constexpr const char* kMarkName = "changeMark";
// "Changed since the last read, write, save or load": for screen readers and the tooltip.
constexpr const char* kMarkText = QT_TRANSLATE_NOOP("mivo::ChangeMark", "已修改");
} // namespace

ChangeMark::ChangeMark(QWidget* parent) : QWidget(parent) {
    setObjectName(kMarkName);
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr(kMarkText));
    setAccessibleName(tr(kMarkText));
}

void ChangeMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A corner flag: a right triangle over the box's top-right corner.
    QPainterPath flag;
    flag.moveTo(0.5, 0.5);
    flag.lineTo(kSize - 0.5, 0.5);
    flag.lineTo(kSize - 0.5, kSize - 0.5);
    flag.closeSubpath();
    p.setPen(QPen(kMarkRim, 1.0));
    p.setBrush(kMarkFill);
    p.drawPath(flag);
}

void ChangeMarks::watch(QWidget* box, OffsetFn offset) {
    entries_.push_back({box, std::move(offset)});
}

void ChangeMarks::update(const ParameterImage& image, const ParameterImage& reference) {
    for (Entry& e : entries_) {
        const std::size_t at = e.offset();
        const bool shown = image[at] != reference[at] && !e.box->isHidden();
        if (shown && e.mark == nullptr) {
            e.mark = new ChangeMark(page_);
        }
        if (e.mark != nullptr) {
            if (shown) {
                const QRect box = e.box->geometry();
                e.mark->move(box.right() - ChangeMark::kSize + 3, box.top() - 3);
                e.mark->raise();
            }
            e.mark->setVisible(shown);
        }
    }
}

std::vector<QWidget*> ChangeMarks::markedBoxes() const {
    std::vector<QWidget*> out;
    for (const Entry& e : entries_) {
        if (e.mark != nullptr && !e.mark->isHidden()) {
            out.push_back(e.box);
        }
    }
    return out;
}

} // namespace mivo
