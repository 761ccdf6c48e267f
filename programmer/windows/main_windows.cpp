#include "programmer/windows/main_windows.h"

ProgramWindows::ProgramWindows(UserDialogs& dialogs)
    : formMain(dialogs),
      form1(formMain.state(), formMain, dialogs),
      formProtokol(formMain.state(), formMain, dialogs) {
    formMain.setTransferOpener([this] { form1.openFromMenu(); });
    formMain.setProtocolOpener([this] { formProtokol.openFromMenu(); });
    formMain.setExchangeControl([this] { return form1.busy(); }, [this] { form1.stopExchange(); });
}
