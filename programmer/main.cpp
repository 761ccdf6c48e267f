// P_T17K: the channel programmer. "P_T17K PLAN.ini" opens that plan at start.

#include "common/qt_translations.h"
#include "common/widgets/qt_user_dialogs.h"
#include "programmer/windows/main_windows.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("P_T17K"));
    installQtRussianTranslations(app);
    QtUserDialogs dialogs;
    ProgramWindows windows(dialogs);
    dialogs.setParent(&windows.formMain);
    windows.formMain.show();
    const QString plan = QApplication::arguments().value(1);
    // Once the window is up, so that a refusal shows over it.
    if (!plan.isEmpty())
        QTimer::singleShot(0, &windows.formMain, [&] { windows.formMain.openPlanFile(plan); });
    return app.exec();
}
