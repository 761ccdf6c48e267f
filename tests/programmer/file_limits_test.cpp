// Bounds on the files a user hands the programmer: a plan over 1 MiB, a CSV
// over 8 MiB or 10,000 rows is refused with its reason before it is read whole
// (the peak memory of a child that tries stays small), and a plan naming a
// section or a key twice is refused with the line of the repeat.

#include "common/cp1251.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/csv_text.h"
#include "programmer/plan/general_settings.h"
#include "programmer/plan/plan_csv.h"
#include "programmer/plan/plan_file.h"
#include "support/child_run.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file of `bytes` zeros that takes no room on the disk.
void writeHole(const QString& path, qint64 bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(bytes));
}

QString savedPlan(const QString& path) {
    const ChannelTable table = BuildChannelTable("3", "140000", "12,5", kProfile144to174)->table;
    const Result<> saved = savePlanFile(path, table, settingsTemplate(), 2, 1);
    return saved ? QString() : saved.error();
}

struct Oversized {
    const char* name;
    qint64 bytes;
    const char* refusal;
    bool (*load)(const QString& path, QString* why);
};

const Oversized kOversized[] = {
    {"PlanOf64MiB", 64ll << 20, "длиннее 1024 КБ",
     [](const QString& path, QString* why) {
         const auto plan = loadPlanFile(path);
         if (!plan) *why = plan.error();
         return plan.ok();
     }},
    {"CsvOf64MiB", 64ll << 20, "длиннее 8 МБ",
     [](const QString& path, QString* why) {
         const auto bytes = readCsvFile(path);
         if (!bytes) *why = bytes.error();
         return bytes.ok();
     }},
};

// A refused file is never read whole: far below its size (AddressSanitizer's
// shadow memory and quarantine take more of their own).
#ifdef __SANITIZE_ADDRESS__
constexpr long kPeakLimitKb = 256 * 1024;
#else
constexpr long kPeakLimitKb = 48 * 1024;
#endif

class OversizedFile : public ::testing::TestWithParam<Oversized> {};

TEST_P(OversizedFile, IsRefusedWithoutBeingReadWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("большой"));
    writeHole(path, GetParam().bytes);
    const ChildRun run = runInChild([&] {
        QString why;
        if (GetParam().load(path, &why)) return 1;
        std::fprintf(stderr, "%s\n", why.toUtf8().constData());
        return why.contains(QString::fromUtf8(GetParam().refusal)) && why.contains(path) ? 0 : 2;
    });
    EXPECT_EQ(run.status, 0) << "1: read, 2: another message";
    EXPECT_LT(run.peakMemoryKb, kPeakLimitKb) << "the file is " << (GetParam().bytes >> 20) << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Files, OversizedFile, ::testing::ValuesIn(kOversized),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvRows, TenThousandRowsAreReadOneMoreIsRefused) {
    const QByteArray header = planCsvBytes(BuildChannelTable("1", "140000", "12,5", kProfile144to174)->table);
    const QByteArray firstLine = header.left(header.indexOf("\r\n") + 2);
    const QByteArray row = header.mid(firstLine.size());
    for (const int rows : {10000, 10001}) {
        SCOPED_TRACE(rows);
        QByteArray csv = firstLine;
        for (int i = 0; i < rows; ++i) csv += row;
        const Result<CsvImport> imported = planTableFromCsv(csv);
        if (rows <= 10000) {
            ASSERT_TRUE(imported) << imported.error().toStdString();
            EXPECT_EQ(imported->table.rows.size(), 99u);
        } else {
            ASSERT_FALSE(imported);
            EXPECT_TRUE(imported.error().contains(QStringLiteral("больше 10000 строк")))
                << imported.error().toStdString();
        }
    }
}

// Where the repeat stands in the file: a whole section again at the end, a key
// of channel 2 again, and the same key first written in small letters (the
// file's own line is then the repeat).
TEST(PlanRepeats, ARepeatedSectionOrKeyIsRefusedWithItsLine) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("план.ini"));
    ASSERT_EQ(savedPlan(path), QString());
    const QByteArray plan = readAll(path);
    const QList<QByteArray> lines = plan.split('\n');
    const int lineCount = static_cast<int>(lines.size()) - 1;  // the text ends in a line end
    const int section2 = static_cast<int>(lines.indexOf("[2]\r")) + 1;
    ASSERT_GT(section2, 0);
    const QByteArray key2 = lines[section2];  // the first key of [2], line section2 + 1
    struct Case {
        const char* name;
        QByteArray text;
        QString refusal;
    };
    QByteArray keyAgain = plan;
    keyAgain.insert(plan.indexOf("[2]\r\n") + 5, key2 + "\n");
    const QString key = decodeCp1251(key2.left(key2.indexOf('=')));
    QByteArray caseAgain = plan;
    caseAgain.insert(plan.indexOf("[2]\r\n") + 5, *encodeCp1251(decodeCp1251(key2).toLower()) + "\n");
    const Case cases[] = {
        {"section", plan + "[1]\r\nRx=140000\r\n",
         QStringLiteral("раздел [1] записан второй раз в строке %1.").arg(lineCount + 1)},
        {"key", keyAgain,
         QStringLiteral("ключ %1 раздела [2] записан второй раз в строке %2.")
             .arg(key, QString::number(section2 + 2))},
        {"key in other letters", caseAgain,
         QStringLiteral("ключ %1 раздела [2] записан второй раз в строке %2.")
             .arg(key, QString::number(section2 + 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path, c.text);
        const auto loaded = loadPlanFile(path);
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.error().endsWith(c.refusal)) << loaded.error().toStdString();
    }
    writeAll(path, plan);
    EXPECT_TRUE(loadPlanFile(path).ok());
}

}  // namespace
