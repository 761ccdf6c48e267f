/*
 * Runs the built t17k and collects its results; a timeout gives the default CliRun with code -1.
 */
#include "t17k_run.h"

#include <QProcess>

CliRun t17k(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(T17K_PATH_T17K), args);
    if (!p.waitForFinished(60000)) return {};
    const QByteArray out = p.readAllStandardOutput();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(out),
            QString::fromUtf8(p.readAllStandardError()), out};
}
