// The one save of every file: temporary files beside the target, stale ones
// of dead programs removed, and a save killed at any moment leaves the old
// file or the new one, whole.

#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <random>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A process id nobody has any more: a child that has ended and been reaped.
pid_t deadProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

QString temporaryName(const QString& target, qint64 pid, const char* rest) {
    return target + QString::fromLatin1(kAtomicTempMarker) + QString::number(pid) + QLatin1Char('-') +
           QString::fromLatin1(rest);
}

QStringList filesIn(const QTemporaryDir& dir) {
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

}  // namespace

TEST(AtomicFile, StaleTemporariesOfDeadProgramsGoAtTheNextSave) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Opros.txt"));
    // A backup before a write has a name of its own each time: what a killed
    // one left is swept by a save of any other file of the folder.
    const QString other = dir.filePath(QStringLiteral("170001 2026-12-24 05-01-09.ini"));
    const pid_t dead = deadProcessId();
    const pid_t live = ::fork();  // a program still saving
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    const QString staleOfDead = temporaryName(target, dead, "k3x9");
    const QString ofLive = temporaryName(target, live, "a1b2");
    const QString ofOtherTarget = temporaryName(other, dead, "zz");
    const QString notOurs = target + QStringLiteral(".~t17k-notapid");
    for (const QString& path : {staleOfDead, ofLive, ofOtherTarget, notOurs}) writeRaw(path, "half a file");

    ASSERT_TRUE(saveFileAtomically(target, "34 lines\r\n").ok());
    EXPECT_FALSE(QFile::exists(staleOfDead)) << "a dead program's temporary file stays";
    EXPECT_TRUE(QFile::exists(ofLive)) << "a running program's temporary file was taken away";
    EXPECT_FALSE(QFile::exists(ofOtherTarget)) << "another target's temporary file of a dead program stays";
    EXPECT_TRUE(QFile::exists(notOurs));
    EXPECT_EQ(readAll(target), QByteArray("34 lines\r\n"));

    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    ASSERT_TRUE(saveFileAtomically(other, "[1]").ok());
    EXPECT_FALSE(QFile::exists(ofLive));
    QStringList kept{QStringLiteral("Opros.txt"), QFileInfo(notOurs).fileName(), QFileInfo(other).fileName()};
    kept.sort();
    EXPECT_EQ(filesIn(dir), kept);
}

TEST(AtomicFile, ASaveKilledMidWriteLeavesTheOldOrTheNewFileWhole) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("plan.ini"));
    constexpr qsizetype kSize = 4 << 20;  // long enough to be caught mid-write
    const QByteArray old(kSize, 'o');
    ASSERT_TRUE(saveFileAtomically(target, old).ok());
    std::mt19937 random(12);
    int replaced = 0;
    int killed = 0;
    for (int run = 0; run < 40; ++run) {
        const char fill = static_cast<char>('a' + run % 26);
        const QByteArray next(kSize, fill);
        const QByteArray before = readAll(target);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool ok = saveFileAtomically(target, next).ok();
            ::_exit(ok ? 0 : 1);
        }
        ::usleep(std::uniform_int_distribution<int>(0, 30000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        killed += WIFSIGNALED(status);
        const QByteArray now = readAll(target);
        ASSERT_EQ(now.size(), kSize) << "run " << run << ": the file is cut short";
        ASSERT_TRUE(now == before || now == next)
            << "run " << run << ": the file is neither the old nor the new one";
        replaced += now == next;
    }
    // The next save sweeps what the killed ones left.
    ASSERT_TRUE(saveFileAtomically(target, "done").ok());
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("plan.ini")});
    EXPECT_EQ(readAll(target), QByteArray("done"));
    EXPECT_GT(killed, 0) << "no save was caught before its end";
    RecordProperty("replaced", replaced);
    RecordProperty("killed", killed);
}
