// Time attributes of classes: an attribute whose value is held by a time
// object of each instance, and its companions (lookahead, defer, transport
// and event list), which name their time object in "timeobj".
#include "core/sched/timing/timeobj_private.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/itm_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <vector>

namespace {

// Longest value time_attr_setvalue takes: further atoms are cut off, so a list of 12 is parsed as
// its first 10.
constexpr long kTimeAttrAtoms = 10;

t_symbol *attr_name(t_object *attr)
{
    // A null attribute gives a null name, which time_getnamed answers with null, so callers need
    // only test the time object.
    return attr ? reinterpret_cast<t_attr *>(attr)->name : nullptr;
}

// The time object a companion attribute addresses.
t_timeobject *companion_time(t_object *owner, t_object *attr)
{
    // The name comes from the "timeobj" attribute that add_companion put on the companion itself.
    // One pair of accessors can thus serve whichever time attribute the class named there.
    t_symbol *name = object_attr_attr_getsym(owner, attr_name(attr), gensym("timeobj"));
    return name ? time_getnamed(owner, name) : nullptr;
}

// Sets an attribute of an attribute: the value hangs on attr, not on the instance.
void add_attr_sym(t_class *c, t_symbol *attr, const char *name, t_symbol *value)
{
    t_atom a;
    atom_setsym(&a, value);
    class_attr_addattr_atoms(c, attr, name, _sym_symbol, 0, 1, &a);
}

void add_attr_long(t_class *c, t_symbol *attr, const char *name, t_atom_long value)
{
    t_atom a;
    atom_setlong(&a, value);
    class_attr_addattr_atoms(c, attr, name, _sym_long, 0, 1, &a);
}

// A companion: its label, its time object and, when given, its category.
void add_companion(t_class *c, const char *name, t_symbol *type, method get, method set, const char *label,
                   t_symbol *timeobj, bool category)
{
    // The attribute has to exist before label, "timeobj" and category can be attached to it by
    // name.
    itm_addattr(c, attribute_new(name, type, 0, get, set));
    t_symbol *s = gensym(name);
    add_attr_sym(c, s, "label", gensym_tr(label));
    add_attr_sym(c, s, "timeobj", timeobj);
    if (category)
        add_attr_sym(c, s, "category", gensym_tr("Timing"));
}

const char *units_for(long flags)
{
    // Ticks-only is tested first, so it wins if both flags are set. With neither flag the list
    // offers fixed and tempo-relative units alike.
    if (flags & TIME_FLAGS_TICKSONLY)
        return "ticks bars.beats.units notevalues";
    if (flags & TIME_FLAGS_FIXEDONLY)
        return "ms hh:mm:ss hz samples";
    return "ms hh:mm:ss ticks bars.beats.units notevalues hz samples";
}

} // namespace

