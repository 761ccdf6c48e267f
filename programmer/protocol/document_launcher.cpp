/*
 * Opens a document by running a launcher program on its path and reports a failure as text. The
 * launcher gets waitMs milliseconds to end: one that ends in time is judged by its exit status,
 * one still running counts as success and is left to finish by itself.
 */
#include "programmer/protocol/document_launcher.h"

#include <QProcess>

namespace {

// xdg-open's exit statuses.
QString launcherFault(int status) {
    switch (status) {
        case 1:
            return QStringLiteral("ошибка в командной строке");
        case 2:
            return QStringLiteral("файл не найден");
        case 3:
            return QStringLiteral("на компьютере нет программы для документов Word (.docx)");
        case 4:
            return QStringLiteral("программа для документов не смогла его открыть");
        default:
            return QStringLiteral("ошибка %1").arg(status);
    }
}

}  // namespace

Result<> openWithLauncher(const QString& path, const QString& launcher, int waitMs) {
    // On the heap because destroying a QProcess kills the program it runs. After a timeout it must
    // outlive this call and deletes itself once finished, which needs a running event loop; the
    // other ways out delete it here.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(launcher, {path});
    if (!process->waitForStarted()) {
        const QString why = process->errorString();
        delete process;
        return Failure{QStringLiteral("не удалось запустить %1 (%2)").arg(launcher, why)};
    }
    if (!process->waitForFinished(waitMs)) {
        // Still showing the document: it goes on without us.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {};
    }
    const bool crashed = process->exitStatus() != QProcess::NormalExit;
    const int status = process->exitCode();
    delete process;
    if (crashed) return Failure{QStringLiteral("%1 завершился аварийно").arg(launcher)};
    if (status != 0)
        return Failure{QStringLiteral("%1: %2 (код %3)").arg(launcher, launcherFault(status), QString::number(status))};
    return {};
}
