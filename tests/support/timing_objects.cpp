/*
 * Makes scheduler timing visible as posted text through two small box classes. A bang to the first
 * arms its clock, whose callback sends a bang from the outlet; a bang to the second posts its name
 * and the logical time less a shared base. timing_classes_init has to run before a box is made,
 * because the constructors allocate from the class pointers it sets.
 */
#include "support/timing_objects.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/clock.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

namespace zov_test {

namespace {

double s_base = 0;

struct t_tdelay {
    t_object ob;
    t_clock *clock;
    void *outlet;
    double delay;
};

struct t_tprint {
    t_object ob;
    t_symbol *name;
};

t_class *s_tdelay = nullptr;
t_class *s_tprint = nullptr;

void *tdelay_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_tdelay *>(object_alloc(s_tdelay));
    if (!x)
        return nullptr;
    x->delay = argc > 0 ? atom_getfloat(argv) : 0;
    x->outlet = outlet_new(x, "bang");
    // The plus sign turns the lambda into a plain function pointer for fn_cast.
    x->clock = clock_new(x, fn_cast<method>(+[](t_tdelay *d) { outlet_bang(d->outlet); }));
    return x;
}

void tdelay_free(t_tdelay *x)
{
    if (x->clock)
        object_free(x->clock);
}

void *tprint_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_tprint *>(object_alloc(s_tprint));
    // A first argument that is not a symbol is ignored: 5 gives the name "tprint".
    if (x)
        x->name = argc > 0 && argv[0].a_type == ATOM_SYMBOL ? atom_getsym(argv) : gensym("tprint");
    return x;
}

void tprint_any(t_tprint *x)
{
    double now = 0;
    clock_getftime(&now);
    // With base 1000 and time 1250, a box named a posts "a 250". %g keeps six significant digits,
    // so longer differences are rounded.
    post("%s %g", x->name->s_name, now - s_base);
}

}

void timing_classes_init()
{
    kernel_init();
    if (s_tdelay)
        return;
    t_class *d = class_new("tdelay", fn_cast<method>(tdelay_new), fn_cast<method>(tdelay_free), sizeof(t_tdelay),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(d, fn_cast<method>(+[](t_tdelay *x) { clock_fdelay(x->clock, x->delay); }), "bang", 0);
    class_register(_sym_box, d);
    s_tdelay = d;
    t_class *p = class_new("tprint", fn_cast<method>(tprint_new), nullptr, sizeof(t_tprint), nullptr, ATOM_VARARGS, 0);
    class_addmethod(p, fn_cast<method>(tprint_any), "bang", 0);
    class_register(_sym_box, p);
    s_tprint = p;
}

void timing_set_base(double base)
{
    s_base = base;
}

}
