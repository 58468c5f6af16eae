/*
 * Turns an incoming reading into one outlet message. The handler drops the leading device number,
 * moves the device name behind the values and hands the result to schedule_delay, whose callback
 * sends it out. One handler serves the eight message names, so the selector is what tells the
 * readings apart.
 */
#include "ostra_motion.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <initializer_list>

namespace {

// The output holds at most six atoms: a reading of more than five values
// does not fit and is dropped, as is one without its device's name.
constexpr long kMaxOutput = 6;

struct t_ostra_motion {
    t_object ob;
    void *outlet;
};

t_class *s_class = nullptr;

template <typename F> method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

void motion_output(t_ostra_motion *x, t_symbol *s, short ac, t_atom *av)
{
    outlet_anything(x->outlet, s, ac, av);
}

void motion_reading(t_ostra_motion *x, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 2 || ac - 1 > kMaxOutput || !av)
        return;
    t_atom out[kMaxOutput];
    // With ac = 5 the atoms are number, name and three values: the values land in out[0] to
    // out[2], the name in out[3], and ac - 1 = 4 atoms go out.
    for (long i = 2; i < ac; ++i)
        out[i - 2] = av[i];
    atom_setsym(&out[ac - 2], atom_getsym(&av[1]));
    schedule_delay(x, as_method(motion_output), 0, s, (short)(ac - 1), out);
}

void *motion_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_ostra_motion *>(object_alloc(s_class));
    if (x)
        x->outlet = outlet_new(x, nullptr);
    return x;
}

} // namespace

t_class *ostra_motion_initclass()
{
    if (s_class)
        return s_class;
    t_class *c = class_new("ostra.motion", as_method(motion_new), nullptr, sizeof(t_ostra_motion), nullptr,
                           ATOM_VARARGS, 0);
    // The sticky attribute covers the methods added up to class_sticky_clear, so the loop need not
    // mark each one.
    class_sticky(c, _sym_sticky_method, gensym("undocumented"), attribute_new_long("undocumented", _sym_long, 0, 1));
    for (const char *name : {"rawaccel", "rawgyro", "rawmagnet", "rotationrate", "gravity", "accel", "compass",
                             "orientation"})
        class_addmethod(c, as_method(motion_reading), name, ATOM_VARARGS, 0);
    class_sticky_clear(c, _sym_sticky_method, gensym("undocumented"));
    class_register(gensym("box"), c);
    s_class = c;
    return c;
}
