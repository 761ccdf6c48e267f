/*
 * Tells whether a byte array is a compound file, the container of .xls, with a workbook stream in
 * it. It checks the header, gathers the sectors of the allocation table, then follows the
 * directory's chain through that table and compares entry names. Sector numbers from the file go
 * through sectorStart() before use, and both chain loops stop after as many hops as the file has
 * sectors, so a chain that runs in a circle still ends.
 */
#include "tuner/report/legacy_workbook.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace tuner {

namespace {

// Lies above kLastRegularSector, so it ends a chain loop; next() returns it for a broken table as
// well.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr int kHeaderFatEntries = 109;
constexpr qsizetype kDirectoryEntryBytes = 128;

// Little-endian fields of the file; 0 beyond its end (every use checks bounds
// on the sector numbers it gets).
struct Bytes {
    const QByteArray& data;
    std::uint32_t u16(qsizetype at) const {
        if (at < 0 || at + 2 > data.size()) return 0;
        return static_cast<std::uint8_t>(data[at]) | static_cast<std::uint8_t>(data[at + 1]) << 8;
    }
    std::uint32_t u32(qsizetype at) const { return u16(at) | u16(at + 2) << 16; }
};

}  // namespace

bool isLegacyWorkbook(const QByteArray& fileBytes) {
    static const QByteArray kSignature = QByteArray::fromHex("d0cf11e0a1b11ae1");
    // The header's 109 table entries start at 0x4C and end exactly at byte 512, so the fixed
    // offsets below lie inside the file.
    if (!fileBytes.startsWith(kSignature) || fileBytes.size() < 512) return false;
    const Bytes b{fileBytes};
    const std::uint32_t shift = b.u16(0x1E);
    if (b.u16(0x1C) != 0xFFFE || (shift != 9 && shift != 12)) return false;
    const qsizetype sectorBytes = qsizetype(1) << shift;
    const qsizetype sectorCount = fileBytes.size() / sectorBytes;  // the header counted in
    auto sectorStart = [&](std::uint32_t n) -> qsizetype {
        // Sector 0 follows the header, hence the shift by one. In a file of 2048 bytes with
        // 512-byte sectors the count is 4, and the last valid number is 2, starting at 1536.
        return n <= kLastRegularSector && static_cast<qsizetype>(n) + 2 <= sectorCount
                   ? (static_cast<qsizetype>(n) + 1) * sectorBytes
                   : -1;
    };

    // The allocation table's own sectors: 109 named in the header, the rest
    // in a chain of further sectors.
    std::vector<std::uint32_t> fatSectors;
    for (int i = 0; i < kHeaderFatEntries; ++i) fatSectors.push_back(b.u32(0x4C + 4 * i));
    std::uint32_t more = b.u32(0x44);
    for (qsizetype hops = 0; more <= kLastRegularSector && hops < sectorCount; ++hops) {
        const qsizetype at = sectorStart(more);
        if (at < 0) return false;
        // The last field of such a sector links to the next one, so 512 bytes hold 127 entries and
        // the link.
        for (qsizetype i = 0; i + 1 < sectorBytes / 4; ++i) fatSectors.push_back(b.u32(at + 4 * i));
        more = b.u32(at + sectorBytes - 4);
    }
    auto next = [&](std::uint32_t sector) -> std::uint32_t {
        const qsizetype perSector = sectorBytes / 4;
        // With 128 entries per sector, number 300 is found in the third table sector (index 2) at
        // entry 44.
        const qsizetype which = sector / perSector;
        if (which >= static_cast<qsizetype>(fatSectors.size())) return kEndOfChain;
        const qsizetype at = sectorStart(fatSectors[static_cast<std::size_t>(which)]);
        return at < 0 ? kEndOfChain : b.u32(at + 4 * (sector % perSector));
    };

    // The directory's chain, entry by entry: a stream named as a workbook.
    std::uint32_t sector = b.u32(0x30);
    for (qsizetype hops = 0; sector <= kLastRegularSector && hops < sectorCount; ++hops) {
        const qsizetype at = sectorStart(sector);
        if (at < 0) return false;
        for (qsizetype entry = at; entry + kDirectoryEntryBytes <= at + sectorBytes;
             entry += kDirectoryEntryBytes) {
            const std::uint32_t nameBytes = b.u16(entry + 0x40);
            const bool stream = static_cast<std::uint8_t>(fileBytes[entry + 0x42]) == 2;
            if (!stream || nameBytes < 2 || nameBytes > 64) continue;
            // The length counts the closing zero: "Workbook" is stored as 18 bytes, giving (18 -
            // 2) / 2 = 8 characters.
            const QString name = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(fileBytes.constData() + entry), (nameBytes - 2) / 2);
            if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ||
                name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)
                return true;
        }
        sector = next(sector);
    }
    return false;
}

}  // namespace tuner
