// The recording messages built so far: box rectangles and box and patcher
// attributes. Each records the old state into the open command's undo list
// and the new into its do list, and is the message undo and redo call.
#include "ui/editing/controller_messages.h"
#include "ui/editing/editing_view_services.h"
#include "ui/editing/undo_records.h"

#include "core/object/messages/dispatch.h"

#include "core/object/classes/object_attr.h"
#include "patcher/boxes/jbox_layout_waiting.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

using zov_editing::editing_view_services_get;

// Applies changes of box rectangles and of box and patcher attributes, and merges their records so
// that a long drag does not pile up one per step. The C functions pack their arguments into atoms
// and call the message handlers, which also receive those atoms again on undo and redo. A handler
// that records opens a transaction, saves the old state, applies the change, saves the new state
// and closes. Records are found through a list index keyed by name and box, so the lookups here
// and the key functions passed when adding must compute the same sums.
t_symbol *sym_of(const char *s)
{
    return gensym(s);
}

// Asked at every drag step: looked up once.
t_symbol *setboxrect_sym()
{
    static t_symbol *const s = gensym("setboxrect");
    return s;
}

bool recording(t_jpatchercontroller *x)
{
    // Undo and redo run through the same handlers, so without this test they would record their
    // own changes.
    return !x->manager->undoing && !x->manager->redoing;
}

// The rectangle a view stands for: that of its mode.
t_symbol *rectname_of(t_atom *a)
{
    // A symbol already names the rectangle. Otherwise the atom holds a view, and a null view
    // counts as patching mode.
    if (atom_gettype(a) == ATOM_SYMBOL)
        return atom_getsym(a);
    t_object *view = static_cast<t_object *>(atom_getobj(a));
    return view && object_attr_getlong(view, sym_of("presentation")) ? sym_of("presentation_rect")
                                                                      : sym_of("patching_rect");
}

// The reference as a recorded atom: a moniker for a box or cord object, a
// copy of a moniker, the id symbol as it is.
t_atom recorded_reference(t_jpatchercontroller *x, t_atom *ref, t_object *box)
{
    t_atom a;
    // Any object atom, even one that already holds a moniker, gets a fresh moniker made from the
    // resolved box, so the record does not depend on the caller's object.
    if (atom_gettype(ref) == ATOM_SYMBOL) {
        a = *ref;
        return a;
    }
    atom_setobj(&a, box ? jpatcher_monikerforobject(x->patcher, box) : nullptr);
    return a;
}

t_object *resolve(t_jpatchercontroller *x, t_atom *ref)
{
    return x->patcher ? jpatcher_boxfromatom(x->patcher, ref) : nullptr;
}

t_invocation *rect_invocation(t_jpatchercontroller *x, t_symbol *name, long flags, t_atom ref, const t_rect &r,
                              t_object *box)
{
    // The layout is name, flags, box reference, x, y, width, height, the same seven atoms that
    // setboxrect_message reads.
    t_atom av[7];
    atom_setsym(av, name);
    atom_setlong(av + 1, flags);
    av[2] = ref;
    atom_setfloat(av + 3, r.x);
    atom_setfloat(av + 4, r.y);
    atom_setfloat(av + 5, r.width);
    atom_setfloat(av + 6, r.height);
    t_invocation *inv = invocation_new(&x->ob, setboxrect_sym(), 7, av);
    if (inv)
        inv->box = box;
    return inv;
}

void discard_pending_layout(t_object *box)
{
    // The waiting layout is taken out and dropped, because the caller is about to set the
    // rectangle itself.
    jbox_waiting_layout layout;
    jbox_layout_take(box, &layout);
}

t_ptr_uint rect_key(t_symbol *name, t_object *box)
{
    // A sum of two addresses is not unique: 0x1000 + 0x5000 equals 0x2000 + 0x4000. Whoever finds
    // an entry by this key must therefore still compare the name and the box.
    return reinterpret_cast<t_ptr_uint>(name) + reinterpret_cast<t_ptr_uint>(box);
}

