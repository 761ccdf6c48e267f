/*
 * Saves channel tables with their settings lines and compares the files byte for byte, then loads
 * files written line by line and checks the cells, flags and two type codes that come out. The
 * tests share no state: each gets a temporary folder of its own, and the helpers write
 * Windows-1251 lines into it, read raw bytes back, or load a plan and turn a load error into a
 * test failure. One three-row table with odd values in its second and third rows feeds the save,
 * round-trip, read-only and failed-save tests.
 */
#include "programmer/plan/plan_file.h"
#include "common/cp1251.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/general_settings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty array, so a comparison with non-empty expected bytes
// fails instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, not the calling test.
// The encoded line is dereferenced unchecked, so pass only characters that Windows-1251 has. The
// last line gets its CR LF too, and the file is closed when f goes out of scope.
void writeCp1251(const QString& path, const QStringList& lines) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QString& line : lines) f.write(*encodeCp1251(line) + "\r\n");
}

// ASSERT macros cannot be used in a function that returns a value, so an error is recorded with
// ADD_FAILURE and the caller goes on with an empty plan. Callers therefore assert the row count
// before they index rows.
ChannelPlan loaded(const QString& path) {
    auto result = loadPlanFile(path);
    if (!result) ADD_FAILURE() << result.error().toStdString();
    return result ? result.value() : ChannelPlan{};
}

// Three channels from 140000 in steps of 12,5 give 140000, 140012,5 and 140025. The changes then
// touch the second and third rows only, so the first keeps the plain values. The Rx of the third
// becomes a text that is no number, which has to pass through save and load as it stands.
ChannelTable threeChannels() {
    ChannelTable table = BuildChannelTable("3", "140000", "12,5", kProfile144to174)->table;
    table.rows[1][Column::CtcRx] = QStringLiteral("67,0");
    table.rows[1][Column::TxOff] = QStringLiteral("RSSI");
    table.rows[1].scan = false;
    table.rows[1].idTone = true;
    table.rows[2][Column::Rx] = QStringLiteral("РЕТР_ПП");
    table.rows[2].active = false;
    return table;
}

// GoogleTest builds a new fixture object for each test, so file names may repeat between tests.
// The folder goes away with the object.
class PlanFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

// The last two arguments are the band code and the module type, here 3 and 2, and they come out as
// "Тип=3" and "ТипВУ=2".
TEST_F(PlanFile, SaveWritesTheOriginalLayoutByteForByte) {
    const ChannelTable table = threeChannels();
    QStringList memo = settingsTemplate();
    memo << QStringLiteral("Заметка без ключа");  // any line is kept as it is
    ASSERT_TRUE(savePlanFile(path("p.ini"), table, memo, 3, 2).ok());

    // The memo, then the two type keys, then one section a channel, as the
    // profile functions of the original platform leave the file.
    QByteArray expected;
    // Takes UTF-8 text and appends it as Windows-1251 with CR LF, so the expected bytes are built
    // apart from the save code.
    const auto line = [&](const char* text) { expected += *encodeCp1251(QString::fromUtf8(text)) + "\r\n"; };
    for (const char* text : {"[Общие установки]",
                             "Id_номер=0001",
                             "Тон1=700",
                             "Тон2=750",
                             "Тон3=1000",
                             "Тон4=1200",
                             "Тон5=1400",
                             "Тон6=1550",
                             "Тон7=1700",
                             "Тон8=1989",
                             "Тон9=2100",
                             "Тон10=2400",
                             "P_1=5",
                             "P_2=10",
                             "P_3=25",
                             "P_4=40",
                             "Яркость диодов=1",
                             "Громкость=8",
                             "МинГромкость=0",
                             "Пик_кнопок=+",
                             "ФВ=00",
                             "Код_DCS=+",
                             "Ф_Скан=+",
                             "Ф_V=+",
                             "ВУ=-",
                             "СК=1",
                             "Заметка без ключа",
                             "Тип=3",
                             "ТипВУ=2"})
        line(text);
    // The arrays differ only in the third entry: the text was put into Rx alone, so Tx still holds
    // 140000 + 2 * 12,5 = 140025.
    const char* rx[] = {"140000", "140012,5", "РЕТР_ПП"};
    const char* tx[] = {"140000", "140012,5", "140025"};
    for (int r = 0; r < 3; ++r) {
        // Sections and channel numbers count from 1 while rows count from 0, so row 0 becomes
        // "[1]" with "Номер=1".
        line(QStringLiteral("[%1]").arg(r + 1).toUtf8().constData());
        line(QStringLiteral("Номер=%1").arg(r + 1).toUtf8().constData());
        line((QByteArray("Rx=") + rx[r]).constData());
        line((QByteArray("Tx=") + tx[r]).constData());
        line(r == 1 ? "CTCSS_Rx=67,0" : "CTCSS_Rx=Нет");
        for (const char* text : {"CTCSS_Tx=Нет", "DCS_Rx=Нет", "DCS_Tx=Нет", "Тон_Rx=Нет", "Тон_Tx=Нет",
                                 "ШП=1", "P_max=4", "P_min=1"})
            line(text);
        // The flags are written as lower-case "да" and "нет", unlike the capitalised "Нет" of an
        // unused tone cell. The load tells the two spellings apart, so the case matters here.
        line(r == 1 ? "Сканировать=нет" : "Сканировать=да");
        line("Sw=25");
        line(r == 1 ? "Id_Тон=да" : "Id_Тон=нет");
        line(r == 1 ? "Tx_Off=RSSI" : "Tx_Off=Норм");
        line("Время=Нет");
        line(r == 2 ? "Активен=нет" : "Активен=да");
    }
    EXPECT_EQ(readAll(path("p.ini")), expected);
}

