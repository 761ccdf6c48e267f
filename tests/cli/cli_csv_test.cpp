// t17k export, import and diff as a user runs them.

#include "programmer/editor/table_builder.h"
#include "programmer/plan/plan_file.h"
#include "support/t17k_run.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs the t17k command line on CSV files and checks exit codes, messages and the plans written.
// The fixture gives each test a temporary folder, and makePlan puts a plan there to start from;
// later commands often read what earlier ones wrote, so their order matters. Exit code 0 stands
// for success, 1 for skipped rows or plans that differ, and 2 for a command that could not be
// carried out.
const QString kChirpCases = QStringLiteral(T17K_TESTS_DIR "/programmer/csv/chirp_every_case.csv");

class CliCsv : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    void makePlan(const QString& name, int channels) {
        // Channels start at 400000 kHz and rise by 25, so channel 5 lies at 400000 + 4 × 25 =
        // 400100 kHz, the 400.100000 that the CHIRP export below must show.
        auto ok = BuildChannelTable(QString::number(channels), "400000", "25", kProfile400to486);
        // A fatal assertion in a helper returns from the helper only; the test that called
        // makePlan is marked as failed but goes on.
        ASSERT_TRUE(ok.ok());
        ASSERT_TRUE(savePlanFile(path(name), ok->table, ok->settings, kProfile400to486.bandCode, 2).ok());
    }
};

}  // namespace

TEST_F(CliCsv, ImportOfSkippedRowsWritesNothingUnlessLenient) {
    CliRun run = t17k({"import", kChirpCases, "--chirp", "-o", path("p.ini")});
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    // The absence also proves that the p.ini loaded further down comes from the lenient run.
    EXPECT_FALSE(QFile::exists(path("p.ini")));
    EXPECT_TRUE(
        run.err.contains("строка 20: частота 446,00625 МГц вне диапазона 140-174 МГц — строка пропущена"));
    EXPECT_TRUE(run.err.contains("Пропущено строк: 6; план не записан"));

    run = t17k({"import", kChirpCases, "--chirp", "--lenient", "-o", path("p.ini")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    run = t17k({"check", path("p.ini")});
    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    EXPECT_EQ(run.out.trimmed(), "Все данные введены верно.");
    const auto plan = loadPlanFile(path("p.ini"));
    ASSERT_TRUE(plan);
    // With no --profile the rows are held to 140-174 MHz; the 6 skipped ones leave these 18.
    EXPECT_EQ(plan.value().table.rows.size(), 18u);
    EXPECT_EQ(plan.value().bandCode, 0);

    // The 400-486 profile: now the PMR channel fits and the 2 m ones do not.
    run =
        t17k({"import", kChirpCases, "--chirp", "--lenient", "--profile", "400-486", "-o", path("uhf.ini")});
    EXPECT_EQ(run.code, 0);
    const auto uhf = loadPlanFile(path("uhf.ini"));
    ASSERT_TRUE(uhf);
    // Fatal, because the next line indexes the first row.
    ASSERT_EQ(uhf.value().table.rows.size(), 1u);
    // The file's 446.00625 MHz in kHz, written with a decimal comma: 446.00625 × 1000 = 446006.25.
    EXPECT_EQ(uhf.value().table.rows[0][Column::Rx], "446006,25");
    EXPECT_EQ(uhf.value().bandCode, 3);

    run = t17k({"import", kChirpCases, "--chirp", "--profile", "300-345"});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("неизвестный тип станции \"300-345\""));
    run = t17k({"import", path("missing.csv")});
    EXPECT_EQ(run.code, 2);
    run = t17k({"import", kChirpCases});  // CHIRP's file read as the spreadsheet form
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains("В файле нет строки заголовков таблицы каналов")) << run.err.toStdString();
}

TEST_F(CliCsv, ExportThenImportGivesThePlanBackWithItsSettings) {
    makePlan("a.ini", 5);
    CliRun run = t17k({"export", path("a.ini"), "-o", path("a.csv")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(fileBytes(path("a.csv")).startsWith("\xEF\xBB\xBF\xE2\x84\x96 \xD0\xBA\xD0\xB0\xD0\xBD.;"));
    // The channels come from a.csv and the settings from a.ini, so the plan is put together again
    // from two sources.
    run = t17k({"import", path("a.csv"), "--settings", path("a.ini"), "-o", path("b.ini")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    run = t17k({"diff", path("a.ini"), path("b.ini")});
    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    EXPECT_EQ(run.out.trimmed(), "Планы совпадают.");

    run = t17k({"export", path("a.ini"), "--chirp"});
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.startsWith("Location,Name,Frequency,Duplex,Offset,Tone,"));
    // The line breaks at both ends pin the whole row: one field more or less at either end would
    // fail.
    EXPECT_TRUE(run.out.contains(
        "\r\n5,5,400.100000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,6.25,,40.0W,\r\n"));
    run = t17k({"export", path("missing.ini")});
    EXPECT_EQ(run.code, 2);
}

TEST_F(CliCsv, SpreadsheetImportSkipsTextsItsColumnsDoNotTakeUnlessLenient) {
    makePlan("a.ini", 3);
    ASSERT_EQ(t17k({"export", path("a.ini"), "-o", path("a.csv")}).code, 0);
    QStringList lines = QString::fromUtf8(fileBytes(path("a.csv"))).split(QStringLiteral("\r\n"));
    // A header and three channels make four lines; a closing line break would add an empty fifth.
    ASSERT_GE(lines.size(), 4);
    static constexpr struct {
        int line;  // 1-based, the header is line 1
        Column column;
        const char* text;
        const char* note;
    } kRefused[] = {
        {2, Column::Squelch, "7", "строка 2: в столбце \"ШП\" \"7\" вне 1-6 — строка пропущена"},
        {3, Column::Rx, "abc", "строка 3: в столбце \"Rx, кГц\" \"abc\" не частота — строка пропущена"},
    };
    for (const auto& r : kRefused) {
        QStringList fields = lines[r.line - 1].split(QLatin1Char(';'));
        fields[col(r.column)] = QString::fromUtf8(r.text);
        lines[r.line - 1] = fields.join(QLatin1Char(';'));
    }
    QFile edited(path("edited.csv"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    edited.close();

    CliRun run = t17k({"import", path("edited.csv"), "--settings", path("a.ini"), "-o", path("b.ini")});
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("b.ini")));
    // Both refusals must come from the same run: the import goes on past the first bad row.
    for (const auto& r : kRefused)
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.note))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Пропущено строк: 2; план не записан"));

    run = t17k({"import", path("edited.csv"), "--settings", path("a.ini"), "--lenient", "-o", path("b.ini")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    const auto plan = loadPlanFile(path("b.ini"));
    ASSERT_TRUE(plan);
    // Three channels less the two refused rows leave one.
    EXPECT_EQ(plan.value().table.rows.size(), 1u);
}

TEST_F(CliCsv, DiffListsEveryDifference) {
    makePlan("a.ini", 3);
    makePlan("b.ini", 4);
    CliRun run = t17k({"diff", path("a.ini"), path("b.ini")});
    EXPECT_EQ(run.code, 1);
    // Both plans share start and step, so channels 1 to 3 agree and only the fourth is left over.
    EXPECT_EQ(run.out.trimmed(), "канал 4: только в B");
    run = t17k({"diff", path("a.ini")});
    EXPECT_EQ(run.code, 2);
}
