// The fleet's own rules: identifiers counted and given back, the settings
// text of each station, the record file and the summary table.

#include "programmer/transfer_plans.h"
#include "support/test_env.h"

#include "programmer/fleet/fleet_identifiers.h"
#include "programmer/fleet/fleet_serials.h"
#include "programmer/fleet/fleet_summary.h"
#include "programmer/plan/general_settings.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace transfer_test;

// Starting at 0098 with 0099 marked as used, the takes run 0098, 0100, 0101. Once 0100 is given
// back it goes out before the count moves on, and the next take is 0102, so the give-back neither
// rewinds the count nor hands out 0101 twice.
TEST(FleetIdentifiers, CountUpSkipTakenAndTakeBackWhatFailed) {
    auto ids = FleetIdentifiers::startingAt(QStringLiteral("0098"));
    ASSERT_TRUE(ids.ok());
    ids->markUsed(QStringLiteral("0099"));
    ids->markUsed(QStringLiteral("12AB"));  // not a number of the count: ignored
    EXPECT_EQ(*ids->take(), QStringLiteral("0098"));
    EXPECT_EQ(*ids->take(), QStringLiteral("0100"));
    EXPECT_EQ(*ids->take(), QStringLiteral("0101"));
    ids->giveBack(QStringLiteral("0100"));
    EXPECT_EQ(*ids->take(), QStringLiteral("0100")) << "a failed station's number goes to the next one";
    EXPECT_EQ(*ids->take(), QStringLiteral("0102"));

    // The top of the range: 9999 is still handed out, and the take after it fails with a reason
    // instead of wrapping to 0000 or growing to five digits.
    auto last = FleetIdentifiers::startingAt(QStringLiteral("9999"));
    ASSERT_TRUE(last.ok());
    EXPECT_EQ(*last->take(), QStringLiteral("9999"));
    const Result<QString> none = last->take();
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().contains(QStringLiteral("больше нет")));

    // Four ASCII digits from 0001 on: not 0000, no other script's digits, no
    // line break after them.
    for (const char* bad : {"", "1", "00001", "12AB", "00 1", "-001", "0000", "٠٠٠١", "0001\n"})
        EXPECT_FALSE(FleetIdentifiers::startingAt(QString::fromUtf8(bad)).ok()) << bad;
}

// The identifier passes through two steps here: settingsWithIdentifier puts it into the text, and
// RunDataCheck turns that text into the image. The image's number is therefore looked at only
// after the check has run.
TEST(FleetIdentifiers, TheSettingsTextGetsTheIdentifierAndTheCheckEncodesIt) {
    ProgrammerState plan = checkedPlan(3);
    QStringList settings = plan.generalSettings;
    // The extra line moves the lines below it down by one and must itself come through the
    // replacement unchanged.
    settings.insert(1, QStringLiteral("; a note of the workshop"));
    // The key is rewritten with leading spaces, other letter case and spaces around the equals
    // sign, and must still be found as the same key. The plan has to hold the exact line
    // Id_номер=0001 beforehand, or indexOf gives -1 and there is nothing to replace.
    settings.replace(settings.indexOf(QStringLiteral("Id_номер=0001")), QStringLiteral("  id_НОМЕР = 0001"));
    plan.generalSettings = settingsWithIdentifier(settings, QStringLiteral("0427"));
    EXPECT_EQ(plan.generalSettings.size(), settings.size()) << "replaced in place";
    EXPECT_EQ(plan.generalSettings[1], settings[1]);
    EXPECT_TRUE(RunDataCheck(plan, {true}).passed);
    // The image holds one decimal digit in each four bits, so the text 0427 becomes hexadecimal
    // 0x0427, which is 1063 as a plain number, and not 427.
    EXPECT_EQ(plan.image.IdNumber, 0x0427);

    // A text without the identifier line gets one added, unlike the serial number below, which is
    // replaced only where its line already stands.
    const QStringList noId{QStringLiteral("[Общие установки]"), QStringLiteral("Тон1=700")};
    EXPECT_TRUE(
        settingsWithIdentifier(noId, QStringLiteral("0005")).contains(QStringLiteral("Id_номер=0005")));

    const QStringList read{QStringLiteral("[Общие установки]"), QStringLiteral("Серийный номер=100000"),
                           QStringLiteral("Id_номер=0001")};
    EXPECT_EQ(settingsWithSerial(read, QStringLiteral("170001"))[1], QStringLiteral("Серийный номер=170001"));
    EXPECT_EQ(settingsWithSerial(settingsTemplate(), QStringLiteral("170001")), settingsTemplate())
        << "a text without the line gets none";
}

// The two appends share one file: the first creates it with the header line, the second adds its
// row and no second header.
TEST(FleetSerials, AppendsQuotedFieldsAndReadsTheIdentifiersBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fleet.csv"));
    ASSERT_TRUE(recordedIdentifiers(path).ok());
    EXPECT_TRUE(recordedIdentifiers(path)->isEmpty()) << "no file yet: nothing recorded";
    // The plan path holds a comma and quotes, so the field is written in quotes with each inner
    // quote doubled; the plain fields stay bare.
    ASSERT_TRUE(
        appendSerialRecord(path, {"170001", "0001", "2026-12-24 05:00:00", "1", "/plans/taxi, \"north\".ini"})
            .ok());
    ASSERT_TRUE(
        appendSerialRecord(path, {"170002", "0002", "2026-12-24 05:00:01", "/dev/ttyUSB3", "p.ini"}).ok());
    // The file is opened without text mode, so the comparison sees the line ends exactly as they
    // were written.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              fleetSerialsHeader() +
                  QStringLiteral("\n170001,0001,2026-12-24 05:00:00,1,\"/plans/taxi, \"\"north\"\".ini\"\n"
                                 "170002,0002,2026-12-24 05:00:01,/dev/ttyUSB3,p.ini\n"));
    EXPECT_EQ(*recordedIdentifiers(path), (QStringList{"0001", "0002"}));
}

