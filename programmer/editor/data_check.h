#pragma once
// "Контроль": checks the settings text and every channel row in a fixed
// order, writing each passed value into the station image; the first fault
// stops it.

#include <QString>
#include <array>
#include <cstdint>

struct ProgrammerState;
struct StationImage;

struct CheckOutcome {
    bool passed = false;
    QString message;         // the fault, or "Все данные введены верно."
    bool errorBeep = false;  // the error beep sounds before the message
};

// Reads state.generalSettings and state.table; writes state.image,
// state.SettingsDigitCount, state.DataChecked and state.ModuleType.
// moduleItemTicked: the check marks of N10, N31011, N12, N9, N13, N14.
CheckOutcome RunDataCheck(ProgrammerState& state, const std::array<bool, 6>& moduleItemTicked);

// "Контроль" on a copy of the state, its module ticks from ModuleType: the
// outcome, and the image it gave into `image`.
CheckOutcome checkCopyOfPlan(const ProgrammerState& shown, StationImage& image);

// Id_номер text -> IdNumber: 4 bits a symbol, the first on top.
std::uint16_t idNumberFromText(const QString& text);
