// Snapping a point to the grid or to a box, straightening a cord by moving
// its box, and finding the nearest or next box.
#include "ui/editing/box_arrays.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>
#include <vector>

namespace {

// Moves points and boxes into line with the grid, with other boxes or with cords, and picks boxes
// by position. Candidate boxes are gathered into an array, measured by the rectangle the view
// shows, and filtered or ranked; snapping to a box narrows them to those with a near edge or
// centre and leaves the final choice to the nearest-box search. Cord snapping walks the patcher's
// cords and lets each one compete for a place in one shared record. Answers come back through
// pointers, and a failed snap leaves the point as it was.
double snap_axis(double v, double g)
{
    if (g <= 0)
        return v;
    // Half a step is added away from zero because fmod keeps the sign of its first operand, so the
    // remainder is cut towards zero on both sides. With g 15, 22 becomes 29.5 and then 15, and -22
    // gives -15; 7.5 goes up to 15.
    const double w = v > 0 ? v + 0.5 * g : v - 0.5 * g;
    return w - std::fmod(w, g);
}

// The coordinate of the box's rectangle that the snap kind compares.
bool kind_coordinate(const t_rect &r, long kind, double *out)
{
    // For x 10 and width 40, kind 1 gives 10, kind 3 gives 50 and kind 6 gives 30. An unknown kind
    // leaves out untouched.
    switch (kind) {
    case 1: *out = r.x; return true;
    case 2: *out = r.y; return true;
    case 3: *out = r.x + r.width; return true;
    case 4: *out = r.y + r.height; return true;
    case 5: *out = r.y + r.height / 2; return true;
    case 6: *out = r.x + r.width / 2; return true;
    default: return false;
    }
}

// Has to agree with kind_coordinate: it decides which of the point's two coordinates is compared
// and later overwritten.
bool kind_is_x(long kind)
{
    return kind == 1 || kind == 3 || kind == 6;
}

bool in_moving(long count, const t_atom *atoms, t_object *box)
{
    for (long i = 0; i < count; ++i)
        if (atom_getobj(atoms + i) == box)
            return true;
    return false;
}

}

extern "C" {

void jpatcher_snappointtogrid(t_object *patcher, double *x, double *y)
{
    if (!patcher)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(patcher, gensym("gridsize"), &ac, &av) != ERR_NONE)
        return;
    // Fewer than two grid values leave the point alone, but the atoms are freed either way.
    if (ac >= 2) {
        if (x)
            *x = snap_axis(*x, atom_getfloat(av));
        if (y)
            *y = snap_axis(*y, atom_getfloat(av + 1));
    }
    sysmem_freeptr(av);
}

// Changes one coordinate of the point, the one the kind lies on, and returns the box it came from.
// With null returned, x and y are unchanged.
t_object *jpatcher_snappointtoobject(t_object *patcher, t_object *view, double *x, double *y, long count,
                                     t_atom *atoms, double distance, long excount, t_atom *exatoms, long kind)
{
    if (!patcher || !x || !y || kind < 1 || kind > 6)
        return nullptr;
    std::vector<t_atom> boxes = zov_editing::box_array(patcher, count, atoms);
    if (boxes.empty())
        return nullptr;
    long n = static_cast<long>(boxes.size());
    if (excount > 0 && exatoms)
        jpatcher_excludeboxes(patcher, excount, exatoms, &n, boxes.data());
    t_symbol *name = zov_editing::rectname_for_view(view);
    t_rect canvas{};
    const bool clipped = view && object_attr_get_rect(view, gensym("visiblecanvasrect"), &canvas) == ERR_NONE;
    const double at = kind_is_x(kind) ? *x : *y;
    // Keeps boxes whose coordinate lies within distance, both ends included: for kind 3, a point
    // at x 103 and distance 5, a box with its right edge at 100 stays. The vector keeps its size
    // while n shrinks, so later steps must go by n.
    zov_editing::keep_boxes(boxes.data(), &n, [&](t_object *b) {
        t_rect r{};
        if (jbox_get_rect_for_sym(b, name, &r) != ERR_NONE)
            return false;
        if (clipped && !zov_editing::rects_overlap(canvas, r))
            return false;
        double c = 0;
        kind_coordinate(r, kind, &c);
        return c >= at - distance && c <= at + distance;
    });
    if (n == 0)
        return nullptr;
    t_object *found = nullptr;
    // Nearness is measured to the whole rectangle, not to the compared edge, so a box under the
    // point wins over one whose edge is closer.
    jpatcher_nearestbox(patcher, view, n, boxes.data(), &found, *x, *y);
    t_rect r{};
    if (!found || jbox_get_rect_for_sym(found, name, &r) != ERR_NONE)
        return nullptr;
    kind_coordinate(r, kind, kind_is_x(kind) ? x : y);
    return found;
}

