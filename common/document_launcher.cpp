/*
 * Runs a launcher program on a document and turns a failed start, a crash or a non-zero exit
 * status into a Russian reason. One entry point blocks up to a time limit and returns the reason;
 * the other connects signals and reports through a callback. Both build their texts with the same
 * helpers and create the process without a parent, so each path has to free it.
 */
#include "common/document_launcher.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// What xdg-open's status 3 means for a file of this kind.
QString noProgramFor(const QString& path) {
    static const struct {
        const char* suffix;
        const char* what;
    } kinds[] = {
        {"docx", "документов Word (.docx)"},
        {"html", "страниц HTML (браузера)"},
    };
    // Lower-cased so that "Report.DOCX" finds the "docx" row.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const auto& kind : kinds)
        if (suffix == QLatin1String(kind.suffix))
            return QStringLiteral("на компьютере нет программы для %1").arg(QString::fromUtf8(kind.what));
    return QStringLiteral("на компьютере нет программы для файлов .%1").arg(suffix);
}

// xdg-open's exit statuses.
QString launcherFault(int status, const QString& path) {
    switch (status) {
        case 1:
            return QStringLiteral("ошибка в командной строке");
        case 2:
            return QStringLiteral("файл не найден");
        case 3:
            return noProgramFor(path);
        case 4:
            return QStringLiteral("программа для документов не смогла его открыть");
        default:
            return QStringLiteral("ошибка %1").arg(status);
    }
}

// The reason a finished launcher failed, empty when it opened the document.
QString finishedFault(const QProcess& process, const QString& launcher, const QString& path) {
    // Checked before the exit code, which means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("%1 завершился аварийно").arg(launcher);
    const int status = process.exitCode();
    if (status == 0) return {};
    return QStringLiteral("%1: %2 (код %3)").arg(launcher, launcherFault(status, path), QString::number(status));
}

QString startFault(const QProcess& process, const QString& launcher) {
    return QStringLiteral("не удалось запустить %1 (%2)").arg(launcher, process.errorString());
}

}  // namespace

Result<> openWithLauncher(const QString& path, const QString& launcher, int waitMs) {
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The path goes as one argument with no shell between, so blanks and quotes in it need no
    // escaping.
    process->start(launcher, {path});
    if (!process->waitForStarted()) {
        // The reason is read before the delete, since errorString() belongs to the process object.
        const QString why = startFault(*process, launcher);
        delete process;
        return Failure{why};
    }
    if (!process->waitForFinished(waitMs)) {
        // Still showing the document: it goes on without us.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {};
    }
    const QString why = finishedFault(*process, launcher, path);
    delete process;
    if (!why.isEmpty()) return Failure{why};
    return {};
}

void startWithLauncher(const QString& path, QObject* context, std::function<void(const QString& why)> failed,
                       const QString& launcher) {
    // Parentless: a launcher that outlives the window still gets reaped.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Tied to context: once that object is gone the callback is no longer called, while the
    // clean-up connections below, tied to the process, still work.
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [process, launcher, failed](QProcess::ProcessError error) {
                         // A crash also raises errorOccurred, but finished follows it and reports
                         // it; letting it through here would call failed twice.
                         if (error != QProcess::FailedToStart) return;
                         failed(startFault(*process, launcher));
                     });
    // A process that did not start emits no finished signal, so it needs its own clean-up.
    // deleteLater waits for the event loop, so the object outlives the handlers of this signal.
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, context, [process, launcher, path, failed] {
        const QString why = finishedFault(*process, launcher, path);
        if (!why.isEmpty()) failed(why);
    });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // Started last: a failure to start could be signalled at once, before later connections
    // existed.
    process->start(launcher, {path});
}
