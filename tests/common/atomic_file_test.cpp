// The save rule over every kind of target: a regular file replaced with its
// mode (and owner as root), a protected or hard-linked one refused unless the
// protection is overridden, a symbolic link followed, a FIFO, socket or device
// written as a stream and left what it was, a closed folder refused without a
// rewrite in place. Each case runs as the test's user and, as root, also as an
// ordinary user (nobody).

#include "common/atomic_file.h"
#include "support/child_run.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>
#include <functional>
#include <thread>

namespace {

// The user id that Linux systems commonly give to nobody; the own() helper and the ownership case
// use the same number as the group id.
constexpr uid_t kNobody = 65534;

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray nameOf(const QString& path) {
    return QFile::encodeName(path);
}

void writeFile(const QString& path, const QByteArray& bytes, mode_t mode) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(nameOf(path).constData(), mode), 0);
}

// Uses lstat, not stat, so a symbolic link is reported as itself; the checks that a link was left
// in place rest on this. The record starts zeroed, and a mode of 0 passes none of the S_IS* tests,
// so a target that has vanished fails its type check.
struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(nameOf(path).constData(), &st);
    return st;
}

// Finds names with the marker anywhere in them. Hidden and System are asked for so that dot files
// and special files are listed as well; an empty list after a save means that no temporary file
// stayed behind.
QStringList ourTemporaries(const QString& folder) {
    return QDir(folder).entryList(
        {QLatin1Char('*') + QString::fromLatin1(kAtomicTempMarker) + QLatin1Char('*')},
        QDir::Files | QDir::Hidden | QDir::System);
}

// A folder the ordinary user may work in too, with "file" as the target.
struct Scene {
    QTemporaryDir base;
    QString folder;
    QString target;
    bool asUser = false;  // the save runs as nobody
    QByteArray received;  // what a stream reader got
    std::thread reader;

    // QTemporaryDir opens its folder to its owner only, so nobody could not even pass through it.
    // Mode 0755 lets that user through, and 0777 on the inner folder lets it create and rename
    // files beside the target. Both are set with chmod, which the umask does not cut.
    explicit Scene(bool user) : asUser(user) {
        folder = base.filePath(QStringLiteral("папка"));
        QDir().mkpath(folder);
        ::chmod(nameOf(base.path()).constData(), 0755);
        ::chmod(nameOf(folder).constData(), 0777);
        target = QDir(folder).filePath(QStringLiteral("файл"));
    }
    // A file of the user the save runs as.
    void own(const QString& path) const {
        // Only root can give a file away. In a run that is not root's the file already belongs to
        // the user who saves, and nothing is done.
        if (asUser && ::geteuid() == 0) (void)::lchown(nameOf(path).constData(), kNobody, kNobody);
    }
    // This body runs before the members are destroyed. The reader has to be joined first, because
    // destroying a joinable std::thread ends the program. The folder gets its write permission
    // back, since the closed-folder case leaves it at 0555 and base could not remove the contents
    // otherwise.
    ~Scene() {
        if (reader.joinable()) reader.join();
        ::chmod(nameOf(folder).constData(), 0777);
    }
};

enum class Runs { Anyone, RootOnly /* mknod, chown */, OrdinaryUserOnly /* folder permissions */ };

// One row of the table. prepare builds the target and check looks at it afterwards, both in the
// test's own process; only the save between them runs in a child. refusal is a part of the
// expected error text, so the message may say more.
struct SaveCase {
    const char* name;
    Runs runs;
    WriteProtection protection;
    std::function<void(Scene&)> prepare;
    const char* refusal;  // nullptr: saved
    std::function<void(Scene&)> check;
};

// The old content is far longer than the 13 new bytes, so a target that was overwritten without
// being cut would still show old bytes at its end.
const QByteArray kOld(3000, 'o');
const QByteArray kNew("new content\r\n");

void expectReplaced(Scene& s, mode_t mode) {
    EXPECT_EQ(contentOf(s.target), kNew);
    EXPECT_TRUE(S_ISREG(statOf(s.target).st_mode));
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100640
    // becomes 0640.
    EXPECT_EQ(statOf(s.target).st_mode & 07777, mode);
}