// Tests one cord against the best so far and returns 0 whether or not it is taken; the outcome is
// in s, whose io stays -1 until a cord fits. A cord from the box to itself counts as one at its
// inlet.
long jpatcher_snapobjecttoconnection_checkline(t_object *cord, t_jpatcher_connectionsnap *s)
{
    if (!cord || !s)
        return 0;
    t_object *from = jpatchline_get_box1(cord), *to = jpatchline_get_box2(cord);
    const bool atinlet = to == s->box;
    if (!atinlet && from != s->box)
        return 0;
    const long n = atinlet ? jpatchline_get_inletnum(cord) : jpatchline_get_outletnum(cord);
    if (jpatchline_get_nummidpoints(cord) > 0)
        return 0;
    if (!s->moving_flag) {
        auto *b = reinterpret_cast<t_jbox *>(s->box);
        const long last = (atinlet ? jbox_numinlets(b) : jbox_numoutlets(b)) - 1;
        // With three inlets last is 2, so edge mode 1 drops a cord at inlet 2 and edge mode 3 one
        // at inlet 0.
        if ((s->edgemode == 3 && n == 0) || (s->edgemode == 1 && n == last))
            return 0;
    }
    // An equal or higher number replaces the kept cord, but an outlet never displaces an inlet.
    // Outlet 0 gives way to inlet 1, which then stays when outlet 3 comes by.
    if (s->io >= 0 && ((s->atinlet && !atinlet) || n < s->io))
        return 0;
    // A far box that moves along would keep the cord's slant, so there is nothing to straighten
    // against.
    if (in_moving(s->movingcount, s->moving, atinlet ? from : to))
        return 0;
    double sx = 0, sy = 0, ex = 0, ey = 0;
    jpatchline_get_startpoint(cord, &sx, &sy);
    jpatchline_get_endpoint(cord, &ex, &ey);
    // The cord has to run downwards and be nearly vertical: from (100, 50) to (104, 120) passes
    // with distance 5, as the ends are 4 apart.
    if (!(sy < ey) || std::fabs(sx - ex) > s->distance)
        return 0;
    s->io = n;
    s->atinlet = atinlet;
    // otherx - ownx is the shift that makes the cord vertical: -4 for that cord when the box is at
    // its lower end.
    s->ownx = atinlet ? ex : sx;
    s->owny = atinlet ? ey : sy;
    s->otherx = atinlet ? sx : ex;
    s->othery = atinlet ? sy : ey;
    return 0;
}

void jpatcher_snapobjecttoconnection(t_object *patcher, t_object *box, long movingcount, t_atom *moving,
                                     long edgemode, long moving_flag, double distance, long *io, double *ownx,
                                     double *owny, long *atinlet, double *otherx, double *othery)
{
    t_jpatcher_connectionsnap s{box, movingcount, moving, edgemode, moving_flag, distance, -1, 0, 0, 0, 0, 0};
    for (t_object *cord = patcher && box ? jpatcher_get_firstline(patcher) : nullptr; cord;
         cord = jpatchline_get_nextline(cord))
        jpatcher_snapobjecttoconnection_checkline(cord, &s);
    if (io)
        *io = s.io;
    // Without a fitting cord the other outputs are not written, so io has to be looked at first.
    if (s.io < 0)
        return;
    if (ownx)
        *ownx = s.ownx;
    if (owny)
        *owny = s.owny;
    if (atinlet)
        *atinlet = s.atinlet;
    if (otherx)
        *otherx = s.otherx;
    if (othery)
        *othery = s.othery;
}

