// Widgets of TForm1: positions, captions, hints and colours.

#include "tuner/calibration/parameter_descriptors.h"
#include "tuner/calibration/station_models.h"
#include "tuner/windows/string_grid.h"
#include "tuner/windows/tuning_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>

namespace tuner {
namespace {

// Builds the widget tree of the window in one pass, with fixed pixel positions and no layout
// managers. Small helpers create a child, name it and place it, and the pointers end up in members
// of TForm1 that the handlers use later. The value fields are generated from the parameter
// descriptors and then looked up again by object name, while the step and front-panel buttons come
// from local tables. It has to run before connectHandlers, which connects to the widgets stored
// here. The last step switches off the parts that must not be usable at start.
template <class W>
W* place(QWidget* parent, const char* name, QRect geometry, const QString& hint = {}) {
    // The parent owns the new widget and deletes it, so callers keep plain pointers and must not
    // delete them.
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    if (!hint.isEmpty()) w->setToolTip(hint);
    return w;
}

QFrame* panel(QWidget* parent, const char* name, QRect geometry) {
    auto* frame = place<QFrame>(parent, name, geometry);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

// W needs a setText method, which labels, push, radio and tool buttons and check boxes have.
// QGroupBox has setTitle instead, so the group boxes go through place and get their title
// separately.
template <class W>
W* captioned(QWidget* parent, const char* name, const QString& caption, QRect geometry,
             const QString& hint = {}) {
    W* w = place<W>(parent, name, geometry, hint);
    w->setText(caption);
    return w;
}

const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kPurple(0x80, 0x00, 0x80);

// One front-panel button as data. The pointer to member names the TForm1 field to fill without
// needing a window object, and column and row are grid cells that buildLayout turns into pixels.
struct ButtonSpec {
    QPushButton* TForm1::*member;
    const char* name;
    const char* caption;
    const char* hint;
    int column;
    int row;
};

}  // namespace

// A container is created before its children because they take it as parent. The parent also
// separates the radio buttons: Qt makes siblings exclusive, so the steps in Panel3 and the ports
// in GroupBox2 do not uncheck one another.
void TForm1::buildLayout() {
    // Positions below are absolute, so the size must follow them: Panel5 ends at 522 + 180 = 702
    // and the bottom row at 222 + 136 = 358, which leaves a margin of 4 on both sides.
    setFixedSize(706, 362);
    QFont windowFont(QStringLiteral("Liberation Sans"));
    windowFont.setPointSize(8);
    setFont(windowFont);

    // Value fields: two columns of label and field.
    Panel1 = panel(this, "Panel1", {4, 4, 190, 214});
    // The descriptors decide how many fields appear and where. Entries with another place are
    // skipped, as they have no edit field in this panel.
    for (const auto& d : parameterDescriptors()) {
        if (d.place != ParameterPlace::ValueField) continue;
        // Column 1 gives x = 98, so its field spans 148 to 186 in a panel 190 wide. Row 8 gives y
        // = 190 and ends at 210 of 214, so a further row would not fit.
        const int x = 6 + d.panelColumn * 92;
        const int y = 6 + d.panelRow * 23;
        // The object name is left empty here because it is composed from the label text and set on
        // the next line.
        auto* label = captioned<QLabel>(Panel1, "", QString::fromLatin1(d.label), {x, y + 2, 48, 18});
        label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(d.label));
        // The descriptor's fieldName becomes the object name, and two places depend on it: the
        // lookup below and eventFilter, which compares it with the focused control to find the
        // position.
        auto* edit = place<QLineEdit>(Panel1, d.fieldName, {x + 50, y, 38, 20}, QString::fromUtf8(d.hint));
        label->setBuddy(edit);
    }
    // Pairs the address of a member with the object name to look for. Edit7, Edit8 and Edit20 are
    // absent because they are created directly in other panels.
    const std::array<std::pair<QLineEdit**, const char*>, 17> fields = {{
        {&Edit1, "Edit1"},
        {&Edit2, "Edit2"},
        {&Edit3, "Edit3"},
        {&Edit4, "Edit4"},
        {&Edit5, "Edit5"},
        {&Edit6, "Edit6"},
        {&Edit9, "Edit9"},
        {&Edit10, "Edit10"},
        {&Edit11, "Edit11"},
        {&Edit12, "Edit12"},
        {&Edit13, "Edit13"},
        {&Edit14, "Edit14"},
        {&Edit15, "Edit15"},
        {&Edit16, "Edit16"},
        {&Edit17, "Edit17"},
        {&Edit18, "Edit18"},
        {&Edit19, "Edit19"},
    }};
    // findChild returns null when no child has the name, so a name in this table needs a
    // ValueField descriptor with the same fieldName. Renaming one side alone leaves the member
    // null.
    for (const auto& [member, name] : fields)
        *member = Panel1->findChild<QLineEdit*>(QString::fromLatin1(name));

