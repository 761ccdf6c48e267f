#pragma once
// The three windows of the channel programmer, made in their order: the main
// window, the transfer window, the protocol window; the menu commands of the
// main window open the other two.

#include "programmer/windows/main_window.h"

#include "programmer/windows/transfer_window.h"
#include "programmer/windows/protocol_window.h"

class UserDialogs;

struct ProgramWindows {
    explicit ProgramWindows(UserDialogs& dialogs);

    TFormMain formMain;
    TForm1 form1;
    TFormProtokol formProtokol;
};
