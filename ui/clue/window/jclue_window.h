// The clue window: a small floating patcher that repeats the latest hint,
// opened by "jclue_show", remembering its place and whether it opens at
// start-up (the preferences "cluewindow_rect" and "cluewindow_startup").
#pragma once

#include "zov/types.h"

extern "C" {

// Registers "jclue", reads the clue texts and declares the two preferences
// (none of it in the embedding mode); installs the quit task in every mode.
ZOV_API void jclue_initclass(void);
ZOV_API void jclue_show(void);
ZOV_API void jclue_shutdown(void);
// The preference "cluewindow_startup".
ZOV_API long preferences_cluewindow_startup(void);
// The clue window's object, or null while it is closed.
ZOV_API t_object *jclue_get(void);
ZOV_API t_object *jclue_getpatcher(void);

}
