#pragma once
// What the plan targets compare: two plans' rows and settings, cell by cell.
// Blanks around a text do not count: a plan file keeps no blanks around its
// values ("%6.2f" of a read's frequency pads on the left).

#include "programmer/plan/channel_table.h"

#include "fuzz/fuzz_input.h"

#include <QStringList>

namespace fuzz {

inline void requireSamePlan(const ChannelTable& a, const ChannelTable& b, const QStringList& settingsA,
                            const QStringList& settingsB, const char* what) {
    require(settingsA == settingsB, what, QStringLiteral("settings: ") + settingsA.join(u'|') +
                                              QStringLiteral(" <> ") + settingsB.join(u'|'));
    require(a.rows.size() == b.rows.size(), what, QStringLiteral("row count"));
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        const ChannelRow& x = a.rows[r];
        const ChannelRow& y = b.rows[r];
        for (int c = 0; c < kColumnCount; ++c)
            require(x.cells[c].trimmed() == y.cells[c].trimmed(), what,
                    QStringLiteral("row %1 column %2: \"%3\" <> \"%4\"").arg(r + 1).arg(c).arg(x.cells[c], y.cells[c]));
        require(x.scan == y.scan && x.idTone == y.idTone && x.active == y.active, what,
                QStringLiteral("row %1: box states").arg(r + 1));
    }
}

}  // namespace fuzz
