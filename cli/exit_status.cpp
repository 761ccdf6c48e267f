/*
 * Lays out the table of exit statuses for --help, wrapping each meaning at word boundaries to 79
 * columns with a hanging indent.
 */
#include "cli/exit_status.h"

#include <QStringList>

namespace {

constexpr int kWidth = 79;
constexpr int kIndent = 7;  // "  130  "

}  // namespace

QString exitStatusTable() {
    QString text = QStringLiteral("Exit status:");
    for (const ExitStatusRow& row : kExitStatuses) {
        // The negative width pads on the right: 2 becomes "  2    ", seven characters like the
        // indent of the following lines.
        QString line = QStringLiteral("  %1").arg(row.status, -(kIndent - 2));
        // One more than the size, for the line break added next.
        qsizetype lineStart = text.size() + 1;
        text += QLatin1Char('\n') + line;
        bool first = true;
        for (const QString& word : QString::fromUtf8(row.meaning).split(QLatin1Char(' '))) {
            if (!first && text.size() - lineStart + 1 + word.size() > kWidth) {
                text += QLatin1Char('\n') + QString(kIndent, QLatin1Char(' '));
                lineStart = text.size() - kIndent;
                first = true;
            }
            if (!first) text += QLatin1Char(' ');
            text += word;
            first = false;
        }
    }
    return text;
}
