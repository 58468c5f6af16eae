// Making boxes through the controller and what follows every creation:
// placing, selecting, connecting and queueing the new boxes for loadbang,
// and recording them so that undo removes them and redo makes them again.
#include "ui/editing/box_arrays.h"
#include "ui/editing/controller_objects.h"
#include "ui/editing/controller_util.h"
#include "ui/editing/editing_services.h"
#include "ui/editing/editing_view_services.h"

#include "browsers/objects/objectcollection.h"
#include "core/object/messages/dispatch.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The collections are the application's: absent where only the kernel is
// linked.
#pragma weak objectcollection_addobject

namespace {

using namespace zov_editing;

// Makes boxes from dictionaries and then runs the follow-up steps that the flag bits ask for.
// newobjects_message opens the patcher's log of new objects, makes the boxes and calls
// jpatchercontroller_processnewobjects, which reads the log to learn what was made. The selection
// is kept on the controller beforehand, because processing may replace it while automatic
// connection needs the old one. jpatchercontroller_createobject takes the same path for one box
// and sets keepnewobjects so that the log stays open until it has fetched that box. Boxes are
// sized, moved and connected before they are recorded, so the record holds their final places.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool in_undo(t_jpatchercontroller *x)
{
    // True for undo and redo alike. The manager's replaying flag is separate and is tested on its
    // own where it matters.
    return x->manager->undoing || x->manager->redoing;
}

bool auto_edits(const std::vector<t_object *> &boxes)
{
    // Text editing can start in just one box, so inserting several never starts it.
    if (boxes.size() != 1)
        return false;
    t_symbol *c = object_classname(boxes.front());
    return c == sym("newobj") || c == sym("message") || c == sym("comment");
}

t_rect span_of(t_jpatchercontroller *x, t_object *view, std::vector<t_atom> &atoms)
{
    t_rect r{};
    // Measured afresh on every call, so a caller that has moved boxes must ask again.
    jpatcher_boxspan_flags(x->patcher, view, static_cast<long>(atoms.size()), atoms.data(), 0, &r);
    return r;
}

bool intersects(const t_rect &a, const t_rect &b)
{
    // The comparisons are strict, so boxes that merely touch do not intersect: 0 to 10 and 10 to
    // 20 are apart. The collision loop depends on this, as it parks its area exactly on a box's
    // right edge.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

t_rect rect_in(t_object *box, t_symbol *name)
{
    t_rect r{};
    jbox_get_rect_for_sym(box, name, &r);
    return r;
}

// New boxes move right past the boxes they would cover, 3 units clear.
void movetoavoidcollision(t_jpatchercontroller *x, t_object *view, const std::vector<t_object *> &boxes,
                          std::vector<t_atom> &atoms, bool *moved)
{
    t_symbol *name = rectname_for_view(view);
    const t_rect span = span_of(x, view, atoms);
    // The span with 3 units added on every side, hence 6 on the width and the height.
    t_rect area{span.x - 3, span.y - 3, span.width + 6, span.height + 6};
    const double start = area.x;
    std::vector<t_object *> others;
    // The new boxes are left out, or they would collide with themselves.
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if (std::find(boxes.begin(), boxes.end(), b) == boxes.end())
            others.push_back(b);
    // Each pass moves the area past at least one box: at most one per box.
    for (size_t pass = 0; pass <= others.size(); ++pass) {
        double right = -1e10;
        bool hit = false;
        for (t_object *b : others) {
            const t_rect r = rect_in(b, name);
            if (intersects(r, area)) {
                hit = true;
                // Takes the farthest right edge among the boxes hit, so one pass can clear several
                // at once.
                right = std::max(right, r.x + r.width);
            }
        }
        if (!hit)
            break;
        area.x = right;
    }
    // The margin cancels out, so the area's shift is also the boxes' shift. A new box at x 100, 50
    // wide, has an area from 97 to 153; a box from 90 to 140 pushes that area to 140, so dx is 43
    // and the new box lands at 143.
    const double dx = area.x - start;
    if (dx != 0) {
        jpatchercontroller_moveboxes(&x->ob, static_cast<long>(atoms.size()), atoms.data(), name, dx, 0);
        *moved = true;
    }
}

// y on the nearest multiple of the grid, halves away from zero.
double snapped(double y, double g)
{
    // fmod keeps the sign of its first argument, so the cut goes toward zero on both sides. With a
    // grid of 15, 22 becomes 29.5 and then 15, 23 becomes 30.5 and then 30, and -23 gives -30. g
    // must not be zero.
    const double shifted = y > 0 ? y + g / 2 : y - g / 2;
    return shifted - std::fmod(shifted, g);
}

double port_offset(t_object *box, long index, bool outlet)
{
    t_rect r{};
    jbox_ioplacement(reinterpret_cast<t_jbox *>(box), nullptr, index, &r, nullptr, outlet ? 1 : 0);
    // The caller adds this to a box's x, treating it as a distance from the box's left edge.
    return r.x;
}

bool can_connect(t_object *src, long outlet, t_object *dst, long inlet)
{
    // The library takes the receiving box first, the reverse of the order used here, so the swap
    // must stay.
    return jbox_outletcanconnecttoinlet(reinterpret_cast<t_jbox *>(dst), reinterpret_cast<t_jbox *>(src), outlet,
                                        inlet) != 0;
}

void connect(t_jpatchercontroller *x, t_object *src, long outlet, t_object *dst, long inlet)
{
    // A pair that cannot be connected is skipped silently.
    if (can_connect(src, outlet, dst, inlet))
        jpatcher_connectobj(x->patcher, src, outlet, dst, inlet, 0, 0, 0);
}

void set_view_rect(t_jpatchercontroller *x, t_object *view, t_object *box, const t_rect &r)
{
    t_atom ref;
    atom_setobj(&ref, box);
    jpatchercontroller_setboxrect(&x->ob, 0, &ref, rectname_for_view(view), &r);
}

void autoconnect_to_box(t_jpatchercontroller *x, t_object *view, t_object *s, t_object *n, double gap)
{
    const t_rect sr = rect_in(s, sym("patching_rect"));
    t_rect nr = rect_in(n, sym("patching_rect"));
    t_pt mouse{};
    // The mouse counts only if the preference is on, there is a view and the position can be read.
    // The order of the tests keeps a null view away from the call.
    const bool usemouse = editing_services_get().preference("autoconnectusesmouseposition") && view
                          && editing_view_services_get().patcherview_getmouse_canvas(view, &mouse);
    if (!usemouse) {
        // Without the mouse neither box moves: a new box level with the selected one or lower is
        // fed by it, and a higher one feeds it.
        if (nr.y >= sr.y)
            connect(x, s, 0, n, 0);
        else
            connect(x, n, 0, s, 0);
        return;
    }
    t_atom sa;
    atom_setobj(&sa, s);
    t_object *found = nullptr;
    long port = 0;
    // The upper half of the selected box means above. At y 100 and 20 high the split is 110, so a
    // mouse at 105 puts a new box 22 high, with a gap of 10, at y 68.
    const bool above = mouse.y < sr.y + sr.height / 2;
    // A height of 0 counts as 25, so that a box reporting no height is still lifted clear.
    const double nheight = nr.height == 0 ? 25 : nr.height;
    if (above) {
        jpatcher_nearestinlet(x->patcher, view, 1, &sa, &found, &port, mouse.x, mouse.y);
        nr.y = sr.y - nheight - gap;
        // Puts the new box's first outlet straight over the chosen inlet: a selected box at x 200
        // with that inlet at 30, and an outlet at 5, give x 225.
        nr.x = sr.x + port_offset(s, port, false) - port_offset(n, 0, true);
    } else {
        jpatcher_nearestoutlet(x->patcher, view, 1, &sa, &found, &port, mouse.x, mouse.y);
        nr.y = sr.y + sr.height + gap;
        nr.x = sr.x + port_offset(s, port, true) - port_offset(n, 0, false);
    }
    double gx = 0, g = 0;
    jpatcher_get_gridsize(x->patcher, &gx, &g);
    // Only y is snapped, because snapping x would pull the two ports out of line. The test on g
    // also keeps a zero out of fmod.
    if (object_attr_getlong(view, sym("gridsnap")) && g > 0)
        nr.y = snapped(nr.y, g);
    set_view_rect(x, view, n, nr);
    if (above)
        connect(x, n, 0, s, port);
    else
        connect(x, s, port, n, 0);
}

// A box dropped onto a selected cord goes between its two ends.
void autoconnect_into_cord(t_jpatchercontroller *x, t_object *view, t_object *cord, t_object *n)
{
    // The ends and port numbers are read now because the cord is removed further down.
    t_object *a = jpatchline_get_box1(cord), *b = jpatchline_get_box2(cord);
    const long o = jpatchline_get_outletnum(cord), i = jpatchline_get_inletnum(cord);
    // Both halves are tested before anything changes, so the old cord stays if either connection
    // is impossible.
    if (!a || !b || !can_connect(a, o, n, 0) || !can_connect(n, 0, b, i))
        return;
    t_rect nr = rect_in(n, sym("patching_rect"));
    // Halfway between the tops of the two ends, so 100 and 200 give 150. The distribute message
    // below settles the final spacing.
    nr.y = (rect_in(a, sym("patching_rect")).y + rect_in(b, sym("patching_rect")).y) / 2;
    set_view_rect(x, view, n, nr);
    // Fetched while the cord still exists. Both new cords use this dictionary, so it is freed
    // after the second.
    t_dictionary *format = jpatchline_getformatting(reinterpret_cast<t_jpatchline *>(cord));
    t_atom ca;
    atom_setobj(&ca, cord);
    jpatchercontroller_removelines(&x->ob, 1, &ca);
    jpatcher_connectobj_withlineformat(x->patcher, a, o, n, 0, format);
    jpatcher_connectobj_withlineformat(x->patcher, n, 0, b, i, format);
    if (format)
        object_free(format);
    t_atom an[2];
    atom_setobj(an, a);
    atom_setobj(an + 1, n);
    jpatchercontroller_alignconnections_imp(&x->ob, sym("lineupconnections"), 2, an);
    // distribute_message wants at least five atoms: rectangle name, direction and three boxes. It
    // sorts the boxes by position, so a need not lie above b.
    t_atom av[5];
    atom_setsym(av, sym("patching_rect"));
    atom_setsym(av + 1, sym("distribute_vertically"));
    atom_setobj(av + 2, a);
    atom_setobj(av + 3, n);
    atom_setobj(av + 4, b);
    typedmess(&x->ob, sym("distribute"), 5, av);
}

void autoconnectnewobjects(t_jpatchercontroller *x, t_object *view, const std::vector<t_object *> &boxes)
{
    if (boxes.empty())
        return;
    double gx = 0, gy = 0;
    jpatcher_get_gridsize(x->patcher, &gx, &gy);
    // The horizontal grid step, capped at 10: a grid of 15 gives 10 and a grid of 5 gives 5.
    const double gap = std::min(gx, 10.0);
    std::vector<t_object *> selected = resolved_objects(x, x->savedboxcount, x->savedboxes);
    // One selected box takes precedence over a cord, and a box is not connected to itself. Just
    // the first new box is connected.
    if (selected.size() == 1 && selected.front() != boxes.front()) {
        autoconnect_to_box(x, view, selected.front(), boxes.front(), gap);
        return;
    }
    if (selected.empty() && x->savedlinecount == 1)
        if (t_object *cord = resolve_ref(x, x->savedlines))
            autoconnect_into_cord(x, view, cord, boxes.front());
}

void queueloadbangfornewobjects(t_jpatchercontroller *x, const std::vector<t_object *> &boxes)
{
    if (!editing_services_get().preference("loadbangonpaste") || editing_services_get().restoring())
        return;
    // The boxes are put in the pending list here; nothing is banged yet.
    for (t_object *b : boxes)
        jpatchercontroller_addpendingloadbang(&x->ob, b);
}

void *newobjects_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !x->patcher)
        return result_of(-1);
    const long flags = static_cast<long>(atom_getlong(av));
    // 0x400 asks for automatic connection. The selection must be saved before processing, where
    // 0x10 may replace it with the new boxes.
    if (flags & 0x400)
        save_view_selection(x);
    const bool opened = recording(x);
    if (opened)
        jpatchercontroller_begintransaction_localized(&x->ob, sym(ac - 1 > 1 ? "insertobjects" : "insertobject"));
    // Must come before the first box is made, since processing learns of the boxes from this log
    // alone.
    jpatcher_beginlognewobjects(x->patcher);
    for (long i = 1; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT)
            newobject_fromdictionary(x->patcher, static_cast<t_dictionary *>(atom_getobj(av + i)));
    jpatchercontroller_processnewobjects(&x->ob, x->view, flags);
    free_saved_selection(x);
    // Set by jpatchercontroller_createobject, which still has to read its box from the log and
    // then ends the log itself.
    if (x->keepnewobjects) {
        if (opened)
            jpatchercontroller_endtransaction(&x->ob);
        return result_of(-1);
    }
    const long logged = jpatcher_endlognewobjects(x->patcher);
    if (opened)
        return result_of(jpatchercontroller_endtransaction(&x->ob));
    return result_of(logged);
}

