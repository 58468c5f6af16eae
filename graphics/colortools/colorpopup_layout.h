// The colour popup's arithmetic and texts that need no window: its size and
// place under the owner, the copied float values, the fill-mode label and
// reading a pasted colour.
#pragma once

#include "zov/jgraphics.h"

#include <cstddef>

namespace zov_colortools {

constexpr double k_colorpopup_width = 204;
// The text buffers of the copied values and the mode label.
constexpr size_t k_colorpopup_textsize = 64;

// 247 (286 with caption lines) plus 26 for each of gradient and theme support.
double colorpopup_height(bool caption, bool gradient, bool dynamic);
// Top-left of the popup under the owner's screen rectangle, kept inside the
// work area: pushed in at the right, opened above when the bottom is passed.
t_pt colorpopup_place(const t_rect &owner, double gap, double height, const t_rect &workarea);

// "%.3f %.3f %.3f %.3f" of the colour, cut to the buffer: colour attributes
// are stored unclamped, and a huge component needs more than 64 bytes.
void colorpopup_floatvalues(const t_jrgba &c, char *text, size_t size);
// "Color Fill" or "Gradient", one space and the suffix, cut to the buffer.
void colorpopup_modelabel(bool gradient, const char *suffix, char *text, size_t size);

// A pasted colour: three or four numbers (clamped to 0..1, alpha 1 when
// missing), else one hexadecimal number after an optional "#". False when
// nothing can be read.
bool colorpopup_parsepaste(const char *text, t_jrgba *out);

}
