// "thispatcher": forwards its messages to the patcher that contains it, on
// the main thread, and carries the patcher's replies out of its outlets.
#include "objects/control/system/patcher_control.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/assist_text.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"
#include "zov/weakptr.h"

namespace {

struct t_thispatcher {
    t_object ob;
    t_object *patcher; // the patcher that contains it
    t_weakptr *patcherref; // the same, held weakly: an object a damaged old file
                           // never placed in a box outlives it
    void *left;        // window information
    void *right;       // the patcher's path
    short savewindow;
};

t_class *s_class = nullptr;
// The thispatcher whose message runs on this thread.
t_systhread_key s_current = 0;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *pound_q()
{
    static t_symbol *s = gensym("#Q");
    return s;
}

// The patcher while it lives, locked until release_patcher; else null.
t_object *lock_patcher(t_thispatcher *x)
{
    return x->patcherref ? weakptr_lock(x->patcherref) : nullptr;
}

void release_patcher(t_thispatcher *x)
{
    weakptr_unlock(x->patcherref);
}

t_thispatcher *current()
{
    return s_class ? static_cast<t_thispatcher *>(systhread_getspecific(s_current)) : nullptr;
}

void *thispatcher_new()
{
    auto *x = static_cast<t_thispatcher *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = static_cast<t_object *>(sym("#P")->s_thing);
    x->patcherref = x->patcher ? weakptr_new(x->patcher) : nullptr;
    // Ports are made right to left.
    x->right = outlet_new(x, nullptr);
    x->left = outlet_new(x, nullptr);
    pound_q()->s_thing = x;
    return x;
}

void thispatcher_free(t_thispatcher *x)
{
    if (pound_q()->s_thing == x)
        pound_q()->s_thing = nullptr;
    if (x->patcherref)
        object_free(x->patcherref);
    x->patcherref = nullptr;
}

// Runs on the main thread: the replies the patcher writes go out of this
// object's outlets, and a nested call restores the caller's object.
void thispatcher_call(t_thispatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    t_object *patcher = lock_patcher(x);
    if (!patcher)
        return;
    void *previous = systhread_getspecific(s_current);
    systhread_setspecific(s_current, x);
    t_symbol *selector = s == sym("bgcolor") ? sym("locked_bgcolor") : s;
    typedmess(patcher, selector, static_cast<short>(argc), argv);
    systhread_setspecific(s_current, previous);
    release_patcher(x);
}

void thispatcher_anything(t_thispatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    const auto n = static_cast<short>(argc);
    const method fn = fn_cast<method>(thispatcher_call);
    // While an old file builds the patcher, its window records apply in order.
    if (s == sym("window") && pound_q()->s_thing == x)
        defer_medium(x, fn, s, n, argv);
    else if (s == sym("window") || s == sym("replace") || s == sym("patcher") || s == sym("wclose"))
        defer_low(x, fn, s, n, argv);
    else
        defer_medium(x, fn, s, n, argv);
}

void thispatcher_savewindow(t_thispatcher *x, t_atom_long flag)
{
    x->savewindow = flag ? 1 : 0;
}

void thispatcher_end(t_thispatcher *x)
{
    if (pound_q()->s_thing == x)
        pound_q()->s_thing = nullptr;
}

void thispatcher_doactivetab(t_thispatcher *x, t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || !argv)
        return;
    t_object *p = lock_patcher(x);
    if (!p)
        return;
    t_object *owner = object_attr_getlong(p, sym("showontab")) == 2 ? object_attr_getobj(p, sym("toppatcher"))
                                                                    : object_attr_getobj(p, sym("parentpatcher"));
    if (!owner)
        owner = p;
    t_object *tab = nullptr;
    if (atom_gettype(argv) == ATOM_LONG)
        tab = static_cast<t_object *>(
            object_method(owner, sym("gettabpatcherbyindex"), reinterpret_cast<void *>(atom_getlong(argv))));
    else if (atom_gettype(argv) == ATOM_SYMBOL)
        tab = static_cast<t_object *>(object_method(owner, sym("gettabpatcherbyname"), atom_getsym(argv)));
    if (tab)
        if (t_object *view = jpatcher_getfirstview(tab))
            object_method(view, sym("showtab"));
    release_patcher(x);
}

void thispatcher_setactivetab(t_thispatcher *x, t_symbol *s, long argc, t_atom *argv)
{
    defer_medium(x, fn_cast<method>(thispatcher_doactivetab), s, static_cast<short>(argc), argv);
}

// Old-format save: replaying the records makes the object, gives the
// patcher its window state through "#Q", and ends the binding.
void thispatcher_save(t_thispatcher *x, t_binbuf *b)
{
    if (!b)
        return;
    binbuf_vinsert(b, "ss", sym("#N"), sym("thispatcher"));
    if (x->savewindow) {
        if (t_object *patcher = lock_patcher(x)) {
            object_method(patcher, sym("savewindow"), b, pound_q());
            release_patcher(x);
        }
        binbuf_vinsert(b, "ssl", pound_q(), sym("savewindow"), 1L);
    }
    binbuf_vinsert(b, "ss", pound_q(), sym("end"));
}

t_object *thispatcher_attr_target(t_thispatcher *x)
{
    t_object *patcher = lock_patcher(x);
    if (patcher)
        release_patcher(x);
    return patcher;
}

void thispatcher_assist(t_thispatcher *, void *, long kind, long index, char *dst)
{
    const char *text = kind != control_assist::kOutlet ? " Messages (write,dispose,etc.) to Send to Patcher"
                       : index == 0                   ? " Output From window info Messages"
                                                      : " Pathname If patcher Is a File";
    control_assist::write(dst, "%s", text);
}

void *outlet_of_current(bool left)
{
    t_thispatcher *x = current();
    return x ? (left ? x->left : x->right) : nullptr;
}

} // namespace

extern "C" {

void thispatcher_initclass(void)
{
    if (s_class)
        return;
    if (systhread_key_create(&s_current, nullptr) != 0)
        return;
    t_class *c = class_new("thispatcher", fn_cast<method>(thispatcher_new), fn_cast<method>(thispatcher_free),
                           sizeof(t_thispatcher), nullptr, 0);
    class_addmethod(c, fn_cast<method>(thispatcher_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(thispatcher_savewindow), "savewindow", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(thispatcher_end), "end", 0);
    class_addmethod(c, fn_cast<method>(thispatcher_setactivetab), "setactivetab", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(thispatcher_save), "save", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(thispatcher_attr_target), "attr_target", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(thispatcher_assist), "assist", ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
    s_class = c;
}

void *thispatcher_getoutlet1(void)
{
    return outlet_of_current(true);
}

void *thispatcher_getoutlet2(void)
{
    return outlet_of_current(false);
}

}
