// t17k as scripts and newcomers use it: help that never acts, messages that
// say what is missing, COM1..COM7 as port numbers, diff by value, the
// protocol as PDF, control characters shown visibly, and every --json
// document read back by Python's json module.

#include "support/t17k_run.h"
#include "programmer/transfer_plans.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "programmer/plan/plan_file.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace transfer_test;

namespace {

// Gives each test a fresh configuration, a fresh folder and a saved plan of six channels with
// module type 2. The JSON test counts on both numbers. Members are built in the order written, so
// dir must stay above planPath, which is derived from it.
struct Scripting : ::testing::Test {
    ScopedConfigFolder config;
    QTemporaryDir dir;
    ProgrammerState plan = checkedPlan(6, kProfile144to174, 2);
    QString planPath = dir.filePath(QStringLiteral("plan.ini"));
    void SetUp() override {
        testApplication();
        ASSERT_TRUE(
            savePlanFile(planPath, plan.table, plan.generalSettings, plan.BandCode, plan.ModuleType).ok());
    }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // The plan with one change, saved under name.
    QString planWith(const char* name, const std::function<void(ProgrammerState&)>& change) const {
        // The change is made on a copy, so plan stays the reference that later comparisons in the
        // same test use.
        ProgrammerState s = plan;
        change(s);
        const QString path = file(name);
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot stand in
        // a function that returns a path.
        EXPECT_TRUE(savePlanFile(path, s.table, s.generalSettings, s.BandCode, s.ModuleType).ok());
        return path;
    }
};

// What Python's json module reads from the document: `expression` evaluated
// with the document as d, printed.
QString python(const QString& document, const QString& expression) {
    // The expression is pasted between the brackets of print, so a comma-separated list prints its
    // values with single spaces between them: d['status'], d['passed'] gives 0 True. The expected
    // texts in the tests are written in that form, with Python's True, False and None.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import json,sys\nd=json.load(sys.stdin)\nprint(") +
                                       expression + QStringLiteral(")")});
    p.write(document.toUtf8());
    // json.load reads to the end of its input. Without closing the channel the script would wait
    // for more until the time limit below.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) return QStringLiteral("(python did not end)");
    // Errors are appended to the output, so a document that does not parse shows Python's
    // traceback in the failed comparison instead of an empty text.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(p.readAllStandardError());
}

}  // namespace

TEST_F(Scripting, AHelpOptionAnywherePrintsHelpAndDoesNothingElse) {
    StationFixture station;
    ASSERT_TRUE(station.ok());
    // The cases mix complete commands that would otherwise act, a command without its plan, and
    // one with a missing file and an unknown option. Help has to win over all of these, wherever
    // it stands and however it is spelled. The first word of each case also names the usage text
    // expected.
    const QStringList cases[] = {
        {"write", planPath, "--port", station.link(), "--help-all"},
        {"check", "--help-all"},
        {"read", "--port", station.link(), "-o", file("read.ini"), "-h"},
        {"fleet", planPath, "--port", station.link(), "--help"},
        {"import", "missing.csv", "--bogus", "--help"},
        {"protocol", planPath, "-o", file("p.docx"), "-?"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = t17k(args);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("usage: t17k ") + args[0])) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // The station's log and the two output files show that nothing was done: a command that
    // printed help and then went on would leave a trace in one of them.
    EXPECT_TRUE(station->received().empty()) << "no byte went to the station";
    EXPECT_FALSE(QFile::exists(file("read.ini")));
    EXPECT_FALSE(QFile::exists(file("p.docx")));
}

