/*
 * Saves the block as lines of decimal text and restores it from them, with failures returned as
 * messages for the user. A restore loads the raw bytes, parses them into a scratch block and
 * refreshes the screen texts last. The caller's block is assigned only after all 34 values have
 * converted, so a failure at any stage leaves block and texts as they were.
 */
#include "tuner/calibration/opros_file.h"

#include "common/atomic_file.h"
#include "common/config_folder.h"
#include "common/number_text.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace tuner {

QString oprosFilePath() {
    return configFilePath(QString::fromLatin1(kOprosFileName));
}

QByteArray oprosFileText(const ParameterBlock& block) {
    QByteArray text;
    for (int position = 1; position <= kParameterCount; ++position) {
        text += QByteArray::number(block[position]);
        text += "\r\n";
    }
    return text;
}

Result<> parseOprosText(const QByteArray& text, ParameterBlock& block, const QString& fileName) {
    QList<QByteArray> lines = text.split('\n');
    // Splitting text that ends in LF yields an extra empty element. Left in, it would let a file
    // of 33 lines pass the count check and fail later as a line without a number.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // after the last line end
    if (lines.size() < kParameterCount)
        return Failure{QStringLiteral("В файле %1 меньше %2 строк: значения не восстановлены")
                           .arg(fileName, QString::number(kParameterCount))};
    ParameterBlock read = block;
    for (int position = 1; position <= kParameterCount; ++position) {
        // The split on LF leaves the CR at the end of each line; trimming removes it, so files
        // with plain LF ends are read too.
        const QString line = QString::fromLatin1(lines[position - 1]).trimmed();
        const auto value = parseInteger(line);
        if (!value)
            return Failure{QStringLiteral("Строка %1 файла %2 не содержит числа: значения не восстановлены")
                               .arg(position)
                               .arg(fileName)};
        read[position] = lowByte(*value);
    }
    block = read;
    return {};
}

Result<> writeOprosFile(const ParameterBlock& block, const QString& path) {
    return saveFileAtomically(path, oprosFileText(block));
}

namespace {

// The whole file, or the reason in the user's language.
Result<QByteArray> readWholeFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure{fileErrorReason(errno)};
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        // One read may deliver less than the buffer holds, so the loop goes on until 0 marks the
        // end of the file.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the call before any data came; the read is simply repeated.
            if (errno == EINTR) continue;
            // Saved first because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            return Failure{fileErrorReason(err)};
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

Result<> readOprosFile(ParameterBlock& block, const QString& path) {
    const Result<QByteArray> text = readWholeFile(path);
    if (!text) return Failure{QStringLiteral("Не удалось открыть файл %1: %2").arg(path, text.error())};
    return parseOprosText(*text, block, QFileInfo(path).fileName());
}

Result<> restoreParameters(ParameterBlock& block, ParameterTexts& texts, const QString& path) {
    // Returning before ShowParameters keeps the typed texts on the screen when the file is
    // refused.
    if (Result<> read = readOprosFile(block, path); !read) return read;
    ShowParameters(block, texts);
    return {};
}

}  // namespace tuner
