// The reference side bar's window ("refbarwindow" in "nobox"): made by a
// patcher window's side bar with an object name, a reference page name, an
// unused argument and the owner view; "makepatcherview" gives its view.
#pragma once

#include "zov/types.h"

extern "C" {

/** Registers "refbarwindow" in "nobox" once. */
ZOV_API void refbarwindow_initclass(void);

}
