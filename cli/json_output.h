#pragma once
// --json: what a command found as one JSON document on stdout, for scripts.
// The shapes are written out in t17k(1) and stay as they are; a usage or
// file error (status 2) prints no document, only its message on stderr.

#include "programmer/plan/programmer_state.h"

#include <QJsonObject>
#include <QString>

class CommandLine;

// The "--json" flag of a command.
void addJsonOption(CommandLine& cl);

void printJson(const QJsonObject& document);

// A plan as rows and settings: "type", "module", "settings" (key -> value),
// "channels" (one object a row, the grid's column names as keys, the boxes
// as true/false).
QJsonObject planJson(const ProgrammerState& state);

// A text or null when it is empty.
QJsonValue textOrNull(const QString& text);
