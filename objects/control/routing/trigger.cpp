// trigger: one message out of every outlet, right to left, each outlet
// converting it to the kind its argument names.
#include "objects/control/common/control_common.h"
#include "objects/control/common/entry_array.h"
#include "objects/control/routing/list_objects.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cctype>
#include <cstring>

namespace {

// Kinds 1 to 3 and bang ignore the input and are sent by send_constant. Kinds 5 to 8 convert the
// input, and k_input passes it on by its own type.
enum entry_kind : short {
    k_bang = -1,
    k_input = 0,
    k_const_int = 1,
    k_const_float = 2,
    k_const_symbol = 3,
    k_int = 5,
    k_float = 6,
    k_symbol = 7,
    k_list = 8
};

struct trigger_entry {
    short kind;
    // Holds the constant and is set only for the three k_const kinds, so kind must be checked
    // before a member is read.
    union {
        t_atom_long l;
        double f;
        t_symbol *s;
    } value;
    void *out;
};

struct t_trigger {
    t_object ob;
    t_atom_long count;
    trigger_entry *entries;
};

t_class *s_trigger_class;

// Only one-character words are letters: "int" written out is a constant.
short kind_of(const t_atom &a, const char **type)
{
    *type = nullptr;
    if (a.a_type == ATOM_LONG) {
        *type = "int";
        return k_const_int;
    }
    if (a.a_type == ATOM_FLOAT) {
        *type = "float";
        return k_const_float;
    }
    // Reads the atom as a symbol without testing, so the caller must have filtered out other atom
    // types, as trigger_new does.
    const char *name = a.a_w.w_sym->s_name;
    // A word like #1, with a digit after the sign, makes an outlet that follows the input's type;
    // its outlet gets no fixed type.
    if (name[0] == '#' && std::isdigit(static_cast<unsigned char>(name[1])))
        return k_input;
    if (name[0] && !name[1]) {
        switch (name[0]) {
        case 'b':
            *type = "bang";
            return k_bang;
        case 'i':
            *type = "int";
            return k_int;
        case 'f':
            *type = "float";
            return k_float;
        case 's':
            return k_symbol;
        case 'l':
            return k_list;
        default:
            break;
        }
    }
    // The outlet's type is the word itself, as with stop, but a word beginning with get, such as
    // getsize, leaves the outlet untyped.
    if (std::strncmp(name, "get", 3) != 0)
        *type = name;
    return k_const_symbol;
}

void *trigger_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_trigger *>(object_alloc(s_trigger_class));
    if (!x)
        return nullptr;
    long usable = 0;
    // Counts the int, float and symbol atoms; others get no entry and no outlet. The test must
    // match the one in the loop below, or the entries would not line up.
    for (long i = 0; i < ac; ++i)
        usable += av[i].a_type == ATOM_LONG || av[i].a_type == ATOM_FLOAT || av[i].a_type == ATOM_SYMBOL;
    const long n = ac > 0 ? usable : 2;
    // Room for at least one entry, so that asking for zero bytes cannot be mistaken for a failed
    // allocation.
    x->entries = static_cast<trigger_entry *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(trigger_entry) * (n ? n : 1))));
    if (!x->entries) {
        object_free(x);
        return nullptr;
    }
    x->count = n;
    // Without arguments the box has two int outlets, also made from right to left.
    if (ac <= 0) {
        for (long i = 1; i >= 0; --i) {
            x->entries[i].kind = k_int;
            x->entries[i].out = outlet_new(x, nullptr);
        }
        return x;
    }
    // Outlets are made from the last argument on, so the first is leftmost.
    long e = n;
    for (long i = ac - 1; i >= 0; --i) {
        const t_atom &a = av[i];
        if (a.a_type != ATOM_LONG && a.a_type != ATOM_FLOAT && a.a_type != ATOM_SYMBOL)
            continue;
        // The entry index falls only for usable atoms. With three arguments of which the middle
        // one is skipped, n is 2: the last argument fills entries[1] and the first entries[0].
        trigger_entry &entry = x->entries[--e];
        const char *type = nullptr;
        entry.kind = kind_of(a, &type);
        if (entry.kind == k_const_int)
            entry.value.l = a.a_w.w_long;
        else if (entry.kind == k_const_float)
            entry.value.f = a.a_w.w_float;
        else if (entry.kind == k_const_symbol)
            entry.value.s = a.a_w.w_sym;
        entry.out = outlet_new(x, type);
    }
    return x;
}

// Sends a constant; false for the kinds that depend on the input.
bool send_constant(const trigger_entry &e)
{
    // Called first by the message methods for each outlet, so that they handle only the kinds that
    // look at the input.
    switch (e.kind) {
    case k_bang:
        outlet_bang(e.out);
        return true;
    case k_const_int:
        outlet_int(e.out, e.value.l);
        return true;
    case k_const_float:
        outlet_float(e.out, e.value.f);
        return true;
    case k_const_symbol:
        outlet_anything(e.out, e.value.s, 0, nullptr);
        return true;
    default:
        return false;
    }
}

void empty_selector(void *out, long ac, t_atom *av)
{
    outlet_anything(out, ps_, static_cast<short>(ac), av);
}