long jpatcher_nearestbox(t_object *patcher, t_object *view, long count, t_atom *atoms, t_object **out, double x,
                         double y)
{
    if (!patcher || !atoms || !out)
        return -1;
    *out = nullptr;
    t_symbol *name = zov_editing::rectname_for_view(view);
    std::vector<t_atom> under;
    // A squared distance: a box 100000 units away or farther is never chosen.
    double best = 1e10;
    for (long i = 0; i < count; ++i) {
        auto *b = static_cast<t_object *>(atom_getobj(atoms + i));
        t_rect r{};
        if (!b || jbox_get_rect_for_sym(b, name, &r) != ERR_NONE)
            continue;
        // The right and bottom edges are outside. A point exactly on one is not under the box but
        // has distance 0 from it.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
            under.push_back(atoms[i]);
            continue;
        }
        // Each axis counts how far the point lies beyond the rectangle, 0 when level with it. A
        // point 20 to the right and 15 above gives 400 + 225 = 625.
        const double dx = x < r.x ? r.x - x : (x > r.x + r.width ? x - (r.x + r.width) : 0);
        const double dy = y < r.y ? r.y - y : (y > r.y + r.height ? y - (r.y + r.height) : 0);
        const double d = dx * dx + dy * dy;
        if (under.empty() && d < best) {
            best = d;
            *out = b;
        }
    }
    // Boxes under the point override the nearest one found so far, and the z-order sort decides
    // among them.
    if (!under.empty()) {
        jpatcher_sortboxes_byzorder(patcher, 1, static_cast<long>(under.size()), under.data());
        *out = static_cast<t_object *>(atom_getobj(under.data()));
    }
    return 0;
}

long jpatcher_findnextbox(t_object *patcher, t_object *view, t_object *box, long direction, long count,
                          t_atom *atoms, t_object **out)
{
    if (out)
        *out = nullptr;
    if (!patcher || !box || !out)
        return 0;
    std::vector<t_atom> boxes = zov_editing::box_array(patcher, count, atoms);
    t_symbol *name = zov_editing::rectname_for_view(view);
    t_rect r0{};
    if (jbox_get_rect_for_sym(box, name, &r0) != ERR_NONE)
        return 0;
    const double L0 = r0.x, T0 = r0.y, R0 = r0.x + r0.width, B0 = r0.y + r0.height;
    t_object *choice = nullptr;
    double choice_distance = 0;
    bool choice_overlaps = false;
    for (const t_atom &a : boxes) {
        auto *b = static_cast<t_object *>(atom_getobj(&a));
        t_rect r{};
        if (!b || b == box || jbox_get_rect_for_sym(b, name, &r) != ERR_NONE)
            continue;
        const double l = r.x, t = r.y, rr = r.x + r.width, bb = r.y + r.height;
        double primary = 0;
        // Directions 1 to 4 are up, down, left and right. A box wholly beyond the edge counts by
        // its gap, an overlapping one by how far it sticks out: going right from an edge at 100, a
        // box from 130 counts 30 and one from 80 to 110 counts 10.
        switch (direction) {
        case 1: primary = bb <= T0 ? T0 - bb : T0 - t; break;
        case 2: primary = t >= B0 ? t - B0 : bb - B0; break;
        case 3: primary = rr <= L0 ? L0 - rr : L0 - l; break;
        case 4: primary = l >= R0 ? l - R0 : rr - R0; break;
        default: return 0;
        }
        if (primary <= 0)
            continue;
        const bool vertical = direction <= 2;
        const double lo = vertical ? l : t, hi = vertical ? rr : bb;
        const double lo0 = vertical ? L0 : T0, hi0 = vertical ? R0 : B0;
        // Compares the extents across the direction of travel; the last test catches a box wider
        // than the starting one on both sides.
        const bool overlaps = (lo >= lo0 && lo <= hi0) || (hi >= lo0 && hi <= hi0) || (lo <= lo0 && hi >= hi0);
        // A box in line beats one off to the side at any distance, so 200 away in line wins over
        // 20 away beside it. Within the same group the shorter distance wins, and a tie goes to
        // the later box.
        if (!choice || (overlaps && !choice_overlaps)
            || (overlaps == choice_overlaps && primary <= choice_distance)) {
            choice = b;
            choice_distance = primary;
            choice_overlaps = overlaps;
        }
    }
    *out = choice;
    return 0;
}

}
