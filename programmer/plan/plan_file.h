#pragma once
// The channel plan file: the settings text, "Тип" and "ТипВУ", then one
// section per channel with 18 keys. Windows-1251, CR LF.

#include "common/ini_document.h"
#include "programmer/plan/channel_table.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <variant>

inline constexpr const char* kPlanDefaultName = "T17K_10.ini";

// What a load gives the window to apply.
struct LoadedPlan {
    QStringList settingsLines;    // 27 lines
    std::uint8_t bandCode = 0;    // low 8 bits of "Тип"
    std::uint8_t moduleType = 0;  // low 8 bits of "ТипВУ"
    ChannelTable table;           // planFileHeaders()
};

// The file's content as the save writes it.
IniDocument planDocument(const ChannelTable& table, const QStringList& settingsLines, std::uint8_t bandCode,
                         std::uint8_t moduleType);
// Saves atomically: on failure the old file stays whole.
Result<> savePlanFile(const QString& path, const ChannelTable& table, const QStringList& settingsLines,
                           std::uint8_t bandCode, std::uint8_t moduleType);

// The plan from a document / a file (read access is enough); a message when
// it is refused (unreadable, more than 99 channels).
std::variant<LoadedPlan, QString> planFromDocument(const IniDocument& doc);
std::variant<LoadedPlan, QString> loadPlanFile(const QString& path);

struct ProgrammerState;
// The state side of "Чтение файла": settings lines, BandCode and the profile
// it selects, ModuleType, the table; DataChecked clear. The window adds its
// own steps (menu marks, check boxes, showing the work area).
void applyLoadedPlan(LoadedPlan plan, ProgrammerState& state);
