#include "programmer/link/station_backup.h"

#include "common/hex_byte.h"
#include "programmer/plan/plan_file.h"
#include "programmer/plan/station_read.h"

#include <QDir>
#include <QFileInfo>

Result<ProgrammerState> planOfStationRead(const ReadResult& read) {
    if (!read.complete)
        return Failure{
            QStringLiteral("Чтение прервано: принято %1 байт, план станции не получен.").arg(read.received)};
    ProgrammerState state;
    applyStationRead(read.image, state);
    return state;
}

QString backupFileName(const std::array<std::uint8_t, 3>& serial, const QDateTime& when) {
    return HexByte(serial[0]) + HexByte(serial[1]) + HexByte(serial[2]) + QLatin1Char(' ') +
           when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) + QStringLiteral(".ini");
}

namespace {

// Older backups of the serial number beyond the newest `keep` go; the time
// in the name sorts them.
void pruneBackups(QDir dir, const QString& serialText, int keep) {
    QStringList names = dir.entryList({serialText + QStringLiteral(" [0-9][0-9][0-9][0-9]-*.ini")},
                                      QDir::Files, QDir::Name | QDir::Reversed);
    for (int i = keep; i < names.size(); ++i) dir.remove(names[i]);
}

}  // namespace

Result<QString> saveStationBackup(const ReadResult& read, const QString& folder, int keep,
                                  const QDateTime& when) {
    Result<ProgrammerState> plan = planOfStationRead(read);
    if (!plan) return Failure{QStringLiteral("Копия станции не сохранена: ") + plan.error()};
    if (!QDir().mkpath(folder))
        return Failure{
            QStringLiteral("Копия станции не сохранена: не удалось создать папку %1.").arg(folder)};
    const QDir dir(folder);
    const auto& serial = plan->image.SerialNumber;
    QString name = backupFileName(serial, when);
    // Two writes within one second keep both backups.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = backupFileName(serial, when).chopped(4) + QStringLiteral(" %1.ini").arg(n);
    const QString path = dir.filePath(name);
    const ProgrammerState& s = *plan;
    if (const Result<> saved = savePlanFile(path, s.table, s.generalSettings, s.BandCode, s.ModuleType);
        !saved)
        return Failure{QStringLiteral("Копия станции не сохранена: ") + saved.error()};
    pruneBackups(dir, name.left(6), keep);
    return path;
}
