/*
 * Keeps a table's columns within its viewport and shows the whole text of cells that are cut
 * short. The constructor prepares the table and watches its viewport; after that each viewport
 * resize runs fit(), and a change of contents needs a call from outside. The tooltip side compares
 * a cell's size hint with its visible width, so it follows whatever widths fit() last set.
 */
#include "widgets/ElidingColumns.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QTableView>
#include <QToolTip>

#include <algorithm>
#include <climits>
#include <vector>

namespace mivo {
ElidingColumns::ElidingColumns(QTableView* table) : QObject(table), table_(table) {
    // With fixed sections, no stretching and no scroll bar, the widths come from fit() alone; a
    // stretched last section would compete with the width it computes.
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    table->viewport()->installEventFilter(this);
}

void ElidingColumns::fit() {
    QHeaderView* header = table_->horizontalHeader();
    const int columns = header->count();
    if (columns == 0) {
        return;
    }
    std::vector<int> wanted(static_cast<std::size_t>(columns));
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        const QAbstractItemView* view = table_; // QTableView keeps its override protected
        const int content = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        wanted[static_cast<std::size_t>(c)] = content;
        total += content;
    }
    const int width = table_->viewport()->width();
    // Too little room is taken from the widest columns first, down to a common cap, so that
    // short texts (a room's name) stay whole; room to spare goes to the last column.
    int cap = INT_MAX;
    // Wanted 50, 100 and 300 in a width of 300: 300 / 3 = 100 leaves the 50 whole, (300 - 50) / 2
    // = 125 leaves the 100 whole, then 150 / 1 is below 300 and becomes the cap. As the total
    // exceeds the width, the widest column sets a cap at the latest.
    if (total > width) {
        std::vector<int> sorted = wanted;
        std::sort(sorted.begin(), sorted.end());
        int below = 0; // the columns narrower than the cap, in full
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const int rest = static_cast<int>(sorted.size() - i);
            const int share = (width - below) / rest;
            if (share <= sorted[i]) {
                cap = std::max(share, 0);
                break;
            }
            below += sorted[i];
        }
    }
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        int w = std::min(wanted[static_cast<std::size_t>(c)], cap);
        // The last column takes the remainder, including pixels lost to the integer division
        // above.
        if (c == columns - 1) {
            w = width - used;
        }
        header->resizeSection(c, std::max(w, header->minimumSectionSize()));
        // Counts the size the header really took, which the minimum section size may have raised
        // above w.
        used += header->sectionSize(c);
    }
}

bool ElidingColumns::cutShort(const QModelIndex& index) const {
    const QAbstractItemView* view = table_;
    // A cell without text never counts as cut short.
    return !index.data(Qt::DisplayRole).toString().isEmpty() &&
           view->sizeHintForIndex(index).width() > table_->visualRect(index).width();
}

QString ElidingColumns::toolTip(const QModelIndex& index) const {
    const QString own = index.data(Qt::ToolTipRole).toString();
    if (!cutShort(index)) {
        return own;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    // A cell whose own tooltip only repeats its text shows it once.
    return own.isEmpty() || own == text ? text : text + QLatin1Char('\n') + own;
}

bool ElidingColumns::eventFilter(QObject* watched, QEvent* event) {
    // The viewport still has events while the table is being destroyed, when it is a table no
    // longer.
    if (qobject_cast<QTableView*>(table_) == nullptr) {
        return false;
    }
    if (watched == table_->viewport()) {
        if (event->type() == QEvent::Resize) {
            fit();
        } else if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = table_->indexAt(help->pos());
            // Cells that fit fall through, so the view shows their own tooltip in its usual way.
            if (index.isValid() && cutShort(index)) {
                QToolTip::showText(help->globalPos(), toolTip(index), table_->viewport(),
                                   table_->visualRect(index));
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace mivo