// Walks from the last entry to the first, which gives the right-to-left order. With the arguments
// b i f, an input of 7 sends 7. as a float, then 7, then a bang. Symbol outlets send ps_ without
// the number; list and #1 outlets send the int.
void trigger_int(t_trigger *x, t_atom_long n)
{
    for (t_atom_long i = x->count - 1; i >= 0; --i) {
        const trigger_entry &e = x->entries[i];
        if (send_constant(e))
            continue;
        if (e.kind == k_float)
            outlet_float(e.out, static_cast<double>(n));
        else if (e.kind == k_symbol)
            empty_selector(e.out, 0, nullptr);
        else
            outlet_int(e.out, n);
    }
}

void trigger_float(t_trigger *x, double f)
{
    for (t_atom_long i = x->count - 1; i >= 0; --i) {
        const trigger_entry &e = x->entries[i];
        if (send_constant(e))
            continue;
        // Int outlets get the value through control_trunc; list and #1 outlets pass the float on
        // as it is.
        if (e.kind == k_int)
            outlet_int(e.out, control_trunc(f));
        else if (e.kind == k_symbol)
            empty_selector(e.out, 0, nullptr);
        else
            outlet_float(e.out, f);
    }
}

void trigger_list(t_trigger *x, t_symbol *, long ac, t_atom *av)
{
    // An empty list sends nothing at all, not even the constants and bangs.
    if (ac <= 0 || !av)
        return;
    // The first element alone decides what int, float and #1 outlets send.
    const t_atom &a = av[0];
    for (t_atom_long i = x->count - 1; i >= 0; --i) {
        const trigger_entry &e = x->entries[i];
        if (send_constant(e))
            continue;
        switch (e.kind) {
        case k_int:
            outlet_int(e.out, atom_toint(&a));
            break;
        case k_float:
            outlet_float(e.out, atom_tofloat(&a));
            break;
        case k_list:
            outlet_list(e.out, nullptr, static_cast<short>(ac), av);
            // The outlet calls take the count as a short, hence the cast.
            break;
        case k_symbol:
            empty_selector(e.out, ac, av);
            break;
        default:
            // A #1 outlet sends only the first element when it is a number: 5 6 7 leaves as the
            // int 5. If the first element is of another type, the whole list goes out.
            if (a.a_type == ATOM_LONG)
                outlet_int(e.out, a.a_w.w_long);
            else if (a.a_type == ATOM_FLOAT)
                outlet_float(e.out, a.a_w.w_float);
            else
                empty_selector(e.out, ac, av);
        }
    }
}

void trigger_anything(t_trigger *x, t_symbol *s, long ac, t_atom *av)
{
    for (t_atom_long i = x->count - 1; i >= 0; --i) {
        const trigger_entry &e = x->entries[i];
        if (send_constant(e))
            continue;
        // A message with a selector has no number to convert, so int and float outlets send zero
        // whatever its arguments are. Symbol, list and #1 outlets pass on the selector with its
        // arguments.
        if (e.kind == k_int)
            outlet_int(e.out, 0);
        else if (e.kind == k_float)
            outlet_float(e.out, 0.);
        else
            outlet_anything(e.out, s, static_cast<short>(ac), av);
    }
}

// Input-dependent outlets send bang as the message bang.
void trigger_bang(t_trigger *x)
{
    // Going through trigger_anything means that int outlets answer a bang with 0 and float outlets
    // with 0., while the others send the message bang.
    trigger_anything(x, _sym_bang, 0, nullptr);
}

// The result may point into buf, so it must be used while the caller's buffer still exists. An
// index outside the entries gives bang.
const char *description(const t_trigger *x, long index, char *buf, size_t size)
{
    if (index < 0 || index >= x->count)
        return "bang";
    const trigger_entry &e = x->entries[index];
    switch (e.kind) {
    case k_input:
        return "anything";
    case k_const_int:
        snprintf_zero(buf, size, "%lld", e.value.l);
        return buf;
    case k_const_float:
        snprintf_zero(buf, size, "%f", e.value.f);
        return buf;
    case k_const_symbol:
        return e.value.s->s_name;
    case k_int:
        return "int";
    case k_float:
        return "float";
    case k_symbol:
        return "symbol";
    case k_list:
        return "list";
    default:
        return "bang";
    }
}

void trigger_assist(t_trigger *x, void *, long which, long index, char *text)
{
    if (which == kAssistInlet) {
        strncpy_zero(text, "Message to be Fanned to Multiple Outputs", kAssistSize);
        return;
    }
    char buf[64];
    // Numbers the outlets in firing order: with three outlets, index 2 on the right shows 1 and
    // index 0 on the left shows 3.
    snprintf_zero(text, kAssistSize, "Output Order %ld (%s)", static_cast<long>(x->count - index),
                  description(x, index, buf, sizeof buf));
}

}

extern "C" {

void trigger_initclass(void)
{
    // A second call returns here, so the class is registered once.
    if (s_trigger_class)
        return;
    t_class *c = class_new("trigger", fn_cast<method>(trigger_new), fn_cast<method>(entry_array_free),
                           sizeof(t_trigger), nullptr, ATOM_VARARGS, 0);
    if (!c)
        return;
    c->c_flags |= kClassFlagObjectValue;
    class_addmethod(c, fn_cast<method>(trigger_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(trigger_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(trigger_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(trigger_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(trigger_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(trigger_assist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    // Lets the box be made under the short name t as well.
    class_alias(c, gensym("t"));
    s_trigger_class = c;
}

}
