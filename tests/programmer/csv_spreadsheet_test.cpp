// The spreadsheet form of the channel table in a real spreadsheet: LibreOffice
// opens it as a sheet of the right cells, and what it saves comes back as the
// same channels.

#include "programmer/editor/data_check.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/plan_csv.h"
#include "programmer/plan/programmer_state.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QString kOffice = QStringLiteral("/usr/bin/soffice");
// ";" between fields, '"' around them, UTF-8, from line 1, Russian.
const QString kCsvOptions = QStringLiteral("59,34,76,1,,1049");

// Three channels at 140000, 140012,5 and 140025 kHz, changed so that the sheet has texts a
// spreadsheet turns into numbers ("67,0", "023") next to ones it must leave alone ("RSSI", "-").
ChannelTable sampleTable() {
    ChannelTable table = BuildChannelTable("3", "140000", "12,5", kProfile144to174)->table;
    table.rows[0][Column::CtcTx] = QStringLiteral("67,0");
    table.rows[1][Column::DcsRx] = QStringLiteral("023");
    table.rows[1][Column::DcsTx] = QStringLiteral("754");
    table.rows[1][Column::Spacing] = QStringLiteral("12,5");
    table.rows[1].scan = false;
    table.rows[2][Column::TxOff] = QStringLiteral("RSSI");
    table.rows[2][Column::Time] = QStringLiteral("15");
    table.rows[2].idTone = true;
    return table;
}

// The result goes to "out" under the source's base name. LibreOffice gets its own profile inside
// the temporary directory, so the user's profile stays untouched and an office already running
// can't take over the job.
bool convert(const QTemporaryDir& dir, const QString& source, const QString& target, QString* log) {
    QProcess office;
    office.start(kOffice, {"-env:UserInstallation=" +
                               QUrl::fromLocalFile(dir.filePath("lo-profile")).toString(QUrl::FullyEncoded),
                           "--headless", "--infilter=CSV:" + kCsvOptions, "--convert-to", target, "--outdir",
                           dir.filePath("out"), source});
    // The wait is up to four minutes and also gives false when the program didn't start. The exit
    // code means something just after a finished run, hence the order of the two conditions. The
    // log is filled either way.
    const bool done = office.waitForFinished(240000) && office.exitCode() == 0;
    *log = QString::fromUtf8(office.readAllStandardError() + office.readAllStandardOutput());
    return done;
}

}  // namespace

TEST(PlanCsvSpreadsheet, LibreOfficeOpensItAsASheetAndItsCsvComesBackAsTheSameChannels) {
    if (!QFile::exists(kOffice)) GTEST_SKIP() << "needs LibreOffice (scripts/setup.sh)";
    QTemporaryDir dir;
    const ChannelTable table = sampleTable();
    const QString csv = dir.filePath("plan.csv");
    {
        // The inner block closes the file, which writes out its buffer before LibreOffice opens
        // it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(planCsvBytes(table));
    }

    // The sheet: headers in row 1, numbers where the grid shows numbers.
    QString log;
    ASSERT_TRUE(convert(dir, csv, QStringLiteral("xlsx"), &log)) << log.toStdString();
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {"-c",
                  "import json,sys,openpyxl\n"
                  "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                  "print(json.dumps([[c.value for c in r] for r in ws.iter_rows()],ensure_ascii=False))",
                  dir.filePath("out/plan.xlsx")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QJsonArray sheet = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(sheet.size(), 4) << reader.readAllStandardError().toStdString();
    const QJsonArray header = sheet[0].toArray();
    ASSERT_EQ(header.size(), kColumnCount);
    EXPECT_EQ(header[0].toString(), "№ кан.");
    EXPECT_EQ(header[1].toString(), "Rx, кГц");
    EXPECT_EQ(header[9].toString(), "ШП");
    EXPECT_EQ(header[17].toString(), "Акт");
    const QJsonArray first = sheet[1].toArray(), second = sheet[2].toArray(), third = sheet[3].toArray();
    EXPECT_EQ(first[0].toDouble(), 1);
    EXPECT_EQ(second[1].toDouble(), 140012.5);  // a number, read with the decimal comma
    EXPECT_EQ(first[3].toString(), "Нет");
    EXPECT_EQ(first[4].toDouble(), 67);
    EXPECT_EQ(second[13].toDouble(), 12.5);
    EXPECT_EQ(second[12].toString(), "-");
    EXPECT_EQ(first[12].toString(), "+");
    EXPECT_EQ(third[15].toString(), "RSSI");
    EXPECT_EQ(third[16].toDouble(), 15);

    // Saved again as CSV by the spreadsheet ("67", "23", "140012.5") and
    // imported: "Контроль" makes the same channel records of it.
    ASSERT_TRUE(convert(dir, csv, "csv:Text - txt - csv (StarCalc):" + kCsvOptions, &log))
        << log.toStdString();
    QFile saved(dir.filePath("out/plan.csv"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const auto back = planTableFromCsv(saved.readAll());
    ASSERT_TRUE(back) << back.error().toStdString();
    EXPECT_TRUE(back.value().notes.isEmpty());

    // Cell texts may differ after the trip, such as "140012,5" and "140012.5", so the tables are
    // compared by the channel records the data check makes of them. A table that fails the check
    // is reported here as well.
    const auto recordsOf = [](const ChannelTable& t) {
        ProgrammerState state;
        state.generalSettings = settingsTemplate();
        state.table = t;
        const CheckOutcome outcome = RunDataCheck(state, {true, false, false, false, false, false});
        EXPECT_TRUE(outcome.passed) << outcome.message.toStdString();
        return state.image.Channels;
    };
    EXPECT_EQ(recordsOf(back.value().table), recordsOf(table));
}
