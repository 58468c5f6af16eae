// The geometry of a patch cord: its path from the source outlet through its
// midpoints to the destination inlet, straight or curved, with rounded
// corners, cached on the cord with its bounds.
#include "ui/patcherview/cords/patchline_drawing.h"

#include "patcher/record/jpatcher_internal.h"
#include "ui/patchcords/patchline_edit.h"
#include "zov/jgraphics.h"
#include "zov/jpatchline.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

t_object *cord_object(t_jpatchline *x)
{
    return &x->l_ob;
}

// The fallback of 0.3 has to equal the one in stale(); otherwise a cord without a patcher would be
// rebuilt at each paint.
double patcher_curvature(t_jpatchline *x)
{
    const t_jpatcher *p = jpatcher_cast(x->l_patcher);
    return p ? p->p_cord_curve : 0.3;
}

}

// Appends one curve from (x0, y0), which must already be the current point, to (x1, y1). Here a is
// the curvature and b the progress; at 1 the wiggle is gone.
void jpatchline_curveto(t_jgraphics *g, double a, double b, double x0, double y0, double x1, double y1)
{
    if (b == 1 && x1 == x0) {
        jgraphics_line_to(g, x1, y1);
        return;
    }
    const double dx = x1 - x0, dy = y1 - y0;
    const double l = std::sqrt(dx * dx + dy * dy);
    const double bp = std::max(b, 0.0);
    // A fading sine of two full swings: 0 at b = 0, 0.5 and 1, and about 20.7 at b = 0.125. It
    // shifts the control points sideways to the cord, in opposite directions at the two ends.
    double t = bp >= 1 ? 0 : 25 * std::exp(-1.5 * bp) * std::sin(4 * kPi * bp);
    if (l < 100)
        t *= l / 100;
    double A = a;
    if (l < 100)
        A *= l / 100;
    // Tall cords bend more: a height of 120 gives a factor of 1.4, and from 190 on it stays at
    // 1.8.
    if (std::fabs(dy) > 50)
        A *= 1 + 0.8 * std::min(140.0, std::fabs(dy) - 50) / 140;
    double c1x, c1y, c2x, c2y;
    // The curve leaves downwards and arrives from above. With A = 0.3 and no wiggle the control
    // points lie 30 below the start and 30 above the end. The other branch avoids dividing by a
    // zero length.
    if (l > 0) {
        c1x = x0 - t * dy / l;
        c1y = y0 + 100 * A + t * dx / l;
        c2x = x1 + t * dy / l;
        c2y = y1 - 100 * A - t * dx / l;
    } else {
        c1x = c2x = x0;
        c1y = y0 + 100 * A;
        c2y = y0 - 100 * A;
    }
    // For an end above its start, the control points also move horizontally towards the other end.
    // With a = 0.3, a width of 20 and a rise of 100, A grows to about 0.386 and k is about 15.4.
    if (y0 > y1) {
        const double k = std::min({30.0, 2 * A * std::fabs(dx), y0 - y1});
        if (x0 < x1) {
            c1x += k;
            c2x -= k;
        } else {
            c1x -= k;
            c2x += k;
        }
    }
    jgraphics_curve_to(g, c1x, c1y, c2x, c2y, x1, y1);
}

// The outline is made from the path, so both go together. Clearing the pointers makes the getters
// build again and lets this run twice. The context is kept for the next build unless all is set.
void jpatchline_freedrawing(t_jpatchline *x, bool all)
{
    if (x->l_path)
        jgraphics_path_destroy(static_cast<t_jpath *>(x->l_path));
    if (x->l_strokedpath)
        jgraphics_path_destroy(static_cast<t_jpath *>(x->l_strokedpath));
    x->l_path = x->l_strokedpath = nullptr;
    if (all && x->l_pathcontext)
        jgraphics_destroy(static_cast<t_jgraphics *>(x->l_pathcontext));
    if (all)
        x->l_pathcontext = nullptr;
}

