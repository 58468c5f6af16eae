/*
 * Stateless helpers that size, place and label the popup and turn colours into text and back. Text
 * written by colorpopup_floatvalues can be read again by colorpopup_parsepaste, to three decimals
 * and clamped to 0..1.
 */
#include "graphics/colortools/colorpopup_layout.h"

#include "zov/utils.h"

#include <cstdio>

namespace {

// Anything not above 0, a non-number included, is 0.
double unit(double v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

}

namespace zov_colortools {

double colorpopup_height(bool caption, bool gradient, bool dynamic)
{
    return (caption ? 286 : 247) + (gradient ? 26 : 0) + (dynamic ? 26 : 0);
}

// An owner at x 100, 40 wide, gives 100 + 20 - 102 = 18. The right edge is tested after the left,
// so it wins when the work area is narrower than the popup.
t_pt colorpopup_place(const t_rect &owner, double gap, double height, const t_rect &workarea)
{
    t_pt p{owner.x + owner.width / 2 - k_colorpopup_width / 2, owner.y + owner.height + gap};
    if (p.x < workarea.x)
        p.x = workarea.x;
    const double right = workarea.x + workarea.width;
    if (p.x + k_colorpopup_width > right)
        p.x -= p.x + k_colorpopup_width - right;
    if (p.y + height > workarea.y + workarea.height)
        p.y = owner.y - height;
    return p;
}

void colorpopup_floatvalues(const t_jrgba &c, char *text, size_t size)
{
    if (!text || size == 0)
        return;
    std::snprintf(text, size, "%.3f %.3f %.3f %.3f", c.red, c.green, c.blue, c.alpha);
}

void colorpopup_modelabel(bool gradient, const char *suffix, char *text, size_t size)
{
    if (!text || size == 0)
        return;
    std::snprintf(text, size, "%s %s", str_tr(gradient ? "Gradient" : "Color Fill"), suffix ? suffix : "");
}

bool colorpopup_parsepaste(const char *text, t_jrgba *out)
{
    if (!text || !*text || !out)
        return false;
    double v[4] = {0, 0, 0, 1};
    const int n = std::sscanf(text, "%lf %lf %lf %lf", v, v + 1, v + 2, v + 3);
    if (n >= 3) {
        *out = {unit(v[0]), unit(v[1]), unit(v[2]), n == 4 ? unit(v[3]) : 1};
        return true;
    }
    // Fewer than three numbers end up here: "336699" reads as one decimal number, then as hex 33,
    // 66, 99, giving 0.2, 0.4, 0.6 with alpha 1.
    const char *hex = *text == '#' ? text + 1 : text;
    unsigned long h = 0;
    if (std::sscanf(hex, "%lx", &h) != 1)
        return false;
    *out = {static_cast<double>((h >> 16) & 255) / 255, static_cast<double>((h >> 8) & 255) / 255,
            static_cast<double>(h & 255) / 255, 1};
    return true;
}

}
