#pragma once

#include "graph/PanelGeometry.h"
#include "model/ParameterImage.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace mivo {

class ConsoleSession;

// One page's response panel with the console's curves and another setting's over them, and a
// legend that tells them apart.
class CompareGraph : public QWidget {
    Q_OBJECT
public:
    CompareGraph(const ParameterImage& console, QWidget* parent);
    void show(GraphPage page, const ParameterImage* other);
    GraphPage page() const { return page_; }
    const QImage& backBuffer() const { return buffer_; }
    void redraw();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ParameterImage& console_;
    const ParameterImage* other_ = nullptr;
    GraphPage page_ = GraphPage::Effect;
    QImage buffer_;
};

// Compares the console's setting with a preset file, a snapshot or the processor read now: the
// fields that differ, page by page, and the chosen page's curves overlaid. "Take selected" takes
// the other's values into the console as one undoable step.
class CompareWindow : public QDialog {
    Q_OBJECT
public:
    CompareWindow(ConsoleSession& session, QWidget* parent);

    // Reads a preset file as the other side; false (with the message shown) when it cannot.
    bool comparePresetFile(const QString& path, const QString& label = {});
    void compareWith(const ParameterImage& other, const QString& what);
    // Reads the processor now; the table fills once the read is done.
    void compareProcessor();

    QTableWidget* table() const { return table_; }
    CompareGraph* graph() const { return graph_; }
    // The offsets the table lists, row by row.
    const std::vector<std::size_t>& listedOffsets() const { return rows_; }
    // Those where the linked processor differs and "Take selected" cannot send the value live
    // (a byte no page sends, a record of another effect mode, or a value the console holds
    // already): only a whole write brings them over.
    const std::vector<std::size_t>& wholeWriteOffsets() const { return wholeWrite_; }
    // Takes the selected rows, then writes the console's whole setting to the linked processor.
    void writeWhole();
    void selectPage(GraphPage page);
    void takeSelected();

private:
    void choosePreset();
    void refill();
    void rowChosen();

    ConsoleSession& session_;
    std::optional<ParameterImage> other_;
    QString otherName_;
    std::vector<std::size_t> rows_;
    std::vector<std::size_t> wholeWrite_;
    QLabel* what_;
    QPushButton* processor_;
    QPushButton* take_;
    QPushButton* write_;
    QTableWidget* table_;
    QComboBox* pageChoice_;
    CompareGraph* graph_;
};

} // namespace mivo
