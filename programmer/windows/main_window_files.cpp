#include "programmer/windows/main_window.h"

#include "common/user_dialogs.h"
#include "programmer/plan/plan_file.h"
#include "programmer/station/station_profile.h"

#include <QDir>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

FileDialogRequest planFileRequest() {
    FileDialogRequest request;
    request.folder = QDir::homePath();
    // Shown as "Файлы(*.ini)"; Qt takes the pattern from the brackets.
    request.filter = QStringLiteral("Файлы(*.ini)");
    request.defaultSuffix = QStringLiteral("ini");
    return request;
}

}  // namespace

bool TFormMain::savePlan() {
    FileDialogRequest request = planFileRequest();
    request.title = QStringLiteral("Сохранение данных радиостанции на диск");
    request.proposedName = QString::fromLatin1(kPlanDefaultName);
    request.confirmOverwrite = true;
    request.confirmCreate = true;
    const std::optional<QString> path = dialogs_.chooseSaveFile(request);
    if (!path) return false;
    takeViewIntoState();
    const Result<> saved =
        savePlanFile(*path, state_.table, state_.generalSettings, state_.BandCode, state_.ModuleType);
    if (!saved.ok()) {
        dialogs_.showMessage(saved.error());
        return false;
    }
    markPlanSaved(*path);
    return true;
}

void TFormMain::N4Click() {
    if (!mayReplacePlan()) return;
    const std::optional<QString> path = dialogs_.chooseOpenFile(planFileRequest());
    if (!path) return;
    auto loaded = loadPlanFile(*path);
    if (!loaded) {
        dialogs_.showMessage(loaded.error());
        return;
    }
    applyChannelPlan(std::move(loaded).value(), state_);
    showSettingsFromState();
    // A band code with a profile of its own has made that profile current.
    for (const StationProfile* profile : kProfiles)
        if (profile->bandCode == state_.BandCode) applyProfileWindowSteps(*profile);
    tickModuleItem(state_.ModuleType);
    Panel1->show();
    Memo1->show();
    StringGrid1->show();
    showTableFromState();
    recordPlanChange(QStringLiteral("чтение файла"));
    markPlanSaved(*path);
}
