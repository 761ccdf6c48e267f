// The menu commands of the main window end to end: the check, the plan file
// round trip, the repeater panel, and the key filters of the input fields.

#include "common/ini_document.h"
#include "programmer/windows/main_window.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// Drives a real TFormMain through menu actions, mouse clicks and typed keys, then compares cells,
// boxes, state() and the recorded dialogs with what is expected. The tests share no window: ok()
// fills the table of a fresh MenuWindow, and RepeaterWindow goes on to run the check and open the
// repeater panel. File dialogs take their result from dialogs.fileAnswers, so a path is pushed
// before N3 or N4, and an empty queue acts as a cancelled dialog. PrintTo is global so that
// GoogleTest finds it by argument-dependent lookup and prints QString values as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class MenuWindow {
public:
    // The window is made active because a widget gets the keyboard focus only in an active window,
    // and some tests send keys to QApplication::focusWidget().
    MenuWindow() {
        form.show();
        QApplication::setActiveWindow(&form);
        (void)QTest::qWaitForWindowActive(&form);
    }
    // Triggers the action without opening its menu. The name must belong to an action of the form,
    // since the pointer is used unchecked.
    void menu(const char* name) { form.findChild<QAction*>(QString::fromLatin1(name))->trigger(); }
    QAction* item(const char* name) { return form.findChild<QAction*>(QString::fromLatin1(name)); }
    void ok(const char* count, const char* start = "140000", const char* step = "1000") {
        // N2 has to come first: it rewrites the start frequency, so a value put into Edit2 before
        // it would be lost.
        menu("N2");
        form.Edit1->setText(QString::fromLatin1(count));
        form.Edit2->setText(QString::fromLatin1(start));
        form.Edit3->setText(QString::fromLatin1(step));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    }
    // Rows are channel numbers from 1, while the grid counts from 0: cell(2, 1) reads item(1, 1).
    // Columns are passed on unchanged.
    QString cell(int row, int column) { return form.StringGrid1->item(row - 1, column)->text(); }
    // Sets the item's text directly, without a cell editor, so there is no pending input for the
    // command under test to collect.
    void setCell(int row, int column, const QString& text) {
        form.StringGrid1->item(row - 1, column)->setText(text);
    }
    // Takes the column first, the reverse of cell(): box(17, 2) finds "CheckBox17_2". The result
    // is null when the table has no such row.
    QCheckBox* box(int column, int row) {
        return form.findChild<QCheckBox*>(QStringLiteral("CheckBox%1_%2").arg(column).arg(row));
    }
    // A check box reacts to clicks on its indicator and text, so the click aims near the left edge
    // and not at the default centre of the widget.
    void clickBox(int column, int row) {
        QTest::mouseClick(box(column, row), Qt::LeftButton, {}, QPoint(6, 8));
    }
    // Clears the log before the check, so that messages and beeps afterwards come from this run
    // alone.
    void check() {
        dialogs.clear();
        menu("N19");
    }

    // The declaration order matters: the application must exist before any widget, and the form is
    // built last because it takes dialogs. Destruction runs in reverse, so the form goes before
    // the things it uses.
    QApplication& app = testApplication();
    ScopedConfigFolder config;
    RecordingDialogs dialogs;
    TFormMain form{dialogs};
};

// --- "Контроль" ------------------------------------------------------------

struct CheckCase {
    // Becomes the last part of the test name, where GoogleTest accepts letters, digits and
    // underscores but no spaces.
    const char* name;
    // Applied to a fresh three-channel table just before the check.
    std::function<void(MenuWindow&)> change;
    // The one message the check must show, either a fault or the success text.
    const char* message;
    bool beep;
};

class MenuCheck : public testing::TestWithParam<CheckCase> {};

