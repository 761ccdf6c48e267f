#pragma once
// Files the tests look into: a file's bytes, and a .docx as python-docx reads
// it (tests/programmer/protocol_read_docx.py, needs /usr/bin/python3).

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

inline const QString kDocxPython = QStringLiteral("/usr/bin/python3");
// The document's page, table and texts as the reader script prints them.
QJsonObject readDocx(const QString& path);
