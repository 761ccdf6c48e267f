// "Сравнить со станцией" in the transfer window: a read that changes nothing
// and ends with the differences in the memo.

#include "programmer/windows/transfer_window.h"

#include "common/user_dialogs.h"
#include "programmer/editor/data_check.h"
#include "programmer/link/programming_records.h"
#include "programmer/link/station_compare.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/windows/programmer_shell.h"

#include <QLabel>
#include <QPlainTextEdit>

// Compares the station on the chosen port with the plan shown and reports the result in the memo.
// CompareClick resolves the port, takes the view into the state and gives a worker job a snapshot
// of the plan with its check; the step that follows the job calls record and then finishCompare.
// Job and follow-up share one result object through a shared pointer, and the busy() test keeps a
// second exchange from starting over a running one.
void TForm1::CompareClick() {
    if (busy()) return;
    const Result<QString> port = linkDeviceForPort(state_.PortNumber);
    if (!port) {
        dialogs_.showMessage(port.error());
        return;
    }
    const QString device = *port;
    shell_.takeViewIntoState();
    Memo1->clear();
    StaticText1->setText(QString::fromUtf8(kIndicatorReading));
    auto comparison = std::make_shared<StationComparison>();
    // Copied after takeViewIntoState, so the worker compares against a const plan of its own and
    // not against state_, which stays with this thread.
    const auto shown = std::make_shared<const ProgrammerState>(state_);
    auto checked = std::make_shared<CheckedPlan>();
    const CheckOutcome check = checkCopyOfPlan(*shown, checked->image);
    checked->passed = check.passed;
    checked->message = check.message;
    const TransferEvents events = liveEvents();
    runInBackground(
        [=, this] {
            *comparison = compareWithStation(*protocolFactory_(device), *shown, *checked, events, &cancel_);
        },
        [=, this] {
            const QString detail = comparison->differences.isEmpty()
                                       ? QStringLiteral("no differences")
                                       : QStringLiteral("%1 differences").arg(comparison->differences.size());
            // Called whatever the end was, since finishCompare returns early for a cancelled or
            // failed read.
            record({stationReadRecord(comparison->read, QStringLiteral("P_T17K"), ledger::kActionCompare,
                                      device, {}, detail)});
            finishCompare(*comparison);
        });
}

void TForm1::finishCompare(const StationComparison& comparison) {
    if (comparison.end == TransferEnd::Cancelled) return;
    if (comparison.end != TransferEnd::Done) {
        // A timeout leaves its message in the memo alone; the other failures also open a dialog.
        if (comparison.end == TransferEnd::NotOpened) StaticText1->setText(QString::fromUtf8(kIndicatorIdle));
        note(comparison.message);
        if (comparison.end != TransferEnd::TimedOut) dialogs_.showMessage(comparison.message);
        return;
    }
    if (comparison.differences.isEmpty()) {
        note(QStringLiteral("План и станция совпадают."));
        return;
    }
    note(QStringLiteral("Отличия плана от станции (план → станция): %1").arg(comparison.differences.size()));
    for (const QString& line : comparison.differences) note(line);
}
