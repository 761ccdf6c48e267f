#pragma once
// The plans opened or saved last and the folder of the last plan file, in
// section "Recent" of the options file ("Plan1".."Plan8", "Folder").

#include "common/result.h"

#include <QString>
#include <QStringList>

inline constexpr int kRecentPlanCount = 8;

// Newest first; files that no longer exist are left out.
QStringList recentPlans();
// Puts the plan first in the list and its folder as the last one used; an
// options file that cannot be written keeps what it had.
Result<> rememberPlan(const QString& path);
// The folder a file dialog starts in: the last one used, else the home folder.
QString lastPlanFolder();
Result<> rememberFolder(const QString& folder);
