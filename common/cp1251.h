#pragma once
// Windows-1251 text, the code page of the stations' files and of the plans.

#include <QByteArray>
#include <QString>
#include <optional>

QString decodeCp1251(const QByteArray& bytes);
// Empty optional when the text holds a character the code page lacks.
std::optional<QByteArray> encodeCp1251(const QString& text);
