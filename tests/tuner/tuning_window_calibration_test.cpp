// The calibration values in the window, against the virtual station:
// selecting, stepping, Enter, rewriting, block write and read, restore,
// serial number and processor date.

#include "tuning_window_fixture.h"

#include "tuner/calibration/opros_file.h"
#include "tuner/link/tuner_link.h"
#include "tuner/windows/string_grid.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace tuner;
using namespace tuner_test;

namespace {

const QString kNoParameter = QStringLiteral("Вы не выбрали параметр который хотите менять");
const QColor kPurple(0x80, 0x00, 0x80);
const QColor kNavy(0x00, 0x00, 0x80);

// Takes column before row, like SelectedLevelCell(), while setCurrentCell() wants the row first;
// swapping them here would select a different position.
void selectCell(TForm1& w, int column, int row) {
    w.StringGrid1->setCurrentCell(row, column);
}

// One parameter write is four bytes on the line: 55, 0, the address and the value. The address is
// not the position: position 19 goes to 67, 25 to 76 and 31 to 82, while level cells use position
// + 26.
std::vector<std::uint8_t> sendParameter(int address, int value) {
    return bytes({55, 0, address, value});
}

// The station's block with every position set to 10 + position.
vstation::TunerState numberedStation() {
    auto state = vstation::defaultTunerState();
    // The index is zero-based and positions start at 1, so index 18 holds 29 for position 19.
    // Distinct values make a shifted or swapped position show up.
    for (int i = 0; i < 34; ++i) state.block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(11 + i);
    return state;
}

}  // namespace

TEST(TuningWindowCalibration, FieldsAndCellsSelectTheirPosition) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.show();
    // Qt delivers focus events to widgets of the active window, and the selection by clicking a
    // field depends on them.
    QApplication::setActiveWindow(&w);

    // Level cells are numbered down the columns, six rows each: (column - 1) * 6 + row. Column 2,
    // row 3 is 6 + 3 = 9, and column 1, row 6 is 6.
    selectCell(w, 2, 3);
    EXPECT_EQ(w.SelectedParameter(), 9);
    EXPECT_EQ(w.SelectedLevelCell(), QPoint(2, 3));
    selectCell(w, 1, 6);
    EXPECT_EQ(w.SelectedParameter(), 6);

    QTest::mouseClick(w.Edit15, Qt::LeftButton);
    settle(w);
    EXPECT_EQ(w.SelectedParameter(), 31);
    // Column 0 and row 0 hold no level value, so QPoint(0, 0) stands for no cell. A field and a
    // cell are not selected at the same time.
    EXPECT_EQ(w.SelectedLevelCell(), QPoint(0, 0)) << "entering a field clears the cell";
    EXPECT_EQ(w.Edit15->palette().color(QPalette::Base), kPurple);
    EXPECT_EQ(w.Edit1->palette().color(QPalette::Text), kNavy);

    selectCell(w, 1, 2);
    EXPECT_EQ(w.SelectedParameter(), 2);
    EXPECT_EQ(w.Edit15->palette().color(QPalette::Text), kNavy) << "a cell gives every field navy text";

    // The selected cell stays drawn aqua on purple when the focus moves on.
    w.Edit7->setFocus();
    // The colour is read from a rendered picture because the highlight is painted by the grid and
    // is not a palette value that could be asked for.
    const QImage grid = w.StringGrid1->grab().toImage();
    const auto background = [&](int column, int row) {
        const QRect cell = w.StringGrid1->visualRect(w.StringGrid1->model()->index(row, column));
        // visualRect() is in viewport coordinates and the picture covers the whole grid, hence
        // mapTo(). The point three pixels in from the lower right corner lies clear of the border
        // and of the short text.
        return grid.pixelColor(
            w.StringGrid1->viewport()->mapTo(w.StringGrid1, cell.bottomRight() - QPoint(3, 3)));
    };
    EXPECT_EQ(background(1, 2), kPurple);
    EXPECT_EQ(background(2, 2), QColor(Qt::white));
    EXPECT_EQ(background(1, 3), QColor(Qt::white));
    // Selecting is local to the window; no byte may reach the station until a value is stepped or
    // sent.
    EXPECT_TRUE(bench.station->received().empty());
}