    // Audio levels by sub-band.
    StringGrid1 = new StringGrid(3, 7, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(4, 222, 196, 136);
    StringGrid1->setToolTip(QStringLiteral("Настройка уровней УНЧ по частотным диапазонам"));
    // Three columns of 63 take 189 of the 196 pixels, and seven rows of 19 take 133 of 136. The
    // small remainder leaves room for the frame without scrolling.
    for (int c = 0; c < 3; ++c) StringGrid1->setColumnWidth(c, 63);
    for (int r = 0; r < 7; ++r) StringGrid1->setRowHeight(r, 19);

    // Tuning step and rewrite.
    Panel3 = panel(this, "Panel3", {204, 222, 140, 136});
    Panel3Caption =
        captioned<QLabel>(Panel3, "Panel3Caption", QStringLiteral("Шаг перестройки"), {4, 3, 132, 16});
    Panel3Caption->setAlignment(Qt::AlignHCenter);
    // The number serves as both caption and hint text. The order matters, since the loop derives
    // object name and position from the index.
    const std::array<std::pair<QRadioButton**, int>, 6> steps = {{
        {&RadioButton3, 1},
        {&RadioButton4, 2},
        {&RadioButton5, 5},
        {&RadioButton6, 10},
        {&RadioButton7, 20},
        {&RadioButton8, 50},
    }};
    // For i = 4 this makes RadioButton7 with caption 20, in column 1 of row 1, at x = 8 + 44 = 52
    // and y = 22 + 20 = 42.
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("RadioButton%1").arg(3 + i);
        auto* radio =
            captioned<QRadioButton>(Panel3, "", QString::number(steps[static_cast<std::size_t>(i)].second),
                                    {8 + (i % 3) * 44, 22 + (i / 3) * 20, 42, 18},
                                    QStringLiteral("Перестройка параметров производиться с шагом %1")
                                        .arg(steps[static_cast<std::size_t>(i)].second));
        radio->setObjectName(name);
        *steps[static_cast<std::size_t>(i)].first = radio;
    }
    RadioButton3->setChecked(true);
    Edit7 = place<QLineEdit>(Panel3, "Edit7", {6, 64, 128, 20},
                             QStringLiteral("Окно ввода значения для перезаписи параметра"));
    BitBtn11 = captioned<QPushButton>(Panel3, "BitBtn11", QStringLiteral("Переписать"), {6, 88, 128, 22},
                                      QStringLiteral("Перезапись выбранного значения"));
    BitBtn15 = captioned<QPushButton>(Panel3, "BitBtn15", QStringLiteral("Переписать ряд"), {6, 111, 128, 22},
                                      QStringLiteral("Перезапись значений выбранного столбца УНЧ"));

    // Message area: centred bold, aqua on purple.
    Panel2 = panel(this, "Panel2", {348, 222, 354, 136});
    Memo1 = place<QTextEdit>(Panel2, "Memo1", {2, 2, 350, 132}, QStringLiteral("Окно вывода сообщений"));
    Memo1->setReadOnly(true);
    Memo1->setAcceptRichText(false);
    Memo1->setLineWrapMode(QTextEdit::NoWrap);
    // A paragraph without an alignment of its own takes it from the document's default option, so
    // lines added later are centred too.
    Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    QFont memoFont = windowFont;
    memoFont.setBold(true);
    Memo1->setFont(memoFont);
    QPalette memoPalette = Memo1->palette();
    // A palette holds separate colours per state. Setting the three groups keeps aqua on purple
    // when the window loses focus or the memo is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memoPalette.setColor(group, QPalette::Base, kPurple);
        memoPalette.setColor(group, QPalette::Text, kAqua);
    }
    Memo1->setPalette(memoPalette);

