#pragma once
// What t17k prints: UTF-8 lines on stdout and stderr, control characters
// from files and stations shown visibly (common/visible_text.h), and the
// check that they reached their file (a full disk is an error, not silence).

#include <QString>

void printOut(const QString& text);  // stdout, UTF-8, with a newline
void printErr(const QString& text);  // stderr, UTF-8, with a newline
// Flushes stdout; false with a message on stderr when it could not be written.
bool flushOutput();
