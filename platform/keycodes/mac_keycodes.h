// Stored key codes keep the desktop numbering of saved files (virtual key
// codes); X reads keys by evdev code. One fixed table joins them.
#pragma once

// The evdev code of a virtual key code, or -1 when it has none. The
// command key is the left Control key here, control the left Super key.
int mac_keycode_to_evdev(int mac);

// The virtual codes of the modifier queries.
enum mac_keycode : int {
    MAC_KEY_COMMAND = 55,
    MAC_KEY_SHIFT = 56,
    MAC_KEY_CAPSLOCK = 57,
    MAC_KEY_OPTION = 58,
    MAC_KEY_CONTROL = 59,
    MAC_KEY_PERIOD = 47
};
