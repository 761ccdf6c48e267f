#include "common/office_conversion.h"
#include "common/options_file.h"

#include "common/config_folder.h"
#include "common/ini_document.h"
#include "common/work_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#include <csignal>
#endif

namespace {

QString howToMend() {
    return QStringLiteral(
               "Установите LibreOffice (Calc) или укажите программу в файле %1, раздел [%2], ключ %3.")
        .arg(QString::fromLatin1(kOptionsFileName), QString::fromLatin1(kSpreadsheetSection),
             QString::fromLatin1(kSpreadsheetProgramKey));
}

// The run's profile recalculates every formula of an .xlsx it loads: the
// edited report asks for it (fullCalcOnLoad), but LibreOffice keeps the cached
// results unless told so, and would carry stale ones into the .xls. A report
// comes from outside: its macros never run (security level "very high" and
// macro execution off) and its links to other files are never updated.
bool writeConversionProfile(const QString& profileFolder) {
    if (!QDir().mkpath(QDir(profileFolder).filePath(QStringLiteral("user")))) return false;
    QFile file(QDir(profileFolder).filePath(QStringLiteral("user/registrymodifications.xcu")));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray xcu =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
        "oor:op=\"fuse\"><value>0</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
        "oor:name=\"MacroSecurityLevel\" "
        "oor:op=\"fuse\"><value>3</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
        "oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
        "oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
        "<item oor:path=\"/org.openoffice.Office.Calc/Content/Update\"><prop oor:name=\"Link\" "
        "oor:op=\"fuse\"><value>1</value></prop></item>\n"
        "</oor:items>\n";
    return file.write(xcu) == xcu.size();
}

}  // namespace

QString spreadsheetProgramSetting() {
    return OptionsFile().readString(option::SpreadsheetProgram, QString()).trimmed();
}

Result<QString> locateSpreadsheetProgram(const QString& setting) {
    const QString wanted = setting.isEmpty() ? spreadsheetProgramSetting() : setting;
    if (!wanted.isEmpty()) {
        const QFileInfo direct(wanted);
        QString found;
        if (wanted.contains(u'/') || wanted.contains(u'\\')) {
            if (direct.isFile() && direct.isExecutable()) found = direct.absoluteFilePath();
        } else {
            found = QStandardPaths::findExecutable(wanted);
        }
        if (found.isEmpty())
            return Failure{
                QStringLiteral("Не найдена программа электронных таблиц «%1», нужная для отчетов .xls. %2")
                    .arg(wanted, howToMend())};
        return found;
    }
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return Failure{QStringLiteral("Не найдена программа LibreOffice (soffice), нужная для отчетов .xls. %1")
                       .arg(howToMend())};
}

Result<QString> convertWorkbook(const QString& program, const QString& input, const QString& target,
                           const QString& outputFolder, int timeoutMs) {
    const QString suffix = target.section(u':', 0, 0);
    const QString output = QDir(outputFolder).filePath(QFileInfo(input).completeBaseName() + u'.' + suffix);
    QFile::remove(output);

    // Two instances sharing one profile fail silently, so every run has its own.
    const auto profile = makeWorkFolder(QStringLiteral("office"));
    if (!profile->isValid() || !writeConversionProfile(profile->path()))
        return Failure{QStringLiteral("не удалось создать временную папку")};

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_UNIX
    // soffice hands the work to a soffice.bin of its own: a group of their own
    // lets a hung run be ended whole instead of leaving soffice.bin behind. A
    // cap on the address space stops a sheet that unfolds without end long
    // before the desktop runs out of memory.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
        const rlimit cap{kConversionMemoryBytes, kConversionMemoryBytes};
        ::setrlimit(RLIMIT_AS, &cap);
    });
#endif
    process.start(program,
                  {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                   QStringLiteral("--nolockcheck"),
                   QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(profile->path()).toString(QUrl::FullyEncoded),
                   QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), outputFolder, input});
    if (!process.waitForStarted()) {
        return Failure{QStringLiteral("не удалось запустить программу электронных таблиц «%1»: %2. %3")
                           .arg(program, process.errorString(), howToMend())};
    }
    if (!process.waitForFinished(timeoutMs)) {
#ifdef Q_OS_UNIX
        if (const qint64 pid = process.processId(); pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
#endif
        process.kill();
        process.waitForFinished();
        return Failure{QStringLiteral("программа электронных таблиц «%1» не ответила за %2 с и остановлена: "
                                      "книга слишком велика или повреждена, или программа зависла")
                           .arg(program, QString::number(timeoutMs / 1000))};
    }
    const QString log = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !QFileInfo(output).isFile() || QFileInfo(output).size() == 0) {
        QString message = QStringLiteral("программа электронных таблиц не смогла преобразовать «%1» в %2")
                              .arg(QFileInfo(input).fileName(), suffix);
        if (!log.isEmpty()) message += QStringLiteral(" (%1)").arg(log.left(300));
        return Failure{message};
    }
    return output;
}