// A key already in the general section is replaced on its own line, and the section name matches
// in any letter case. A key not yet there goes to the end of the section: "Тип=7" turns into
// "Тип=0" in place, while "ТипВУ=5" lands after "СК=1".
TEST_F(PlanFile, TypeKeysGoWhereTheProfileFunctionsPutThem) {
    const ChannelTable empty;
    ASSERT_TRUE(savePlanFile(path("a.ini"), empty, {"[общие установки]", "Тип=7", "СК=1"}, 0, 5).ok());
    EXPECT_EQ(readAll(path("a.ini")),
              QByteArray(*encodeCp1251(QStringLiteral("[общие установки]\r\nТип=0\r\nСК=1\r\nТипВУ=5\r\n"))));
    // Without a section line the memo's "Громкость=3" stays on top, and a new general section with
    // both keys is appended after it. The empty table adds no channel sections.
    ASSERT_TRUE(savePlanFile(path("b.ini"), empty, {"Громкость=3"}, 1, 0).ok());
    EXPECT_EQ(readAll(path("b.ini")), QByteArray(*encodeCp1251(QStringLiteral(
                                          "Громкость=3\r\n[Общие установки]\r\nТип=1\r\nТипВУ=0\r\n"))));
}

TEST_F(PlanFile, RoundTripKeepsCellsBoxesAndTypes) {
    const ChannelTable table = threeChannels();
    // The three passes save under one name, so each must replace the file of the pass before;
    // leftovers would show as a wrong band or row count.
    for (std::uint8_t band : {0, 1, 3}) {
        ASSERT_TRUE(savePlanFile(path("r.ini"), table, settingsTemplate(), band, 4).ok());
        const ChannelPlan plan = loaded(path("r.ini"));
        EXPECT_EQ(plan.bandCode, band);
        EXPECT_EQ(plan.moduleType, 4);
        EXPECT_EQ(plan.table.headers, planFileHeaders());
        // The heading is also compared as a literal, leading space included, because the check
        // against planFileHeaders() would follow a change made in that function.
        EXPECT_EQ(plan.table.headers[col(Column::Tx)], QStringLiteral(" Tx, кГЦ"));
        ASSERT_EQ(plan.table.rows.size(), 3u);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(plan.table.rows[r].cells, table.rows[r].cells);
            EXPECT_EQ(plan.table.rows[r].scan, table.rows[r].scan);
            EXPECT_EQ(plan.table.rows[r].idTone, table.rows[r].idTone);
            EXPECT_EQ(plan.table.rows[r].active, table.rows[r].active);
        }
        // The settings come back as the 27-line layout, with the load's
        // serial number default.
        QStringList expected = settingsTemplate();
        expected.insert(1, QStringLiteral("Серийный номер=100000"));
        EXPECT_EQ(plan.settingsLines, expected);
    }
}