    // Front-panel commands.
    GroupBox1 = place<QGroupBox>(this, "GroupBox1", {198, 4, 504, 100});
    GroupBox1->setTitle(QStringLiteral(" Органы управления "));
    // Static because the entries hold pointers to members and literals, nothing tied to one
    // window. An empty hint, as for BitBtn5, means no tooltip is set.
    static const std::array<ButtonSpec, 12> kControlButtons = {{
        {&TForm1::BitBtn3, "BitBtn3", "Канал +", "Увеличение номера канала", 0, 0},
        {&TForm1::BitBtn4, "BitBtn4", "Канал -", "Уменьшение номера канала", 1, 0},
        {&TForm1::BitBtn14, "BitBtn14", "Громкость +", "Увеличение уровня громкости", 2, 0},
        {&TForm1::BitBtn16, "BitBtn16", "Громкость -", "Уменьшение уровня громкости", 3, 0},
        {&TForm1::BitBtn5, "BitBtn5", "REFL-FORV", "", 4, 0},
        {&TForm1::BitBtn7, "BitBtn7", "Параметр +", "Увеличение заданного параметра", 0, 1},
        {&TForm1::BitBtn8, "BitBtn8", "Параметр -", "Уменьшение заданного параметра ", 1, 1},
        {&TForm1::BitBtn17, "BitBtn17", "Pmin", "Установить режим передачи с минимальной мощностью", 2, 1},
        {&TForm1::BitBtn18, "BitBtn18", "Pmax", "Установить режим передачи с максимальной мощностью", 3, 1},
        {&TForm1::BitBtn6, "BitBtn6", "Прием", "Установить режим приема", 4, 1},
        {&TForm1::BitBtn19, "BitBtn19", "ШП", "Вкл/Выкл шумоподавителя", 0, 2},
        {&TForm1::BitBtn20, "BitBtn20", "Маскиратор", "Вкл/Выкл маскиратора", 1, 2},
    }};
    // Cells are 98 by 26 pixels with an offset of 8 and 18. BitBtn17 in column 2, row 1 lands at x
    // = 204, y = 44.
    for (const auto& b : kControlButtons) {
        this->*b.member =
            captioned<QPushButton>(GroupBox1, b.name, QString::fromUtf8(b.caption),
                                   {8 + b.column * 98, 18 + b.row * 26, 94, 24}, QString::fromUtf8(b.hint));
    }
    // Takes the free cell in column 2, row 2. It is moved 6 pixels right and is 6 narrower than a
    // button, so its right edge stays at 298 like the buttons above.
    CheckBox1 = captioned<QCheckBox>(GroupBox1, "CheckBox1", QStringLiteral("ЦАП"),
                                     {8 + 2 * 98 + 6, 18 + 2 * 26, 88, 24},
                                     QStringLiteral("Отображение загружаемых значений ЦАПов"));

    // Port.
    GroupBox2 = place<QGroupBox>(this, "GroupBox2", {198, 108, 176, 110});
    GroupBox2->setTitle(QStringLiteral(" Работа с портом "));
    // The hints spell "СОМ" in Cyrillic, as the station's manual does.
    RadioButton1 =
        captioned<QRadioButton>(GroupBox2, "RadioButton1", QStringLiteral("COM1"), {12, 18, 70, 18},
                                QStringLiteral("Порт СОМ1, верхний разъем на компьютере"));
    RadioButton2 =
        captioned<QRadioButton>(GroupBox2, "RadioButton2", QStringLiteral("COM2"), {94, 18, 70, 18},
                                QStringLiteral("Порт СОМ2, нижний разъем на компьютере"));
    // setChecked emits no clicked signal, so RadioButton2Click does not run for this default. The
    // port number that BitBtn9Click uses has to start out agreeing with it.
    RadioButton2->setChecked(true);
    // GroupBox2 stays enabled at start and its other three push buttons are disabled one by one,
    // which leaves this one and the port choice usable.
    BitBtn9 = captioned<QPushButton>(GroupBox2, "BitBtn9", QStringLiteral("Подключиться"), {6, 42, 80, 26},
                                     QStringLiteral("Подключить станцию к компьютеру"));
    BitBtn10 = captioned<QPushButton>(GroupBox2, "BitBtn10", QStringLiteral("Отключиться"), {90, 42, 80, 26},
                                      QStringLiteral("Отключить станцию от компьютера"));
    BitBtn1 = captioned<QPushButton>(GroupBox2, "BitBtn1", QStringLiteral("Запись"), {6, 76, 80, 26},
                                     QStringLiteral("Записать все параметры в станцию"));
    BitBtn2 = captioned<QPushButton>(GroupBox2, "BitBtn2", QStringLiteral("Чтение"), {90, 76, 80, 26},
                                     QStringLiteral("Чтение всех параметров из станции"));