// The invocation already recorded for this rectangle of this box, found as
// undoable_command_add_invocation would find it.
t_invocation *recorded_rect(t_jpatchercontroller *x, t_invocation_list *list, t_symbol *name, t_object *box)
{
    // A list without an index simply has nothing to find, and the caller goes on to add a new
    // invocation.
    if (!list->index)
        return nullptr;
    auto it = list->index->find(rect_key(name, box));
    if (it == list->index->end())
        return nullptr;
    t_invocation *i = it->second;
    // The key can collide, so message, name and box are all checked. The stored pointer is
    // preferred, and the reference is resolved only when there is none.
    if (i->count > 2 && i->message == setboxrect_sym() && atom_getsym(i->atoms) == name
        && (i->box ? i->box == box : resolve(x, i->atoms + 2) == box))
        return i;
    return nullptr;
}

// The box reference of an attribute invocation: its last atom.
t_object *attr_box(t_invocation *i, t_object *patcher)
{
    return i->count > 0 && patcher ? jpatcher_boxfromatom(patcher, i->atoms + i->count - 1) : nullptr;
}

// Compares the attribute name and the box but not the value, so a new value for the same attribute
// of the same box counts as the same record.
long match_attr(t_invocation *stored, t_invocation *added)
{
    if (stored->message != sym_of("setattr") || added->message != sym_of("setattr") || stored->count <= 2
        || added->count <= 2 || atom_getsym(stored->atoms) != atom_getsym(added->atoms))
        return 0;
    // The same number of atoms outside the value.
    if (stored->count - atom_getlong(stored->atoms + 2) != added->count - atom_getlong(added->atoms + 2))
        return 0;
    t_atom *a = stored->atoms + stored->count - 1, *b = added->atoms + added->count - 1;
    if (atom_gettype(a) == ATOM_OBJECT && atom_gettype(b) == ATOM_OBJECT)
        return jpatcher_comparemonikers(nullptr, static_cast<t_object *>(atom_getobj(a)),
                                        static_cast<t_object *>(atom_getobj(b)));
    return jpatcher_compareboxatoms(nullptr, a, b);
}

t_object *s_key_patcher = nullptr; // the patcher whose boxes the key resolves

t_ptr_uint key_attr(t_invocation *i)
{
    // The key function is handed only the invocation, so the patcher needed to resolve its box has
    // to come from s_key_patcher, which saveattr sets just before adding.
    if (i->count < 1)
        return 0;
    t_object *box = i->box ? i->box : attr_box(i, s_key_patcher);
    return reinterpret_cast<t_ptr_uint>(atom_getsym(i->atoms)) + reinterpret_cast<t_ptr_uint>(box);
}

// The invocation already recorded for this attribute of this box, found as
// undoable_command_add_invocation would find it; a drag asks at every step.
t_invocation *recorded_attr(t_jpatchercontroller *x, t_invocation_list *list, t_symbol *name, t_object *box)
{
    if (!list->index)
        return nullptr;
    auto it = list->index->find(reinterpret_cast<t_ptr_uint>(name) + reinterpret_cast<t_ptr_uint>(box));
    if (it == list->index->end())
        return nullptr;
    t_invocation *i = it->second;
    // Exactly 4 atoms besides the value means name, inherit, length and a single box. A record for
    // several boxes is not taken, since overwriting it would change the others too.
    if (i->message != sym_of("setattr") || i->count <= 3 || atom_getsym(i->atoms) != name
        || i->count - atom_getlong(i->atoms + 2) != 4)
        return nullptr;
    return (i->box ? i->box == box : attr_box(i, x->patcher) == box) ? i : nullptr;
}

bool holds_objects(long ac, const t_atom *av)
{
    // Values with objects in them go through cloneatoms in saveattr; only plain values may be
    // copied atom by atom into an existing record.
    for (long k = 0; k < ac; ++k)
        if (atom_gettype(av + k) == ATOM_OBJECT)
            return true;
    return false;
}