TEST(TuningWindowCalibration, SteppingWrapsSendsAndStartsTheTimer) {
    // Steps wrap within one byte in both directions: 250 + 10 = 260 becomes 4, 3 - 5 = -2 becomes
    // 254, and 0 - 1 becomes 255. The member pointer names the radio button that sets the step
    // size.
    const struct {
        QRadioButton* TForm1::*choice;
        int start;
        bool up;
        int expected;
    } cases[] = {
        {&TForm1::RadioButton6, 250, true, 4},    // 10
        {&TForm1::RadioButton5, 3, false, 254},   // 5
        {&TForm1::RadioButton3, 0, false, 255},   // 1
        {&TForm1::RadioButton8, 100, true, 150},  // 50
    };
    for (const auto& c : cases) {
        StationBench bench;
        ASSERT_TRUE(bench.station.ok());
        // The start value comes from the CORF entry of the section named by Poz, so the file has
        // to be written before the window connects.
        writeOptionsFile(QStringLiteral("[All]\r\nPoz=TM17\r\n[Ports]\r\nCOM2=") + bench.station.link() +
                         QStringLiteral("\r\n[TM17]\r\nCORF=%1\r\n").arg(c.start));
        TForm1& w = bench.connect();
        (w.*c.choice)->setChecked(true);
        w.valueFieldEnter(19);
        // With the first case, stepping the typed 7 would give 17; the expected 4 shows that 250
        // from the block was used and the typed text overwritten.
        w.Edit1->setText(QStringLiteral("7"));  // typed without Enter: the block value is stepped
        (c.up ? w.BitBtn7 : w.BitBtn8)->click();
        settle(w);
        // The same value must end up in four places: the field, the window's block, the bytes on
        // the line and the station's own memory. A step that updates just some of them leaves
        // screen and station apart.
        EXPECT_EQ(w.Edit1->text(), QString::number(c.expected)) << c.start;
        EXPECT_EQ(w.parameterBlock()[19], c.expected);
        EXPECT_EQ(bench.received(4), sendParameter(67, c.expected)) << c.start;
        EXPECT_EQ(bench.tunerSide().valueAt(67), c.expected);
        EXPECT_EQ(w.readbackTimer().phase(), ReadbackTimer::CommandSent);
        EXPECT_TRUE(w.readbackTimer().isActive());
        EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    }
}

// Position 29 (Edit13) is kept 34 below position 31 (Edit15): 20 gives -14 and 21 gives -13. The
// field shows the signed number while the block holds its low byte, 256 - 14 = 242.
TEST(TuningWindowCalibration, SteppingPow40MovesPow25OnTheScreenOnly) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    writeOptionsFile(QStringLiteral("[All]\r\nPoz=TM17\r\n[Ports]\r\nCOM2=") + bench.station.link() +
                     QStringLiteral("\r\n[TM17]\r\nPOW_40=21\r\n"));
    TForm1& w = bench.connect();
    w.show();
    QApplication::setActiveWindow(&w);
    // The focus starts in the rewrite field, so that Alt+J itself has to move it to Edit15 and
    // select position 31.
    w.Edit7->setFocus();
    QTest::keyClick(w.Edit7, Qt::Key_J, Qt::AltModifier);  // POW_40
    settle(w);
    ASSERT_EQ(w.SelectedParameter(), 31);
    QTest::keyClick(w.Edit15, Qt::Key_Down, Qt::AltModifier);
    settle(w);
    EXPECT_EQ(w.Edit15->text(), QStringLiteral("20"));
    EXPECT_EQ(w.Edit13->text(), QStringLiteral("-14"));
    EXPECT_EQ(w.parameterBlock()[29], 242);
    // The station therefore keeps its old value at position 29 until something else writes it,
    // although the window already shows the new one.
    EXPECT_EQ(bench.received(4), sendParameter(82, 20)) << "the dependent value is not sent";
    QTest::keyClick(w.Edit15, Qt::Key_Up, Qt::AltModifier);
    settle(w);
    EXPECT_EQ(w.Edit13->text(), QStringLiteral("-13"));
    EXPECT_EQ(w.parameterBlock()[29], 243);
}