TEST_F(Scripting, MessagesSayWhatIsMissingOrWrong) {
    QFile notAPlan(file("README.md"));
    ASSERT_TRUE(notAPlan.open(QIODevice::WriteOnly));
    // A readable file with no plan section in it, so the check has to explain more than the first
    // field it finds wrong.
    notAPlan.write("# Notes\nsome text\n");
    notAPlan.close();
    const struct {
        QStringList args;
        int code;
        const char* said;  // on stdout and stderr together
    } cases[] = {
        {{"check", file("README.md")}, 1, "нет ни одного раздела плана\nОшибка в номере спец. канала"},
        {{"write", planPath}, 2, "t17k write: не указан --port N|DEVICE"},
        {{"read"}, 2, "t17k read: не указан --port N|DEVICE"},
        {{"fleet", planPath}, 2, "t17k fleet: не указан --port N|DEVICE"},
        {{"protocol", planPath}, 2, "t17k protocol: не указан -o FILE.docx|FILE.pdf"},
        {{"check"}, 2, "t17k check: не указан аргумент PLAN.ini"},
        {{"diff", planPath, planPath, planPath}, 2, "лишний аргумент"},
        {{"check", planPath, "--bogus"}, 2, "Неизвестный параметр"},  // Qt's own words, in Russian
        {{"write", planPath, "--port", "COM9"}, 2, "--port takes 1..7 (COM1..COM7)"},
    };
    // Both streams are searched together because a refused plan is reported on stdout, as the
    // check after this loop shows, while usage errors may go to stderr.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = t17k(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(c.said)))
            << (run.out + run.err).toStdString();
    }
    const CliRun check = t17k({"check", file("README.md")});
    // The message names the file by the path that was given, not by its bare name.
    EXPECT_TRUE(check.out.startsWith(QStringLiteral("в файле ") + file("README.md") +
                                     QStringLiteral(" нет ни одного раздела плана")))
        << check.out.toStdString();
}

TEST_F(Scripting, ComNamesArePortNumbersInAnyCase) {
    StationFixture station;
    ASSERT_TRUE(station.ok());
    // Ties port number 2 to the virtual station's link, so COM2 in whatever case must lead to the
    // same device as 2.
    station.mapToPort(2);
    for (const char* name : {"COM2", "com2", "Com2"}) {
        SCOPED_TRACE(name);
        const CliRun doctor = t17k({"doctor", "--port", name});
        // The output names the device behind the port, which proves the name was resolved through
        // the mapping and not opened as a path called COM2.
        EXPECT_TRUE(doctor.out.contains(QStringLiteral("Проверка станции на ") + station.link()))
            << doctor.out.toStdString();
        // The name as typed must not come back in a doctor --port command printed for the user.
        EXPECT_FALSE(doctor.out.contains(QStringLiteral("doctor --port ") + QString::fromLatin1(name)));
        EXPECT_TRUE(doctor.out.contains(QStringLiteral("станция ответила"))) << doctor.out.toStdString();
    }
    // The names above were tried with doctor; this takes the lower-case one through a real write,
    // which the station counts as completed.
    const CliRun write = t17k({"write", planPath, "--port", "com2", "--no-backup"});
    EXPECT_EQ(write.code, 0) << write.err.toStdString();
    EXPECT_EQ(station->completedWrites(), 1);
}

TEST_F(Scripting, DiffComparesValuesAsTheCheckReadsThem) {
    // "150000" and "150000,00": one frequency written two ways.
    const auto morePlaces = [](QString& text) { text += text.contains(QLatin1Char(',')) ? "0" : ",00"; };
    const QString same = planWith("same.ini", [&](ProgrammerState& s) {
        morePlaces(s.table.rows[0][Column::Rx]);
        morePlaces(s.table.rows[1][Column::Tx]);
    });
    CliRun run = t17k({"diff", planPath, same});
    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("Планы совпадают."));

    // A different number this time, so the plans do differ and the exit code is 1, as with the
    // ordinary diff tool.
    const QString other = planWith(
        "other.ini", [](ProgrammerState& s) { s.table.rows[0][Column::Rx] = QStringLiteral("150012,50"); });
    run = t17k({"diff", planPath, other});
    EXPECT_EQ(run.code, 1);
    // The whole trimmed output is compared, so a second, unwanted difference would fail the test
    // too. Row 0 of the table is reported as channel 1.
    EXPECT_EQ(run.out.trimmed().toStdString(),
              (QStringLiteral("канал 1, Rx, кГц: ") + plan.table.rows[0][Column::Rx] +
               QStringLiteral(" → 150012,50"))
                  .toStdString());
}