// The expected list has exactly one entry, so a check that went on to report a second fault would
// fail here too.
TEST_P(MenuCheck, ShowsTheFirstFaultOrTheSuccess) {
    MenuWindow w;
    w.ok("3");
    GetParam().change(w);
    w.check();
    // Success is recognised by its message, which saves a separate flag in the cases: of those
    // below, NewTablePasses alone expects DataChecked to be true.
    const bool passed = QString::fromUtf8(GetParam().message) == QStringLiteral("Все данные введены верно.");
    EXPECT_EQ(w.dialogs.messages, QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(w.dialogs.errorBeeps, GetParam().beep ? 1 : 0);
    EXPECT_EQ(w.form.state().DataChecked, passed);
}

// Replaces all occurrences and leaves the memo as it is when the text is not found. Matching is by
// substring: replacing "СК=1" with "СК=9" would also turn "СК=12" into "СК=92".
void replaceInMemo(MenuWindow& w, const char* from, const char* to) {
    w.form.Memo1->setPlainText(
        w.form.Memo1->toPlainText().replace(QString::fromUtf8(from), QString::fromUtf8(to)));
}

// The faults sit just outside a rule: brightness 9 is above 5, channel 9 is not among the three
// made, and 140003 / 6.25 = 22400.48 is no whole number of steps, whereas 140000 gives 22400. The
// off-grid frequency is the one case here that beeps.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuCheck,
    testing::Values(
        CheckCase{"NewTablePasses", [](MenuWindow&) {}, "Все данные введены верно.", false},
        CheckCase{"MemoEditIsRead",
                  [](MenuWindow& w) { replaceInMemo(w, "Яркость диодов=1", "Яркость диодов=9"); },
                  "Уровень яркости изм. 1-5", false},
        CheckCase{"TypedCellIsRead", [](MenuWindow& w) { w.setCell(2, 11, QStringLiteral("4")); },
                  "Не желательно использовать в минимальной мощности 4 уровень", false},
        CheckCase{"TransmitOffGridBeeps", [](MenuWindow& w) { w.setCell(3, 2, QStringLiteral("140003")); },
                  "Частота должна быть кратна 6,25кГц", true},
        CheckCase{"SpecialChannelMustExist", [](MenuWindow& w) { replaceInMemo(w, "СК=1", "СК=9"); },
                  "Ошибка в номере спец. канала!!! В радиостанции нет такого номера канала", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The check and the save must both take the text of an open cell editor, although nothing has
// committed it to the grid.
TEST(MenuCheckTyping, ACellStillBeingTypedIntoCountsWithItsText) {
    QTemporaryDir dir;
    MenuWindow w;
    w.ok("3");
    QTableWidget* grid = w.form.StringGrid1;
    // Model indexes start at 0, so index(1, 1) is the receive cell of channel 2, the channel named
    // in the expected message.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 1)).center());
    // Each key goes to the widget that has the focus: the first one opens the cell editor.
    for (const char ch : std::string("139000")) QTest::keyClick(QApplication::focusWidget(), ch);  // no Enter
    // Had no editor opened, the focus would still be on the grid and the steps below would not
    // test uncommitted text.
    ASSERT_NE(QApplication::focusWidget(), grid);  // the cell editor
    w.check();
    ASSERT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_TRUE(
        w.dialogs.messages[0].startsWith(QStringLiteral("Ошибка в канале №2 частотный диапазон 140-174")))
        << w.dialogs.messages[0].toStdString();
    EXPECT_FALSE(w.form.state().DataChecked);

    // The editor survives the check with its text, so this digit is appended: 139000 becomes
    // 1390005. The save must then pick up the new text, not the one the check has seen.
    QTest::keyClick(QApplication::focusWidget(), '5');
    const QString path = dir.filePath(QStringLiteral("typed.ini"));
    w.dialogs.fileAnswers.push_back(path);
    w.menu("N3");
    const Result<IniDocument> saved = loadIniFile(path);
    ASSERT_TRUE(saved);
    // The file keeps a channel in the section named by its number, with the receive frequency
    // under "Rx".
    EXPECT_EQ(saved->readString(QStringLiteral("2"), QStringLiteral("Rx"), {}), QStringLiteral("1390005"));
    EXPECT_EQ(w.cell(2, 1), QStringLiteral("1390005"));
}

// Sets one box on channel 1 and another on channel 2, so that a flag stored for the wrong channel
// is noticed.
TEST(MenuCheckImage, TakesBoxesAndTheTickedModuleIntoTheImage) {
    MenuWindow w;
    w.ok("2");
    w.clickBox(17, 2);         // "Акт" of channel 2 off
    w.clickBox(14, 1);         // "Id_Тон" of channel 1 on
    // ModuleType is still 0 here; the check has to take the module from the ticked item, which the
    // last expectation proves.
    w.form.tickModuleItem(4);  // ticked without ModuleType, as a read would leave it
    w.check();
    ASSERT_TRUE(w.form.state().DataChecked) << w.dialogs.lastMessage().toStdString();
    const auto& image = w.form.state().image;
    EXPECT_EQ(image.ChannelCount, 2);
    // Channels[0] is channel 1. Bit 2 follows the "Id_Тон" box, which was clicked on for this
    // channel and left off for channel 2.
    EXPECT_TRUE(image.Channels[0][record::Flags] & (1 << 2));
    EXPECT_FALSE(image.Channels[1][record::Flags] & (1 << 2));
    // Bit 7 is inverted: it is clear for channel 1, whose "Акт" box is still on, and set for
    // channel 2, where the box was clicked off.
    EXPECT_FALSE(image.Channels[0][record::Flags] & (1 << 7));
    EXPECT_TRUE(image.Channels[1][record::Flags] & (1 << 7));
    EXPECT_EQ(w.form.state().ModuleType, 4);
}

// --- "Запись в файл" / "Чтение файла" ---------------------------------------

TEST(MenuPlanFile, SaveAndLoadGiveThePlanBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.ini"));
    MenuWindow w;
    // The station type is chosen before the table is made, because switching it hides the work
    // area and removes the boxes.
    w.menu("N3065");  // 400-486
    w.ok("3", "400000", "25");
    // From here on the plan gets values that differ from a new table's, so a load that merely
    // built a fresh table would not match.
    w.setCell(2, 3, QStringLiteral("69,4"));
    w.setCell(3, 15, QStringLiteral("OFF"));
    w.clickBox(12, 2);
    w.clickBox(14, 3);
    w.menu("N12");  // "Модуль Ловис"
    // The answer must be queued before N3, which asks for the file while the action runs.
    w.dialogs.fileAnswers.push_back(path);
    w.menu("N3");
    ASSERT_EQ(w.dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& save = w.dialogs.fileRequests[0];
    EXPECT_EQ(save.title, QStringLiteral("Сохранение данных радиостанции на диск"));
    EXPECT_EQ(save.proposedName, QStringLiteral("T17K_10.ini"));
    EXPECT_EQ(save.filter, QStringLiteral("Файлы(*.ini)"));
    {
        // Qt's own dialog shows that one entry as it reads and filters by "*.ini".
        QFileDialog shown;
        // Qt's own dialog is built from widgets, so findChild can reach its file type list; a
        // native dialog has no such child.
        shown.setOption(QFileDialog::DontUseNativeDialog);
        shown.setNameFilter(save.filter);
        const auto* types = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), QStringLiteral("Файлы(*.ini)"));
    }
    EXPECT_EQ(save.defaultSuffix, QStringLiteral("ini"));
    EXPECT_EQ(save.folder, QDir::homePath());
    EXPECT_TRUE(save.confirmOverwrite);
    EXPECT_TRUE(save.confirmCreate);
    EXPECT_TRUE(w.dialogs.messages.isEmpty()) << w.dialogs.lastMessage().toStdString();
    ASSERT_TRUE(QFile::exists(path));

    // The second window starts with five channels, the default station type and no module, so
    // everything compared below has to come from the file.
    MenuWindow other;
    other.ok("5");
    // Set by hand so that the load has something to clear: an image checked earlier does not
    // belong to the loaded plan.
    other.form.state().DataChecked = true;
    other.dialogs.fileAnswers.push_back(path);
    other.menu("N4");
    EXPECT_TRUE(other.dialogs.messages.isEmpty()) << other.dialogs.lastMessage().toStdString();
    ASSERT_EQ(other.dialogs.fileRequests.size(), 1u);
    const FileDialogRequest& open = other.dialogs.fileRequests[0];
    EXPECT_TRUE(open.title.isEmpty());
    EXPECT_EQ(open.filter, save.filter);
    EXPECT_EQ(open.defaultSuffix, save.defaultSuffix);
    EXPECT_EQ(open.folder, QDir::homePath());
    const ProgrammerState& s = other.form.state();
    EXPECT_FALSE(s.DataChecked);
    // This window never had a type or module chosen in its menu; both values, and the ticks below,
    // follow from the file.
    EXPECT_EQ(s.BandCode, 3);
    EXPECT_EQ(s.ModuleType, 2);
    EXPECT_EQ(s.profile.lowerLimit, 400000);
    EXPECT_TRUE(other.item("N3065")->isChecked());
    EXPECT_TRUE(other.item("N12")->isChecked());
    EXPECT_EQ(other.form.windowTitle(), QStringLiteral("Сорвел ТМ-19 — plan.ini"));
    EXPECT_TRUE(other.form.Panel1->isVisibleTo(&other.form));
    EXPECT_TRUE(other.form.StringGrid1->isVisibleTo(&other.form));
    EXPECT_TRUE(other.form.Memo1->isVisibleTo(&other.form));
    ASSERT_EQ(other.form.StringGrid1->rowCount(), 3);
    // A loaded table spells this heading "кГЦ" while a table made with Ok has "кГц", so the exact
    // text matters.
    EXPECT_EQ(other.form.StringGrid1->horizontalHeaderItem(2)->text(), QStringLiteral(" Tx, кГЦ"));
    for (int row = 1; row <= 3; ++row) {
        for (int column = 0; column < kColumnCount; ++column)
            EXPECT_EQ(other.cell(row, column), w.cell(row, column)) << row << "," << column;
        for (int column : {12, 14, 17})
            EXPECT_EQ(other.box(column, row)->isChecked(), w.box(column, row)->isChecked())
                << row << "," << column;
    }
    // Three rows with boxes in columns 12, 14 and 17 make 9. Boxes left over from the former five
    // rows would raise the count.
    EXPECT_EQ(other.form.findChildren<QCheckBox*>().size(), 9);
    const QStringList memo = other.form.Memo1->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(memo.size(), 27);
    EXPECT_EQ(memo.value(1), QStringLiteral("Серийный номер=100000"));
    // The loaded plan is what the check reads.
    other.check();
    EXPECT_TRUE(other.form.state().DataChecked) << other.dialogs.lastMessage().toStdString();
}

// A cancelled dialog stays silent and a failed one shows a message; in both cases the table and
// the result of the check stay.
TEST(MenuPlanFile, FailedOrCancelledDialogsChangeNothing) {
    QTemporaryDir dir;
    MenuWindow w;
    w.ok("2");
    w.form.state().DataChecked = true;
    w.menu("N3");  // cancelled
    w.menu("N4");  // cancelled
    EXPECT_TRUE(w.dialogs.messages.isEmpty());

    // The folder does not exist, so the file cannot be created and the save must report it.
    w.dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("missing/folder/plan.ini")));
    w.menu("N3");
    EXPECT_EQ(w.dialogs.messages.size(), 1);
    EXPECT_FALSE(w.dialogs.lastMessage().isEmpty());

    w.dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("none.ini")));
    w.menu("N4");
    // The log is not cleared between the two failures, so 2 means one message from the save and
    // one from the load.
    EXPECT_EQ(w.dialogs.messages.size(), 2);
    EXPECT_FALSE(w.dialogs.lastMessage().isEmpty());
    EXPECT_TRUE(w.form.state().DataChecked);
    EXPECT_EQ(w.form.StringGrid1->rowCount(), 2);
    // The heading still has the spelling of a table made with Ok, which shows that the failed load
    // did not begin to rebuild the grid.
    EXPECT_EQ(w.form.StringGrid1->horizontalHeaderItem(2)->text(), QStringLiteral(" Tx, кГц"));
}

