#pragma once
// What the plan commands share: a plan loaded as "Чтение файла" does and run
// through "Контроль", and the plan written as "Запись в файл" does.

#include "programmer/editor/data_check.h"
#include "programmer/plan/programmer_state.h"

#include <QString>
#include <array>
#include <cstdint>

// The module menu check marks a ModuleType stands for (none for 6 and up).
std::array<bool, 6> moduleTicks(std::uint8_t moduleType);
// The plan loaded and run through "Контроль" with the ticks of its module:
// 0 passed, 1 refused (the outcome holds the message), 2 not loaded (the
// reason went to stderr).
int loadAndCheckPlan(const QString& path, ProgrammerState& state, CheckOutcome& outcome);

// Writes the state's plan as "Запись в файл" would: into the file when output
// names one (exit status 2 when that fails), else to stdout as UTF-8; with
// json the plan's JSON goes to stdout instead (and the file is still written).
// "-" writes the file's bytes to stdout; force: see writeOutputFile.
int writePlanOutput(const ProgrammerState& state, const QString& output, bool force, bool json = false);
