#pragma once
// "Opros.txt": the block last written to a station, one decimal value a line
// (positions 1..34), CR LF line ends, in the configuration folder.

#include "tuner/calibration/parameter_texts.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tuner {

inline constexpr const char* kOprosFileName = "Opros.txt";

// configFilePath("Opros.txt")
QString oprosFilePath();

QByteArray oprosFileText(const ParameterBlock& block);

// Reads the text into the block only when all 34 lines hold an integer (each
// stored as its low byte); otherwise returns why and leaves the block as it
// was. Lines after the 34th are ignored.
std::optional<QString> parseOprosText(const QByteArray& text, ParameterBlock& block,
                                      const QString& fileName = QString::fromLatin1(kOprosFileName));

// Replaces the file as a whole; the error text for the user on failure.
std::optional<QString> writeOprosFile(const ParameterBlock& block, const QString& path = oprosFilePath());
std::optional<QString> readOprosFile(ParameterBlock& block, const QString& path = oprosFilePath());

// "Восстановить": the file into the block, then the block onto the screen. On
// a refusal neither changes.
std::optional<QString> restoreParameters(ParameterBlock& block, ParameterTexts& texts,
                                         const QString& path = oprosFilePath());

}  // namespace tuner
