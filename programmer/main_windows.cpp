/*
 * Builds the main window first, because the optional windows are constructed from its state, then
 * hands it the openers through which its menu reaches them.
 */
#include "programmer/main_windows.h"

ProgramWindows::ProgramWindows(UserDialogs& dialogs)
    : formMain(dialogs)
#ifdef T17K_HAS_TRANSFER_WINDOW
      , form1(formMain.state(), formMain, dialogs)
#endif
#ifdef T17K_HAS_PROTOCOL_WINDOW
      , formProtokol(formMain.state(), formMain, dialogs)
#endif
{
#ifdef T17K_HAS_TRANSFER_WINDOW
    // The opener captures this, so the struct has to stay at its address while the main window can
    // call it.
    formMain.setTransferOpener([this] { form1.openFromMenu(); });
#endif
#ifdef T17K_HAS_PROTOCOL_WINDOW
    formMain.setProtocolOpener([this] { formProtokol.openFromMenu(); });
#endif
}
