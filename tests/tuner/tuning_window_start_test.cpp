// The tuning window at start: controls, options file, presets, labels and the
// keyboard while not connected (no station needed).

#include "tuning_window_fixture.h"

#include "tuner/windows/string_grid.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace tuner;
using namespace tuner_test;

namespace {
// One label per grid row, from the first band to the last. Tests compare the whole list, so order
// matters as well as text.
const QStringList kTm17Labels = {"140-146", "146-148", "148-154", "154-162", "162-170", "170-174"};
const QStringList kTm19Labels = {"450-453", "453-457", "457-461", "461-465", "465-467", "467-470"};
const QStringList kTm16Labels = {"38-40", "40-42", "42-44", "44-46", "46-48", "48-50"};

// Finds the visible caption whichever way the widget stores it: text() for buttons and labels,
// title() for group boxes. Any other widget gives an empty string, which is why table rows for
// panels and edit fields carry nullptr as their caption.
QString text(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    return {};
}
}  // namespace

// Pins the defaults used when there is nothing to read: port 2, model "0", every value zero, and
// the TM17 labels and title although no model is chosen.
TEST(TuningWindowStart, FirstStartWithoutOptionsFile) {
    WindowBench bench;
    TForm1& w = bench.open();
    EXPECT_EQ(w.size(), QSize(706, 362));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resizable";
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ручная настройка радиостанции TM17"));
    EXPECT_TRUE(w.RadioButton2->isChecked());
    EXPECT_FALSE(w.RadioButton1->isChecked());
    EXPECT_EQ(w.PortNumber(), 2);
    EXPECT_EQ(w.StationModel(), QStringLiteral("0"));
    // The list constructor repeats one text, so this demands exactly 17 fields, all "0"; the next
    // check does the same for the 12 level cells (6 bands by 2 columns).
    EXPECT_EQ(valueFieldTexts(w), QStringList(17, QStringLiteral("0")));
    EXPECT_EQ(levelCellTexts(w), QStringList(12, QStringLiteral("0")));
    EXPECT_EQ(bandLabels(w), kTm17Labels);
    EXPECT_EQ(w.StringGrid1->cell(0, 0), QStringLiteral("    МГц"));
    EXPECT_EQ(w.StringGrid1->cell(1, 0), QStringLiteral("УНЧ Вкл."));
    EXPECT_EQ(w.StringGrid1->cell(2, 0), QStringLiteral("УНЧ Выкл."));
    EXPECT_EQ(w.memoLines(), QStringList{QStringLiteral("Незабудьте Подключиться")});
    EXPECT_EQ(w.SelectedParameter(), 0);
    EXPECT_EQ(w.parameterBlock(), ParameterBlock{});
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    // Index -1 means no item is chosen, so the prompt is a placeholder and not an entry of the
    // list.
    EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(w.ComboBox1->placeholderText(), QStringLiteral("Выбор станции"));
    const QStringList items = {"ТМ - 17", "ТМ - 16  11150кГц", "ТМ - 16  10250кГц", "TM - 19", "TM - 18", ""};
    // The count has to be checked first: itemText() returns an empty string for an index out of
    // range, so a missing last item, which is itself empty, would otherwise pass.
    ASSERT_EQ(w.ComboBox1->count(), items.size());
    for (int i = 0; i < items.size(); ++i) EXPECT_EQ(w.ComboBox1->itemText(i), items[i]) << i;
    // Destroys the window before looking for the file, so that anything written on closing would
    // be noticed too.
    bench.window.reset();
    EXPECT_FALSE(QFileInfo::exists(optionsFilePath())) << "nothing is written at start or end";
}

