#pragma once
// The zip container of a .docx: the content types, the relationships, the
// styles and the document part.

#include "programmer/protocol/docx_document.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

struct ZipResult {
    QByteArray bytes;
    QString error;  // empty on success
    bool ok() const { return error.isEmpty(); }
};

// A zip archive in memory of the named parts, in the given order.
ZipResult zipParts(const std::vector<std::pair<QString, QByteArray>>& parts);

// The complete .docx file of the document.
ZipResult packDocx(const DocxDocument& document);
