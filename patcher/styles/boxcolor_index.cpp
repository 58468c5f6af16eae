// Colours to and from the indexes of the 16-bit box colour tables.
#include "zov/boxcolor.h"

#include <algorithm>
#include <cmath>

namespace {

// Components outside 0..1 are allowed; converting them unclamped would not
// fit the channel.
unsigned short channel_of(double component)
{
    double v = component * 65535.0 + 0.5;
    if (std::isnan(v))
        return 0;
    return static_cast<unsigned short>(std::clamp(v, 0.0, 65535.0));
}

}

extern "C" {

void set_jrgba_from_palette_index(long index, t_jrgba *c)
{
    if (!c || index < 0 || index >= PALETTE_COUNT)
        return;
    t_boxrgb rgb{};
    palette_getcolor(nullptr, index, &rgb);
    *c = {rgb.red / 65535.0, rgb.green / 65535.0, rgb.blue / 65535.0, 1.0};
}

short get_boxcolor_index_from_jrgba(const t_jrgba *c)
{
    if (!c)
        return -1;
    const t_boxrgb rgb{channel_of(c->red), channel_of(c->green), channel_of(c->blue)};
    return static_cast<short>(boxcolor_rgb2index(&rgb));
}

}
