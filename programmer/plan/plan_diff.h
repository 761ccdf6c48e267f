#pragma once
// What differs between two channel plans: station type and module, the
// settings key by key, and the channels matched by their number, column by
// column. One line a difference, in a fixed order; none when they are equal.

#include "programmer/plan/channel_plan.h"

#include <QStringList>

// Lines such as "канал 3, CTC_Rx: Нет → 88,5", "Общие установки, Громкость:
// 5 → 7", "канал 9: только во втором плане". inFirst/inSecond say where a
// channel or key only one of them has is ("в первом плане", "в A").
QStringList planDifferences(const ChannelPlan& first, const ChannelPlan& second,
                            const QString& inFirst = QStringLiteral("в первом плане"),
                            const QString& inSecond = QStringLiteral("во втором плане"));
