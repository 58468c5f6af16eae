// The box object "random": numbers from its own xoshiro generator (or the
// process-wide one with "classic"), repeatable from a seed and restartable
// within a cycle.
#include "objects/control/numbers/random.h"

#include "objects/control/common/assist_text.h"
#include "objects/control/expr/expr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/inlet.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/rand.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdint>

namespace {

struct t_random {
    t_object ob;
    random_xoshiro256_state state;
    char classic;
    char floatoutput;
    // The ends keep the type they were given and are converted when a number is drawn. In integer
    // output low can be sent and high cannot.
    t_atom low;
    t_atom high;
    // The right inlet, owned by the object and released in random_free.
    void *proxy;
    t_atom_long seed;     // the seed in use, after the clock replaced a 0
    t_atom_long cycle;    // 0: no cycle
    t_atom_long position; // ints sent since the cycle last restarted
};

t_class *s_random_class = nullptr;

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Seeds the own generator and the process-wide one from the same value.
void seed_from(t_random *x, t_atom_long seed)
{
    const uint64_t used = random_xoshiro256_seed(static_cast<uint64_t>(seed), &x->state);
    rand_setseed(static_cast<int>(static_cast<uint32_t>(used)));
    // Keeps the value actually used and not the requested one: after a request for 0, a restart
    // has to repeat the same sequence, not begin another.
    x->seed = static_cast<t_atom_long>(used);
}

t_atom_long as_int(const t_atom &a)
{
    return a.a_type == ATOM_FLOAT ? ex_toint(a.a_w.w_float) : atom_getlong(&a);
}

t_atom_long draw_int(t_random *x)
{
    // The choice of generator concerns integers; random_bang draws floats from the object's own
    // state whatever classic says.
    return x->classic ? static_cast<t_atom_long>(rerand()) : random_xoshiro256_nextint(&x->state);
}

void random_bang(t_random *x)
{
    void *out = outlet_nth(x, 0);
    if (x->floatoutput) {
        const double u = random_xoshiro256_nextdouble_unipolar(&x->state);
        const double lo = atom_getfloat(&x->low), hi = atom_getfloat(&x->high);
        // Scales the unit value to the range: with ends 2 and 6, a draw of 0.25 gives 3. This path
        // returns before the cycle count below.
        outlet_float(out, lo + (hi - lo) * u);
        return;
    }
    const t_atom_long lo = as_int(x->low), hi = as_int(x->high);
    // Unsigned subtraction, as a very wide range would overflow a signed one. The difference may
    // then wrap to a negative number, which still works because a remainder takes its sign from r.
    t_atom_long d = static_cast<t_atom_long>(static_cast<t_atom_ulong>(hi) - static_cast<t_atom_ulong>(lo));
    // Equal ends would mean a division by zero; with 1 the remainder is 0 and the result is low.
    // Normally ends 10 and 15 give d = 5, and a draw of 23 leaves 3 and sends 13.
    if (d == 0)
        d = 1;
    const t_atom_long r = draw_int(x);
    // The number for this bang is already drawn, so the restart affects the next one: with a cycle
    // of 3 the fourth bang repeats the first. The count is settled before sending, so a receiver
    // that bangs back continues correctly.
    if (x->cycle > 0 && ++x->position >= x->cycle) {
        seed_from(x, x->seed);
        x->position = 0;
    }
    // r is never negative, so neither is the remainder.
    outlet_int(out, static_cast<t_atom_long>(static_cast<t_atom_ulong>(lo) + static_cast<t_atom_ulong>(r % d)));
}

void random_int(t_random *x, t_atom_long n)
{
    // Integers at the left inlet are ignored; just the right one sets the range.
    if (proxy_getinlet(x) != 1)
        return;
    atom_setlong(&x->low, 0);
    // Anything below 2 becomes 1, which leaves 0 as the sole integer result.
    atom_setlong(&x->high, n < 2 ? 1 : n);
    // The fields were written directly and not through the attribute's setter, so the change is
    // announced here.
    object_attr_touch(x, gensym("range"));
}

void random_float(t_random *x, double f)
{
    if (proxy_getinlet(x) != 1)
        return;
    atom_setfloat(&x->low, 0.0);
    // Zero and negative values become 1. The output type stays as it was: with integer output the
    // ends are converted at the next bang.
    atom_setfloat(&x->high, f <= 0.0 ? 1.0 : f);
    object_attr_touch(x, gensym("range"));
}

void random_list(t_random *x, t_symbol *, long ac, t_atom *av)
{
    // Goes through the attribute, so random_setrange puts the two ends in order.
    if (proxy_getinlet(x) == 1 && ac >= 2)
        object_attr_setvalueof(x, gensym("range"), ac, av);
}

void random_reset(t_random *x, t_atom_long n)
{
    // Without a cycle there is no position to return to; with one, n has to lie between 0 and
    // cycle - 1.
    if (x->cycle <= 0 || n < 0 || n >= x->cycle)
        return;
    x->position = n;
    seed_from(x, x->seed);
    // The generator is moved forward by drawing and discarding n numbers of the kind random_bang
    // would use. After a reset to 2, the next bang sends the third number of the cycle.
    for (t_atom_long i = 0; i < n; ++i) {
        if (x->floatoutput)
            random_xoshiro256_nextdouble_unipolar(&x->state);
        else
            draw_int(x);
    }
}

t_zov_err random_getrange(t_random *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    if (x->floatoutput) {
        atom_setfloat(*av, atom_getfloat(&x->low));
        atom_setfloat(*av + 1, atom_getfloat(&x->high));
    } else {
        const t_atom_long lo = as_int(x->low), hi = as_int(x->high);
        atom_setlong(*av, lo);
        // Reports the range as random_bang treats it: equal ends 5 and 5 read back as 5 and 6,
        // matching the difference of 1 used there.
        atom_setlong(*av + 1, lo == hi ? hi + 1 : hi);
    }
    *ac = 2;
    return ERR_NONE;
}

t_zov_err random_setrange(t_random *x, t_object *, long ac, t_atom *av)
{
    if (ac < 2 || !av)
        return ERR_FAILED;
    // Ends given in reverse are swapped, so 10 3 is stored as 3 and 10. The comparison uses floats
    // but the atoms are stored unchanged, and atoms after the second are ignored.
    const bool second_higher = atom_getfloat(av + 1) >= atom_getfloat(av);
    x->low = second_higher ? av[0] : av[1];
    x->high = second_higher ? av[1] : av[0];
    return ERR_NONE;
}

t_zov_err random_setseed(t_random *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    seed_from(x, atom_getlong(av));
    return ERR_NONE;
}

t_zov_err random_setcycle(t_random *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_FAILED;
    const t_atom_long v = atom_getlong(av);
    // Zero or less switches the cycle off; the generator carries on from its present state.
    if (v <= 0) {
        x->cycle = 0;
        x->position = 0;
        return ERR_NONE;
    }
    // A new cycle, or one not shorter than the present position, starts from the seed at once. A
    // shorter one restarts at the next integer bang: at position 8 with a new cycle of 5, the
    // count reaches 9 and triggers it.
    if (x->cycle == 0 || v >= x->position) {
        seed_from(x, x->seed);
        x->position = 0;
    }
    x->cycle = v;
    return ERR_NONE;
}

void random_assist(t_random *, void *, long kind, long index, char *dst)
{
    if (kind == control_assist::kOutlet)
        control_assist::write(dst, " Random Number Output");
    else if (index == 0)
        control_assist::write(dst, " Causes Random Number Output");
    else
        control_assist::write(dst, " Set the Random Number Range");
}

void random_free(t_random *x)
{
    if (x->proxy)
        object_free(x->proxy);
}

void *random_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_random *>(object_alloc(s_random_class));
    if (!x)
        return nullptr;
    // Counts the plain arguments before the attributes, so attribute text is not read as a range
    // or seed.
    const long n = attr_args_offset(ac, av);
    outlet_new(x, nullptr);
    x->proxy = proxy_new(x, 1, nullptr);
    // The range starts as 0 to 1 and stays so when the first argument is 0, missing or not a
    // number.
    atom_setlong(&x->low, 0);
    atom_setlong(&x->high, 1);
    t_atom_long seed = 0;
    if (n >= 1) {
        const t_atom &h = av[0];
        if (h.a_type == ATOM_FLOAT)
            atom_setfloat(&x->high, h.a_w.w_float == 0.0 ? 1.0 : h.a_w.w_float);
        else if (h.a_type == ATOM_LONG && h.a_w.w_long != 0)
            x->high = h;
        if (n >= 2)
            seed = atom_getlong(av + 1);
    }
    attr_args_process(x, ac, av);
    // Checked after the attributes, since a range given there may bring in a float end too.
    // "random 10." therefore sends floats; integer ends leave the floatoutput setting alone.
    if (x->low.a_type == ATOM_FLOAT || x->high.a_type == ATOM_FLOAT)
        x->floatoutput = 1;
    // A seed already put in use while the attributes were read is kept. Otherwise the second
    // argument is used, or 0 when there is none.
    if (x->seed == 0)
        seed_from(x, seed);
    return x;
}

