#pragma once
// A text from a file or a station made safe to print on a terminal: every
// control character except the line break and the tab is shown as its
// escape ("\x1b", "\r", "\x7f", "\u009b"), so an escape sequence hidden in a
// plan's text or a CSV cell can neither move the cursor nor hide a line.

#include <QString>

QString visibleText(const QString& text);
