// The main window at start, its menu, and switching station type and module.

#include "programmer/windows/main_windows.h"
#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

namespace {

// Checks the main window from its first appearance to its exit: defaults, layout, menu captions,
// and what a change of module or station type does to the table and the state. The fixture shows a
// fresh TFormMain for each test; actions are triggered by object name, and the effect is read from
// the widgets and from form.state(). MainWindowProfile repeats one test for three station types on
// the same fixture. The last test uses ProgramWindows instead, because it follows control from the
// main window to the transfer window and back.
class MainWindowStart : public testing::Test {
protected:
    MainWindowStart() {
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
    }
    // Gives null for an unknown name, and callers use the result unchecked, so the name must exist
    // in the form.
    QAction* item(const char* name) { return form.findChild<QAction*>(QString::fromLatin1(name)); }
    // The table has three boxes in a row, so the count shows how many rows have theirs: 9 for
    // three channels, 0 once they are removed.
    int boxCount() { return static_cast<int>(form.findChildren<QCheckBox*>().size()); }
    // Changes just the channel count; start frequency and step keep the values the form has at
    // that moment. N2 comes first because it shows the panel with these fields.
    void makeTable(const char* count) {
        item("N2")->trigger();
        form.Edit1->setText(QString::fromLatin1(count));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    }

    // Built in this order: the application before any widget, and dialogs before the form that
    // takes it.
    QApplication& app = testApplication();
    RecordingDialogs dialogs;
    TFormMain form{dialogs};
};

TEST_F(MainWindowStart, ShowsOnlyTheMenuBarWithTheDesignedDefaults) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Сорвел ТМ-17"));
    EXPECT_EQ(form.centralWidget()->size(), QSize(797, 397));
    // It starts at the designed size and may grow, never shrink.
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.centralWidget()->minimumSize(), QSize(797, 397));
    // A window of fixed size would have equal minimum and maximum sizes.
    EXPECT_NE(form.minimumSize(), form.maximumSize());
    const QRect screen = form.screen()->availableGeometry();
    // Allows two pixels in total over both axes, since the centre of a rectangle is rounded to
    // whole pixels.
    EXPECT_LE((form.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_TRUE(form.menuBar()->isVisible());
    // isVisibleTo() asks whether the panel would show if the form did, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(form.Panel1->isVisibleTo(&form));
    EXPECT_TRUE(item("N3063")->isChecked());
    EXPECT_TRUE(item("N10")->isChecked());
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("10"));
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("140000"));
    EXPECT_EQ(form.Edit3->text(), QStringLiteral("1000"));
    const ProgrammerState& s = form.state();
    EXPECT_FALSE(s.DataChecked);
    EXPECT_EQ(s.PortNumber, 0);
    EXPECT_EQ(s.BandCode, 0);
    EXPECT_EQ(s.ModuleType, 0);
    // The limits are in kHz, the unit of the frequency fields, and the lower one equals the
    // default start frequency in Edit2.
    EXPECT_EQ(s.profile.lowerLimit, 140000);
    EXPECT_EQ(s.profile.upperLimit, 174000);
    EXPECT_EQ(s.profile.dividerFactor, 32);
    EXPECT_EQ(s.profile.ifOffset, 45000);
    // Every component of the design is there under its own name.
    for (const char* name : {"Panel1",  "Panel2",      "Label1",    "Edit1",        "Label2",       "Edit2",
                             "Label3",  "Edit3",       "BitBtn1",   "Memo1",        "Panel3",       "Label4",
                             "Label5",  "Label6",      "Edit4",     "RadioButton1", "RadioButton2", "BitBtn2",
                             "BitBtn3", "StringGrid1", "ComboBox1", "ComboBox8"})
        EXPECT_NE(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
}

