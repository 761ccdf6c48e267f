// t17k protocol: a plan file in, a protocol document out, only after a passed check.

#include "programmer/editor/table_builder.h"
#include "programmer/plan/plan_file.h"
#include "support/t17k_run.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace {

// A plan of n channels from 145000 kHz in steps of 25 kHz; `edit` changes the settings.
QString writePlan(const QTemporaryDir& dir, int n, const QString& name,
                  const std::function<void(QStringList&)>& edit = {}) {
    auto made = BuildChannelTable(QString::number(n), "145000", "25", kProfile144to174);
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used in
    // a function that returns a QString.
    EXPECT_TRUE(made.ok()) << made.error().toStdString();
    // Runs after the table is built and before it is saved, so a test can put in a setting that
    // the check will refuse.
    if (edit) edit(made->settings);
    if (n > 0) made->table.rows[0].idTone = true;
    const QString path = dir.filePath(name);
    EXPECT_TRUE(savePlanFile(path, made->table, made->settings, 0, 0).ok());
    return path;
}

class CliProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running. Only the interpreter is looked
        // for here; a missing python-docx would show up later as a failure.
        if (!QFile::exists("/usr/bin/python3")) GTEST_SKIP() << "needs /usr/bin/python3 with python-docx";
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
};

TEST_F(CliProtocol, CheckedPlanGivesTheProtocol) {
    const QString plan = writePlan(dir, 31, "plan31.ini");
    const QString out = dir.filePath("p.docx");
    const CliRun r = t17k({"protocol", plan, "--serial", "Т17К-00042", "-o", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    const QJsonObject doc = readDocx(out);
    const QJsonArray paras = doc["paragraphs"].toArray();
    EXPECT_EQ(paras[1].toObject()["text"].toString(), "Т17К-00042");
    const auto loaded = (loadPlanFile(plan)).value();
    // Three paragraphs come before the settings, the serial number at index 1 among them, and two
    // come after, so settings line i is paragraph 3 + i.
    ASSERT_EQ(paras.size(), 3 + loaded.settingsLines.size() + 2);
    for (int i = 0; i < loaded.settingsLines.size(); ++i)
        EXPECT_EQ(paras[3 + i].toObject()["text"].toString(), loaded.settingsLines[i]);

    const QJsonArray rows = doc["tables"].toArray()[0].toObject()["rows"].toArray();
    // 31 channels make 33 rows: the heading, channels 1 to 30, the heading again at index 31, and
    // channel 31 at index 32. Its frequency is 145000 + 30 * 25 = 145750.
    ASSERT_EQ(rows.size(), 33);
    const QJsonArray first = rows[1].toObject()["texts"].toArray();
    const QJsonArray expected{"1", "145000", "145000", "Нет", "Нет", "Нет", "Нет",  "Нет", "Нет",
                              "1", "1",      "4",      "+",   "25",  "+",   "Норм", "Нет", "+"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(rows[31].toObject()["texts"].toArray()[0].toString(), "№");
    EXPECT_EQ(rows[32].toObject()["texts"].toArray()[1].toString(), "145750");

    // Without --serial the window's initial number is printed; the file is replaced when asked.
    ASSERT_EQ(t17k({"protocol", plan, "-o", out, "--force"}).code, 0);
    EXPECT_EQ(readDocx(out)["paragraphs"].toArray()[1].toObject()["text"].toString(), "Т17К-12345");
}

TEST_F(CliProtocol, RefusalsAndErrorsWriteNothing) {
    const QString good = writePlan(dir, 3, "good.ini");
    const QString loud = writePlan(dir, 3, "loud.ini", [](QStringList& s) {
        // Works only while the built settings hold this exact text. If the default changed,
        // nothing would be replaced, the plan would pass and the first case would fail. 17 is the
        // first value above the allowed 1 to 16.
        s.replaceInStrings(QStringLiteral("Громкость=8"), QStringLiteral("Громкость=17"));
    });
    const QString out = dir.filePath("out.docx");
    struct Case {
        QStringList args;
        int code;
        QString err;
    };
    // An empty err means that the wording is left open and only some message is required. The
    // refused plan ends with 1, the usage and file errors with 2.
    const Case cases[] = {
        {{"protocol", loud, "-o", out}, 1, "Уровень громкости изм. 1-16\n"},
        {{"protocol", good}, 2, ""},
        {{"protocol", "-o", out}, 2, ""},
        {{"protocol", good, "-o", out, "extra"}, 2, ""},
        {{"protocol", dir.filePath("missing.ini"), "-o", out}, 2, ""},
        {{"protocol", good, "-o", dir.filePath("no/folder/out.docx")}, 2, ""},
    };
    for (const Case& c : cases) {
        const CliRun r = t17k(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        if (!c.err.isEmpty()) {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_FALSE(r.err.isEmpty());
        // All cases share this path and it is looked at after each one, so the failure names the
        // case that left a file.
        EXPECT_FALSE(QFile::exists(out));
        EXPECT_FALSE(QFile::exists(dir.filePath("no/folder/out.docx")));
    }
    EXPECT_EQ(t17k({"protocol", "--help"}).code, 0);
}

// The plan, or any file already there, is never replaced by a protocol
// unless asked; the plan not even then.
TEST_F(CliProtocol, ExistingFilesAndThePlanItselfAreKept) {
    const QString plan = writePlan(dir, 3, "plan.ini");
    // Taken before any command runs, to be compared once all the cases have had their chance to
    // damage the plan.
    const QByteArray planBytes = [&] {
        QFile f(plan);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString other = dir.filePath("other.docx");
    QFile taken(other);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("theirs");
    taken.close();
    const QString link = dir.filePath("plan-link.ini");
    // On Unix this makes a symbolic link, so the plan gets a second path with a different name.
    ASSERT_TRUE(QFile::link(plan, link));
    struct Case {
        QStringList args;
        QString err;
    };
    // The plan is named by its own path, through the link and with a "./" in the middle, so
    // comparing path strings would not be enough to recognise it. --force does not help in these
    // cases, while for the other file the refusal is only about it being there.
    const Case cases[] = {
        {{"protocol", plan, "-o", plan}, "это сам план"},
        {{"protocol", plan, "-o", plan, "--force"}, "это сам план"},
        {{"protocol", plan, "-o", link, "--force"}, "это сам план"},
        {{"protocol", plan, "-o", dir.filePath("./plan.ini"), "--force"}, "это сам план"},
        {{"protocol", plan, "-o", other}, "уже существует"},
    };
    for (const Case& c : cases) {
        const CliRun r = t17k(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
    QFile after(plan);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), planBytes);
    QFile theirs(other);
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));
    theirs.close();
    // The same file that was just refused is replaced once --force is given, which shows that the
    // option lifts this refusal and not the one for the plan.
    ASSERT_EQ(t17k({"protocol", plan, "-o", other, "--force"}).code, 0);
    EXPECT_EQ(readDocx(other)["paragraphs"].toArray()[1].toObject()["text"].toString(), "Т17К-12345");
}

}  // namespace
