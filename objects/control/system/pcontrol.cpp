// "pcontrol": opens, closes, enables or disables the subpatchers connected
// to its outlet and loads patcher files by name. Every action runs later on
// the main thread, so a patcher is never rebuilt inside its caller's stack.
#include "objects/control/system/patcher_control.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "objects/control/common/assist_text.h"
#include "zov/outlet_atoms.h"
#include "zov/loader.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/sched.h"
#include "zov/symbol.h"

namespace {

struct t_pcontrol {
    t_object ob;
    void *outlet;
    t_object *patcher; // the patcher that contains it
};

t_class *s_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

void *pcontrol_new()
{
    auto *x = static_cast<t_pcontrol *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->outlet = outlet_new(x, nullptr);
    x->patcher = static_cast<t_object *>(sym("#P")->s_thing);
    return x;
}

// Calls the selector on each object behind the outlet whose class is the
// class of the pcontrol's own patcher: subpatchers react, other boxes do
// not. Without atoms it is outlet_msg's direct call; "setrock" takes its
// two integers as atoms, which outlet_msg's two pointers cannot carry, so
// that call is typed.
void call_connected(t_pcontrol *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!x->patcher)
        return;
    t_symbol *classname = object_classname(x->patcher);
    if (argc == 0) {
        outlet_msg(x->outlet, classname, s, nullptr, nullptr);
        return;
    }
    t_outlet *o = outlet_cast(x->outlet);
    for (t_dll *c = o ? o->o_connections : nullptr; c;) {
        t_dll *next = c->d_next;
        void *target = c->d_x1;
        if (target && inlet_isinlet(target)) {
            t_object *owner = static_cast<t_inlet *>(target)->i_owner;
            if (object_valid(owner) && object_classname(owner) == classname)
                object_method_typed(owner, s, argc, argv, nullptr);
        }
        c = next;
    }
}

void deferred_call(t_pcontrol *x, t_symbol *s, long argc, t_atom *argv)
{
    call_connected(x, s, argc, argv);
}

void pcontrol_enable(t_pcontrol *x, t_atom_long on, t_atom_long nested)
{
    t_atom av[2];
    atom_setlong(av, on);
    atom_setlong(av + 1, nested);
    defer_low(x, fn_cast<method>(deferred_call), sym("setrock"), 2, av);
}

void pcontrol_open(t_pcontrol *x)
{
    defer_low(x, fn_cast<method>(deferred_call), sym("dblclick"), 0, nullptr);
}

void pcontrol_close(t_pcontrol *x)
{
    defer_low(x, fn_cast<method>(deferred_call), sym("wclose"), 0, nullptr);
}

// The visible and unique flags of each load message.
struct load_kind {
    const char *name;
    long visible;
    long unique;
};

constexpr load_kind kLoads[] = {
    {"load", 1, 0},
    {"shroud", 0, 0},
    {"loadunique", 1, 1},
    {"shroudunique", 0, 1},
};

void deferred_load(t_pcontrol *, t_symbol *s, long argc, t_atom *argv)
{
    for (const load_kind &k : kLoads)
        if (s == sym(k.name))
            nameload_unique(atom_getsym(argv)->s_name, argc - 1, argv + 1, k.visible, k.unique);
}

void pcontrol_load(t_pcontrol *x, t_symbol *s, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    defer_low(x, fn_cast<method>(deferred_load), s, static_cast<short>(argc), argv);
}

void deferred_help(t_pcontrol *, t_symbol *, long argc, t_atom *argv)
{
    if (argc > 0)
        classname_openhelp(atom_getsym(argv)->s_name);
}

void pcontrol_help(t_pcontrol *x, t_symbol *name)
{
    t_atom a;
    atom_setsym(&a, name);
    defer_low(x, fn_cast<method>(deferred_help), sym("help"), 1, &a);
}

void pcontrol_assist(t_pcontrol *, void *, long kind, long, char *dst)
{
    control_assist::write(dst, "%s",
                          kind == control_assist::kOutlet ? " Connect to Inlet of Patcher to be Controlled"
                                                          : " Control Message to Send to Patcher Window");
}

} // namespace

extern "C" {

void pcontrol_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("pcontrol", fn_cast<method>(pcontrol_new), nullptr, sizeof(t_pcontrol), nullptr, 0);
    class_addmethod(c, fn_cast<method>(pcontrol_enable), "enable", ATOM_LONG, ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(pcontrol_open), "open", 0);
    class_addmethod(c, fn_cast<method>(pcontrol_close), "close", 0);
    for (const load_kind &k : kLoads)
        class_addmethod(c, fn_cast<method>(pcontrol_load), k.name, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pcontrol_help), "help", ATOM_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(pcontrol_assist), "assist", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

}