// Walks a table of object names, so renaming a widget breaks this test even if the screen looks
// the same. Captions and hints are compared exactly, including leading and trailing spaces.
TEST(TuningWindowStart, ControlsCaptionsHintsAndInitialState) {
    const struct {
        const char* name;
        const char* caption;  // nullptr: not checked
        // An empty string is a real expectation here: the widget must have no hint.
        const char* hint;
        bool enabled;  // enabled in its own right
    } cases[] = {
        {"Panel1", nullptr, "", false},
        {"Panel3", nullptr, "", false},
        {"Panel3Caption", "Шаг перестройки", "", true},
        {"RadioButton3", "1", "Перестройка параметров производиться с шагом 1", true},
        {"RadioButton4", "2", "Перестройка параметров производиться с шагом 2", true},
        {"RadioButton5", "5", "Перестройка параметров производиться с шагом 5", true},
        {"RadioButton6", "10", "Перестройка параметров производиться с шагом 10", true},
        {"RadioButton7", "20", "Перестройка параметров производиться с шагом 20", true},
        {"RadioButton8", "50", "Перестройка параметров производиться с шагом 50", true},
        {"Edit7", nullptr, "Окно ввода значения для перезаписи параметра", true},
        {"BitBtn11", "Переписать", "Перезапись выбранного значения", true},
        {"BitBtn15", "Переписать ряд", "Перезапись значений выбранного столбца УНЧ", true},
        {"StringGrid1", nullptr, "Настройка уровней УНЧ по частотным диапазонам", true},
        {"GroupBox2", " Работа с портом ", "", true},
        {"RadioButton1", "COM1", "Порт СОМ1, верхний разъем на компьютере", true},
        {"RadioButton2", "COM2", "Порт СОМ2, нижний разъем на компьютере", true},
        {"BitBtn9", "Подключиться", "Подключить станцию к компьютеру", true},
        {"BitBtn10", "Отключиться", "Отключить станцию от компьютера", false},
        {"BitBtn1", "Запись", "Записать все параметры в станцию", false},
        {"BitBtn2", "Чтение", "Чтение всех параметров из станции", false},
        {"GroupBox1", " Органы управления ", "", false},
        {"BitBtn3", "Канал +", "Увеличение номера канала", true},
        {"BitBtn4", "Канал -", "Уменьшение номера канала", true},
        {"BitBtn5", "REFL-FORV", "", true},
        {"BitBtn6", "Прием", "Установить режим приема", true},
        {"BitBtn7", "Параметр +", "Увеличение заданного параметра", true},
        {"BitBtn8", "Параметр -", "Уменьшение заданного параметра ", true},
        {"BitBtn14", "Громкость +", "Увеличение уровня громкости", true},
        {"BitBtn16", "Громкость -", "Уменьшение уровня громкости", true},
        {"BitBtn17", "Pmin", "Установить режим передачи с минимальной мощностью", true},
        {"BitBtn18", "Pmax", "Установить режим передачи с максимальной мощностью", true},
        {"BitBtn19", "ШП", "Вкл/Выкл шумоподавителя", true},
        {"BitBtn20", "Маскиратор", "Вкл/Выкл маскиратора", true},
        {"CheckBox1", "ЦАП", "Отображение загружаемых значений ЦАПов", true},
        {"Panel4", nullptr, "", false},
        {"Edit8", nullptr, "", true},
        {"BitBtn12", "Записать", "Запись серийного номера", false},
        {"BitBtn13", "Считать", "Чтение серийного номера", true},
        {"BitBtn21", "Восстановить",
         "Восстановление значений, которые были занесены в станцию последним нажатием кнопки \"ЗАПИСЬ\"",
         true},
        {"Button1", "Дата Процессора", "Дата программирования процессора", true},
        {"Panel5", nullptr, "", false},
        {"Label1", "Выбор радиостанции:", "", true},
        {"ComboBox1", nullptr, "Список настраиваемых станций", true},
        {"BitBtn22", "Ok", "Отображение настраиваемых значений выбранной станции", true},
        {"Label2", "Восстановлениe параметров", "", true},
        {"Edit20", nullptr, "Окно ввода числового ряда", true},
        {"SpeedButton1", "...", "Открыть файл отчета", true},
        {"BitBtn23", "Обновить", "Обновление всех параметров с помощью числового ряда", true},
        {"BitBtn24", "Запись", "Запись в отчет по станциии числового ряда", false},
        {"Panel2", nullptr, "", true},
        {"Memo1", nullptr, "Окно вывода сообщений", true},
    };
    WindowBench bench;
    TForm1& w = bench.open();
    for (const auto& c : cases) {
        // The search goes through all descendants of the window, so the table need not say which
        // panel holds a control.
        const auto* widget = w.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        if (c.caption) {
            EXPECT_EQ(text(widget), QString::fromUtf8(c.caption)) << c.name;
        }
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.hint)) << c.name;
        // isEnabledTo() the parent ignores disabling inherited from further up. A button can thus
        // be expected as enabled while the group around it is off, which a plain isEnabled() would
        // report as disabled.
        EXPECT_EQ(widget->isEnabledTo(widget->parentWidget()), c.enabled) << c.name;
    }
    // The "СОМ" of the port hints is Cyrillic; the label's last letter is a Latin e.
    EXPECT_TRUE(w.RadioButton1->toolTip().contains(QStringLiteral("\u0421\u041e\u041c1")));
    // Index 13 is the end of the first word, counted from 0.
    EXPECT_EQ(w.Label2->text().at(13), QLatin1Char('e'));
    EXPECT_TRUE(w.RadioButton3->isChecked());
    // Every value field: its label and hint from the calibration table.
    const struct {
        const char* field;
        const char* label;
        const char* hint;
    } fields[] = {
        {"Edit1", "CORF", "Настройка несущей частоты"},
        {"Edit19", "DEV", "Настройка уровня девиации"},
        {"Edit6", "TUNE", "Настройка ПРМ"},
        {"Edit16", "P1_40", "Настройка напряжения смещения усилителя мощности для 40 Вт"},
    };
    for (const auto& f : fields) {
        const auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(f.field));
        ASSERT_NE(edit, nullptr) << f.field;
        EXPECT_EQ(edit->toolTip(), QString::fromUtf8(f.hint));
        // The label's object name is "Label" plus the parameter name, for example "LabelCORF".
        const auto* label = w.findChild<QLabel*>(QStringLiteral("Label") + QString::fromLatin1(f.label));
        ASSERT_NE(label, nullptr) << f.label;
        // The buddy link ties each label to its own field, so swapped labels would be caught even
        // though both widgets exist.
        EXPECT_EQ(label->buddy(), edit);
    }
    // Message area: bold, aqua on purple, centred.
    EXPECT_TRUE(w.Memo1->font().bold());
    EXPECT_EQ(w.Memo1->palette().color(QPalette::Base), QColor(0x80, 0x00, 0x80));
    EXPECT_EQ(w.Memo1->palette().color(QPalette::Text), QColor(0x00, 0xFF, 0xFF));
    EXPECT_EQ(w.Memo1->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
}