extern "C" {

// Adds the main attribute first, then one companion for each flag that asks for it. The companions
// get the main attribute's name as their time object, which is how companion_time finds its way
// back. A null label leaves the attribute without one, while a null class or name adds nothing.
void class_time_addattr(t_class *c, const char *attrname, const char *label, long flags)
{
    if (!c || !attrname)
        return;
    t_symbol *name = gensym(attrname);
    itm_addattr(c, attribute_new(attrname, _sym_atom, 0, fn_cast<method>(time_attr_getvalue),
                                 fn_cast<method>(time_attr_setvalue)));
    add_attr_sym(c, name, "style", gensym("time"));
    if (label)
        add_attr_sym(c, name, "label", gensym_tr(label));
    add_attr_sym(c, name, "units", gensym(units_for(flags)));
    add_attr_sym(c, name, "category", gensym_tr("Timing"));
    // Read back in time_attr_setvalue, where it makes a lone number count as samples.
    if (flags & TIME_FLAGS_SAMPLEDEFAULT)
        add_attr_long(c, name, "sampledefault", 1);
    if (flags & TIME_FLAGS_LOOKAHEAD) {
        add_companion(c, "lookahead", _sym_float64, fn_cast<method>(time_attr_getlookahead),
                      fn_cast<method>(time_attr_setlookahead), "Lookahead", name, false);
        add_attr_long(c, gensym("lookahead"), "invisible", 1);
    }
    if (flags & TIME_FLAGS_USEQUEUE) {
        add_companion(c, "defer", _sym_float64, fn_cast<method>(time_attr_getdefer),
                      fn_cast<method>(time_attr_setdefer), "Defer", name, true);
        add_attr_sym(c, gensym("defer"), "style", gensym("onoff"));
    }
    if (flags & TIME_FLAGS_TRANSPORT)
        add_companion(c, "transport", _sym_symbol, fn_cast<method>(time_attr_gettransport),
                      fn_cast<method>(time_attr_settransport), "Transport", name, true);
    if (flags & TIME_FLAGS_EVENTLIST)
        add_companion(c, "eventlist", _sym_symbol, fn_cast<method>(time_attr_geteventlist),
                      fn_cast<method>(time_attr_seteventlist), "Event List", name, true);
}

t_zov_err time_attr_getvalue(t_object *owner, t_object *attr, long *argc, t_atom **argv)
{
    t_timeobject *x = time_getnamed(owner, attr_name(attr));
    // An owner without this time object reads as an empty value, not as an error.
    if (!x) {
        if (argc)
            *argc = 0;
        return ERR_NONE;
    }
    long n = 0;
    t_atom *atoms = nullptr;
    // The formatted atoms are a temporary array owned by this function. They are copied into the
    // caller's array and freed whether or not that allocation worked.
    itm_object_format(x, &n, &atoms);
    if (!atoms)
        return ERR_FAILED;
    char alloc = 0;
    t_zov_err err = atom_alloc_array(n, argc, argv, &alloc);
    if (err == ERR_NONE)
        for (long i = 0; i < n; ++i)
            (*argv)[i] = atoms[i];
    sysmem_freeptr(atoms);
    return err;
}

// Parses the atoms into the time object, then passes the change on: permanent objects are
// rescheduled and the listening attribute gets the value in ms. Missing objects and empty input
// are ignored without an error.
t_zov_err time_attr_setvalue(t_object *owner, t_object *attr, long argc, t_atom *argv)
{
    t_symbol *name = attr_name(attr);
    t_timeobject *x = time_getnamed(owner, name);
    itm_interface *i = itm_interface_get(owner);
    if (!x || !i || argc <= 0 || !argv)
        return ERR_NONE;
    if (argc > kTimeAttrAtoms)
        argc = kTimeAttrAtoms;
    // Declared at function level because argv may point into it until the parse below is done.
    t_atom samples[2];
    bool number = argv->a_type == ATOM_LONG || argv->a_type == ATOM_FLOAT;
    // With "sampledefault" set, a single number gets a unit: 441 is parsed as "441 samples". A
    // list that already has a second atom is left as it is.
    if (argc == 1 && number && object_attr_attr_getlong(owner, name, gensym("sampledefault"))) {
        samples[0] = *argv;
        atom_setsym(samples + 1, gensym("samples"));
        argc = 2;
        argv = samples;
    }
    // The result is not checked. A refused value leaves the old one in place, and the steps below
    // then run with that old value.
    itm_object_setparse(x, i->transport, argc, argv);
    if (x->flags & TIME_FLAGS_PERMANENT)
        time_reschedule(x);
    if (x->listenattr)
        object_attr_setfloat(owner, x->listenattr, time_getms(x));
    return ERR_NONE;
}

t_zov_err time_attr_getlookahead(t_object *owner, t_object *attr, long *argc, t_atom **argv)
{
    t_timeobject *x = companion_time(owner, attr);
    // The sign is flipped both here and in the setter: a lookahead of 20 is held as -20 and reads
    // back as 20.
    return itm_attr_outfloat(argc, argv, x ? -x->lookahead : 0.0);
}

t_zov_err time_attr_setlookahead(t_object *owner, t_object *attr, long argc, t_atom *argv)
{
    if (t_timeobject *x = companion_time(owner, attr); x && argc > 0 && argv)
        x->lookahead = -atom_getfloat(argv);
    return ERR_NONE;
}

t_zov_err time_attr_getdefer(t_object *owner, t_object *attr, long *argc, t_atom **argv)
{
    t_timeobject *x = companion_time(owner, attr);
    return itm_attr_outlong(argc, argv, x ? x->defer : 0);
}

t_zov_err time_attr_setdefer(t_object *owner, t_object *attr, long argc, t_atom *argv)
{
    // call_tick hands this value to the tick function as its second argument.
    if (t_timeobject *x = companion_time(owner, attr); x && argc > 0 && argv)
        x->defer = static_cast<char>(atom_getlong(argv));
    return ERR_NONE;
}

t_zov_err time_attr_geteventlist(t_object *owner, t_object *attr, long *argc, t_atom **argv)
{
    t_timeobject *x = companion_time(owner, attr);
    return itm_attr_outsym(argc, argv, x && x->eventlist ? x->eventlist : gensym(""));
}

t_zov_err time_attr_seteventlist(t_object *owner, t_object *attr, long argc, t_atom *argv)
{
    if (t_timeobject *x = companion_time(owner, attr); x && argc > 0 && argv)
        x->eventlist = atom_getsym(argv);
    return ERR_NONE;
}

t_zov_err time_attr_gettransport(t_object *owner, t_object *, long *argc, t_atom **argv)
{
    // The transport belongs to the owner's interface, not to one time object, so the attribute
    // argument is not needed and all time objects of the owner share the answer.
    itm_interface *i = itm_interface_get(owner);
    t_symbol *name = i && i->transport ? itm_getname(i->transport) : gensym("");
    // The internal name of the master clock is shown to the user as "<default>".
    if (name == gensym("__masterclock__"))
        name = gensym("<default>");
    return itm_attr_outsym(argc, argv, name);
}

t_zov_err time_attr_settransport(t_object *owner, t_object *, long argc, t_atom *argv)
{
    t_symbol *s = argc > 0 && argv ? atom_getsym(argv) : nullptr;
    itm_interface *i = itm_interface_get(owner);
    // No interface means no table of time objects to move, so creating one with the wanted
    // transport is enough.
    if (!i) {
        itm_interface_new(owner, s);
        return ERR_NONE;
    }
    t_itm *r = itm_getfromarg(owner, s ? s : gensym(""));
    // Choosing the transport already in use ends here, so running event clocks are not unset.
    if (!r || r == i->transport)
        return ERR_NONE;
    // The new transport is referenced before the old one is released, so the interface holds a
    // reference at every moment.
    itm_reference(r);
    t_itm *old = i->transport;
    // Switched before the walk below, because each owner's "reschedule" looks up the transport
    // through the interface and must find the new one.
    i->transport = r;
    if (old) {
        // The owner's "reschedule" may touch the table: walk a copy.
        std::vector<t_timeobject *> objects;
        for (auto &[name, x] : *i->table)
            objects.push_back(x);
        for (t_timeobject *x : objects)
            time_changetransport(x, old, r);
        // Released last, since time_changetransport still detaches each object from the old
        // transport.
        itm_dereference(old);
    }
    return ERR_NONE;
}

}
