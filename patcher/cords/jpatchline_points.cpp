// The two end points of a cord: the centres of its outlet and inlet, from
// the boxes' port layout.
#include "patcher/cords/jpatchline.h"

#include "zov/jbox.h"
#include "zov/jpatchline.h"

namespace {

// The centre of port n of the box, or the layout's error with (0, 0).
t_zov_err port_centre(t_object *box, t_atom_long n, long isoutlet, double *x, double *y)
{
    auto *b = reinterpret_cast<t_jbox *>(box);
    t_rect r{};
    // The port's rectangle is relative to the box, so the box's position is added below: a box at
    // x 100 with a port at 10, 8 wide, gives 114.
    long err = jbox_ioplacement(b, nullptr, static_cast<long>(n), &r, nullptr, isoutlet);
    if (err) {
        *x = *y = 0;
        return static_cast<t_zov_err>(err);
    }
    *x = b->b_patching_rect.x + r.x + r.width / 2;
    *y = b->b_patching_rect.y + r.y + r.height / 2;
    return ERR_NONE;
}

bool midpoint(const t_jpatchline *l, bool last, double *x, double *y)
{
    // A missing trail counts as one without points.
    if (!l->l_trail || l->l_trail->count < 1)
        return false;
    const t_pt &p = l->l_trail->points[last ? l->l_trail->count - 1 : 0];
    *x = p.x;
    *y = p.y;
    return true;
}

t_zov_err end_point(t_object *cord, bool end, double *x, double *y)
{
    double dx = 0, dy = 0;
    // A null output is pointed at a local, so a caller can ask for just one coordinate.
    x = x ? x : &dx;
    y = y ? y : &dy;
    t_jpatchline *l = jpatchline_cast(cord);
    if (!l)
        return ERR_BAD_POINTER;
    t_object *own = end ? l->l_box2 : l->l_box1;
    t_object *other = end ? l->l_box1 : l->l_box2;
    // A connected end depends on its own port alone: if the layout fails, that error is returned
    // and no midpoint is tried.
    if (own)
        return port_centre(own, end ? l->l_inletnum : l->l_outletnum, end ? 0 : 1, x, y);
    if (midpoint(l, end, x, y))
        return ERR_NONE;
    // With no midpoints the loose end falls back to the port at the other end, so both ends
    // coincide.
    if (other)
        return port_centre(other, end ? l->l_outletnum : l->l_inletnum, end ? 1 : 0, x, y);
    return ERR_FAILED;
}

}

extern "C" {

t_zov_err jpatchline_getstartpoint(t_object *cord, double *x, double *y)
{
    return end_point(cord, false, x, y);
}

t_zov_err jpatchline_getendpoint(t_object *cord, double *x, double *y)
{
    return end_point(cord, true, x, y);
}

}
