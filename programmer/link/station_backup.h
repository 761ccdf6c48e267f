#pragma once
// The station's plan kept before a write: read from the station, saved as a
// plan file through the same writer as "Сохранить", named after the station's
// serial number and the time, the newest ones kept per serial number. A
// station whose memory the checks refuse (blank or damaged) has no plan to
// keep: the bytes it sent are kept instead, as hex pairs in a ".hex" file.

#include "common/result.h"
#include "programmer/link/link_transfer.h"
#include "programmer/plan/programmer_state.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

// The plan a complete read stands for, as "Чтение данных " shows it; a
// refusal for a read that did not finish or that the image checks refuse.
Result<ProgrammerState> planOfStationRead(const ReadResult& read);

// "<serial number> <YYYY-MM-DD HH-MM-SS>.ini", "170001 2026-12-24 05-01-09.ini".
QString backupFileName(const std::array<std::uint8_t, 3>& serial, const QDateTime& when);

// Saves the plan of a complete read into folder (made when missing) and keeps
// only the `keep` newest backups of that serial number. The saved path, or
// why nothing was saved.
Result<QString> saveStationBackup(const ReadResult& read, const QString& folder, int keep,
                                  const QDateTime& when = QDateTime::currentDateTime());

// The bytes of a read as hex pairs, 16 a line: the text t17k decode --hex takes.
QString rawReadText(const QByteArray& raw);

// Saves the bytes a refused read brought as "<serial number> <time>.hex"
// beside the plan backups ("000000" when not even the serial number came),
// the newest `keep` of that serial number kept. The saved path, or why not.
Result<QString> saveRawStationBackup(const ReadResult& read, const QString& folder, int keep,
                                     const QDateTime& when = QDateTime::currentDateTime());
