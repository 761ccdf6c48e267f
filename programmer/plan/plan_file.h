#pragma once
// The channel plan file: the settings text, "Тип" and "ТипВУ", then one
// section per channel with 18 keys. Windows-1251, CR LF.

#include "common/ini_document.h"
#include "common/result.h"
#include "programmer/plan/channel_plan.h"

#include <QString>
#include <QStringList>
#include <cstdint>

inline constexpr const char* kPlanDefaultName = "T17K_10.ini";


// The file's content as the save writes it.
IniDocument planDocument(const ChannelTable& table, const QStringList& settingsLines, std::uint8_t bandCode,
                         std::uint8_t moduleType);
// Saves atomically: on failure the old file stays whole.
Result<> savePlanFile(const QString& path, const ChannelTable& table, const QStringList& settingsLines,
                           std::uint8_t bandCode, std::uint8_t moduleType);

// The plan from a document / a file (read access is enough); a message when
// it is refused (unreadable, more than 99 channels).
// The loaded table has planFileHeaders().
Result<ChannelPlan> planFromDocument(const IniDocument& doc);
Result<ChannelPlan> loadPlanFile(const QString& path);
