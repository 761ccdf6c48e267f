/*
 * Swaps whole plan snapshots through the show callback, skipping the redo that QUndoStack makes on
 * push.
 */
#include "programmer/windows/plan_undo_command.h"

PlanUndoCommand::PlanUndoCommand(const QString& text, PlanSnapshot before, PlanSnapshot after, Show show,
                                 Kind kind)
    : QUndoCommand(text),
      before_(std::move(before)),
      after_(std::move(after)),
      show_(std::move(show)),
      kind_(kind) {}

void PlanUndoCommand::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    show_(after_);
}

// Keeps its own before_ and takes the newer after_, so one undo goes back to before the first
// joined change.
bool PlanUndoCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const PlanUndoCommand*>(other);
    after_ = next->after_;
    return true;
}
