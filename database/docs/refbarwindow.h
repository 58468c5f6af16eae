// The reference side bar's window, least form: a locked patcher holding one
// reference bar box for the documented class, and its views.
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers "refbarwindow" in "nobox" once. */
ZOV_API void refbarwindow_initclass(void);

}
