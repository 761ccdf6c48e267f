#pragma once
// The texts channel cells mostly hold ("Нет", "Норм", "12,5", small numbers,
// the tone and code tables), each kept once for the whole program in static
// storage: a cell holding one shares it without allocating or counting
// references, which is most of the cost of loading a 99-channel plan.

#include <QString>
#include <QStringView>

// The program's copy of the text, or nullptr when it is no common one.
const QString* commonCellText(QStringView text);
