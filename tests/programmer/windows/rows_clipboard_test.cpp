// Channel rows inserted, deleted and moved, and blocks of cells through the
// clipboard, as a technician who also keeps plans in a spreadsheet uses them.

#include "programmer/windows/plan_window.h"

#include "programmer/station/image_streams.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>

using plan_window::PlanWindow;

namespace {

// Rows count from 1 as in the other helpers, columns from 0: select(w, 2, 1, 2, 1) marks the
// grid's cell (1, 1). The current cell is set first because that also selects it; clearing then
// leaves it current, and the range becomes the whole selection.
void select(PlanWindow& w, int top, int left, int bottom, int right) {
    w.grid()->setCurrentCell(top - 1, left);
    w.grid()->clearSelection();
    w.grid()->setRangeSelected(QTableWidgetSelectionRange(top - 1, left, bottom - 1, right), true);
}

// The grid gets the focus first, so that shortcuts bound to it can answer the key.
void key(PlanWindow& w, Qt::Key k, Qt::KeyboardModifiers modifiers) {
    w.grid()->setFocus();
    QTest::keyClick(w.grid(), k, modifiers);
}

// Runs the check and gives the bytes of the station image as decimal text, 1 and 255 as "1 255 ",
// so a failed comparison prints readable values. A failed check is reported but does not stop the
// test, as ASSERT cannot be used in a function that returns a value.
QString checkedImage(PlanWindow& w) {
    w.item("N19")->trigger();
    EXPECT_TRUE(w.form.state().DataChecked) << w.dialogs.lastMessage().toStdString();
    QString bytes;
    for (const std::uint8_t b : writeStream(w.form.state().image))
        bytes += QString::number(b) + QLatin1Char(' ');
    return bytes;
}

// Two separate cell edits, Rx and then Tx, and so two steps on the undo stack.
void setFrequency(PlanWindow& w, int row, const char* khz) {
    for (Column c : {Column::Rx, Column::Tx})
        w.grid()->item(row - 1, col(c))->setText(QString::fromLatin1(khz));
}

// One plan is reached in two ways, by row edits and by typing, and both must give the same image
// byte for byte. This catches settings that stay behind when their row moves, which the visible
// cells alone might not show.
TEST(ChannelRows, InsertDeleteMoveAndRenumberGiveThePlanTypedByHand) {
    PlanWindow edited;
    edited.ok(4);  // 140000, 141000, 142000, 143000
    edited.form.findChild<QCheckBox*>(QStringLiteral("CheckBox12_1"))->click();  // row 1 leaves the scan
    select(edited, 2, 1, 2, 1);
    key(edited, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);  // below row 2
    EXPECT_EQ(edited.grid()->rowCount(), 5);
    EXPECT_EQ(edited.form.Edit1->text(), QStringLiteral("5"));
    EXPECT_EQ(edited.cell(3, col(Column::CtcRx)), QStringLiteral("Нет"));  // the template's defaults
    EXPECT_EQ(edited.cell(5, col(Column::Number)), QStringLiteral("4"));   // numbers stay as they were
    setFrequency(edited, 3, "150000");
    // The inserted row has pushed 142000 from row 3 to row 4. Deleting it leaves 140000, 141000,
    // 150000, 143000, and moving the first row down swaps the first two.
    select(edited, 4, 0, 4, 0);  // 142000
    key(edited, Qt::Key_Delete, Qt::ControlModifier);
    select(edited, 1, 1, 1, 1);
    key(edited, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edited.columnTexts(col(Column::Rx), 1, 4),
              QStringList({"141000", "140000", "150000", "143000"}));
    EXPECT_EQ(edited.form.selectedRow(), 2);  // the moved row stays selected
    edited.item("RenumberItem")->trigger();
    EXPECT_EQ(edited.columnTexts(col(Column::Number), 1, 4), QStringList({"1", "2", "3", "4"}));
    // The box cleared in row 1 has travelled with 140000 to row 2.
    EXPECT_FALSE(edited.form.findChild<QCheckBox*>(QStringLiteral("CheckBox12_2"))->isChecked());

    PlanWindow typed;
    typed.ok(4);
    const char* frequencies[] = {"141000", "140000", "150000", "143000"};
    for (int row = 1; row <= 4; ++row) setFrequency(typed, row, frequencies[row - 1]);
    // Row 2 holds 140000 here, the channel taken out of the scan in the edited plan.
    typed.form.findChild<QCheckBox*>(QStringLiteral("CheckBox12_2"))->click();
    EXPECT_EQ(checkedImage(edited), checkedImage(typed));

    // Each row edit is one step back.
    QUndoStack* stack = edited.form.undoStack();
    // Setting the frequency of the new row counts twice, once per column, which makes six steps
    // for five actions. The box clicked before the insert is not among them.
    for (int i = 0; i < 6; ++i) stack->undo();  // renumber, move, delete, Tx, Rx, insert
    EXPECT_EQ(edited.columnTexts(col(Column::Rx), 1, 4),
              QStringList({"140000", "141000", "142000", "143000"}));
    EXPECT_EQ(edited.form.Edit1->text(), QStringLiteral("4"));
}

// An edit that would break a limit is refused as a whole: with all 99 rows selected nothing is
// deleted, rather than all but one.
TEST(ChannelRows, KeepBetweenOneAnd99Channels) {
    PlanWindow w;
    w.ok(99);
    select(w, 50, 0, 50, 0);
    w.item("InsertAboveItem")->trigger();
    EXPECT_EQ(w.grid()->rowCount(), 99);
    EXPECT_EQ(w.dialogs.lastMessage(), QStringLiteral("В плане не может быть больше 99 каналов."));
    select(w, 1, 0, 99, 0);
    w.item("DeleteRowsItem")->trigger();
    EXPECT_EQ(w.grid()->rowCount(), 99);
    EXPECT_EQ(w.dialogs.lastMessage(), QStringLiteral("В плане должен остаться хотя бы один канал."));
    select(w, 1, 0, 98, 0);
    w.item("DeleteRowsItem")->trigger();
    EXPECT_EQ(w.grid()->rowCount(), 1);
    // Deleting does not renumber: the row left over was the last and still carries its 99.
    EXPECT_EQ(w.cell(1, col(Column::Number)), QStringLiteral("99"));
}

// A 5×4 block: rows 2..6, from Rx to "CTC_Tx", one of them set apart.
struct BlockPlan : PlanWindow {
    BlockPlan() {
        ok(8);
        // The item's row counts from 0, so this is row 4 on screen, the channel at 143000. One
        // differing cell shows up rows or columns put in the wrong order.
        grid()->item(3, col(Column::CtcTx))->setText(QStringLiteral("67,0"));
        select(*this, 2, col(Column::Rx), 6, col(Column::CtcTx));
    }
};

// The clipboard form of the block: a tab between cells, "\r\n" after every row, the last one
// included.
const QString kBlock = QStringLiteral(
    "141000\t141000\tНет\tНет\r\n142000\t142000\tНет\tНет\r\n"
    "143000\t143000\tНет\t67,0\r\n144000\t144000\tНет\tНет\r\n"
    "145000\t145000\tНет\tНет\r\n");

TEST(GridClipboard, CopyPasteCutAndFillDown) {
    BlockPlan w;
    w.item("CopyItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), kBlock);
    // Boxes travel as "+" and "-".
    select(w, 1, col(Column::Squelch), 2, col(Column::IdTone));
    w.item("CopyItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("1\t4\t1\t+\t25\t-\r\n1\t4\t1\t+\t25\t-\r\n"));

    // Pasted at the selected cell, as a spreadsheet pastes; a text the picker
    // lacks stays and "Контроль" finds it.
    QApplication::clipboard()->setText(QStringLiteral("67,0\tXYZ\r\n-\t\r\n"));
    // One selected cell is enough: the text of two rows by two cells spreads from here to rows 7
    // and 8.
    select(w, 7, col(Column::CtcRx), 7, col(Column::CtcRx));
    key(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.cell(7, col(Column::CtcRx)), QStringLiteral("67,0"));
    EXPECT_EQ(w.cell(7, col(Column::CtcTx)), QStringLiteral("XYZ"));
    EXPECT_EQ(w.cell(8, col(Column::CtcRx)), QStringLiteral("-"));
    w.item("N19")->trigger();
    EXPECT_FALSE(w.form.state().DataChecked);
    // A single undo takes the paste back, and the check run in between has added no step of its
    // own.
    w.form.undoStack()->undo();
    EXPECT_EQ(w.cell(7, col(Column::CtcTx)), QStringLiteral("Нет"));

    // A box column takes "+"/"-".
    QApplication::clipboard()->setText(QStringLiteral("-\r\n-\r\n"));
    select(w, 1, col(Column::Scan), 1, col(Column::Scan));
    w.item("PasteItem")->trigger();
    // Row 1 is read from the plan's state and row 2 from its box, so both the data and the display
    // must follow the paste.
    EXPECT_FALSE(w.form.state().table.rows[0].scan);
    EXPECT_FALSE(w.form.findChild<QCheckBox*>(QStringLiteral("CheckBox12_2"))->isChecked());

    // Cut leaves the template's texts.
    select(w, 4, col(Column::CtcTx), 4, col(Column::CtcTx));
    key(w, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("67,0\r\n"));
    EXPECT_EQ(w.cell(4, col(Column::CtcTx)), QStringLiteral("Нет"));

    // Fill down copies the top row of the block.
    w.grid()->item(0, col(Column::PowerMax))->setText(QStringLiteral("2"));
    select(w, 1, col(Column::PowerMax), 5, col(Column::PowerMax));
    key(w, Qt::Key_D, Qt::ControlModifier);
    // Row 6 lies outside the selection and keeps its "4".
    EXPECT_EQ(w.columnTexts(col(Column::PowerMax), 1, 6), QStringList({"2", "2", "2", "2", "2", "4"}));
}

// Three lines pasted at row 2 of 2 need 2 + 3 - 1 = 4 rows. Row 2 is overwritten, row 1 keeps its
// 140000. The lines end in a bare "\n" here, unlike the "\r\n" that copying writes, and must be
// split all the same.
TEST(GridClipboard, PastingPastTheLastRowAddsChannels) {
    PlanWindow w;
    w.ok(2);
    QApplication::clipboard()->setText(QStringLiteral("150000\t150000\n151000\t151000\n152000\t152000\n"));
    select(w, 2, col(Column::Rx), 2, col(Column::Rx));
    w.item("PasteItem")->trigger();
    EXPECT_EQ(w.grid()->rowCount(), 4);
    EXPECT_EQ(w.form.Edit1->text(), QStringLiteral("4"));
    EXPECT_EQ(w.columnTexts(col(Column::Tx), 1, 4), QStringList({"140000", "150000", "151000", "152000"}));
}

// LibreOffice Calc, headless, with a profile of its own.
struct Calc {
    // Holds the profile, the sources and the results, and is removed together with this object.
    QTemporaryDir dir;
    // Output of the last process run, replaced by each call; the tests print it when a step fails.
    QString log;

    // The result lands in "out" under the source's base name with the new extension: copied.csv
    // becomes out/copied.xlsx. The separate profile keeps this run apart from an office the user
    // has open. False after 240 seconds without an end, or on an exit code other than 0.
    bool convert(const QString& source, const QStringList& how) {
        QProcess office;
        office.start(
            QStringLiteral("/usr/bin/soffice"),
            QStringList{"-env:UserInstallation=" +
                            QUrl::fromLocalFile(dir.filePath("lo-profile")).toString(QUrl::FullyEncoded),
                        "--headless"} +
                how + QStringList{"--outdir", dir.filePath("out"), source});
        const bool done = office.waitForFinished(240000) && office.exitCode() == 0;
        log = QString::fromUtf8(office.readAllStandardError() + office.readAllStandardOutput());
        return done;
    }
    // Reads the script's standard output as a JSON array. A script that fails or prints nothing
    // gives an empty array, so a caller who needs the result has to check its size.
    QJsonArray python(const QString& script, const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script} + args);
        p.waitForFinished(60000);
        log = QString::fromUtf8(p.readAllStandardError());
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
};

// A tab-separated text read as Calc reads a paste: tab between cells, English
// numbers, so that "67,0" stays the text it is.
const QString kTabText = QStringLiteral("CSV:9,34,76,1,,1033");

TEST(GridClipboardWithCalc, ABlockCopiedIntoCalcAndOneCopiedOutOfIt) {
    if (!QFile::exists(QStringLiteral("/usr/bin/soffice")))
        GTEST_SKIP() << "needs LibreOffice (scripts/setup.sh)";
    Calc calc;
    BlockPlan w;
    w.item("CopyItem")->trigger();
    const QString copied = calc.dir.filePath("copied.csv");
    {
        QFile f(copied);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QApplication::clipboard()->text().toUtf8());
    }
    // The filter is named outright, since the extension .csv alone does not say that tabs part the
    // cells.
    ASSERT_TRUE(calc.convert(copied, {"--infilter=" + kTabText, "--convert-to", "xlsx"}))
        << calc.log.toStdString();
    // str() turns numbers into text, 141000 into "141000", to compare with the grid's cells. Had
    // Calc taken "67,0" for a number, it would not come back with its comma.
    const QJsonArray sheet = calc.python(
        "import json,sys,openpyxl\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "print(json.dumps([[str(c.value) for c in r] for r in ws.iter_rows()],"
        "ensure_ascii=False))",
        {calc.dir.filePath("out/copied.xlsx")});
    ASSERT_EQ(sheet.size(), 5) << calc.log.toStdString();
    // The block began at row 2 and at the Rx column, hence the offsets.
    for (int r = 0; r < 5; ++r) {
        ASSERT_EQ(sheet[r].toArray().size(), 4);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sheet[r].toArray()[c].toString(), w.cell(r + 2, col(Column::Rx) + c)) << r << ' ' << c;
    }

    // Out of Calc: a sheet's block as Calc writes it in tab-separated text.
    const QString made = calc.dir.filePath("made.xlsx");
    // This script prints nothing, so its empty result is ignored; if it fails to save the
    // workbook, the conversion below has no source.
    calc.python(
        "import sys,openpyxl\n"
        "wb=openpyxl.Workbook(); ws=wb.active\n"
        "for row in [[150000,150500,'67,0','Нет'],[151000,151500,'Нет','254,1']]: ws.append(row)\n"
        "wb.save(sys.argv[1])",
        {made});
    ASSERT_TRUE(calc.convert(made, {"--convert-to", "txt:Text - txt - csv (StarCalc):9,34,76,1,,1033"}))
        << calc.log.toStdString();
    QFile out(calc.dir.filePath("out/made.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << calc.log.toStdString();
    QApplication::clipboard()->setText(QString::fromUtf8(out.readAll()));
    // Two rows pasted at row 7 end at row 8, the last one. The row count at the end shows that the
    // line end closing the text added no channel.
    select(w, 7, col(Column::Rx), 7, col(Column::Rx));
    w.item("PasteItem")->trigger();
    EXPECT_EQ(w.columnTexts(col(Column::Rx), 7, 8), QStringList({"150000", "151000"}));
    EXPECT_EQ(w.columnTexts(col(Column::Tx), 7, 8), QStringList({"150500", "151500"}));
    EXPECT_EQ(w.columnTexts(col(Column::CtcRx), 7, 8), QStringList({"67,0", "Нет"}));
    EXPECT_EQ(w.columnTexts(col(Column::CtcTx), 7, 8), QStringList({"Нет", "254,1"}));
    EXPECT_EQ(w.grid()->rowCount(), 8);
}

}  // namespace