// Compares position, size, parent and text of the widgets with a table of the design, so moving a
// control means changing its row here.
TEST_F(MainWindowStart, ComponentsSitWhereTheDesignPutsThem) {
    struct Place {
        const char* name;
        // Object name of the direct parent; the rectangle is relative to it.
        const char* parent;
        QRect rect;
        // Null means that no text is compared, while "" demands an empty text, as for Edit4.
        const char* text;
    };
    // Labels may grow to the right so that their texts are never cut.
    const Place places[] = {
        {"Panel1", "ClientArea", {0, 0, 797, 396}, nullptr},
        {"Panel2", "Panel1", {4, 26, 241, 99}, nullptr},
        {"Label1", "Panel2", {59, 9, 94, 13}, "Кол-во каналов"},
        {"Edit1", "Panel2", {4, 5, 47, 21}, "10"},
        {"Label2", "Panel2", {78, 41, 144, 13}, "Начальная частота, кГц"},
        {"Edit2", "Panel2", {4, 36, 64, 21}, "140000"},
        {"Label3", "Panel2", {78, 71, 92, 13}, "Смещение, кГц"},
        {"Edit3", "Panel2", {3, 66, 64, 21}, "1000"},
        {"BitBtn1", "Panel2", {184, 64, 52, 25}, "Ok"},
        {"Memo1", "Panel1", {251, 6, 280, 145}, nullptr},
        {"Panel3", "Panel1", {537, 6, 252, 143}, nullptr},
        {"StringGrid1", "Panel1", {5, 155, 787, 235}, nullptr},
        {"Label6", "Panel3", {4, 10, 244, 13}, "НАСТРОЙКА РАБОТЫ РЕТРАНСЛЯТОРА"},
        {"Label4", "Panel3", {46, 35, 86, 13}, "Номер канала"},
        {"Edit4", "Panel3", {137, 32, 65, 21}, ""},
        {"Label5", "Panel3", {42, 64, 179, 13}, "Рерим работы ретранслятора"},
        {"RadioButton1", "Panel3", {45, 79, 65, 17}, "Прием"},
        {"RadioButton2", "Panel3", {133, 79, 81, 17}, "Передача"},
        {"BitBtn2", "Panel3", {37, 107, 85, 25}, "Запись"},
        {"BitBtn3", "Panel3", {137, 107, 85, 25}, "Закрыть"},
    };
    for (const Place& p : places) {
        const auto* widget = form.findChild<QWidget*>(QString::fromLatin1(p.name));
        // Stops the test at a missing widget, because the lines below use the pointer.
        ASSERT_NE(widget, nullptr) << p.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(p.parent)) << p.name;
        EXPECT_EQ(widget->pos(), p.rect.topLeft()) << p.name;
        // A label must have at least the designed width, but its height is compared exactly; other
        // widgets must match in both.
        if (qobject_cast<const QLabel*>(widget)) {
            EXPECT_GE(widget->width(), p.rect.width()) << p.name;
            EXPECT_EQ(widget->height(), p.rect.height()) << p.name;
        } else {
            EXPECT_EQ(widget->size(), p.rect.size()) << p.name;
        }
        // Skips panels, memo and grid, whose rows have a null text.
        if (!p.text) continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            text = label->text();
        else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            text = edit->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            text = button->text();
        // Label, line edit and button share no base class with text(), hence the casts above;
        // QAbstractButton covers push buttons and radio buttons alike.
        EXPECT_EQ(text, QString::fromUtf8(p.text)) << p.name;
    }
    EXPECT_TRUE(form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->isChecked());
    // Asked relative to Panel1, which is itself hidden at start; asking for plain visibility would
    // give false for Panel2 as well.
    EXPECT_FALSE(form.Panel3->isVisibleTo(form.Panel1));
    EXPECT_FALSE(form.Memo1->isVisibleTo(form.Panel1));
    EXPECT_FALSE(form.StringGrid1->isVisibleTo(form.Panel1));
    EXPECT_TRUE(form.Panel2->isVisibleTo(form.Panel1));
    EXPECT_EQ(form.BitBtn1->cursor().shape(), Qt::PointingHandCursor);
}

// The menu as the user sees it: captions in order, "-" for separators.
QStringList menuCaptions(const QList<QAction*>& actions) {
    // A separator gives "-" whatever its text is. The "&" is removed from a copy, so the action
    // keeps its mnemonic: "Ст&анция" would be listed as "Станция".
    QStringList captions;
    // The captions as shown; the mnemonic's "&" underlines a letter.
    for (const QAction* a : actions)
        captions << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove(QLatin1Char('&')));
    return captions;
}

