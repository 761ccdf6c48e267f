/*
 * Builds the repeater setup panel inside Panel1 and handles its commands. The panel starts hidden;
 * N11Click shows it once state_.DataChecked is set, and BitBtn3Click hides it again. BitBtn2Click
 * passes the state, repeaterMemory_, the channel number text and the chosen mode to
 * RunRepeaterSetup, then redraws the changed row and records the undo step.
 */
#include "programmer/windows/main_window.h"
#include "programmer/windows/main_window_style.h"

#include "common/user_dialogs.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

void TFormMain::buildRepeaterPanel() {
    Panel3 = makePanel(Panel1, "Panel3", {537, 6, 252, 143});
    Label6 = makeLabel(Panel3, "Label6", QStringLiteral("НАСТРОЙКА РАБОТЫ РЕТРАНСЛЯТОРА"), {4, 10, 244, 13},
                       kPurple);
    Label4 = makeLabel(Panel3, "Label4", QStringLiteral("Номер канала"), {46, 35, 86, 13});
    Edit4 = new QLineEdit(Panel3);
    placeComponent(Edit4, "Edit4", {137, 32, 65, 21});
    setTextColour(Edit4, kNavy, false);
    Label5 =
        makeLabel(Panel3, "Label5", QStringLiteral("Рерим работы ретранслятора"), {42, 64, 179, 13}, kTeal);
    RadioButton1 = new QRadioButton(QStringLiteral("Прием"), Panel3);
    placeComponent(RadioButton1, "RadioButton1", {45, 79, 65, 17});
    RadioButton2 = new QRadioButton(QStringLiteral("Передача"), Panel3);
    placeComponent(RadioButton2, "RadioButton2", {133, 79, 81, 17});
    for (QRadioButton* button : {RadioButton1, RadioButton2}) setTextColour(button, kNavy, true);
    // Both buttons share the parent Panel3, so Qt keeps them exclusive. With one checked from the
    // start, BitBtn2Click needs to test RadioButton1 alone.
    RadioButton1->setChecked(true);

    BitBtn2 =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("Запись"), Panel3);
    placeComponent(BitBtn2, "BitBtn2", {37, 107, 85, 25});
    BitBtn3 =
        new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("Закрыть"), Panel3);
    placeComponent(BitBtn3, "BitBtn3", {137, 107, 85, 25});
    for (QPushButton* button : {BitBtn2, BitBtn3}) setTextColour(button, kNavy, true);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormMain::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormMain::BitBtn3Click);
    Panel3->hide();
}

void TFormMain::N11Click() {
    if (state_.DataChecked)
        Panel3->show();
    else
        dialogs_.showMessage(
            QStringLiteral("Прежде чем производить настройку рентраслятора проверьте введеные данные !!!"));
}

void TFormMain::BitBtn2Click() {
    // First, so that the setup works on the cells as the user sees them.
    takeViewIntoState();
    const RepeaterMode mode = RadioButton1->isChecked() ? RepeaterMode::Receive : RepeaterMode::Transmit;
    const RepeaterOutcome outcome = RunRepeaterSetup(state_, repeaterMemory_, Edit4->text(), mode);
    // Row numbers start at 1 here, and 0 means that no row changed. Redrawing one row also keeps
    // repeaterMemory_, which showTableFromState would clear.
    if (outcome.changedRow != 0) writeRowToGrid(outcome.changedRow);
    // Needs no test of the outcome: recordPlanChange adds no step when the plan is the same as
    // before.
    recordPlanChange(QStringLiteral("ретранслятор"));
    if (!outcome.message.isEmpty()) dialogs_.showMessage(outcome.message);
}

void TFormMain::BitBtn3Click() {
    Panel3->hide();
}