t_object *createobject_method(t_jpatchercontroller *x, t_dictionary *d, long flags)
{
    return jpatchercontroller_createobject(&x->ob, d, flags);
}

}

namespace zov_editing {

void free_saved_selection(t_jpatchercontroller *x)
{
    // Pointers and counts are cleared together, so a repeated call has nothing left to free and
    // resolved_objects finds no entries.
    sysmem_freeptr(x->savedboxes);
    sysmem_freeptr(x->savedlines);
    x->savedboxes = x->savedlines = nullptr;
    x->savedboxcount = x->savedlinecount = 0;
}

void save_view_selection(t_jpatchercontroller *x)
{
    // Frees the old lists before they are overwritten and leaves null pointers and zero counts,
    // which tell object_attr_getvalueof to allocate the atoms. The controller owns them until the
    // next free.
    free_saved_selection(x);
    if (!x->view)
        return;
    object_attr_getvalueof(x->view, sym("selectedboxes"), &x->savedboxcount, &x->savedboxes);
    object_attr_getvalueof(x->view, sym("selectedlines"), &x->savedlinecount, &x->savedlines);
}

std::vector<t_object *> resolved_objects(t_jpatchercontroller *x, long count, t_atom *refs)
{
    std::vector<t_object *> out;
    // A null array gives an empty result whatever the count says.
    for (long i = 0; i < count && refs; ++i)
        if (t_object *o = resolve_ref(x, refs + i))
            out.push_back(o);
    return out;
}

std::vector<t_atom> object_atoms(const std::vector<t_object *> &objects)
{
    std::vector<t_atom> out(objects.size());
    // The atoms only refer to the objects, in the same order; the vector does not own them.
    for (size_t i = 0; i < objects.size(); ++i)
        atom_setobj(&out[i], objects[i]);
    return out;
}

void register_newobject_messages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(newobjects_message), "newobjects", ATOM_VARARGS, 0);
}

