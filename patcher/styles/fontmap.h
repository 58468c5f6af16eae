// The font map and the save font map, filled by the application object's
// "fontmap", "genericfontmap", "savefontmap" and "genericsavefontmap".
#pragma once

#include "zov/fontmap.h"

#include <cstdint>

extern "C" {

// Start-up: both lists empty.
void fontmap_init(void);
// "fontmap" (generic 0) and "genericfontmap" (generic 1): a mapped name
// takes the new replacement and generic flag, another name is appended.
void fontmap_map(t_symbol *font, t_symbol *replacement, int16_t generic);
// "savefontmap" and "genericsavefontmap": appended to the save font map,
// which no lookup consults.
void fontmap_savemap(t_symbol *font, t_symbol *replacement, int16_t generic);

// The entries of either list, for their readers.
long fontmap_count(long saved);
// 0 and the entry's values; -1 past the end.
long fontmap_getentry(long saved, long index, t_symbol **font, t_symbol **replacement, int16_t *generic);

}
