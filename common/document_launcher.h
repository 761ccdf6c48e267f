#pragma once
// Opens a written document with the desktop's application for its type,
// through a launcher program (xdg-open) whose exit status says whether it
// could: asking the desktop directly only tells that the launcher started.

#include "common/result.h"

#include <QString>
#include <functional>

class QObject;

inline constexpr const char* kDocumentLauncher = "xdg-open";
// A launcher still running after this long shows the document itself (some
// run the application in the foreground) and is left to it.
inline constexpr int kLauncherWaitMs = 5000;

Result<> openWithLauncher(const QString& path,
                          const QString& launcher = QString::fromLatin1(kDocumentLauncher),
                          int waitMs = kLauncherWaitMs);

// The same without waiting: returns at once, and calls failed with the
// reason when the launcher cannot start or ends in failure (on context's
// thread, never after context is gone).
void startWithLauncher(const QString& path, QObject* context, std::function<void(const QString& why)> failed,
                       const QString& launcher = QString::fromLatin1(kDocumentLauncher));
