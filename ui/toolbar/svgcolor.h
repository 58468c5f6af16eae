// The SVG picture box ("svgcolor"): an icon whose colours are replaced by
// remap pairs (for the on state, the off state and both), with an optional
// toggle state; observers hear "mousedown" and "mouseup".
#pragma once

#include "zov/jbox.h"

constexpr long k_svgcolor_maxremaps = 64; // atoms: eight per pair

typedef struct _svgcolor {
    t_jbox box;
    t_symbol *filename;
    t_atom_long togglemode;
    t_atom_long draggable;
    t_atom_long state;
    t_atom_long oncount, offcount, globalcount;
    double on_remap[k_svgcolor_maxremaps];
    double off_remap[k_svgcolor_maxremaps];
    double global_remap[k_svgcolor_maxremaps];
} t_svgcolor;

extern "C" {

ZOV_API void svgcolor_initclass(void);

}