TEST(TuningWindowCalibration, NothingSelectedOrNoAnswer) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.BitBtn7->click();
    settle(w);
    EXPECT_EQ(w.memoLines(), QStringList{kNoParameter});
    w.enterAction();
    settle(w);
    // Still one line after the second refusal: the message area does not grow when the same
    // command is refused again.
    EXPECT_EQ(w.memoLines(), QStringList{kNoParameter});
    EXPECT_TRUE(bench.station->received().empty());

    // A missing first reply ends the step: one box, no read-back.
    w.valueFieldEnter(19);
    // A silent station keeps the line open but answers nothing, so this is the missing reply case
    // and not the gone line case, for which Enter shows a single box.
    bench.station->setFaults({.silent = true});
    w.BitBtn7->click();
    settle(w);
    EXPECT_EQ(bench.dialogs.messages, QStringList{kLinkLostMessage});
    EXPECT_FALSE(w.readbackTimer().isActive());
    // Enter goes on past missing replies: four boxes.
    bench.dialogs.clear();
    w.enterAction();
    settle(w);
    // One box for each of the four bytes of the parameter write, because Enter sends the next byte
    // whether or not the last one was answered.
    EXPECT_EQ(bench.dialogs.messages, QStringList(4, kLinkLostMessage));
}

// The typed number is cut to its low byte: 300 - 256 = 44, and -1 becomes 255. A leading $ marks
// hexadecimal, so $10 is 16. Afterwards the field shows the byte that was sent, not the text that
// was typed.
TEST(TuningWindowCalibration, EnterSendsTheTypedValueAsItsLowByte) {
    const struct {
        const char* typed;
        int sent;
    } cases[] = {{"300", 44}, {"-1", 255}, {"12", 12}, {"$10", 16}};
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::mouseClick(w.Edit1, Qt::LeftButton);
    settle(w);
    ASSERT_EQ(w.SelectedParameter(), 19);
    for (const auto& c : cases) {
        bench.station->clearLog();
        w.Edit1->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        settle(w);
        EXPECT_EQ(bench.received(4), sendParameter(67, c.sent)) << c.typed;
        EXPECT_EQ(w.Edit1->text(), QString::number(c.sent)) << c.typed;
    }
    EXPECT_FALSE(w.readbackTimer().isActive()) << "Enter starts no read-back";

    // Enter in the rewrite field still sends the selected value's own field.
    bench.station->clearLog();
    // Both fields hold valid numbers that differ, so the byte on the line tells which one was
    // used. Position 19 is still selected, because the rewrite field is not a value field and
    // taking the focus does not change the selection.
    w.Edit1->setText(QStringLiteral("33"));
    w.Edit7->setText(QStringLiteral("99"));
    w.Edit7->setFocus();
    QTest::keyClick(w.Edit7, Qt::Key_Enter, Qt::KeypadModifier);
    settle(w);
    EXPECT_EQ(bench.received(4), sendParameter(67, 33));
    EXPECT_EQ(w.Edit7->text(), QStringLiteral("99"));

    // Enter in a grid cell being edited: the typed cell text counts.
    bench.station->clearLog();
    // Column 2, row 4 is position 10, whose address is 10 + 26 = 36.
    selectCell(w, 2, 4);
    w.StringGrid1->setFocus();
    // The first key opens the cell editor and is its first character; the other keys must go to
    // the editor, which then has the focus. Together they make 260, which is sent as 260 - 256 =
    // 4.
    QTest::keyClick(w.StringGrid1, Qt::Key_2);
    settle(w);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, w.StringGrid1) << "typing opens the cell editor";
    QTest::keyClicks(editor, QStringLiteral("60"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle(w);
    EXPECT_EQ(bench.received(4), sendParameter(36, 4));
    EXPECT_EQ(w.StringGrid1->cell(2, 4), QStringLiteral("4"));
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

TEST(TuningWindowCalibration, RewriteRefusalsAndValue) {
    const struct {
        int selected;
        const char* text;
        const char* message;  // nullptr: sent
    } cases[] = {
        {0, "5", "Вы не выбрали ячеку, данные которой надо заменить"},
        {19, "", "Вы не ввели данные"},
        {19, " ", "Вы не ввели данные"},
        {19, "  ", "'  ' is not a valid integer value"},
        {19, "x1", "'x1' is not a valid integer value"},
    };
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    for (const auto& c : cases) {
        bench.dialogs.clear();
        if (c.selected) w.valueFieldEnter(c.selected);
        w.Edit7->setText(QString::fromLatin1(c.text));
        w.BitBtn11->click();
        settle(w);
        EXPECT_EQ(bench.dialogs.messages, QStringList{QString::fromUtf8(c.message)}) << '"' << c.text << '"';
    }
    // Each refusal comes before the first byte goes out, so a bad text cannot leave the station
    // with half a command.
    EXPECT_TRUE(bench.station->received().empty());

    bench.dialogs.clear();
    w.valueFieldEnter(25);  // POW_5: POW_10 follows 19 higher
    w.Edit7->setText(QStringLiteral("300"));
    w.BitBtn11->click();
    settle(w);
    // 300 is cut to 44 before it is used, and the dependent value is worked out from the cut one:
    // 44 + 19 = 63, not 319.
    EXPECT_EQ(bench.received(4), sendParameter(76, 44));
    EXPECT_EQ(w.Edit9->text(), QStringLiteral("44"));
    EXPECT_EQ(w.Edit11->text(), QStringLiteral("63"));
    EXPECT_EQ(w.readbackTimer().phase(), ReadbackTimer::CommandSent);
    EXPECT_TRUE(w.readbackTimer().isActive());
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

// Rewriting a column sends the whole block taken from the window, not just the six changed cells.
// What the window shows elsewhere is therefore written too, including text typed without Enter.
TEST(TuningWindowCalibration, RewriteColumnWritesTheWholeBlock) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    bench.tunerSide().setState(numberedStation());
    TForm1& w = bench.connect();
    w.BitBtn2->click();  // read: positions 13..17 come in as 23..27
    settle(w);
    // Makes sure that the zeros expected at positions 13 to 17 below come from the write and not
    // from a read that failed to fill them.
    ASSERT_EQ(w.parameterBlock()[13], 23);
    bench.station->clearLog();

    // Without a selected column nothing happens.
    w.valueFieldEnter(19);
    w.Edit7->setText(QStringLiteral("77"));
    w.BitBtn15->click();
    settle(w);
    EXPECT_TRUE(w.BitBtn15->isEnabled());
    EXPECT_TRUE(bench.station->received().empty());

    selectCell(w, 2, 3);
    // Typed without Enter on purpose: the station must end up with 5 at position 19, not with the
    // 29 that was read.
    w.Edit1->setText(QStringLiteral("5"));
    w.BitBtn15->click();
    settle(w);
    // Eight header bytes come first, then one byte for each of the 34 positions.
    bench.received(8 + 34);
    const auto& block = bench.tunerSide().state().block;
    for (int p = 1; p <= 34; ++p) {
        // Column 2 is positions 7 to 12 and gets 77. Positions 13 to 17 go out as 0 although 23 to
        // 27 were read. Position 19 takes the typed 5, and the others keep what was read, for
        // example 11 at position 1.
        const int expected = p >= 7 && p <= 12 ? 77 : p >= 13 && p <= 17 ? 0 : p == 19 ? 5 : 10 + p;
        EXPECT_EQ(block[static_cast<std::size_t>(p - 1)], expected) << p;
    }
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(w.StringGrid1->cell(2, row), QStringLiteral("77"));
    EXPECT_TRUE(w.BitBtn15->isEnabled());
    EXPECT_TRUE(w.readbackTimer().isActive());
    EXPECT_FALSE(QFileInfo::exists(oprosFilePath())) << "only Запись writes Opros.txt";

    // A column text that is no number: nothing sent, the button comes back.
    bench.station->clearLog();
    w.Edit7->setText(QStringLiteral("z"));
    w.BitBtn15->click();
    settle(w);
    EXPECT_EQ(bench.dialogs.messages, QStringList{QStringLiteral("'z' is not a valid integer value")});
    EXPECT_TRUE(w.BitBtn15->isEnabled());
    EXPECT_TRUE(bench.station->received().empty());
}

TEST(TuningWindowCalibration, WriteAllThenRestore) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    // Nothing written yet: the restore refuses and changes nothing.
    w.BitBtn21->click();
    settle(w);
    // With no Opros.txt there is one box, and the fields keep their zeros instead of being filled
    // from nothing.
    EXPECT_EQ(bench.dialogs.messages.size(), 1);
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("0"));
    bench.dialogs.clear();
    // Products run from 126 to 238, so they fit a byte unchanged and differ from field to field.
    // The wrap is tested by the 256 in the grid cell, which is position 1.
    for (int p = 18; p <= 34; ++p) w.valueField(p)->setText(QString::number(p * 7));
    w.StringGrid1->setCell(1, 1, QStringLiteral("256"));
    w.BitBtn1->click();
    settle(w);
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 1);
    const auto& block = bench.tunerSide().state().block;
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[33], 34 * 7 % 256);
    QFile opros(oprosFilePath());
    ASSERT_TRUE(opros.open(QIODevice::ReadOnly));
    const QByteArray text = opros.readAll();
    // The file has one CRLF-ended line per position. It holds the bytes that were sent, so the 256
    // typed in the first cell stands there as 0.
    EXPECT_EQ(text.count("\r\n"), 34);
    EXPECT_TRUE(text.startsWith("0\r\n0\r\n"));

    // Overwrites every field first, so that the values seen after the restore can come only from
    // the file.
    for (int p = 18; p <= 34; ++p) w.valueField(p)->setText(QStringLiteral("1"));
    w.BitBtn21->click();
    settle(w);
    for (int p = 18; p <= 34; ++p) EXPECT_EQ(w.valueField(p)->text(), QString::number(p * 7 % 256)) << p;
    // The restore brings back 0 and not the typed 256, since the file was written after the value
    // was cut to a byte.
    EXPECT_EQ(w.StringGrid1->cell(1, 1), QStringLiteral("0"));
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
}

