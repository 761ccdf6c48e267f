#pragma once
// The workbook part (xl/workbook.xml) with <calcPr fullCalcOnLoad="1">: the
// cached results of formulas that read the series cells are stale once the
// cells change, so the next program to open the report recalculates them all.

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace tuner {

// Every other element and attribute is copied; a missing calcPr is added at
// its place in the workbook's element order. A failure on broken XML.
Result<QByteArray> withFullCalcOnLoad(const QByteArray& workbookXml);

}  // namespace tuner
