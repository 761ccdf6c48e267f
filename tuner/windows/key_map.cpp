#include "tuner/windows/key_map.h"

#include "tuner/calibration/parameter_descriptors.h"

#include <Qt>
#include <array>

namespace tuner {
namespace {

struct AltKeyEntry {
    int key;
    KeyDecision::Action action;
    ControlCommand command;
    bool consumed;
};
// Alt with these keys. The front-panel keys still reach the focused control;
// the step keys do not: in the level grid the arrow would also move the cell
// to the next sub-band, and the next step would change that one.
constexpr std::array<AltKeyEntry, 8> kAltKeys = {{
    {Qt::Key_PageUp, KeyDecision::Action::Control, ControlCommand::ChannelUp, false},
    {Qt::Key_PageDown, KeyDecision::Action::Control, ControlCommand::ChannelDown, false},
    {Qt::Key_Home, KeyDecision::Action::Control, ControlCommand::MinimumPower, false},
    {Qt::Key_End, KeyDecision::Action::Control, ControlCommand::MaximumPower, false},
    {Qt::Key_Delete, KeyDecision::Action::Control, ControlCommand::Receive, false},
    {Qt::Key_Insert, KeyDecision::Action::Control, ControlCommand::Squelch, false},
    {Qt::Key_Up, KeyDecision::Action::ParameterUp, ControlCommand::ChannelUp, true},
    {Qt::Key_Down, KeyDecision::Action::ParameterDown, ControlCommand::ChannelUp, true},
}};

// The shortcuts name keys, not letters: with the Russian layout on, the key of
// Q reports "Й". The Cyrillic letters of the standard layout, key by key.
struct CyrillicKey {
    char16_t letter;  // upper case, as the key code carries it
    char latin;
};
constexpr std::array<CyrillicKey, 26> kCyrillicKeys = {{
    {u'Й', 'Q'}, {u'Ц', 'W'}, {u'У', 'E'}, {u'К', 'R'}, {u'Е', 'T'}, {u'Н', 'Y'}, {u'Г', 'U'},
    {u'Ш', 'I'}, {u'Щ', 'O'}, {u'З', 'P'}, {u'Ф', 'A'}, {u'Ы', 'S'}, {u'В', 'D'}, {u'А', 'F'},
    {u'П', 'G'}, {u'Р', 'H'}, {u'О', 'J'}, {u'Л', 'K'}, {u'Д', 'L'}, {u'Я', 'Z'}, {u'Ч', 'X'},
    {u'С', 'C'}, {u'М', 'V'}, {u'И', 'B'}, {u'Т', 'N'}, {u'Ь', 'M'},
}};

int latinKey(int key) {
    for (const auto& entry : kCyrillicKeys)
        if (key == entry.letter) return Qt::Key_A + (entry.latin - 'A');
    return key;
}

}  // namespace

KeyDecision decideKey(int key, bool alt, bool connected) {
    using A = KeyDecision::Action;
    if (!connected) return {A::NotConnected, true};
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return {A::Enter, true};
    if (!alt) return {};
    key = latinKey(key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char letter = static_cast<char>('A' + (key - Qt::Key_A));
        if (letter == 'L') return {A::FocusGrid, true};
        if (const int position = positionForAltKey(letter); position != 0)
            return {A::FocusField, true, position};
        return {};
    }
    for (const auto& entry : kAltKeys)
        if (entry.key == key) return {entry.action, entry.consumed, 0, entry.command};
    return {};
}

}  // namespace tuner
