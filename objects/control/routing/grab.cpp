// "grab": sends a message to another object while that object's outlets
// lead out of grab's result outlets instead of their own.
#include "core/object/messages/outlet_atoms.h"
#include "objects/control/common/assist_text.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "objects/control/routing/through.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

namespace {

// Forwards each message to a target with grab's own first result outlet given as the source, so
// the target's output leaves there. The handlers for bang, int, float and other messages reduce
// their input to a selector with atoms and meet in relay, which picks one of three ways: the
// connection outlet, a "through" object, or any other named object. The connection outlet exists
// only when no name was given at creation, and relay tries it first, so a name from set steers
// messages only in a grab created with one.
struct t_grab {
    t_object ob;
    t_symbol *name;        // null without a name
    void *connection;      // the rightmost outlet; null with a name
    t_atom_long results;   // result outlets
    t_object *scheduler;
};

t_class *s_class = nullptr;

// The first result outlet, which stands in for the target's first outlet.
void *source_of(t_grab *x)
{
    // Null when a negative count left the object without result outlets.
    return x->results > 0 ? outlet_nth(x, 0) : nullptr;
}

// Bundles one message so it fits the single untyped argument of a callback. It borrows the
// caller's atoms and lives on relay's stack, so it must not be kept.
struct fanout {
    void *source;
    t_symbol *s;
    short ac;
    t_atom *av;
};

void fan(void *outlet, void *arg)
{
    auto *m = static_cast<fanout *>(arg);
    outlet_fanmess(outlet, m->source, m->s, m->ac, m->av);
}

void relay(t_grab *x, t_symbol *s, long ac, t_atom *av)
{
    void *source = source_of(x);
    const auto n = static_cast<short>(ac);
    if (x->connection) {
        outlet_substmess(x->connection, source, s, n, av);
        return;
    }
    // The name is looked up for each message, so the target may appear, vanish or change between
    // messages; with nothing bound to it, the message is dropped.
    void *target = x->name ? x->name->s_thing : nullptr;
    if (!target || !object_valid(target))
        return;
    if (object_classname(target) == gensym("through")) {
        fanout m{source, s, n, av};
        through_with_outlet(static_cast<t_through *>(target), x->scheduler, fan, &m);
        return;
    }
    substmess(target, nullptr, source, s, n, av);
}

void grab_bang(t_grab *x)
{
    relay(x, gensym("bang"), 0, nullptr);
}

void grab_int(t_grab *x, t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    relay(x, gensym("int"), 1, &a);
}

void grab_float(t_grab *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    relay(x, gensym("float"), 1, &a);
}

void grab_anything(t_grab *x, t_symbol *s, long ac, t_atom *av)
{
    relay(x, s, ac, av);
}

void grab_set(t_grab *x, t_symbol *name)
{
    x->name = name && name->s_name[0] ? name : nullptr;
}

void grab_assist(t_grab *x, void *, long kind, long index, char *dst)
{
    if (kind != control_assist::kOutlet)
        control_assist::write(dst, "Message to Send to Object");
    else if (x->connection && index >= (x->results > 0 ? x->results : 0))
        control_assist::write(dst, "Connect to Object That Will Receive Message");
    else
        control_assist::write(dst, "Result of Remote Message");
}

void *grab_new(t_atom_long n, t_symbol *name)
{
    auto *x = static_cast<t_grab *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // An omitted or 0 count gives one result outlet. A negative count is kept and makes none,
    // because the loop below then never runs.
    x->results = n == 0 ? 1 : n;
    x->name = name && name->s_name[0] ? name : nullptr;
    // Made before the result outlets, so it ends up to the right of them: with 2 results it has
    // index 2, which the assist text relies on.
    if (!x->name)
        x->connection = outlet_new(x, nullptr);
    for (t_atom_long i = 0; i < x->results; ++i)
        outlet_new(x, nullptr);
    x->scheduler = through_scheduler_of_new(&x->ob);
    return x;
}

}

extern "C" {

void grab_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("grab", as_method(grab_new), nullptr, sizeof(t_grab), nullptr, ATOM_DEFAULT_LONG,
                           ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, as_method(grab_bang), "bang", 0);
    class_addmethod(c, as_method(grab_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(grab_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(grab_set), "set", ATOM_SYMBOL, 0);
    class_addmethod(c, as_method(grab_anything), "list", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(grab_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(grab_assist), "assist", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
}

}