long match_patcherattr(t_invocation *stored, t_invocation *added)
{
    // There is no box to compare: the controller has one patcher, so the attribute name alone
    // identifies the record.
    return stored->message == added->message && stored->count > 0 && added->count > 0
           && atom_getsym(stored->atoms) == atom_getsym(added->atoms);
}

t_invocation_list *chosen_list(t_jpatchercontroller *x, long which)
{
    // Saving is only possible inside an open command. Zero selects the undo list, any other number
    // the do list.
    if (!x->open)
        return nullptr;
    return which ? x->open->dolist : x->open->undolist;
}

}

namespace zov_editing {

void *setboxrect_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    // The result is an error code carried in the returned pointer, which
    // jpatchercontroller_setboxrect casts back.
    if (ac < 7)
        return reinterpret_cast<void *>(-1);
    t_symbol *name = rectname_of(av);
    // Bit 1 asks for a transaction of its own that also saves the old rectangle. Bit 2 asks for
    // the font size to be scaled with the box. Flags 3 does both.
    const long flags = static_cast<long>(atom_getlong(av + 1));
    t_object *box = resolve(x, av + 2);
    const bool record = recording(x);
    // Undo and redo show what they moved (a replayed log has no one to
    // show it to).
    if (!record && x->view && !x->manager->replaying)
        editing_view_services_get().patcherview_addboxestoselection(x->view, 1, av + 2);
    bool opened = false;
    if (record && (flags & 1)) {
        jpatchercontroller_begintransaction_localized(&x->ob, setboxrect_sym());
        opened = true;
        // This must come before the rectangle is set below, or the undo list would receive the new
        // one.
        jpatchercontroller_dosaveboxrects(&x->ob, nullptr, name, 1, av + 2);
    }
    t_zov_err result = ERR_NONE;
    if (box) {
        discard_pending_layout(box);
        const t_rect r{atom_getfloat(av + 3), atom_getfloat(av + 4), atom_getfloat(av + 5), atom_getfloat(av + 6)};
        // Without bit 1 the new rectangle is still recorded if some command is open; saving the
        // old one is then left to whoever opened it.
        if (record && x->open) {
            t_invocation_list *list = x->open->dolist;
            if (t_invocation *found = recorded_rect(x, list, name, box)) {
                // The same box and rectangle: only the numbers change.
                found->atoms[1] = av[1];
                for (int i = 3; i < 7; ++i)
                    atom_setfloat(found->atoms + i, atom_getfloat(av + i));
            } else {
                // The first atom may be a view, so it is replaced by the rectangle name it stood
                // for. Replaying then does not depend on that view or on its mode at that time.
                std::vector<t_atom> atoms(av, av + ac);
                atom_setsym(atoms.data(), name);
                atoms[2] = recorded_reference(x, av + 2, box);
                t_invocation *inv = invocation_new(&x->ob, setboxrect_sym(), ac, atoms.data());
                if (inv)
                    inv->box = box;
                // The hash function must give the same key as recorded_rect, otherwise the next
                // drag step would not find this entry.
                undoable_command_add_invocation(x->open, list, 2, inv,
                                                jpatchercontroller_match_setboxrect_invocation,
                                                jpatchercontroller_hash_setboxrect_invocation);
            }
        }
        // Scaling reports no error code, so on this path the result stays ERR_NONE.
        if (flags & 2)
            jbox_setrect_scalefontsize(reinterpret_cast<t_jbox *>(box), name, &r);
        else
            result = jbox_set_rect_for_sym(box, name, &r);
    }
    if (opened)
        jpatchercontroller_endtransaction(&x->ob);
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(result));
}

