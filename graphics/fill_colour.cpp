// Colours read off a fill: a plain colour or a two-colour gradient.
#include "zov/jgraphics.h"

#include <algorithm>

extern "C" {

void fillspec_getfillcolor_atposition(const t_fillspec *spec, t_jrgba *c, double position)
{
    if (!c)
        return;
    if (!spec) {
        *c = {0, 0, 0, 1};
        return;
    }
    if (!spec->gradient) {
        *c = spec->color;
        return;
    }
    // A linear blend from color1 (0) to color2 (1); beyond the ends the end
    // colours extend.
    double t = std::clamp(position, 0.0, 1.0);
    const t_jrgba &a = spec->color1;
    const t_jrgba &b = spec->color2;
    *c = {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t,
          a.alpha + (b.alpha - a.alpha) * t};
}

}
