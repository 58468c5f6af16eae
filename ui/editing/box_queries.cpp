// Box queries: z-order, the span of boxes and their cords, and the filters
// that narrow an array of boxes.
#include "ui/editing/box_arrays.h"

#include "core/object/classes/object_attr.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/post.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>

namespace zov_editing {

// Answers questions about the boxes of a patcher: their order, the area they cover and which of
// them pass a test. Most filters share one shape: they check their pointers, return -1 if one is
// null, then let keep_boxes compact the caller's array in place and lower its count, so filters
// can be chained on the same array. The span query works on a copy from box_array instead and
// leaves the caller's atoms alone. Whether a view is in presentation decides which rectangle is
// read for spans and port positions.
std::vector<t_atom> box_array(t_object *patcher, long count, t_atom *atoms)
{
    if (count > 0 && atoms)
        return std::vector<t_atom>(atoms, atoms + count);
    std::vector<t_atom> out;
    for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
        out.emplace_back();
        atom_setobj(&out.back(), b);
    }
    return out;
}

t_symbol *rectname_for_view(t_object *view)
{
    return view && object_attr_getlong(view, gensym("presentation")) ? gensym("presentation_rect")
                                                                     : gensym("patching_rect");
}

// Rectangles that only touch do not overlap: with a from x 0 to 10 and b starting at 10, w is 10 -
// 10 = 0. An empty b needs no check of its own, as it cannot give a positive w and h.
bool rects_overlap(const t_rect &a, const t_rect &b)
{
    if (a.width <= 0 || a.height <= 0)
        return false;
    const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0;
}

}

namespace {

using zov_editing::keep_boxes;

bool is_port_box(t_object *patcher, t_object *box)
{
    // A box without an object is judged by its own class. Symbols from gensym are unique per name,
    // so comparing pointers is enough.
    t_object *o = jbox_get_object(box);
    t_symbol *cls = object_classname(o ? o : box);
    if (jpatcher_is_box_namespace(patcher))
        return cls == gensym("inlet") || cls == gensym("outlet");
    return cls == gensym("in") || cls == gensym("out") || cls == gensym("in~") || cls == gensym("out~");
}

struct span {
    // The limits start inverted, so the first point added replaces all four. Points beyond 1e10 in
    // either direction would not.
    double l = 1e10, t = 1e10, r = -1e10, b = -1e10;
    void add(double x, double y)
    {
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x);
        b = std::max(b, y);
    }
};

void add_cord(span &s, t_object *cord)
{
    // The bounds of the drawn cord, where the view draws cords; else its points.
    if (zgetfn(cord, gensym("getbounds"))) {
        // The rectangle starts empty so that a cord which leaves it untouched falls through to its
        // points below.
        t_rect r{0, 0, 0, 0};
        object_method(cord, gensym("getbounds"), &r);
        if (r.width > 0 || r.height > 0) {
            s.add(r.x, r.y);
            s.add(r.x + r.width, r.y + r.height);
            return;
        }
    }
    double x = 0, y = 0;
    if (jpatchline_get_startpoint(cord, &x, &y) == ERR_NONE)
        s.add(x, y);
    if (jpatchline_get_endpoint(cord, &x, &y) == ERR_NONE)
        s.add(x, y);
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(cord, gensym("midpoints"), &ac, &av) == ERR_NONE) {
        // Midpoints are a flat list of x, y pairs. The i + 1 test drops an odd value at the end
        // instead of reading past the array.
        for (long i = 0; i + 1 < ac; i += 2)
            s.add(atom_getfloat(av + i), atom_getfloat(av + i + 1));
        // The attribute getter allocated this array, and it is freed here after its last use.
        sysmem_freeptr(av);
    }
}

// The centre of a port in canvas coordinates, for the view's rectangle.
bool port_centre(t_object *box, t_object *view, long index, bool outlet, t_pt *out)
{
    t_rect r{}, port{};
    if (jbox_get_rect_for_sym(box, zov_editing::rectname_for_view(view), &r) != ERR_NONE
        || jbox_ioplacement(reinterpret_cast<t_jbox *>(box), nullptr, index, &port, nullptr, outlet ? 1 : 0) != 0)
        return false;
    // The port rectangle is relative to its box: a box at x 100 with a port at x 10 and width 8
    // gives 100 + 10 + 4 = 114.
    out->x = r.x + port.x + port.width / 2;
    out->y = r.y + port.y + port.height / 2;
    return true;
}