// A path may hold a line break; the record keeps it in its quotes and the
// file still reads, line numbers counted as the file has them.
TEST(FleetSerials, AFieldWithALineBreakStaysOneRecord) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fleet.csv"));
    // One record has a bare line feed in its port field, the next a carriage return and line feed
    // in its plan path. Both must come back as one record each, with the identifier still in the
    // second field.
    ASSERT_TRUE(
        appendSerialRecord(path, {"170001", "0001", "2026-12-24 05:00:00", "/dev/tty\nUSB0", "p.ini"}).ok());
    ASSERT_TRUE(
        appendSerialRecord(path, {"170002", "0002", "2026-12-24 05:00:01", "1", "планы\r\nT17K.ini"}).ok());
    const Result<QStringList> ids = recordedIdentifiers(path);
    ASSERT_TRUE(ids.ok()) << ids.error().toStdString();
    EXPECT_EQ(*ids, (QStringList{"0001", "0002"}));

    const QByteArray broken = fleetSerialsHeader().toUtf8() + "\n170001,0001,t,\"a\nb\",p.ini\n170002,0002\n";
    const Result<QStringList> refused = recordedIdentifiers(broken, path);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("строка 4"))) << refused.error().toStdString();

    // A quote left open would swallow every record appended after it.
    const QByteArray open = fleetSerialsHeader().toUtf8() + "\n170001,0001,t,\"/dev/ttyUSB0,p.ini\n";
    const Result<QStringList> swallowing =
        recordedIdentifiers(withSerialRecord(open, {"170002", "0002", "t", "1", "p"}), path);
    ASSERT_FALSE(swallowing.ok());
    EXPECT_TRUE(swallowing.error().contains(QStringLiteral("строка 2"))) << swallowing.error().toStdString();
}

// Three rows cover the layouts: a short port that was written, a station that failed, and a port
// too long for its column. The first and third share one result, so they differ only in how the
// port is laid out.
TEST(FleetSummary, OneAlignedRowAStationTheLongPartsOnLinesOfTheirOwn) {
    FleetStationEnd good;
    good.identifier = QStringLiteral("0001");
    good.seconds = 61.24;
    good.outcome.ok = good.outcome.written = true;
    good.outcome.serial = QStringLiteral("170001");
    good.outcome.backupPath = QStringLiteral("/b/170001 2026-12-24 05-00-00.ini");
    good.outcome.verify = VerifyEnd::Passed;
    // Serial, time and verify result keep their defaults, which the table shows as a dash, 0,0 с
    // and a dash.
    FleetStationEnd silent;
    silent.identifier = QStringLiteral("0002");
    // The failure is too long for one line. In the table it breaks between its two sentences, and
    // the second is indented to start under the first.
    silent.outcome.failure = QStringLiteral(
        "Копия станции не прочитана, запись не начата: станция не отвечает. Нет ответа от станции на "
        "команду чтения (AK)");
    // At 45 characters this port must not widen the column for the others. The column stays 14
    // wide, the 12 characters of /dev/ttyUSB3 and two spaces, and the rest of this row starts at
    // that same offset on the next line.
    const QString longPort = QStringLiteral("/home/technician/stations/bench-4/ttyUSB-left");
    const QStringList table = fleetSummaryTable({fleetSummaryRow(good, QStringLiteral("COM1")),
                                                 fleetSummaryRow(silent, QStringLiteral("/dev/ttyUSB3")),
                                                 fleetSummaryRow(good, longPort)});
    const QStringList expected{
        QStringLiteral("Порт          Серийный номер  Id_номер  Проверка   Время   Итог"),
        QStringLiteral("COM1          170001          0001      совпадает  61,2 с  записано"),
        QStringLiteral("      копия: /b/170001 2026-12-24 05-00-00.ini"),
        QStringLiteral("/dev/ttyUSB3  —               0002      —          0,0 с"),
        QStringLiteral("      итог: Копия станции не прочитана, запись не начата: станция не отвечает."),
        QStringLiteral("            Нет ответа от станции на команду чтения (AK)"),
        longPort,
        QStringLiteral("              170001          0001      совпадает  61,2 с  записано"),
        QStringLiteral("      копия: /b/170001 2026-12-24 05-00-00.ini"),
    };
    // The lines are joined before comparing, so a failure prints the whole table with its
    // alignment.
    EXPECT_EQ(table.join('\n').toStdString(), expected.join('\n').toStdString());
    // Every line keeps to 80 characters except a port standing alone, since a path is not broken.
    for (const QString& line : table) {
        if (line != longPort) {
            EXPECT_LE(line.size(), 80) << line.toStdString();
        }
    }
}
