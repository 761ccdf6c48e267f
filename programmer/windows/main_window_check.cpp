/*
 * Runs the data check and shows its outcome.
 */
#include "programmer/windows/main_window.h"

#include "common/user_dialogs.h"
#include "programmer/editor/data_check.h"

void TFormMain::N19Click() {
    // The check is handed state_, so the view goes in first.
    takeViewIntoState();
    const CheckOutcome outcome = RunDataCheck(state_, moduleItemsTicked());
    if (outcome.errorBeep) dialogs_.errorBeep();
    dialogs_.showMessage(outcome.message);
}
