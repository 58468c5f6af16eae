// The swatches store: 56 user colours shared by every colour picker, kept
// in the preferences folder, and the number format of the pickers' fields.
#pragma once

#include "zov/jgraphics.h"

constexpr int k_swatches_count = 56;

extern "C" {

// 0 when the file held a "swatches" array, -1 otherwise (nothing changed).
ZOV_API long swatches_read(const char *filename, short path);
// Always 56 entries. 0.
ZOV_API long swatches_write(const char *filename, short path);
// Writes the preferences file when a swatch was stored or loaded.
ZOV_API void swatches_shutdown(void);

}

namespace zov_colortools {

// Loads the preferences file on the first call; always 56.
int swatches_getcount();
t_jrgba swatches_getcolor(int index);
void swatches_setcolor(int index, const t_jrgba &c);
void swatches_setdirty();
bool swatches_isdirty();
// 1 "0-255", 2 "0-1", 3 "hex".
int swatches_getnumberformat();
void swatches_setnumberformat(int format);
// Back to the built-in palette, not loaded, not dirty, format 2.
void swatches_reset();

}