TEST(TuningWindowCalibration, WriteAllStopsAtTheFirstMissingReply) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    bench.tunerSide().setHeader({1, 2, 3, 4, 5, 6, 7, 8});  // not what the tool sends
    w.BitBtn1->click();
    settle(w);
    EXPECT_EQ(bench.dialogs.messages, QStringList{kLinkLostMessage});
    EXPECT_FALSE(w.BitBtn1->isEnabled()) << "until the next connect";
    EXPECT_FALSE(QFileInfo::exists(oprosFilePath()));
    // The tool sends 66 first, the station expects 1 and does not answer, and the write ends
    // there. Sending on would give block bytes to a station that has not accepted the header.
    EXPECT_EQ(bench.received(1), bytes({66}));

    // A field that is no number: nothing goes out and the button stays usable.
    w.BitBtn10->click();
    settle(w);
    w.BitBtn9->click();
    settle(w);
    bench.station->clearLog();
    bench.dialogs.clear();
    // All texts are converted before the first byte is sent; a bad one found halfway would leave
    // the station with part of a block.
    w.Edit3->setText(QStringLiteral("1o"));
    w.BitBtn1->click();
    settle(w);
    EXPECT_EQ(bench.dialogs.messages, QStringList{QStringLiteral("'1o' is not a valid integer value")});
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    // Leaves time for a byte that was sent after all to arrive in the station's log; without the
    // wait the check could pass too early.
    QTest::qWait(30);
    EXPECT_TRUE(bench.station->received().empty());
    w.Edit3->setText(QStringLiteral("10"));

    // The header is a setting the station and the tool share.
    writeOption(QStringLiteral("All"), QStringLiteral("BlockWriteHeader"), QStringLiteral("1,2,3,4,5,6,7,8"));
    bench.dialogs.clear();
    w.BitBtn10->click();
    settle(w);
    w.BitBtn9->click();
    settle(w);
    ASSERT_TRUE(w.BitBtn1->isEnabled());
    w.BitBtn1->click();
    settle(w);
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 1);
}

