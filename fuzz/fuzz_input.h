#pragma once
// What every fuzz target needs: the input as Qt bytes and texts, a scratch
// folder of its own, and a plain abort with a reason when an invariant fails
// (libFuzzer keeps the input that led there).

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzz {

QByteArray bytes(const std::uint8_t* data, std::size_t size);

// The configuration and data folders pointed at a fresh temporary folder, so
// that nothing a target does touches the user's files. Returns that folder.
QString useScratchFolders();

// Prints what failed to standard error and aborts.
[[noreturn]] void fail(const char* what, const QString& detail = {});

inline void require(bool holds, const char* what, const QString& detail = {}) {
    if (!holds) fail(what, detail);
}

}  // namespace fuzz
