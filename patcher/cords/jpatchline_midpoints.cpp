// The midpoints of a cord: the owned block, snapping a point to a horizontal
// or vertical segment, editing the list, straightening the ends under the
// ports, "lineup", and carrying midpoints along when both ends move.
#include "patcher/cords/jpatchline.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>
#include <cstring>

namespace {

// Keeps a cord's midpoints in l_trail, a header with a count, a capacity and a pointer to the
// points, and offers them as attributes and messages. A whole list goes through
// jpatchline_settrail, which makes room, snaps each point, straightens the ends and then notifies;
// single edits work on the same block and notify by themselves. The cord's two ends are computed
// when asked for, from a port if that end has a box. An index out of range means the last point,
// or the place after it when inserting.
constexpr long kReadOnly = 0x202;
constexpr long kMinCapacity = 10;
// Used only by jpatchline_insertsegment: a full block of 10 grows to 30, then to 50.
constexpr long kGrowBy = 20;
// Counts atoms, not points: a list of 1500 values is cut to 1024, which makes 512 points.
constexpr long kMaxPointValues = 1024;
// Ends closer than this to their port are kept straight, whatever the
// snapping threshold.
constexpr double kStraightRange = 6;

// Most cords never get a midpoint, so every new cord starts on one empty
// block of room for ten that no one writes; a cord takes a block of its
// own as its first midpoint is stored.
t_pt s_no_points[kMinCapacity];
// The count here must stay 0, since every cord without midpoints reads it; the zero count is also
// what keeps the editing functions from writing into the shared points.
t_jpatchline_trail s_empty_trail{0, kMinCapacity, s_no_points};

// Compares addresses, so a cord's own block that has been emptied does not count as shared and can
// be filled again.
bool trail_shared(const t_jpatchline_trail *t)
{
    return t == &s_empty_trail;
}

long count_of(const t_jpatchline *x)
{
    return x->l_trail ? x->l_trail->count : 0;
}

t_pt *points_of(t_jpatchline *x)
{
    // May be null, so callers look at the count before they index the result.
    return x->l_trail ? x->l_trail->points : nullptr;
}

// The midpoint next to the start of the cord: without a source box midpoint
// 0 is itself the start.
long start_neighbour(const t_jpatchline *x)
{
    // Index 1 exists because both callers first make sure there are at least two midpoints.
    return x->l_box1 ? 0 : 1;
}

long end_neighbour(const t_jpatchline *x)
{
    // With five midpoints this is 4 when a destination box is set and 3 when midpoint 4 is itself
    // the end.
    return x->l_box2 ? count_of(x) - 1 : count_of(x) - 2;
}

bool start_point(t_jpatchline *x, t_pt *p)
{
    return jpatchline_getstartpoint(&x->l_ob, &p->x, &p->y) == ERR_NONE;
}

bool end_point(t_jpatchline *x, t_pt *p)
{
    return jpatchline_getendpoint(&x->l_ob, &p->x, &p->y) == ERR_NONE;
}

// Puts the flagged neighbours under their ports; true when a flag applied.
bool apply_straight_flags(t_jpatchline *x)
{
    if (count_of(x) < 2)
        return false;
    t_pt *pts = points_of(x);
    bool applied = false;
    t_pt s, e;
    // Without a source box s is midpoint 0 itself, so this puts midpoint 1 straight above or below
    // it.
    if (x->l_straightstart && start_point(x, &s)) {
        pts[start_neighbour(x)].x = s.x;
        applied = true;
    }
    if (x->l_straightend && end_point(x, &e)) {
        pts[end_neighbour(x)].x = e.x;
        applied = true;
    }
    return applied;
}

// The point a midpoint snaps against: the one before it, else where the cord
// starts.
t_pt reference_point(t_jpatchline *x, long index)
{
    t_pt *pts = points_of(x);
    if (index >= 1)
        return pts[index - 1];
    t_pt r{0, 0};
    // Only index 0 gets here. Without a source box midpoint 0 is the start, so it cannot snap
    // against the start and uses the point after it, or the cord's other end when it is alone.
    if (x->l_box1)
        jpatchline_getstartpoint(&x->l_ob, &r.x, &r.y);
    else if (count_of(x) >= 2)
        r = pts[1];
    else
        jpatchline_getendpoint(&x->l_ob, &r.x, &r.y);
    return r;
}

t_zov_err answer_points(long *ac, t_atom **av, const t_pt *pts, long n)
{
    // Each point takes two atoms, x then y, so three points need six and the last one lands in
    // atoms 4 and 5.
    if (jbox_answer_atoms(ac, av, 2 * n) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < n; ++i) {
        atom_setfloat(*av + 2 * i, pts[i].x);
        atom_setfloat(*av + 2 * i + 1, pts[i].y);
    }
    return ERR_NONE;
}

t_zov_err jpatchline_attrgetmidpoints(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    return answer_points(ac, av, points_of(x), count_of(x));
}

t_zov_err jpatchline_attrsetmidpoints(t_jpatchline *x, t_object *, long ac, t_atom *av)
{
    return jpatchline_settrail(x, ac, av);
}

t_zov_err get_nummidpoints(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    if (jbox_answer_atoms(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, count_of(x));
    return ERR_NONE;
}

t_zov_err get_allpoints(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    long n = count_of(x);
    long total = n + (x->l_box1 ? 1 : 0) + (x->l_box2 ? 1 : 0);
    // Asks for room for at least one point, so a cord with no boxes and no midpoints does not
    // request an empty block.
    t_pt *all = static_cast<t_pt *>(sysmem_newptrclear(static_cast<t_ptr_size>((total > 0 ? total : 1) * sizeof(t_pt))));
    if (!all)
        return ERR_NO_MEMORY;
    long at = 0;
    // The result is not checked: an end that cannot be placed stays at (0, 0) but keeps its place
    // in the list, so the number of points still matches total.
    if (x->l_box1)
        start_point(x, &all[at++]);
    for (long i = 0; i < n; ++i)
        all[at++] = points_of(x)[i];
    if (x->l_box2)
        end_point(x, &all[at++]);
    t_zov_err err = answer_points(ac, av, all, total);
    sysmem_freeptr(all);
    return err;
}

t_zov_err get_end(t_jpatchline *x, long *ac, t_atom **av, bool end)
{
    t_pt p{0, 0};
    if (end)
        end_point(x, &p);
    else
        start_point(x, &p);
    return answer_points(ac, av, &p, 1);
}

t_zov_err get_startpoint(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    return get_end(x, ac, av, false);
}

t_zov_err get_endpoint(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    return get_end(x, ac, av, true);
}

// Message integers arrive as t_atom_long while the exported function takes a long, so this wrapper
// gives the class a function whose signature fits the registered argument types.
long setmidpoint_method(t_jpatchline *x, t_atom_long index, double px, double py)
{
    return jpatchline_setmidpoint(x, static_cast<long>(index), px, py);
}

long insertsegment_method(t_jpatchline *x, t_atom_long index, double px, double py)
{
    return jpatchline_insertsegment(x, static_cast<long>(index), px, py);
}

long removesegment_method(t_jpatchline *x, t_atom_long index)
{
    return jpatchline_removesegment(x, static_cast<long>(index));
}

} // namespace

extern "C" {

// The trail and its first points are one block; a trail that outgrows
// them holds its points in a block of their own.
long jpatchline_alloctrail(t_jpatchline *x, long capacity)
{
    // The points start right behind the header, so the header's size must leave them correctly
    // aligned.
    static_assert(sizeof(t_jpatchline_trail) % alignof(t_pt) == 0);
    if (capacity < kMinCapacity)
        capacity = kMinCapacity;
    auto *trail = static_cast<t_jpatchline_trail *>(
        sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_jpatchline_trail) + capacity * sizeof(t_pt))));
    if (!trail)
        return ERR_NO_MEMORY;
    trail->capacity = capacity;
    trail->points = reinterpret_cast<t_pt *>(trail + 1);
    // The old trail goes only once the new one exists, so a failed allocation leaves the cord as
    // it was. Nothing is copied and the cleared header has a count of 0: callers must have no
    // points to keep, or be about to store them all.
    jpatchline_freetrail(x);
    x->l_trail = trail;
    return ERR_NONE;
}

