/*
 * Connects the windows around the state of formMain: form1 and formProtokol hold on to that state
 * and use formMain as their shell, so it must be constructed before them.
 */
#include "programmer/windows/main_windows.h"

ProgramWindows::ProgramWindows(UserDialogs& dialogs)
    : ledger(ledger::readLedgerSettings()),
      formMain(dialogs),
      form1(formMain.state(), formMain, dialogs),
      formProtokol(formMain.state(), formMain, dialogs),
      journal(
          ledger,
          [this](const QString& text, const QString& what) { return formMain.openPlanText(text, what); },
          &formMain) {
    form1.setLedger(&ledger);
    // These callbacks capture this, so the object must stay at its address while the windows are
    // in use.
    formMain.setJournalOpener([this] { journal.openFor(form1.stationSerial()); });
    formMain.setTransferOpener([this] { form1.openFromMenu(); });
    formMain.setProtocolOpener([this] { formProtokol.openFromMenu(); });
    formMain.setExchangeControl([this] { return form1.busy(); }, [this] { form1.stopExchange(); });
}
