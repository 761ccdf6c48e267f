// Faults that changed a plan or a write behind the technician's back: arrow
// keys through a picker column, the write's boxes clickable during an
// exchange, "Да" the default of the question on quitting in an exchange.

#include "programmer/windows/plan_window.h"

#include "common/widgets/qt_user_dialogs.h"
#include "support/station_fixture.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

using plan_window::PlanWindow;

namespace {

// Rows here count from 1, as in the click, cell and columnTexts helpers, while the grid's own
// item() and currentRow() count from 0.
struct ArrowCase {
    int column;
    int picker;
    Qt::Key key;
    int startRow;
    int endRow;  // the row the key moves to
};

class PickerColumnArrows : public testing::TestWithParam<ArrowCase> {};

TEST_P(PickerColumnArrows, MoveThroughTheColumnWithoutChangingACell) {
    const ArrowCase& c = GetParam();
    PlanWindow w;
    w.ok(6);
    // Row 3, as item() counts from 0. In the CtcRx case the keys pass over this row on the way
    // from 2 to 5, so a picker that carried its value along would spoil a cell and show up in the
    // comparison below.
    w.grid()->item(2, col(Column::CtcRx))->setText(QStringLiteral("88,5"));
    // Rows 1 to 6, so the text of row n is before[n - 1].
    const QStringList before = w.columnTexts(c.column, 1, 6);
    w.click(c.startRow, c.column);
    ASSERT_TRUE(w.picker(c.picker)->isVisible());
    // The focus is asked for again at each press, as it may move to another widget when the picker
    // does. Three presses take row 2 to row 5, or row 5 to row 2.
    for (int i = 0; i < 3; ++i) QTest::keyClick(w.focus(), c.key);
    EXPECT_EQ(w.columnTexts(c.column, 1, 6), before);
    EXPECT_EQ(w.grid()->currentRow() + 1, c.endRow);
    EXPECT_EQ(w.form.selectedRow(), c.endRow);
    // The picker stands over the cell reached, with that cell's value.
    EXPECT_TRUE(w.picker(c.picker)->isVisible());
    EXPECT_EQ(w.picker(c.picker)->currentText(), w.cell(c.endRow, c.column));

    // A deliberate choice still writes: the list opened with Alt+Down, an item, Enter.
    QTest::keyClick(w.focus(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(w.picker(c.picker)->view()->isVisible());
    // On the last item Down would leave the choice as it is and the check for a changed cell would
    // fail, so the test goes Up from there.
    const bool last = w.picker(c.picker)->currentIndex() == w.picker(c.picker)->count() - 1;
    QTest::keyClick(w.picker(c.picker)->view(), last ? Qt::Key_Up : Qt::Key_Down);
    QTest::keyClick(w.picker(c.picker)->view(), Qt::Key_Return);
    EXPECT_NE(w.cell(c.endRow, c.column), before[c.endRow - 1]);
}

// Two columns go down and two up. Each start and end row is three apart and inside the six rows of
// the plan, so no case runs into an edge.
INSTANTIATE_TEST_SUITE_P(Keys, PickerColumnArrows,
                         testing::Values(ArrowCase{col(Column::CtcRx), 1, Qt::Key_Down, 2, 5},
                                         ArrowCase{col(Column::DcsTx), 2, Qt::Key_Up, 5, 2},
                                         ArrowCase{col(Column::PowerMax), 5, Qt::Key_Down, 1, 4},
                                         ArrowCase{col(Column::Time), 7, Qt::Key_Up, 6, 3}));

StationFixtureOptions pacedStation() {
    StationFixtureOptions options;
    options.paced = true;  // a 99-channel write takes about 30 s
    return options;
}

// "Ok" for a checked 99-channel plan, the transfer window open, a paced write under way.
struct WriteUnderWay {
    // The plan window comes first because transfer refers to a form inside it. On the way out the
    // station is destroyed before the window.
    PlanWindow w;
    StationFixture station{pacedStation()};
    TForm1& transfer = w.windows->form1;

    // The steps depend on each other: the station is on its port before the transfer window opens,
    // and N19 checks the plan before the write, which refuses an unchecked one. A constructor
    // cannot hold ASSERT checks, so each test confirms the state itself.
    WriteUnderWay() {
        station.mapToPort(2);
        w.ok(99);
        w.item("N19")->trigger();
        w.item("N17")->trigger();
        QTest::mouseClick(transfer.BitBtn2, Qt::LeftButton);
    }
    // Runs before any member is destroyed, so the exchange ends while the station it talks to is
    // still there.
    ~WriteUnderWay() { transfer.stopExchange(); }
};

TEST(ExchangeBoxes, TheWritesBoxesCannotChangeDuringAnExchange) {
    WriteUnderWay run;
    ASSERT_TRUE(run.station.ok()) << run.station.error().toStdString();
    ASSERT_TRUE(run.w.form.state().DataChecked);
    ASSERT_TRUE(run.transfer.busy());
    const bool backup = run.transfer.CheckBox1->isChecked();
    const bool verify = run.transfer.CheckBox2->isChecked();
    // Both the disabled look and a real click are tried, since what counts is that the tick does
    // not move. The labels are clicked too, in case a click on the text reaches its box.
    for (QCheckBox* box : {run.transfer.CheckBox1, run.transfer.CheckBox2}) {
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
    }
    for (QLabel* label : {run.transfer.Label1, run.transfer.Label2}) QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(run.transfer.CheckBox1->isChecked(), backup);
    EXPECT_EQ(run.transfer.CheckBox2->isChecked(), verify);
    // The boxes are checked straight after with no event loop in between, so they must be enabled
    // again by the time stopExchange returns.
    run.transfer.stopExchange();
    EXPECT_TRUE(run.transfer.CheckBox1->isEnabled());
    EXPECT_TRUE(run.transfer.CheckBox2->isEnabled());
}

TEST(ExchangePlan, NoKeyChangesThePlanDuringAnExchangeAndQuittingAsksBoth) {
    WriteUnderWay run;
    ASSERT_TRUE(run.station.ok()) << run.station.error().toStdString();
    ASSERT_TRUE(run.transfer.busy());
    TFormMain& form = run.w.form;
    // Gives Ctrl+Z something to take back; with an empty stack the keys below would prove nothing.
    ASSERT_TRUE(form.undoStack()->canUndo());
    const int rows = form.StringGrid1->rowCount();
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Delete, Qt::CTRL | Qt::Key_V,
                                      Qt::CTRL | Qt::Key_D, QKeyCombination(Qt::Key_F5)})
        QTest::keyClick(&form, key.key(), key.keyboardModifiers());
    EXPECT_EQ(form.StringGrid1->rowCount(), rows);
    EXPECT_TRUE(form.state().DataChecked);
    EXPECT_TRUE(form.undoStack()->canUndo());

    // "Да", then "Отмена" of the plan's question: the write goes on.
    form.StringGrid1->item(0, col(Column::Rx))->setText(QStringLiteral("150000"));
    run.w.dialogs.yesNoAnswers = {true};
    run.w.dialogs.saveAnswers = {UserDialogs::SaveAnswer::Cancel};
    EXPECT_FALSE(form.close());
    EXPECT_EQ(run.w.dialogs.noByDefaultQuestions, QStringList{"Идет обмен со станцией. Прервать и выйти?"});
    EXPECT_EQ(run.w.dialogs.saveQuestions.size(), 1);
    // A yes to the first question must not stop the exchange yet, because the second can still
    // call off the quitting.
    EXPECT_TRUE(run.transfer.busy());
}

// Presses a key on the first modal box that shows, once.
void pressOnTheNextBox(Qt::Key key, QString* text) {
    // A modal box runs its own event loop inside the call that opened it, so the caller is stuck
    // until it closes. The key therefore comes from a timer started beforehand. The string behind
    // text must live until the timer has fired on a box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, key, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No box yet: the next tick, 20 ms later, looks again.
        if (!box || !box->isVisible()) return;
        *text = box->text();
        // Stopped before the key is sent, so the timer cannot fire again while the box closes. It
        // is deleted later because its own slot is still running.
        poll->stop();
        poll->deleteLater();
        QTest::keyClick(box, key);
    });
    poll->start(20);
}

TEST(ExchangeQuit, EnterOnTheQuitQuestionKeepsTheExchange) {
    QApplication& app = testApplication();
    (void)app;
    ScopedConfigFolder config;
    QtUserDialogs dialogs;
    ProgramWindows windows(dialogs);
    // The windows take the dialogs when they are built, so the parent can only be set once they
    // exist.
    dialogs.setParent(&windows.formMain);
    bool stopped = false;
    // Stands in for an exchange with no station: the first function reports one as running, the
    // second notes a request to stop it.
    windows.formMain.setExchangeControl([] { return true; }, [&] { stopped = true; });
    windows.formMain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows.formMain));
    QString asked;
    // Must come before close(), which does not return until the box is answered.
    pressOnTheNextBox(Qt::Key_Return, &asked);
    EXPECT_FALSE(windows.formMain.close());
    EXPECT_EQ(asked, QStringLiteral("Идет обмен со станцией. Прервать и выйти?"));
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(windows.formMain.isVisible());
}

}  // namespace
