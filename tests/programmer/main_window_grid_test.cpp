// The channel grid as the user drives it: "Ok" and its refusals, the check
// boxes, the pickers over the cells, typing and the Enter shortcut.

#include "programmer/windows/main_window.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

// Must be inline: main_window_csv_test.cpp defines the same global function, and two ordinary
// definitions would clash when linked into one program.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// Keys go where the user's keys go: to the widget that has the focus.
void type(const QString& text) {
    // The focus is looked up again for each character because the first key may open a cell editor
    // that takes the focus. toLatin1() turns characters outside Latin-1 into 0, so this suits
    // digits and Latin text only.
    for (const QChar ch : text) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
}

// An ordinary class rather than a fixture, so that plain and parameterised tests alike can create
// one. The constructor leaves the form active with the new-table panel requested, ready for ok().
class GridWindow {
public:
    GridWindow() {
        form.show();
        QApplication::setActiveWindow(&form);
        (void)QTest::qWaitForWindowActive(&form);
        form.findChild<QAction*>(QStringLiteral("N2"))->trigger();
    }
    // With the defaults the channels start at 140000 and rise by 1000, so ok("3") gives 140000,
    // 141000 and 142000. Later tests rely on these values.
    void ok(const char* count, const char* start = "140000", const char* step = "1000") {
        form.Edit1->setText(QString::fromUtf8(count));
        form.Edit2->setText(QString::fromUtf8(start));
        form.Edit3->setText(QString::fromUtf8(step));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    }
    QTableWidget* grid() { return form.StringGrid1; }
    QString cell(int row, int column) { return grid()->item(row - 1, column)->text(); }
    // Writes straight to the item, past the editor and the pickers, so a test can plant a text
    // that no picker offers.
    void setCell(int row, int column, const QString& text) { grid()->item(row - 1, column)->setText(text); }
    // The point is in viewport coordinates, which is why click() sends the mouse to the viewport
    // and not to the table itself.
    QPoint centreOf(int row, int column) { return grid()->visualRect(grid()->model()->index(row - 1, column)).center(); }
    void click(int row, int column) { QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centreOf(row, column)); }
    QComboBox* picker(int n) { return form.findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(n)); }
    QList<QCheckBox*> boxes() { return form.findChildren<QCheckBox*>(); }
    QWidget* focus() { return QApplication::focusWidget(); }

    // Declared first because a QApplication must exist before the form's widgets are built;
    // dialogs comes before the form that is constructed with it.
    QApplication& app = testApplication();
    RecordingDialogs dialogs;
    TFormMain form{dialogs};
};

struct OkCase {
    const char* name;
    const char *count, *start, *step;
    // Also decides which half of the test runs: a refused case checks the message and the old
    // table, an accepted one the new frequencies.
    const char* message;  // empty: accepted
    bool beep;
    std::vector<const char*> frequencies;  // column 1 (= column 2) when accepted
};

class GridOk : public testing::TestWithParam<OkCase> {};

