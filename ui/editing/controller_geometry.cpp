// The controller's box geometry edits: fitting widths, lining up, aligning
// and distributing boxes. Every change goes through "setboxrect" with its
// own recording, inside one transaction per edit.
#include "ui/editing/box_arrays.h"
#include "ui/editing/controller_messages.h"
#include "ui/editing/controller_util.h"

#include "core/object/messages/dispatch.h"

#include "patcher/record/jpatcher_layout.h"
#include "zov/atom.h"
#include "zov/registration.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"

#include <algorithm>
#include <vector>

namespace {

using zov_editing::resolve_ref;

// Changes box rectangles for messages whose first atom names a rectangle or gives a view and whose
// later atoms include the boxes. Lining up, aligning and distributing take a snapshot of the boxes
// that resolve, work out targets from it and write them through set_rect inside one transaction.
// Fixing widths differs: the boxes resize themselves, so its handler saves their rectangles before
// and after instead. The two C functions at the end can be called without a message; one asks a
// box to fix its width, the other forwards a shift to the patcher.
constexpr double kFar = 1e10;

// A rectangle name, or a view standing for its mode's rectangle.
t_symbol *rectname_of(t_atom *a, t_object **view)
{
    // A symbol returns before view is written, so the caller must set its pointer to null first;
    // fixwidth_message relies on that null to mean that no view was given.
    if (atom_gettype(a) == ATOM_SYMBOL)
        return atom_getsym(a);
    t_object *v = static_cast<t_object *>(atom_getobj(a));
    if (view)
        *view = v;
    return zov_editing::rectname_for_view(v);
}

// ref points into the argument array, which must outlive this entry. rect is a copy and does not
// follow later writes to the box.
struct placed {
    t_atom *ref;
    t_rect rect;
};

// The boxes that resolve, with their rectangles, in argument order.
std::vector<placed> placed_boxes(t_jpatchercontroller *x, t_symbol *name, long count, t_atom *refs)
{
    std::vector<placed> out;
    // A reference that does not resolve, or a box that gives no rectangle of that name, is dropped
    // silently, so the result may be shorter than count or empty.
    for (long i = 0; i < count; ++i) {
        t_object *box = resolve_ref(x, refs + i);
        t_rect r{};
        if (box && jbox_get_rect_for_sym(box, name, &r) == ERR_NONE)
            out.push_back({refs + i, r});
    }
    return out;
}

// The smallest and largest origin coordinates, or with sizes the bounding
// box's edges.
struct extent {
    // The edges start inverted so that the first box replaces all four. With no boxes they stay
    // that way, and right - left is then -2e10.
    double left = kFar, top = kFar, right = -kFar, bottom = -kFar;
};

extent extent_of(const std::vector<placed> &boxes, bool sizes)
{
    extent e;
    for (const placed &p : boxes) {
        e.left = std::min(e.left, p.rect.x);
        e.top = std::min(e.top, p.rect.y);
        // Boxes at x 10 and 50, each 20 wide, give a right of 50 without sizes and 70 with them.
        e.right = std::max(e.right, p.rect.x + (sizes ? p.rect.width : 0));
        e.bottom = std::max(e.bottom, p.rect.y + (sizes ? p.rect.height : 0));
    }
    return e;
}

void set_rect(t_jpatchercontroller *x, t_symbol *name, t_atom *ref, const t_rect &r)
{
    jpatchercontroller_setboxrect(&x->ob, 1, ref, name, &r);
}

void *fixwidth_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2)
        return nullptr;
    t_object *view = nullptr;
    t_symbol *name = rectname_of(av, &view);
    const bool record = zov_editing::recording(x);
    if (record) {
        jpatchercontroller_begintransaction_command(&x->ob, gensym("fixwidth"));
        // Must come before the loop: the boxes resize themselves there, and the old sizes cannot
        // be read afterwards.
        jpatchercontroller_dosaveboxrects(&x->ob, nullptr, name, ac - 1, av + 1);
    }
    for (long i = 1; i < ac; ++i)
        if (t_object *box = resolve_ref(x, av + i))
            jpatchercontroller_dofixwidth(box, view);
    if (record) {
        // The new sizes are known only now, because each box picks its own; they go on the do
        // list.
        if (x->open)
            jpatchercontroller_dosaveboxrects(&x->ob, x->open->dolist, name, ac - 1, av + 1);
        jpatchercontroller_endtransaction(&x->ob);
    }
    return nullptr;
}

