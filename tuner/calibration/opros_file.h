#pragma once
// "Opros.txt": the block last written to a station, one decimal value a line
// (positions 1..34), CR LF line ends, in the configuration folder.

#include "common/result.h"
#include "tuner/calibration/parameter_texts.h"

#include <QByteArray>
#include <QString>

namespace tuner {

inline constexpr const char* kOprosFileName = "Opros.txt";

// configFilePath("Opros.txt")
QString oprosFilePath();

QByteArray oprosFileText(const ParameterBlock& block);

// Reads the text into the block only when all 34 lines hold an integer (each
// stored as its low byte); otherwise fails saying why and leaves the block as
// it was. Lines after the 34th are ignored.
Result<> parseOprosText(const QByteArray& text, ParameterBlock& block,
                        const QString& fileName = QString::fromLatin1(kOprosFileName));

// Replaces the file as a whole; a failure's message is for the user.
Result<> writeOprosFile(const ParameterBlock& block, const QString& path = oprosFilePath());
Result<> readOprosFile(ParameterBlock& block, const QString& path = oprosFilePath());

// "Восстановить": the file into the block, then the block onto the screen. On
// a refusal neither changes.
Result<> restoreParameters(ParameterBlock& block, ParameterTexts& texts,
                           const QString& path = oprosFilePath());

}  // namespace tuner
