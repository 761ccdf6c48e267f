// t17k report: a workshop fills reports from a script. Reads back what it
// wrote, in both formats; refusals exit 1, bad values and usage 2.

#include "support/t17k_run.h"
#include "cli/report_maker.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Builds a series of 34 values as one text, three digits a value and 102 characters in all. Value
// p is (first + p * step) % 256 with p counted from 1, so digits(5, 3) begins 008011014 and ends
// with 107.
QString digits(int first, int step) {
    QString text;
    for (int p = 1; p <= 34; ++p)
        text += QStringLiteral("%1").arg((first + p * step) % 256, 3, 10, QLatin1Char('0'));
    return text;
}

// The parameter is the file suffix handed to makeReport, so the same test body runs once on an
// xlsx and once on an xls.
class CliReport : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl";
        // LibreOffice is needed just for xls, because makeReport gets that format by converting
        // the xlsx.
        if (QString::fromLatin1(GetParam()) == u"xls" && office().isEmpty())
            GTEST_SKIP() << "needs LibreOffice";
    }
    ScopedConfigFolder config;  // no SpreadsheetProgram of the user's
    QTemporaryDir dir;
};

TEST_P(CliReport, WritesAndReadsBackTheSeries) {
    const QString report = makeReport(dir.path(), QString::fromLatin1(GetParam()));
    ASSERT_FALSE(report.isEmpty());
    // A fresh report holds plain text in A6, under the marker, so there is no series to read yet
    // and the command exits with 1.
    CliRun r = t17k({"report", report});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("нет числового ряда")) << r.err.toStdString();

    r = t17k({"report", report, "--write", digits(5, 3)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Rows 6 and 7 follow from the maker, which puts the marker in A5. The old text in A6 is
    // written over.
    EXPECT_EQ(r.out, QStringLiteral("Числовой ряд записан в отчет «%1»: строки 6 и 7.\n")
                         .arg(QFileInfo(report).fileName()));
    r = t17k({"report", report});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, digits(5, 3) + "\n");

    // The values of an Opros.txt, one decimal value a line.
    QString opros;
    // These are the values of digits(0, 7) without leading zeros: 7, 14, 21 and so on up to 238.
    // Reading the report back must give them padded, as 007014021.
    for (int p = 1; p <= 34; ++p) opros += QString::number((p * 7) % 256) + "\r\n";
    const QString oprosPath = dir.filePath("Opros.txt");
    QFile file(oprosPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(opros.toLatin1());
    file.close();
    ASSERT_EQ(t17k({"report", report, "--opros", oprosPath}).code, 0);
    r = t17k({"report", report});
    EXPECT_EQ(r.out, digits(0, 7) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, CliReport, ::testing::Values("xlsx", "xls"),
                         [](const auto& info) { return std::string(info.param); });

TEST(CliReportRefusals, ExitStatusesAndMessages) {
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl";
    ScopedConfigFolder config;
    QTemporaryDir dir;
    const QString report = makeReport(dir.path(), QStringLiteral("xlsx"));
    ASSERT_FALSE(report.isEmpty());
    QFile reportFile(report);
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    // The bytes of the untouched report, compared at the end to prove that no refused command
    // changed the file.
    const QByteArray before = reportFile.readAll();
    reportFile.close();
    const QString badOpros = dir.filePath("Opros.txt");
    QFile bad(badOpros);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Two values stand here where a full series has 34, so the file exists and opens but its
    // contents are refused.
    bad.write("1\r\n2\r\n");
    bad.close();
    QTemporaryDir other;
    // A second folder is needed because makeReport uses one fixed file name and would overwrite
    // the first report.
    const QString noMarker = makeReport(other.path(), QStringLiteral("xlsx"), QStringLiteral("Конец"));

    struct Case {
        QStringList args;
        int code;
        const char* err;
    };
    // Cutting digits to 101 characters drops the last of 102, which tests the length. Replacing
    // the first group with 1x3 keeps the length right, so that case reaches the check of the
    // value. An empty err matches whatever was printed, leaving the exit code and the non-empty
    // check below to decide.
    const Case cases[] = {
        {{"report"}, 2, ""},
        {{"report", report, "--write", digits(0, 1).left(101)}, 2, "Вы ввели не все цифры"},
        {{"report", report, "--write", digits(0, 1).replace(0, 3, "1x3")}, 2, "is not a valid integer value"},
        {{"report", report, "--write", digits(0, 1), "--opros", badOpros}, 2, "exclude each other"},
        {{"report", report, "--opros", badOpros}, 2, "Opros.txt"},
        {{"report", report, "--opros", dir.filePath("missing.txt")}, 2, "missing.txt"},
        {{"report", report, "--unknown"}, 2, ""},
        {{"report", noMarker, "--write", digits(0, 1)}, 1, "нет ячейки «Конец теста»"},
        // A missing report is a file error, as for every command.
        {{"report", dir.filePath("нет.xlsx")}, 2, "Не удалось открыть отчет «нет.xlsx»"},
        {{"report", dir.filePath("нет.xlsx"), "--write", digits(0, 1)}, 2, "нет.xlsx"},
    };
    for (const Case& c : cases) {
        const CliRun r = t17k(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Open in LibreOffice: refused until its lock is gone.
    const QString lock = dir.filePath(".~lock.отчет.xlsx#");
    QFile lockFile(lock);
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    lockFile.close();
    const CliRun locked = t17k({"report", report, "--write", digits(0, 1)});
    EXPECT_EQ(locked.code, 1);
    EXPECT_TRUE(locked.err.startsWith("Отчет открыт в другой программе: ")) << locked.err.toStdString();
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    // Covers the refused writes of the table as well as the locked one: the report is byte for
    // byte what the maker wrote.
    EXPECT_EQ(reportFile.readAll(), before);
    reportFile.close();
    EXPECT_EQ(t17k({"report", "--help"}).code, 0);
}

}  // namespace