void jpatchline_freetrail(t_jpatchline *x)
{
    t_jpatchline_trail *t = x->l_trail;
    if (!t)
        return;
    if (!trail_shared(t)) {
        // Points still lying behind the header belong to the header's block and must not be freed
        // on their own.
        if (t->points != reinterpret_cast<t_pt *>(t + 1))
            sysmem_freeptr(t->points);
        sysmem_freeptr(t);
    }
    x->l_trail = nullptr;
}

// Moves an existing point and never adds one: an empty trail gives -1. It does not notify, so
// callers can store many points and notify once.
long jpatchline_dosetmidpoint(t_jpatchline *x, long index, double px, double py)
{
    long n = count_of(x);
    if (n < 1)
        return -1;
    if (index < 0 || index >= n)
        index = n - 1;
    double t = x->l_straightthresh;
    // A threshold of 0 or less turns snapping off. With a threshold of 5 and a reference of (100,
    // 50), the point (180, 53) becomes (180, 50) and (103, 120) becomes (100, 120). Equal
    // distances count as vertical.
    if (t > 0) {
        t_pt r = reference_point(x, index);
        double dx = std::fabs(px - r.x), dy = std::fabs(py - r.y);
        if (dx > dy) {
            // The first segment out of an outlet is never laid flat.
            if (dy <= t && !(index == 0 && x->l_box1))
                py = r.y;
        } else if (dx <= t) {
            px = r.x;
        }
    }
    points_of(x)[index] = {px, py};
    return 0;
}

