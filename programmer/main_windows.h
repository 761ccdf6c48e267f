#pragma once
// The three windows of the channel programmer, made in their order: the main
// window, the transfer window, the protocol window; the menu commands of the
// main window open the other two.

#include "programmer/main_window.h"

#if __has_include("programmer/station/transfer_window.h")
#include "programmer/station/transfer_window.h"
#define T17K_HAS_TRANSFER_WINDOW 1
#endif
#if __has_include("programmer/protocol/protocol_window.h")
#include "programmer/protocol/protocol_window.h"
#define T17K_HAS_PROTOCOL_WINDOW 1
#endif

class UserDialogs;

struct ProgramWindows {
    explicit ProgramWindows(UserDialogs& dialogs);

    TFormMain formMain;
#ifdef T17K_HAS_TRANSFER_WINDOW
    TForm1 form1;
#endif
#ifdef T17K_HAS_PROTOCOL_WINDOW
    TFormProtokol formProtokol;
#endif
};
