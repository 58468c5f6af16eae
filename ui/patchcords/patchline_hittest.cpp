// Which segment of a cord meets a rectangle, by the segments between its
// midpoints, or by its cached path when it has none.
#include "ui/patchcords/patchline_edit.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/jpatchline.h"

#include <juce_graphics/juce_graphics.h>

extern "C" {

long juce_lineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
{
    if (x2 == x3 && y2 == y3)
        return 1;
    const float d1x = x2 - x1, d1y = y2 - y1, d2x = x4 - x3, d2y = y4 - y3;
    const float divisor = d1x * d2y - d2x * d1y;
    const auto within = [](float t) { return t >= 0.0f && t <= 1.0f; };
    if (divisor != 0.0f) {
        const float along1 = ((y1 - y3) * d2x - (x1 - x3) * d2y) / divisor;
        const float along2 = ((y1 - y3) * d1x - (x1 - x3) * d1y) / divisor;
        return within(along1) && within(along2) ? 1 : 0;
    }
    // Parallel segments never meet: a parallel pair with one horizontal and
    // one slanted segment has a zero-length one.
    return 0;
}

long jpatchline_lineintersectsrect(t_pt a, t_pt b, t_rect r)
{
    const double right = r.x + r.width, bottom = r.y + r.height;
    if ((a.x < r.x && b.x < r.x) || (a.y < r.y && b.y < r.y) || (a.x > right && b.x > right) ||
        (a.y > bottom && b.y > bottom))
        return 0;
    const auto f = [](double v) { return static_cast<float>(v); };
    const float ax = f(a.x), ay = f(a.y), bx = f(b.x), by = f(b.y);
    const float x = f(r.x), y = f(r.y), xr = f(right), yb = f(bottom);
    return juce_lineIntersection(ax, ay, bx, by, x, y, x, yb) || juce_lineIntersection(ax, ay, bx, by, x, y, xr, y) ||
                   juce_lineIntersection(ax, ay, bx, by, x, yb, xr, yb) ||
                   juce_lineIntersection(ax, ay, bx, by, xr, y, xr, yb)
               ? 1
               : 0;
}

t_zov_err jpatchline_hittest(t_jpatchline *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // Only a path the drawing built already: a hit test builds none.
    if (ac < 4 || !av || !rv || !x->l_path)
        return ERR_FAILED;
    const t_rect r{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    long hit = -1;
    const long n = x->l_trail ? x->l_trail->count : 0;
    if (n > 0) {
        const t_pt *mid = x->l_trail->points;
        t_pt start{}, end{};
        jpatchline_getstartpoint(&x->l_ob, &start.x, &start.y);
        // The last segment of a cord still being drawn ends at the mouse.
        const bool last = x->l_box2 && jpatchline_getendpoint(&x->l_ob, &end.x, &end.y) == ERR_NONE;
        for (long k = 0; k <= n && hit < 0; ++k) {
            if (k == n && !last)
                break;
            const t_pt a = k == 0 ? start : mid[k - 1];
            const t_pt b = k == n ? end : mid[k];
            if (jpatchline_lineintersectsrect(a, b, r))
                hit = k;
        }
    } else {
        const juce::Path *path = jgraphics_juce_path_from_path(static_cast<t_jpath *>(x->l_path));
        const float l = static_cast<float>(r.x), t = static_cast<float>(r.y);
        const float rr = static_cast<float>(r.x + r.width), b = static_cast<float>(r.y + r.height);
        const juce::Line<float> edges[] = {{l, t, rr, t}, {rr, t, rr, b}, {rr, b, l, b}, {l, b, l, t}};
        for (const auto &e : edges)
            if (path && path->intersectsLine(e, juce::Path::defaultToleranceForTesting))
                hit = 0;
    }
    atom_setlong(rv, hit);
    return ERR_NONE;
}

}
