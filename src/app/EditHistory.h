#pragma once

#include "edit/EditStep.h"
#include "link/ConsoleState.h"
#include "link/LinkInterfaces.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QUndoStack;

namespace mivo {

// The console's undo history and its reference image. Every accepted edit of a page becomes a
// step; repeated steps of one control within a short pause become one. Undo and redo store the
// bytes back and send the frames an edit would send, while linked. The reference image is what
// the processor or a file last held: the change marks compare with it.
class EditHistory : public QObject {
    Q_OBJECT
public:
    // Steps of one control closer together than this merge: a drag or a held arrow key.
    static constexpr int kMergePauseMs = 1000;

    EditHistory(ConsoleState& console, FrameSink& sink, QObject* parent = nullptr);

    QUndoStack& stack() const { return *stack_; }

    // A page's edit, stored and sent already.
    void recordEdit(const EditOutcome& edit);
    // Between these, every edit goes into one step that merges with no other: a band point
    // dragged on the graph moves frequency and gain, and is undone as one.
    void beginGroup();
    void endGroup();
    // The image changed as a whole (a preset loaded, values taken over): one step, which has
    // already sent what `sends` says.
    void recordWhole(const QString& text, EditStep::Sends sends);
    // A read: the processor's setting is the new ground, with no history before it.
    void startAfresh();
    // Written, saved or loaded: the image is what the processor or the file holds.
    void takeReference();

    const ParameterImage& reference() const { return reference_; }
    // Whether any byte differs from the reference.
    bool modified() const;

    void setMergePauseMs(int ms) { mergePauseMs_ = ms; }
    int mergePauseMs() const { return mergePauseMs_; }

    // Called after an undo or redo stored its bytes and sent its frames: the view refreshes.
    std::function<void()> applied;

signals:
    // A step, an undo or redo, or a new reference.
    void changed();

private:
    friend class EditCommand;
    void stepApplied(const EditOutcome& outcome);

    ConsoleState& console_;
    FrameSink& sink_;
    QUndoStack* stack_;
    ParameterImage ground_; // the image as of the last step: the next step starts from it
    bool grouping_ = false;
    std::optional<EditStep> group_;
    QString groupText_;
    ParameterImage reference_;
    int mergePauseMs_ = kMergePauseMs;
};

} // namespace mivo
