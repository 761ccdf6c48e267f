#pragma once
// The commands of t17k. Each takes the arguments after its name and returns
// the exit status: 0 done/passed, 1 refused, 2 usage or file error (a
// command's --help names its own statuses).

#include <QStringList>

int runCheck(const QStringList& args);
int runImage(const QStringList& args);
int runDecode(const QStringList& args);
int runWrite(const QStringList& args);
int runRead(const QStringList& args);
int runProtocol(const QStringList& args);
int runReport(const QStringList& args);
int runDoctor(const QStringList& args);
int runHistory(const QStringList& args);
int runStation(const QStringList& args);
int runExport(const QStringList& args);
int runImport(const QStringList& args);
int runDiff(const QStringList& args);
int runFleet(const QStringList& args);