// Shows how odd entries are read. A number other than 2 gives port 1, as 3 does, but 258, which is
// 256 + 2, gives port 2. Text that is no number falls back to 2, like a missing file. The case of
// the section and key and the spaces around "=" do not matter.
TEST(TuningWindowStart, PortFromTheOptionsFile) {
    const struct {
        const char* file;  // nullptr: no file
        int port;
    } cases[] = {
        {nullptr, 2},
        {"[All]\r\nPort=1\r\n", 1},
        {"[All]\r\nPort=2\r\n", 2},
        {"[All]\r\nPort=3\r\n", 1},
        {"[All]\r\nPort=258\r\n", 2},
        {"[All]\r\nPort=COM1\r\n", 2},
        {"[all]\r\nport = 1\r\n", 1},
    };
    for (const auto& c : cases) {
        // Each case gets its own bench, and the file is written before open(), because the window
        // takes the port from it at start.
        WindowBench bench;
        if (c.file) writeOptionsFile(QString::fromLatin1(c.file));
        TForm1& w = bench.open();
        const char* what = c.file ? c.file : "no file";
        EXPECT_EQ(w.PortNumber(), c.port) << what;
        // Checks both buttons, so a port number that disagrees with the screen fails.
        EXPECT_EQ(w.RadioButton1->isChecked(), c.port == 1) << what;
        EXPECT_EQ(w.RadioButton2->isChecked(), c.port == 2) << what;
    }
}

