/*
 * Runs the data check on a small plan that passes and on variations of it, and compares the
 * message, the beep, the flags and the bytes of the resulting image. Most tests take a fresh plan
 * from passingState, apply an Edit made by key, cell or both, and call RunDataCheck, which writes
 * its results into the state it is given. The test of the rules' order instead keeps one broken
 * plan and mends it step by step, so each step there depends on those before it. Settings are
 * edited as "key=value" lines and channels as cell texts, the same forms the check reads.
 */
#include "programmer/editor/data_check.h"
#include "programmer/editor/picker_rules.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/programmer_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Makes failed comparisons print readable text. It has to stay outside the unnamed namespace: the
// test library finds it by the argument's type, and QString lives in the global namespace.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// A plan of three channels numbered 3, 5, 7 from the template, which passes.
ProgrammerState passingState() {
    ProgrammerState state;
    const auto ok = BuildChannelTable("3", "140000", "12,5", state.profile);
    state.table = ok->table;
    state.generalSettings = ok->settings;
    // Numbers 3, 5 and 7 differ from the row numbers 1, 2 and 3, so a message shows which of the
    // two it names.
    for (int i = 0; i < 3; ++i) state.table.rows[i][Column::Number] = QString::number(3 + 2 * i);
    // The template's special channel 1 no longer exists after the renumbering, and the check would
    // stop on it. It now points to channel 5, the second row.
    state.generalSettings.replaceInStrings(QStringLiteral("СК=1"), QStringLiteral("СК=5"));
    return state;
}

// Replaces the line of a key (or drops it when value is null).
void setKey(ProgrammerState& s, const QString& key, const QString& value) {
    // The first line whose text before "=" equals the key exactly is changed in place. A null
    // value removes the line, while an empty one leaves "key=", so a missing field and an empty
    // one can be tested apart.
    for (int i = 0; i < s.generalSettings.size(); ++i) {
        if (s.generalSettings[i].section('=', 0, 0) != key) continue;
        if (value.isNull())
            s.generalSettings.removeAt(i);
        else
            s.generalSettings[i] = key + '=' + value;
        return;
    }
    // A key that isn't there yet is added at the end. The test of the rules' order relies on this,
    // as it starts from a heading alone.
    s.generalSettings << key + '=' + value;
}

using Edit = std::function<void(ProgrammerState&)>;
// nullptr becomes a null string, which makes setKey drop the line, while "" stays an empty value.
// The function keeps the bare pointers, so they must outlive it, as string literals do.
Edit key(const char* k, const char* v) {
    return [=](ProgrammerState& s) { setKey(s, QString::fromUtf8(k), v ? QString::fromUtf8(v) : QString()); };
}
// row counts from 0: row 1 is the second line of the table, channel 5 in the passing plan.
Edit cell(int row, Column c, const char* v) {
    return [=](ProgrammerState& s) { s.table.rows[row][c] = QString::fromUtf8(v); };
}
// Runs a before b, which matters when both touch the same key, as when one drops a line and the
// other adds it in a different spelling.
Edit both(Edit a, Edit b) {
    return [=](ProgrammerState& s) { a(s), b(s); };
}

struct Fault {
    const char* name;
    Edit edit;
    QString message;
    bool beep = false;
};

// This message puts the row number after "канале", 2 for the second row, while those about a
// missing frequency give the channel number, 5 for the same row.
const QString kRange = QStringLiteral("Ошибка в канале №2 частотный диапазон 140-174 MГц");
const QString kGrid = QStringLiteral("Частота должна быть кратна 6,25кГц");
const QString kSpecial =
    QStringLiteral("Ошибка в номере спец. канала!!! В радиостанции нет такого номера канала");
QString flagMessage(const char* key) {
    return QStringLiteral("Вы не заполнили поле \"%1\" или ввели не тот символ. Вводимые символы  + или -")
        .arg(QString::fromUtf8(key));
}