void *setattr_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 4 || atom_gettype(av) != ATOM_SYMBOL)
        return reinterpret_cast<void *>(-1);
    t_symbol *name = atom_getsym(av);
    const long inherit = static_cast<long>(atom_getlong(av + 1));
    const long n = static_cast<long>(atom_getlong(av + 2));
    // At least one box reference must follow the value. A colour for two boxes has 3 + 4 + 2 = 9
    // atoms: n is 4, the references start at av + 7 and there are 2 of them.
    if (n < 0 || n + 3 >= ac)
        return reinterpret_cast<void *>(-1);
    const long nrefs = ac - 3 - n;
    t_atom *refs = av + 3 + n;
    const bool record = recording(x);
    if (record) {
        jpatchercontroller_begintransaction(&x->ob, "setattr");
        // The old values of all the boxes are saved before the loop changes the first one. The new
        // values are read back from the boxes after the loop, not taken from the arguments.
        jpatchercontroller_saveattr(&x->ob, 0, nrefs, refs, name);
    }
    // Undo and redo show what they change; a replayed log does not.
    const bool show = !record && !x->manager->replaying && x->view;
    for (long i = 0; i < nrefs; ++i) {
        t_object *box = resolve(x, refs + i);
        if (!box)
            continue;
        if (show) {
            const auto &views = editing_view_services_get();
            if (object_classname(box) == sym_of("jpatchline"))
                views.patcherview_addlinestoselection(x->view, 1, refs + i);
            else
                views.patcherview_addboxestoselection(x->view, 1, refs + i);
        }
        object_attr_setvalueof_ext(box, name, n, av + 3);
        // The value -1 means that inheritance is left alone; saveattr writes it for attributes
        // that are not style attributes. Any other value is restored after the attribute itself
        // has been set.
        if (inherit != -1)
            object_attr_setinherited(box, name, inherit, inherit == 1);
    }
    if (record) {
        jpatchercontroller_saveattr(&x->ob, 1, nrefs, refs, name);
        jpatchercontroller_endtransaction(&x->ob);
    }
    return nullptr;
}

void *setpatcherattr_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || atom_gettype(av) != ATOM_SYMBOL || !x->patcher)
        return reinterpret_cast<void *>(-1);
    t_symbol *name = atom_getsym(av);
    long n = static_cast<long>(atom_getlong(av + 1));
    // A length that does not fit is cut to the atoms present: with ac 6 and n 10, n becomes 4.
    // setattr_message refuses such a call instead, because there the length also decides where the
    // references begin.
    if (n < 0 || n > ac - 2)
        n = ac - 2;
    const bool record = recording(x);
    if (record) {
        jpatchercontroller_begintransaction_localized(&x->ob, sym_of("patcherattrchange"));
        jpatchercontroller_savepatcherattr(&x->ob, 0, name);
    }
    object_attr_setvalueof(x->patcher, name, n, av + 2);
    // The notification follows the change, so a listener that reads the attribute gets the new
    // value.
    object_notify(x->patcher, sym_of("patcherattrchange"), name);
    if (record) {
        jpatchercontroller_savepatcherattr(&x->ob, 1, name);
        jpatchercontroller_endtransaction(&x->ob);
    }
    return nullptr;
}

}

extern "C" {

long jpatchercontroller_match_setboxrect_invocation(t_invocation *stored, t_invocation *added)
{
    // Only the rectangle name and the box decide. The numbers are ignored, which is what lets a
    // later rectangle of the same box meet the one already recorded.
    if (!stored || !added || stored->message != added->message || stored->count <= 2 || added->count <= 2
        || atom_getsym(stored->atoms) != atom_getsym(added->atoms))
        return 0;
    t_atom *a = stored->atoms + 2, *b = added->atoms + 2;
    // Two monikers are compared as monikers; if either side is an id symbol, the atoms are
    // compared as box references.
    if (atom_gettype(a) == ATOM_OBJECT && atom_gettype(b) == ATOM_OBJECT)
        return jpatcher_comparemonikers(nullptr, static_cast<t_object *>(atom_getobj(a)),
                                        static_cast<t_object *>(atom_getobj(b)));
    return jpatcher_compareboxatoms(nullptr, a, b);
}

t_ptr_uint jpatchercontroller_hash_setboxrect_invocation(t_invocation *x)
{
    if (!x || x->count <= 2)
        return 0;
    // Only the invocation is passed in, so the patcher is reached through its target. The sum must
    // stay the one that recorded_rect looks up.
    t_object *patcher = jpatchercontroller_getpatcher(x->target);
    return rect_key(atom_getsym(x->atoms), patcher ? jpatcher_boxfromatom(patcher, x->atoms + 2) : nullptr);
}

t_zov_err jpatchercontroller_setboxrect(t_object *controller, long flags, t_atom *box, t_symbol *rectname,
                                        const t_rect *r)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !box || !rectname || !r)
        return ERR_FAILED;
    // The box atom is copied as it is and stays the caller's: for an object atom the record gets
    // its own moniker.
    t_atom av[7];
    atom_setsym(av, rectname);
    atom_setlong(av + 1, flags);
    av[2] = *box;
    atom_setfloat(av + 3, r->x);
    atom_setfloat(av + 4, r->y);
    atom_setfloat(av + 5, r->width);
    atom_setfloat(av + 6, r->height);
    return static_cast<t_zov_err>(
        reinterpret_cast<t_ptr_int>(zov_editing::setboxrect_message(x, gensym("setboxrect"), 7, av)));
}

