/*
 * Records edits that are already in the console's image as steps on a Qt undo stack. Each step is
 * made from the ground, a copy of the image as of the last step, and the image as it is now; the
 * ground then catches up. Single edits, grouped edits and whole-image changes come in by different
 * methods but end as the same kind of command. Undo and redo change the image through the step and
 * then pass through stepApplied(), which sends and reports the outcome.
 */
#include "app/EditHistory.h"

#include "model/FieldTable.h"
#include "pages/FieldTitles.h"

#include <QElapsedTimer>
#include <QUndoCommand>
#include <QUndoStack>

namespace mivo {

namespace {
constexpr int kControlStepId = 1;
} // namespace

// One step on the stack. Pushing it does nothing: the edit it records is done and sent already.
class EditCommand : public QUndoCommand {
public:
    EditCommand(EditHistory& history, EditStep step, const QString& text, bool mergeable = true)
        : history_(history), step_(std::move(step)), mergeable_(mergeable) {
        setText(text);
        sinceLast_.start();
    }

    int id() const override {
        // An id of -1 keeps QUndoStack from trying to merge. All other steps share one id, so
        // mergeWith() has to tell the controls apart.
        return mergeable_ && step_.sends() == EditStep::Sends::AsEdited ? kControlStepId : -1;
    }

    bool mergeWith(const QUndoCommand* other) override {
        const auto* later = static_cast<const EditCommand*>(other);
        // The pause counts from the last merge, not from the first edit. With 1000 ms, edits at 0,
        // 900 and 1800 ms become one step, and one at 2900 ms starts another.
        if (later->step_.control() != step_.control() ||
            sinceLast_.elapsed() > history_.mergePauseMs()) {
            return false;
        }
        step_.absorb(later->step_);
        sinceLast_.restart();
        // A control dragged back to where it began leaves nothing to undo, and the stack drops an
        // obsolete command.
        setObsolete(step_.empty());
        return true;
    }

    void undo() override { history_.stepApplied(step_.undo(history_.console_.image)); }

    void redo() override {
        // QUndoStack calls redo() as part of push(). Without this flag the edit would be stored
        // and sent a second time.
        if (pushed_) {
            pushed_ = false;
            return;
        }
        history_.stepApplied(step_.redo(history_.console_.image));
    }

private:
    EditHistory& history_;
    EditStep step_;
    QElapsedTimer sinceLast_;
    bool mergeable_;
    bool pushed_ = true;
};

EditHistory::EditHistory(ConsoleState& console, FrameSink& sink, QObject* parent)
    : QObject(parent), console_(console), sink_(sink), stack_(new QUndoStack(this)),
      ground_(console.image), reference_(console.image) {}

void EditHistory::recordEdit(const EditOutcome& edit) {
    if (!edit.accepted) {
        return;
    }
    EditStep step = EditStep::fromEdit(ground_, console_.image, edit);
    ground_ = console_.image;
    if (grouping_) {
        if (!group_) {
            group_ = std::move(step);
            groupText_ = QString::fromStdString(fieldAt(edit.offset).name);
        } else {
            group_->absorb(step);
        }
        emit changed();
        return;
    }
    if (!step.empty()) {
        stack_->push(
            new EditCommand(*this, std::move(step), fieldTitle(fieldAt(edit.offset).name)));
    }
    emit changed();
}

void EditHistory::beginGroup() {
    // A group still open is pushed as its own step first, so its edits do not run into the new
    // one.
    endGroup();
    grouping_ = true;
}

void EditHistory::endGroup() {
    if (!grouping_) {
        return;
    }
    grouping_ = false;
    if (group_ && !group_->empty()) {
        stack_->push(new EditCommand(*this, std::move(*group_), groupText_, false));
    }
    group_.reset();
    emit changed();
}

void EditHistory::recordWhole(const QString& text, EditStep::Sends sends) {
    EditStep step = EditStep::between(ground_, console_.image, sends);
    ground_ = console_.image;
    if (!step.empty()) {
        stack_->push(new EditCommand(*this, std::move(step), text));
    }
    emit changed();
}

void EditHistory::startAfresh() {
    stack_->clear();
    ground_ = console_.image;
    reference_ = console_.image;
    emit changed();
}

// The undo steps stay, so an undo after a save makes the image differ from the reference again.
void EditHistory::takeReference() {
    // A save or write may mirror the effect sends into their copies: that is no step of its own.
    ground_ = console_.image;
    reference_ = console_.image;
    emit changed();
}

// Compares contents, not steps: a value set back by hand counts as unmodified.
bool EditHistory::modified() const {
    return !(console_.image == reference_);
}

void EditHistory::stepApplied(const EditOutcome& outcome) {
    // Comes before the callback and the signal, so that an edit they lead to starts from the
    // restored bytes.
    ground_ = console_.image;
    sendWhileLinked(console_, sink_, outcome);
    if (applied) {
        applied();
    }
    emit changed();
}

} // namespace mivo
