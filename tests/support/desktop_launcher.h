#pragma once
// A stand-in for the desktop's launcher: an xdg-open first on PATH that
// notes each path it is given and ends with the status the test chose
// (xdg-open's 3: no program for the file's type).

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

class DesktopLauncher {
public:
    explicit DesktopLauncher(int exitStatus = 0);
    ~DesktopLauncher();
    DesktopLauncher(const DesktopLauncher&) = delete;
    DesktopLauncher& operator=(const DesktopLauncher&) = delete;

    // The paths given so far, in order.
    QStringList opened() const;
    // Processes events until count paths have been given (or a generous
    // time has passed); the launcher runs apart from the program.
    bool waitForOpened(int count) const;

private:
    QTemporaryDir dir_;
    QByteArray previousPath_;
};
