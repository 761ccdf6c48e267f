// A plan with changes is never replaced without a word, and every change can
// be taken back: the question before quitting, opening, "Ok", a CSV import
// and a read; undo of each kind of change back to the saved plan.

#include "programmer/windows/plan_window.h"

#include <gtest/gtest.h>
#include "support/station_fixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QUndoStack>
#include <functional>

using plan_window::PlanWindow;

namespace {

// A saved 5-channel plan with one channel's Rx apart from its Tx, and a CSV
// export of a 3-channel plan beside it.
struct SavedPlan : PlanWindow {
    QString file = path("plan.ini");
    QString csv = path("three.csv");
    QByteArray saved;

    // The order matters. The 3-channel plan is exported before the 5-channel one takes its place,
    // and the save comes after the last edit, so each test starts with an unmodified plan.
    // Clearing the dialogs drops whatever was asked on the way, and the counts in the tests begin
    // at zero.
    SavedPlan() {
        ok(3);
        dialogs.fileAnswers.push_back(csv);
        form.exportCsvClick();
        ok(5);
        // Channel 2, as the item rows count from 0. Its Rx now differs from its Tx, which gives
        // the change that copies Rx to Tx something to do.
        grid()->item(1, col(Column::Rx))->setText(QStringLiteral("150000"));
        saved = save(file);
        dialogs.clear();
    }
    // Channel 4, a different one from the channel edited in the setup.
    void editACell() { grid()->item(3, col(Column::Tx))->setText(QStringLiteral("151000")); }
};

// One way of replacing the plan; act does all a user would do, up to the question.
struct ReplacingCase {
    const char* name;
    std::function<void(SavedPlan&)> act;
};

class ReplacingAModifiedPlan : public testing::TestWithParam<ReplacingCase> {};

TEST_P(ReplacingAModifiedPlan, AsksAndCancelChangesNothing) {
    SavedPlan w;
    w.editACell();
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Сорвел ТМ-17 — plan.ini*"));
    // Keeps the plan with 151000, to show at the end that the later file really differs.
    const QByteArray before = w.save(w.path("before.ini"));
    w.editACell();
    w.grid()->item(3, col(Column::Tx))->setText(QStringLiteral("152000"));  // modified again after that save
    // The reference for the end of the test: the plan with 152000. Saving also makes edited.ini
    // the current file, and so the name in the question. The 153000 that follows makes the plan
    // modified again.
    const QByteArray edited = w.save(w.path("edited.ini"));
    w.grid()->item(3, col(Column::Tx))->setText(QStringLiteral("153000"));
    const auto requests = w.dialogs.fileRequests.size();

    w.dialogs.saveAnswers = {UserDialogs::SaveAnswer::Cancel};
    GetParam().act(w);
    EXPECT_EQ(w.dialogs.saveQuestions,
              QStringList{QStringLiteral("Сохранить изменения в плане «edited.ini»?")});
    EXPECT_EQ(w.dialogs.fileRequests.size(), requests);  // no file dialog after "Отмена"
    EXPECT_TRUE(w.form.isVisible());
    EXPECT_TRUE(w.modified());
    EXPECT_EQ(w.cell(4, col(Column::Tx)), QStringLiteral("153000"));
    // Back to the value in edited.ini, so the two files must agree byte for byte. Anything else
    // the cancelled action had touched would show here.
    w.grid()->item(3, col(Column::Tx))->setText(QStringLiteral("152000"));
    EXPECT_EQ(w.save(w.path("after.ini")), edited);
    EXPECT_NE(before, edited);
}

// No station is mapped to the port. The question comes before the read starts, so after the cancel
// the transfer window is not busy.
void readStation(SavedPlan& w) {
    w.item("N17")->trigger();
    QTest::mouseClick(w.windows->form1.BitBtn3, Qt::LeftButton);
    EXPECT_FALSE(w.windows->form1.busy());
}

// Each action reaches the question by its own route, so each needs its own case. The names become
// part of the test names and must be unique, made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Actions, ReplacingAModifiedPlan,
    testing::Values(ReplacingCase{"quit", [](SavedPlan& w) { EXPECT_FALSE(w.form.close()); }},
                    ReplacingCase{"quitItem", [](SavedPlan& w) { w.item("N20")->trigger(); }},
                    ReplacingCase{"open", [](SavedPlan& w) { w.item("N4")->trigger(); }},
                    ReplacingCase{"ok", [](SavedPlan& w) { w.ok(6); }},
                    ReplacingCase{"csvImport", [](SavedPlan& w) { w.item("NImportCsv")->trigger(); }},
                    ReplacingCase{"read", readStation}),
    [](const testing::TestParamInfo<ReplacingCase>& info) { return std::string(info.param.name); });

