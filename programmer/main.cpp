// P_T17K: the channel programmer.

#include "common/qt_translations.h"
#include "common/widgets/qt_user_dialogs.h"
#include "programmer/windows/main_windows.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("P_T17K"));
    installQtRussianTranslations(app);
    QtUserDialogs dialogs;
    ProgramWindows windows(dialogs);
    dialogs.setParent(&windows.formMain);
    windows.formMain.show();
    return app.exec();
}
