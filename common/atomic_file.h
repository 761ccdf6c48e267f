#pragma once
// Every file the programs write goes through here, under one rule:
//  - a symbolic link is followed, and its target (existing or not) is what
//    gets saved, in the target's folder;
//  - a device, FIFO or socket (and "/dev/stdout", "/proc/self/fd/N") is
//    written directly as a stream, never renamed over;
//  - a regular file that its user may not write to («файл защищен от записи»)
//    or that has further names (hard links) is refused, unless the caller
//    overrides the protection;
//  - otherwise the bytes go to a temporary file beside the target, are
//    flushed, take the target's mode (and its owner and group when running as
//    root), and take the target's place in one rename; the folder is flushed
//    after it. A failed or killed save leaves the old file whole.
// The temporary file is named "<target>.~t17k-<pid>-<random>"; those of
// programs that are gone are removed at the next save into the same folder.
// A folder that takes no new file refuses the save: a rewrite of the file
// where it stands could be torn by a kill.

#include "common/result.h"

#include <QByteArray>
#include <QString>

// Kept for the report writers' calls: both values save by the rule above (a
// folder closed to new files refuses the save either way).
enum class SaveFallback { None, InPlace };

// Whether a regular target without write permission, or with hard links, is
// refused (the default) or replaced all the same (t17k's --force).
enum class WriteProtection { Respect, Override };

Result<> saveFileAtomically(const QString& path, const QByteArray& bytes,
                            SaveFallback fallback = SaveFallback::None);
Result<> saveFileAtomically(const QString& path, const QByteArray& bytes, WriteProtection protection);

// The start of the refusal of a write-protected target, followed by the path.
inline constexpr const char* kWriteProtectedText = "файл защищен от записи: ";

// The marker in the temporary files' names, for the stale-file sweep.
inline constexpr const char* kAtomicTempMarker = ".~t17k-";

// "<name>.~t17k-<pid>-": the start of a temporary file's name of this process.
QString temporaryNamePrefix(const QString& fileName);
// Removes the temporary files (of any target) in folder whose program is gone.
void removeStaleTemporaries(const QString& folder);
// Whether the process of a temporary's name still runs (someone else's counts).
bool processIsRunning(qint64 pid);

// A Russian reason for a failed file operation (errno value), in place of the
// system's English text.
QString fileErrorReason(int errnoValue);