void register_createobject_message(t_class *c)
{
    class_addmethod(c, fn_cast<method>(createobject_method), "createobject", ATOM_PRIVATE, 0);
}

}

extern "C" {

long jpatchercontroller_newobjects(t_object *controller, long flags, long count, t_atom *dictionaries)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    // A count of 0 may come with a null array: the flags are then sent alone, and processing still
    // runs.
    if (!x || count < 0 || (count > 0 && !dictionaries))
        return -1;
    std::vector<t_atom> av(static_cast<size_t>(count) + 1);
    atom_setlong(av.data(), flags);
    std::copy(dictionaries, dictionaries + count, av.begin() + 1);
    return static_cast<long>(reinterpret_cast<t_ptr_int>(
        newobjects_message(x, sym("newobjects"), static_cast<long>(av.size()), av.data())));
}

t_object *jpatchercontroller_createobject(t_object *controller, t_dictionary *d, long flags)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher || !d)
        return nullptr;
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper)
        return nullptr;
    // A box's dictionary has to sit under the box key in the form that newobjects takes.
    dictionary_appenddictionary(wrapper, _sym_box, reinterpret_cast<t_object *>(d));
    t_atom a;
    atom_setobj(&a, wrapper);
    // Set around the call and reset once the box has been read; left set, it would make later
    // calls leave their logs open.
    x->keepnewobjects = 1;
    jpatchercontroller_newobjects(controller, flags, 1, &a);
    long n = 0;
    t_atom *made = nullptr;
    t_object *box = nullptr;
    if (jpatcher_getnewobjects(x->patcher, &n, &made) == 0 && n > 0)
        box = static_cast<t_object *>(atom_getobj(made));
    sysmem_freeptr(made);
    x->keepnewobjects = 0;
    jpatcher_endlognewobjects(x->patcher);
    // The caller keeps its dictionary.
    dictionary_chuckentry(wrapper, _sym_box);
    // Must follow the removal of the entry, because freeing the wrapper with d still inside would
    // free d as well.
    object_free(wrapper);
    // Returns the object that the box holds, not the box itself, and null when nothing was made.
    return box ? jbox_get_object(box) : nullptr;
}

