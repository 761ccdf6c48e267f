// t17k history SERIAL [--csv]: the records of one station from the built
// program, as a table and as CSV read back by Python's csv reader.

#include "history_fixture.h"
#include "tuning_window_fixture.h"

#include "ledger/ledger_sync.h"
#include "support/postgres_server.h"

#include "common/ini_document.h"
#include "support/t17k_run.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tuner;
using namespace tuner_test;

namespace {

// The CSV text as rows, read by Python's csv module.
QList<QStringList> readCsv(const QString& text) {
    QProcess py;
    // The script prints each parsed row with tabs between its fields, so a reader other than the
    // program under test undoes the quoting. This holds as long as no field contains a tab or a
    // line break.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv,sys\nfor row in csv.reader(sys.stdin): print('\\t'.join(row))")});
    py.write(text.toUtf8());
    // Closing the channel is the script's end of input; without it the reader would wait for more
    // rows until the 30 seconds ran out.
    py.closeWriteChannel();
    py.waitForFinished(30000);
    // A Python that does not start leaves an empty list, which the caller's row count check
    // catches. Empty fields inside a row are kept, so column numbers stay true.
    QList<QStringList> rows;
    for (const QString& line :
         QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

}  // namespace

TEST(HistoryCli, RecordsOfOneStationAsTableAndCsv) {
    ScopedConfigFolder config;
    // The seeds keep the records apart: value p is seed * 3 + p, so CORF (p = 19) is 22 in the
    // older record and 25 in the newer one.
    CalibrationRecord older = sampleHistoryRecord(QStringLiteral("1234AB"), 1, kHistoryReadAction);
    older.recordedAt = QStringLiteral("2026-01-01T08:00:00Z");
    older.bench = QStringLiteral("bench, north");  // a comma for the CSV quoting
    CalibrationRecord newer = sampleHistoryRecord(QStringLiteral("1234AB"), 2);
    newer.recordedAt = QStringLiteral("2026-02-01T08:00:00Z");
    {
        ledger::LedgerSync sync(ledger::readLedgerSettings());
        // The third record is another station's and must stay out of both outputs, which is why
        // the table has three lines: the heading and two records.
        for (const auto& r : {older, newer, sampleHistoryRecord(QStringLiteral("999999"), 3)})
            ASSERT_TRUE(sync.store(r));
    }

    // The serial number is typed in lower case here, though the records were stored under 1234AB;
    // the lookup has to find them all the same.
    const CliRun table = t17k({QStringLiteral("history"), QStringLiteral("1234ab")});
    ASSERT_EQ(table.code, 0) << table.err.toStdString();
    const QStringList lines = table.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Время (UTC)"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("CORF")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2026-02-01T08:00:00Z"))) << "newest first";
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Чтение")));
    EXPECT_EQ(lines[1].indexOf(QStringLiteral("Запись")), lines[0].indexOf(QStringLiteral("Действие")))
        << "columns line up";

    // Python's reader splits at commas unless told otherwise, so this output needs the comma form;
    // plain --csv separates with semicolons.
    const CliRun csv =
        t17k({QStringLiteral("history"), QStringLiteral("1234AB"), QStringLiteral("--csv-comma")});
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    const auto rows = readCsv(csv.out);
    ASSERT_EQ(rows.size(), 3);
    // Six columns describe the record and the 34 values follow, so value p stands in column 5 + p:
    // p = 1 in column 6, CORF with p = 19 in column 24.
    ASSERT_EQ(rows[0].size(), 6 + 34);
    EXPECT_EQ(rows[0][6], QStringLiteral("UNCH_ON140_146"));
    EXPECT_EQ(rows[0][6 + 18], QStringLiteral("CORF"));
    // Row 2 is the older record, after the heading and the newer one. Without quotes the comma in
    // the bench name would split it in two and move each later column by one.
    EXPECT_EQ(rows[2][1], QStringLiteral("bench, north"));
    EXPECT_EQ(rows[2][4], QStringLiteral("1234AB"));
    for (int p = 1; p <= 34; ++p) EXPECT_EQ(rows[2][5 + p].toInt(), parameterBlockOf(older)[p]) << p;

    // A station without records is an answer, not a failure: status 0, with the message on the
    // error stream.
    const CliRun none = t17k({QStringLiteral("history"), QStringLiteral("ABCDEF")});
    EXPECT_EQ(none.code, 0);
    EXPECT_TRUE(none.err.contains(QStringLiteral("Записей о станции ABCDEF нет")));
}