TEST(DataCheck, EachRuleStopsWithItsMessage) {
    // Pairs of edits show which rule comes first. The search for the special channel reads numbers
    // from the top until one matches: with СК 7 it meets the "x" in row 2, and with СК 5 an empty
    // number in row 1 stops it. An empty number in row 3 is past the match, so it gets the message
    // of the number rule. Of the two grid faults, the one in the transmit frequency beeps.
    const Fault faults[] = {
        {"no header", [](ProgrammerState& s) { s.generalSettings.removeFirst(); },
         "Уровень яркости изм. 1-5"},
        {"brightness 6", key("Яркость диодов", "6"), "Уровень яркости изм. 1-5"},
        {"brightness hex", key("Яркость диодов", "0x3"), "Уровень яркости изм. 1-5"},
        {"brightness and volume", both(key("Яркость диодов", "0"), key("Громкость", "0")),
         "Уровень яркости изм. 1-5"},
        {"volume 17", key("Громкость", "17"), "Уровень громкости изм. 1-16"},
        {"volume text", key("Громкость", "восемь"), "Уровень громкости изм. 1-16"},
        {"key beep", key("Пик_кнопок", "*"), "Вводить в поле \"Пик_кнопок\" можно только + или -"},
        {"special 9", key("СК", "9"), kSpecial},
        {"special missing", key("СК", nullptr), kSpecial},
        {"special walks numbers", both(key("СК", "7"), cell(1, Column::Number, "x")),
         "'x' is not a valid integer value"},
        {"fv default", key("ФВ", nullptr), "Код поля \"ФВ\" должен быть двузначным"},
        {"fv 30", key("ФВ", "30"), "В поле \"ФВ\" введен неправильный код"},
        {"fv 03", key("ФВ", "03"), "В поле \"ФВ\" введен неправильный код"},
        {"fv letter", key("ФВ", "a1"), "'a' is not a valid integer value"},
        {"min volume 9", key("МинГромкость", "9"), "Минимальный уровень громкости изменякться от 0 до 8"},
        {"min volume above volume", both(key("МинГромкость", "8"), key("Громкость", "7")),
         "Громкость не д.б. меньше минимального уровня громкости"},
        {"dcs polarity", key("Код_DCS", "0"), "Вводить в поле \"Код_DCS\" можно только + или -"},
        {"scan flag missing", key("Ф_Скан", nullptr), flagMessage("Ф_Скан")},
        {"v flag", key("Ф_V", "да"), flagMessage("Ф_V")},
        {"vu flag empty", key("ВУ", ""), flagMessage("ВУ")},
        {"tone 699", key("Тон1", "699"), "Ошибка в Тон1 диапазон от 700Гц до 2550Гц"},
        {"tone 2551", key("Тон3", "2551"), "Ошибка в Тон3 диапазон от 700Гц до 2550Гц"},
        {"tone 10 missing", key("Тон10", nullptr), "Ошибка в Тон10 диапазон от 700Гц до 2550Гц"},
        {"id 3 symbols", key("Id_номер", "123"), "Id_Tон должен быть четырехзначным. Например: 0001"},
        {"number empty", cell(2, Column::Number, ""), "В строчке №3 введен неправильный номер канала"},
        {"special walk meets an empty number", cell(0, Column::Number, ""),
         "'' is not a valid integer value"},
        {"number 100", cell(2, Column::Number, "100"), "В строчке №3 введен неправильный номер канала"},
        {"number text", cell(2, Column::Number, "x7"), "'x7' is not a valid integer value"},
        {"rx empty", cell(1, Column::Rx, ""), "В канале №5 не введена частота приема"},
        {"tx empty", cell(1, Column::Tx, ""), "В канале №5 не введена частота передачи"},
        {"rx above", cell(1, Column::Rx, "174006,25"), kRange},
        {"tx below", cell(1, Column::Tx, "139993,75"), kRange},
        {"rx off grid", cell(1, Column::Rx, "140003"), kGrid, false},
        {"tx off grid beeps", cell(1, Column::Tx, "140003,00"), kGrid, true},
        {"rx not a number", cell(1, Column::Rx, "140.000"), "'140.000' is not a valid floating point value"},
        {"tone number text", cell(1, Column::ToneRx, ""), "'' is not a valid integer value"},
        {"squelch text", cell(1, Column::Squelch, "x"), "'x' is not a valid integer value"},
        {"p_min 4", cell(1, Column::PowerMin, "4"),
         "Не желательно использовать в минимальной мощности 4 уровень"},
        {"p_max 1", cell(1, Column::PowerMax, "1"),
         "Не желательно использовать в максимальной мощности 1 уровень"},
        {"time text", cell(1, Column::Time, "?"), "'?' is not a valid integer value"},
        {"unknown ctcss", cell(1, Column::CtcRx, "70,0"),
         "В строчке №2 в колонке \"CTC_Rx\" введено \"70,0\": такого значения нет в списке"},
        {"unknown dcs", both(cell(1, Column::DcsRx, "023"), cell(1, Column::DcsTx, "024")),
         "В строчке №2 в колонке \"DCS_Tx\" введено \"024\": такого значения нет в списке"},
        {"no rows", [](ProgrammerState& s) { s.table.rows.clear(); }, kSpecial},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        ProgrammerState state = passingState();
        // Set beforehand so that the last expectation shows a failed run clearing it, not merely
        // leaving it false.
        state.DataChecked = true;
        f.edit(state);
        const CheckOutcome out = RunDataCheck(state, {true, false, false, false, false, false});
        EXPECT_FALSE(out.passed);
        EXPECT_EQ(out.message, f.message);
        EXPECT_EQ(out.errorBeep, f.beep);
        EXPECT_FALSE(state.DataChecked);
    }
}

