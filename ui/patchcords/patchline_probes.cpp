// Probing what a cord carries: the source object's current signal values,
// its channel count and its probe messages, found by the types of the
// source outlet; the marching phase of a probed signal cord; and the last
// message of an event probe.
#include "ui/patchcords/patchline_edit.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/outlet.h"
#include "patcher/record/jpatcher_views.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/symbol.h"

#include <string>

namespace {

// The n-th outlet type of the cord's source with its object and outlet
// number; false when there is none.
bool source_type(t_jpatchline *x, long n, t_object **object, t_symbol **type, long *outlet)
{
    if (!x->l_box1 || !x->l_outlet)
        return false;
    *object = jbox_getobject(x->l_box1);
    *type = nullptr;
    *outlet = 0;
    // Asks for the n-th source behind the outlet; object, type and outlet number are overwritten
    // by what is found. A type still null afterwards ends the walk in source_method.
    outlet_gets2_nth(x->l_outlet, n, object, type, outlet, 0);
    return *object && *type;
}

// The first method on the source named type_suffix, walking the types.
method source_method(t_jpatchline *x, const char *suffix, t_object **object, long *outlet)
{
    // For a type named "signal" and the suffix "probevalue" the method looked up is
    // "signal_probevalue". Types are tried in outlet order and the first source that has the
    // method wins.
    t_symbol *type = nullptr;
    for (long n = 0; source_type(x, n, object, &type, outlet); ++n)
        if (method m = zgetfn(*object, gensym((std::string(type->s_name) + "_" + suffix).c_str())))
            return m;
    // Object and outlet may hold leftovers of the last step here, so callers must test the method
    // before using them.
    return nullptr;
}

// The flag is set whether or not the source has a startprobe method, so a later endprobe goes
// through either way.
void startprobe(t_jpatchline *x, long *result)
{
    x->l_probing = 1;
    jpatchline_probemessage(x, "startprobe", result);
}

// Sends the message only after a startprobe, and once for it: the flag is cleared at the end, so a
// second call returns at the top.
void endprobe(t_jpatchline *x)
{
    if (!x->l_probing)
        return;
    long result = 0;
    jpatchline_probemessage(x, "endprobe", &result);
    x->l_probing = 0;
}

void getprobevalue(t_jpatchline *x, long, long *count, void *values)
{
    t_object *object = nullptr;
    long outlet = 0;
    using fn = void (*)(t_object *, long, long, long *, long *, void *);
    if (method m = source_method(x, "probevalue", &object, &outlet)) {
        long error = 0;
        fn_cast<fn>(m)(object, -1, outlet, &error, count, values);
        // A count of 0 is how the caller learns there are no values, both when the source reports
        // an error and when it has no such method.
        if (error && count)
            *count = 0;
        return;
    }
    if (count)
        *count = 0;
}

// Asks in three steps: the source's typed method, then multichanneloutputs if that left 0, then 1
// as the least. Without a typed method the caller's value stays untouched and the later steps are
// not tried.
void getchannels(t_jpatchline *x, t_symbol *suffix, long *channels)
{
    t_object *object = nullptr;
    long outlet = 0;
    method m = suffix && channels ? source_method(x, suffix->s_name, &object, &outlet) : nullptr;
    if (!m)
        return;
    fn_cast<void (*)(t_object *, long, long *)>(m)(object, outlet, channels);
    if (*channels != 0)
        return;
    static t_symbol *const multichanneloutputs = gensym("multichanneloutputs");
    if (method mc = zgetfn(object, multichanneloutputs))
        *channels = fn_cast<long (*)(t_object *, long)>(mc)(object, outlet);
    if (*channels == 0)
        *channels = 1;
}

void showprobe(t_jpatchline *x, char *changed, double value)
{
    if (!jpatchline_issignaltype(x) || !changed)
        return;
    // The phase runs from 0 to 31 and wraps: 30 becomes 31, then 0. A value of 0 leaves the phase
    // where it is and reports a change only at phase 0. The flag is never cleared here, so the
    // caller must set it to 0 first.
    if (value != 0) {
        x->l_probeshown = static_cast<char>(x->l_probeshown >= 31 ? 0 : x->l_probeshown + 1);
        *changed = 1;
    } else if (x->l_probeshown == 0) {
        *changed = 1;
    }
}

void exitprobe(t_jpatchline *x, char *changed)
{
    if (!jpatchline_issignaltype(x))
        return;
    x->l_probeshown = 0;
    if (changed)
        *changed = 1;
}

void eventprobe_start(t_jpatchline *x)
{
    // An outlet has one listener slot, so a cord started later on the same outlet takes the place
    // of the earlier one.
    if (t_outlet *o = outlet_cast(x->l_outlet))
        o->o_cachelistener = &x->l_ob;
}

void eventprobe_stop(t_jpatchline *x)
{
    if (t_outlet *o = outlet_cast(x->l_outlet))
        if (o->o_cachelistener == &x->l_ob)
            o->o_cachelistener = nullptr;
}

void eventprobe_setdata(t_jpatchline *x)
{
    jpatcher_linenotify(x->l_patcher, &x->l_ob, gensym("watchpoint_gotmessage"));
}

// The outlet's last message when it is newer than the cord; the answer is
// nonzero when that message was cut short.
long eventprobe_getdata(t_jpatchline *x, t_symbol **s, long *ac, t_atom **av)
{
    // All three pointers are required; past this point they are cleared first, so a null selector
    // tells the caller there is no message.
    if (!s || !ac || !av)
        return 0;
    *s = nullptr;
    *ac = 0;
    *av = nullptr;
    if (!x->l_outlet)
        return 0;
    t_symbol *sel = nullptr;
    long n = 0;
    t_atom *atoms = nullptr;
    t_atom_long serial = 0;
    // The atoms are this function's to pass on or free: a fresh message hands them to the caller,
    // a stale one frees them below. With a baseline of 7, serial 7 is stale and 8 is fresh.
    const long flags = outlet_cache_getdata(x->l_outlet, &sel, &n, &atoms, &serial);
    // A message that left before the cord was connected is not its own.
    if (serial > x->l_probebaseline) {
        *s = sel;
        *ac = n;
        *av = atoms;
        return flags & OUTLET_FLAG_TRUNCATED;
    }
    sysmem_freeptr(atoms);
    return 0;
}

void eventprobe_cleardata(t_jpatchline *x)
{
    // The cache belongs to the outlet, so the message is gone for its other cords as well.
    if (x->l_outlet)
        outlet_cache_clear(x->l_outlet);
}

}