void *alignboxes_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 3)
        return nullptr;
    t_symbol *name = rectname_of(av, nullptr);
    std::vector<placed> boxes = placed_boxes(x, name, ac - 1, av + 1);
    jpatchercontroller_begintransaction_command(&x->ob, gensym("lineup"));
    // Origins alone decide between row and column, so one very wide box in a column does not turn
    // it into a row.
    const extent e = extent_of(boxes, false);
    // Wider than tall: a row on the y of the leftmost box; else a column.
    const bool row = e.right - e.left > e.bottom - e.top;
    // Origins (10,10), (100,14) and (200,12) spread 190 across and 4 down, so they form a row and
    // all take y 10 from the leftmost. Exact comparison works because the extent took its value
    // from one of these rectangles. On a tie the first in argument order is the anchor.
    auto first = std::find_if(boxes.begin(), boxes.end(),
                              [&](const placed &p) { return row ? p.rect.x == e.left : p.rect.y == e.top; });
    // Nothing is found when no box resolved; the transaction then closes with no box changed.
    if (first != boxes.end()) {
        const t_rect anchor = first->rect;
        for (placed &p : boxes) {
            t_rect r = p.rect;
            (row ? r.y : r.x) = row ? anchor.y : anchor.x;
            set_rect(x, name, p.ref, r);
        }
    }
    jpatchercontroller_endtransaction(&x->ob);
    return nullptr;
}

void *alignboxes_specific_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 4)
        return nullptr;
    t_symbol *name = rectname_of(av, nullptr);
    t_symbol *kind = atom_getsym(av + 1);
    std::vector<placed> boxes = placed_boxes(x, name, ac - 2, av + 2);
    // The edges are fixed before any box moves. Boxes at x 10, 20 wide, and x 50, 40 wide, give
    // left 10 and right 90: align_center puts them at x 40 and 30, align_right at 70 and 50.
    const auto [left, top, right, bottom] = extent_of(boxes, true);
    jpatchercontroller_begintransaction_submenu_command(&x->ob, gensym("alignmenu"), kind);
    // An unknown kind leaves the loop at the first box, before set_rect, so nothing moves and the
    // transaction still closes.
    for (placed &p : boxes) {
        t_rect r = p.rect;
        if (kind == gensym("align_left"))
            r.x = left;
        else if (kind == gensym("align_center"))
            r.x = (left + right) / 2 - r.width / 2;
        else if (kind == gensym("align_right"))
            r.x = right - r.width;
        else if (kind == gensym("align_top"))
            r.y = top;
        else if (kind == gensym("align_middle"))
            r.y = (top + bottom) / 2 - r.height / 2;
        else if (kind == gensym("align_bottom"))
            r.y = bottom - r.height;
        else
            break;
        set_rect(x, name, p.ref, r);
    }
    jpatchercontroller_endtransaction(&x->ob);
    return nullptr;
}

