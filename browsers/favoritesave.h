// The save-as-favourite popup ("favoritesave", "nobox"): the owner of the
// patcher window's save-by-name overlay that keeps a view's selected boxes
// as a snippet and shows it in the file browser afterwards.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void favoritesave_initclass(void);

}

namespace zov_browsers {

// The serial of the next proposed name and the last disappearance time,
// shared by every popup of the run.
long favoritesave_serial();
void favoritesave_reset(long serial, long long disappeared);

}
