#pragma once
// What t17k prints: UTF-8 lines on stdout and stderr, control characters
// from files and stations shown visibly (common/visible_text.h), and the
// check that they reached their file (a full disk is an error, not silence).

#include <QByteArray>
#include <QString>

void printOut(const QString& text);           // stdout, UTF-8, with a newline
void printErr(const QString& text);           // stderr, UTF-8, with a newline
void writeOut(const QString& text);           // stdout, UTF-8, as it is
void writeOutBytes(const QByteArray& bytes);  // stdout, the bytes as they are
// A command's output file (-o FILE) written by the save rule; "-" is stdout.
// force (--force): a write-protected or hard-linked FILE is replaced all the same.
// 0 when written, else 2 with the reason on stderr.
int writeOutputFile(const QString& path, const QByteArray& bytes, bool force);
// The --force that goes with -o.
inline constexpr const char* kForceHelp = "Replace FILE even when it is write-protected or has hard links.";

// Flushes stdout; false with a message on stderr when it could not be written.
bool flushOutput();
