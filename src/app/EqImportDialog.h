#pragma once

#include "model/ParameterImage.h"
#include "tuning/EqFit.h"
#include "tuning/FilterFile.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <string_view>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace mivo {

// The preview of a filter file fitted to one equaliser section: what each filter asked and what
// its band will hold (texts and codes), how far the section's curve lies from the filters, and
// both curves on the section's graph. Nothing changes until the caller applies `fittedImage`.
class EqImportDialog : public QDialog {
    Q_OBJECT
public:
    EqImportDialog(tuning::FilterFile file, const ParameterImage& image, const QString& fileName,
                   std::string_view section, QWidget* parent = nullptr);

    const tuning::EqFit& fit() const { return fit_; }
    // The console's image with the fitted codes stored by the pages' rules.
    const ParameterImage& fittedImage() const { return fitted_; }
    // The graph as shown: the section's page from the fitted image, with the filters' curve.
    const QImage& graphImage() const { return graphImage_; }

    QComboBox* sectionBox() const { return sections_; }
    QTableWidget* bandTable() const { return table_; }
    QLabel* figures() const { return figures_; }
    QPushButton* applyButton() const { return apply_; }

private:
    void refit();
    void fillTable();
    void drawGraph();

    tuning::FilterFile file_;
    const ParameterImage& image_;
    tuning::EqFit fit_;
    ParameterImage fitted_;
    QImage graphImage_;
    QComboBox* sections_;
    QTableWidget* table_;
    QLabel* figures_;
    QLabel* graph_;
    QPushButton* apply_;
};

} // namespace mivo
