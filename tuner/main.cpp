// P_T17K_Opt: the service tuning tool.

#include "tuner/windows/tuning_window.h"

#include "common/qt_translations.h"
#include "common/widgets/qt_user_dialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installQtRussianTranslations(app);
    // Declared before the window and so destroyed after it; its parent can be set only once the
    // window exists.
    QtUserDialogs dialogs;
    tuner::TForm1 window(dialogs);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}
