#pragma once
// The three windows of the channel programmer, made in their order: the main
// window, the transfer window, the protocol window, the station's journal;
// the menu commands of the main window open the others. The workshop ledger
// records the transfer window's exchanges and lists them in the journal.

#include "programmer/windows/main_window.h"

#include "ledger/workshop_ledger.h"
#include "programmer/windows/protocol_window.h"
#include "programmer/windows/station_journal_window.h"
#include "programmer/windows/transfer_window.h"

class UserDialogs;

struct ProgramWindows {
    explicit ProgramWindows(UserDialogs& dialogs);

    ledger::WorkshopLedger ledger;
    TFormMain formMain;
    TForm1 form1;
    TFormProtokol formProtokol;
    StationJournalWindow journal;
};
