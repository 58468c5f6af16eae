// "pvar": a box that stands for the box of the same patcher with a given
// scripting name. Messages to it go to that box's object, and that object's
// outlets also leave the pvar's outlets, without patch cords.
#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/post.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>

namespace {

// Passes incoming messages to the object of the box found by scripting name in the owning patcher,
// and links that object's outlets to its own. Messages look the name up anew through named_object,
// while outlet links are held in target and linked until pvar_disconnect drops them. Linking
// happens at creation, on setname, at loadbang while pending is set, or when the patcher reports
// that the name was set. linked and own hold count slots, and a null linked slot means that outlet
// has no source.
struct t_pvar {
    t_object ob;
    t_symbol *name;    // the empty symbol when none
    void **linked;     // the target's outlet linked to each own outlet, or null
    t_object *target;
    t_atom_long count; // own outlets
    void **own;        // own outlets, index 0 leftmost
    char pending;      // connect at "loadbang"
    t_object *patcher;
};

constexpr size_t kAssistLimit = 500;

t_class *s_pvar_class = nullptr;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool named(t_pvar *x)
{
    return x->name && x->name->s_name[0];
}

// The named box's object, when it exists and is not the pvar itself.
t_object *named_object(t_pvar *x)
{
    if (!named(x) || !x->patcher)
        return nullptr;
    t_object *box = jpatcher_getnamedbox(x->patcher, x->name);
    t_object *o = box ? zovcore_jbox_get_object(box) : nullptr;
    // Without the test against x->ob, a pvar whose own box carried the name would forward a
    // message to itself without end.
    return o && o != &x->ob ? o : nullptr;
}

// Connections followed on the console while the user has debug output on.
void trace(t_pvar *x, const char *fmt)
{
    if (g_zov_debug.load(std::memory_order_relaxed))
        post(fmt, x->name ? x->name->s_name : "");
}

void pvar_disconnect(t_pvar *x)
{
    if (!x->target)
        return;
    trace(x, "disconnect %s");
    // Outlets of a target that is no longer valid are not touched; the links are then just
    // forgotten by the loop below.
    if (object_valid(x->target)) {
        object_detach_byptr(x, x->target);
        for (t_atom_long i = 0; i < x->count; ++i)
            if (x->linked[i])
                outlet_rm(x->linked[i], x->own[i]);
    }
    for (t_atom_long i = 0; i < x->count; ++i)
        x->linked[i] = nullptr;
    x->target = nullptr;
}

// Replaces whatever link existed. Pairs are made up to the smaller count: with 4 own outlets and a
// target with 2, linked[0] and linked[1] can be filled while linked[2] and linked[3] stay null.
void pvar_connect(t_pvar *x, t_object *target)
{
    pvar_disconnect(x);
    trace(x, "pvar_connect %s");
    x->target = target;
    object_attach_byptr_register(x, target, _sym_box);
    long n = outlet_count(target);
    for (t_atom_long i = 0; i < x->count && i < n; ++i) {
        void *o = outlet_nth(target, static_cast<long>(i));
        // A link is recorded once outlet_add reports 0, so pvar_disconnect removes just the links
        // that were made.
        if (o && outlet_add(o, x->own[i]) == 0)
            x->linked[i] = o;
    }
    x->pending = 0;
}

void pvar_forward(t_pvar *x, t_symbol *s, long argc, t_atom *argv)
{
    if (t_object *o = named_object(x))
        typedmess(o, s, static_cast<short>(argc), argv);
}

void pvar_int(t_pvar *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    pvar_forward(x, _sym_int, 1, &a);
}

void pvar_float(t_pvar *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    pvar_forward(x, _sym_float, 1, &a);
}

void pvar_bang(t_pvar *x)
{
    pvar_forward(x, _sym_bang, 0, nullptr);
}

void pvar_list(t_pvar *x, t_symbol *, long argc, t_atom *argv)
{
    pvar_forward(x, _sym_list, argc, argv);
}

void pvar_anything(t_pvar *x, t_symbol *s, long argc, t_atom *argv)
{
    pvar_forward(x, s, argc, argv);
}

void pvar_setname(t_pvar *x, t_symbol *name)
{
    if (!name)
        name = sym("");
    if (name == x->name)
        return;
    // named_object reads x->name, so this test has to come before the name is replaced.
    if (x->target && named_object(x) == x->target)
        pvar_disconnect(x);
    x->name = name;
    if (t_object *o = named_object(x))
        pvar_connect(x, o);
}

// Picks up a box that did not exist yet when pvar_new looked for it. If it is still missing,
// pending stays set and a later loadbang tries again.
void pvar_loadbang(t_pvar *x)
{
    trace(x, "pvar_loadbang %s");
    if (!x->pending)
        return;
    if (t_object *o = named_object(x))
        pvar_connect(x, o);
}

void *pvar_notify(t_pvar *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free) {
        if (sender == x->target) {
            pvar_disconnect(x);
        } else {
            object_detach_byptr(x, sender);
            if (sender == x->patcher)
                x->patcher = nullptr;
        }
        return nullptr;
    }
    // Notices about other names end here; the varname messages carry the name concerned in data.
    if (sender != x->patcher || !named(x) || static_cast<t_symbol *>(data) != x->name)
        return nullptr;
    if (msg == sym("varname_set")) {
        if (t_object *o = named_object(x))
            pvar_connect(x, o);
    } else if (msg == sym("varname_unset")) {
        pvar_disconnect(x);
    }
    return nullptr;
}

