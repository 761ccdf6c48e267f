#include "cli/output.h"

#include "common/atomic_file.h"
#include "common/visible_text.h"

#include <cerrno>
#include <cstdio>

namespace {

int firstOutputError = 0;

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = (visibleText(text) + QLatin1Char('\n')).toUtf8();
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream) !=
            static_cast<std::size_t>(bytes.size()) &&
        stream == stdout && firstOutputError == 0)
        firstOutputError = errno ? errno : EIO;
}

}  // namespace

void printOut(const QString& text) {
    print(stdout, text);
}
void printErr(const QString& text) {
    print(stderr, text);
}

bool flushOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && firstOutputError == 0) firstOutputError = errno ? errno : EIO;
    if (firstOutputError == 0 && std::ferror(stdout)) firstOutputError = EIO;
    if (firstOutputError == 0) return true;
    printErr(QStringLiteral("t17k: стандартный вывод не записан: %1").arg(fileErrorReason(firstOutputError)));
    return false;
}
