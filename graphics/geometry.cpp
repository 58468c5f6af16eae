// Rectangle and point tests of canvas coordinates that need no toolkit: the
// patcher model hit-tests and rounds boxes with them.
#include "zov/jgraphics.h"

#include <cmath>

namespace {

// Just below one half, so that 0.49999999999999994 itself rounds to 0.
constexpr double just_below_half = 0.49999999999999994;

double round_away(double v)
{
    return std::trunc(v + std::copysign(just_below_half, v));
}

double side_of_line(t_pt r, t_pt a, t_pt b)
{
    return (a.y - b.y) * (r.x - a.x) + (b.x - a.x) * (r.y - a.y);
}

}

extern "C" {

long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b)
{
    // Only a's size is tested: callers pass the box first.
    bool hit = a->x + a->width > b->x && a->y + a->height > b->y && b->x + b->width > a->x &&
               b->y + b->height > a->y && a->width > 0 && a->height > 0;
    return hit ? -1 : 0;
}

t_rect jgraphics_intersectrects(const t_rect *a, const t_rect *b)
{
    double x = std::fmax(a->x, b->x);
    double y = std::fmax(a->y, b->y);
    double width = std::fmin(a->x + a->width, b->x + b->width) - x;
    double height = std::fmin(a->y + a->height, b->y + b->height) - y;
    if (!(width > 0) || !(height > 0))
        return t_rect{0, 0, 0, 0};
    return t_rect{x, y, width, height};
}

long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner)
{
    bool in = inner->x >= outer->x && inner->x + inner->width <= outer->x + outer->width &&
              inner->y >= outer->y && inner->y + inner->height <= outer->y + outer->height;
    return in ? -1 : 0;
}

long jgraphics_ptinrect(t_pt pt, t_rect rect)
{
    return pt.x >= rect.x && pt.x < rect.x + rect.width && pt.y >= rect.y && pt.y < rect.y + rect.height;
}

void jgraphics_pt_round(t_pt *pt)
{
    pt->x = round_away(pt->x);
    pt->y = round_away(pt->y);
}

void jgraphics_rectangle_round(t_rect *rect)
{
    rect->x = round_away(rect->x);
    rect->y = round_away(rect->y);
    rect->width = round_away(rect->width);
    rect->height = round_away(rect->height);
}

long jgraphics_points_on_same_side_of_line(t_pt p, t_pt q, t_pt a, t_pt b)
{
    return side_of_line(p, a, b) * side_of_line(q, a, b) > 0;
}

}
