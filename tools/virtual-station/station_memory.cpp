/*
 * Builds, stores and reorders the memory that the channel programmer reads and writes. A completed
 * write goes through storeWrite, which keeps the general bytes in write order; readStream
 * rearranges them into the different order of a read and adds the records. loadMemory and
 * saveMemory carry the same data as hex text in the state file, starting from
 * defaultStationMemory. The serial number has its own pair of functions because the tuner side
 * uses it too.
 */
#include "station_memory.h"

#include "common/hex_byte.h"
#include "common/ini_document.h"

#include <algorithm>
#include <cmath>

namespace vstation {
namespace {

const QString kSection = QStringLiteral("Programmer");

QString hexText(const std::uint8_t* bytes, std::size_t count) {
    QString text;
    for (std::size_t i = 0; i < count; ++i) text += HexByte(bytes[i]);
    return text;
}

// Fills bytes from hex digits; false when the text is not exactly count bytes.
bool fromHex(const QString& text, std::uint8_t* bytes, std::size_t count) {
    const QString t = text.trimmed();
    // Two digits per byte, so a record needs exactly 36; a missing entry fails here as well.
    if (t.size() != static_cast<qsizetype>(count * 2)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        bool ok = false;
        const int v = t.mid(static_cast<qsizetype>(i * 2), 2).toInt(&ok, 16);
        if (!ok) return false;
        bytes[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

// Keys count from 1 with two digits: index 0 is Record01, index 98 is Record99.
QString recordKey(int index) { return QStringLiteral("Record%1").arg(index + 1, 2, 10, QLatin1Char('0')); }

}  // namespace

std::array<std::uint8_t, 3> frequencyCode(double kHz, int dividerFactor, int ifOffsetKHz) {
    // Counts in steps of 6.25 kHz, then splits the count into quotient s and remainder v. For
    // 150000 kHz, factor 32 and no offset, n is 24000, s 750 and v 0, giving 17, 119, 1. With the
    // offset 45000, n is 31200 and s 975, giving 17, 231, 129.
    const auto n = static_cast<std::int64_t>(std::llround((kHz + ifOffsetKHz) / 6.25));
    const std::int64_t s = n / dividerFactor;
    const std::int64_t v = n - s * dividerFactor;
    // The lowest bit of s travels as the top bit of the third byte, above 4 * v + 1. With factor
    // 32, v is at most 31 and that term at most 125, so it fits the seven bits left.
    return {static_cast<std::uint8_t>(16 + (s >> 9)), static_cast<std::uint8_t>((s >> 1) & 0xFF),
            static_cast<std::uint8_t>(((s & 1) << 7) | ((4 * v + 1) & 0x7F))};
}

StationMemory defaultStationMemory() {
    StationMemory m;
    m.serialNumber = {0x17, 0x00, 0x01};
    m.general = {21, 8, 4, 200, 0,                       // brightness 5, volume 8, 4 channels, key beep +, СК 1
                 70, 80, 90, 100, 110, 120, 130, 140, 150, 160,  // tones 700..1600 Hz
                 0x12, 0x34,                             // Id 1234
                 0x00, 2, 200, 0,                        // ФВ 00, min volume 2, DCS +, no flags
                 0,                                      // no module
                 0, 0, 0};                               // 144-174 MHz
    // Must make as many records as the channel count in general says (4). Channels lie 25 kHz
    // apart from 150000 kHz.
    for (int k = 0; k < 4; ++k) {
        Record r{};
        r[0] = 190;  // scan, active, CTCSS mode, no selective tones, 25 kHz, no Id tone
        r[1] = static_cast<std::uint8_t>(k + 1);
        const double f = 150000.0 + 25.0 * k;
        const auto rx = frequencyCode(f, 32, 45000);
        const auto tx = frequencyCode(f, 32, 0);
        std::copy(rx.begin(), rx.end(), r.begin() + 2);
        std::copy(tx.begin(), tx.end(), r.begin() + 5);
        r[8] = 200;
        r[9] = 200;
        r[12] = 1;   // squelch level
        r[13] = 1;   // P_min
        r[14] = 4;   // P_max
        r[15] = 255;
        m.records.push_back(r);
    }
    return m;
}

std::vector<std::uint8_t> readStream(const StationMemory& m) {
    const auto& g = m.general;
    std::vector<std::uint8_t> out;
    out.insert(out.end(), m.serialNumber.begin(), m.serialNumber.end());
    out.insert(out.end(), g.begin(), g.begin() + 5);                      // brightness .. СК
    // The Id goes ahead of the tones here, although general holds it after them.
    out.push_back(g[general::IdHigh]);
    out.push_back(g[general::IdLow]);
    out.insert(out.end(), g.begin() + general::Tones, g.begin() + general::Tones + 10);
    out.insert(out.end(), g.begin() + 17, g.begin() + 21);               // ФВ .. flags
    out.push_back(g[general::ModuleType]);
    out.push_back(g[general::BandCode]);
    // These two zeros bring the general part to 28 bytes (kReadGeneralBytes); the default four
    // channels then make a stream of 28 + 4 * 18 = 100 bytes.
    out.push_back(0);
    out.push_back(0);
    const int count = m.channelCount();
    // The count byte decides the length, not the records held, so the stream matches the count it
    // announces.
    for (int i = 0; i < count; ++i) {
        if (i < static_cast<int>(m.records.size())) out.insert(out.end(), m.records[i].begin(), m.records[i].end());
        else out.insert(out.end(), kRecordBytes, 0);
    }
    return out;
}

StationMemory storeWrite(const StationMemory& before, const std::array<std::uint8_t, kWriteGeneralBytes>& general,
                         const std::vector<Record>& records) {
    // Starts empty, so records from an earlier, longer write do not survive a shorter one.
    StationMemory m;
    m.serialNumber = before.serialNumber;
    m.general = general;
    m.records.assign(records.begin(), records.begin() + std::min<std::size_t>(records.size(), kMaxRecords));
    return m;
}

std::optional<std::array<std::uint8_t, 3>> loadSerialNumber(const IniDocument& state) {
    std::array<std::uint8_t, 3> serial{};
    if (!fromHex(state.readString(kSection, QStringLiteral("SerialNumber"), {}), serial.data(), serial.size()))
        return std::nullopt;
    return serial;
}

void saveSerialNumber(const std::array<std::uint8_t, 3>& serial, IniDocument& state) {
    state.writeString(kSection, QStringLiteral("SerialNumber"), hexText(serial.data(), serial.size()));
}

void loadMemory(const IniDocument& state, StationMemory& memory) {
    // Defaults come first, so a missing serial number or general block keeps its default value.
    // The records are cleared below, as the default ones must not mix with those of the file.
    StationMemory m = defaultStationMemory();
    if (!state.sectionExists(kSection)) {
        memory = m;
        return;
    }
    if (const auto serial = loadSerialNumber(state)) m.serialNumber = *serial;
    fromHex(state.readString(kSection, QStringLiteral("General"), {}), m.general.data(), kWriteGeneralBytes);
    m.records.clear();
    for (int i = 0; i < kMaxRecords; ++i) {
        Record r{};
        // Ends at the first missing or malformed record, because a record's place in the list is
        // its channel: skipping Record03 would move Record04 into its place.
        if (!fromHex(state.readString(kSection, recordKey(i), {}), r.data(), kRecordBytes)) break;
        m.records.push_back(r);
    }
    memory = m;
}

void saveMemory(const StationMemory& memory, IniDocument& state) {
    saveSerialNumber(memory.serialNumber, state);
    state.writeString(kSection, QStringLiteral("General"), hexText(memory.general.data(), kWriteGeneralBytes));
    for (int i = 0; i < kMaxRecords; ++i) {
        const bool held = i < static_cast<int>(memory.records.size());
        // A key left from a longer list is blanked, so that loading stops there; a key that was
        // never written is not created.
        if (!held && !state.value(kSection, recordKey(i))) continue;
        state.writeString(kSection, recordKey(i), held ? hexText(memory.records[i].data(), kRecordBytes) : QString());
    }
}

}  // namespace vstation