TEST_P(GridOk, MakesTheTableOrRefusesWithoutTouchingIt) {
    const OkCase& c = GetParam();
    GridWindow w;
    // This first table is what a refusal must leave alone and what an accepted call must replace.
    w.ok("2");
    // Set by hand so that finding it false afterwards proves the click cleared it, which is
    // expected of refusals too.
    w.form.state().DataChecked = true;
    w.dialogs.clear();
    w.ok(c.count, c.start, c.step);
    EXPECT_FALSE(w.form.state().DataChecked);
    if (*c.message) {
        EXPECT_EQ(w.dialogs.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w.dialogs.errorBeeps, c.beep ? 1 : 0);
        if (c.beep) {
            // The beep has to come before the message, not after it.
            EXPECT_EQ(w.dialogs.events.front(), RecordingDialogs::Event::ErrorBeep);
        }
        EXPECT_EQ(w.grid()->rowCount(), 2);
        // Three boxes for each of the two rows kept.
        EXPECT_EQ(w.boxes().size(), 6);
        return;
    }
    EXPECT_TRUE(w.dialogs.events.empty());
    // Has to be an ASSERT: the loop below uses the row number to index c.frequencies, and extra
    // rows would read past its end.
    ASSERT_EQ(w.grid()->rowCount(), static_cast<int>(c.frequencies.size()));
    for (int row = 1; row <= w.grid()->rowCount(); ++row) {
        EXPECT_EQ(w.cell(row, 0), QString::number(row));
        EXPECT_EQ(w.cell(row, 1), QString::fromUtf8(c.frequencies[static_cast<std::size_t>(row - 1)]));
        EXPECT_EQ(w.cell(row, 2), w.cell(row, 1));
    }
    // 3 boxes a channel; the two rows' boxes of the first table are gone.
    EXPECT_EQ(w.boxes().size(), 3 * c.frequencies.size());
    EXPECT_TRUE(w.form.Memo1->isVisibleTo(w.form.Panel1));
    EXPECT_TRUE(w.grid()->isVisibleTo(w.form.Panel1));
    const QStringList memo = w.form.Memo1->toPlainText().split(QLatin1Char('\n'));
    // The text has 26 lines, so the last index is 25; value() gives an empty string instead of
    // failing when a line is missing.
    EXPECT_EQ(memo.size(), 26);
    EXPECT_EQ(memo.value(0), QStringLiteral("[Общие установки]"));
    EXPECT_EQ(memo.value(25), QStringLiteral("СК=1"));
}