const SaveCase kCases[] = {
    {"RegularKeepsItsMode", Runs::Anyone, WriteProtection::Respect,
     [](Scene& s) {
         writeFile(s.target, kOld, 0640);
         s.own(s.target);
     },
     nullptr, [](Scene& s) { expectReplaced(s, 0640); }},
    {"ReadOnlyIsRefused", Runs::Anyone, WriteProtection::Respect,
     [](Scene& s) {
         writeFile(s.target, kOld, 0444);
         s.own(s.target);
     },
     kWriteProtectedText, [](Scene& s) { EXPECT_EQ(contentOf(s.target), kOld); }},
    {"ReadOnlyIsReplacedWhenForced", Runs::Anyone, WriteProtection::Override,
     [](Scene& s) {
         writeFile(s.target, kOld, 0444);
         s.own(s.target);
     },
     nullptr, [](Scene& s) { expectReplaced(s, 0444); }},
    {"HardLinkedIsRefused", Runs::Anyone, WriteProtection::Respect,
     [](Scene& s) {
         writeFile(s.target, kOld, 0644);
         s.own(s.target);
         // A new file renamed over one of the two names would leave the other name with the old
         // content. The link count still being 2 after the refusal shows that neither name was
         // detached.
         ASSERT_EQ(::link(nameOf(s.target).constData(), nameOf(s.target + QStringLiteral("-2")).constData()),
                   0);
     },
     "жесткие ссылки",
     [](Scene& s) {
         EXPECT_EQ(contentOf(s.target), kOld);
         EXPECT_EQ(statOf(s.target).st_nlink, 2u);
     }},
    {"SymbolicLinkIsFollowed", Runs::Anyone, WriteProtection::Respect,
     [](Scene& s) {
         QDir().mkpath(s.folder + QStringLiteral("/там"));
         ::chmod(nameOf(s.folder + QStringLiteral("/там")).constData(), 0777);
         writeFile(s.folder + QStringLiteral("/там/цель"), kOld, 0600);
         s.own(s.folder + QStringLiteral("/там/цель"));
         // The link's text is relative, so it is resolved from the folder the link lies in, not
         // from the working directory of the saving process.
         ASSERT_EQ(::symlink("там/цель", nameOf(s.target).constData()), 0);
     },
     nullptr,
     [](Scene& s) {
         EXPECT_TRUE(S_ISLNK(statOf(s.target).st_mode)) << "the link was renamed over";
         EXPECT_EQ(contentOf(s.folder + QStringLiteral("/там/цель")), kNew);
         EXPECT_EQ(statOf(s.folder + QStringLiteral("/там/цель")).st_mode & 07777, 0600u);
     }},
    {"DanglingLinkMakesItsTarget", Runs::Anyone, WriteProtection::Respect,
     [](Scene& s) { ASSERT_EQ(::symlink("новый", nameOf(s.target).constData()), 0); }, nullptr,
     [](Scene& s) {
         EXPECT_TRUE(S_ISLNK(statOf(s.target).st_mode));
         EXPECT_EQ(contentOf(s.folder + QStringLiteral("/новый")), kNew);
     }},
    {"FifoIsWrittenAsAStream", Runs::Anyone, WriteProtection::Respect,
     [](Scene& s) {
         // The umask cuts the mode given to mkfifo, so it is set again with chmod; nobody must be
         // able to write here too.
         ASSERT_EQ(::mkfifo(nameOf(s.target).constData(), 0666), 0);
         ::chmod(nameOf(s.target).constData(), 0666);
         // Opening a FIFO for reading waits for a writer, so it needs a thread of its own;
         // otherwise the test would stop here before the save begins. readAll ends when the writer
         // closes its end.
         s.reader = std::thread([&s] {
             QFile fifo(s.target);
             if (fifo.open(QIODevice::ReadOnly)) s.received = fifo.readAll();
         });
     },
     nullptr,
     [](Scene& s) {
         // The join comes before the comparison because the thread may write to received until it
         // ends.
         s.reader.join();
         EXPECT_EQ(s.received, kNew);
         EXPECT_TRUE(S_ISFIFO(statOf(s.target).st_mode)) << "the FIFO was renamed over";
     }},
    {"SocketIsWrittenAsAStream", Runs::Anyone, WriteProtection::Respect,
     [](Scene& s) {
         const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray name = nameOf(s.target);
         std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
         ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::chmod(name.constData(), 0777);
         // Listening starts before the thread and the save do, so a connection that arrives before
         // accept is called waits in the queue instead of being refused.
         ASSERT_EQ(::listen(listener, 1), 0);
         s.reader = std::thread([&s, listener] {
             const int peer = ::accept(listener, nullptr, nullptr);
             char chunk[256];
             // The content may arrive in several pieces. A read of 0 (the writer closed) or below
             // 0 (an error) ends the loop, and a failed accept skips it.
             for (ssize_t n; peer >= 0 && (n = ::read(peer, chunk, sizeof chunk)) > 0;)
                 s.received.append(chunk, n);
             if (peer >= 0) ::close(peer);
             ::close(listener);
         });
     },
     nullptr,
     [](Scene& s) {
         s.reader.join();
         EXPECT_EQ(s.received, kNew);
         EXPECT_TRUE(S_ISSOCK(statOf(s.target).st_mode));
     }},
    {"NullDeviceStaysADevice", Runs::RootOnly, WriteProtection::Respect,
     [](Scene& s) {
         // Character device 1,3 is the null device on Linux. It gives back nothing that was
         // written, so the check can look only at the file type.
         ASSERT_EQ(::mknod(nameOf(s.target).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
         ::chmod(nameOf(s.target).constData(), 0666);
     },
     nullptr,
     [](Scene& s) { EXPECT_TRUE(S_ISCHR(statOf(s.target).st_mode)) << "the device was renamed over"; }},
    {"OtherUsersFileKeepsOwnerAndMode", Runs::RootOnly, WriteProtection::Respect,
     [](Scene& s) {
         writeFile(s.target, kOld, 0664);
         ASSERT_EQ(::chown(nameOf(s.target).constData(), kNobody, kNobody), 0);
     },
     nullptr,
     [](Scene& s) {
         expectReplaced(s, 0664);
         EXPECT_EQ(statOf(s.target).st_uid, kNobody);
         EXPECT_EQ(statOf(s.target).st_gid, kNobody);
     }},
    {"ClosedFolderIsRefusedWithoutARewrite", Runs::OrdinaryUserOnly, WriteProtection::Respect,
     [](Scene& s) {
         // The file itself may be written (0666) and only its folder is closed (0555), so a
         // rewrite in place would succeed here. The old content being intact shows that none was
         // tried.
         writeFile(s.target, kOld, 0666);
         s.own(s.target);
         ::chmod(nameOf(s.folder).constData(), 0555);
     },
     "нет прав на запись в папку",
     [](Scene& s) {
         EXPECT_EQ(contentOf(s.target), kOld);
         // The system's temporary folder is searched too, and only for names with the target's
         // name in them, so temporary files of other saves do not count.
         EXPECT_TRUE(ourTemporaries(QDir::tempPath()).filter(QStringLiteral("файл")).isEmpty());
     }},
};

struct Param {
    const SaveCase* rule;
    bool asUser;
};

class SaveRule : public ::testing::TestWithParam<Param> {};

TEST_P(SaveRule, HoldsForTheTarget) {
    const SaveCase& c = *GetParam().rule;
    Scene scene(GetParam().asUser);
    c.prepare(scene);
    // An ASSERT inside prepare leaves only that lambda, so its failure has to be asked for here
    // before the save is run on a half-built scene.
    if (HasFatalFailure()) return;
    // The child can become nobody for the save while this process keeps its own rights for the
    // check and the cleanup.
    const ChildRun run = runInChild(
        [&] {
            // The report writers' fallback saves by the same rule.
            const Result<> saved = c.protection == WriteProtection::Override
                                       ? saveFileAtomically(scene.target, kNew, WriteProtection::Override)
                                       : saveFileAtomically(scene.target, kNew, SaveFallback::InPlace);
            if (saved.ok()) return 0;
            std::fprintf(stderr, "%s\n", saved.error().toUtf8().constData());
            // Status 3 means refused with the expected text, 1 any other failure, 0 saved. A save
            // that goes through where a refusal is expected thus gives 0 instead of 3 and fails.
            return c.refusal && saved.error().contains(QString::fromUtf8(c.refusal)) ? 3 : 1;
        },
        GetParam().asUser);
    EXPECT_EQ(run.status, c.refusal ? 3 : 0);
    c.check(scene);
    EXPECT_TRUE(ourTemporaries(scene.folder).isEmpty());
}

// Started as root, a case for Anyone gives two runs, one as root and one as nobody; a RootOnly
// case gives only the first and an OrdinaryUserOnly case only the second. The pointers stay valid
// because kCases is static.
std::vector<Param> allParams() {
    std::vector<Param> params;
    const bool root = ::geteuid() == 0;
    for (const SaveCase& c : kCases) {
        // Root passes any folder's permissions; an ordinary user cannot mknod or chown.
        if (c.runs != Runs::OrdinaryUserOnly || !root) params.push_back({&c, false});
        if (root && c.runs != Runs::RootOnly) params.push_back({&c, true});
    }
    return params;
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveRule, ::testing::ValuesIn(allParams()), [](const auto& info) {
    // googletest needs a different name for each run, and the suffix keeps the two runs of one
    // case apart.
    return std::string(info.param.rule->name) + (info.param.asUser ? "_AsUser" : "");
});

// "/dev/stdout" is the descriptor the program was given: a pipe gets the
// bytes, a file that stdout goes to is written, and the link stays.
TEST(SaveRuleStream, DevStdoutWritesTheProcessOutput) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("вывод"));
    writeFile(out, {}, 0644);
    const ChildRun run = runInChild([&] {
        const int fd = ::open(nameOf(out).constData(), O_WRONLY | O_TRUNC);
        // The descriptor is replaced in the child only, so the test program's own output is
        // untouched. Status 4 tells a failed preparation from a failed save, which gives 1.
        if (fd < 0 || ::dup2(fd, 1) < 0) return 4;
        return saveFileAtomically(QStringLiteral("/dev/stdout"), kNew).ok() ? 0 : 1;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(contentOf(out), kNew);
    EXPECT_TRUE(S_ISLNK(statOf(QStringLiteral("/dev/stdout")).st_mode));
}

}  // namespace