void *distribute_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 5)
        return nullptr;
    t_symbol *name = rectname_of(av, nullptr);
    t_symbol *kind = atom_getsym(av + 1);
    const bool across = kind == gensym("distribute_horizontally");
    if (!across && kind != gensym("distribute_vertically"))
        return nullptr;
    // Only the boxes that resolve take part (a count of at least two).
    std::vector<t_atom> refs;
    // The atoms are copied, so the sort below reorders this local array and not the message's
    // arguments.
    for (const placed &p : placed_boxes(x, name, ac - 2, av + 2))
        refs.push_back(*p.ref);
    if (refs.size() < 2)
        return nullptr;
    const long n = static_cast<long>(refs.size());
    double sum = 0, low = kFar, high = -kFar;
    for (const placed &p : placed_boxes(x, name, n, refs.data())) {
        const double start = across ? p.rect.x : p.rect.y, size = across ? p.rect.width : p.rect.height;
        sum += size;
        low = std::min(low, start);
        high = std::max(high, start + size);
    }
    // The free space is shared among n - 1 gaps, and n is at least 2 here. Starts 0, 30 and 100
    // with widths of 20 give (120 - 0 - 60) / 2 = 30, so the boxes land at 0, 50 and 100.
    // Overlapping boxes would give a negative gap; held at 0, they are packed edge to edge and may
    // run past high.
    const double gap = std::max(0.0, (high - low - sum) / static_cast<double>(n - 1));
    if (across)
        jpatcher_sortboxes_byxpos_sym(x->patcher, name, 1, n, refs.data());
    else
        jpatcher_sortboxes_byypos_sym(x->patcher, name, 1, n, refs.data());
    jpatchercontroller_begintransaction_submenu_command(&x->ob, gensym("distributemenu"), kind);
    // Read again after the sort, because the loop places each box after its neighbour and needs
    // them in position order.
    std::vector<placed> sorted = placed_boxes(x, name, n, refs.data());
    double next = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        t_rect r = sorted[i].rect;
        // The first box keeps its place and anchors the run; each later one starts where the one
        // before it ends, plus the gap.
        if (i > 0) {
            (across ? r.x : r.y) = next;
            set_rect(x, name, sorted[i].ref, r);
        }
        next = (across ? r.x + r.width : r.y + r.height) + gap;
    }
    jpatchercontroller_endtransaction(&x->ob);
    return nullptr;
}

}

namespace zov_editing {

void register_geometry_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(fixwidth_message), "fixwidth", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(alignboxes_message), "alignboxes", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(alignboxes_specific_message), "alignboxes_specific", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(distribute_message), "distribute", ATOM_VARARGS, 0);
}

}

extern "C" {

void jpatchercontroller_dofixwidth(t_object *box, t_object *view)
{
    t_symbol *fix = gensym("bfixwidth");
    // A box without this method is skipped silently, so a mixed list of boxes can be passed.
    if (!box || !zgetfn(box, fix))
        return;
    t_atom a;
    // With a view, the box gets the view itself in a single call. Without one, the patching
    // rectangle is fixed, and the presentation rectangle too if the box is in presentation.
    if (view) {
        atom_setobj(&a, view);
        object_method_typed(box, fix, 1, &a, nullptr);
        return;
    }
    atom_setsym(&a, gensym("patching_rect"));
    object_method_typed(box, fix, 1, &a, nullptr);
    if (jbox_get_presentation(box)) {
        atom_setsym(&a, gensym("presentation_rect"));
        object_method_typed(box, fix, 1, &a, nullptr);
    }
}

long jpatchercontroller_moveboxes(t_object *controller, long count, t_atom *boxes, t_symbol *rectname, double dx,
                                  double dy)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher || count <= 0 || !boxes || !rectname)
        return -1;
    // The message holds the name, dx and dy ahead of the boxes, so two boxes make five atoms.
    std::vector<t_atom> av(static_cast<size_t>(3 + count));
    atom_setsym(av.data(), rectname);
    atom_setfloat(&av[1], dx);
    atom_setfloat(&av[2], dy);
    std::copy(boxes, boxes + count, av.begin() + 3);
    // The patcher's own answer is not read; the 0 below says just that the message was sent.
    object_method_typed(x->patcher, gensym("moveboxes"), static_cast<long>(av.size()), av.data(), nullptr);
    return 0;
}

}