TEST(HistoryCli, UsageErrorsAndAServerThatIsAway) {
    ScopedConfigFolder config;
    // No serial number, two of them, and an unknown option: each gives status 2, apart from the 1
    // that a refused login or a missing driver gives.
    for (const QStringList& args :
         {QStringList{QStringLiteral("history")},
          QStringList{QStringLiteral("history"), QStringLiteral("1"), QStringLiteral("2")},
          QStringList{QStringLiteral("history"), QStringLiteral("1"), QStringLiteral("--xls")}}) {
        const CliRun r = t17k(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: t17k history SERIAL [--csv|--csv-comma|--json]")))
            << r.err.toStdString();
    }
    // PostgreSQL's client library takes a host that begins with a slash as the folder of a Unix
    // socket. This folder does not exist, so connecting fails without any network.
    writeOptionsFile(QStringLiteral("[History]\r\nDriver=QPSQL\r\nHost=") + config.root() +
                     QStringLiteral("/no-server\r\nDatabase=workshop\r\nUser=tech\r\n"));
    const CliRun away = t17k({QStringLiteral("history"), QStringLiteral("1234AB")});
    EXPECT_EQ(away.code, 0) << "what this bench keeps is still shown";
    EXPECT_TRUE(away.err.startsWith(QStringLiteral("История недоступна: "))) << away.err.toStdString();
    EXPECT_EQ(away.err.count(QStringLiteral("История недоступна")), 1);
}

TEST(HistoryCli, SemicolonsWithAByteOrderMarkAndJson) {
    ScopedConfigFolder config;
    const CalibrationRecord record = sampleHistoryRecord(QStringLiteral("1234AB"), 5);
    {
        ledger::LedgerSync sync(ledger::readLedgerSettings());
        ASSERT_TRUE(sync.store(record));
    }
    const CliRun csv =
        t17k({QStringLiteral("history"), QStringLiteral("1234AB"), QStringLiteral("--csv")});
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    // The mark is checked in the raw bytes; the heading check below expects the decoded text to
    // begin right after it.
    ASSERT_TRUE(csv.rawOut.startsWith("\xEF\xBB\xBF")) << "a byte order mark for a Russian spreadsheet";
    const QStringList lines = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Время (UTC);Стенд;Действие;"))) << lines[0].toStdString();
    // Splitting at each semicolon counts the fields correctly only while no field of the sample
    // record contains one.
    EXPECT_EQ(lines[1].split(QLatin1Char(';')).size(), 6 + 34);

    const CliRun json =
        t17k({QStringLiteral("history"), QStringLiteral("1234AB"), QStringLiteral("--json")});
    ASSERT_EQ(json.code, 0) << json.err.toStdString();
    // Python's parser shows that the output is valid JSON: an array of objects keyed by the column
    // headings. With seed 5, CORF is 5 * 3 + 19 = 34, so the expected line is "1 1234AB 34".
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import json,sys\nr=json.load(sys.stdin)\n"
                                                   "print(len(r), r[0]['Серийный номер'], r[0]['CORF'])")});
    py.write(json.out.toUtf8());
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("1 1234AB %1").arg(parameterBlockOf(record)[19]));
}

TEST(HistoryCli, ServerThatRefusesTheLoginIsStatusOneWithItsReason) {
    ScopedConfigFolder config;
    PostgresServer server;
    if (!server.ok()) GTEST_SKIP() << server.whyNot().toStdString();
    // The server runs and can be reached; only the role is wrong. That separates a refused login,
    // status 1, from a server that is away, status 0.
    writeOptionsFile(QString(server.optionsSection())
                         .replace(QStringLiteral("User=workshop"), QStringLiteral("User=nobody")));
    const CliRun refused = t17k({QStringLiteral("history"), QStringLiteral("1234AB")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("role \"nobody\" does not exist")))
        << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("Записей о станции"))) << "no records is not what it is";
}

TEST(HistoryCli, AMissingDriverIsStatusOneWithThePackageToInstall) {
    ScopedConfigFolder config;
    // With a driver present these options end in status 0, as the test of the absent server shows,
    // so the 1 expected below comes from the missing driver.
    writeOptionsFile(QStringLiteral("[History]\r\nDriver=QPSQL\r\nHost=") + config.root() +
                     QStringLiteral("/no-server\r\nDatabase=workshop\r\nUser=tech\r\n"));
    // The same program where Qt finds no database drivers.
    QTemporaryDir dir;
    // Qt reads qt.conf from the folder of the executable, so the program is copied to where such a
    // file affects no other test.
    const QString program = dir.filePath(QStringLiteral("t17k"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(T17K_PATH_T17K), program));
    QFile conf(dir.filePath(QStringLiteral("qt.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[Paths]\nPlugins=" + QFile::encodeName(dir.filePath(QStringLiteral("no-plugins"))) + "\n");
    conf.close();
    QProcess p;
    p.start(program, {QStringLiteral("history"), QStringLiteral("1234AB")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("нет драйвера QPSQL: установите пакет libqt6sql6-psql")))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("Записей о станции")));
}
