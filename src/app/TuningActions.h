#pragma once

#include "tuning/EqSection.h"

#include <QObject>
#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace mivo {

class CMivoView;
class ConsoleSession;

// The files of tuning and the import preview, behind an interface so that tests answer them.
class TuningDialogs {
public:
    enum class File { ImportFilters, ExportFilters, Measurement };
    virtual ~TuningDialogs() = default;
    // The chosen path, or none when cancelled.
    virtual std::optional<QString> path(File kind) = 0;
    // Shows an import's preview: true when it is applied.
    virtual bool preview(QDialog& preview) = 0;
};

class QtTuningDialogs : public TuningDialogs {
public:
    explicit QtTuningDialogs(QWidget* parent) : parent_(parent) {}
    std::optional<QString> path(File kind) override;
    bool preview(QDialog& preview) override;

private:
    QWidget* parent_;
};

// Tuning from a measurement tool's files: a filter file fitted into a section and applied as
// one undoable step (sent live while linked), a section exported as Equalizer APO text, and a
// measurement drawn on the shown page's graph.
class TuningActions : public QObject {
    Q_OBJECT
public:
    TuningActions(CMivoView& view, TuningDialogs& dialogs, QObject* parent = nullptr);

    void importEqualiser();
    void exportEqualiser(const tuning::EqSection& section);
    void loadMeasurement();
    void clearMeasurement();
    bool shownPageHasMeasurement() const;
    // The section the shown page edits first (the effect page: the record of the current mode).
    std::string_view shownSection() const;

private:
    // The file's bytes, or none after saying why it cannot be read.
    std::optional<QByteArray> readFile(const QString& path, const char* caption);

    CMivoView& view_;
    ConsoleSession& session_;
    TuningDialogs& dialogs_;
};

} // namespace mivo