TEST(ReplacingAModifiedPlan, SaveSavesAndGoesOnDiscardGoesOn) {
    SavedPlan w;
    w.editACell();
    const QString other = w.path("other.ini");
    // Save leads on to a file dialog, answered with the other file. The edited plan goes there
    // first, and only then does the new one of 2 channels take its place.
    w.dialogs.saveAnswers = {UserDialogs::SaveAnswer::Save};
    w.dialogs.fileAnswers = {other};
    w.ok(2);
    EXPECT_EQ(w.dialogs.saveQuestions.size(), 1);
    EXPECT_EQ(w.grid()->rowCount(), 2);
    {
        QFile file(other);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains("151000"));
    }
    // A save dialog cancelled: the plan stays.
    w.dialogs.saveAnswers = {UserDialogs::SaveAnswer::Save};
    // An empty answer stands for a cancelled file dialog. The plan is then still unsaved, so
    // replacing it is dropped as well and the 2 rows stay.
    w.dialogs.fileAnswers = {std::nullopt};
    w.ok(4);
    EXPECT_EQ(w.grid()->rowCount(), 2);
    w.dialogs.saveAnswers = {UserDialogs::SaveAnswer::Discard};
    w.ok(4);
    EXPECT_EQ(w.grid()->rowCount(), 4);
    // A plan without changes is replaced without a question.
    w.save(other);
    w.dialogs.clear();
    w.ok(3);
    EXPECT_TRUE(w.dialogs.saveQuestions.isEmpty());
}

