/*
 * Saves the channel plan and brings plans in from a file, the recent list, a drop or a text. The
 * file routes meet in openPlanFile, which loads, shows the plan through showChannelPlan and then
 * marks it saved. openPlanText shares the showing but does not mark the plan saved or add it to
 * the recent list. The question about replacing the present plan belongs to the callers and has to
 * come before openPlanFile.
 */
#include "programmer/windows/main_window.h"

#include "common/user_dialogs.h"
#include "programmer/plan/plan_file.h"
#include "programmer/station/station_profile.h"
#include "programmer/windows/recent_plans.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

FileDialogRequest planFileRequest() {
    FileDialogRequest request;
    request.folder = lastPlanFolder();
    // Shown as "Файлы(*.ini)"; Qt takes the pattern from the brackets.
    request.filter = QStringLiteral("Файлы(*.ini)");
    request.defaultSuffix = QStringLiteral("ini");
    return request;
}

}  // namespace

// True means the file was written. A cancelled dialog and a failed write both give false, so a
// caller cannot tell them apart.
bool TFormMain::savePlan() {
    FileDialogRequest request = planFileRequest();
    request.title = QStringLiteral("Сохранение данных радиостанции на диск");
    // The plan shown keeps its name.
    request.proposedName =
        planPath_.isEmpty() ? QString::fromLatin1(kPlanDefaultName) : QFileInfo(planPath_).fileName();
    // A plan from "plans/north.ini" is offered as north.ini in its own folder, not in the last
    // folder used.
    if (!planPath_.isEmpty()) request.folder = QFileInfo(planPath_).absolutePath();
    request.confirmOverwrite = true;
    request.confirmCreate = true;
    const std::optional<QString> path = dialogs_.chooseSaveFile(request);
    if (!path) return false;
    // Taken after the dialog, so cancelling leaves state_ as it was.
    takeViewIntoState();
    const Result<> saved =
        savePlanFile(*path, state_.table, state_.generalSettings, state_.BandCode, state_.ModuleType);
    if (!saved.ok()) {
        dialogs_.showMessage(saved.error());
        return false;
    }
    markPlanSaved(*path);
    // An options file that cannot be written costs only the list of recent plans.
    (void)rememberPlan(*path);
    return true;
}

void TFormMain::N4Click() {
    if (!mayReplacePlan()) return;
    const std::optional<QString> path = dialogs_.chooseOpenFile(planFileRequest());
    if (path) openPlanFile(*path);
}

bool TFormMain::openPlanFile(const QString& path) {
    // Loading finishes before anything is shown, so a file that cannot be read leaves the present
    // plan in place.
    auto loaded = loadPlanFile(path);
    if (!loaded) {
        dialogs_.showMessage(loaded.error());
        return false;
    }
    // Showing the plan records a change, so it must come before markPlanSaved; the other way round
    // the new plan would be marked saved and then changed.
    showChannelPlan(std::move(loaded).value(), QStringLiteral("чтение файла"));
    markPlanSaved(path);
    (void)rememberPlan(path);
    return true;
}

bool TFormMain::openPlanText(const QString& planText, const QString& what) {
    auto plan = planFromDocument(IniDocument::fromText(planText));
    if (!plan) {
        dialogs_.showMessage(plan.error());
        return false;
    }
    showChannelPlan(std::move(plan).value(), what);
    updateTitle();
    return true;
}

void TFormMain::showChannelPlan(ChannelPlan plan, const QString& what) {
    // Everything after this reads state_, so the plan goes in first.
    applyChannelPlan(std::move(plan), state_);
    showSettingsFromState();
    // A band code with a profile of its own has made that profile current.
    for (const StationProfile* profile : kProfiles)
        if (profile->bandCode == state_.BandCode) applyProfileWindowSteps(*profile);
    tickModuleItem(state_.ModuleType);
    Panel1->show();
    Memo1->show();
    StringGrid1->show();
    // The table is filled after the profile steps and the module item are in place, and the step
    // is recorded after that.
    showTableFromState();
    recordPlanChange(what);
}

QString TFormMain::planFileName() const {
    return planPath_.isEmpty() ? QString() : QFileInfo(planPath_).fileName();
}

void TFormMain::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList plans = recentPlans();
    for (int i = 0; i < plans.size(); ++i) {
        const QString path = plans[i];
        // The first plan reads "&1" and its path, so the digit works as its menu letter.
        QAction* item =
            recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
        item->setObjectName(QStringLiteral("RecentPlan%1").arg(i + 1));
        // The path is captured by value because the list it came from is gone when the item is
        // clicked.
        connect(item, &QAction::triggered, this, [this, path] {
            if (mayReplacePlan()) openPlanFile(path);
        });
    }
    // A disabled line stands in for the empty list, so the menu still opens.
    if (plans.isEmpty()) recentMenu_->addAction(QStringLiteral("(нет)"))->setEnabled(false);
}

namespace {

// The one plan file a drag brings, if it brings one.
QString droppedPlan(const QMimeData* data) {
    // An empty result means no plan: no URLs, more than one, or one that is not a local file. The
    // file's extension is not tested; loading decides whether it is a plan.
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    return data->urls().first().toLocalFile();
}

}  // namespace

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedPlan(event->mimeData()).isEmpty() && menuBar()->isEnabled()) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    const QString path = droppedPlan(event->mimeData());
    // Tested again here because the menu bar may have been disabled since the drag came in.
    if (path.isEmpty() || !menuBar()->isEnabled()) return;  // not during an exchange
    event->acceptProposedAction();
    if (mayReplacePlan()) openPlanFile(path);
}
