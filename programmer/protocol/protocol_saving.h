#pragma once
// Where a protocol goes: a new file under a clear name in the user's documents
// folder, never over an earlier one, then opened by the desktop. A protocol
// written to a path of the user's choice goes through saveFileAtomically.

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <functional>

// "Протокол Т17К-12345.docx"; characters a file name cannot hold become "_".
QString protocolFileName(const QString& serialNumber);
// The n-th candidate: n = 1 is the plain name, n = 2 "Протокол Т17К-12345 (2).docx".
QString protocolCandidateName(const QString& serialNumber, int n);

// The user's documents folder (the home folder when the desktop names none).
QString defaultDocumentsFolder();

// Writes the bytes into a temporary file of the folder and then gives it the
// first free candidate name; the rename never replaces a file, so an earlier
// protocol stays as it was. On failure no file of the protocol is left behind.
// The path of the file written.
Result<QString> saveNewProtocolFile(const QString& folder, const QString& serialNumber,
                                    const QByteArray& bytes);

// Opens a file with the desktop's default application; the reason when none can.
using DocumentOpener = std::function<Result<>(const QString& path)>;