    // Serial number and processor date.
    Panel4 = panel(this, "Panel4", {378, 108, 140, 110});
    Edit8 = place<QLineEdit>(Panel4, "Edit8", {6, 6, 128, 20});
    // Disabled below in its own right as well as through Panel4. Qt keeps an explicitly disabled
    // child off when its parent is enabled, so this button needs its own setEnabled(true).
    BitBtn12 = captioned<QPushButton>(Panel4, "BitBtn12", QStringLiteral("Записать"), {6, 30, 62, 22},
                                      QStringLiteral("Запись серийного номера"));
    BitBtn13 = captioned<QPushButton>(Panel4, "BitBtn13", QStringLiteral("Считать"), {72, 30, 62, 22},
                                      QStringLiteral("Чтение серийного номера"));
    // The inner quotation marks belong to the hint.
    BitBtn21 = captioned<QPushButton>(
        Panel4, "BitBtn21", QStringLiteral("Восстановить"), {6, 56, 80, 22},
        QStringLiteral(
            "Восстановление значений, которые были занесены в станцию последним нажатием кнопки \"ЗАПИСЬ\""));
    BitBtn25 =
        captioned<QPushButton>(Panel4, "BitBtn25", QStringLiteral("История"), {88, 56, 46, 22},
                               QStringLiteral("История настройки станции: записи чтений и записей блока"));
    // The caption doubles as a display: readStationIdentity replaces it with the processor date,
    // and forgetStation puts the plain caption back.
    Button1 = captioned<QPushButton>(Panel4, "Button1", QStringLiteral("Дата Процессора"), {6, 82, 128, 22},
                                     QStringLiteral("Дата программирования процессора"));

    // Model choice and the report's numeric series.
    Panel5 = panel(this, "Panel5", {522, 108, 180, 110});
    Label1 = captioned<QLabel>(Panel5, "Label1", QStringLiteral("Выбор радиостанции:"), {6, 3, 168, 14});
    ComboBox1 = place<QComboBox>(Panel5, "ComboBox1", {6, 18, 126, 20},
                                 QStringLiteral("Список настраиваемых станций"));
    ComboBox1->addItems(stationModelItemTexts());
    ComboBox1->setPlaceholderText(kModelListPrompt);
    // Adding items to an empty combo box selects the first one. Index -1 undoes that, and it is
    // also the state in which the placeholder text is shown, so this must come after addItems.
    ComboBox1->setCurrentIndex(-1);
    // The prompt reads like the list's text; grey only when the list is off.
    QPalette listPalette = ComboBox1->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        listPalette.setColor(group, QPalette::PlaceholderText,
                             listPalette.color(group, QPalette::ButtonText));
    ComboBox1->setPalette(listPalette);
    BitBtn22 = captioned<QPushButton>(Panel5, "BitBtn22", QStringLiteral("Ok"), {136, 18, 38, 20},
                                      QStringLiteral("Отображение настраиваемых значений выбранной станции"));
    // The last letter of this label is a Latin e.
    Label2 = captioned<QLabel>(
        Panel5, "Label2", QStringLiteral("Восстановлени") + QLatin1Char('e') + QStringLiteral(" параметров"),
        {6, 42, 168, 14});
    Edit20 =
        place<QLineEdit>(Panel5, "Edit20", {6, 57, 146, 20}, QStringLiteral("Окно ввода числового ряда"));
    SpeedButton1 = captioned<QToolButton>(Panel5, "SpeedButton1", QStringLiteral("..."), {154, 57, 20, 20},
                                          QStringLiteral("Открыть файл отчета"));
    BitBtn23 = captioned<QPushButton>(Panel5, "BitBtn23", QStringLiteral("Обновить"), {6, 82, 82, 22},
                                      QStringLiteral("Обновление всех параметров с помощью числового ряда"));
    // Like BitBtn12, it is disabled separately from its panel and stays off when Panel5 alone is
    // enabled.
    BitBtn24 = captioned<QPushButton>(Panel5, "BitBtn24", QStringLiteral("Запись"), {92, 82, 82, 22},
                                      QStringLiteral("Запись в отчет по станциии числового ряда"));

    // Initial states.
    for (QWidget* w : std::initializer_list<QWidget*>{Panel1, Panel3, Panel4, Panel5, GroupBox1, BitBtn1,
                                                      BitBtn2, BitBtn10, BitBtn12, BitBtn24})
        w->setEnabled(false);
}

}  // namespace tuner