void jpatchline_updatepath(t_jpatchline *x)
{
    if (!x)
        return;
    // Whatever builds paths on a cord frees them with it.
    jpatchline_drawing_free = jpatchline_freedrawing;
    if (!x->l_pathcontext)
        x->l_pathcontext = jgraphics_create(nullptr);
    auto *g = static_cast<t_jgraphics *>(x->l_pathcontext);
    if (!g)
        return;
    jgraphics_new_path(g);

    // P drives the wiggle of the curves, Q moves an animated end from its
    // drag point to its port.
    double P = 1, Q = 1;
    bool curved = jpatchline_curved();
    double progress = 0;
    const auto *anim = static_cast<const t_jpatchline_animation *>(x->l_animation);
    if (jpatchline_changeover_running(&progress)) {
        P = progress;
        // Curved even when changing to straight, so the wiggle shows. The 1 then stored in
        // l_pathcurved differs from the setting once the run ends, and stale() drops the path.
        curved = true;
    } else if (anim && anim->retract) {
        Q = anim->phase;
        curved = true;
    } else if (anim) {
        // The end travels first, then the cord wiggles. With a split of 0.4, phase 0.2 gives Q =
        // 0.5 and phase 0.7 gives P = 0.5.
        const double t = anim->phase, s = anim->split;
        if (t < s)
            Q = t / s;
        else if (1 - s > 0)
            P = (t - s) / (1 - s);
        curved = true;
    }

    const double K = patcher_curvature(x);
    x->l_pathzoom = K;
    x->l_pathcurved = curved ? 1 : 0;
    const long n = x->l_trail ? x->l_trail->count : 0;
    const t_pt *mid = x->l_trail ? x->l_trail->points : nullptr;
    const bool both = x->l_box1 && x->l_box2;

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool startOk = jpatchline_getstartpoint(cord_object(x), &x0, &y0) == ERR_NONE;
    bool endOk = jpatchline_getendpoint(cord_object(x), &x1, &y1) == ERR_NONE;
    double k = K;
    // Nearly level cords without midpoints are flattened. With K = 0.3, a height difference of 10
    // gives 0.225 and one of 0 gives 0.15, half of K.
    if (n == 0 && startOk && endOk && std::fabs(x1 - x0) > 20 && std::fabs(y1 - y0) < 20)
        k = K - (20 - std::fabs(y1 - y0)) / 40 * K;
    if (anim) {
        // An animated end falls back on the other end's point, then moves
        // from where it was dragged.
        const auto move = [&](bool &ok, double &px, double &py, bool otherOk, double ox, double oy) {
            if (!ok && otherOk) {
                px = ox;
                py = oy;
                ok = true;
            }
            px = px * Q + anim->x * (1 - Q);
            py = py * Q + anim->y * (1 - Q);
        };
        // Copied before either end moves, so the end falls back on the original start point and
        // not on the moved one.
        const double sx = x0, sy = y0, ex = x1, ey = y1;
        const bool sOk = startOk, eOk = endOk;
        if (anim->animatestart)
            move(startOk, x0, y0, eOk, ex, ey);
        if (anim->animateend)
            move(endOk, x1, y1, sOk, sx, sy);
    }

    // Without a start point nothing is drawn, the cached path stays null and the bounds become
    // empty.
    if (startOk) {
        jgraphics_move_to(g, x0, y0);
        double cx = x0, cy = y0;
        for (long i = 0; i < n; ++i) {
            if (curved && i == 0 && !both && x->l_straightthresh == 0)
                jpatchline_curveto(g, k, P, cx, cy, mid[i].x, mid[i].y);
            else
                jgraphics_line_to(g, mid[i].x, mid[i].y);
            cx = mid[i].x;
            cy = mid[i].y;
        }
        if (endOk) {
            if (curved && (n == 0 || (n == 1 && !both && x->l_straightthresh == 0)))
                jpatchline_curveto(g, k, P, cx, cy, x1, y1);
            else
                jgraphics_line_to(g, x1, y1);
        } else if (n > 0) {
            // With no end point, a small circle marks the last midpoint.
            jgraphics_arc(g, mid[n - 1].x, mid[n - 1].y, 2, 0, 2 * kPi);
        }
    }

    // The old path and outline go before the new path is stored; an outline left behind would no
    // longer match it.
    jpatchline_freepath(x);
    jgraphics_path_roundcorners(g, curved ? 50 * K : 3);
    // The extents don't include the stroke's width, hence the margin. Extents from 10 to 110 with
    // a margin of 2 give x = 8 and a width of 104.
    const double m = both ? 2 : 3;
    double ex1 = 0, ey1 = 0, ex2 = 0, ey2 = 0;
    jgraphics_fill_extents(g, &ex1, &ey1, &ex2, &ey2);
    if (startOk)
        x->l_bounds = {ex1 - m, ey1 - m, ex2 - ex1 + 2 * m, ey2 - ey1 + 2 * m};
    else
        x->l_bounds = {0, 0, 0, 0};
    // A copy, because the context is emptied next and reused for later builds.
    x->l_path = startOk ? jgraphics_copy_path(g) : nullptr;
    jgraphics_new_path(g);
}

t_jpath *jpatchline_getpath(t_jpatchline *x)
{
    if (!x)
        return nullptr;
    if (!x->l_path)
        jpatchline_updatepath(x);
    return static_cast<t_jpath *>(x->l_path);
}

t_jpath *jpatchline_getstrokedpath(t_jpatchline *x)
{
    t_jpath *p = jpatchline_getpath(x);
    if (!p)
        return nullptr;
    if (!x->l_strokedpath)
        x->l_strokedpath =
            jgraphics_path_createstroked(p, jpatchline_bodywidth(x), JGRAPHICS_LINE_JOIN_MITER, JGRAPHICS_LINE_CAP_ROUND);
    return static_cast<t_jpath *>(x->l_strokedpath);
}

void jpatchline_getbounds(t_jpatchline *x, t_rect *r)
{
    if (!x || !r)
        return;
    // Asking for the path first matters: l_bounds is filled in while the path is built.
    if (!jpatchline_getpath(x)) {
        *r = {0, 0, 0, 0};
        return;
    }
    *r = x->l_bounds;
}

double jpatchline_bodywidth(t_jpatchline *x)
{
    // The patcher's nominal cord width sits in the fourth of its cord
    // parameters (3 by default).
    const t_jpatcher *p = x ? jpatcher_cast(x->l_patcher) : nullptr;
    const double w = p ? p->p_cord_outline_width : 3.0;
    // A nominal width of 3 gives a body of 2; widths of 1 or less are used unchanged, so the body
    // doesn't shrink to zero.
    return w > 1 ? w - 1 : w;
}
