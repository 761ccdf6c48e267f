#pragma once
// The built t17k run as a program: exit code and both outputs as UTF-8.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct CliRun {
    int code = -1;  // -1 also when it crashed or did not end within a minute
    QString out;
    QString err;
    QByteArray rawOut;  // stdout as the bytes came (a byte order mark stays)
};

CliRun t17k(const QStringList& args);
