/*
 * Sends text and bytes to the standard streams or a file, and remembers the first failed write to
 * stdout. Lines for a person pass through print, which makes control characters visible and adds
 * the newline; writeOut and writeOutBytes skip that step. Both ways end in writeBytes, which
 * records the failure without telling its caller. flushOutput therefore has to come after the last
 * output: it is where a lost write becomes a message and a false result.
 */
#include "cli/output.h"

#include "common/atomic_file.h"
#include "common/visible_text.h"

#include <cerrno>
#include <cstdio>

namespace {

// The errno of the first failed write to stdout, 0 while there is none. Later failures leave it
// alone, since the first one names the cause.
int firstOutputError = 0;

void writeBytes(std::FILE* stream, const QByteArray& bytes) {
    // A short count means failure. EIO stands in when errno is 0, because a stored 0 would read as
    // success.
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) !=
            static_cast<std::size_t>(bytes.size()) &&
        stream == stdout && firstOutputError == 0)
        firstOutputError = errno ? errno : EIO;
}

void write(std::FILE* stream, const QString& text) {
    writeBytes(stream, text.toUtf8());
}

// A line for a person: control characters from files and stations shown
// as "\x1b" and the like, so that they cannot move the terminal's cursor.
void print(std::FILE* stream, const QString& text) {
    write(stream, visibleText(text) + QLatin1Char('\n'));
}

}  // namespace

void writeOut(const QString& text) {
    write(stdout, text);
}
void printOut(const QString& text) {
    print(stdout, text);
}
void printErr(const QString& text) {
    print(stderr, text);
}

bool flushOutput() {
    // Cleared so that a value left by an earlier call is not reported as the reason of this flush.
    errno = 0;
    if (std::fflush(stdout) != 0 && firstOutputError == 0) firstOutputError = errno ? errno : EIO;
    // Catches an error flag left on the stream by a write that did not go through writeBytes; its
    // errno is no longer known.
    if (firstOutputError == 0 && std::ferror(stdout)) firstOutputError = EIO;
    if (firstOutputError == 0) return true;
    printErr(QStringLiteral("t17k: стандартный вывод не записан: %1").arg(fileErrorReason(firstOutputError)));
    return false;
}

void writeOutBytes(const QByteArray& bytes) {
    writeBytes(stdout, bytes);
}

int writeOutputFile(const QString& path, const QByteArray& bytes, bool force) {
    if (path == QLatin1String("-")) {
        writeOutBytes(bytes);
        // A failed write to stdout still gives 0 here; flushOutput reports it at the end of the
        // process.
        return 0;
    }
    const Result<> saved =
        saveFileAtomically(path, bytes, force ? WriteProtection::Override : WriteProtection::Respect);
    if (saved) return 0;
    printErr(saved.error());
    // The hint is chosen by the wording of the error, so these two texts must stay in step with
    // the messages of the save. With force already given it would be pointless.
    if (!force && (saved.error().startsWith(QString::fromUtf8(kWriteProtectedText)) ||
                   saved.error().contains(QStringLiteral("(жесткие ссылки"))))
        printErr(QStringLiteral("(--force заменит его все равно)"));
    return 2;
}