TEST(ReplacingAModifiedPlan, OkAfterAStationTypeChoiceAsksToo) {
    SavedPlan w;
    w.editACell();
    w.item("N3065")->trigger();  // hides the table; the plan is still there
    w.dialogs.saveAnswers = {UserDialogs::SaveAnswer::Cancel};
    // The table is hidden, so "Ok" is reached by the menu item and the button.
    w.item("N2")->trigger();
    QTest::mouseClick(w.form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(w.dialogs.saveQuestions.size(), 1);
    EXPECT_EQ(w.form.state().table.rows.size(), 5u);
    // One step back undoes the station type alone: the table shows again and the earlier edit is
    // still in it.
    w.form.undoStack()->undo();
    EXPECT_TRUE(w.grid()->isVisible());
    EXPECT_EQ(w.cell(4, col(Column::Tx)), QStringLiteral("151000"));
}

TEST(UndoOfAStationTypeChoice, GivesBackTheTickAndTheCaption) {
    struct Case {
        const char* item;
        const char* caption;
    };
    // The saved plan is of type N3063, so both cases are a real change, one to each neighbouring
    // caption.
    for (const Case& c : {Case{"N3062", "Сорвел ТМ-16"}, Case{"N3065", "Сорвел ТМ-19"}}) {
        SCOPED_TRACE(c.item);
        SavedPlan w;
        w.item(c.item)->trigger();
        w.form.undoStack()->undo();
        EXPECT_TRUE(w.item("N3063")->isChecked());
        // No asterisk: undoing has brought the plan back to the point where it was saved. The redo
        // below leaves that point, and the mark returns.
        EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Сорвел ТМ-17 — plan.ini"));
        w.form.undoStack()->redo();
        EXPECT_TRUE(w.item(c.item)->isChecked());
        EXPECT_EQ(w.form.windowTitle(), QString::fromUtf8(c.caption) + QStringLiteral(" — plan.ini*"));
    }
}

struct ChangeCase {
    const char* name;
    std::function<void(SavedPlan&)> change;
};

class UndoBackToTheSavedPlan : public testing::TestWithParam<ChangeCase> {};

// Takes a change back with one undo and brings it again with one redo, comparing whole plans as
// bytes. A change that took two steps, or that left some field out of its step, would fail here.
TEST_P(UndoBackToTheSavedPlan, GivesTheSameFileAndNoMark) {
    SavedPlan w;
    ASSERT_FALSE(w.modified());
    GetParam().change(w);
    EXPECT_TRUE(w.modified()) << w.form.windowTitle().toStdString();
    const QByteArray changed = w.planBytes();
    // Set by hand so that the undo has something to clear. The check belongs to the plan as it was
    // then, and the write relies on this flag.
    w.form.state().DataChecked = true;
    w.item("UndoItem")->trigger();
    EXPECT_FALSE(w.form.state().DataChecked);
    EXPECT_FALSE(w.modified()) << w.form.windowTitle().toStdString();
    EXPECT_EQ(w.planBytes(), w.saved);
    EXPECT_TRUE(w.form.Memo1->isVisible());
    EXPECT_TRUE(w.grid()->isVisible());
    w.item("RedoItem")->trigger();
    EXPECT_TRUE(w.modified());
    EXPECT_EQ(w.planBytes(), changed);
}

// Some of these take several keys or clicks, such as the two digits typed into the settings or the
// repeater's fields and button, yet each has to end up as a single step.
INSTANTIATE_TEST_SUITE_P(
    Changes, UndoBackToTheSavedPlan,
    testing::Values(ChangeCase{"cell", [](SavedPlan& w) { w.editACell(); }},
                    ChangeCase{"box",
                               [](SavedPlan& w) {
                                   w.form.findChild<QCheckBox*>(QStringLiteral("CheckBox12_3"))->click();
                               }},
                    ChangeCase{"settingsText",
                               [](SavedPlan& w) {
                                   w.form.Memo1->setFocus();
                                   QTest::keyClicks(w.form.Memo1, QStringLiteral("77"));
                               }},
                    ChangeCase{"module", [](SavedPlan& w) { w.item("N12")->trigger(); }},
                    ChangeCase{"stationType", [](SavedPlan& w) { w.item("N3065")->trigger(); }},
                    ChangeCase{"ok", [](SavedPlan& w) { w.ok(7); }},
                    ChangeCase{"csvImport",
                               [](SavedPlan& w) {
                                   w.dialogs.fileAnswers = {w.csv};
                                   w.item("NImportCsv")->trigger();
                               }},
                    ChangeCase{"repeater",
                               [](SavedPlan& w) {
                                   // The plan is checked first, then the repeater item is chosen,
                                   // its field filled and its button pressed.
                                   w.item("N19")->trigger();
                                   w.item("N11")->trigger();
                                   w.form.Edit4->setText(QStringLiteral("2"));
                                   QTest::mouseClick(w.form.BitBtn2, Qt::LeftButton);
                               }},
                    ChangeCase{"enterCopiesRxToTx",
                               [](SavedPlan& w) {
                                   // Channel 2 is the one whose Rx was set apart in the setup; on
                                   // the others Enter would copy an equal value and change
                                   // nothing.
                                   w.click(2, col(Column::Rx));
                                   QTest::keyClick(w.grid(), Qt::Key_Return);
                                   EXPECT_EQ(w.cell(2, col(Column::Tx)), QStringLiteral("150000"));
                               }}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(UndoBackToTheSavedPlan, AReadIsOneStepAndCountsAsSaved) {
    SavedPlan w;
    StationFixture station;
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    station.mapToPort(2);
    // An unsaved edit, so that the read has a reason to ask, and so that the undo must bring back
    // a modified plan and not the saved one.
    w.editACell();
    const QByteArray beforeRead = w.planBytes();
    w.item("N17")->trigger();
    TForm1& transfer = w.windows->form1;
    QTest::mouseClick(transfer.BitBtn3, Qt::LeftButton);
    EXPECT_EQ(w.dialogs.saveQuestions.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transfer.busy(); }, 60000)) << "the read never ended";
    QApplication::processEvents();
    ASSERT_TRUE(transfer.Memo1->toPlainText().contains(QStringLiteral("Прочитано каналов")))
        << transfer.Memo1->toPlainText().toStdString();
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Сорвел ТМ-17"));  // the station's plan, no file
    // Shows that the read replaced the plan; otherwise the comparison after the undo would pass
    // without proving anything.
    EXPECT_NE(w.planBytes(), beforeRead);
    w.form.undoStack()->undo();
    // The undo takes back the read but not the cell edited before it, so the plan counts as
    // modified again.
    EXPECT_TRUE(w.modified());
    EXPECT_EQ(w.planBytes(), beforeRead);
}

TEST(UndoBackToTheSavedPlan, EveryKindOfChangeUndoneWithTheKeysGivesTheSavedFile) {
    SavedPlan w;
    w.editACell();
    w.form.findChild<QCheckBox*>(QStringLiteral("CheckBox14_1"))->click();
    w.item("N31011")->trigger();
    w.form.Memo1->setFocus();
    QTest::keyClicks(w.form.Memo1, QStringLiteral("5"));
    w.click(2, col(Column::Rx));
    QTest::keyClick(w.grid(), Qt::Key_Return);
    w.ok(8);
    w.item("N3062")->trigger();
    ASSERT_TRUE(w.modified());
    int steps = 0;
    // Stops at the first state that counts as saved. The limit of 50 ends the loop if an undo gets
    // nowhere.
    while (w.modified() && steps < 50) {
        QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier);
        ++steps;
    }
    // One step for each of the seven changes: cell, box, N31011, typed digit, Enter in Rx, "Ok"
    // and station type.
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Сорвел ТМ-17 — plan.ini"));
    EXPECT_EQ(w.save(w.path("undone.ini")), w.saved);
    // Redo with both keys.
    QTest::keyClick(&w.form, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&w.form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Two redos bring back the first two of the seven changes, the cell and then the box, which
    // shows here as idTone; the later ones stay undone.
    EXPECT_TRUE(w.form.state().table.rows[0].idTone);
    EXPECT_EQ(w.form.state().ModuleType, 0);
}

}  // namespace
