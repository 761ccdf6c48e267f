#pragma once
// Bounds on what a report workbook may hold. A station's report sheet is a few
// megabytes; a part far larger, or one that inflates out of all proportion to
// its compressed size, is a damaged or hostile file and is refused before it
// can take the memory of the tool.

#include "common/zip_package.h"

#include <QString>
#include <cstdint>

namespace tuner {

// Inflated size of one part of a package (a sheet, the shared strings, ...).
inline constexpr std::uint64_t kMaxPartBytes = 64ull * 1024 * 1024;
// The report file itself, read whole into memory.
inline constexpr std::int64_t kMaxReportFileBytes = 128ll * 1024 * 1024;
// Inflated bytes per compressed byte. XML sheets pack 5..50 to 1; deflate's
// own ceiling is about 1032 to 1. Checked once a part has passed the grace.
inline constexpr std::uint64_t kMaxInflateRatio = 200;
inline constexpr std::uint64_t kInflateRatioGrace = 1024 * 1024;

// The grid of a sheet.
inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;
inline constexpr int kXlsMaxRows = 65536;

// Refusals of a damaged or oversized report start with this text; they are
// shown as they are, without the file name in front.
inline constexpr const char* kDamagedReportText = "Отчет поврежден или слишком велик: ";

inline QString damagedReport(const QString& detail) {
    return QString::fromUtf8(kDamagedReportText) + detail;
}

// The bounds and words of the workbook's zip container.
inline ZipReading reportZipReading() {
    return {{kMaxPartBytes, kMaxInflateRatio, kInflateRatioGrace},
            QStringLiteral("файл не является книгой Excel (.xlsx): %1"),
            QStringLiteral("в книге нет части %1"),
            damagedReport};
}

}  // namespace tuner
