// P_T17K: the channel programmer.

#include "common/user_dialogs.h"
#include "programmer/main_window.h"

#include <QApplication>
#include <memory>

#if __has_include("programmer/station/transfer_window.h")
#include "programmer/station/transfer_window.h"
#define T17K_HAS_TRANSFER_WINDOW 1
#endif
#if __has_include("programmer/protocol/protocol_window.h")
#include "programmer/protocol/protocol_window.h"
#define T17K_HAS_PROTOCOL_WINDOW 1
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("P_T17K"));

    QtUserDialogs dialogs;
    TFormMain formMain(dialogs);
    dialogs.setParent(&formMain);

#ifdef T17K_HAS_TRANSFER_WINDOW
    TForm1 form1(formMain.state(), formMain, dialogs);
    formMain.setTransferOpener([&form1] { form1.openFromMenu(); });
#endif
#ifdef T17K_HAS_PROTOCOL_WINDOW
    TFormProtokol formProtokol(formMain.state(), formMain, dialogs);
    formMain.setProtocolOpener([&formProtokol] { formProtokol.openFromMenu(); });
#endif

    formMain.show();
    return app.exec();
}
