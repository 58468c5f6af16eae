/*
 * Works out the box's shape and the numbers behind its turn, keeping no state. The size rule and
 * the attribute refit share ostra_frame_ratio, while the device refit uses the drawn tablet's
 * fixed measures; these three change the rectangle they are given.
 */
#include "ostra_frame_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

float ostra_frame_ratio(long aspect, long orientation, long ostraweb)
{
    static const float ratios[] = {128.0f / 91.0f, 4.0f / 3.0f, 3.0f / 2.0f, 8.0f / 5.0f, 17.0f / 10.0f,
                                   16.0f / 9.0f};
    if (aspect < 0 || aspect >= OSTRA_ASPECT_FREE)
        return 0.0f;
    float r = ratios[aspect];
    // The web factor lengthens landscape and shortens portrait: 4:3 becomes about 1.497 or 1.1875.
    if (ostraweb && aspect != OSTRA_ASPECT_APP) {
        if (orientation == 1)
            r *= 64.0f / 57.0f;
        else if (orientation == 0)
            r *= 57.0f / 64.0f;
    }
    return r;
}

void ostra_frame_oksize(long aspect, long orientation, long ostraweb, t_rect *r)
{
    r->width = std::clamp(r->width, 20.0, 2048.0);
    r->height = std::clamp(r->height, 20.0, 2048.0);
    const float ratio = ostra_frame_ratio(aspect, orientation, ostraweb);
    if (ratio <= 0.0f)
        return;
    if (orientation == 0)
        r->height = r->width * ratio;
    else
        r->width = r->height * ratio;
}

void ostra_frame_refit(long aspect, long orientation, long ostraweb, t_rect *r)
{
    const float ratio = ostra_frame_ratio(aspect, orientation, ostraweb);
    if (ratio <= 0.0f)
        return;
    // Turned first, then proportioned: without the web factor, 300 x 200 at 4:3 and orientation 0
    // is swapped to 200 x 300, and the width becomes 225.
    if ((r->width > r->height && orientation == 0) || (r->height > r->width && orientation == 1))
        std::swap(r->width, r->height);
    if (orientation == 1)
        r->height = r->width / ratio;
    else
        r->width = r->height / ratio;
}

bool ostra_frame_refit_device(long orientation, t_rect *r)
{
    const bool landscape = orientation == 3 || orientation == 4, portrait = orientation == 1 || orientation == 2;
    if (!(landscape && r->height > r->width) && !(portrait && r->width > r->height))
        return false;
    // k is the size of one tablet unit in the box. 1024 x 728 turned to portrait gives 768 x 984,
    // and turning back restores it.
    const double k = r->height < r->width ? r->width / 1024.0 : r->width / 768.0;
    const double width = r->height + 40 * k, height = r->width - 40 * k;
    r->width = width;
    r->height = height;
    return true;
}

double ostra_frame_target_turn(long orientation)
{
    switch (orientation) {
    case 2:
        return 0.5;
    case 3:
        return 0.25;
    case 4:
        return 0.75;
    default:
        return 0.0;
    }
}

double ostra_frame_turn_end(double current, double target)
{
    if (std::fabs(target - current) > 0.5)
        return current <= 0.5 ? target - 1.0 : target + 1.0;
    return target;
}

double ostra_frame_smoothstep(double t)
{
    const double e = std::clamp(t, 0.0, 1.0);
    return 3 * e * e - 2 * e * e * e;
}

double ostra_frame_wrap(double v)
{
    // Exactly 1 must survive, or a fade or zoom to 1 would end at 0; -0.25 becomes 0.75.
    return v == 1.0 ? v : std::fmod(std::fmod(v + 1.0, 1.0) + 1.0, 1.0);
}