long jpatchercontroller_dosaveboxrects(t_object *controller, t_invocation_list *list, t_symbol *rectname,
                                       long count, t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    // A null list means the undo list of the open command, so one must be open. With a list of the
    // caller's own, no command is needed.
    if (!x || (!list && !x->open))
        return -1;
    t_undoable_command *cmd = x->open;
    if (!list)
        list = cmd->undolist;
    for (long i = 0; i < count; ++i) {
        t_object *box = resolve(x, boxes + i);
        t_rect r{};
        // Boxes that do not resolve or do not have this rectangle are skipped, and the call still
        // succeeds.
        if (!box || jbox_get_rect_for_sym(box, rectname, &r) != ERR_NONE)
            continue;
        // Mode 1 in the undo list keeps the first rectangle: a later one
        // for the same box would be dropped, so it is not built at all.
        if (cmd && list == cmd->undolist && recorded_rect(x, list, rectname, box))
            continue;
        // The recorded flag 1 starts no transaction on undo or redo, because recording is off
        // then. Bit 2 is not set, so replaying the rectangle does not scale the font again.
        t_invocation *inv = rect_invocation(x, rectname, 1, recorded_reference(x, boxes + i, box), r, box);
        // Only the open command's own lists merge repeated records. Any other list gets one entry
        // per box, in the order given.
        if (cmd && (list == cmd->undolist || list == cmd->dolist))
            undoable_command_add_invocation(cmd, list, 1, inv, jpatchercontroller_match_setboxrect_invocation,
                                            jpatchercontroller_hash_setboxrect_invocation);
        else
            list->items.push_back(inv);
    }
    return 0;
}

long jpatchercontroller_finishmoveorsizebox(t_object *controller, t_object *box, t_symbol *rectname,
                                            const t_rect *old, double oldfontsize)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    // This runs after the box has changed: the old rectangle and font size come from the caller,
    // and the new ones are read from the box. It needs an open command and does not open one.
    if (!x || !x->open || !box || !old)
        return -1;
    const double fontsize = jbox_get_fontsize(box);
    t_rect now{};
    jbox_get_rect_for_sym(box, rectname, &now);
    // Each call makes a new moniker, so no two invocations share one.
    auto moniker = [&] {
        t_atom a;
        atom_setobj(&a, jpatcher_monikerforobject(x->patcher, box));
        return a;
    };
    auto &undo = x->open->undolist->items;
    auto &redo = x->open->dolist->items;
    // The rectangle goes to the front first and the font size in front of it, while the do list
    // gets the font size and then the rectangle. In both lists the font size comes first, so the
    // recorded rectangle has the last word on the box's size.
    undo.push_front(rect_invocation(x, rectname, 1, moniker(), *old, box));
    // An old size of zero or less means that there is nothing to record for the font. Going from
    // 12 to 18 puts 12 in the undo list and 18 in the do list.
    if (oldfontsize > 0 && oldfontsize != fontsize) {
        for (auto [list, size, front] : {std::tuple{&undo, oldfontsize, true}, std::tuple{&redo, fontsize, false}}) {
            t_atom av[5];
            atom_setsym(av, gensym("fontsize"));
            // These are the atoms of a "setattr" message for one box: the name, -1 to leave
            // inheritance alone, a length of 1, the size and the box.
            atom_setlong(av + 1, -1);
            atom_setlong(av + 2, 1);
            atom_setfloat(av + 3, size);
            av[4] = moniker();
            t_invocation *inv = invocation_new(&x->ob, gensym("setattr"), 5, av);
            if (front)
                list->push_front(inv);
            else
                list->push_back(inv);
        }
    }
    redo.push_back(rect_invocation(x, rectname, 1, moniker(), now, box));
    return 0;
}