// The model named by Poz selects two things separately: the section that supplies the values, and
// the band labels with the title. The cases show where the two part ways.
TEST(TuningWindowStart, PresetOfTheLastModel) {
    // The sections repeat the same keys with different values, so a value on screen tells which
    // section it came from. The level keys carry the TM17 band names even in the TM16 section.
    const QString sections = QStringLiteral(
        "[TM17]\r\nCORF=17\r\nUNCH_ON140_146=171\r\n"
        "[TM18]\r\nCORF=18\r\nDEV=181\r\nP1_40=182\r\nUNCH_OFF170_174=183\r\n"
        "[TM19]\r\nCORF=19\r\n[TM16]\r\nCORF=16\r\nUNCH_ON140_146=161\r\n");
    const struct {
        // TM18 takes its values from its own section but keeps the TM17 labels. "tm19" finds the
        // TM19 section, since section names ignore case, while the label choice does not. TM99 has
        // no section, so its values stay 0.
        const char* poz;
        const char* corf;
        const QStringList* labels;
        const char* title;
    } cases[] = {
        {"TM18", "18", &kTm17Labels, "TM17"},  // no labels of its own
        {"TM19", "19", &kTm19Labels, "TM19"}, {"TM16", "16", &kTm16Labels, "TM16"},
        {"tm19", "19", &kTm17Labels, "TM17"},  // the section matches, the labels do not
        {"TM99", "0", &kTm17Labels, "TM17"},
    };
    for (const auto& c : cases) {
        WindowBench bench;
        writeOptionsFile(QStringLiteral("[All]\r\nPoz=") + QString::fromLatin1(c.poz) +
                         QStringLiteral("\r\n") + sections);
        TForm1& w = bench.open();
        // The name is kept as written in the file, even when it is unknown or in a different case.
        EXPECT_EQ(w.StationModel(), QString::fromLatin1(c.poz));
        EXPECT_EQ(w.Edit1->text(), QString::fromLatin1(c.corf)) << c.poz;
        EXPECT_EQ(bandLabels(w), *c.labels) << c.poz;
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("Ручная настройка радиостанции ") + QString::fromLatin1(c.title))
            << c.poz;
    }
    // A second look at TM18, this time following single values through the fields, the grid and
    // the parameter block.
    WindowBench bench;
    writeOptionsFile(QStringLiteral("[All]\r\nPoz=TM18\r\n") + sections);
    TForm1& w = bench.open();
    EXPECT_EQ(w.Edit19->text(), QStringLiteral("181"));
    EXPECT_EQ(w.Edit16->text(), QStringLiteral("182"));
    // Column 2 is the level with the amplifier off and row 6 the last band, so this is the
    // UNCH_OFF170_174 entry.
    EXPECT_EQ(w.StringGrid1->cell(2, 6), QStringLiteral("183"));
    EXPECT_EQ(w.StringGrid1->cell(1, 1), QStringLiteral("0")) << "the TM16 key of another section";
    EXPECT_EQ(w.parameterBlock()[18], 181) << "taken from the screen at start";
    // Grid cells come first in the block: cell (1, 1) is parameter 1 and cell (2, 6) is parameter
    // 12. DEV, shown in Edit19, is parameter 18.
    EXPECT_EQ(w.parameterBlock()[12], 183);
}

