#pragma once
// Test surroundings: the application object (a QApplication for window
// tests, a QCoreApplication for the cores' tests), and a temporary
// configuration folder standing in for the user's.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#ifdef T17K_TEST_WIDGETS
#include <QApplication>
// The one QApplication of a window test program (offscreen platform under CTest).
QApplication& testApplication();
#else
#include <QCoreApplication>
// The one application object of a core test program.
QCoreApplication& testApplication();
#endif

// Points $XDG_CONFIG_HOME (and $XDG_DATA_HOME, under it as "data") at a
// fresh temporary folder for its lifetime.
class ScopedConfigFolder {
public:
    ScopedConfigFolder();
    ~ScopedConfigFolder();
    ScopedConfigFolder(const ScopedConfigFolder&) = delete;
    ScopedConfigFolder& operator=(const ScopedConfigFolder&) = delete;

    QString root() const { return dir_.path(); }
    // Path of a file in the programs' configuration folder (created).
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_;
};