// An answer of 0 can mean that no source type has the method, or that the method itself returned
// 0. The result pointer is optional, as the value is also returned.
extern "C" long jpatchline_probemessage(t_jpatchline *x, const char *name, long *result)
{
    t_object *object = nullptr;
    long outlet = 0;
    const long r = [&]() -> long {
        method m = name ? source_method(x, name, &object, &outlet) : nullptr;
        return m ? fn_cast<long (*)(t_object *, long)>(m)(object, outlet) : 0;
    }();
    if (result)
        *result = r;
    return r;
}

void jpatchline_probe_register(t_class *c)
{
    class_addmethod(c, fn_cast<method>(startprobe), "startprobe", ATOM_PRIVATE, 0);
    class_replacemethod(c, fn_cast<method>(endprobe), "endprobe", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getprobevalue), "getprobevalue", ATOM_PRIVATE, 0);
    class_replacemethod(c, fn_cast<method>(getchannels), "getchannels", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(showprobe), "showprobe", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(exitprobe), "exitprobe", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(eventprobe_start), "eventprobe_start", ATOM_PRIVATE, 0);
    class_replacemethod(c, fn_cast<method>(eventprobe_stop), "eventprobe_stop", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(eventprobe_setdata), "setdata", ATOM_PRIVATE, 0);
    // PatchlineComponent::getProbeValues finds this method by its name string, so a rename has to
    // be made in both places.
    class_addmethod(c, fn_cast<method>(eventprobe_getdata), "eventprobe_getdata", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(eventprobe_cleardata), "eventprobe_cleardata", ATOM_PRIVATE, 0);
}
