// The manual pages: groff finds nothing to warn about in any of them, no
// option is described twice, each command's entry in t17k(1) is its usage
// line, the exit statuses of t17k(1) are the table every --help prints, and
// its JSON examples are JSON.

#include "support/t17k_run.h"
#include "cli/exit_status.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kManFolder = QStringLiteral(T17K_SOURCE_DIR "/packaging/man");

struct Groff {
    int code = -1;
    QString out;
    QString err;
};

Groff groff(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("groff"), args);
    if (!p.waitForFinished(60000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A page as text, one entry line a line however long.
QString rendered(const QString& page) {
    return groff({QStringLiteral("-k"), QStringLiteral("-Tutf8"), QStringLiteral("-man"),
                  QStringLiteral("-rLL=400n"), QStringLiteral("-P-cbou"), QDir(kManFolder).filePath(page)})
        .out;
}
QString renderedT17k() {
    return rendered(QStringLiteral("t17k.1"));
}

QStringList commandNames() {
    QStringList names;
    static const QRegularExpression entry(QStringLiteral("^  ([a-z]+) "));
    for (const QString& line : t17k({QStringLiteral("--help")}).out.split(QLatin1Char('\n')))
        if (const auto m = entry.match(line); m.hasMatch()) names << m.captured(1);
    return names;
}

class ManualPages : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("groff")).isEmpty())
            GTEST_SKIP() << "needs groff (scripts/setup.sh installs it)";
    }
};

}  // namespace

TEST_F(ManualPages, GroffFindsNothingToWarnAbout) {
    const QStringList pages = QDir(kManFolder).entryList({QStringLiteral("*.1")}, QDir::Files);
    ASSERT_GE(pages.size(), 4);
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const Groff run =
            groff({QStringLiteral("-k"), QStringLiteral("-Tutf8"), QStringLiteral("-man"),
                   QStringLiteral("-ww"), QStringLiteral("-z"), QDir(kManFolder).filePath(page)});
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST_F(ManualPages, NoOptionIsDescribedTwice) {
    for (const QString& page : QDir(kManFolder).entryList({QStringLiteral("*.1")}, QDir::Files)) {
        SCOPED_TRACE(page.toStdString());
        QStringList tags;
        for (const QString& line : rendered(page).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("       -"))) tags << line.trimmed();
        const qsizetype all = tags.size();
        tags.removeDuplicates();
        EXPECT_EQ(tags.size(), all) << "an option's entry stands twice";
    }
}

TEST_F(ManualPages, EachCommandsEntryIsItsUsageLineOnOneLine) {
    const QStringList rendered = renderedT17k().split(QLatin1Char('\n'));
    const QStringList names = commandNames();
    ASSERT_GE(names.size(), 13);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString usage = t17k({name, QStringLiteral("--help")}).out.section(QLatin1Char('\n'), 0, 0);
        ASSERT_TRUE(usage.startsWith(QStringLiteral("usage: t17k "))) << usage.toStdString();
        const QString entry = QStringLiteral("       ") + usage.mid(12);
        EXPECT_TRUE(rendered.contains(entry)) << "t17k(1) has no entry line\n" << entry.toStdString();
    }
}

TEST_F(ManualPages, TheExitStatusesAreTheTableOfEveryHelp) {
    const QString page = renderedT17k();
    const QString section =
        page.section(QStringLiteral("EXIT STATUS"), 1).section(QStringLiteral("JSON OUTPUT"), 0, 0);
    for (const ExitStatusRow& row : kExitStatuses)
        EXPECT_TRUE(section.simplified().contains(
            QStringLiteral("%1 %2").arg(row.status).arg(QString::fromUtf8(row.meaning))))
            << row.status << " " << row.meaning;
    EXPECT_TRUE(t17k({QStringLiteral("--help")}).out.trimmed().endsWith(exitStatusTable()));
    for (const QString& name : commandNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString help = t17k({name, QStringLiteral("--help")}).out;
        EXPECT_TRUE(help.trimmed().endsWith(exitStatusTable())) << help.toStdString();
        EXPECT_EQ(help.count(QStringLiteral("Exit status")), 1) << "one table, no second one of the command's own";
    }
}

TEST_F(ManualPages, TheJsonExamplesThatShowEverythingAreJson) {
    const QString section = renderedT17k()
                                .section(QStringLiteral("\nJSON OUTPUT"), 1)
                                .section(QStringLiteral("\nENVIRONMENT"), 0, 0);
    const QString indent(14, QLatin1Char(' '));
    QStringList examples;
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        if (line.startsWith(indent + QLatin1Char('{')))
            examples << line;
        else if (!examples.isEmpty() && line.startsWith(indent + QLatin1Char(' ')))
            examples.last() += QLatin1Char('\n') + line;
    }
    ASSERT_EQ(examples.size(), 5) << "check, diff, decode/read, doctor, fleet";
    int whole = 0;
    for (const QString& example : examples) {
        if (example.contains(QStringLiteral("..."))) continue;  // shortened on purpose
        ++whole;
        QJsonParseError error{};
        QJsonDocument::fromJson(example.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                         << example.toStdString();
    }
    EXPECT_EQ(whole, 3);
}