t_zov_err jpatchline_settrail(t_jpatchline *x, long ac, t_atom *av)
{
    if (ac < 0 || !av)
        ac = 0;
    // The division drops an odd value at the end, so seven values give three points.
    long n = (ac < kMaxPointValues ? ac : kMaxPointValues) / 2;
    long needed = n > kMinCapacity ? n : kMinCapacity;
    // No points on the shared block leave it as it is.
    if (n > 0 || !trail_shared(x->l_trail)) {
        if (!x->l_trail || trail_shared(x->l_trail) || x->l_trail->capacity < needed) {
            if (long err = jpatchline_alloctrail(x, needed))
                return static_cast<t_zov_err>(err);
        }
        // The count has to be set before the points are stored, because jpatchline_dosetmidpoint
        // checks each index against it.
        x->l_trail->count = n;
    }
    // Only list input is shifted by the patcher's offset; jpatchline_setmidpoint and
    // jpatchline_insertsegment take their coordinates without it.
    double ox = 0, oy = 0;
    jpatcher_getoffset(x->l_patcher, &ox, &oy);
    // Each point snaps against the one stored just before it.
    for (long i = 0; i < n; ++i)
        jpatchline_dosetmidpoint(x, i, atom_getfloat(av + 2 * i) + ox, atom_getfloat(av + 2 * i + 1) + oy);
    // Needs all points in place, since it compares neighbours at both ends. The notification comes
    // last so that listeners find the final shape; it is sent for an empty list too.
    jpatchline_straightenends(x);
    jpatchline_notifychanged(x);
    return ERR_NONE;
}

long jpatchline_setmidpoint(t_jpatchline *x, long index, double px, double py)
{
    if (jpatchline_dosetmidpoint(x, index, px, py))
        return -1;
    jpatchline_notifychanged(x);
    return 0;
}

