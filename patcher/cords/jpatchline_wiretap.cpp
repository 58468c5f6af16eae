// The cord's side of watchpoints and of the debugger's highlighting: making,
// updating and removing the cord's watchpoint, saving it with the cord, and
// the pulsation state the views draw. Nothing here draws.
#include "patcher/cords/jpatchline.h"

#include "core/object/messages/dispatch.h"
#include "patcher/boxes/jbox_internal.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/wiretap.h"

#include <cstddef>

namespace {

// Manages the single watchpoint a cord can have in l_wiretap, with its id and flags kept beside it
// on the cord. The numbers can be there without a watchpoint, which is how a cord that is not
// fully connected remembers them. Adding, removing, disabling and pulsating report to the patcher
// through this helper, after the cord's fields are updated, while freeing is silent. The
// wiretap_info attribute leads to the same add and remove functions.
void linenotify(t_jpatchline *x, const char *what)
{
    jpatcher_linenotify(x->l_patcher, &x->l_ob, gensym(what));
}

auto *tap_of(t_jpatchline *x)
{
    return reinterpret_cast<t_wiretap *>(x->l_wiretap);
}

// Unhooks and frees the watchpoint; true when there was one.
bool drop_wiretap(t_jpatchline *x)
{
    t_wiretap *tap = tap_of(x);
    if (!tap)
        return false;
    // The field is cleared before the teardown, so code reached from the calls below finds no
    // watchpoint on the cord. Detaching has to come while the object still exists.
    x->l_wiretap = nullptr;
    object_detach_byptr(x, tap);
    wiretap_remove(tap);
    object_free(tap);
    return true;
}

t_zov_err get_wiretap_info(t_jpatchline *x, t_object *, long *ac, t_atom **av)
{
    if (jbox_answer_atoms(ac, av, 2) != ERR_NONE)
        return ERR_NO_MEMORY;
    // Answers the cord's own numbers, so they can be read before a watchpoint exists.
    atom_setlong(*av, x->l_wiretapid);
    atom_setlong(*av + 1, x->l_wiretapflags);
    return ERR_NONE;
}

t_zov_err set_wiretap_info(t_jpatchline *x, t_object *, long ac, t_atom *av)
{
    if (ac < 2 || !av)
        return ERR_NONE;
    t_atom_long id = atom_getlong(av), flags = atom_getlong(av + 1);
    // Only the pair 0 0 removes; 0 3 still adds. Fewer than two values change nothing and are no
    // error.
    if (id || flags)
        jpatchline_addwiretap(x, id, flags);
    else
        jpatchline_removewiretap(x);
    return ERR_NONE;
}

} // namespace

extern "C" {

void jpatchline_addwiretap(t_jpatchline *x, t_atom_long id, t_atom_long flags)
{
    x->l_wiretapid = id;
    x->l_wiretapflags = flags;
    // An existing watchpoint is kept and given the new flags, so no second one is made.
    if (t_wiretap *tap = tap_of(x)) {
        wiretap_set_flags(tap, static_cast<long>(flags));
        linenotify(x, "linechanged");
        return;
    }
    // A cord not yet plugged in keeps the numbers for its connection.
    if (!x->l_outlet || !x->l_box1 || !x->l_box2)
        return;
    t_wiretap *tap = wiretap_new(x->l_outlet, jbox_getobject(x->l_box1), jbox_getobject(x->l_box2), x->l_inlet,
                                 x->l_patcher, &x->l_ob, id, static_cast<long>(flags));
    if (!tap)
        return;
    x->l_wiretap = &tap->w_ob;
    // The id is read back from the new watchpoint, so the cord holds the one it really has.
    x->l_wiretapid = wiretap_get_id(tap);
    object_attach_byptr(x, tap);
    linenotify(x, "addwiretap");
}

void jpatchline_removewiretap(t_jpatchline *x)
{
    // Clearing the numbers as well keeps a later connection from finding them. The notification
    // goes out even if there was no watchpoint.
    x->l_wiretapid = 0;
    x->l_wiretapflags = 0;
    drop_wiretap(x);
    linenotify(x, "removewiretap");
}

void jpatchline_disablewiretap(t_jpatchline *x)
{
    t_wiretap *tap = tap_of(x);
    if (!tap)
        return;
    // Unlike removal, this keeps the watchpoint and its id and sets only the flags to 0.
    wiretap_set_flags(tap, 0);
    x->l_wiretapflags = 0;
    linenotify(x, "linechanged");
}

void jpatchline_appendwiretap(t_jpatchline *x, t_dictionary *d)
{
    t_wiretap *tap = tap_of(x);
    // A cord that merely remembers its numbers writes nothing; the saved values come from the
    // watchpoint itself.
    if (!d || !tap)
        return;
    dictionary_appendlong(d, gensym("watchpoint_id"), wiretap_get_id(tap));
    dictionary_appendlong(d, gensym("watchpoint_flags"), wiretap_get_flags(tap));
}

void jpatchline_freewiretap(t_jpatchline *x)
{
    // The id and flags stay on the cord.
    drop_wiretap(x);
}

void jpatchline_pulsate(t_jpatchline *x, long state)
{
    x->l_pulsate = static_cast<char>(state);
    linenotify(x, "pulsate");
}

}

void jpatchline_wiretap_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(jpatchline_addwiretap), "addwiretap", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_removewiretap), "removewiretap", 0);
    class_addmethod(c, fn_cast<method>(jpatchline_disablewiretap), "disablewiretap", 0);
    class_addmethod(c, fn_cast<method>(jpatchline_appendwiretap), "appendwiretap", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jpatchline_pulsate), "pulsate", ATOM_PRIVATE, 0);
    // A watchpoint whose settings changed tells its cord, which redraws.
    class_addmethod(c, fn_cast<method>(jpatchline_notifychanged), "linechanged", 0);
    class_addattr(c, attribute_new("wiretap_info", _sym_long, 0, fn_cast<method>(get_wiretap_info),
                                   fn_cast<method>(set_wiretap_info)));
}
