// The cord messages, and the removal of boxes, applied at once: nothing is
// recorded yet (least forms).
#include "ui/editing/controller_messages.h"
#include "ui/editing/undo_records.h"

#include "patcher/cords/jpatchline.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/dispatch.h"
#include "zov/jpatchline.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <vector>

namespace {

// Only a cord of this patcher is freed: a stray or stale object is skipped.
bool is_own_cord(t_object *patcher, t_object *cord)
{
    for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
        if (l == cord)
            return true;
    return false;
}

bool is_own_box(t_object *patcher, t_object *box)
{
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (b == box)
            return true;
    return false;
}

t_object *own_cord(t_jpatchercontroller *x, t_atom *a)
{
    t_object *c = x->patcher ? jpatcher_boxfromatom(x->patcher, a) : nullptr;
    return c && is_own_cord(x->patcher, c) ? c : nullptr;
}

void *failed()
{
    return reinterpret_cast<void *>(-1);
}

}

namespace zov_editing {

void *removelines_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher)
        return nullptr;
    // Resolved first: freeing one cord must not change what the next names.
    std::vector<t_object *> cords;
    for (long i = 0; i < ac; ++i)
        if (t_object *c = jpatcher_boxfromatom(x->patcher, av + i); c && is_own_cord(x->patcher, c))
            cords.push_back(c);
    // A cancel replaying the open transaction makes them again, as they were.
    const bool recording = x->open && !x->manager->undoing && !x->manager->redoing;
    for (t_object *c : cords) {
        if (!is_own_cord(x->patcher, c))
            continue;
        if (recording) {
            t_dictionary *d = dictionary_new();
            jpatchline_appendtodictionary(jpatchline_cast(c), d);
            t_atom a;
            atom_setobj(&a, d);
            if (t_invocation *inv = invocation_new(&x->ob, gensym("remakeline"), 1, &a))
                undoable_command_add_invocation(x->open, x->open->undolist, 0, inv, nullptr, nullptr);
            else
                object_free(d);
        }
        object_free(c);
    }
    return nullptr;
}

void *connectobjects_least(t_jpatchercontroller *x, t_object *src, t_ptr_int outlet, t_object *dst, t_ptr_int inlet,
                           void *)
{
    if (!x->patcher || !src || !dst || !is_own_box(x->patcher, src) || !is_own_box(x->patcher, dst))
        return nullptr;
    return jpatcher_doconnectobj(x->patcher, src, static_cast<long>(outlet), dst, static_cast<long>(inlet));
}

void *remakeline_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher || ac < 1 || atom_gettype(av) != ATOM_OBJECT)
        return failed();
    t_atom args[2];
    atom_setobj(args, x->patcher);
    args[1] = av[0];
    return object_new_typed(gensym("nobox"), gensym("jpatchline"), 2, args);
}

void *completeconnection_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 3 || atom_gettype(av) != ATOM_OBJECT || atom_gettype(av + 1) != ATOM_OBJECT ||
        atom_gettype(av + 2) != ATOM_LONG)
        return failed();
    auto *cord = static_cast<t_object *>(atom_getobj(av));
    if (!cord)
        return failed();
    void *result = object_method(cord, gensym("completeconnection"), atom_getobj(av + 1),
                                 reinterpret_cast<void *>(static_cast<t_ptr_int>(atom_getlong(av + 2))));
    // A refused connection leaves no half cord behind.
    if (result && x->patcher && is_own_cord(x->patcher, cord))
        object_free(cord);
    return result;
}

// first, cords..., dx, dy: the cords' corners move by the offset.
void *movelines_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 4)
        return failed();
    const double dx = atom_getfloat(av + ac - 2), dy = atom_getfloat(av + ac - 1);
    for (long i = 1; i < ac - 2; ++i)
        if (t_object *c = own_cord(x, av + i))
            jpatchline_offsetmidpoints(jpatchline_cast(c), dx, dy);
    return nullptr;
}

// cord, first, segment, dx, dy: the segment between corners segment - 1 and
// segment moves; one lying flat or upright moves only across itself.
void *movesegment_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_object *c = ac >= 5 ? own_cord(x, av) : nullptr;
    if (!c)
        return failed();
    const long segment = static_cast<long>(atom_getlong(av + 2));
    double dx = atom_getfloat(av + 3), dy = atom_getfloat(av + 4);
    if (zgetfn(c, gensym("movesegment"))) {
        t_atom args[3], rv;
        atom_setlong(args, segment);
        atom_setfloat(args + 1, dx);
        atom_setfloat(args + 2, dy);
        object_method_typed(c, gensym("movesegment"), 3, args, &rv);
        return nullptr;
    }
    t_jpatchline *l = jpatchline_cast(c);
    if (!l->l_trail || segment < 1 || segment >= l->l_trail->count)
        return failed();
    t_pt &a = l->l_trail->points[segment - 1], &b = l->l_trail->points[segment];
    if (a.x == b.x)
        dy = 0;
    else if (a.y == b.y)
        dx = 0;
    a.x += dx;
    a.y += dy;
    b.x += dx;
    b.y += dy;
    jpatchline_notifychanged(l);
    return nullptr;
}

// cord, corner: that corner goes.
void *removesegment_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    t_object *c = ac >= 2 ? own_cord(x, av) : nullptr;
    if (!c)
        return failed();
    jpatchline_removesegment(jpatchline_cast(c), static_cast<long>(atom_getlong(av + 1)));
    return nullptr;
}

// The boxes go with their cords; a stray object in the list is left alone.
void *removeobjects_message(t_jpatchercontroller *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->patcher)
        return nullptr;
    std::vector<t_object *> boxes;
    for (long i = 0; i < ac; ++i)
        if (t_object *b = jpatcher_boxfromatom(x->patcher, av + i); b && is_own_box(x->patcher, b))
            boxes.push_back(b);
    method deleteobj = zgetfn(x->patcher, gensym("deleteobj"));
    for (t_object *b : boxes)
        if (deleteobj && is_own_box(x->patcher, b))
            fn_cast<void (*)(t_object *, t_object *)>(deleteobj)(x->patcher, b);
    return nullptr;
}

}
