/*
 * Puts a small shell script named xdg-open into a temporary folder and that folder first on PATH,
 * so that launches reach the script. It appends its first argument as a line to a notes file,
 * which opened() splits back into paths. The destructor restores the PATH saved at construction.
 */
#include "desktop_launcher.h"

#include <QFile>
#include <QTest>

DesktopLauncher::DesktopLauncher(int exitStatus) : previousPath_(qgetenv("PATH")) {
    QFile script(dir_.filePath(QStringLiteral("xdg-open")));
    script.open(QIODevice::WriteOnly);
    // The note is written whole before the launcher ends, and read after.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"%1\"\nexit %2\n")
                     .arg(dir_.filePath(QStringLiteral("opened")))
                     .arg(exitStatus)
                     .toUtf8());
    script.close();
    // Without the execute bit the search along PATH would pass the script over.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + previousPath_);
}

DesktopLauncher::~DesktopLauncher() {
    qputenv("PATH", previousPath_);
}

QStringList DesktopLauncher::opened() const {
    QFile notes(dir_.filePath(QStringLiteral("opened")));
    // No notes file yet means that nothing has been launched.
    if (!notes.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(notes.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool DesktopLauncher::waitForOpened(int count) const {
    return QTest::qWaitFor([&] { return opened().size() >= count; }, 60000);
}