// The cross product of the line's direction and the vector from its first point to p. Its sign
// tells the side and 0 means p is on the line; swapping the line's two points flips the sign.
double side(const t_pt &p, const t_pt *line)
{
    return (line[1].x - line[0].x) * (p.y - line[0].y) - (line[1].y - line[0].y) * (p.x - line[0].x);
}

// Two values of the same sign have a positive product. For the line (0,0) to (0,100), side is -100
// * x: p at x 10 and ref at x 5 give -1000 and -500, so they match, while p at x -10 gives 1000
// and fails. A point exactly on a line fails too.
bool same_sides(const t_pt &p, const t_pt &ref, const t_pt *a, const t_pt *b)
{
    return side(p, a) * side(ref, a) > 0 && side(p, b) * side(ref, b) > 0;
}

bool same_payload(const t_atom &a, const t_atom &b)
{
    // The types must agree and the values are compared bit by bit, with no conversion: an integer
    // 1 does not equal a float 1.0.
    return a.a_type == b.a_type && std::memcmp(&a.a_w, &b.a_w, sizeof a.a_w) == 0;
}

// The comparison itself; errors count as a failed one.
bool attr_test(const t_jpatcher_queryattr *q, long ac, const t_atom *av)
{
    if (q->op == 0) {
        // Indexing q->values by ac relies on the caller having checked that both counts are equal,
        // as jpatcher_queryattr_selector does.
        for (long i = 0; i < ac; ++i)
            if (!same_payload(av[i], q->values[i]))
                return false;
        return true;
    }
    if (q->op != 1 && q->op != -1) {
        error("jpatcher_queryattr: unknown attr_op");
        return false;
    }
    if (ac != 1) {
        error("jpatcher_queryattr: can't test array attr in this way");
        return false;
    }
    bool less = false;
    // The attribute's type picks the comparison, and the query's value is read as that type. With
    // an attribute of 5 and a query value of 5, less is false, so op -1 rejects the box and op 1
    // accepts it.
    if (av->a_type == ATOM_FLOAT)
        less = atom_getfloat(av) < atom_getfloat(q->values);
    else if (av->a_type == ATOM_LONG)
        less = atom_getlong(av) < atom_getlong(q->values);
    else {
        error("jpatcher_queryattr: not meaningful on this data type");
        return false;
    }
    // -1 asks "less than", 1 "not less than".
    return q->op == -1 ? less : !less;
}

}

