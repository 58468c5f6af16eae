// The recorded forms of boxes and cords: the invocations that re-create
// boxes in their stacking place with their cords, and those that remove
// them again.
#include "ui/editing/controller_objects.h"
#include "ui/editing/controller_util.h"

#include "patcher/record/jpatcher_boxes.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

// Turns boxes and cords into invocations that can make them again or remove them, and places those
// invocations in a command's lists. The create functions resolve atoms against the controller's
// patcher and only build and return an invocation, or null when nothing is left to record. The
// save and refresh functions call them and choose the end of the list. Two orders matter: among
// boxes the stacking order is kept, and a box invocation ends up ahead of the one for its cords.
// The patcher's temporary box marks are used as scratch space, so they are pushed and popped
// around that use.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The do list of the command (the open one when none is named) appends;
// any other list takes the invocation at its front.
bool is_dolist(t_jpatchercontroller *x, t_undoable_command *command, t_invocation_list *list)
{
    // With neither a named nor an open command there is no do list to compare with, so the answer
    // is false and the caller inserts at the front.
    t_undoable_command *c = command ? command : x->open;
    return c && list == c->dolist;
}


// The "box" dictionary's "id" of a {"box": ...} atom, or null.
t_symbol *box_id_of(t_atom *a)
{
    // The atom may hold some other object, so its class is checked before it is read as a
    // dictionary. A failure at any step gives null, which the matching below treats as no match.
    if (atom_gettype(a) != ATOM_OBJECT)
        return nullptr;
    auto *outer = reinterpret_cast<t_dictionary *>(atom_getobj(a));
    t_object *inner = nullptr;
    t_symbol *id = nullptr;
    if (object_classname(outer) != sym("dictionary") || dictionary_getdictionary(outer, _sym_box, &inner) != ERR_NONE
        || !inner || dictionary_getsym(reinterpret_cast<t_dictionary *>(inner), sym("id"), &id) != ERR_NONE)
        return nullptr;
    return id;
}

}

extern "C" {

t_invocation *jpatchercontroller_create_newobjects_invocation(t_object *controller, long flags, long count,
                                                              t_atom *boxes)
{
    // The atoms come out as the flags first, then one dictionary per box. Atoms that do not
    // resolve are skipped, and a box named twice is recorded once, because boxes are marked first
    // and collected afterwards.
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher)
        return nullptr;
    t_object *p = x->patcher;
    // Every return after this push lies beyond the matching pop. A return added in between would
    // leave the marks pushed.
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    for (long i = 0; i < count; ++i)
        if (t_object *b = zov_editing::resolve_ref(x, boxes + i))
            jpatcher_box_settemp(p, b, 1);
    std::vector<t_object *> marked;
    // The walk goes from the last object backwards, so the caller's order is dropped for the
    // stacking order. With A, B, C in the patcher and B and C marked, the result is C, B. C gets
    // "orderfront" and B gets "orderbefore" with C's id, so the box named is listed ahead of the
    // box that names it.
    for (t_object *b = jpatcher_get_lastobject(p); b; b = jbox_get_prevobject(b))
        if (jpatcher_box_checktemp(p, b))
            marked.push_back(b);
    jpatcher_box_cleartemp(p);
    jpatcher_box_poptemp(p);
    if (marked.empty())
        return nullptr;
    std::vector<t_atom> atoms(marked.size() + 2);
    atom_setlong(atoms.data(), flags);
    // The collector writes from atoms[1] on and has room for exactly the marked boxes, because
    // atoms[0] holds the flags.
    t_jpatcher_collector c{p, _sym_box, 0, atoms.data() + 1, static_cast<t_atom_long>(marked.size())};
    for (t_object *b : marked) {
        const t_atom_long before = c.count;
        jpatcher_appendobjtoatomarray(b, &c);
        // An unchanged count means that this box added nothing, so there is no new dictionary to
        // amend.
        if (c.count == before)
            continue;
        t_object *inner = nullptr;
        // Since the boxes start at atoms[1], the newest one sits at the index c.count itself:
        // after the first append the count is 1 and the dictionary is atoms[1].
        auto *outer = reinterpret_cast<t_dictionary *>(atom_getobj(atoms.data() + c.count));
        if (dictionary_getdictionary(outer, _sym_box, &inner) != ERR_NONE || !inner)
            continue;
        auto *d = reinterpret_cast<t_dictionary *>(inner);
        // Both keys are removed first, because a box carries exactly one of them afterwards and a
        // leftover would contradict it.
        dictionary_deleteentry(d, sym("orderbefore"));
        dictionary_deleteentry(d, sym("orderfront"));
        if (t_object *next = jbox_get_nextobject(b))
            dictionary_appendsym(d, sym("orderbefore"), jbox_get_id(next));
        else
            dictionary_appendlong(d, sym("orderfront"), 1);
    }
    return invocation_new(controller, sym("newobjects"), static_cast<long>(c.count) + 1, atoms.data());
}

t_invocation *jpatchercontroller_create_newlines_invocation(t_object *controller, long count, t_atom *cords)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !x->patcher || count <= 0)
        return nullptr;
    t_atom *dicts = nullptr;
    if (jpatcher_linestodictionaries(x->patcher, count, cords, &dicts) != 0 || !dicts)
        return nullptr;
    // The conversion fills one slot per cord, and slots without an object are dropped. Only the
    // array is freed below; the dictionaries live on through the atoms copied into kept.
    std::vector<t_atom> kept;
    for (long i = 0; i < count; ++i)
        if (atom_gettype(dicts + i) == ATOM_OBJECT && atom_getobj(dicts + i))
            kept.push_back(dicts[i]);
    sysmem_freeptr(dicts);
    if (kept.empty())
        return nullptr;
    return invocation_new(controller, sym("newlines"), static_cast<long>(kept.size()), kept.data());
}