long jpatchline_insertsegment(t_jpatchline *x, long index, double px, double py)
{
    // The shared block must never be written, so the first inserted point gives the cord a block
    // of its own.
    if ((!x->l_trail || trail_shared(x->l_trail)) && jpatchline_alloctrail(x, kMinCapacity))
        return ERR_NO_MEMORY;
    t_jpatchline_trail *t = x->l_trail;
    if (t->count >= t->capacity) {
        long capacity = t->capacity + kGrowBy;
        auto *grown = static_cast<t_pt *>(sysmem_newptrclear(static_cast<t_ptr_size>(capacity * sizeof(t_pt))));
        // Nothing has been changed yet, so the trail stays valid when there is no memory.
        if (!grown)
            return ERR_NO_MEMORY;
        if (t->count > 0)
            std::memcpy(grown, t->points, static_cast<size_t>(t->count) * sizeof(t_pt));
        // The header stays where it is and only the points move; the old ones are freed after the
        // copy, and only if they were a separate block.
        if (t->points != reinterpret_cast<t_pt *>(t + 1))
            sysmem_freeptr(t->points);
        t->points = grown;
        t->capacity = capacity;
    }
    if (index < 0 || index >= t->count)
        index = t->count;
    // Opens a gap for the new point: with four points and index 1, points 1 to 3 move to 2 to 4.
    // The ranges overlap, hence memmove. The new point is stored as given, without snapping.
    std::memmove(t->points + index + 1, t->points + index, static_cast<size_t>(t->count - index) * sizeof(t_pt));
    t->points[index] = {px, py};
    ++t->count;
    jpatchline_notifychanged(x);
    return 0;
}

long jpatchline_removesegment(t_jpatchline *x, long index)
{
    // An empty or shared trail skips the removal, but the change is still notified and 0 returned.
    // jpatchline_attachend passes -1 to drop the last midpoint.
    long n = count_of(x);
    if (n > 0) {
        if (index < 0 || index >= n)
            index = n - 1;
        t_pt *pts = points_of(x);
        std::memmove(pts + index, pts + index + 1, static_cast<size_t>(n - index - 1) * sizeof(t_pt));
        --x->l_trail->count;
    }
    jpatchline_notifychanged(x);
    return 0;
}

void jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy)
{
    long n = count_of(x);
    if (n < 1)
        return;
    t_pt *pts = points_of(x);
    for (long i = 0; i < n; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    // The shift moved the flagged neighbours too, so they are put back under ports that may not
    // have moved by the same amount.
    apply_straight_flags(x);
    jpatchline_notifychanged(x);
}

void jpatchline_straightenends(t_jpatchline *x)
{
    long n = count_of(x);
    if (n < 2)
        return;
    t_pt *pts = points_of(x);
    // An end whose port cannot be placed keeps its points and its flag.
    t_pt s;
    if (start_point(x, &s)) {
        // The first segment is horizontal here, so moving its first point only slides it along
        // that line.
        if (pts[0].y == pts[1].y)
            pts[0].x = s.x;
        // The flag is worked out afresh: with the port at x 100, a neighbour at 104 sets it and
        // one at 106 clears it.
        x->l_straightstart = std::fabs(pts[start_neighbour(x)].x - s.x) < kStraightRange ? 1 : 0;
        if (x->l_straightstart)
            pts[0].x = s.x;
    }
    t_pt e;
    if (end_point(x, &e)) {
        if (pts[n - 1].y == pts[n - 2].y)
            pts[n - 1].x = e.x;
        x->l_straightend = std::fabs(pts[end_neighbour(x)].x - e.x) < kStraightRange ? 1 : 0;
        if (x->l_straightend)
            pts[n - 1].x = e.x;
    }
    apply_straight_flags(x);
}

long jpatchline_dostraighten(t_jpatchline *x, long notify)
{
    // Notifies only if a flag applied and the caller wants it; the result is 0 either way.
    if (apply_straight_flags(x) && notify)
        jpatchline_notifychanged(x);
    return 0;
}

t_zov_err jpatchline_straighten(t_jpatchline *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    // Without an argument the change is notified; an argument of 0 suppresses that.
    long notify = ac <= 0 || !av || atom_getlong(av) != 0;
    return static_cast<t_zov_err>(jpatchline_dostraighten(x, notify));
}

long jpatchline_lineup(t_jpatchline *x)
{
    t_pt s{0, 0}, e{0, 0};
    start_point(x, &s);
    end_point(x, &e);
    t_atom av[8];
    long n;
    // When the end has the larger y, two midpoints at half height do: (100, 50) to (200, 150)
    // gives (100, 100) and (200, 100). Otherwise four points lead around: (100, 150) to (200, 50)
    // gives (100, 160), (150, 160), (150, 40) and (200, 40).
    if (e.y > s.y) {
        double m = (s.y + e.y) / 2;
        const double values[] = {s.x, m, e.x, m};
        n = 4;
        for (long i = 0; i < n; ++i)
            atom_setfloat(av + i, values[i]);
    } else {
        double mx = (s.x + e.x) / 2;
        const double values[] = {s.x, s.y + 10, mx, s.y + 10, mx, e.y - 10, e.x, e.y - 10};
        n = 8;
        for (long i = 0; i < n; ++i)
            atom_setfloat(av + i, values[i]);
    }
    // Setting the attribute sends the list through jpatchline_settrail, which snaps, straightens
    // and notifies.
    object_attr_setvalueof(&x->l_ob, gensym("midpoints"), n, av);
    return 0;
}

long jpatcher_offsetlines(t_jpatchline *x, t_jpatcher_linemove *move)
{
    // The cord reacts only to the move of its source box, and below only if its destination box is
    // in the list as well; with one end at rest the midpoints stay put.
    if (!move || count_of(x) < 1 || !x->l_box1 || x->l_box1 != move->box)
        return 0;
    for (long i = 0; i < move->count && move->boxes; ++i) {
        if (atom_gettype(move->boxes + i) != ATOM_OBJECT || atom_getobj(move->boxes + i) != x->l_box2)
            continue;
        t_atom d[2];
        atom_setfloat(d, move->dx);
        atom_setfloat(d + 1, move->dy);
        object_method_typed(&x->l_ob, _sym_offsetmidpoints, 2, d, nullptr);
    }
    return 0;
}

}

// Reads the old l_trail in order to free it, so the field must be null or a valid trail on entry.
void jpatchline_emptytrail(t_jpatchline *x)
{
    jpatchline_freetrail(x);
    x->l_trail = &s_empty_trail;
}

// The type list after each name has to match its handler's parameters, because the arguments are
// passed on by those types.
void jpatchline_midpoints_init(t_class *c)
{
    t_symbol *f64 = _sym_float64;
    class_addattr(c, attribute_new("midpoints", f64, 0, fn_cast<method>(jpatchline_attrgetmidpoints),
                                   fn_cast<method>(jpatchline_attrsetmidpoints)));
    class_addattr(c, attribute_new("nummidpoints", _sym_long, kReadOnly, fn_cast<method>(get_nummidpoints), nullptr));
    class_addattr(c, attribute_new("allpoints", f64, kReadOnly, fn_cast<method>(get_allpoints), nullptr));
    class_addattr(c, attribute_new("startpoint", f64, kReadOnly, fn_cast<method>(get_startpoint), nullptr));
    class_addattr(c, attribute_new("endpoint", f64, kReadOnly, fn_cast<method>(get_endpoint), nullptr));
    class_addmethod(c, fn_cast<method>(insertsegment_method), "insertsegment", ATOM_LONG, ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(removesegment_method), "removesegment", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(setmidpoint_method), "setmidpoint", ATOM_LONG, ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_offsetmidpoints), "offsetmidpoints", ATOM_FLOAT, ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_straighten), "straighten", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_lineup), "lineup", 0);
}
