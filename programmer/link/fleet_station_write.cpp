/*
 * Runs one station through three exchanges in a fixed order: a read whose result is saved as a
 * plan file, the write, and a second read compared field by field with the image.
 * writeStationSafely drives them and fills a single outcome as it goes, returning at the first
 * phase that fails, so the fields set by then tell how far the station got. The comparison joins
 * the read's general block and records into one byte run laid out like readStream and walks two
 * field tables over it.
 */
#include "programmer/link/fleet_station_write.h"

#include "common/config_folder.h"
#include "common/hex_byte.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/station/image_streams.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// offset counts from the base passed to differingField: 0 for the general block, the start of the
// record for a channel.
struct Field {
    int offset;
    int size;
    const char* name;
};

// The fields of the read stream that the write sends (the serial number and
// the two dropped bytes are the station's own).
constexpr Field kGeneralFields[] = {
    {readpos::Brightness, 1, "Яркость диодов"}, {readpos::Volume, 1, "Громкость"},
    {readpos::ChannelCount, 1, "число каналов"}, {readpos::KeyBeep, 1, "Пик_кнопок"},
    {readpos::SpecialChannelIndex, 1, "СК"},     {readpos::IdHigh, 2, "Id_номер"},
    {readpos::Tones, 10, "Тон"},                 {readpos::FvCode, 1, "ФВ"},
    {readpos::MinVolume, 1, "МинГромкость"},     {readpos::DcsPolarity, 1, "Код_DCS"},
    {readpos::FeatureFlags, 1, "флаги"},         {readpos::ModuleType, 1, "модуль"},
    {readpos::BandCode, 1, "тип станции"},
};

constexpr Field kRecordFields[] = {
    {record::Flags, 1, "флаги"},          {record::ChannelNumber, 1, "номер"},
    {record::RxCode, 3, "Rx"},            {record::TxCode, 3, "Tx"},
    {record::RxSquelchCode, 1, "код Rx"}, {record::TxSquelchCode, 1, "код Tx"},
    {record::RxTone, 1, "Тон_Rx"},        {record::TxTone, 1, "Тон_Tx"},
    {record::SquelchLevel, 1, "ШП"},      {record::PowerMin, 1, "P_min"},
    {record::PowerMax, 1, "P_max"},       {record::TxOffFlags, 1, "Tx_Off"},
    {record::TimeValue, 1, "Time"},       {record::Reserved, 1, "резерв"},
};

// Indexes without a range check, so the caller must have made sure that offset + size bytes are
// there.
QString hexOf(const std::vector<std::uint8_t>& bytes, int offset, int size) {
    QString text;
    for (int i = 0; i < size; ++i) text += HexByte(bytes[static_cast<std::size_t>(offset + i)]);
    return text;
}

// The first field of the table that differs between the two byte runs.
template <std::size_t N>
QString differingField(const Field (&fields)[N], const std::vector<std::uint8_t>& written,
                       const std::vector<std::uint8_t>& held, int base, const QString& where) {
    for (const Field& f : fields) {
        const QString a = hexOf(written, base + f.offset, f.size);
        const QString b = hexOf(held, base + f.offset, f.size);
        if (a != b)
            return QStringLiteral("%1%2: записано %3, в станции %4").arg(where, QString::fromUtf8(f.name), a, b);
    }
    return {};
}

// Keeps the newest backups of a serial number (their names sort by time).
void pruneBackups(const QString& folder, const QString& serial) {
    QDir dir(folder);
    // The pattern requires a space and a date after the serial, so files named otherwise are left
    // alone. takeFirst shortens the list even if a removal fails, which ends the loop; 52 names
    // with a limit of 50 lose the first two.
    QStringList names = dir.entryList({serial + QStringLiteral(" [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] *.ini")}, QDir::Files, QDir::Name);
    while (names.size() > kBackupsKeptPerSerial) dir.remove(names.takeFirst());
}

Result<QString> saveBackup(const ReadResult& read, const QString& serial) {
    ProgrammerState station;
    applyReadResult(read, station);
    const QString folder = stationBackupFolder();
    if (!QDir().mkpath(folder)) return Failure{QStringLiteral("не удалось создать папку копий %1").arg(folder)};
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString path = QDir(folder).filePath(QStringLiteral("%1 %2.ini").arg(serial, stamp));
    // The stamp counts whole seconds: a second copy within the same second gets " (2)", a third "
    // (3)", instead of overwriting.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 %2 (%3).ini").arg(serial, stamp).arg(n));
    const Result<> saved =
        savePlanFile(path, station.table, station.generalSettings, station.BandCode, station.ModuleType);
    if (!saved) return Failure{saved.error()};
    // Pruned only after the new copy is saved, so a failed save costs no older one.
    pruneBackups(folder, serial);
    return path;
}

