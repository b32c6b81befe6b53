#pragma once

#include <QObject>
#include <QString>

class QModelIndex;
class QTableView;

namespace mivo {

// Keeps a table's columns inside its width: each column as wide as its contents while they fit,
// all narrowed in proportion when they do not, the texts then cut short with "…". A cell whose
// text is cut short shows it whole in its tooltip, above the cell's own tooltip.
class ElidingColumns : public QObject {
    Q_OBJECT
public:
    explicit ElidingColumns(QTableView* table);

    // Sizes the columns again; after the contents changed.
    void fit();
    // What the cell's tooltip says.
    QString toolTip(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool cutShort(const QModelIndex& index) const;

    QTableView* table_;
};

} // namespace mivo