// Covers the reading rules in one file: keys match in any letter case ("громкость", "номер"),
// blanks around "=" are ignored, an unknown key is dropped and missing keys get defaults.
TEST_F(PlanFile, LoadTakesDefaultsAndTheProfileFunctionRules) {
    writeCp1251(path("h.ini"), {
                                   "[Общие установки]",
                                   "громкость = 12",
                                   "Тон8=1989",
                                   "Тип=258",
                                   "ТипВУ=9",
                                   "Лишний ключ=1",
                                   "[1]",
                                   "Номер=1",
                                   "Rx=150000",
                                   "Сканировать=Нет",
                                   "Активен=",
                                   "Id_Тон=нет",
                                   "[2]",
                                   "номер=2",
                                   "Tx=150012,5",
                                   "Сканировать=да",
                                   "[4]",
                                   "Номер=4",
                               });
    const ChannelPlan plan = loaded(path("h.ini"));
    // 258 is 256 + 2, and the low 8 bits leave 2.
    EXPECT_EQ(plan.bandCode, 2);
    EXPECT_EQ(plan.moduleType, 9);
    // The lines are rebuilt in a fixed order, whatever the order in the file. The defaults are the
    // loader's own and not those of settingsTemplate(): a missing "Id_номер" gives 1000 where the
    // template has 0001, and a missing "Ф_Скан" gives "-" where the template has "+".
    EXPECT_EQ(plan.settingsLines, (QStringList{"[Общие установки]",
                                               "Серийный номер=100000",
                                               "Id_номер=1000",
                                               "Тон1=1000",
                                               "Тон2=1000",
                                               "Тон3=1000",
                                               "Тон4=1000",
                                               "Тон5=1000",
                                               "Тон6=1000",
                                               "Тон7=1000",
                                               "Тон8=1989",
                                               "Тон9=1000",
                                               "Тон10=1000",
                                               "P_1=1",
                                               "P_2=1",
                                               "P_3=1",
                                               "P_4=1",
                                               "Яркость диодов=1",
                                               "Громкость=12",
                                               "МинГромкость=1",
                                               "Пик_кнопок=+",
                                               "ФВ=00",
                                               "Код_DCS=+",
                                               "Ф_Скан=-",
                                               "Ф_V=-",
                                               "ВУ=-",
                                               "СК=1"}));
    ASSERT_EQ(plan.table.rows.size(), 2u);  // the gap at 3 ends the count
    const ChannelRow& first = plan.table.rows[0];
    // Only the exact lower-case "нет" clears a flag that has a key. An empty value therefore ticks
    // the box, while a missing key leaves it unticked.
    EXPECT_TRUE(first.scan);    // "Нет" is not "нет"
    EXPECT_TRUE(first.active);  // empty value
    EXPECT_FALSE(first.idTone);
    // Cells in column order for a section that gives only the number, Tx and the scan flag. Rx
    // falls back to 144000. The blanks at indexes 12, 14 and 17 belong to the box columns, whose
    // state is held in scan, idTone and active.
    const std::array<QString, kColumnCount> defaults2 = {"2",   "144000", "150012,5", "Нет",  "Нет", "Нет",
                                                         "Нет", "Нет",    "Нет",      "1",    "1",   "1",
                                                         "",    "25",     "",         "Норм", "Нет", ""};
    EXPECT_EQ(plan.table.rows[1].cells, defaults2);
    EXPECT_TRUE(plan.table.rows[1].scan);
    EXPECT_FALSE(plan.table.rows[1].active);  // missing key: unticked
    EXPECT_FALSE(plan.table.rows[1].idTone);
}

