// The fixed palette behind the box "color" attribute and old colour numbers.
#pragma once

#include "zov/jgraphics.h"

constexpr long kBoxPaletteCount = 16;

// Entry n of the palette (0 to 15); any other n gives entry 0, white.
t_jrgba jbox_palette_entry(long n);
