// "active": a number in, 1 for non-zero and 0 for zero out.
#include "objects/control/common/assist_text.h"
#include "objects/control/common/small_object_class.h"
#include "objects/control/common/small_objects.h"
#include "zov/object.h"
#include "zov/outlet.h"

namespace {

struct t_active {
    t_object ob;
    void *outlet;
};

// Filled in by active_initclass, which has to run before active_new can allocate an object.
t_class *s_class = nullptr;

void active_int(t_active *x, t_atom_long n)
{
    // The comparison yields exactly 1 or 0, so -3 and 7 both send 1.
    outlet_int(x->outlet, n != 0);
}

void active_assist(t_active *, void *, long, long index, char *dst)
{
    // The inlet-or-outlet argument is ignored, so index 0 gets this text on both sides; any other
    // index leaves dst untouched.
    if (index == 0)
        control_assist::write(dst, " 1 When Window Active, O When Window Inactive");
}

void *active_new(void)
{
    auto *x = static_cast<t_active *>(object_alloc(s_class));
    // On a failed allocation no outlet is made and the null goes back to the caller.
    if (x)
        x->outlet = outlet_new(x, "int");
    return x;
}

}

extern "C" void active_initclass(void)
{
    using small_object::as_method;
    t_class *c = class_new("active", as_method(active_new), nullptr, sizeof(t_active), nullptr, 0);
    class_addmethod(c, as_method(active_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(active_assist), "assist", ATOM_PRIVATE, 0);
    s_class = small_object::finish(c);
}