TEST(TuningWindowCalibration, ReadAllShowsTheBlockAndTheModel) {
    const struct {
        // The model byte picks the list entry, the model name and the row labels together. For 5
        // the entry exists but the name is "0"; for 9 there is no entry either, so the list shows
        // none (-1). Both fall back to the labels that begin with 140-146.
        int model;
        int item;
        const char* stationModel;
        const char* firstLabel;
    } cases[] = {
        {3, 3, "TM19", "450-453"}, {1, 1, "TM16", "38-40"}, {4, 4, "TM18", "140-146"},
        {5, 5, "0", "140-146"},    {9, -1, "0", "140-146"},
    };
    for (const auto& c : cases) {
        StationBench bench;
        ASSERT_TRUE(bench.station.ok());
        auto state = numberedStation();
        state.modelIndex = static_cast<std::uint8_t>(c.model);
        bench.tunerSide().setState(state);
        TForm1& w = bench.connect();
        w.BitBtn2->click();
        settle(w);
        EXPECT_EQ(bench.received(4), bytes({70, 170, 20, 97}));
        EXPECT_EQ(w.Edit1->text(), QStringLiteral("29")) << "CORF is position 19";
        // Column 2, row 6 is position 6 + 6 = 12, and numberedStation() holds 10 + 12 = 22 there.
        EXPECT_EQ(w.StringGrid1->cell(2, 6), QStringLiteral("22"));
        EXPECT_EQ(w.ComboBox1->currentIndex(), c.item) << c.model;
        EXPECT_EQ(w.StationModel(), QString::fromLatin1(c.stationModel)) << c.model;
        EXPECT_EQ(w.StringGrid1->cell(0, 1), QString::fromLatin1(c.firstLabel)) << c.model;
        EXPECT_TRUE(w.BitBtn2->isEnabled());
        // The file is loaded only if it exists; a missing file and a file without Poz are equally
        // good here.
        EXPECT_FALSE(QFileInfo::exists(optionsFilePath()) &&
                     loadIniFile(optionsFilePath())->value("All", "Poz").has_value())
            << "a read does not write Poz";
        EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    }
}

