#pragma once
// One change to the plan on QUndoStack: the plan before and after it, put
// back whole by the window. Typing in the settings text joins the step
// before it while the same text is being typed.

#include "programmer/editor/undo_plan_snapshot.h"

#include <QUndoCommand>
#include <functional>

class PlanUndoCommand : public QUndoCommand {
public:
    // The kind of change, for joining: typing into the settings text.
    enum Kind { Other = -1, SettingsTyping = 1 };
    using Show = std::function<void(const PlanSnapshot&)>;

    // The change is already on the screen: the first redo shows nothing.
    PlanUndoCommand(const QString& text, PlanSnapshot before, PlanSnapshot after, Show show,
                    Kind kind = Other);

    void undo() override { show_(before_); }
    void redo() override;
    int id() const override { return kind_; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    PlanSnapshot before_;
    PlanSnapshot after_;
    Show show_;
    Kind kind_;
    bool done_ = true;
};
