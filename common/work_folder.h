#pragma once
// The programs' private folders in the temporary folder ($TMPDIR): a report's
// work copy, a spreadsheet program's profile and its converted files. Each is
// named "t17k-<kind>-<pid>-XXXXXX" and removed when its owner is done; those
// of a program that was killed are removed when the next one is made.

#include <QString>
#include <QTemporaryDir>
#include <memory>

// kind: a word without "-" ("report", "office"). Check isValid() on the result.
std::unique_ptr<QTemporaryDir> makeWorkFolder(const QString& kind);

// Removes the work folders of programs that are gone (the user's own only).
void removeStaleWorkFolders();
