// The scripting and listening boxes of a tour stop: "tourpatcher" sends its
// messages to the tour window's patcher, "tourlistener" reports cords made
// and removed in it.
#include "ui/tours/tourguide.h"
#include "ui/tours/tourpatcher.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <algorithm>
#include <unordered_map>

namespace {

t_class *s_patcher = nullptr;
t_class *s_listener = nullptr;

struct t_tourpatcher {
    t_object ob;
    t_object *target; // a "thispatcher" of the tour window's patcher
};

struct t_tourlistener {
    t_object ob;
    void *outlet;
    t_atom_long guide; // its serial
    t_atom_long serial;
};

// The guide of the stop being loaded.
t_tourguide *loading_guide()
{
    return tourguide_of(static_cast<t_object *>(gensym("#P")->s_thing));
}

void *tourpatcher_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_tourpatcher *>(object_alloc(s_patcher));
    if (!x)
        return nullptr;
    x->target = nullptr;
    t_tourguide *guide = loading_guide();
    if (guide && guide->tourPatcher) {
        t_symbol *current = gensym("#P");
        void *before = current->s_thing;
        current->s_thing = guide->tourPatcher;
        x->target = static_cast<t_object *>(object_new_typed(_sym_box, gensym("thispatcher"), 0, nullptr));
        current->s_thing = static_cast<t_object *>(before);
    }
    return x;
}

void tourpatcher_free(t_tourpatcher *x)
{
    if (x->target)
        object_free(x->target);
}

void tourpatcher_anything(t_tourpatcher *x, t_symbol *s, long ac, t_atom *av)
{
    if (x->target)
        typedmess(x->target, s, static_cast<short>(ac), av);
}

// Listeners by serial: queued outputs of a freed one are dropped.
std::unordered_map<t_atom_long, t_tourlistener *> &live_listeners()
{
    static auto *listeners = new std::unordered_map<t_atom_long, t_tourlistener *>;
    return *listeners;
}

void *tourlistener_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_tourlistener *>(object_alloc(s_listener));
    if (!x)
        return nullptr;
    static t_atom_long next = 0;
    x->serial = ++next;
    live_listeners()[x->serial] = x;
    t_tourguide *guide = tourguide_of(nullptr);
    x->guide = guide ? guide->serial : 0;
    if (guide)
        guide->listeners->push_back(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    return x;
}

void tourlistener_free(t_tourlistener *x)
{
    live_listeners().erase(x->serial);
    if (t_tourguide *guide = tourguide_find(x->guide))
        std::erase(*guide->listeners, &x->ob);
}

t_symbol *box_name(t_object *box)
{
    t_symbol *name = jbox_get_varname(box);
    if (name && name->s_name[0])
        return name;
    t_object *o = jbox_get_object(box);
    return o ? object_classname(o) : _sym_nothing;
}

void send_out(void *, t_symbol *message, short ac, t_atom *av)
{
    if (ac < 3 || !av)
        return;
    const auto found = live_listeners().find(atom_getlong(av));
    if (found != live_listeners().end())
        outlet_anything(found->second->outlet, message, 2, av + 1);
}

void tourlistener_line(t_tourlistener *x, t_symbol *message, t_object *from, t_object *to)
{
    t_atom av[3];
    atom_setlong(av, x->serial);
    atom_setsym(av + 1, box_name(from));
    atom_setsym(av + 2, box_name(to));
    defer_low(nullptr, fn_cast<method>(send_out), message, 3, av);
}

void tourlistener_lineconnected(t_tourlistener *x, t_object *from, t_object *to)
{
    tourlistener_line(x, gensym("lineconnected"), from, to);
}

void tourlistener_linedisconnected(t_tourlistener *x, t_object *from, t_object *to)
{
    tourlistener_line(x, gensym("linedisconnected"), from, to);
}

}

void tourpatcher_initclasses(void)
{
    if (s_patcher)
        return;
    t_class *c = class_new("tourpatcher", fn_cast<method>(tourpatcher_new), fn_cast<method>(tourpatcher_free),
                           sizeof(t_tourpatcher), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(tourpatcher_anything), "anything", ATOM_VARARGS, 0);
    class_register(_sym_box, c);
    s_patcher = c;

    c = class_new("tourlistener", fn_cast<method>(tourlistener_new), fn_cast<method>(tourlistener_free),
                  sizeof(t_tourlistener), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(tourlistener_lineconnected), "lineconnected", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tourlistener_linedisconnected), "linedisconnected", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_listener = c;
}
