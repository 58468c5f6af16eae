// Program characters of toolkit key presses (the rest of the keyboard
// conversions are plain functions in zov/jinput.h).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The navigation keys' characters, a control character for control (without
// option) and a key from 64 to 95, else the key press's text character.
long zov_character_from_juce_keypress(const juce::KeyPress &key);
