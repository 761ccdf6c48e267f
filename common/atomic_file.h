#pragma once
// Every file the programs write goes through here: the bytes go to a
// temporary file beside the target, are flushed to the disk, and then take
// the target's place in one rename, so a failed or killed save leaves the old
// file whole. The temporary file is named "<target>.~t17k-<pid>-<random>";
// one left behind by a killed program is removed at the next save of the
// same target. A new file gets the user's usual mode (umask), a replaced one
// keeps its mode.

#include "common/result.h"

#include <QByteArray>
#include <QString>

// What a save may do when no temporary file can be made beside the target
// (a folder the user may not write to, holding a file the user may write to).
enum class SaveFallback {
    None,     // fail and say why
    InPlace,  // rewrite the target itself; a copy of the old content is kept in
              // the temporary folder until the new content is on the disk, and
              // put back if the rewrite fails
};

Result<> saveFileAtomically(const QString& path, const QByteArray& bytes, SaveFallback fallback = SaveFallback::None);

// The marker in the temporary files' names, for the stale-file sweep.
inline constexpr const char* kAtomicTempMarker = ".~t17k-";

// A Russian reason for a failed file operation (errno value), in place of the
// system's English text.
QString fileErrorReason(int errnoValue);
