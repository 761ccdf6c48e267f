#pragma once
// What differs between two channel plans: station type and module, the
// settings key by key, and the channels matched by their number, column by
// column. One line a difference, in a fixed order; none when they are equal.

#include "programmer/plan/channel_plan.h"

#include <QStringList>

// Lines such as "канал 3, CTC_Rx: Нет → 88,5", "Общие установки, Громкость:
// 5 → 7", "канал 9: только во втором плане". firstName/secondName name the
// two sides in lines about a channel or key only one of them has.
QStringList planDifferences(const ChannelPlan& first, const ChannelPlan& second,
                            const QString& firstName = QStringLiteral("первом плане"),
                            const QString& secondName = QStringLiteral("втором плане"));
