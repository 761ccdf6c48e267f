#pragma once
// LibreOffice run headless to convert a document from one format to another:
// the tuning tool's .xls reports, the programmer's protocol as .pdf. Which
// program: the options file V314Options.ini, section [All], key
// SpreadsheetProgram (a full path or a program name), else "soffice" or
// "libreoffice" found on PATH.

#include "common/options_file.h"
#include "common/result.h"

#include <QString>

inline constexpr const char* kSpreadsheetSection = option::SpreadsheetProgram.section;
inline constexpr const char* kSpreadsheetProgramKey = option::SpreadsheetProgram.key;
// How long one conversion may take before it counts as hung: a report sheet
// converts in a few seconds, the program's first start in a fresh profile
// takes ten or so.
inline constexpr int kConversionTimeoutMs = 60000;
// The address space the program may take (RLIMIT_AS): a report needs a few
// hundred megabytes.
inline constexpr unsigned long long kConversionMemoryBytes = 2ull << 30;

// The setting from the options file; empty when there is none.
QString spreadsheetProgramSetting();

// The program's full path, or what is missing and how to mend it.
// setting: a full path or a program name; empty: the options file's setting,
// and without one "soffice" / "libreoffice" on PATH.
Result<QString> locateSpreadsheetProgram(const QString& setting = QString());

// Converts `input` into `outputFolder` with --convert-to `target` (e.g. "xlsx"
// or "xls:MS Excel 97"). Each run gets a profile folder of its own, and the
// converted file must exist: LibreOffice ends with code 0 even when it failed.
// A run that outlasts timeoutMs is ended together with the processes it started.
// The converted file's path, or why there is none.
Result<QString> convertWorkbook(const QString& program, const QString& input, const QString& target,
                           const QString& outputFolder, int timeoutMs = kConversionTimeoutMs);