long jpatchercontroller_saveattr(t_object *controller, long which, long count, t_atom *boxes, t_symbol *attrname)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    t_invocation_list *list = x ? chosen_list(x, which) : nullptr;
    if (!list || count <= 0 || !boxes || !attrname)
        return -1;
    const bool undo = list == x->open->undolist;
    for (long i = 0; i < count; ++i) {
        // A box that does not resolve, or whose attribute cannot be read, is passed over, so a
        // return of 0 does not mean that every box was recorded.
        t_object *box = resolve(x, boxes + i);
        if (!box)
            continue;
        // The undo list keeps its first value: a later one is not even read.
        t_invocation *found = recorded_attr(x, list, attrname, box);
        if (undo && found)
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof_ext(box, attrname, &ac, &av) != ERR_NONE)
            continue;
        // The do list takes the last value: plain atoms of the same count
        // are written over the recorded ones.
        if (found && found->count == ac + 4 && !holds_objects(found->count - 4, found->atoms + 3)
            && !holds_objects(ac, av)) {
            for (long k = 0; k < ac; ++k)
                found->atoms[3 + k] = av[k];
            // The inherited state may have changed together with the value, so it is refreshed
            // too.
            atom_setlong(found->atoms + 1,
                         object_attr_isstyleattr(box, attrname) ? object_attr_getinherited(box, attrname) : -1);
            sysmem_freeptr(av);
            continue;
        }
        long n = 0;
        t_atom *copy = nullptr;
        if (ac > 0 && cloneatoms(ac, av, &n, &copy) != ERR_NONE)
            n = 0;
        sysmem_freeptr(av);
        // Name, inherit and length come first, then the n values, and the box moniker last, where
        // attr_box and match_attr look for it.
        std::vector<t_atom> atoms(static_cast<size_t>(n) + 4);
        atom_setsym(atoms.data(), attrname);
        atom_setlong(&atoms[1], object_attr_isstyleattr(box, attrname) ? object_attr_getinherited(box, attrname) : -1);
        atom_setlong(&atoms[2], n);
        for (long k = 0; k < n; ++k)
            atoms[static_cast<size_t>(3 + k)] = copy[k];
        sysmem_freeptr(copy);
        atom_setobj(&atoms.back(), jpatcher_monikerforobject(x->patcher, box));
        // key_attr runs inside the add call below and reads this patcher whenever an invocation
        // has no box pointer of its own.
        s_key_patcher = x->patcher;
        t_invocation *inv = invocation_new(&x->ob, gensym("setattr"), static_cast<long>(atoms.size()), atoms.data());
        if (inv)
            inv->box = box;
        undoable_command_add_invocation(x->open, list, 1, inv, match_attr, key_attr);
    }
    return 0;
}