extern "C" {

long jpatcher_sortboxes_byzorder(t_object *patcher, long descending, long count, t_atom *atoms)
{
    if (!patcher || !atoms)
        return -1;
    if (count <= 1)
        return 0;
    // Marking records which boxes are in the array, so the atoms can be overwritten while the
    // patcher's list is walked. The push and the pop must stay paired around this, with no return
    // in between.
    jpatcher_box_pushtemp(patcher);
    jpatcher_box_marktemp(patcher, count, atoms);
    long n = 0;
    // The patcher's own list gives the z-order: walked from the first object for ascending, from
    // the last for descending. The n < count test keeps the writes inside the caller's array.
    for (t_object *b = descending ? jpatcher_get_lastobject(patcher) : jpatcher_get_firstobject(patcher);
         b && n < count; b = descending ? jbox_get_prevobject(b) : jbox_get_nextobject(b))
        if (jpatcher_box_checktemp(patcher, b))
            atom_setobj(atoms + n++, b);
    jpatcher_box_poptemp(patcher);
    return 0;
}

long jpatcher_boxspan_flags(t_object *patcher, t_object *view, long count, t_atom *atoms, long flags, t_rect *out)
{
    if (!patcher || !out)
        return -1;
    // A count of 0 or null atoms means every box of the patcher.
    std::vector<t_atom> boxes = zov_editing::box_array(patcher, count, atoms);
    span s;
    bool counted = false;
    t_symbol *name = zov_editing::rectname_for_view(view);
    for (const t_atom &a : boxes) {
        auto *b = static_cast<t_object *>(atom_getobj(&a));
        if (!b || ((flags & JPATCHER_BOXSPAN_NOPORTBOXES) && is_port_box(patcher, b)))
            continue;
        // Without a view nothing counts as hidden and the patching rectangle is used.
        if (view && jbox_hiddenforview(reinterpret_cast<t_jbox *>(b), view))
            continue;
        t_rect r{};
        if (jbox_get_rect_for_sym(b, view ? name : gensym("patching_rect"), &r) != ERR_NONE)
            continue;
        // Both corners are added. Boxes at 10, 20 sized 100 by 22 and at 50, 80 sized 40 by 22
        // give l 10, t 20, r 110, b 102, so the result is 10, 20 with a size of 100 by 82.
        s.add(r.x, r.y);
        s.add(r.x + r.width, r.y + r.height);
        counted = true;
    }
    if (!counted)
        s = span{0, 0, 0, 0};
    const bool presentation = view && object_attr_getlong(view, gensym("presentation"));
    // Cords are left out for a view in presentation. Otherwise the full array is used here,
    // including boxes skipped above as hidden or as port boxes.
    if (!(flags & JPATCHER_BOXSPAN_BOXESONLY) && !presentation && !boxes.empty()) {
        long n = 0;
        t_atom *cords = nullptr;
        if (jpatcher_getfullyconnectedlines(patcher, static_cast<long>(boxes.size()), boxes.data(), &n, &cords) == 0) {
            const bool locked = view && object_attr_getlong(view, gensym("locked"));
            for (long i = 0; i < n; ++i) {
                auto *cord = static_cast<t_object *>(atom_getobj(cords + i));
                // Hidden cords drop out only for a locked view; in an unlocked one, or without a
                // view, they still widen the span.
                if (cord && !(locked && jpatchline_get_hidden(cord)))
                    add_cord(s, cord);
            }
            sysmem_freeptr(cords);
        }
    }
    *out = t_rect{s.l, s.t, s.r - s.l, s.b - s.t};
    return 0;
}

long jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *atoms, t_rect *out)
{
    return jpatcher_boxspan_flags(patcher, view, count, atoms, 0, out);
}

long jpatcher_rectintersectsboxrect(t_object *patcher, const t_rect *r, t_symbol *rectname, long *count,
                                    t_atom *atoms)
{
    if (!patcher || !r || !rectname || !count || !atoms)
        return -1;
    keep_boxes(atoms, count, [&](t_object *b) {
        t_rect br{};
        return b && jbox_get_rect_for_sym(b, rectname, &br) == ERR_NONE && zov_editing::rects_overlap(*r, br);
    });
    return 0;
}

long jpatcher_outletcanconnect(t_object *patcher, t_object *box, long outletnum, long *count, t_atom *atoms)
{
    if (!patcher || !box || !count || !atoms)
        return -1;
    keep_boxes(atoms, count, [&](t_object *b) {
        // The box with the inlet comes first and the one with the outlet second, followed by the
        // outlet and inlet numbers. Here the array's boxes are the receiving side, and -1 stands
        // in for a specific inlet.
        return b && jbox_outletcanconnecttoinlet(reinterpret_cast<t_jbox *>(b), reinterpret_cast<t_jbox *>(box),
                                                 outletnum, -1);
    });
    return 0;
}

long jpatcher_inletcanconnect(t_object *patcher, t_object *box, long inletnum, long *count, t_atom *atoms)
{
    if (!patcher || !box || !count || !atoms)
        return -1;
    keep_boxes(atoms, count, [&](t_object *b) {
        // The roles are the reverse of jpatcher_outletcanconnect: box receives at inletnum, and
        // the array's boxes supply the outlet.
        return b && jbox_outletcanconnecttoinlet(reinterpret_cast<t_jbox *>(box), reinterpret_cast<t_jbox *>(b), -1,
                                                 inletnum);
    });
    return 0;
}

long jpatcher_boxverticalposition(t_object *patcher, long keepabove, long usetop, long *count, t_atom *atoms,
                                  double y)
{
    if (!patcher || !count || !atoms)
        return -1;
    keep_boxes(atoms, count, [&](t_object *b) {
        t_rect r{};
        if (!b || jbox_get_patching_rect(b, &r) != ERR_NONE)
            return false;
        const double edge = usetop ? r.y : r.y + r.height;
        // The two cases are exact opposites, so an edge exactly at y counts as not above. For a
        // box at 40 with height 20 and y 50, the top edge (40) is above and the bottom edge (60)
        // is not.
        return keepabove ? edge < y : edge >= y;
    });
    return 0;
}

