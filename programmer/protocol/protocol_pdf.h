#pragma once
// The test protocol as a PDF: the Word document converted by LibreOffice
// Writer, run headless with a fresh profile of its own (common/
// office_conversion.h), within the conversion's time limit.

#include "common/result.h"

#include <QByteArray>

Result<QByteArray> protocolPdf(const QByteArray& docx);