TEST_F(MainWindowStart, MenuHasItsCaptionsOrderHintsAndGroups) {
    EXPECT_EQ(menuCaptions(form.menuBar()->actions()),
              QStringList({"Каналы", "Доп. оборудование", "Ретранслятор", "Контроль", "Станция", "Выход"}));
    // The editing items follow the design's.
    EXPECT_EQ(menuCaptions(item("N1")->menu()->actions()).mid(0, 7),
              QStringList({"Создать шаблон", "-", "Запись в файл", "Чтение файла", "-", "Импорт CSV…",
                           "Экспорт CSV…"}));
    EXPECT_EQ(menuCaptions(item("N7")->menu()->actions()),
              QStringList({"Нет модуля", "Маскиратор КВ-310", "Модуль Ловис", "Маскиратор Ферон",
                           "Маскиратор типа \"Велар\"", "Маскиратор КВ-520"}));
    // The trailing space belongs to the caption and is compared too.
    EXPECT_EQ(item("N7")->text().remove(QLatin1Char('&')), QStringLiteral("Модули "));
    EXPECT_EQ(menuCaptions(item("N8")->menu()->actions()),
              QStringList({"30-60 МГц", "144-174 МГц", "300-345 МГц", "400-486 Мгц"}));
    EXPECT_EQ(menuCaptions(item("N16")->menu()->actions()),
              QStringList({"Создать протокол", "-", "Запись/Чтение данных", "Журнал станции", "Тип радиостанции"}));
    EXPECT_EQ(item("N1")->toolTip(), QStringLiteral("Программирование каналов радоистанции"));
    EXPECT_EQ(item("N19")->statusTip(), QStringLiteral("Проверка введенных данных"));
    EXPECT_EQ(item("N20")->toolTip(), QStringLiteral("Закрытие программы"));
    // This station type is listed but cannot be chosen, which is why the profile cases below leave
    // it out.
    EXPECT_FALSE(item("N3064")->isEnabled());
    EXPECT_TRUE(item("N3064")->isVisible());
}

TEST_F(MainWindowStart, ModuleItemsFormOneRadioGroupAndClearDataChecked) {
    // Set by hand, as no check has run; choosing a module must clear it.
    form.state().DataChecked = true;
    item("N9")->trigger();  // "Маскиратор Ферон"
    EXPECT_EQ(form.state().ModuleType, 3);
    EXPECT_FALSE(form.state().DataChecked);  // the checked image has another module
    EXPECT_TRUE(item("N9")->isChecked());
    EXPECT_FALSE(item("N10")->isChecked());
    // Moves the tick by module number, 5 being item N14. The group is exclusive, so the tick of N9
    // goes.
    form.tickModuleItem(5);
    EXPECT_TRUE(item("N14")->isChecked());
    EXPECT_FALSE(item("N9")->isChecked());
    // An unknown number must leave the present tick alone, so that the group never ends up without
    // one.
    form.tickModuleItem(9);  // no item for 9
    EXPECT_TRUE(item("N14")->isChecked());
}

struct ProfileCase {
    // Object name of the menu item that selects the station type.
    const char* item;
    // Window title without the "*" that marks a changed plan.
    const char* caption;
    // Expected profile values in the order they are compared, with p for dividerFactor and band
    // for BandCode. The offset may be negative, as it is for N3065.
    int lower, upper, p, ifOffset, band;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MainWindowProfile : public MainWindowStart, public testing::WithParamInterface<ProfileCase> {};

TEST_P(MainWindowProfile, HidesTheWorkAreaAndRemovesTheBoxes) {
    const ProfileCase& c = GetParam();
    // There must be a table first, otherwise the hidden grid and the removed boxes would prove
    // nothing.
    makeTable("3");
    ASSERT_EQ(boxCount(), 9);
    form.state().DataChecked = true;
    item(c.item)->trigger();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.caption) + QLatin1Char('*'));  // the plan has changed
    EXPECT_TRUE(item(c.item)->isChecked());
    EXPECT_FALSE(form.Panel1->isVisibleTo(&form));
    EXPECT_FALSE(form.Memo1->isVisibleTo(form.Panel1));
    EXPECT_FALSE(form.StringGrid1->isVisibleTo(form.Panel1));
    EXPECT_EQ(boxCount(), 0);
    // The start frequency follows the new lower limit, for example 400000 after N3065.
    EXPECT_EQ(form.Edit2->text(), QString::number(c.lower));
    EXPECT_FALSE(form.state().DataChecked);  // the checked image is of another type
    EXPECT_EQ(form.state().profile.lowerLimit, c.lower);
    EXPECT_EQ(form.state().profile.upperLimit, c.upper);
    EXPECT_EQ(form.state().profile.dividerFactor, c.p);
    EXPECT_EQ(form.state().profile.ifOffset, c.ifOffset);
    EXPECT_EQ(form.state().BandCode, c.band);
    // The cells keep their texts; "Создать шаблон" shows the area again.
    item("N2")->trigger();
    EXPECT_TRUE(form.Panel1->isVisibleTo(&form));
    // The table was made with 140000 and keeps it even when the new station type does not cover
    // that frequency.
    EXPECT_EQ(form.StringGrid1->item(0, 1)->text(), QStringLiteral("140000"));
}