// A preset that cannot be converted is still displayed, but the conversion error ends the start
// sequence. The error is held back until the window has been shown, and it is reported only once.
TEST(TuningWindowStart, PresetThatIsNoNumberIsShownAndStopsTheStart) {
    WindowBench bench;
    writeOptionsFile(QStringLiteral("[All]\r\nPoz=TM17\r\n[TM17]\r\nDEV=abc\r\n"));
    TForm1& w = bench.open();
    EXPECT_EQ(w.Edit19->text(), QStringLiteral("abc"));
    EXPECT_TRUE(bench.dialogs.messages.isEmpty()) << "no box before the window is there";
    w.show();
    // Checked without running the event loop in between: show() itself must not bring up the box,
    // which is expected later from the loop.
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    (void)QTest::qWaitFor([&] { return !bench.dialogs.messages.isEmpty(); }, 30000);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(bench.dialogs.messages, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    // Showing the window a second time must not repeat the message, so the report cannot simply
    // hang on every show event.
    w.hide();
    w.show();
    QTest::qWait(20);  // a second box would be up by now
    EXPECT_EQ(bench.dialogs.messages.size(), 1) << "shown once";
    // The connect reminder belongs to a completed start; its absence shows that the rest was not
    // carried out.
    EXPECT_FALSE(w.memoLines().contains(QStringLiteral("Незабудьте Подключиться")));
}

// All cases run on one window, so each starts from the labels the previous one left. "TM18" must
// therefore keep the TM19 set and "0" the TM16 set, rather than fall back to a default.
TEST(TuningWindowStart, LabelSetsOfEachModel) {
    const struct {
        const char* model;
        const QStringList* labels;  // nullptr: unchanged
    } cases[] = {
        {"TM19", &kTm19Labels}, {"TM18", nullptr}, {"TM16", &kTm16Labels}, {"0", nullptr},
        {"TM17", &kTm17Labels}, {"tm16", nullptr}, {"TM17 ", nullptr},
    };
    WindowBench bench;
    TForm1& w = bench.open();
    for (const auto& c : cases) {
        // Labels and title are taken before the call because an unknown model must leave both as
        // they were, not reset them.
        const QStringList before = bandLabels(w);
        const QString titleBefore = w.windowTitle();
        w.ApplyModelLabels(QString::fromLatin1(c.model));
        EXPECT_EQ(bandLabels(w), c.labels ? *c.labels : before) << c.model;
        EXPECT_EQ(w.windowTitle(),
                  c.labels ? QStringLiteral("Ручная настройка радиостанции ") + QString::fromLatin1(c.model)
                           : titleBefore)
            << c.model;
    }
}

// Port 2 is the default, so the test clicks COM1 first to make a real change and then goes back.
// Both clicks must show in PortNumber() at once, with no options file created.
TEST(TuningWindowStart, PortChoiceTakesEffectWithoutSaving) {
    WindowBench bench;
    TForm1& w = bench.open();
    QTest::mouseClick(w.RadioButton1, Qt::LeftButton);
    EXPECT_EQ(w.PortNumber(), 1);
    QTest::mouseClick(w.RadioButton2, Qt::LeftButton);
    EXPECT_EQ(w.PortNumber(), 2);
    EXPECT_FALSE(QFileInfo::exists(optionsFilePath()));
}

// Covers plain, keypad and Alt keys, a digit, Delete and a bare Shift. None may reach the grid,
// where a digit could open an editor and Delete could change the cell.
TEST(TuningWindowStart, EveryKeyWhileNotConnectedOnlyShowsTheReminder) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier},   {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Q, Qt::AltModifier},       {Qt::Key_L, Qt::AltModifier},
        {Qt::Key_PageUp, Qt::AltModifier},  {Qt::Key_Up, Qt::AltModifier},
        {Qt::Key_5, Qt::NoModifier},        {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Shift, Qt::ShiftModifier},
    };
    WindowBench bench;
    TForm1& w = bench.open();
    // Shown first, so that the grid is laid out for the click and can take the focus.
    w.show();
    // Item views take mouse events on their viewport, and visualRect() uses the viewport's
    // coordinates. The click selects parameter 1, so a key that slipped through would have a value
    // to act on.
    QTest::mouseClick(w.StringGrid1->viewport(), Qt::LeftButton, {},
                      w.StringGrid1->visualRect(w.StringGrid1->model()->index(1, 1)).center());
    ASSERT_EQ(w.SelectedParameter(), 1);
    w.StringGrid1->setFocus();
    for (const auto& c : cases) {
        // Emptied for each key, so the exact comparison below demands one reminder per key and no
        // other line.
        w.clearMemo();
        QTest::keyClick(w.StringGrid1, c.key, c.modifiers);
        EXPECT_EQ(w.memoLines(), QStringList{QStringLiteral("Вы не подключились к радиостанции!!!")})
            << c.key;
        EXPECT_EQ(w.StringGrid1->cell(1, 1), QStringLiteral("0")) << "the grid never saw key " << c.key;
        // Looks for an editor in two ways: a widget on the current cell, then any line edit among
        // the grid's children.
        EXPECT_EQ(w.StringGrid1->indexWidget(w.StringGrid1->currentIndex()), nullptr) << c.key;
        EXPECT_EQ(w.StringGrid1->findChild<QLineEdit*>(), nullptr) << "no editor opened by key " << c.key;
    }
    EXPECT_TRUE(bench.dialogs.messages.isEmpty());
    // A key press without a connection must not start the readback timer either.
    EXPECT_FALSE(w.readbackTimer().isActive());
}

// Reads the colour from the painted widget, since the palette alone would not prove how the prompt
// is drawn.
TEST(TuningWindowStart, ModelPromptIsDrawnAsTextWhileTheListIsOn) {
    WindowBench bench;
    TForm1& w = bench.open();
    w.show();
    // The darkest pixel of the list's text, for the list on and off.
    const auto darkest = [&] {
        const QImage image = w.ComboBox1->grab().toImage();
        // Starts at the brightest grey value, 255, so the first darker pixel replaces it.
        int lowest = 255;
        // Only the left part is scanned: x starts at 2 to skip the edge and stops at half the
        // width, which keeps the drop-down arrow on the right out of the result.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 2; x < image.width() / 2; ++x) lowest = std::min(lowest, qGray(image.pixel(x, y)));
        return lowest;
    };
    // With no current text, the text painted in the box can only be the placeholder.
    ASSERT_EQ(w.ComboBox1->currentText(), QString());
    // Measured first, while the list is still off as it is at start; EnableWorkControls() then
    // switches it on for the second measurement.
    const int off = darkest();
    w.EnableWorkControls();
    const int on = darkest();
    EXPECT_LT(on, 60) << "the prompt in the colour of text";
    // Requires a clear gap and not merely a different shade: with on = 20, the disabled prompt
    // must be lighter than 60 to pass.
    EXPECT_GT(off, on + 40) << "and grey while the list is off";
}
