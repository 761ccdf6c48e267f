/*
 * Stores what a station read brought as a file on disk, in one of two forms. A complete read is
 * decoded into a fresh ProgrammerState and goes out through savePlanFile; the raw variant does not
 * ask whether the read was complete and writes the received bytes as hex text. Both make the
 * folder, pick a name not taken yet, write, and prune older files of the same serial number and
 * suffix only after the write succeeded, so a failed save removes no older backup. Errors come
 * back as a Failure worded for the user.
 */
#include "programmer/link/station_backup.h"

#include "common/hex_byte.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/station_read.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

Result<ProgrammerState> planOfStationRead(const ReadResult& read) {
    if (!read.complete)
        return Failure{
            QStringLiteral("Чтение прервано: принято %1 байт, план станции не получен.").arg(read.received)};
    ProgrammerState state;
    applyStationRead(read.image, state);
    return state;
}

QString backupFileName(const std::array<std::uint8_t, 3>& serial, const QDateTime& when) {
    // The serial number leads and the time runs from year down to second, so the names of one
    // station sort by age, which pruneBackups relies on.
    return HexByte(serial[0]) + HexByte(serial[1]) + HexByte(serial[2]) + QLatin1Char(' ') +
           when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".ini");
}

namespace {

// Older backups of the serial number beyond the newest `keep` go; the time
// in the name sorts them.
void pruneBackups(QDir dir, const QString& serialText, int keep,
                  const QString& suffix = QStringLiteral(".ini")) {
    // The pattern wants four digits and a hyphen after the serial number, so files named otherwise
    // are not counted. Reversed name order puts the newest first: with keep 50 and 52 names,
    // indexes 50 and 51 are removed.
    QStringList names = dir.entryList({serialText + QStringLiteral(" [0-9][0-9][0-9][0-9]-*") + suffix},
                                      QDir::Files, QDir::Name | QDir::Reversed);
    for (int i = keep; i < names.size(); ++i) dir.remove(names[i]);
}

// A name in folder not taken yet: two backups within one second both stay.
QString freeName(const QDir& dir, const QString& name) {
    // The counter goes in before the last dot, so the suffix that pruneBackups matches survives: a
    // second "x.ini" becomes "x 2.ini".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString free = name;
    for (int n = 2; QFileInfo::exists(dir.filePath(free)); ++n)
        free = name.left(dot) + QStringLiteral(" %1").arg(n) + name.mid(dot);
    return free;
}

}  // namespace

Result<QString> saveStationBackup(const ReadResult& read, const QString& folder, int keep,
                                  const QDateTime& when) {
    // Decoding comes before the folder is made, so an incomplete read leaves nothing on disk.
    Result<ProgrammerState> plan = planOfStationRead(read);
    if (!plan) return Failure{QStringLiteral("Копия станции не сохранена: ") + plan.error()};
    if (!QDir().mkpath(folder))
        return Failure{
            QStringLiteral("Копия станции не сохранена: не удалось создать папку %1.").arg(folder)};
    const QDir dir(folder);
    const auto& serial = plan->image.SerialNumber;
    const QString name = freeName(dir, backupFileName(serial, when));
    const QString path = dir.filePath(name);
    const ProgrammerState& s = *plan;
    if (const Result<> saved = savePlanFile(path, s.table, s.generalSettings, s.BandCode, s.ModuleType);
        !saved)
        return Failure{QStringLiteral("Копия станции не сохранена: ") + saved.error()};
    // The first six characters of the name are the serial number; the default suffix leaves the
    // ".hex" files out.
    pruneBackups(dir, name.left(6), keep);
    return path;
}

QString rawReadText(const QByteArray& raw) {
    QString text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        text += HexByte(static_cast<std::uint8_t>(raw[i]));
        // A line ends after index 15, 31 and so on and after the last byte: 18 bytes give lines of
        // 16 and 2 pairs, no bytes an empty text.
        text += (i % 16 == 15 || i + 1 == raw.size()) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

Result<QString> saveRawStationBackup(const ReadResult& read, const QString& folder, int keep,
                                     const QDateTime& when) {
    const auto fail = [](const QString& why) {
        return Failure{QStringLiteral("Прочитанные байты станции не сохранены: ") + why};
    };
    if (!QDir().mkpath(folder)) return fail(QStringLiteral("не удалось создать папку %1.").arg(folder));
    const QDir dir(folder);
    std::array<std::uint8_t, 3> serial{};
    // Fewer than three bytes cannot fill the serial number, so the zeros set above stay.
    if (read.raw.size() >= 3) serial = read.image.SerialNumber;
    QString name = backupFileName(serial, when);
    // The four characters of ".ini" are swapped for ".hex" before the search, so that it looks for
    // a free ".hex" name.
    name = freeName(dir, name.chopped(4) + QStringLiteral(".hex"));
    const QString path = dir.filePath(name);
    // QSaveFile puts the data under its final name only in commit(), so a failure in any of the
    // three steps leaves no half-written backup at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rawReadText(read.raw).toLatin1()) < 0 ||
        !file.commit())
        return fail(QStringLiteral("%1: %2.").arg(path, file.errorString()));
    pruneBackups(dir, name.left(6), keep, QStringLiteral(".hex"));
    return path;
}