// N3063 is already ticked at start, so its case shows that choosing the current type again also
// hides the work area and clears the check.
INSTANTIATE_TEST_SUITE_P(Profiles, MainWindowProfile,
                         testing::Values(ProfileCase{"N3062", "Сорвел ТМ-16", 30000, 60000, 8, 10700, 1},
                                         ProfileCase{"N3063", "Сорвел ТМ-17", 140000, 174000, 32, 45000, 0},
                                         ProfileCase{"N3065", "Сорвел ТМ-19", 400000, 486000, 32, -45000,
                                                     3}));

TEST_F(MainWindowStart, CreateTemplateKeepsTheTableAndRewritesTheStartFrequency) {
    makeTable("2");
    form.Edit2->setText(QStringLiteral("150000"));
    // Takes the focus away, so that finding it on Edit1 afterwards is the work of N2.
    form.Edit1->clearFocus();
    item("N2")->trigger();
    EXPECT_EQ(form.Edit2->text(), QStringLiteral("140000"));
    EXPECT_TRUE(form.Edit1->hasFocus());
    // The two rows and their 2 x 3 boxes stay; N2 opens the panel but makes no new table until Ok
    // is pressed.
    EXPECT_EQ(form.StringGrid1->rowCount(), 2);
    EXPECT_EQ(boxCount(), 6);
}

TEST_F(MainWindowStart, LeavingTheTransferWindowShowsTheTableWithItsBoxesAgain) {
    makeTable("2");
    // Leaves a value that differs from the default, so that boxes rebuilt without the stored state
    // would show up as ticked.
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox17_2"))->setChecked(false);
    // Removes the boxes. restoreMain() then has to create them again from the table in the state,
    // where rows[1] is channel 2.
    item("N3065")->trigger();
    form.restoreMain();
    EXPECT_TRUE(form.StringGrid1->isVisibleTo(&form));
    EXPECT_EQ(boxCount(), 6);
    EXPECT_FALSE(form.findChild<QCheckBox*>(QStringLiteral("CheckBox17_2"))->isChecked());
    EXPECT_FALSE(form.state().table.rows[1].active);
}

TEST_F(MainWindowStart, ExitClosesTheWindowWithoutAQuestion) {
    // Gives the window an unsaved table, so that a question on closing would have a reason to
    // appear.
    makeTable("2");
    item("N20")->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(dialogs.events.empty());
}

TEST(MainWindowProgram, StationMenuOpensTheTransferAndProtocolWindows) {
    testApplication();
    ScopedConfigFolder config;
    RecordingDialogs dialogs;
    ProgramWindows windows(dialogs);
    TFormMain& form = windows.formMain;
    form.show();
    // No check has run, so the protocol must be refused with a message and its window stay closed.
    form.findChild<QAction*>(QStringLiteral("N22"))->trigger();
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral(
                  "Пока не будет произведена проверка данных, протокол создаваться не будет!!!")});
    EXPECT_FALSE(windows.formProtokol.isVisible());
    form.findChild<QAction*>(QStringLiteral("N17"))->trigger();
    EXPECT_TRUE(windows.form1.isVisible());
    // The main window is minimised, not closed, while the transfer window is open.
    EXPECT_TRUE(form.isMinimized());
    // "Выход" of the transfer window brings the work area back.
    QTest::mouseClick(windows.form1.BitBtn1, Qt::LeftButton);
    EXPECT_FALSE(form.isMinimized());
    // Panel and grid are shown after the return although this test never made a table.
    EXPECT_TRUE(form.Panel1->isVisibleTo(&form));
    EXPECT_TRUE(form.StringGrid1->isVisibleTo(&form));
}

}  // namespace