void add_label(t_class *c, const char *attr, const char *label)
{
    t_atom a;
    atom_setsym(&a, gensym_tr(label));
    class_attr_addattr_atoms(c, gensym(attr), "label", _sym_symbol, 0, 1, &a);
}

// The attribute works directly on the byte at this offset, so the field has to be a char.
void add_onoff(t_class *c, const char *name, long offset, const char *label)
{
    class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, offset));
    class_attr_addattr_parse(c, gensym(name), "style", _sym_symbol, 0, "onoff");
    add_label(c, name, label);
}

}

extern "C" void random_initclass(void)
{
    t_class *c = class_new("random", as_method(random_new), as_method(random_free), sizeof(t_random), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, as_method(random_bang), "bang", 0);
    class_addmethod(c, as_method(random_int), "int", ATOM_LONG, 0);
    class_addmethod(c, as_method(random_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, as_method(random_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(random_reset), "reset", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, as_method(random_assist), "assist", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(stdinletinfo), "inletinfo", ATOM_PRIVATE, 0);

    add_onoff(c, "classic", offsetof(t_random, classic), "Use Bad Old Random Number Generator");
    add_onoff(c, "floatoutput", offsetof(t_random, floatoutput), "Generate Floating-Point Values");
    // The value lives in two atoms, so it has both a getter and a setter and no offset.
    class_addattr(c, attribute_new("range", _sym_atom, 0, as_method(random_getrange), as_method(random_setrange)));
    add_label(c, "range", "Range of Generated Values");
    // Reads come straight from the field and show the seed in use, while writes need the setter to
    // reseed the generators. The cycle below follows the same pattern.
    class_addattr(c, attr_offset_new("seed", _sym_long, 0, nullptr, as_method(random_setseed),
                                     offsetof(t_random, seed)));
    add_label(c, "seed", "Random Seed");
    class_addattr(c, attr_offset_new("cycle", _sym_long, 0, nullptr, as_method(random_setcycle),
                                     offsetof(t_random, cycle)));
    add_label(c, "cycle", "Reset Cycle Length");
    class_register(gensym("box"), c);
    s_random_class = c;
}
