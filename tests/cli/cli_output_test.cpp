// Where "-o" may point for every command that writes a file: "-" and
// /dev/stdout are the command's output, a FIFO and a device are written to and
// stay what they are (as root a rename over /dev/null would replace the
// system's), a write-protected file is refused unless --force.

#include "support/t17k_run.h"
#include "programmer/editor/table_builder.h"
#include "programmer/plan/plan_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <thread>

namespace {

// An empty result can mean a missing, unreadable or truly empty file, so a caller that needs
// content has to check for that itself, as SetUp does with expected.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct stat statOf(const QString& path) {
    // Zeroed because the result of lstat is not looked at: for a missing path st_mode stays 0 and
    // the S_IS* checks below fail. lstat, unlike stat, describes a symlink itself, which the
    // /dev/stdout test depends on.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Returns an empty string on success and the error text otherwise, so ASSERT_EQ against QString()
// prints the reason when it fails.
QString makePlan(const QString& path) {
    const StationProfile& profile = kProfile144to174;
    auto ok = BuildChannelTable(QStringLiteral("3"), QString::number(profile.lowerLimit),
                                QStringLiteral("12,5"), profile);
    if (!ok.ok()) return ok.error();
    const Result<> saved = savePlanFile(path, ok->table, ok->settings, profile.bandCode, 1);
    return saved.ok() ? QString() : saved.error();
}

struct Command {
    const char* name;
    QStringList (*args)(const QString& plan, const QString& out);
};

const Command kCommands[] = {
    {"image",
     [](const QString& plan, const QString& out) {
         return QStringList{"image", plan, "-o", out};
     }},
    {"export",
     [](const QString& plan, const QString& out) {
         return QStringList{"export", plan, "-o", out};
     }},
    {"protocol",
     [](const QString& plan, const QString& out) {
         return QStringList{"protocol", plan, "-o", out};
     }},
    {"import",
     [](const QString& plan, const QString& out) {
         // import takes a table and not a plan, so it reads the .csv that SetUp exports next to
         // the plan.
         return QStringList{"import", plan + QStringLiteral(".csv"), "-o", out};
     }},
};

class CliOutput : public ::testing::TestWithParam<Command> {
protected:
    // The order matters: export needs the plan, import needs the exported .csv, and only then can
    // the command under test write its reference to an ordinary file. The other destinations are
    // compared with that run.
    void SetUp() override {
        ASSERT_EQ(makePlan(plan), QString());
        ASSERT_EQ(
            t17k({QStringLiteral("export"), plan, QStringLiteral("-o"), plan + QStringLiteral(".csv")}).code,
            0);
        // (.docx: the protocol takes only a document's name; the others take any)
        const QString reference = dir.filePath(QStringLiteral("образец.docx"));
        const CliRun run = t17k(GetParam().args(plan, reference));
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        expected = fileBytes(reference);
        ASSERT_FALSE(expected.isEmpty());
    }
    // The document is a zip with times in it: its size and start stand for it.
    void expectSame(const QByteArray& got) const {
        if (std::string(GetParam().name) == "protocol") {
            EXPECT_TRUE(got.startsWith("PK\x03\x04"));
            EXPECT_EQ(got.size(), expected.size());
        } else {
            EXPECT_EQ(got, expected);
        }
    }
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString plan = dir.filePath(QStringLiteral("план.ini"));
    QByteArray expected;
};

TEST_P(CliOutput, DashAndDevStdoutAreTheCommandsOutput) {
    for (const QString& out : {QStringLiteral("-"), QStringLiteral("/dev/stdout")}) {
        SCOPED_TRACE(out.toStdString());
        QProcess p;
        p.start(QStringLiteral(T17K_PATH_T17K), GetParam().args(plan, out));
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        expectSame(p.readAllStandardOutput());
    }
    // A rename over the path would have left something other than a symlink here.
    EXPECT_TRUE(S_ISLNK(statOf(QStringLiteral("/dev/stdout")).st_mode));
}

TEST_P(CliOutput, AFifoIsWrittenAndStaysAFifo) {
    const QString fifo = dir.filePath(QStringLiteral("канал"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    // The reader needs its own thread: opening a FIFO for writing normally blocks until somebody
    // opens it for reading. readAll ends when the command closes its end, and received may be
    // looked at only after the join.
    std::thread reader([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly)) received = f.readAll();
    });
    const CliRun run = t17k(GetParam().args(plan, fifo));
    reader.join();
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    expectSame(received);
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
}

TEST_P(CliOutput, ANullDeviceStaysADevice) {
    if (::geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    const QString null = dir.filePath(QStringLiteral("null"));
    // A node in the scratch folder with the numbers of /dev/null (1, 3), so a command that renamed
    // over it would not harm the system's device.
    ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    const CliRun run = t17k(GetParam().args(plan, null));
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(S_ISCHR(statOf(null).st_mode)) << "the device was renamed over";
    // The type alone would also match another character device, so the device numbers are compared
    // too.
    EXPECT_EQ(statOf(null).st_rdev, makedev(1, 3));
}

TEST_P(CliOutput, AWriteProtectedFileIsReplacedOnlyWithForce) {
    const QString out = dir.filePath(QStringLiteral("защищенный.docx"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0444), 0);
    // protocol refuses any existing file without --force.
    if (std::string(GetParam().name) != "protocol") {
        const CliRun refused = t17k(GetParam().args(plan, out));
        EXPECT_EQ(refused.code, 2);
        EXPECT_TRUE(refused.err.startsWith(QStringLiteral("файл защищен от записи: ") + out))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << refused.err.toStdString();
        EXPECT_EQ(fileBytes(out), QByteArray("old"));
    }
    // With --force all the commands take the same path again, protocol included, and must give the
    // reference content.
    const CliRun forced = t17k(GetParam().args(plan, out) << QStringLiteral("--force"));
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    expectSame(fileBytes(out));
    // The mask drops the file type and leaves the permission bits: the content is new, but the
    // file must still be write-protected afterwards.
    EXPECT_EQ(statOf(out).st_mode & 07777, 0444u);
}

// The command's name becomes the suffix of the test's name, so names in kCommands must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, CliOutput, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
