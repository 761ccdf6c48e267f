// The report session as the window uses it: the open dialog, refusals that name
// what is missing, and a report file that is never left half-written.

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "support/recording_dialogs.h"
#include "tuner/report_fixture.h"
#include "support/test_env.h"
#include "tuner/report/report_session.h"
#include "common/office_conversion.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace tuner;
using namespace report_test;

TEST(ReportSession, OpenDialogOffersBothFormatsAndACancelChangesNothing) {
    ScopedConfigFolder config;
    RecordingDialogs dialogs;
    ReportSession session(dialogs);
    // An empty optional is the answer of a user who cancels the dialog.
    dialogs.fileAnswers.push_back(std::nullopt);
    EXPECT_FALSE(session.chooseAndOpen());
    EXPECT_FALSE(session.hasReport());
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].filter, QStringLiteral("Файлы(*.xls *.xlsx)"));
    EXPECT_EQ(dialogs.fileRequests[0].folder, QDir::homePath());
    {
        // Qt's own dialog shows the one entry as it reads and filters by both patterns.
        testApplication();
        QFileDialog shown;
        // The child looked up below belongs to Qt's widget dialog; a native dialog has no such
        // combo box to find.
        shown.setOption(QFileDialog::DontUseNativeDialog);
        shown.setNameFilter(dialogs.fileRequests[0].filter);
        const auto* types = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        // Both patterns sit in one pair of brackets, so they make a single entry. Two entries
        // would need the ";;" separator.
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), QStringLiteral("Файлы(*.xls *.xlsx)"));
        EXPECT_EQ(shown.selectedNameFilter(), QStringLiteral("Файлы(*.xls *.xlsx)"));
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Counted after decoding, in characters: in UTF-8 each Cyrillic letter takes two bytes, so the
    // byte length would be larger.
    EXPECT_EQ(QString::fromUtf8(kReportOpenedText).size(), 11);
}

