// Font sizes of patchers saved before file version 1 were points of another
// measure: such a size is scaled by the font's own proportions when the font
// can be made, and kept as given when it cannot.
#pragma once

#include "core/object/interfaces/jfont_interface.h"

inline double old_format_fontsize(const char *family, double size)
{
    if (_jfont *font = interface_jfont_create(family ? family : "", 0, 0, size)) {
        const double ratio = interface_jfont_get_heighttocharheightratio(font);
        if (ratio > 0)
            size = size * 1.333333333333 / ratio;
        interface_jfont_destroy(font);
    }
    return size;
}