TEST(DataCheck, PassingPlanGivesTheReferenceImage) {
    ProgrammerState state = passingState();
    state.generalSettings.replaceInStrings(QStringLiteral("Id_номер=0001"), QStringLiteral("Id_номер=12#*"));
    state.table.rows[0][Column::Rx] = QStringLiteral("РЕТР_ПП");
    state.table.rows[1][Column::Time] = QStringLiteral("5");
    state.table.rows[1][Column::TxOff] = QStringLiteral("RSSI");
    state.table.rows[1][Column::Spacing] = QStringLiteral("12,5");
    state.table.rows[1].idTone = true;
    // One DCS code is enough to put the channel in DCS mode, even with no code for transmit.
    state.table.rows[2][Column::DcsRx] = QStringLiteral("023");
    state.table.rows[2][Column::CtcRx] = QStringLiteral("67,0");  // ignored in DCS mode
    state.table.rows[2][Column::ToneTx] = QStringLiteral("10");
    state.table.rows[2][Column::Tx] = QStringLiteral("РЕТР_ПР");
    state.table.rows[2].scan = false;
    state.table.rows[2].active = false;
    // A value other than the ticked one, so that the 2 expected below must come from the third
    // tick.
    state.ModuleType = 4;

    const CheckOutcome out = RunDataCheck(state, {false, false, true, false, false, false});
    ASSERT_TRUE(out.passed) << out.message.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("Все данные введены верно."));
    EXPECT_TRUE(state.DataChecked);
    EXPECT_EQ(state.ModuleType, 2);

    const StationImage& img = state.image;
    EXPECT_EQ(img.Brightness, 1);
    EXPECT_EQ(img.Volume, 8);
    EXPECT_EQ(img.ChannelCount, 3);
    EXPECT_EQ(img.KeyBeep, 200);
    // The row of channel 5 counted from 0, not the channel number itself.
    EXPECT_EQ(img.SpecialChannelIndex, 1);
    // Tones are stored in tens of hertz, so 1990 Hz is 199 and the upper limit of 2550 Hz is 255,
    // the largest value a byte holds.
    EXPECT_EQ(img.Tones, (std::array<std::uint8_t, 10>{70, 75, 100, 120, 140, 155, 170, 199, 210, 240}));
    EXPECT_EQ(img.IdNumber, 0x12EF);
    EXPECT_EQ(img.FvCode, 0);
    EXPECT_EQ(img.MinVolume, 0);
    // 200 is the byte for + and 100 the one for -, as the "dcs -" case in the next test shows.
    EXPECT_EQ(img.DcsPolarity, 200);
    EXPECT_EQ(img.FeatureFlags, 0x06);
    EXPECT_EQ(img.ModuleType, 2);
    EXPECT_EQ(img.BandCode, 0);
    // Volume 1, special channel 1, ФВ 2, МинГромкость 1, two tones below 1000 Hz
    // at 3 and eight at 4.
    EXPECT_EQ(state.SettingsDigitCount, 43);

    // After the first byte come the channel number, three bytes for receive and three for
    // transmit. A retranslator text in a frequency cell gives three zero bytes. One 6.25 kHz step
    // adds 4 to a frequency code, so the second and third channels, 12.5 kHz apart, end in 0x89
    // and 0x91. In the last record 8 comes from DCS "023", and the CTCSS "67,0" leaves no trace.
    const ChannelRecord expected[] = {
        {0xBE, 3, 0, 0, 0, 0x11, 0x5E, 0x01, 200, 200, 0, 0, 1, 1, 4, 0xDF, 0, 0},
        {0x7E, 5, 0x11, 0xCE, 0x89, 0x11, 0x5E, 0x09, 200, 200, 0, 0, 1, 1, 4, 0xF6, 5, 0},
        {0x90, 7, 0x11, 0xCE, 0x91, 0, 0, 0, 8, 200, 0, 10, 1, 1, 4, 0xEF, 0, 0},
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(img.Channels[i], expected[i]) << "record " << i;
    // The record after the last channel stays zero.
    EXPECT_EQ(img.Channels[3], ChannelRecord{});
}

