#pragma once
// The zip container of a .docx: the content types, the relationships, the
// styles and the document part.

#include "common/zip_package.h"
#include "programmer/protocol/docx_document.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

// The complete .docx file of the document.
Result<QByteArray> packDocx(const DocxDocument& document);