long jpatchercontroller_processnewobjects(t_object *controller, t_object *view, long flags)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher)
        return -1;
    long n = 0;
    t_atom *made = nullptr;
    if (jpatcher_getnewobjects(x->patcher, &n, &made) != 0) {
        // The request to edit the next box is dropped here too, so that it does not pass to some
        // later box.
        x->autoeditnextbox = 0;
        return -1;
    }
    // Copied so that the array from the patcher can be freed at once.
    std::vector<t_atom> atoms(made, made + n);
    sysmem_freeptr(made);
    std::vector<t_object *> boxes;
    for (t_atom &a : atoms)
        boxes.push_back(static_cast<t_object *>(atom_getobj(&a)));
    // 0x200 turns recording off for this call. An open transaction is required because its do list
    // is written to directly below.
    const bool record = recording(x) && !(flags & 0x200) && x->open;
    const bool replaying = x->manager->replaying;
    // 0x2 asks to scroll to the new boxes. Undo and redo do so without the flag, and a replay
    // starts with it off.
    bool scroll = ((flags & 0x2) || in_undo(x)) && !replaying;
    const bool autoedit = x->autoeditnextbox && auto_edits(boxes);
    const auto &services = editing_view_services_get();
    if (view && !boxes.empty()) {
        // In a presentation view the new boxes join the presentation before they are placed, as
        // placing works on the rectangle of the view's mode. Undo and redo skip this.
        if (object_attr_getlong(view, sym("presentation")) && !in_undo(x)) {
            t_atom on;
            atom_setlong(&on, 1);
            jpatchercontroller_setattr(controller, n, atoms.data(), sym("presentation"), -1, 1, &on);
        }
        // 0x10 selects the new boxes in place of the old selection, unless the view is locked or
        // the box is about to be edited.
        if ((flags & 0x10) && !replaying && !object_attr_getlong(view, sym("locked")) && !autoedit) {
            services.patcherview_deselectall(view);
            services.patcherview_addboxestoselection(view, n, atoms.data());
        }
    }
    if ((flags & 0x1) && !in_undo(x) && n > 0)
        object_method_typed(x->patcher, _sym_bringtofront, n, atoms.data(), nullptr);
    // 0x8 fixes the widths before the span is measured, so that placing works with the final
    // sizes.
    if (flags & 0x8)
        for (t_object *b : boxes)
            jpatchercontroller_dofixwidth(b, nullptr);
    // 0x800: the new boxes' classes join the "recent" objects.
    if ((flags & 0x800) && objectcollection_addobject) {
        // The function is a weak symbol, so the condition above tests its address before the call.
        // Without a usable class namespace the box one is used.
        t_symbol *ns = object_attr_getsym(x->patcher, gensym("classnamespace"));
        for (t_object *b : boxes)
            objectcollection_addobject(ns && *ns->s_name ? ns : _sym_box, gensym("recent"), b);
    }
    // The steps run in a fixed order: into view for 0x40, to the patcher's offset for 0x4, clear
    // of other boxes for 0x20, and scrolling last.
    if (view && n > 0 && ((flags & 0x4) || (flags & 0x20) || ((flags & 0x40) && !replaying) || scroll)) {
        t_symbol *name = rectname_for_view(view);
        t_rect span = span_of(x, view, atoms);
        if ((flags & 0x40) && !replaying) {
            t_rect visible{};
            if (zgetfn(view, sym("getvisiblecanvasrect")))
                object_method(view, sym("getvisiblecanvasrect"), &visible);
            // In a visible area 400 by 300 at the origin, a paste offset past 350 across or 250
            // down restarts both at 15, which keeps repeated pastes in sight.
            if (x->pasteoffset_x > visible.x + visible.width - 50 || x->pasteoffset_y > visible.y + visible.height - 50)
                x->pasteoffset_x = x->pasteoffset_y = 15;
            // Boxes at least partly visible stay put. Otherwise a span at x 900, with the visible
            // area at 0 and an offset of 15, moves by -885 and lands at 15.
            if (!intersects(span, visible)) {
                jpatchercontroller_moveboxes(controller, n, atoms.data(), name,
                                             visible.x - span.x + x->pasteoffset_x,
                                             visible.y - span.y + x->pasteoffset_y);
                // Measured again because the step for 0x4 computes its shift from the span.
                span = span_of(x, view, atoms);
            }
        }
        if (flags & 0x4) {
            double ox = 0, oy = 0;
            jpatcher_getoffset(x->patcher, &ox, &oy);
            jpatchercontroller_moveboxes(controller, n, atoms.data(), name, ox - span.x, oy - span.y);
        }
        if (flags & 0x20) {
            bool moved = false;
            movetoavoidcollision(x, view, boxes, atoms, &moved);
            // Boxes pushed aside may have left the visible area, so a move also asks for
            // scrolling.
            scroll = scroll || moved;
        }
        if (scroll) {
            t_rect shown = span_of(x, view, atoms);
            if (zgetfn(view, sym("scrollviewtoshow")))
                object_method(view, sym("scrollviewtoshow"), &shown, reinterpret_cast<void *>(1));
        }
    }
    // Runs after placing, because it may move the first box once more, and before recording, so
    // that the saved box has its final place.
    if ((flags & 0x400) && view)
        autoconnectnewobjects(x, view, boxes);
    queueloadbangfornewobjects(x, boxes);
    if (record && n > 0) {
        // The removal is built for undo, and the boxes are saved on the do list for redo. 0x4 is
        // cleared from the saved flags because the boxes are already at their moved places.
        record_removal_first(x, jpatchercontroller_create_removeobjects_invocation(controller, -1, n, atoms.data()));
        jpatchercontroller_saveboxes(controller, nullptr, x->open->dolist, flags & ~0x4L, n, atoms.data());
    }
    // Comes last, so that editing starts with the box placed, connected and recorded.
    if (view && autoedit && zgetfn(view, sym("begineditbox"))) {
        // The view takes the box as an atom list.
        t_atom box;
        atom_setobj(&box, boxes.front());
        object_method_typed(view, sym("begineditbox"), 1, &box, nullptr);
    }
    // Cleared whether or not editing began: the request is good for one call.
    x->autoeditnextbox = 0;
    return -1;
}

}
