// Undo and redo over the plan, the modified mark in the title, and the
// question before a plan with changes is replaced.

#include "programmer/windows/main_window.h"
#include "programmer/windows/plan_undo_command.h"

#include "common/user_dialogs.h"
#include "programmer/station/station_profile.h"

#include <QFileInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QUndoStack>

void TFormMain::buildUndo() {
    undoStack_ = new QUndoStack(this);
    undoStack_->setObjectName(QStringLiteral("PlanUndoStack"));
    connect(undoStack_, &QUndoStack::cleanChanged, this, &TFormMain::updateTitle);
    // The starting plan is the baseline that the first change is compared with.
    recorded_ = takePlanSnapshot(state_, false);
}

// Asks whether the memo and grid are shown within the window, so a minimised or hidden main window
// does not change the answer.
bool TFormMain::workAreaShown() const {
    return Memo1->isVisibleTo(this) && StringGrid1->isVisibleTo(this);
}

bool TFormMain::planModified() const {
    return !undoStack_->isClean();
}

// Compares the state with recorded_, the plan as last recorded, and pushes the difference as one
// step. Callers must update state_ first, because the widgets' contents are not read here.
void TFormMain::recordPlanChange(const QString& what, int kind) {
    if (showingPlan_) return;
    PlanSnapshot after = takePlanSnapshot(state_, workAreaShown());
    if (after.samePlan(recorded_)) return;
    auto show = [this](const PlanSnapshot& snapshot) { showSnapshot(snapshot); };
    // push calls redo at once, and the command's first redo shows nothing. It takes copies of both
    // snapshots, so after can be moved into recorded_ below.
    undoStack_->push(
        new PlanUndoCommand(what, recorded_, after, show, static_cast<PlanUndoCommand::Kind>(kind)));
    recorded_ = std::move(after);
}

// Typing steps share one kind, so the undo stack can join consecutive ones into a single step.
void TFormMain::recordSettingsTyping() {
    state_.generalSettings = Memo1->toPlainText().split(QLatin1Char('\n'));
    recordPlanChange(QStringLiteral("ввод настроек"), PlanUndoCommand::SettingsTyping);
}

// Puts a whole snapshot back for undo and redo: the state first, then the widgets drawn from it.
void TFormMain::showSnapshot(const PlanSnapshot& snapshot) {
    commitCellEditor();
    restorePlanSnapshot(snapshot, state_);
    baseTitle_ = QString::fromUtf8(snapshot.profile.caption);
    tickStationType(snapshot.profile);
    tickModuleItem(state_.ModuleType);
    showTableFromState();
    showSettingsFromState();
    if (snapshot.workAreaShown) {
        Panel1->show();
        Memo1->show();
        setGridVisible(true);
    } else {
        Memo1->hide();
        StringGrid1->hide();
    }
    // Restored data has to be checked again before the repeater setup or the protocol accepts it.
    state_.DataChecked = false;
    // The next change is then compared with the plan now shown, not with the one left by undo or
    // redo.
    recorded_ = snapshot;
    updateTitle();
}

void TFormMain::markPlanSaved(const QString& path) {
    planPath_ = path;
    recorded_ = takePlanSnapshot(state_, workAreaShown());
    undoStack_->setClean();
    // Called directly because cleanChanged is not emitted when the stack was already clean, though
    // the path may be new.
    updateTitle();
}

void TFormMain::planReadFromStation() {
    // Recorded before setClean, so the clean point lies after the read and undoing it marks the
    // plan as modified.
    recordPlanChange(QStringLiteral("чтение станции"));
    planPath_.clear();
    undoStack_->setClean();
    updateTitle();
}

void TFormMain::updateTitle() {
    QString title = baseTitle_;
    if (!planPath_.isEmpty()) title += QStringLiteral(" — ") + QFileInfo(planPath_).fileName();
    if (planModified()) title += QLatin1Char('*');
    setWindowTitle(title);
}

bool TFormMain::mayReplacePlan() {
    if (!planModified()) return true;
    const QString name =
        planPath_.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(QFileInfo(planPath_).fileName());
    switch (dialogs_.askSaveChanges(QStringLiteral("Сохранить изменения в плане%1?").arg(name))) {
        case UserDialogs::SaveAnswer::Save:
            // The caller goes on only if savePlan returns true.
            return savePlan();
        case UserDialogs::SaveAnswer::Discard:
            return true;
        case UserDialogs::SaveAnswer::Cancel:
            return false;
    }
    return false;
}
