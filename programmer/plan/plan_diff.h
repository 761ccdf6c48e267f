#pragma once
// What differs between two channel plans: station type and module, the
// settings key by key, and the channels matched by their number, column by
// column. One difference a line, in a fixed order; none when they are equal.
// Values are compared as the data check reads them: two texts that read as
// the same number ("150000" and "150000,00") are equal; texts that read as
// no number are compared as texts.

#include "programmer/plan/channel_plan.h"

#include <QStringList>
#include <optional>
#include <vector>

struct PlanDifference {
    enum class What { Type, Module, Setting, Channel, Row, Cell };
    What what = What::Cell;
    QString channel;                // the channel number (Channel, Row, Cell)
    QString column;                 // the settings key (Setting) or the column (Cell)
    std::optional<QString> before;  // in the first plan; none: only the second has it
    std::optional<QString> after;   // in the second plan; none: only the first has it
    QString line;                   // the difference in words
};

// Lines such as "канал 3, CTC_Rx: Нет → 88,5", "Общие установки, Громкость:
// 5 → 7", "канал 9: только во втором плане". inFirst/inSecond say where a
// channel or key only one of them has is ("в первом плане", "в A").
std::vector<PlanDifference> planDifferenceList(const ChannelPlan& first, const ChannelPlan& second,
                                               const QString& inFirst = QStringLiteral("в первом плане"),
                                               const QString& inSecond = QStringLiteral("во втором плане"));
// Their lines.
QStringList planDifferences(const ChannelPlan& first, const ChannelPlan& second,
                            const QString& inFirst = QStringLiteral("в первом плане"),
                            const QString& inSecond = QStringLiteral("во втором плане"));

// "type", "module", "setting", "channel", "row", "cell".
QString planDifferenceWhatName(PlanDifference::What what);