TEST(TuningWindowCalibration, ReadAllWithoutAnswer) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    // A mark on the screen: a refresh after the failed read would replace the 9 with the block's
    // value.
    w.Edit1->setText(QStringLiteral("9"));
    bench.station->setFaults({.silent = true});
    w.BitBtn2->click();
    settle(w);
    EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("Нет чтения"));
    // The failure shows in the button itself and not in a box. The disconnect below restores its
    // caption, and the connect after it enables it again.
    EXPECT_FALSE(w.BitBtn2->isEnabled());
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("9")) << "the screen is not refreshed";
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    bench.station->setFaults({});
    w.BitBtn10->click();
    settle(w);
    EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("Чтение"));
    w.BitBtn9->click();
    settle(w);
    EXPECT_TRUE(w.BitBtn2->isEnabled());
}

TEST(TuningWindowCalibration, SerialNumberAndProcessorDate) {
    // Each serial byte becomes two upper-case hex digits, so 18, 52, 171 read 12, 34, AB and
    // leading zeros stay. The year comes in two bytes: 20 and 4 give 2004, 0 and 7 give 0007, and
    // a first byte of 100 makes five digits, 10005.
    const struct {
        std::array<std::uint8_t, 3> serial;
        const char* serialText;
        std::array<std::uint8_t, 4> date;
        const char* caption;
    } cases[] = {
        {{18, 52, 171}, "1234AB", {19, 6, 20, 4}, "Дата: 19.06.2004"},
        {{0, 0, 10}, "00000A", {1, 2, 0, 7}, "Дата: 01.02.0007"},
        {{255, 16, 1}, "FF1001", {31, 12, 100, 5}, "Дата: 31.12.10005"},
    };
    for (const auto& c : cases) {
        StationBench bench;
        ASSERT_TRUE(bench.station.ok());
        auto state = vstation::defaultTunerState();
        state.serialNumber = c.serial;
        state.processorDate = c.date;
        bench.tunerSide().setState(state);
        TForm1& w = bench.connect();
        w.BitBtn13->click();
        settle(w);
        EXPECT_EQ(w.Edit8->text(), QString::fromLatin1(c.serialText));
        EXPECT_TRUE(w.BitBtn13->isEnabled());
        w.Button1->click();
        settle(w);
        EXPECT_EQ(w.Button1->text(), QString::fromUtf8(c.caption));
        // The serial number takes three requests of three bytes, one for each of its bytes. The
        // date takes the single byte 125 and brings all four date bytes back.
        EXPECT_EQ(bench.received(10), bytes({80, 0, 1, 80, 0, 2, 80, 0, 3, 125}));
        EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    }
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    bench.station->setFaults({.silent = true});
    w.Button1->click();
    settle(w);
    EXPECT_EQ(w.memoLines(), QStringList{QStringLiteral("Нет соединения с радиостанцией...")});
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Дата Процессора"));
    w.BitBtn13->click();
    settle(w);
    // Three requests of three bytes, each byte missing its reply. The date above reported through
    // the message area instead, so no box is counted for it.
    EXPECT_EQ(bench.dialogs.messages.size(), 9) << "every missing reply is reported";
    EXPECT_EQ(w.Edit8->text(), QStringLiteral("нет ответа")) << "no digits that this read did not get";
}

