// Walking a patcher and its subpatchers, temporary box marks, and the
// queries on cords, ports and neighbours.
#include "patcher/record/jpatcher_traverse.h"

#include "core/containers/dictionary.h"
#include "core/object/messages/dispatch.h"
#include "patcher/boxes/attr_flag_cache.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <vector>

namespace {

// Walks the boxes of a patcher and the patchers nested in them, and answers questions about marks,
// cords, ports and distances. The walks take a copy of a patcher's box list, ask each box's object
// for its subpatchers and recurse, calling a function that can stop or prune them. Set queries
// mark their boxes with one bit per nesting level: the patcher's p_tempmark holds the current bit
// and each box's b_tempmark collects the bits, so pushes and pops must pair up. Array answers go
// through one helper, which allocates the atoms that the caller frees.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_jbox *as_box(t_object *b)
{
    return reinterpret_cast<t_jbox *>(b);
}

// The pointers are copied out, so a walk does not follow the list while a callback changes it. The
// copy does not keep a box alive: a callback must not free one that the walk has yet to reach.
std::vector<t_object *> boxes_of(t_jpatcher *x)
{
    return jpatcher_list_items<t_object>(x ? x->p_boxes : nullptr);
}

std::vector<t_jpatchline *> lines_of(t_jpatcher *x)
{
    return jpatcher_cords_of(x);
}

// A new array of object atoms the caller frees; none for no objects.
long answer_objects(const std::vector<t_object *> &objs, long *outcount, t_atom **outatoms)
{
    *outcount = 0;
    *outatoms = nullptr;
    // An empty answer is a success with count 0 and a null array, so there is nothing to free.
    if (objs.empty())
        return 0;
    auto *av = static_cast<t_atom *>(sysmem_newptr(static_cast<long>(objs.size() * sizeof(t_atom))));
    // The outputs still hold 0 and null here, so a failed allocation never leaves a count without
    // an array.
    if (!av)
        return -1;
    for (size_t i = 0; i < objs.size(); ++i)
        atom_setobj(av + i, objs[i]);
    *outcount = static_cast<long>(objs.size());
    *outatoms = av;
    return 0;
}

// Subpatchers of a box's object, in the object's order; never the patcher
// that holds the box.
std::vector<t_object *> subpatchers_of(t_object *box, t_object *holder, void *arg)
{
    std::vector<t_object *> out;
    // A box that is its own object answers for itself (an embedded patcher).
    t_object *o = jbox_getobject(box);
    if (!o || !jpatcher_may_hold_subpatcher(o))
        return out;
    long index = 0;
    // The index starts at 0 and is handed over by address, so the object keeps its place in it
    // from call to call until it returns null.
    while (auto *sub = static_cast<t_object *>(object_subpatcher(o, &index, arg))) {
        // Meeting the holder ends the whole enumeration. Recursing into it would visit the same
        // boxes again without end.
        if (sub == holder)
            break;
        out.push_back(sub);
    }
    return out;
}

// Both conditions must hold when both flags are set. The namespace test looks at the subpatcher,
// while the embedded test looks at the box's object, which must itself be a patcher.
bool enters(t_object *box, t_object *sub, long flags)
{
    if (flags & JPATCHER_ITERATE_BOXNAMESPACE) {
        t_jpatcher *p = jpatcher_cast(sub);
        if (!p || p->p_classnamespace != _sym_box)
            return false;
    }
    if (flags & JPATCHER_ITERATE_EMBEDDEDONLY) {
        t_object *o = jbox_getobject(box);
        t_jpatcher *p = jpatcher_cast(o);
        if (!p || (p->p_filename && p->p_filename != sym("")))
            return false;
    }
    return true;
}

// Visits the boxes of a patcher; true when the function stopped.
bool iterate_boxes(t_object *patcher, t_jpatcher_iterfun fn, void *arg, long flags, t_object **stoppedat)
{
    for (t_object *b : boxes_of(jpatcher_cast(patcher))) {
        t_object *o = jbox_getobject(b);
        // With the boxes flag every box is visited. Otherwise a box without an object is visited
        // too, unless the skip flag is set.
        bool visit = (flags & JPATCHER_ITERATE_BOXES) || o || !(flags & JPATCHER_ITERATE_SKIPEMPTY);
        // The function gets the box itself under the boxes flag, else the object, else the box
        // standing in for its missing object. A nonzero answer stops the entire walk.
        if (visit && fn(arg, (flags & JPATCHER_ITERATE_BOXES) ? b : (o ? o : b))) {
            *stoppedat = b;
            return true;
        }
        if (!(flags & JPATCHER_ITERATE_SUBPATCHERS))
            continue;
        for (t_object *sub : subpatchers_of(b, patcher, nullptr)) {
            if (!enters(b, sub, flags))
                continue;
            // For a subpatcher a nonzero answer means something else than for a box: its contents
            // are skipped and the walk goes on.
            if ((flags & JPATCHER_ITERATE_PATCHERS) && fn(arg, sub))
                continue;
            t_object *inner = nullptr;
            // The inner stopping place is discarded on purpose of reporting a box of this patcher:
            // a stop three levels down comes out as the top-level box that contains it.
            if (iterate_boxes(sub, fn, arg, flags, &inner)) {
                *stoppedat = b;
                return true;
            }
        }
    }
    return false;
}

// The settings of one walk, passed unchanged through the recursion. A null visited table means
// that a patcher reached twice is visited twice.
struct traversal {
    t_jpatcher_traversefun fn;
    void *arg;
    long flags;
    hashtab *visited;
};

// The key of a patcher in a visited table.
t_symbol *visited_key(t_object *p)
{
    // A patcher is known by its id; any other object gets the text of its address as a key.
    if (t_jpatcher *x = jpatcher_cast(p))
        return x->p_patcherid;
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%p", static_cast<void *>(p));
    return sym(buf);
}

// Visits the subpatchers below a patcher's boxes; true when stopped.
bool traverse_boxes(t_object *patcher, const traversal &t)
{
    for (t_object *b : boxes_of(jpatcher_cast(patcher))) {
        for (t_object *sub : subpatchers_of(b, patcher, t.arg)) {
            t_jpatcher *sp = jpatcher_cast(sub);
            // A patcher with a path is skipped together with everything below it.
            if ((t.flags & JPATCHER_TRAVERSE_NOFILES) && sp && sp->p_path)
                continue;
            // Recorded before the function runs and before the descent, so a patcher reachable
            // through several boxes, or from inside itself, is entered once.
            if (t.visited) {
                t_symbol *k = visited_key(sub);
                if (hashtab_hasentry(t.visited, k))
                    continue;
                hashtab_storeflags(t.visited, k, sub, CONTAINER_FLAG_REF);
            }
            // In the usual order the patcher comes before its contents. Under the skip-only flag a
            // nonzero answer prunes just this branch; without it, the answer ends the walk.
            if (!(t.flags & JPATCHER_TRAVERSE_POSTORDER) && t.fn(sub, t.arg)) {
                if (t.flags & JPATCHER_TRAVERSE_SKIPONLY)
                    continue;
                return true;
            }
            if (traverse_boxes(sub, t))
                return true;
            // In post-order the contents are already done, so there is nothing left to prune and a
            // nonzero answer stops the walk whatever the skip-only flag says.
            if ((t.flags & JPATCHER_TRAVERSE_POSTORDER) && t.fn(sub, t.arg))
                return true;
        }
    }
    return false;
}

// The answer is 0 when no level is open. The mark functions then change nothing, and checks answer
// no.
t_atom_long current_bit(t_jpatcher *x)
{
    return x ? x->p_tempmark : 0;
}

// A query's marks: a level of its own with the set marked, closed on exit.
class mark_level {
public:
    mark_level(t_object *patcher, long count, t_atom *boxes) : patcher_(patcher)
    {
        // The order matters: the push chooses a new bit, the clear removes what an earlier, closed
        // level left in it, and only then is the set marked. Bits of outer levels stay intact.
        jpatcher_box_pushtemp(patcher);
        jpatcher_box_cleartemp(patcher);
        jpatcher_box_marktemp(patcher, count, boxes);
    }
    ~mark_level() { jpatcher_box_poptemp(patcher_); }
    // A copy would pop the level a second time when destroyed, closing one that belongs to someone
    // else.
    mark_level(const mark_level &) = delete;
    mark_level &operator=(const mark_level &) = delete;

private:
    t_object *patcher_;
};

enum class line_test { semi, fully, inlet, outlet };

long lines_for_set(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms, line_test test)
{
    if (!outcount || !outatoms)
        return -1;
    *outcount = 0;
    *outatoms = nullptr;
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return -1;
    mark_level level(patcher, count, boxes);
    std::vector<t_object *> found;
    for (t_jpatchline *l : lines_of(x)) {
        bool src = jpatcher_box_checktemp(patcher, l->l_box1) != 0;
        bool dst = jpatcher_box_checktemp(patcher, l->l_box2) != 0;
        // With A and B marked and cords A to B and B to C, semi keeps both, fully keeps A to B,
        // inlet keeps A to B, and outlet keeps both.
        bool keep = test == line_test::semi    ? (src || dst)
                    : test == line_test::fully ? (src && dst)
                    : test == line_test::inlet ? dst
                                               : src;
        if (keep)
            found.push_back(&l->l_ob);
    }
    return answer_objects(found, outcount, outatoms);
}

// Compacts the array in place and keeps the order. With a, b, c and b marked, it becomes a, c with
// count 2; the slots past the new count are not cleared. Null objects are dropped as well.
void exclude_marked(t_object *patcher, long *inoutcount, t_atom *atoms)
{
    long kept = 0;
    for (long i = 0; i < *inoutcount; ++i) {
        auto *b = static_cast<t_object *>(atom_getobj(atoms + i));
        if (b && !jpatcher_box_checktemp(patcher, b))
            atoms[kept++] = atoms[i];
    }
    *inoutcount = kept;
}

bool rect_contains_point(const t_rect &r, double x, double y)
{
    // All four edges count as inside, so a point on the border of two touching rectangles is in
    // both.
    return x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;
}

bool rect_contains_rect(const t_rect &outer, const t_rect &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

t_rect clip(const t_rect &r, const t_rect &to)
{
    double x0 = r.x > to.x ? r.x : to.x, y0 = r.y > to.y ? r.y : to.y;
    double x1 = r.x + r.width < to.x + to.width ? r.x + r.width : to.x + to.width;
    double y1 = r.y + r.height < to.y + to.height ? r.y + r.height : to.y + to.height;
    // Rectangles that do not overlap give size 0 rather than a negative one: x 0 to 10 clipped to
    // 20 to 25 has x0 20 and x1 10, hence width 0.
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

bool class_excluded(t_object *box, t_symbol **excluded)
{
    if (!excluded)
        return false;
    t_object *o = jbox_getobject(box);
    // A box without an object is judged by its own class name.
    t_symbol *name = object_classname(o ? o : box);
    t_symbol *empty = sym("");
    // The array carries no count, so the caller must end it with a terminator; a null pointer
    // serves as one.
    for (t_symbol **s = excluded; *s && *s != empty; ++s)
        if (*s == name)
            return true;
    return false;
}

// Follows cords downstream only, from source to destination. A nonzero mark word means already
// reached, so callers must zero the words first.
void markconnected_from(t_jpatcher *x, t_object *box, const std::vector<t_jpatchline *> &lines)
{
    for (t_jpatchline *l : lines) {
        if (l->l_box1 != box || !l->l_box2 || as_box(l->l_box2)->b_tempmark != 0)
            continue;
        // Marked before the descent, which is what ends the recursion when cords form a loop.
        as_box(l->l_box2)->b_tempmark = 1;
        markconnected_from(x, l->l_box2, lines);
    }
}

/* The patcher messages of the same names (internal). */

void *iterate_method(t_jpatcher *x, t_jpatcher_iterfun fn, void *arg, long flags, t_object **result)
{
    return jpatcher_iterate(&x->p_ob, fn, arg, flags, result);
}

long traverse_method(t_jpatcher *x, t_jpatcher_traversefun fn, void *arg, long *result)
{
    return jpatcher_traverse(&x->p_ob, fn, arg, result);
}

long traverseunique_method(t_jpatcher *x, t_jpatcher_traversefun fn, void *arg, hashtab *visited, long *result)
{
    return jpatcher_traverseunique(&x->p_ob, fn, arg, visited, result);
}

long traverseclear_method(t_jpatcher *x)
{
    return jpatcher_traverseclear(&x->p_ob);
}

void dumpboxes_method(t_jpatcher *x)
{
    jpatcher_dumpboxes(&x->p_ob);
}

void getneighbors_method(t_jpatcher *x, t_object *box, long flags, long maximum, t_symbol **excluded, long *outcount,
                         t_atom **outatoms)
{
    jpatcher_getneighbors(&x->p_ob, box, flags, maximum, excluded, outcount, outatoms);
}

void findconnected_method(t_jpatcher *x, long count, t_atom *boxes, long *outcount, t_atom **outatoms)
{
    jpatcher_findconnected(&x->p_ob, count, boxes, outcount, outatoms);
}

}

t_rect jpatcher_boxrect_for_view(t_jbox *b, t_object *view)
{
    // A null view counts as a patching view.
    if (view && object_attr_getlong(view, sym("presentation")))
        return b->b_presentation_rect;
    return b->b_patching_rect;
}

void jpatcher_traversemethods_init(t_class *c)
{
    struct entry {
        method fn;
        const char *name;
        short type;
    };
    // The private entries take raw C arguments, including pointers, so callers must match each
    // signature exactly. Only "dumpboxes" has another type, and it takes no arguments.
    const entry entries[] = {
        {fn_cast<method>(iterate_method), "iterate", ATOM_PRIVATE},
        {fn_cast<method>(traverse_method), "traverse", ATOM_PRIVATE},
        {fn_cast<method>(traverseunique_method), "traverseunique", ATOM_PRIVATE},
        {fn_cast<method>(traverseclear_method), "traverseclear", ATOM_PRIVATE},
        {fn_cast<method>(dumpboxes_method), "dumpboxes", 0},
        {fn_cast<method>(getneighbors_method), "getneighbors", ATOM_PRIVATE},
        {fn_cast<method>(findconnected_method), "findconnected", ATOM_PRIVATE},
    };
    for (const entry &e : entries)
        class_addmethod(c, e.fn, e.name, e.type, 0);
}

extern "C" {

t_object *jpatcher_iterate(t_object *patcher, t_jpatcher_iterfun fn, void *arg, long flags, t_object **result)
{
    if (!jpatcher_cast(patcher) || !fn)
        return nullptr;
    // When the function stops at the starting patcher, that patcher is the return value and the
    // result is not written. In every other case the return value is null.
    if ((flags & JPATCHER_ITERATE_PATCHERS) && fn(arg, patcher))
        return patcher;
    t_object *stoppedat = nullptr;
    iterate_boxes(patcher, fn, arg, flags, &stoppedat);
    // Holds the top-level box where the walk stopped, or null when it ran to its end.
    if (result)
        *result = stoppedat;
    return nullptr;
}

long jpatcher_traverse(t_object *patcher, t_jpatcher_traversefun fn, void *arg, long *result)
{
    return jpatcher_traverse_flags(patcher, fn, arg, result, 0);
}

long jpatcher_traverse_flags(t_object *patcher, t_jpatcher_traversefun fn, void *arg, long *result, long flags)
{
    // The result is left untouched here, so a caller that reads it must have set it beforehand.
    if (!jpatcher_cast(patcher) || !fn)
        return 0;
    long answer = 0;
    traversal t{fn, arg, flags, nullptr};
    // In post-order the starting patcher comes last, and only if nothing below stopped the walk.
    // Its own answer is not reported.
    if (flags & JPATCHER_TRAVERSE_POSTORDER) {
        answer = traverse_boxes(patcher, t) ? 1 : 0;
        if (!answer)
            fn(patcher, arg);
    } else {
        // The starting patcher's answer is reported as it is, whereas a stop further down is
        // reported as 1. A nonzero answer here prevents the descent even under the skip-only flag.
        answer = fn(patcher, arg);
        if (!answer)
            answer = traverse_boxes(patcher, t) ? 1 : 0;
    }
    if (result)
        *result = answer;
    return 0;
}

// The table belongs to the caller and can span several calls, so patchers seen in an earlier call
// are not visited again.
long jpatcher_traverseunique(t_object *patcher, t_jpatcher_traversefun fn, void *arg, hashtab *visited, long *result)
{
    if (!jpatcher_cast(patcher) || !fn || !visited)
        return 0;
    t_symbol *k = visited_key(patcher);
    // The result is not written for a patcher already in the table; the return value is 0 either
    // way.
    if (hashtab_hasentry(visited, k))
        return 0;
    long answer = fn(patcher, arg);
    // Stored by reference, so the table does not own the patcher, and stored even when the
    // function asked to stop.
    hashtab_storeflags(visited, k, patcher, CONTAINER_FLAG_REF);
    if (!answer)
        answer = traverse_boxes(patcher, traversal{fn, arg, 0, visited}) ? 1 : 0;
    if (result)
        *result = answer;
    return 0;
}

// Has the shape of a traversal function; its 0 keeps the walk going through every subpatcher.
long jpatcher_clearvisited(t_object *patcher, void *)
{
    if (t_jpatcher *x = jpatcher_cast(patcher))
        x->p_visited = 0;
    return 0;
}

long jpatcher_traverseclear(t_object *patcher)
{
    long ignored = 0;
    return jpatcher_traverse(patcher, jpatcher_clearvisited, nullptr, &ignored);
}

void jpatcher_dumpboxes(t_object *patcher)
{
    for (t_object *b : boxes_of(jpatcher_cast(patcher)))
        object_method(b, sym("dump"));
}

long jpatcher_getboxes(t_object *patcher, long *count, t_atom **atoms)
{
    if (!count || !atoms)
        return -1;
    return answer_objects(boxes_of(jpatcher_cast(patcher)), count, atoms);
}

// Indices start at 0, and negative ones are refused before they reach the list.
t_object *jpatcher_getnthobject(t_object *patcher, long n)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !x->p_boxes || n < 0)
        return nullptr;
    return static_cast<t_object *>(linklist_getindex(x->p_boxes, n));
}

/* Temporary marks. */

void jpatcher_box_pushtemp(t_object *patcher)
{
    // Levels are successive bits: the first push gives 1, the next 2, then 4. A new level may find
    // old bits in the boxes, so it has to be cleared before use.
    if (t_jpatcher *x = jpatcher_cast(patcher))
        x->p_tempmark = x->p_tempmark ? x->p_tempmark << 1 : 1;
}

void jpatcher_box_poptemp(t_object *patcher)
{
    // Goes back one level, as from 4 to 2, and from 1 to 0 when the last one closes. The boxes
    // keep their bits until a later clear.
    if (t_jpatcher *x = jpatcher_cast(patcher))
        x->p_tempmark >>= 1;
}

long jbox_cleartemp(t_jbox *b, t_object *patcher)
{
    // With no level open the mask is the complement of 0, and the word stays as it was.
    if (b)
        b->b_tempmark &= ~current_bit(jpatcher_cast(patcher));
    return 0;
}

void jpatcher_box_cleartemp(t_object *patcher)
{
    for (t_object *b : boxes_of(jpatcher_cast(patcher)))
        jbox_cleartemp(as_box(b), patcher);
}

void jpatcher_box_settemp(t_object *patcher, t_object *box, long flag)
{
    t_atom_long bit = current_bit(jpatcher_cast(patcher));
    if (!box || !bit)
        return;
    // Only the current level's bit changes, so the marks of enclosing levels survive.
    if (flag)
        as_box(box)->b_tempmark |= bit;
    else
        as_box(box)->b_tempmark &= ~bit;
}

// Answers plain 0 or 1 and not the bit itself, so the result does not depend on the depth of
// nesting.
long jpatcher_box_checktemp(t_object *patcher, t_object *box)
{
    t_atom_long bit = current_bit(jpatcher_cast(patcher));
    return box && bit && (as_box(box)->b_tempmark & bit) ? 1 : 0;
}

void jpatcher_box_marktemp(t_object *patcher, long count, t_atom *boxes)
{
    // Without an open level the marks would have no bit to go into, so this is reported as a
    // programming error.
    if (!current_bit(jpatcher_cast(patcher))) {
        bug("jpatcher_box_marktemp: not inside jpatcher_box_pushtemp!");
        return;
    }
    for (long i = 0; i < count && boxes; ++i) {
        t_object *b = jpatcher_boxfromatom(patcher, boxes + i);
        // Bits are counted per patcher. Marking a box of another patcher would set a bit that
        // means something else to that patcher's own levels.
        if (b && object_valid(b) && jbox_get_patcher(b) == patcher)
            jpatcher_box_settemp(patcher, b, 1);
    }
}

// Adds to the caller's counter, which must start at 0; returning 0 each time suits its use as a
// list function.
long jbox_counttemp(t_jbox *b, t_object *patcher, t_atom_long *count)
{
    if (b && count && jpatcher_box_checktemp(patcher, &b->b_ob))
        ++*count;
    return 0;
}

// A cord has a single flag, not a bit per level, so cord marks do not nest as box marks do.
long jpatchline_cleartemp(t_jpatchline *l)
{
    if (l)
        l->l_linetemp = 0;
    return 0;
}

long jpatchline_counttemp(t_jpatchline *l, t_atom_long *count)
{
    if (l && count && l->l_linetemp)
        ++*count;
    return 0;
}

/* Connection queries. */

long jpatcher_getsemiconnectedlines(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms)
{
    return lines_for_set(patcher, count, boxes, outcount, outatoms, line_test::semi);
}

long jpatcher_getfullyconnectedlines(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms)
{
    return lines_for_set(patcher, count, boxes, outcount, outatoms, line_test::fully);
}

long jpatcher_getinletlines(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms)
{
    return lines_for_set(patcher, count, boxes, outcount, outatoms, line_test::inlet);
}

long jpatcher_getoutletlines(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms)
{
    return lines_for_set(patcher, count, boxes, outcount, outatoms, line_test::outlet);
}

long jpatcher_getconnectedlines(t_object *patcher, t_object *box, long index, long fromoutlet, long *outcount,
                                t_atom **outatoms)
{
    if (!outcount || !outatoms)
        return -1;
    std::vector<t_object *> found;
    for (t_jpatchline *l : lines_of(jpatcher_cast(patcher))) {
        // The index is an outlet number when searching from the outlet side, and an inlet number
        // otherwise.
        bool match = fromoutlet ? (l->l_box1 == box && l->l_outletnum == index)
                                : (l->l_box2 == box && l->l_inletnum == index);
        if (match)
            found.push_back(&l->l_ob);
    }
    return answer_objects(found, outcount, outatoms);
}

long jpatcher_getboxconnectioncounts(t_object *patcher, t_object *box, long *into, long *outof)
{
    long in = 0, out = 0;
    // Each comparison adds 0 or 1. A cord from the box to itself therefore counts once in each
    // direction.
    for (t_jpatchline *l : lines_of(jpatcher_cast(patcher))) {
        in += l->l_box2 == box;
        out += l->l_box1 == box;
    }
    if (into)
        *into = in;
    if (outof)
        *outof = out;
    return 0;
}

long jpatcher_excludeboxes(t_object *patcher, long count, t_atom *boxes, long *inoutcount, t_atom *atoms)
{
    if (!jpatcher_cast(patcher) || !boxes || !inoutcount || !atoms)
        return -1;
    // Nothing to exclude, or nothing to exclude from, is a success that leaves the array as it is.
    if (count <= 0 || *inoutcount <= 0)
        return 0;
    // Opens a level of its own, so marks the caller has in progress are not disturbed; it closes
    // when the function returns.
    mark_level level(patcher, count, boxes);
    exclude_marked(patcher, inoutcount, atoms);
    return 0;
}

long jpatcher_excludemarkedboxes(t_object *patcher, long *inoutcount, t_atom *atoms)
{
    if (!jpatcher_cast(patcher) || !inoutcount || !atoms)
        return 0;
    // Works on the level the caller has open. With none open no box tests as marked, and only null
    // entries are removed.
    exclude_marked(patcher, inoutcount, atoms);
    return 0;
}

/* The writer's collectors. */

long jpatcher_appendobjtoatomarray(t_object *obj, t_jpatcher_collector *c)
{
    if (!obj || !c)
        return 0;
    // Asked of every box and cord saved: the name is looked up once.
    static t_symbol *const appendtodictionary = gensym("appendtodictionary");
    // Both dictionaries are filled here and handed to one owner: made
    // unlocked, they skip making a lock none of them needs.
    t_dictionary *d = dictionary_make(0, true);
    if (!d)
        return 0;
    // The class's method called as the message would call it (the unused
    // arguments null), found once per class rather than for each box and
    // cord.
    if (method append = object_valid(obj) ? zgetfn_remembered(obj, appendtodictionary) : nullptr)
        call_as_message(append, obj, d);
    else
        object_method(obj, appendtodictionary, d);
    // Whether anything was written: the entry list knows its size, where
    // counting asks every slot of the hash table.
    if (!d->d_linklist || linklist_getsize(d->d_linklist) <= 0) {
        // An object that wrote nothing adds no atom, so the collected count can be lower than the
        // number of objects visited.
        object_free(d);
        return 0;
    }
    // The array is never grown here, so the caller must provide room for each object that may be
    // saved. Past that limit the object's data is dropped and reported.
    if (c->count >= c->capacity) {
        bug("jpatcher_appendobjtoatomarray: overflow");
        object_free(d);
        return 0;
    }
    // Every saved object is wrapped in a dictionary with a single entry under the collector's key.
    t_dictionary *outer = dictionary_make(0, true);
    if (!outer) {
        object_free(d);
        return 0;
    }
    // From here the inner dictionary belongs to the outer one, so only the outer is handed on and
    // neither is freed here.
    dictionary_appenddictionary(outer, c->key, reinterpret_cast<t_object *>(d));
    atom_setobj(c->atoms + c->count++, outer);
    return 0;
}

long jpatcher_maybeappendboxtoatomarray(t_object *box, t_jpatcher_collector *c)
{
    // Tests the current level of the collector's patcher, so that level must stay open while the
    // boxes are collected.
    if (c && jpatcher_box_checktemp(c->patcher, box))
        jpatcher_appendobjtoatomarray(box, c);
    return 0;
}

long jpatcher_maybeappendlinetoatomarray(t_object *cord, t_jpatcher_collector *c)
{
    t_jpatchline *l = jpatchline_cast(cord);
    if (c && l && l->l_linetemp)
        jpatcher_appendobjtoatomarray(cord, c);
    return 0;
}

/* Geometry and graph queries. */

long jpatcher_nearestconnectableio(t_object *patcher, t_object *view, t_object *frombox, long fromindex,
                                   long wantinlets, long count, double x, double y, t_atom *boxes, t_object **boxout,
                                   long *indexout)
{
    if (!jpatcher_cast(patcher) || !boxes)
        return -1;
    // Reset before the search. When no port qualifies the function still returns 0, and the caller
    // recognises this by the null box and the index -1.
    if (boxout)
        *boxout = nullptr;
    if (indexout)
        *indexout = -1;
    double best = 10000000000.0;
    t_object *bestbox = nullptr;
    t_rect bestport{}, bestrect{};
    for (long i = 0; i < count; ++i) {
        auto *b = static_cast<t_object *>(atom_getobj(boxes + i));
        // The box the connection starts from is never offered as its own target.
        if (!b || b == frombox)
            continue;
        t_jbox *box = as_box(b);
        long ports = wantinlets ? jbox_numinlets(box) : jbox_numoutlets(box);
        t_rect r = jpatcher_boxrect_for_view(box, view);
        for (long j = 0; j < ports; ++j) {
            if (frombox) {
                long ok = wantinlets ? jbox_outletcanconnecttoinlet(box, as_box(frombox), fromindex, j)
                                     : jbox_outletcanconnecttoinlet(as_box(frombox), box, j, fromindex);
                if (!ok)
                    continue;
            }
            t_rect port{};
            // A nonzero answer means there is no placement for this port, so it is skipped.
            if (jbox_ioplacement(box, view, j, &port, nullptr, wantinlets ? 0 : 1) != 0)
                continue;
            // The placement is relative to the box. In a box at x 100, a port at x 8 becomes 108,
            // which can be compared with the given point.
            port.x += r.x;
            port.y += r.y;
            // Once the best box contains the point, boxes that do not contain it are out, however
            // close their ports are.
            if (bestbox && rect_contains_point(bestrect, x, y) && !rect_contains_point(r, x, y))
                continue;
            double cx = port.x + port.width / 2, cy = port.y + port.height / 2;
            // The squared distance is enough because distances are only compared with one another.
            double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // A farther port still wins when it is on another box whose rectangle contains the
            // best port so far. On equal distance the later one wins, so the order of the given
            // boxes affects the answer.
            if (d > best && (b == bestbox || !rect_contains_rect(r, bestport)))
                continue;
            // Clipped to its own box, so the containment test above considers only the part of the
            // port that lies within the box.
            bestport = clip(port, r);
            bestrect = r;
            bestbox = b;
            best = d;
            if (boxout)
                *boxout = b;
            if (indexout)
                *indexout = j;
        }
    }
    return 0;
}

long jpatcher_nearestinlet(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **boxout,
                           long *indexout, double x, double y)
{
    // A null starting box turns off both the self-exclusion and the connection test, so the index
    // 0 passed here is not used.
    return jpatcher_nearestconnectableio(patcher, view, nullptr, 0, 1, count, x, y, boxes, boxout, indexout);
}

long jpatcher_nearestoutlet(t_object *patcher, t_object *view, long count, t_atom *boxes, t_object **boxout,
                            long *indexout, double x, double y)
{
    return jpatcher_nearestconnectableio(patcher, view, nullptr, 0, 0, count, x, y, boxes, boxout, indexout);
}

void jpatcher_getneighbors(t_object *patcher, t_object *box, long flags, long maximum, t_symbol **excluded,
                           long *outcount, t_atom **outatoms)
{
    if (!outcount || !outatoms)
        return;
    *outcount = 0;
    *outatoms = nullptr;
    if (!box || maximum <= 0)
        return;
    const t_rect &from = as_box(box)->b_patching_rect;
    // Distance is measured from the bottom centre of this box to the top centre of the others. A
    // box at (100, 50) sized 40 by 20 gives (120, 70).
    double rx = from.x + from.width / 2, ry = from.y + from.height;
    struct kept {
        t_object *box;
        double distance;
    };
    std::vector<kept> retained;
    for (t_object *b : boxes_of(jpatcher_cast(patcher))) {
        // Boxes without inlets are left out unless the lowest flag bit is set.
        if (b == box || (!(flags & 1) && jbox_numinlets(as_box(b)) == 0) || class_excluded(b, excluded))
            continue;
        const t_rect &r = as_box(b)->b_patching_rect;
        double cx = r.x + r.width / 2 - rx, cy = r.y - ry;
        // Horizontal and vertical distances are added. From (120, 70) to a box with its top centre
        // at (130, 90) this gives 10 + 20 = 30.
        double d = (cx < 0 ? -cx : cx) + (cy < 0 ? -cy : cy);
        if (static_cast<long>(retained.size()) < maximum) {
            retained.push_back({b, d});
            continue;
        }
        // Once the quota is full, a nearer box replaces the farthest retained one. With a maximum
        // of 2 and distances 30 and 80 retained, a box at 50 replaces the 80, and one at 90
        // changes nothing.
        kept *farthest = nullptr;
        for (kept &k : retained)
            if (k.distance > d && (!farthest || k.distance > farthest->distance))
                farthest = &k;
        // Overwrites the slot in place, so the answer is not sorted by distance.
        if (farthest)
            *farthest = {b, d};
    }
    std::vector<t_object *> objs;
    for (const kept &k : retained)
        objs.push_back(k.box);
    answer_objects(objs, outcount, outatoms);
}

// Leaves its marks in the boxes for the caller to read and clear. Boxes that already have a
// nonzero mark are neither marked again nor followed.
void jpatcher_markconnected(t_object *patcher, t_object *box)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (x && box)
        markconnected_from(x, box, lines_of(x));
}