TEST(DataCheck, ValuesAndCountersAlongTheWay) {
    struct Case {
        const char* name;
        Edit edit;
        std::function<void(const ProgrammerState&)> verify;
    };
    // Keys are matched without regard to case or blanks around them. The two digits of ФВ become
    // the two halves of a byte, so 24 gives 0x24, which is 36. A frequency a few hertz off the
    // grid passes, but its code is cut down to the step below: 140006,246 gets the code of 140000,
    // while 140006,254 gets that of 140006,25. Cases with an empty verify just have to pass.
    const Case cases[] = {
        {"brightness 3", key("Яркость диодов", "3"), [](auto& s) { EXPECT_EQ(s.image.Brightness, 11); }},
        {"volume 12 counts 2", key("Громкость", "12"), [](auto& s) { EXPECT_EQ(s.SettingsDigitCount, 44); }},
        {"lower-case key with blanks", both(key("Громкость", nullptr), key("громкость ", " 12")),
         [](auto& s) { EXPECT_EQ(s.image.Volume, 12); }},
        {"fv 24", key("ФВ", "24"), [](auto& s) { EXPECT_EQ(s.image.FvCode, 36); }},
        {"fv 45", key("ФВ", "45"), [](auto& s) { EXPECT_EQ(s.image.FvCode, 0x45); }},
        {"key beep missing", key("Пик_кнопок", nullptr), [](auto& s) { EXPECT_EQ(s.image.KeyBeep, 200); }},
        {"key beep -", key("Пик_кнопок", "-"), [](auto& s) { EXPECT_EQ(s.image.KeyBeep, 100); }},
        {"dcs -", key("Код_DCS", "-"), [](auto& s) { EXPECT_EQ(s.image.DcsPolarity, 100); }},
        {"tone rounding", both(key("Тон1", "705"), key("Тон2", "715")),
         [](auto& s) {
             // Halves round to the even number: 70.5 becomes 70 and 71.5 becomes 72.
             EXPECT_EQ(s.image.Tones[0], 70);
             EXPECT_EQ(s.image.Tones[1], 72);
         }},
        {"tone ends", both(key("Тон1", "700"), key("Тон2", "2550")),
         [](auto& s) { EXPECT_EQ(s.image.Tones[1], 255); }},
        {"P_1 not read", key("P_1", "7"), [](auto&) {}},
        {"rx 174000,00", cell(0, Column::Rx, "174000,00"), [](auto&) {}},
        {"rx 140006,246 codes as 140000", cell(0, Column::Rx, "140006,246"),
         [](auto& s) { EXPECT_EQ(s.image.Channels[0][4], 0x81); }},
        {"rx 140006,254 codes as 140006,25", cell(0, Column::Rx, "140006,254"),
         [](auto& s) { EXPECT_EQ(s.image.Channels[0][4], 0x85); }},
        {"rx 141000 in range", cell(0, Column::Rx, "141000"), [](auto&) {}},
        {"special at row 11",
         [](ProgrammerState& s) {
             // The nine added rows are copies of the first, so channel number 3 repeats, and the
             // check accepts that. The last row gets a number of its own for the search to find.
             s.table.rows.resize(12, s.table.rows[0]);
             s.table.rows[11][Column::Number] = QStringLiteral("42");
             setKey(s, QStringLiteral("СК"), QStringLiteral("42"));
         },
         [](auto& s) {
             EXPECT_EQ(s.image.SpecialChannelIndex, 11);
             // One more than the plain plan's 43, as the special channel now takes two digits.
             EXPECT_EQ(s.SettingsDigitCount, 44);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgrammerState state = passingState();
        c.edit(state);
        const CheckOutcome out = RunDataCheck(state, {});
        ASSERT_TRUE(out.passed) << out.message.toStdString();
        c.verify(state);
    }
}

// Everything wrong at once: each run stops at the earliest rule still broken;
// mending that one brings up the next, in the check's own order.
TEST(DataCheck, RulesComeInTheirOrder) {
    ProgrammerState state = passingState();
    // With the heading alone left, the keys are missing, and the mends below add them one at a
    // time.
    state.generalSettings = QStringList{QStringLiteral("[Общие установки]")};
    ChannelRow& row = state.table.rows[1];
    row[Column::CtcRx] = QStringLiteral("70,0");
    row[Column::ToneTx] = QStringLiteral("x");
    row[Column::Number] = QStringLiteral("100");
    row[Column::Rx] = QString();
    row[Column::Tx] = QString();
    row[Column::Squelch] = QStringLiteral("?");
    row[Column::PowerMin] = QStringLiteral("4");
    row[Column::PowerMax] = QStringLiteral("1");
    row[Column::Time] = QStringLiteral("t");

    struct Step {
        QString message;
        bool beep;
        Edit mend;
    };
    const QString grid = kGrid;
    // A step holds the message expected now and the edit that removes its cause. Some edits bring
    // in the next fault on purpose: ФВ 31 has two digits but is not an accepted code, and
    // МинГромкость 8 is in range but above the volume of 7.
    std::vector<Step> steps = {
        {"Уровень яркости изм. 1-5", false, key("Яркость диодов", "1")},
        {"Уровень громкости изм. 1-16", false, key("Громкость", "7")},
        {"Вводить в поле \"Пик_кнопок\" можно только + или -", false, key("Пик_кнопок", nullptr)},
        {kSpecial, false, key("СК", "7")},
        {"Код поля \"ФВ\" должен быть двузначным", false, key("ФВ", "31")},
        {"В поле \"ФВ\" введен неправильный код", false, key("ФВ", "45")},
        {"Минимальный уровень громкости изменякться от 0 до 8", false, key("МинГромкость", "8")},
        {"Громкость не д.б. меньше минимального уровня громкости", false, key("МинГромкость", "0")},
        {"Вводить в поле \"Код_DCS\" можно только + или -", false, key("Код_DCS", "-")},
        {flagMessage("Ф_Скан"), false, key("Ф_Скан", "-")},
        {flagMessage("Ф_V"), false, key("Ф_V", "+")},
        {flagMessage("ВУ"), false, key("ВУ", "+")},
    };
    // A missing Пик_кнопок counts as +, so it takes a wrong value to break its rule. Its mend
    // drops the line again.
    setKey(state, QStringLiteral("Пик_кнопок"), QStringLiteral("?"));
    setKey(state, QStringLiteral("Код_DCS"), QStringLiteral("?"));
    for (int n = 1; n <= 10; ++n) {
        // The edit holds its own copy of the key's bytes. Made with key, it would keep a pointer
        // into an array that is gone after this pass of the loop.
        const QByteArray k = QStringLiteral("Тон%1").arg(n).toUtf8();
        steps.push_back(
            {QStringLiteral("Ошибка в Тон%1 диапазон от 700Гц до 2550Гц").arg(n), false,
             [k](ProgrammerState& s) { setKey(s, QString::fromUtf8(k), QStringLiteral("1000")); }});
    }
    // Unlisted values and tone numbers are found before the channel number is looked at, and the
    // receive frequency passes through its rules before transmit. Rx goes from empty to below the
    // band, then off the grid, then to a good value. For the power levels the forbidden level
    // comes first, and text that is not a number is reported after it.
    const std::vector<Step> rest = {
        {"Id_Tон должен быть четырехзначным. Например: 0001", false, key("Id_номер", "0001")},
        {"В строчке №2 в колонке \"CTC_Rx\" введено \"70,0\": такого значения нет в списке", false,
         cell(1, Column::CtcRx, "Нет")},
        {"'x' is not a valid integer value", false, cell(1, Column::ToneTx, "3")},
        {"В строчке №2 введен неправильный номер канала", false, cell(1, Column::Number, "5")},
        {"В канале №5 не введена частота приема", false, cell(1, Column::Rx, "139993,75")},
        {kRange, false, cell(1, Column::Rx, "140003,125")},
        {grid, false, cell(1, Column::Rx, "140000")},
        {"В канале №5 не введена частота передачи", false, cell(1, Column::Tx, "174006,25")},
        {kRange, false, cell(1, Column::Tx, "173990")},
        {grid, true, cell(1, Column::Tx, "174000")},
        {"'?' is not a valid integer value", false, cell(1, Column::Squelch, "2")},
        {"Не желательно использовать в минимальной мощности 4 уровень", false,
         cell(1, Column::PowerMin, "p")},
        {"'p' is not a valid integer value", false, cell(1, Column::PowerMin, "1")},
        {"Не желательно использовать в максимальной мощности 1 уровень", false,
         cell(1, Column::PowerMax, "q")},
        {"'q' is not a valid integer value", false, cell(1, Column::PowerMax, "4")},
        {"'t' is not a valid integer value", false, cell(1, Column::Time, "15")},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());

    // The same state goes through the whole list, so a run that passes too early ends the test:
    // the later steps would mean nothing.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message.toStdString());
        const CheckOutcome out = RunDataCheck(state, {});
        ASSERT_FALSE(out.passed);
        EXPECT_EQ(out.message, step.message);
        EXPECT_EQ(out.errorBeep, step.beep);
        step.mend(state);
    }
    const CheckOutcome out = RunDataCheck(state, {});
    EXPECT_TRUE(out.passed) << out.message.toStdString();
    // The values are those the mends left behind, so the last run read the mended plan and not
    // something kept from an earlier run.
    EXPECT_EQ(state.image.FvCode, 0x45);
    EXPECT_EQ(state.image.DcsPolarity, 100);
    EXPECT_EQ(state.image.FeatureFlags, 0x14);
    EXPECT_EQ(state.image.Channels[1][record::TimeValue], 15);
}

TEST(DataCheck, AFailedRunLeavesZeroRecordsFromTheFaultOn) {
    ProgrammerState state = passingState();
    // The first run fills the three records, so zeros found after the second one show that it
    // cleared them.
    ASSERT_TRUE(RunDataCheck(state, {}).passed);
    state.table.rows[1][Column::PowerMax] = QStringLiteral("1");
    EXPECT_FALSE(RunDataCheck(state, {}).passed);
    EXPECT_EQ(state.image.Channels[0][record::ChannelNumber], 3);  // passed before the fault
    // P_max is the value at fault, so it was not stored. The third channel was not reached at all.
    EXPECT_EQ(state.image.Channels[1][record::PowerMax], 0);
    EXPECT_EQ(state.image.Channels[2], ChannelRecord{});
    EXPECT_FALSE(state.DataChecked);
}

TEST(DataCheck, ModuleTicksAndProfileChangesAfterwards) {
    ProgrammerState state = passingState();
    // A number none of the ticks below would give, so that staying unchanged can be told from
    // being set.
    state.ModuleType = 9;
    ASSERT_TRUE(RunDataCheck(state, {}).passed);
    EXPECT_EQ(state.ModuleType, 9);  // nothing ticked: unchanged
    // The type is the position of the tick counted from 0: ticks 1 and 5 are set, and 5 is what
    // remains.
    ASSERT_TRUE(RunDataCheck(state, {false, true, false, false, false, true}).passed);
    EXPECT_EQ(state.ModuleType, 5);  // the later item wins
    EXPECT_EQ(state.image.ModuleType, 5);

    const auto codes = state.image.Channels[0];
    // Changing the profile doesn't run the check again: the image keeps the band code and the
    // frequency codes of the last run, and the plan still counts as checked.
    ApplyProfileState(state, kProfile30to60);
    EXPECT_TRUE(state.DataChecked);
    EXPECT_EQ(state.image.BandCode, 0);
    EXPECT_EQ(state.image.Channels[0], codes);
}

// Plan files are edited by hand: a picker column's value outside its list is
// refused, never wrapped into another byte; everything a picker offers passes.
TEST(DataCheck, PickerColumnsTakeOnlyTheirListedValues) {
    struct Case {
        Column column;
        const char* text;
        const char* header;
    };
    // Most of these lie just outside their lists. Cut to a byte, 300 would become 44 and -1 would
    // become 255. They are numbers, so the message is the one about the list and not the one about
    // an invalid integer.
    const Case refused[] = {
        {Column::Squelch, "300", "ШП"},    {Column::Squelch, "0", "ШП"},     {Column::PowerMin, "-1", "P_min"},
        {Column::PowerMax, "5", "P_max"},  {Column::ToneRx, "11", "Тон_Rx"}, {Column::ToneTx, "0", "Тон_Tx"},
        {Column::Time, "16", "Время"},     {Column::Spacing, "20", "SW"},    {Column::TxOff, "Выкл", "Tx_Off"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.header) + "=" + c.text);
        ProgrammerState state = passingState();
        state.table.rows[1][c.column] = QString::fromUtf8(c.text);
        const CheckOutcome out = RunDataCheck(state, {});
        EXPECT_FALSE(out.passed);
        EXPECT_EQ(out.message, QStringLiteral("В строчке №2 в колонке \"%1\" введено \"%2\": такого значения нет в списке")
                                   .arg(QString::fromUtf8(c.header), QString::fromUtf8(c.text)));
    }
    const Column pickers[] = {Column::ToneRx, Column::ToneTx, Column::Squelch, Column::PowerMax,
                              Column::PowerMin, Column::Spacing, Column::Time, Column::TxOff};
    for (Column column : pickers) {
        const Picker picker = static_cast<Picker>(pickerNumberOfColumn(col(column)));
        for (const QString& item : fixedPickerItems(picker)) {
            // These two are in the pickers' lists, but the check refuses them with messages of its
            // own, so they are the exceptions to the rule tested here.
            if ((column == Column::PowerMin && item == "4") || (column == Column::PowerMax && item == "1")) continue;
            SCOPED_TRACE(item.toStdString());
            ProgrammerState state = passingState();
            state.table.rows[1][column] = item;
            // The second run happens just when the first has failed, to put its message into the
            // output.
            EXPECT_TRUE(RunDataCheck(state, {}).passed) << RunDataCheck(state, {}).message.toStdString();
        }
    }
}

TEST(DataCheck, IdSymbols) {
    // Hexadecimal letters count in either case, but E and F are entered as # and *. Written as
    // letters they give 0, as does an unknown symbol, so "E9F?" keeps just its 9 and becomes
    // 0x0900.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"0001", 0x0001}, {"12#*", 0x12EF}, {"abcd", 0xABCD}, {"ABCD", 0xABCD}, {"E9F?", 0x0900}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(idNumberFromText(QString::fromUtf8(text)), value) << text;
}

}  // namespace
