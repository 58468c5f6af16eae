// The character each stored key code (0 to 127) gives on the current
// keyboard layout without modifiers: the X server's keymap when a display
// is set, else the keymap built from the XKB_DEFAULT_* environment ("us"
// when it names none).
#pragma once

#include "zov/types.h"

extern "C" {

// A new text (sysmem_freeptr) of the key's first character in UTF-8, or
// null for a key that gives none (dead keys, modifiers, unknown codes).
ZOV_API char *createStringForKey(long keycode);
// The same from the table built on the first call and kept for the
// process; null for a code outside it or a key without a character.
ZOV_API const char *getStringForKey(long keycode);

}