TEST_F(PlanFile, EdgesOfTheFile) {
    // No channel section: a plan of no rows, not an error.
    writeCp1251(path("none.ini"), {"[Общие установки]", "Тип=3", "[2]", "Номер=2"});
    // Channels are counted from section 1 upwards, so a lone "[2]" is never reached.
    const ChannelPlan empty = loaded(path("none.ini"));
    EXPECT_TRUE(empty.table.rows.empty());
    EXPECT_EQ(empty.bandCode, 3);
    EXPECT_EQ(empty.table.headers, planFileHeaders());

    // A missing general section: defaults, types 0.
    writeCp1251(path("bare.ini"), {"[1]", "Номер=1"});
    const ChannelPlan bare = loaded(path("bare.ini"));
    EXPECT_EQ(bare.bandCode, 0);
    // Index 17 follows the section line, the serial number, the id, ten tones and four powers: 1 +
    // 1 + 1 + 10 + 4 = 17. value() returns an empty string for a list that is too short, so the
    // check fails without a crash.
    EXPECT_EQ(bare.settingsLines.value(17), QStringLiteral("Яркость диодов=1"));
    ASSERT_EQ(bare.table.rows.size(), 1u);

    // "Тип" that is no integer counts as 0; -1 keeps its low 8 bits.
    writeCp1251(path("t.ini"), {"[Общие установки]", "Тип=abc", "ТипВУ=-1"});
    EXPECT_EQ(loaded(path("t.ini")).bandCode, 0);
    EXPECT_EQ(loaded(path("t.ini")).moduleType, 255);

    // Integers as the profile functions read them: decimal, or hexadecimal
    // after "0x"; the low 8 bits count.
    const std::pair<const char*, std::uint8_t> types[] = {{"258", 2},  {"0x103", 3}, {"0X0a", 10}, {" 3 ", 3},
                                                          {"3abc", 0}, {"$3", 0},    {"0x", 0},    {"", 0}};
    for (const auto& [text, band] : types) {
        writeCp1251(path("i.ini"), {"[Общие установки]", QStringLiteral("Тип=") + QString::fromUtf8(text)});
        EXPECT_EQ(loaded(path("i.ini")).bandCode, band) << text;
    }

    const auto missing = loadPlanFile(path("nothing-here.ini"));
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().isEmpty());
}

// Loading must need no write access to the file, so the loader may only open it for reading.
TEST_F(PlanFile, ReadOnlyFileIsAValidPlan) {
    ASSERT_TRUE(savePlanFile(path("ro.ini"), threeChannels(), settingsTemplate(), 0, 0).ok());
    QFile::setPermissions(path("ro.ini"), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(loaded(path("ro.ini")).table.rows.size(), 3u);
    // Windows does not delete a read-only file, so write access is given back before the temporary
    // folder is removed.
    QFile::setPermissions(path("ro.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Tests both sides of the limit: 99 sections load in full, and one more makes the load fail as a
// whole instead of cutting the list at 99.
TEST_F(PlanFile, MoreThanNinetyNineChannelsAreRefused) {
    QStringList lines{"[Общие установки]", "Тип=0"};
    for (int r = 1; r <= 99; ++r) lines << QStringLiteral("[%1]").arg(r) << QStringLiteral("Номер=%1").arg(r);
    writeCp1251(path("99.ini"), lines);
    EXPECT_EQ(loaded(path("99.ini")).table.rows.size(), 99u);

    lines << "[100]"
          << "Номер=100";
    writeCp1251(path("100.ini"), lines);
    const auto result = loadPlanFile(path("100.ini"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().contains(QStringLiteral("99")));
}

// The star makes the encoding fail, and by then the save must not have touched the existing file,
// so the bytes are compared before and after. The last check shows that a missing folder is
// reported as a failure and not created.
TEST_F(PlanFile, FailedSaveLeavesTheOldFileWhole) {
    ASSERT_TRUE(savePlanFile(path("keep.ini"), threeChannels(), settingsTemplate(), 0, 0).ok());
    const QByteArray before = readAll(path("keep.ini"));
    QStringList memo = settingsTemplate();
    memo << QStringLiteral("Заметка ★");  // no such character in Windows-1251
    const Result<> r = savePlanFile(path("keep.ini"), threeChannels(), memo, 0, 0);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error().isEmpty());
    EXPECT_EQ(readAll(path("keep.ini")), before);
    EXPECT_FALSE(savePlanFile(dir.filePath("no/such/folder/x.ini"), {}, settingsTemplate(), 0, 0).ok());
}

}  // namespace
