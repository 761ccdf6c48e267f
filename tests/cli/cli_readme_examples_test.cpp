// Every command line of the README's "Without the windows" section, run in
// order in a scratch folder against virtual stations, as a newcomer would
// type them: each ends with status 0 unless its comment names another.

#include "cli/report_maker.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

struct Example {
    QString line;  // as the README has it, continuations joined
    int status = 0;
    bool background = false;
};

// The indented lines of the section, a trailing "\" joining the next one.
std::vector<Example> readmeExamples() {
    QFile file(QStringLiteral(T17K_SOURCE_DIR "/README.md"));
    // An unreadable README gives an empty list, which the size check in the test turns into a
    // failure instead of a run over nothing.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("\n## Without the windows"));
    // The search starts one character after the section's own heading, or it would find that
    // heading again and give an empty section.
    const qsizetype to = text.indexOf(QStringLiteral("\n## "), from + 1);
    std::vector<Example> examples;
    QString pending;
    static const QRegularExpression status(QStringLiteral("\\(status (\\d+)\\)"));
    for (const QString& raw : text.mid(from, to - from).split(QLatin1Char('\n'))) {
        if (!raw.startsWith(QStringLiteral("    "))) continue;
        QString line = raw.trimmed();
        if (line.endsWith(QLatin1Char('\\'))) {
            // The backslash is cut and the part kept until a line without one completes the
            // command.
            pending += line.chopped(1) + QLatin1Char(' ');
            continue;
        }
        line = pending + line;
        pending.clear();
        Example e;
        // The spaces around "#" are part of the match, so a "#" inside a word stays in the
        // command. A note such as "# refused (status 2)" sets status to 2; without one it stays 0.
        const qsizetype comment = line.indexOf(QStringLiteral(" # "));
        const QString note = comment < 0 ? QString() : line.mid(comment);
        if (const auto m = status.match(note); m.hasMatch()) e.status = m.captured(1).toInt();
        e.line = (comment < 0 ? line : line.left(comment)).trimmed();
        // The "&" can be seen at the end only after the comment is cut. It is removed because the
        // test itself keeps the process in the background.
        e.background = e.line.endsWith(QLatin1Char('&'));
        if (e.background) e.line = e.line.chopped(1).trimmed();
        examples.push_back(e);
    }
    return examples;
}

}  // namespace

TEST(CliReadmeExamples, EveryLineOfWithoutTheWindowsRunsInOrder) {
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl";
    if (office().isEmpty()) GTEST_SKIP() << "needs LibreOffice (the .pdf protocol)";
    testApplication();
    const std::vector<Example> examples = readmeExamples();
    ASSERT_GE(examples.size(), 10u) << "the README's section has its examples";

    // The newcomer's home: an options file whose COM1 and COM2 lead to two
    // more stations, the tuning tool's Opros.txt and a tuning report.
    QTemporaryDir home, work;
    // The commands inherit this environment. With the XDG variables unset, the standard places
    // under HOME apply, so the settings of whoever runs the test are neither read nor changed.
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    const QString config = home.filePath(QStringLiteral(".config/sorvel-t17k"));
    ASSERT_TRUE(QDir().mkpath(config));
    StationFixture com1, com2;
    ASSERT_TRUE(com1.ok() && com2.ok());
    com1.mapToPort(1);
    com2.mapToPort(2);
    QFile opros(config + QStringLiteral("/Opros.txt"));
    ASSERT_TRUE(opros.open(QIODevice::WriteOnly));
    // Writes 34 lines, 7, 14 and so on up to 238, so the modulo never has to wrap.
    for (int p = 1; p <= 34; ++p) opros.write(QByteArray::number((p * 7) % 256) + "\r\n");
    opros.close();
    const QString report = makeReport(work.path(), QStringLiteral("xlsx"));
    ASSERT_FALSE(report.isEmpty());
    ASSERT_TRUE(QFile::rename(report, work.filePath(QStringLiteral("report.xlsx"))));

    // The README's fixed link path becomes one of this test's own.
    const QString link = work.filePath(QStringLiteral("station"));
    const auto own = [&](QString line) {
        line.replace(QStringLiteral("/tmp/station"), link);
        // Matches "build/" only at the start of the line or after a space, and \1 puts that space
        // back. A "build/" in the middle of a longer path is left alone.
        line.replace(QRegularExpression(QStringLiteral("(^| )build/")),
                     QStringLiteral("\\1") + QStringLiteral(T17K_BINARY_DIR "/"));
        line.replace(QStringLiteral(" docs/"), QStringLiteral(" " T17K_SOURCE_DIR "/docs/"));
        return line;
    };

    QProcess station;
    for (const Example& e : examples) {
        SCOPED_TRACE(e.line.toStdString());
        if (e.background) {
            station.setWorkingDirectory(work.path());
            // exec replaces the shell with the station, so terminate() at the end reaches the
            // station itself and not a shell in front of it.
            station.start(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("exec ") + own(e.line)});
            QElapsedTimer clock;
            // Later lines use the link, so the test waits up to 60 seconds for it. For a symlink,
            // exists() is true only once its target is there too.
            clock.start();
            while (!QFileInfo::exists(link) && clock.elapsed() < 60000) QThread::msleep(20);
            ASSERT_TRUE(QFileInfo::exists(link)) << "the station's link did not appear";
            continue;
        }
        QProcess run;
        // All lines share one folder, because later commands use files that earlier ones made.
        run.setWorkingDirectory(work.path());
        run.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), own(e.line)});
        ASSERT_TRUE(run.waitForFinished(180000));
        // EXPECT lets the remaining lines run after a wrong status.
        EXPECT_EQ(run.exitCode(), e.status) << QString::fromUtf8(run.readAllStandardError()).toStdString()
                                            << QString::fromUtf8(run.readAllStandardOutput()).toStdString();
    }
    for (const char* made : {"plan.ini", "protocol.docx", "protocol.pdf", "history.csv", "plan.csv",
                             "chirp.csv", "new.ini", "fleet.csv"})
        EXPECT_TRUE(QFileInfo(work.filePath(QString::fromLatin1(made))).size() > 0) << made;
    EXPECT_EQ(com1->completedWrites() + com2->completedWrites(), 2) << "the fleet wrote COM1 and COM2";
    station.terminate();
    // Waits for the station to end before its working folder is deleted.
    station.waitForFinished(30000);
}