// In the capped case 173000 + 3 × 500 would be 174500, so the fourth channel stays at 174000. The
// start 139993,75 is 140000 less one 6,25 step: it passes the grid rule and so reaches the band
// check. "00" is accepted and makes an empty table.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridOk,
    testing::Values(
        OkCase{"StepOfTwelveAndAHalf", "3", "140000", "12,5", "", false, {"140000", "140012,5", "140025"}},
        OkCase{"CappedAtTheUpperLimit", "4", "173000", "500", "", false, {"173000", "173500", "174000", "174000"}},
        OkCase{"OneChannel", "1", "174000", "0", "", false, {"174000"}},
        OkCase{"NoChannels", "00", "140000", "1000", "", false, {}},
        OkCase{"CountTooLong", "100", "140000", "1000", "Вы не ввели количество каналов или ввели слишком много", true, {}},
        OkCase{"CountEmpty", "", "140000", "1000", "Вы не ввели количество каналов или ввели слишком много", true, {}},
        OkCase{"StartOffGrid", "3", "140003", "1000", "Частота должна быть кратна 6,25кГц", true, {}},
        OkCase{"StepOffGrid", "3", "140000", "7", "Шаг смещения должен быть кратен 6,25кГц", true, {}},
        OkCase{"StartBelowTheBand", "3", "139993,75", "1000",
               "Введенная частота не соответствует частотному диапазону, частотный диапазон 140-174 МГц", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridLook, HeadersSizesColoursAndPickerItems) {
    GridWindow w;
    w.ok("3");
    const QStringList headers = {"№ кан.", " Rx, кГц", " Tx, кГц", "CTC_Rx", "CTC_Tx", "DCS_Rx",
                                 "DCS_Tx", "Тон_Rx",  "Тон_Tx",   "  ШП",   "P_max",  "P_min",
                                 "Скан.",  "  SW",    "Id_Тон",   "Tx_Off", "Время",  "Акт"};
    const std::vector<int> widths = {40, 55, 55, 48, 47, 47, 46, 44, 42, 33, 38, 35, 33, 34, 39, 40, 41, 32};
    ASSERT_EQ(w.grid()->columnCount(), 18);
    for (int c = 0; c < 18; ++c) {
        EXPECT_EQ(w.grid()->horizontalHeaderItem(c)->text(), headers[c]) << c;
        EXPECT_EQ(w.grid()->columnWidth(c), widths[static_cast<std::size_t>(c)]) << c;
    }
    for (int row = 0; row < 3; ++row) EXPECT_EQ(w.grid()->rowHeight(row), 20);
    EXPECT_EQ(w.grid()->palette().color(QPalette::Base), QColor(255, 204, 204));
    EXPECT_EQ(w.grid()->palette().color(QPalette::Text), QColor(0, 0, 128));
    EXPECT_EQ(w.form.Memo1->palette().color(QPalette::Base), QColor(180, 105, 255));
    for (const QCheckBox* box : w.boxes()) {
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(box->palette().color(box->backgroundRole()), QColor(80, 127, 255));
    }

    // The row of the selected cell stands out; the other rows keep the grid's colour.
    w.click(2, 1);
    // Lets the selection change be handled before the viewport is grabbed.
    w.app.processEvents();
    const QImage painted = w.grid()->viewport()->grab().toImage();
    // Samples a pixel near the cell's lower right corner, away from the text, so that the colour
    // read is the background.
    const auto background = [&](int row, int column) {
        const QRect cell = w.grid()->visualRect(w.grid()->model()->index(row - 1, column));
        return painted.pixelColor(cell.right() - 3, cell.bottom() - 3);
    };
    EXPECT_EQ(background(2, 1), QColor(80, 127, 255));  // the current cell
    // Column 10 was not clicked; it shows that the highlight covers the row and not just the
    // current cell.
    EXPECT_EQ(background(2, 10), QColor(80, 127, 255));
    EXPECT_EQ(background(1, 10), QColor(255, 204, 204));
    EXPECT_EQ(background(3, 1), QColor(255, 204, 204));

    const auto items = [&](int n) {
        QStringList list;
        for (int i = 0; i < w.picker(n)->count(); ++i) list << w.picker(n)->itemText(i);
        return list;
    };
    EXPECT_EQ(items(1).size(), 56);
    // The list is not in ascending order: "67,0" at index 34 follows "250,3" at 33. The
    // preselection cases below depend on these positions.
    EXPECT_EQ(items(1).mid(32, 4), QStringList({"241,8", "250,3", "67,0", "71,9"}));
    EXPECT_EQ(items(1).last(), QStringLiteral("254,1"));
    // "Нет" takes index 0, which leaves 84 codes and puts "754" at index 84.
    EXPECT_EQ(items(2).size(), 85);
    EXPECT_EQ(items(2).first(), QStringLiteral("Нет"));
    EXPECT_EQ(items(2).last(), QStringLiteral("754"));
    EXPECT_EQ(items(3), QStringList({"Нет", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(items(4), QStringList({"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(items(5), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(items(6), QStringList({"12,5", "25"}));
    EXPECT_EQ(items(7), QStringList({"Нет", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                                     "14", "15"}));
    EXPECT_EQ(items(8), QStringList({"Норм", "RSSI", "OFF"}));
    for (int n = 1; n <= 8; ++n) EXPECT_FALSE(w.picker(n)->isEditable()) << n;
}

TEST(GridBoxes, FollowTheirCellsAndKeepTheFlags) {
    GridWindow w;
    // Thirty rows do not fit in the view, so the scrolling below really moves the boxes.
    w.ok("30");
    // Box names are made of the column and the channel number counted from 1, so "CheckBox17_5"
    // belongs to rows[4] of the table.
    QCheckBox* active5 = w.form.findChild<QCheckBox*>(QStringLiteral("CheckBox17_5"));
    ASSERT_NE(active5, nullptr);
    EXPECT_TRUE(active5->isChecked());
    EXPECT_FALSE(w.form.findChild<QCheckBox*>(QStringLiteral("CheckBox14_5"))->isChecked());
    // The box has no text, so the click aims near its left edge, where the indicator is drawn.
    QTest::mouseClick(active5, Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_FALSE(active5->isChecked());
    EXPECT_FALSE(w.form.state().table.rows[4].active);

    const QRect cell = w.grid()->visualRect(w.grid()->model()->index(4, 17));
    EXPECT_EQ(active5->geometry().topLeft(), cell.topLeft() + QPoint(2, 2));
    w.grid()->scrollToBottom();
    const QRect moved = w.grid()->visualRect(w.grid()->model()->index(4, 17));
    // Makes sure the scroll moved the row; otherwise the next check would also pass for a box that
    // had stayed put.
    EXPECT_NE(moved.top(), cell.top());
    EXPECT_EQ(active5->geometry().topLeft(), moved.topLeft() + QPoint(2, 2));
    QCheckBox* last = w.form.findChild<QCheckBox*>(QStringLiteral("CheckBox12_30"));
    EXPECT_TRUE(w.grid()->viewport()->rect().intersects(last->geometry()));
}

struct PickerCase {
    int column;
    const char* text;
    int picker;
    int index;  // preselected item, -1 for none
};

class GridPicker : public testing::TestWithParam<PickerCase> {};

// The cell is filled before the click because the preselection is worked out when the picker
// opens.
TEST_P(GridPicker, OpensOverTheCellWithItsPreselection) {
    const PickerCase& c = GetParam();
    GridWindow w;
    w.ok("3");
    w.setCell(2, c.column, QString::fromUtf8(c.text));
    w.click(2, c.column);
    QComboBox* combo = w.picker(c.picker);
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(w.focus(), combo);
    EXPECT_EQ(combo->currentIndex(), c.index);
    // The picker is placed in Panel1's coordinates, so the cell's corner is mapped there from the
    // viewport. visualRect() leaves out a shown grid line, and the extra pixel each way covers it.
    const QRect cell = w.grid()->visualRect(w.grid()->model()->index(1, c.column));
    EXPECT_EQ(combo->geometry(),
              QRect(w.grid()->viewport()->mapTo(w.form.Panel1, cell.topLeft()), cell.size() + QSize(1, 1)));
    // Both the form and click() count rows from 1, though the model row here is 1.
    EXPECT_EQ(w.form.selectedRow(), 2);
    EXPECT_EQ(w.form.selectedColumn(), c.column);

    // Leaving the picker for another cell writes its item (or nothing) back.
    w.click(1, 0);
    EXPECT_FALSE(combo->isVisible());
    // With no item selected, leaving empties the cell: "68,0" in column 3 is lost, while "67,0" is
    // written back unchanged.
    EXPECT_EQ(w.cell(2, c.column), c.index < 0 ? QString() : combo->itemText(c.index));
    EXPECT_EQ(w.focus(), w.grid());
}

// Lists that begin with "Нет" have each number at its own index ("10" at 10); the one for column 9
// begins at "1", so "6" is at 5. A text without a match gives -1, except in column 13, where "30"
// falls back to index 0, "12,5".
INSTANTIATE_TEST_SUITE_P(Cases, GridPicker,
                         testing::Values(PickerCase{3, "67,0", 1, 34}, PickerCase{4, "69,4", 1, 44},
                                         PickerCase{3, "68,0", 1, -1}, PickerCase{5, "754", 2, 84},
                                         PickerCase{7, "Нет", 3, 0}, PickerCase{8, "10", 3, 10},
                                         PickerCase{7, "11", 3, -1}, PickerCase{9, "6", 4, 5},
                                         PickerCase{9, "0", 4, -1}, PickerCase{10, "4", 5, 3},
                                         PickerCase{13, "25", 6, 1}, PickerCase{13, "12,5", 6, 0},
                                         PickerCase{13, "30", 6, 0}, PickerCase{15, "RSSI", 8, 1},
                                         PickerCase{16, "15", 7, 15}, PickerCase{16, "Нет", 7, 0}));

TEST(GridPickerChange, WritesTheChosenItemAndClosesAtOnce) {
    GridWindow w;
    w.ok("3");
    w.click(3, 10);  // "P_max" 4
    QComboBox* combo = w.picker(5);
    ASSERT_TRUE(combo->isVisible());
    // F4 opens the list, and the next keys go to the list's view. One step up from 4 selects 3,
    // and Return confirms it as a user's choice.
    QTest::keyClick(combo, Qt::Key_F4);
    QTest::keyClick(combo->view(), Qt::Key_Up);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(w.cell(3, 10), QStringLiteral("3"));
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(w.focus(), w.grid());
    EXPECT_FALSE(w.form.state().DataChecked);
    // The choice must reach the form's table as well as the visible cell.
    EXPECT_EQ(w.form.state().table.rows[2][Column::PowerMax], QStringLiteral("3"));
}

TEST(GridPickerList, OpensOnTheFirstClickWideEnoughAndTakesTheChosenItem) {
    GridWindow w;
    w.ok("3");
    w.click(2, 3);
    QComboBox* combo = w.picker(1);
    ASSERT_TRUE(combo->isVisible());
    // The first opening of a picker's list moves the focus into the list: no exit.
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_TRUE(combo->isVisible());
    // Measured with the list's own font, since the list may be wider than the closed picker over
    // its narrow column.
    const QFontMetrics metrics(combo->view()->font());
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_GT(combo->view()->viewport()->width(), metrics.horizontalAdvance(combo->itemText(i))) << i;

    QTest::qWait(QApplication::doubleClickInterval() + 50);  // past the popup's guard against the opening click
    // Index 7 is "100,0", the text expected in the cell afterwards. The rectangle is in the
    // coordinates of the view's viewport, so the click goes there.
    const QRect item = combo->view()->visualRect(combo->model()->index(7, 0));
    QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(w.cell(2, 3), QStringLiteral("100,0"));
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(w.focus(), w.grid());
}

TEST(GridPickerScroll, StaysOverItsCellAndClosesWhenTheCellLeavesTheView) {
    GridWindow w;
    w.ok("30");
    w.setCell(3, 7, QStringLiteral("11"));  // no item: leaving would write an empty text
    w.click(3, 7);
    QComboBox* combo = w.picker(3);
    ASSERT_TRUE(combo->isVisible());
    // Worked out afresh at each call, because scrolling changes where the cell lies.
    const auto expectedGeometry = [&] {
        const QRect cell = w.grid()->visualRect(w.grid()->model()->index(2, 7));
        return QRect(w.grid()->viewport()->mapTo(w.form.Panel1, cell.topLeft()), cell.size() + QSize(1, 1));
    };
    w.grid()->verticalScrollBar()->setValue(1);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->geometry(), expectedGeometry());
    w.grid()->scrollToBottom();
    EXPECT_FALSE(combo->isVisible());
    // The planted "11" shows that closing by scrolling writes nothing back; the usual exit would
    // have left the cell empty.
    EXPECT_EQ(w.cell(3, 7), QStringLiteral("11"));
    EXPECT_EQ(w.focus(), w.grid());
    // The next cell opens its picker as usual.
    w.click(30, 9);
    EXPECT_TRUE(w.picker(4)->isVisible());
    EXPECT_EQ(w.picker(4)->currentIndex(), 0);
}

TEST(GridPickerProfile, ChangingTheStationTypeClosesAnOpenPicker) {
    GridWindow w;
    w.ok("3");
    w.click(2, 9);
    QComboBox* combo = w.picker(4);
    ASSERT_TRUE(combo->isVisible());
    w.form.findChild<QAction*>(QStringLiteral("N3062"))->trigger();
    // Brings the table panel back after the change of type, so that a picker still open would be
    // found by the next check.
    w.form.findChild<QAction*>(QStringLiteral("N2"))->trigger();
    EXPECT_FALSE(combo->isVisibleTo(w.form.Panel1));
    EXPECT_EQ(w.cell(2, 9), QStringLiteral("1"));
    // The next table opens its pickers as usual.
    w.ok("3", "30000");
    w.click(3, 9);
    EXPECT_TRUE(combo->isVisible());
}

TEST(GridPickerChange, KeepsTheLastSelectionForACellWithoutAMatch) {
    GridWindow w;
    w.ok("3");
    // Leaves the shared picker on index 35, and the next cell of the column inherits that
    // selection.
    w.setCell(1, 3, QStringLiteral("71,9"));
    w.click(1, 3);
    w.click(1, 0);
    w.setCell(2, 3, QStringLiteral("??"));
    w.click(2, 3);
    EXPECT_EQ(w.picker(1)->currentIndex(), 35);  // the later "71,9"
    w.click(1, 0);
    EXPECT_EQ(w.cell(2, 3), QStringLiteral("71,9"));
}

// Column 9 holds numbers, so its text is converted before the picker opens. A failed conversion
// gives one message, no picker and an untouched cell.
TEST(GridPickerChange, NumberPickerRefusesAText) {
    GridWindow w;
    w.ok("3");
    w.setCell(2, 9, QStringLiteral("x"));
    w.click(2, 9);
    EXPECT_EQ(w.dialogs.messages, QStringList{QStringLiteral("'x' is not a valid integer value")});
    EXPECT_FALSE(w.picker(4)->isVisible());
    EXPECT_EQ(w.cell(2, 9), QStringLiteral("x"));
}

TEST(GridTyping, OnlyTheFirstThreeColumnsTakeText) {
    GridWindow w;
    w.ok("3");
    w.click(2, 0);
    type(QStringLiteral("42"));
    // Tab closes the editor and commits the typed text.
    QTest::keyClick(w.focus(), Qt::Key_Tab);
    EXPECT_EQ(w.cell(2, 0), QStringLiteral("42"));
    EXPECT_EQ(w.form.state().table.rows[1][Column::Number], QStringLiteral("42"));

    // Indices here count from 0, so this is the cell read below as (2, 12). The focus is set by
    // hand because no click has done it.
    w.grid()->setCurrentCell(1, 12);  // "Скан.": no picker, no typing
    w.grid()->setFocus();
    QTest::keyClicks(w.grid(), QStringLiteral("5"));
    EXPECT_EQ(w.cell(2, 12), QString());
}

struct EnterCase {
    int column;
    const char* typed;  // typed into the cell before Enter, nothing when empty
    const char* rx;
    const char* tx;
};

class GridEnter : public testing::TestWithParam<EnterCase> {};

// Column 2 is first given 150000 against 141000 in column 1, so the result shows which way the
// copy went. Return goes to whichever widget has the focus: an open editor after typing, otherwise
// the grid's own.
TEST_P(GridEnter, CopiesBetweenTheFrequencyColumns) {
    const EnterCase& c = GetParam();
    GridWindow w;
    w.ok("3");
    w.setCell(2, 2, QStringLiteral("150000"));
    w.click(2, c.column);
    type(QString::fromUtf8(c.typed));
    QTest::keyClick(w.focus(), Qt::Key_Return);
    EXPECT_EQ(w.cell(2, 1), QString::fromUtf8(c.rx));
    EXPECT_EQ(w.cell(2, 2), QString::fromUtf8(c.tx));
    // The row above keeps its own frequency: Enter copies within the current row.
    EXPECT_EQ(w.cell(1, 2), QStringLiteral("140000"));
}

// Enter copies from the current frequency column to the other one: 141000 goes right from column
// 1, 150000 goes left from column 2. Typed text is committed before it is copied, and in column 0
// nothing is copied.
INSTANTIATE_TEST_SUITE_P(Cases, GridEnter,
                         testing::Values(EnterCase{1, "", "141000", "141000"},
                                         EnterCase{2, "", "150000", "150000"},
                                         EnterCase{1, "160000", "160000", "160000"},
                                         EnterCase{0, "", "141000", "150000"}));

}  // namespace