TEST_F(Scripting, ControlCharactersFromAFileAreShownNotObeyed) {
    const QString hostile = planWith("hostile.ini", [](ProgrammerState& s) {
        // On a terminal the first two sequences move the cursor up a line and erase it, which
        // would let a plan wipe out what was printed before it. BEL and DEL cover control
        // characters outside such sequences.
        s.table.rows[1][Column::TxOff] = QStringLiteral("Норм\x1b[1A\x1b[2K\a\x7f");
    });
    for (const QStringList& args : {QStringList{"diff", planPath, hostile}, QStringList{"check", hostile},
                                    QStringList{"export", hostile, "--chirp", "-o", file("x.csv")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = t17k(args);
        const QString printed = run.out + run.err;
        EXPECT_FALSE(printed.contains(QChar(0x1b))) << "a raw escape reached the terminal";
        EXPECT_FALSE(printed.contains(QLatin1Char('\a')));
        // The export is not required to print the field, so for it the test asks just that no raw
        // ESC or BEL came out. The diff and the check must show the value with its controls
        // spelled as \x and two hex digits.
        if (args[0] != QLatin1String("export")) {
            EXPECT_TRUE(printed.contains(QStringLiteral("Норм\\x1b[1A\\x1b[2K\\x07\\x7f")))
                << printed.toStdString();
        }
    }
    // In JSON they are the JSON escapes, and the document still reads.
    const CliRun json = t17k({"check", hostile, "--json"});
    // JSON demands escapes for characters below 0x20 and leaves DEL free, so looking for 0x7f here
    // asks for more than a valid document needs.
    EXPECT_FALSE(json.out.contains(QChar(0x7f)) || json.out.contains(QChar(0x1b)));
    // The doubled backslashes leave \x1b for Python to decode in its own string literal. The
    // comparison is therefore between real control characters on both sides, and shows that the
    // JSON escapes give back the field's exact value.
    EXPECT_EQ(python(json.out, "d['status'], 'Норм\\x1b[1A\\x1b[2K\\x07\\x7f' in d['message']"),
              QStringLiteral("1 True"))
        << json.out.toStdString();
}

TEST_F(Scripting, ProtocolAsPdfThroughLibreOfficeAndOtherEndingsRefused) {
    // The refused ending is tested ahead of the skip below, so this part runs on machines without
    // LibreOffice too.
    const CliRun refused = t17k({"protocol", planPath, "-o", file("protocol.doc")});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral(".docx или .pdf"))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(file("protocol.doc")));
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "needs LibreOffice and pdftotext (scripts/setup.sh)";
    const CliRun made = t17k({"protocol", planPath, "--serial", "Т17К-00777", "-o", file("protocol.pdf")});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    QFile pdf(file("protocol.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF begins with these five bytes, whereas a docx is a zip archive and begins with PK.
    EXPECT_TRUE(pdf.read(5) == "%PDF-") << "a PDF, not a Word file named .pdf";
    QProcess text;
    // The dash sends the extracted text to stdout. Finding the serial number there shows that the
    // given value got through the conversion into the page text.
    text.start(QStringLiteral("pdftotext"), {file("protocol.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Т17К-00777")));
}

TEST_F(Scripting, EveryJsonDocumentReadsBackInPython) {
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "needs /usr/bin/python3";
    StationFixture station;
    ASSERT_TRUE(station.ok());
    // The station starts with the fixture's plan in its memory, so the read further down has known
    // values to be compared with.
    station->setMemory(memoryOf(plan.image));

    CliRun run = t17k({"check", planPath, "--json"});
    EXPECT_EQ(run.code, 0);
    // When the check passes there is no place to point at, so row and column are null in the
    // document and None in Python.
    EXPECT_EQ(python(run.out, "d['status'], d['passed'], d['message'], d['row'], d['column']"),
              QStringLiteral("0 True Все данные введены верно. None None"));

    // Row index 2 is reported as row 3, counted from 1, and the column comes by its name.
    const QString refused = planWith(
        "refused.ini", [](ProgrammerState& s) { s.table.rows[2][Column::TxOff] = QStringLiteral("XX"); });
    run = t17k({"check", refused, "--json"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(python(run.out, "d['status'], d['passed'], d['row'], d['column']"),
              QStringLiteral("1 False 3 Tx_Off"))
        << run.out.toStdString();

    const QString other = planWith(
        "other.ini", [](ProgrammerState& s) { s.table.rows[0][Column::Rx] = QStringLiteral("150012,50"); });
    run = t17k({"diff", planPath, other, "--json"});
    EXPECT_EQ(run.code, 1);
    // The list must hold exactly one entry. The channel is a text, '1', and not a number, and the
    // new value keeps the decimal comma it has in the plan.
    EXPECT_EQ(
        python(run.out,
               "d['status'], [(x['what'], x['channel'], x['column'], x['new']) for x in d['differences']]"),
        QStringLiteral("1 [('cell', '1', 'Rx, кГц', '150012,50')]"))
        << run.out.toStdString();

    // Empties the station's log, so that sent() below holds the bytes of this one read and can
    // serve as the dump to decode.
    station->clearLog();
    run = t17k({"read", "--port", station.link(), "--json"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The identifier is expected as hexadecimal padded to four digits, so 0x42 would read 0042.
    // The last item prints the type's name, because a flag sent as a text would still look
    // plausible when printed.
    EXPECT_EQ(python(run.out,
                     "d['status'], d['type'], d['module'], len(d['channels']), d['settings']['Id_номер'], "
                     "type(d['channels'][0]['Скан.']).__name__"),
              QStringLiteral("0 %1 2 6 %2 bool")
                  .arg(plan.BandCode)
                  .arg(QString::number(plan.image.IdNumber, 16).rightJustified(4, QLatin1Char('0'))))
        << run.out.toStdString();

    // The bytes the station sent for that read, decoded: the same document.
    const std::vector<std::uint8_t> sent = station->sent();
    QFile dump(file("read.bin"));
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write(reinterpret_cast<const char*>(sent.data()), static_cast<qint64>(sent.size()));
    dump.close();
    const CliRun decoded = t17k({"decode", file("read.bin"), "--json"});
    EXPECT_EQ(decoded.code, 0) << decoded.err.toStdString();
    // Parsed documents are compared, so spacing and the order of keys do not matter; a difference
    // in any value does.
    EXPECT_EQ(QJsonDocument::fromJson(decoded.out.toUtf8()), QJsonDocument::fromJson(run.out.toUtf8()))
        << decoded.out.toStdString();
    EXPECT_EQ(python(decoded.out, "d['status'], len(d['channels'])"), QStringLiteral("0 6"));

    run = t17k({"doctor", "--port", station.link(), "--json"});
    // Either status is accepted, so the test does not depend on the outcome of doctor's other
    // checks. What is fixed is that the station answered, that a device is named and that all
    // seven ports are listed.
    EXPECT_EQ(python(run.out,
                     "d['status'] in (0, 1), d['probe']['answered'], d['probe']['device'] != '', "
                     "len(d['ports'])"),
              QStringLiteral("True True True 7"))
        << run.out.toStdString();

    // No option asks for a backup or a verification, yet both must show up in the station's entry:
    // fleet does them by default. The first station gets the starting identifier itself, 0042.
    run = t17k({"fleet", planPath, "--port", station.link(), "--id-from", "0042", "--json"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(python(run.out,
                     "d['status'], d['written'], [(s['identifier'], s['verify'], s['outcome'], "
                     "s['backup'] is not None, s['seconds'] > 0) for s in d['stations']]"),
              QStringLiteral("0 1 [('0042', 'passed', 'written', True, True)]"))
        << run.out.toStdString();
}