// An arrow key in a grid normally moves the current cell. With Alt it must change the value alone;
// if the cell moved as well, the next press would step a neighbour.
TEST(TuningWindowCalibration, AltArrowsInTheLevelGridStepOnlyTheSelectedCell) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    w.show();
    QApplication::setActiveWindow(&w);
    selectCell(w, 1, 3);
    w.StringGrid1->setFocus();
    const struct {
        Qt::Key key;
        const char* text;
    } presses[] = {{Qt::Key_Up, "1"}, {Qt::Key_Up, "2"}, {Qt::Key_Down, "1"}, {Qt::Key_Down, "0"}};
    for (const auto& p : presses) {
        bench.station->clearLog();
        QTest::keyClick(w.StringGrid1, p.key, Qt::AltModifier);
        settle(w);
        // Each step starts the read-back timer. Left running, it could fire during a later press
        // and add its own bytes to the log that is compared here.
        w.readbackTimer().cancel();
        EXPECT_EQ(bench.received(4), sendParameter(29, QString::fromLatin1(p.text).toInt())) << p.text;
        EXPECT_EQ(w.StringGrid1->currentRow(), 3) << "the cell stays where it was";
        EXPECT_EQ(w.SelectedParameter(), 3);
        EXPECT_EQ(w.StringGrid1->cell(1, 3), QString::fromLatin1(p.text));
    }
    // The rows above and below would show a value if a press had moved the cell before stepping.
    for (int row : {2, 4}) EXPECT_EQ(w.StringGrid1->cell(1, row), QStringLiteral("0")) << row;
}

TEST(TuningWindowCalibration, WriteAllWhenOprosCannotBeSaved) {
    StationBench bench;
    ASSERT_TRUE(bench.station.ok());
    TForm1& w = bench.connect();
    // A folder of that name cannot be opened as a file for writing, which makes the save fail
    // without touching access rights.
    ASSERT_TRUE(QDir().mkpath(oprosFilePath())) << "a folder where the file should go";
    w.BitBtn1->click();
    settle(w);
    EXPECT_EQ(bench.tunerSide().completedBlockWrites(), 1) << "the block is in the station all the same";
    EXPECT_TRUE(w.BitBtn1->isEnabled());
    // The write to the station comes before the save, so a failed save costs the restore copy and
    // not the calibration. The box has to name the file, or it would read like a failed block
    // write.
    ASSERT_EQ(bench.dialogs.messages.size(), 1);
    EXPECT_TRUE(bench.dialogs.messages[0].contains(QStringLiteral("Opros.txt")))
        << bench.dialogs.messages[0].toStdString();
}