// Inlet help for m equal to 1, outlet help otherwise. The range test on a guards linked[a]; the
// text counts outlets from 1, so a of 0 reads as output 1.
void pvar_assist(t_pvar *x, void *, long m, long a, char *s)
{
    const char *name = x->name ? x->name->s_name : "";
    const char *state = named_object(x) ? "Connected" : "Disconnected";
    if (m == 1) {
        std::snprintf(s, kAssistLimit, "Messages for Object %s (%s)", name, state);
    } else if (a >= 0 && a < x->count) {
        std::snprintf(s, kAssistLimit, "Object %s (%s) output %ld (%s)", name, state, a + 1,
                      x->linked[a] ? "In Use" : "Not In Use");
    }
}

// Arguments are an optional name and then an optional outlet count: "foo 3" gives the name foo and
// 3 outlets, "3" alone gives 3 outlets and no name, "foo" alone gives 1 outlet.
void *pvar_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_pvar *>(object_alloc(s_pvar_class));
    if (!x)
        return nullptr;
    x->name = sym("");
    t_atom_long count = 1;
    long i = 0;
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL)
        x->name = atom_getsym(argv + i++);
    if (i < argc && (atom_gettype(argv + i) == ATOM_LONG || atom_gettype(argv + i) == ATOM_FLOAT))
        count = atom_getlong(argv + i);
    if (count < 0) {
        object_error(&x->ob, "pvar: bad outlet count argument");
        count = 0;
    }
    x->patcher = static_cast<t_object *>(sym("#P")->s_thing);
    if (x->patcher)
        object_attach_byptr(x, x->patcher);
    if (count > 0) {
        x->linked = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(count) * sizeof(void *)));
        x->own = static_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>(count) * sizeof(void *)));
        // count is set after both arrays exist, so pvar_free, run by object_free here, does not
        // walk an array that was not allocated.
        if (!x->linked || !x->own) {
            object_free(x);
            return nullptr;
        }
        x->count = count;
        // Outlets are made right to left: each new one becomes the leftmost.
        for (t_atom_long k = count - 1; k >= 0; --k)
            x->own[k] = outlet_new(x, nullptr);
    }
    if (t_object *o = named_object(x))
        pvar_connect(x, o);
    else
        x->pending = 1;
    return x;
}

// The links must go before the arrays are freed, since pvar_disconnect reads linked and own.
void pvar_free(t_pvar *x)
{
    if (x->count > 0 || x->target)
        pvar_disconnect(x);
    sysmem_freeptr(x->linked);
    sysmem_freeptr(x->own);
    if (x->patcher && object_valid(x->patcher))
        object_detach_byptr(x, x->patcher);
}

}

extern "C" {

void pvar_initclass(void)
{
    if (s_pvar_class)
        return;
    t_class *c = class_new("pvar", fn_cast<method>(pvar_new), fn_cast<method>(pvar_free), sizeof(t_pvar), nullptr,
                           ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pvar_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(pvar_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(pvar_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(pvar_list), "list", ATOM_VARARGS, 0);
    // Selectors without a method of their own arrive here and go on unchanged. Those with one,
    // such as setname and loadbang, act on the pvar and do not reach the target.
    class_addmethod(c, fn_cast<method>(pvar_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pvar_anything), "preset", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(pvar_setname), "setname", ATOM_DEFAULT_SYMBOL, 0);
    class_addmethod(c, fn_cast<method>(pvar_loadbang), "loadbang", 0);
    class_addmethod(c, fn_cast<method>(pvar_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(pvar_assist), "assist", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_pvar_class = c;
}

}
