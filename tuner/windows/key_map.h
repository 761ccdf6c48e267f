#pragma once
// FormKeyDown as data: what a key-down does in the tuning window and whether
// the focused control still gets the key.

#include "tuner/link/link_commands.h"

namespace tuner {

struct KeyDecision {
    enum class Action {
        None,
        NotConnected,   // "Вы не подключились к радиостанции!!!"
        Enter,          // send the selected value as typed
        FocusField,     // the value field of `position`
        FocusGrid,      // the audio-level grid
        Control,        // front-panel `command`
        ParameterUp,    // "Параметр +"
        ParameterDown,  // "Параметр -"
    };
    Action action = Action::None;
    bool consumed = false;
    int position = 0;
    ControlCommand command = ControlCommand::ChannelUp;
};

inline const char* const kNotConnectedMessage = "Вы не подключились к радиостанции!!!";

// `key` is a Qt::Key; only Alt among the modifiers counts.
KeyDecision decideKey(int key, bool alt, bool connected);

}  // namespace tuner
