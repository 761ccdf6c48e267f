#pragma once
// Test surroundings: a QApplication for window tests, and a temporary
// configuration folder standing in for the user's.

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The one QApplication of a test program (offscreen platform under CTest).
QApplication& testApplication();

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