long jpatchercontroller_savepatcherattr(t_object *controller, long which, t_symbol *attrname)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    t_invocation_list *list = x ? chosen_list(x, which) : nullptr;
    // Here x is not null, since a list was found only through it.
    if (!list || !attrname || !x->patcher)
        return -1;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x->patcher, attrname, &ac, &av) != ERR_NONE)
        return -1;
    long n = 0;
    t_atom *copy = nullptr;
    if (ac > 0 && cloneatoms(ac, av, &n, &copy) != ERR_NONE)
        n = 0;
    sysmem_freeptr(av);
    // The layout is name, length, values: what setpatcherattr_message reads, with no box reference
    // at the end.
    std::vector<t_atom> atoms(static_cast<size_t>(n) + 2);
    atom_setsym(atoms.data(), attrname);
    atom_setlong(&atoms[1], n);
    for (long k = 0; k < n; ++k)
        atoms[static_cast<size_t>(2 + k)] = copy[k];
    sysmem_freeptr(copy);
    // No key function is passed, so the attribute name is compared through match_patcherattr
    // alone.
    undoable_command_add_invocation(x->open, list, 1,
                                    invocation_new(&x->ob, gensym("setpatcherattr"), static_cast<long>(atoms.size()),
                                                   atoms.data()),
                                    match_patcherattr, nullptr);
    return 0;
}

t_zov_err jpatchercontroller_setattr(t_object *controller, long objc, t_atom *objv, t_symbol *attrname, long inherit,
                                     long ac, t_atom *av)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    // On this path the atoms must hold the objects themselves. Nothing is recorded and the inherit
    // argument has no effect.
    if (!x) {
        // Without a controller (an object outside any patcher): at once.
        for (long i = 0; i < objc; ++i)
            if (auto *o = static_cast<t_object *>(atom_getobj(objv + i)))
                object_attr_setvalueof(o, attrname, ac, av);
        return ERR_NONE;
    }
    if (!attrname || objc <= 0)
        return ERR_FAILED;
    // The references go after the value, since the handler takes whatever follows the value as
    // boxes. All boxes travel in one message and so share one transaction.
    std::vector<t_atom> atoms(static_cast<size_t>(3 + ac + objc));
    atom_setsym(atoms.data(), attrname);
    atom_setlong(&atoms[1], inherit);
    atom_setlong(&atoms[2], ac);
    for (long i = 0; i < ac; ++i)
        atoms[static_cast<size_t>(3 + i)] = av[i];
    for (long i = 0; i < objc; ++i)
        atoms[static_cast<size_t>(3 + ac + i)] = objv[i];
    return static_cast<t_zov_err>(reinterpret_cast<t_ptr_int>(
        zov_editing::setattr_message(x, gensym("setattr"), static_cast<long>(atoms.size()), atoms.data())));
}

t_zov_err jpatchercontroller_setpatcherattr(t_object *controller, t_symbol *attrname, long ac, t_atom *av)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    // Unlike jpatchercontroller_setattr, this has no direct path: without a controller and its
    // patcher there is nothing to set.
    if (!x || !x->patcher || !attrname)
        return ERR_FAILED;
    std::vector<t_atom> atoms(static_cast<size_t>(2 + ac));
    atom_setsym(atoms.data(), attrname);
    atom_setlong(&atoms[1], ac);
    for (long i = 0; i < ac; ++i)
        atoms[static_cast<size_t>(2 + i)] = av[i];
    return static_cast<t_zov_err>(reinterpret_cast<t_ptr_int>(zov_editing::setpatcherattr_message(
        x, gensym("setpatcherattr"), static_cast<long>(atoms.size()), atoms.data())));
}

t_zov_err jpatchercontroller_setcolorattr(t_object *controller, long count, t_atom *boxes, t_symbol *attrname,
                                          long inherit, const t_jrgba *color)
{
    if (!color)
        return ERR_FAILED;
    // The value is always four floats in the order red, green, blue, alpha, so repeated colour
    // edits of a box keep the same length and can be written over in place.
    t_atom rgba[4];
    atom_setfloat(rgba, color->red);
    atom_setfloat(rgba + 1, color->green);
    atom_setfloat(rgba + 2, color->blue);
    atom_setfloat(rgba + 3, color->alpha);
    return jpatchercontroller_setattr(controller, count, boxes, attrname, inherit, 4, rgba);
}

}