long jpatcher_hasconnectableinletbetweenlines(t_object *patcher, t_object *view, t_object *box, long outletnum,
                                              long *count, t_atom *atoms, const t_pt *ref, const t_pt *linea,
                                              const t_pt *lineb)
{
    if (!patcher || !box || !count || !atoms || !ref || !linea || !lineb)
        return -1;
    keep_boxes(atoms, count, [&](t_object *b) {
        if (!b)
            return false;
        const long n = jbox_numinlets(reinterpret_cast<t_jbox *>(b));
        // One inlet that both accepts the connection and has its centre on ref's side of both
        // lines is enough. The connection test runs first, so positions are computed only for
        // inlets that can connect.
        for (long i = 0; i < n; ++i) {
            t_pt c{};
            if (jbox_outletcanconnecttoinlet(reinterpret_cast<t_jbox *>(b), reinterpret_cast<t_jbox *>(box),
                                             outletnum, i)
                && port_centre(b, view, i, false, &c) && same_sides(c, *ref, linea, lineb))
                return true;
        }
        return false;
    });
    return 0;
}

long jpatcher_hasconnectableoutletbetweenlines(t_object *patcher, t_object *view, t_object *box, long inletnum,
                                               long *count, t_atom *atoms, const t_pt *ref, const t_pt *linea,
                                               const t_pt *lineb)
{
    if (!patcher || !box || !count || !atoms || !ref || !linea || !lineb)
        return -1;
    keep_boxes(atoms, count, [&](t_object *b) {
        if (!b)
            return false;
        const long n = jbox_numoutlets(reinterpret_cast<t_jbox *>(b));
        for (long i = 0; i < n; ++i) {
            t_pt c{};
            // The candidate is the source here, so its outlet i is tried against the fixed inlet
            // of box, and port_centre is asked for an outlet.
            if (jbox_outletcanconnecttoinlet(reinterpret_cast<t_jbox *>(box), reinterpret_cast<t_jbox *>(b), i,
                                             inletnum)
                && port_centre(b, view, i, true, &c) && same_sides(c, *ref, linea, lineb))
                return true;
        }
        return false;
    });
    return 0;
}

long jpatcher_queryattr_selector(t_jpatcher_queryattr *q, t_object *box)
{
    if (!q || !box || !q->attrname)
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    // An attribute that cannot be read is no match even with invert set, so an inverted query does
    // not pick up boxes that lack it.
    if (object_attr_getvalueof_ext(box, q->attrname, &ac, &av) != ERR_NONE)
        return 0;
    long match = 0;
    // A different number of values counts as unequal before any operator is looked at, and this
    // also keeps attr_test inside q->values.
    if (ac != q->count)
        match = q->invert ? 1 : 0;
    else
        match = attr_test(q, ac, av) != (q->invert != 0) ? 1 : 0;
    sysmem_freeptr(av);
    return match;
}

long jpatcher_queryattr(t_object *patcher, t_symbol *attrname, long op, long invert, long vcount, t_atom *values,
                        long *count, t_atom *atoms)
{
    if (!patcher || !attrname || !count || !atoms)
        return -1;
    if (*count == 0)
        return 0;
    // The fields are filled by position, so this line depends on the member order of
    // t_jpatcher_queryattr.
    t_jpatcher_queryattr q{attrname, op, invert, vcount, values};
    keep_boxes(atoms, count, [&](t_object *b) { return b && jpatcher_queryattr_selector(&q, b); });
    return 0;
}

long jpatcher_understands(t_object *patcher, t_symbol *selector, long *count, t_atom *atoms)
{
    if (!patcher || !selector || !count || !atoms)
        return -1;
    keep_boxes(atoms, count, [&](t_object *b) {
        if (!b)
            return false;
        t_object *o = jbox_get_object(b);
        // The object inside the box is asked, and the box itself only when it has none: a message
        // that just the box handles does not count for a box with an object.
        return zgetfn(o ? o : b, selector) != nullptr;
    });
    return 0;
}

}
