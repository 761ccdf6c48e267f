#pragma once
// What t17k prints: UTF-8 lines on stdout and stderr, and the check that
// they reached their file (a full disk is an error, not silence).

#include <QString>

void printOut(const QString& text);           // stdout, UTF-8, with a newline
void printErr(const QString& text);           // stderr, UTF-8, with a newline
void writeOut(const QString& text);           // stdout, UTF-8, as it is
void writeOutBytes(const QByteArray& bytes);  // stdout, the bytes as they are
// Flushes stdout; false with a message on stderr when it could not be written.
bool flushOutput();
