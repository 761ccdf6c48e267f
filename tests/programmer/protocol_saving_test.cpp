// Where protocols are written: clear names, never over an earlier file, and
// nothing half-written left behind.

#include "programmer/protocol/protocol_saving.h"
#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(ProtocolSaving, FileNames) {
    struct Case {
        QString serial;
        int n;
        QString name;
    };
    const Case cases[] = {
        {"Т17К-12345", 1, "Протокол Т17К-12345.docx"},
        {"Т17К-12345", 2, "Протокол Т17К-12345 (2).docx"},
        {"Т17К-12345", 12, "Протокол Т17К-12345 (12).docx"},
        {"  Т17К-1  ", 1, "Протокол Т17К-1.docx"},
        {"", 1, "Протокол.docx"},
        {"", 3, "Протокол (3).docx"},
        {"a/b\\c:d*e?f\"g<h>i|j\tk", 1, "Протокол a_b_c_d_e_f_g_h_i_j_k.docx"},
        {"../../etc/passwd", 1, "Протокол .._.._etc_passwd.docx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(protocolCandidateName(c.serial, c.n), c.name) << c.serial.toStdString() << " " << c.n;
    EXPECT_EQ(protocolFileName("Т17К-12345"), "Протокол Т17К-12345.docx");
}

TEST(ProtocolSaving, EarlierProtocolsAreNeverReplaced) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("Документы/new");  // a missing folder is made
    const Result<QString> first = saveNewProtocolFile(folder, "Т17К-12345", "first");
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    const Result<QString> second = saveNewProtocolFile(folder, "Т17К-12345", "second");
    const Result<QString> third = saveNewProtocolFile(folder, "Т17К-12345", "third");
    ASSERT_TRUE(second.ok() && third.ok());
    EXPECT_EQ(QFileInfo(*first).fileName(), "Протокол Т17К-12345.docx");
    EXPECT_EQ(QFileInfo(*second).fileName(), "Протокол Т17К-12345 (2).docx");
    EXPECT_EQ(QFileInfo(*third).fileName(), "Протокол Т17К-12345 (3).docx");
    EXPECT_EQ(readAll(*first), "first");
    EXPECT_EQ(readAll(*second), "second");
    EXPECT_EQ(readAll(*third), "third");
    // No temporary file is left next to them.
    EXPECT_EQ(filesIn(folder).size(), 3);

    // A freed name is taken again; a name someone else holds is passed over.
    ASSERT_TRUE(QFile::remove(*first));
    QFile taken(QDir(folder).filePath("Протокол X (2).docx"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("theirs");
    taken.close();
    EXPECT_EQ(QFileInfo(saveNewProtocolFile(folder, "Т17К-12345", "again").value()).fileName(),
              "Протокол Т17К-12345.docx");
    ASSERT_TRUE(saveNewProtocolFile(folder, "X", "x1").ok());
    EXPECT_EQ(QFileInfo(saveNewProtocolFile(folder, "X", "x3").value()).fileName(), "Протокол X (3).docx");
    EXPECT_EQ(readAll(taken.fileName()), "theirs");
}

TEST(ProtocolSaving, FailureSaysWhyAndLeavesNoFile) {
    QTemporaryDir dir;
    // The folder's place is taken by a file.
    const QString notAFolder = dir.filePath("plain");
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    const Result<QString> bad = saveNewProtocolFile(notAFolder, "Т17К-1", "doc");
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().contains(QDir::toNativeSeparators(notAFolder))) << bad.error().toStdString();
    EXPECT_EQ(readAll(notAFolder), "keep");

    // A folder the user may not write into (root may write anywhere: nothing to see then).
    const QString locked = dir.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(QDir(locked).filePath("probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
    } else {
        const Result<QString> refused = saveNewProtocolFile(locked, "Т17К-1", "doc");
        EXPECT_FALSE(refused.ok());
        EXPECT_FALSE(refused.error().isEmpty());
        EXPECT_TRUE(filesIn(locked).isEmpty());
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ProtocolSaving, ExplicitPathIsReplacedOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.docx");
    EXPECT_TRUE(saveFileAtomically(path, "one").ok());
    EXPECT_TRUE(saveFileAtomically(path, "two").ok());
    EXPECT_EQ(readAll(path), "two");
    const QString missing = dir.filePath("no/such/folder/out.docx");
    const QString error = saveFileAtomically(missing, "x").error();
    EXPECT_TRUE(error.contains("out.docx")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"out.docx"});
}

}  // namespace

namespace {

// A serial of hundreds of characters still gives a file: the name is cut to
// the 255 bytes a file name may have, whole characters only.
TEST(ProtocolSaving, LongSerialNumbersAreCutToAFileName) {
    for (const QString& serial :
         {QString(300, u'Ж'), QString(300, u'x'), QString(150, u'Ж') + QString(150, u'7'),
          QString::fromUtf8("\xF0\x9F\x93\xBB").repeated(80)}) {
        QTemporaryDir dir;
        for (int n = 1; n <= 2; ++n) {
            const Result<QString> saved = saveNewProtocolFile(dir.path(), serial, "doc");
            ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
            const QString name = QFileInfo(*saved).fileName();
            EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
            EXPECT_GT(name.toUtf8().size(), 240) << name.toStdString();
            EXPECT_TRUE(name.startsWith(QStringLiteral("Протокол ") + serial.left(20))) << name.toStdString();
            EXPECT_TRUE(name.endsWith(n == 1 ? QStringLiteral(".docx") : QStringLiteral(" (2).docx")))
                << name.toStdString();
            EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
        }
    }
}

// A protocol is a document like any other: readable by whom the umask allows.
TEST(ProtocolSaving, NewProtocolsFollowTheUmask) {
    QTemporaryDir dir;
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        const mode_t before = ::umask(mask);
        const Result<QString> saved =
            saveNewProtocolFile(dir.path(), QStringLiteral("Т17К-%1").arg(mask), "doc");
        ::umask(before);
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(*saved).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << std::oct << mask;
    }
}

// A dangling symbolic link holds its name like a file: the protocol takes the
// next free name and the link stays as it was. A temporary left by a killed
// save goes with the next one.
TEST(ProtocolSaving, ADanglingLinkOrAKilledSaveDoesNotBlockTheNext) {
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("Протокол Т17К-1.docx"));
    ASSERT_EQ(::symlink("нет такого", QFile::encodeName(taken).constData()), 0);
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const QString stale =
        dir.filePath(QStringLiteral(".protocol%1%2-abcdef")
                         .arg(QString::fromLatin1(kAtomicTempMarker), QString::number(dead)));
    QFile(stale).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::exists(stale));

    const Result<QString> saved = saveNewProtocolFile(dir.path(), QStringLiteral("Т17К-1"), "doc");
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    EXPECT_EQ(QFileInfo(*saved).fileName(), QStringLiteral("Протокол Т17К-1 (2).docx"));
    EXPECT_TRUE(QFileInfo(taken).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("нет такого"))));
    // System: a dangling link is listed too.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
        (QStringList{QStringLiteral("Протокол Т17К-1 (2).docx"), QStringLiteral("Протокол Т17К-1.docx")}));
}

}  // namespace