TEST(ReportSession, WriteWithoutAReportIsRefused) {
    RecordingDialogs dialogs;
    ReportSession session(dialogs);
    // No file was chosen or opened in this session, so the write has no target and must end with
    // one message.
    EXPECT_FALSE(session.writeSeries(SeriesValues{}));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

struct OpenCase {
    const char* name;
    const char* content;  // file written before opening; nullptr: no file
    const char* suffix;
};

class ReportSessionBadFile : public ::testing::TestWithParam<OpenCase> {};

TEST_P(ReportSessionBadFile, IsRefusedWithAReason) {
    ScopedConfigFolder config;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.") + QString::fromLatin1(GetParam().suffix));
    if (GetParam().content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().content);
    }
    RecordingDialogs dialogs;
    // Without an installed program the bare name is passed, so the cases still run. The expected
    // start of the message is the same whether the program is absent or rejects the file.
    ReportSession session(dialogs, officeProgram().isEmpty() ? QStringLiteral("soffice") : officeProgram());
    dialogs.fileAnswers.push_back(path);
    EXPECT_FALSE(session.chooseAndOpen());
    EXPECT_FALSE(session.hasReport());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().startsWith(QStringLiteral("Не удалось открыть отчет «отчет.")))
        << dialogs.lastMessage().toStdString();
    if (GetParam().content) {
        // A refused file keeps its bytes, also when it went as far as a conversion attempt.
        EXPECT_EQ(fileBytes(path), QByteArray(GetParam().content));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportSessionBadFile,
                         ::testing::Values(OpenCase{"MissingXlsx", nullptr, "xlsx"},
                                           OpenCase{"NotAZip", "это не книга", "xlsx"},
                                           OpenCase{"OtherSuffix", "a;b", "csv"},
                                           OpenCase{"TextAsXls", "Конец теста\n", "xls"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportSession, MissingSpreadsheetProgramIsNamedForXls) {
    if (officeProgram().isEmpty()) GTEST_SKIP() << kNoOfficeHint;
    ScopedConfigFolder config;
    QTemporaryDir dir;
    // The real program is needed to produce this .xls, which is why the test is skipped without
    // it, although the sessions below are given a path that leads nowhere.
    const QString path = makeReport(dir.path(), QStringLiteral("xls"), true);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray before = fileBytes(path);
    // The folder in this path is never created inside the fresh temporary folder, so the program
    // cannot exist there.
    const QString missing = dir.filePath(QStringLiteral("нет/soffice"));

    // Once given directly, once through the options file.
    IniDocument options;
    options.writeString(QStringLiteral("All"), QStringLiteral("SpreadsheetProgram"), missing);
    // Saved before the loop because the second round passes an empty name and has to get the path
    // from these options.
    ASSERT_TRUE(saveIniFile(configFilePath(QString::fromLatin1(kOptionsFileName)), options).ok());
    for (const QString& given : {missing, QString()}) {
        RecordingDialogs dialogs;
        ReportSession session(dialogs, given);
        EXPECT_FALSE(session.openReport(path));
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString text = dialogs.lastMessage();
        EXPECT_TRUE(text.contains(QStringLiteral("Не найдена программа"))) << text.toStdString();
        EXPECT_TRUE(text.contains(missing)) << text.toStdString();
        // The option's name is expected in both rounds, so the user learns where to set the path
        // even when it was passed directly.
        EXPECT_TRUE(text.contains(QStringLiteral("SpreadsheetProgram"))) << text.toStdString();
    }
    EXPECT_EQ(fileBytes(path), before);
}

TEST(ReportSession, FailedConversionBackLeavesTheXlsAsItWas) {
    if (officeProgram().isEmpty()) GTEST_SKIP() << kNoOfficeHint;
    ScopedConfigFolder config;
    QTemporaryDir dir;
    const QString path = makeReport(dir.path(), QStringLiteral("xls"), true);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray before = fileBytes(path);

    // A stand-in program that converts in (by the real one) but produces nothing
    // on the way back, ending with code 0 as LibreOffice does.
    const QString wrapper = dir.filePath(QStringLiteral("office.sh"));
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // "$*" joins the arguments into one string for the pattern match; the conversion back is
    // recognised by "MS Excel 97" in it. Any other call reaches the real program with its
    // arguments intact through "$@".
    script.write(QStringLiteral("#!/bin/sh\ncase \"$*\" in *\"MS Excel 97\"*) exit 0;; esac\nexec \"%1\" \"$@\"\n")
                     .arg(officeProgram())
                     .toUtf8());
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    // A file created by QFile has no execute permission, so without this the program could not be
    // started.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    RecordingDialogs dialogs;
    ReportSession session(dialogs, wrapper);
    ASSERT_TRUE(session.openReport(path)) << dialogs.lastMessage().toStdString();
    // Exit code 0 alone must not count as success: the session has to notice that no file came
    // out.
    EXPECT_FALSE(session.writeSeries(SeriesValues{}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("не записан"))) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(fileBytes(path), before);
    // The pattern matches .xls and .xlsx alike, so an intermediate workbook left beside the report
    // would raise the count above 1. The script's own name does not match.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.xls*")}, QDir::Files).size(), 1) << "no leftovers";
}

namespace {

// Running, neither gone nor a zombie waiting to be reaped.
bool processRunning(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray fields = stat.readAll();
    // The line reads "pid (name) state ...", and the name may itself contain spaces or brackets,
    // so the last ")" is the reliable mark. In "42 (sleep) S 1" it is at index 9 and the state
    // letter at 9 + 2 = 11.
    const qsizetype close = fields.lastIndexOf(')');
    // Without a ")" the index is -1 and the process counts as not running.
    return close > 0 && fields.mid(close + 2, 1) != "Z";
}

}  // namespace

// A spreadsheet program that hangs is ended after the time-out, together with
// the process it handed the work to (as soffice hands it to soffice.bin).
TEST(ReportSession, HungConversionIsEndedWithTheProcessesItStarted) {
    // Without /proc the helper would report every process as gone, and the test would pass without
    // checking anything.
    if (!QFile::exists(QStringLiteral("/proc/self/stat"))) GTEST_SKIP() << "needs /proc";
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("worker.pid"));
    const QString program = dir.filePath(QStringLiteral("hanging-office.sh"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell starts the sleep in the background, records its id from $! and then waits, so both
    // processes are alive when the time-out comes. Ending the shell alone would leave the sleep
    // running.
    script.write(QStringLiteral("#!/bin/sh\nsleep 300 &\necho $! > '%1'\nwait\n").arg(pidFile).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString input = dir.filePath(QStringLiteral("отчет.xls"));
    // Opening for writing creates the empty file, and the temporary object closes it at once. The
    // script never reads it; it just has to exist.
    QFile(input).open(QIODevice::WriteOnly);

    // The script by itself would not return before its 300 seconds of sleep are over, so an early
    // failure comes from the time-out.
    const Result<QString> converted = convertWorkbook(program, input, QStringLiteral("xlsx"), dir.path(), 1500);
    EXPECT_FALSE(converted.ok());
    EXPECT_TRUE(converted.error().contains(QStringLiteral("не ответила"))) << converted.error().toStdString();
    // The id is followed by the newline of echo, which trimmed() removes. An empty text would turn
    // into process id 0, hence the assertion before the conversion.
    const QByteArray pidText = fileBytes(pidFile).trimmed();
    ASSERT_FALSE(pidText.isEmpty()) << "the stand-in did not start its worker";
    const qint64 worker = pidText.toLongLong();
    (void)QTest::qWaitFor([&] { return !processRunning(worker); }, 30000);
    // Ending a process takes a moment, so the wait above polls for up to 30 seconds. That is well
    // below the 300 seconds of sleep, so a worker that merely finished by itself cannot make this
    // pass.
    EXPECT_FALSE(processRunning(worker)) << "the worker " << worker << " was left running";
    // Clean-up for the failing case, so that the sleep does not outlive the test run.
    if (processRunning(worker)) QProcess::execute(QStringLiteral("kill"), {QString::number(worker)});
}