void startPhase(const StationWriteEvents& events, FleetPhase phase) {
    if (events.phase) events.phase(phase);
}

// Works on a copy that keeps the serial, backup path and flags set so far. The text has the
// wording for reads, so it serves the backup and verify phases; the write phase builds its own.
StationWriteOutcome stopped(StationWriteOutcome outcome, TransferEnd end, const QString& what, const QString& message) {
    outcome.end = end;
    outcome.failure = what + QStringLiteral(": ") + transferEndText(end, false);
    if (!message.isEmpty()) outcome.failure += QStringLiteral(" (") + message + QLatin1Char(')');
    return outcome;
}

}  // namespace

QString serialOfRead(const ReadResult& read) {
    if (read.general.size() < 3) return {};
    return HexByte(read.general[0]) + HexByte(read.general[1]) + HexByte(read.general[2]);
}

QString stationBackupFolder() { return dataFilePath(QStringLiteral("backups")); }

QString firstReadBackDifference(const StationImage& written, const ReadResult& back) {
    std::vector<std::uint8_t> held = back.general;
    held.insert(held.end(), back.recordBytes.begin(), back.recordBytes.end());
    const std::vector<std::uint8_t> sent = readStream(written);
    // Must come before the field tables, which index the bytes unchecked; the same holds for the
    // record size test in the loop.
    if (held.size() < static_cast<std::size_t>(kReadGeneralSize))
        return QStringLiteral("станция вернула %1 байт из %2").arg(held.size()).arg(sent.size());
    if (QString d = differingField(kGeneralFields, sent, held, 0, {}); !d.isEmpty()) return d;
    // Only the records that were sent are compared; a different channel count byte has been
    // reported by kGeneralFields already.
    for (int i = 0; i < usedRecordCount(written); ++i) {
        const int base = kReadGeneralSize + i * kRecordSize;
        if (held.size() < static_cast<std::size_t>(base + kRecordSize))
            return QStringLiteral("Канал %1: нет в станции").arg(i + 1);
        if (QString d = differingField(kRecordFields, sent, held, base, QStringLiteral("Канал %1, ").arg(i + 1));
            !d.isEmpty())
            return d;
    }
    return {};
}

StationWriteOutcome writeStationSafely(StationProtocol& protocol, const StationImage& image,
                                       const StationWriteEvents& events, const std::atomic<bool>* cancel) {
    StationWriteOutcome outcome;

    // The write goes on only when the station's plan is read whole and kept.
    startPhase(events, FleetPhase::Backup);
    const ReadResult before = protocol.read(events.transfer, cancel);
    // Taken before the end is tested, so a read that broke off after the three serial bytes still
    // names the station.
    outcome.serial = serialOfRead(before);
    if (before.end != TransferEnd::Done)
        return stopped(outcome, before.end, QStringLiteral("копия не прочитана"), before.message);
    const Result<QString> backup = saveBackup(before, outcome.serial);
    if (!backup) {
        // end stays Done here, since the read itself succeeded; ok and failure carry the result.
        outcome.failure = QStringLiteral("копия не сохранена: ") + backup.error();
        return outcome;
    }
    outcome.backupPath = *backup;

    startPhase(events, FleetPhase::Write);
    // Set before the call, so it holds however the write ends, including halfway through the
    // image.
    outcome.writeBegun = true;
    const WriteResult written = protocol.write(image, events.transfer, cancel);
    if (written.end != TransferEnd::Done) {
        outcome.end = written.end;
        outcome.failure = QStringLiteral("запись: ") + transferEndText(written.end, true);
        if (!written.message.isEmpty()) outcome.failure += QStringLiteral(" (") + written.message + QLatin1Char(')');
        return outcome;
    }
    outcome.written = true;

    startPhase(events, FleetPhase::Verify);
    const ReadResult after = protocol.read(events.transfer, cancel);
    // From here a failure leaves written true and verify at NotRun: the image went out but was not
    // confirmed.
    if (after.end != TransferEnd::Done)
        return stopped(outcome, after.end, QStringLiteral("проверка не прочитана"), after.message);
    const QString difference = firstReadBackDifference(image, after);
    if (!difference.isEmpty()) {
        outcome.verify = VerifyEnd::Differs;
        outcome.verifyText = difference;
        outcome.failure = QStringLiteral("проверка: ") + difference;
        return outcome;
    }
    outcome.verify = VerifyEnd::Passed;
    outcome.verifyText = QStringLiteral("Проверено: записанное совпадает со станцией");
    outcome.ok = true;
    return outcome;
}
