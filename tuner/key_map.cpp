/*
 * Turns a key press into a decision without carrying it out. The tests run in a fixed order:
 * connection, Enter, Alt, letters, then the table of special keys. The first that applies decides,
 * and a key that none of them knows gets the default decision.
 */
#include "key_map.h"

#include "calibration/parameter_descriptors.h"

#include <Qt>
#include <array>

namespace tuner {
namespace {

// The Up and Down rows both carry ChannelUp as their command, so the action must be looked at
// before the command.
struct AltKeyEntry {
    int key;
    KeyDecision::Action action;
    ControlCommand command;
};
// Alt with these keys: the key still reaches the focused control.
constexpr std::array<AltKeyEntry, 8> kAltKeys = {{
    {Qt::Key_PageUp, KeyDecision::Action::Control, ControlCommand::ChannelUp},
    {Qt::Key_PageDown, KeyDecision::Action::Control, ControlCommand::ChannelDown},
    {Qt::Key_Home, KeyDecision::Action::Control, ControlCommand::MinimumPower},
    {Qt::Key_End, KeyDecision::Action::Control, ControlCommand::MaximumPower},
    {Qt::Key_Delete, KeyDecision::Action::Control, ControlCommand::Receive},
    {Qt::Key_Insert, KeyDecision::Action::Control, ControlCommand::Squelch},
    {Qt::Key_Up, KeyDecision::Action::ParameterUp, ControlCommand::ChannelUp},
    {Qt::Key_Down, KeyDecision::Action::ParameterDown, ControlCommand::ChannelUp},
}};

}  // namespace

KeyDecision decideKey(int key, bool alt, bool connected) {
    using A = KeyDecision::Action;
    if (!connected) return {A::NotConnected, true};
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return {A::Enter, true};
    if (!alt) return {};
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt numbers A to Z in sequence: Key_C is two past Key_A and gives 'C'.
        const char letter = static_cast<char>('A' + (key - Qt::Key_A));
        // Taken before the field lookup, so a field with the letter L would not be reached.
        if (letter == 'L') return {A::FocusGrid, true};
        if (const int position = positionForAltKey(letter); position != 0)
            return {A::FocusField, true, position};
        return {};
    }
    for (const auto& entry : kAltKeys)
        if (entry.key == key) return {entry.action, false, 0, entry.command};
    return {};
}

}  // namespace tuner
