// Saving into a folder the user may not write to: the default save says why;
// the in-place fallback rewrites a writable file, keeps its mode and leaves
// no temporary file anywhere.

#include "common/atomic_file.h"
#include "support/child_run.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

QStringList ourTemporaries(const QString& folder) {
    return QDir(folder).entryList(
        {QStringLiteral("*") + QString::fromLatin1(kAtomicTempMarker) + QStringLiteral("*")},
        QDir::Files | QDir::Hidden);
}

struct FolderCase {
    const char* name;
    mode_t fileMode;
    SaveFallback fallback;
    const char* refusal;  // nullptr: saved
};

class AtomicFileReadOnlyFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(AtomicFileReadOnlyFolder, SavesInPlaceOrSaysWhy) {
    QTemporaryDir base;
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const QString folder = base.filePath(QStringLiteral("закрытая"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("книга.xlsx"));
    writeFile(path, QByteArray(5000, 'o'), GetParam().fileMode);
    const bool root = ::geteuid() == 0;  // as root the save runs as nobody, for whom the folder is closed
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), root ? 0755 : 0555), 0);
    const QString tempFolder = QDir::tempPath();
    const QStringList tempsBefore = ourTemporaries(tempFolder);

    const ChildRun run = runInChild(
        [&] {
            const Result<> saved = saveFileAtomically(path, QByteArray("new"), GetParam().fallback);
            if (saved.ok()) return 0;
            const bool named =
                GetParam().refusal && saved.error().contains(QString::fromUtf8(GetParam().refusal));
            std::fprintf(stderr, "%s\n", saved.error().toUtf8().constData());
            return named ? 3 : 1;
        },
        true);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    if (GetParam().refusal) {
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(contentOf(path), QByteArray(5000, 'o'));
    } else {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(contentOf(path), QByteArray("new")) << "cut to the new length";
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, GetParam().fileMode);
    }
    EXPECT_TRUE(ourTemporaries(folder).isEmpty());
    EXPECT_EQ(ourTemporaries(tempFolder), tempsBefore) << "the copy of the old content is gone";
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileReadOnlyFolder,
                         ::testing::Values(FolderCase{"DefaultSaysTheFolderIsClosed", 0666,
                                                      SaveFallback::None, "нет прав на запись в папку"},
                                           FolderCase{"InPlaceRewritesAWritableFile", 0666,
                                                      SaveFallback::InPlace, nullptr},
                                           FolderCase{"InPlaceCannotTouchAReadOnlyFile", 0644,
                                                      SaveFallback::InPlace, "нет прав на запись в папку"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicFile, InPlaceFallbackLeavesAWritableFolderToTheRename) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("книга.xlsx"));
    writeFile(path, "old", 0640);
    ASSERT_TRUE(saveFileAtomically(path, "new", SaveFallback::InPlace).ok());
    EXPECT_EQ(contentOf(path), QByteArray("new"));
    EXPECT_TRUE(ourTemporaries(dir.path()).isEmpty());
}

}  // namespace