void jpatcher_findconnected(t_object *patcher, long count, t_atom *boxes, long *outcount, t_atom **outatoms)
{
    if (!outcount || !outatoms)
        return;
    *outcount = 0;
    *outatoms = nullptr;
    t_jpatcher *x = jpatcher_cast(patcher);
    // The search writes whole mark words: inside an open level it would wipe
    // the marks that level's operation relies on.
    if (!x || !x->p_lines || x->p_tempmark)
        return;
    std::vector<t_object *> all = boxes_of(x);
    // Closed levels can leave bits behind, and the search takes any nonzero word as visited, so
    // all words start at 0.
    for (t_object *b : all)
        as_box(b)->b_tempmark = 0;
    std::vector<t_object *> given;
    for (long i = 0; i < count && boxes; ++i) {
        t_object *b = jpatcher_boxfromatom(patcher, boxes + i);
        if (b && object_valid(b) && jbox_get_patcher(b) == patcher) {
            // Every given box is marked before the search begins, so a cord leading from one to
            // another is not followed there; each is followed in its own turn. A box given twice
            // adds nothing the second time.
            as_box(b)->b_tempmark = 1;
            given.push_back(b);
        }
    }
    std::vector<t_jpatchline *> lines = lines_of(x);
    for (t_object *b : given)
        markconnected_from(x, b, lines);
    std::vector<t_object *> found;
    // Going through the patcher's own list puts the answer in box order, with each box once and
    // the given ones included.
    for (t_object *b : all) {
        if (as_box(b)->b_tempmark) {
            found.push_back(b);
            // Zeroed again, so the search leaves no marks behind.
            as_box(b)->b_tempmark = 0;
        }
    }
    answer_objects(found, outcount, outatoms);
}

}