// --- "Ретранслятор" ---------------------------------------------------------

class RepeaterWindow : public MenuWindow {
public:
    // N11 opens the panel only after a passed check, hence the order. With step 0 channel 2
    // transmits on 150000, the start frequency, and the tests expect that value back. The success
    // message is cleared so that later comparisons start empty.
    RepeaterWindow() {
        ok("3", "150000", "0");
        menu("N19");
        menu("N11");
        dialogs.clear();
    }
    // Types the number with key presses, so it passes the key filter of Edit4 as a user's input
    // would. Number and mode must be set before BitBtn2, which writes them to the table.
    void write(const char* channel, QRadioButton* mode) {
        form.Edit4->clear();
        QTest::keyClicks(form.Edit4, QString::fromLatin1(channel));
        QTest::mouseClick(mode, Qt::LeftButton);
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    }
};

TEST(MenuRepeater, RefusedBeforeACheck) {
    MenuWindow w;
    w.ok("3");
    w.menu("N11");
    EXPECT_EQ(w.dialogs.messages,
              QStringList{QStringLiteral(
                  "Прежде чем производить настройку рентраслятора проверьте введеные данные !!!")});
    EXPECT_FALSE(w.form.Panel3->isVisibleTo(w.form.Panel1));
}

TEST(MenuRepeater, ReceiveThenTransmitSwapsTheMarker) {
    RepeaterWindow w;
    ASSERT_TRUE(w.form.Panel3->isVisibleTo(w.form.Panel1));
    // Makes the two frequencies of channel 2 differ, 150500 for receive and 150000 for transmit,
    // so that restoring the wrong one is noticed.
    w.setCell(2, 1, QStringLiteral("150500"));
    w.write("2", w.form.RadioButton1);
    EXPECT_EQ(w.cell(2, 2), QStringLiteral("РЕТР_ПР"));
    // Writing a marker unticks box 12 of that channel; the row above keeps its tick.
    EXPECT_FALSE(w.box(12, 2)->isChecked());
    EXPECT_TRUE(w.box(12, 1)->isChecked());
    // The table no longer matches the checked image, so the check counts as undone.
    EXPECT_FALSE(w.form.state().DataChecked);
    // The panel keeps working without a new check.
    w.write("2", w.form.RadioButton2);
    // Changing the mode gives the transmit cell its frequency back and moves the marker to the
    // receive cell. The next write does the same the other way round.
    EXPECT_EQ(w.cell(2, 2), QStringLiteral("150000"));
    EXPECT_EQ(w.cell(2, 1), QStringLiteral("РЕТР_ПП"));
    w.write("2", w.form.RadioButton1);
    EXPECT_EQ(w.cell(2, 1), QStringLiteral("150500"));
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    QTest::mouseClick(w.form.BitBtn3, Qt::LeftButton);
    EXPECT_FALSE(w.form.Panel3->isVisibleTo(w.form.Panel1));
}