t_invocation *jpatchercontroller_create_removeobjects_invocation(t_object *controller, long refresh, long count,
                                                                 t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x)
        return nullptr;
    std::vector<t_atom> refs = zov_editing::recorded_references(x, count, boxes);
    if (refs.empty())
        return nullptr;
    // A negative refresh leaves the leading number out altogether. Two boxes with refresh 1 give
    // three atoms, and with refresh -1 they give two.
    if (refresh >= 0) {
        refs.insert(refs.begin(), t_atom{});
        atom_setlong(refs.data(), refresh);
    }
    return invocation_new(controller, sym("removeobjects"), static_cast<long>(refs.size()), refs.data());
}

t_invocation *jpatchercontroller_create_removelines_invocation(t_object *controller, long count, t_atom *cords)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x)
        return nullptr;
    // Unlike the box removal, this message has no leading number: its atoms are cord references
    // only.
    std::vector<t_atom> refs = zov_editing::recorded_references(x, count, cords);
    return refs.empty() ? nullptr
                        : invocation_new(controller, sym("removelines"), static_cast<long>(refs.size()), refs.data());
}

long jpatchercontroller_match_newobjects(t_invocation *stored, t_invocation *added)
{
    if (!stored || !added || stored->message != sym("newobjects") || added->message != sym("newobjects")
        || stored->count != added->count)
        return 0;
    // Atoms are compared by position, so the same boxes in another order do not match. Where
    // neither side holds an object, as with the flags, the pair is skipped, so differing flags do
    // not prevent a match. A box without an id never matches.
    for (long i = 0; i < stored->count; ++i) {
        if (atom_gettype(stored->atoms + i) != ATOM_OBJECT && atom_gettype(added->atoms + i) != ATOM_OBJECT)
            continue;
        t_symbol *a = box_id_of(stored->atoms + i), *b = box_id_of(added->atoms + i);
        if (!a || a != b)
            return 0;
    }
    return 1;
}

long jpatchercontroller_saveboxes(t_object *controller, t_undoable_command *command, t_invocation_list *list,
                                  long flags, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !list)
        return -1;
    // Without a box invocation nothing is recorded at all. Cords are optional: if none are found,
    // the boxes are recorded alone. A non-null result also shows that x->patcher is set, which the
    // cord query relies on.
    t_invocation *objects = jpatchercontroller_create_newobjects_invocation(controller, flags, count, boxes);
    if (!objects)
        return -1;
    long n = 0;
    t_atom *cords = nullptr;
    t_invocation *lines = nullptr;
    if (jpatcher_getsemiconnectedlines(x->patcher, count, boxes, &n, &cords) == 0 && n > 0)
        lines = jpatchercontroller_create_newlines_invocation(controller, n, cords);
    sysmem_freeptr(cords);
    // Boxes are made again before their cords, either way.
    if (is_dolist(x, command, list)) {
        list->items.push_back(objects);
        if (lines)
            list->items.push_back(lines);
    } else {
        // Inserting at the front reverses the order of the calls, so the cords go in first: a list
        // holding R becomes objects, lines, R. The do list above becomes R, objects, lines.
        if (lines)
            list->items.push_front(lines);
        list->items.push_front(objects);
    }
    return 0;
}

long jpatchercontroller_refreshboxes(t_object *controller, t_undoable_command *command, t_invocation_list *list,
                                     long flags, long count, t_atom *boxes)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !list)
        return -1;
    // Only the boxes are recorded here, without their cords, and at most one invocation for the
    // same set of boxes is replaced or kept.
    t_invocation *fresh = jpatchercontroller_create_newobjects_invocation(controller, flags, count, boxes);
    if (!fresh)
        return -1;
    const bool dolist = is_dolist(x, command, list);
    // The loop variable is a reference to the list's slot, so a replacement keeps the position of
    // the invocation it replaces.
    for (t_invocation *&i : list->items) {
        if (!jpatchercontroller_match_newobjects(i, fresh))
            continue;
        // The do list must end with the latest state, so the old invocation gives way. The undo
        // list must keep the earliest state, so the new one is discarded.
        if (dolist) {
            object_free(i);
            i = fresh;
        } else {
            object_free(fresh);
        }
        return 0;
    }
    if (dolist)
        list->items.push_back(fresh);
    else
        list->items.push_front(fresh);
    return 0;
}

long jpatchercontroller_savelines(t_object *controller, t_invocation_list *list, long count, t_atom *cords)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    if (!x || !list)
        return -1;
    // A null result covers both an empty request and cords that gave no dictionary, and then the
    // list is left untouched.
    t_invocation *inv = jpatchercontroller_create_newlines_invocation(controller, count, cords);
    if (!inv)
        return -1;
    zov_editing::list_place(x, list, inv);
    return 0;
}

}

namespace zov_editing {

void record_removal_first(t_jpatchercontroller *x, t_invocation *inv)
{
    // The invocation is taken over in either case: it ends up in the list or is freed, so the
    // caller must not use it afterwards. Null is ignored.
    if (x->open && inv)
        x->open->undolist->items.push_front(inv);
    else if (inv)
        object_free(inv);
}

void record_do(t_jpatchercontroller *x, t_invocation *inv)
{
    if (x->open && inv)
        x->open->dolist->items.push_back(inv);
    else if (inv)
        object_free(inv);
}

}