TEST(MenuRepeater, EveryChannelGetsItsOwnFrequencyBack) {
    RepeaterWindow w;
    w.setCell(1, 2, QStringLiteral("151000"));
    w.setCell(2, 2, QStringLiteral("152000"));
    w.write("1", w.form.RadioButton1);
    // On the second write the cell holds the marker, which must not replace the kept 151000.
    w.write("1", w.form.RadioButton1);  // twice: the frequency stays kept
    w.write("2", w.form.RadioButton1);
    w.write("1", w.form.RadioButton2);
    w.write("2", w.form.RadioButton2);
    EXPECT_EQ(w.cell(1, 2), QStringLiteral("151000"));
    EXPECT_EQ(w.cell(2, 2), QStringLiteral("152000"));
}

TEST(MenuRepeater, UnknownChannelAndNewTable) {
    RepeaterWindow w;
    // The table has channels 1 to 3, so 7 is unknown.
    w.write("7", w.form.RadioButton1);
    EXPECT_EQ(w.dialogs.messages, QStringList{QStringLiteral("Такого номера канала нет в таблице !!!")});
    w.form.Edit4->clear();
    w.dialogs.clear();
    // Pressed directly and not through write(), so that the field is empty at the click.
    QTest::mouseClick(w.form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(w.dialogs.messages, QStringList{QStringLiteral("Вы не указали номер канала !!!")});
    // A smaller table since the check: channel 3's record has no row now.
    w.ok("2", "160000", "0");
    w.dialogs.clear();
    // Number 3 is still accepted without a message, but there is no third row to change; the row
    // of channel 2 keeps 160000.
    w.write("3", w.form.RadioButton1);
    EXPECT_TRUE(w.dialogs.messages.isEmpty());
    EXPECT_EQ(w.cell(2, 2), QStringLiteral("160000"));
    w.write("2", w.form.RadioButton1);
    EXPECT_EQ(w.cell(2, 2), QStringLiteral("РЕТР_ПР"));
}

// --- key filters --------------------------------------------------------------

struct KeyCase {
    // Object name of the input field, looked up with findChild.
    const char* edit;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* after;    // the field's text afterwards (it starts as "12")
    const char* message;  // empty: admitted without a beep
};

class MenuKeys : public testing::TestWithParam<KeyCase> {};

// A refused key must leave "12" in place, beep once and show its message; an admitted one must
// leave no event at all.
TEST_P(MenuKeys, AdmitOrRefuseTheTypedCharacter) {
    const KeyCase& c = GetParam();
    MenuWindow w;
    w.menu("N2");
    auto* edit = w.form.findChild<QLineEdit*>(QString::fromLatin1(c.edit));
    edit->setText(QStringLiteral("12"));
    edit->setFocus();
    QTest::keyClick(edit, c.key, c.modifiers);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
    // Tests the first character, so an empty string selects the branch for admitted keys.
    if (*c.message) {
        EXPECT_EQ(w.dialogs.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w.dialogs.defaultBeeps, 1);
        // The beep has to come before the message, not after it.
        EXPECT_EQ(w.dialogs.events.front(), RecordingDialogs::Event::DefaultBeep);
    } else {
        EXPECT_TRUE(w.dialogs.events.empty());
    }
}

constexpr auto kNone = Qt::NoModifier;

// The cursor stands behind "12", so 3 gives "123" and Backspace gives "1". A comma is admitted in
// Edit2 as the decimal sign but refused in Edit1 and Edit4, and a full stop is refused even in
// Edit2. Return and Ctrl+X are refused like any wrong character.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuKeys,
    testing::Values(KeyCase{"Edit1", Qt::Key_3, kNone, "123", ""},
                    KeyCase{"Edit1", Qt::Key_Backspace, kNone, "1", ""},
                    KeyCase{"Edit1", Qt::Key_Left, kNone, "12", ""},
                    KeyCase{"Edit1", Qt::Key_Comma, kNone, "12", "Вводите только цифры от 0 до 9"},
                    KeyCase{"Edit1", Qt::Key_Return, kNone, "12", "Вводите только цифры от 0 до 9"},
                    KeyCase{"Edit2", Qt::Key_Comma, kNone, "12,", ""},
                    KeyCase{"Edit2", Qt::Key_Period, kNone, "12", "Вводите только цифры от 0 до 9 и запятую"},
                    KeyCase{"Edit3", Qt::Key_A, kNone, "12", "Вводите только цифры от 0 до 9 и запятую"},
                    KeyCase{"Edit3", Qt::Key_X, Qt::ControlModifier, "12",
                            "Вводите только цифры от 0 до 9 и запятую"},
                    KeyCase{"Edit4", Qt::Key_5, kNone, "125", ""},
                    KeyCase{"Edit4", Qt::Key_Comma, kNone, "12", "Вводите только цифры от 0 до 9"}));

}  // namespace
