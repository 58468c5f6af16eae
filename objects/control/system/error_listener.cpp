/*
 * Passes error rows on to subscribed objects and makes one kind of subscriber, a box that repeats
 * what it hears. A row enters through error_dispatch, is split into atoms and is sent as "error"
 * to the members of one process-wide list; the box's own handler then forwards the atoms to its
 * outlet. The list holds bare references, so a subscriber has to leave it before its memory goes,
 * which the box does in its free routine.
 */
#include "objects/control/system/error_listener.h"

#include "objects/control/common/control_common.h"

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/zstring.h"

#include <climits>
#include <mutex>

namespace {

constexpr size_t kNameSize = 512; // "name:" holds at most 511 characters

struct t_error {
    t_object ob;
    // 0 or 1, in step with whether the object is on the list.
    t_atom_long listening;
};

t_class *s_error_class;
t_linklist *s_listeners;
std::once_flag s_listeners_once;

// Made on first use and kept to the end of the process; it never frees its
// members, and walks survive a member leaving during them.
t_linklist *listeners()
{
    // Several threads may subscribe at the same time, and call_once lets one of them build the
    // list. If linklist_new fails, the pointer stays null and later calls don't try again.
    std::call_once(s_listeners_once, [] {
        s_listeners = linklist_new();
        if (s_listeners)
            linklist_flags(s_listeners, CONTAINER_FLAG_REF);
    });
    return s_listeners;
}

// linklist_funall hands its callback a single argument, so count and atoms travel together.
struct dispatch_arg {
    long ac;
    t_atom *av;
};

void *tell_listener(t_object *listener, dispatch_arg *arg)
{
    t_atom rv;
    object_method_typed(listener, gensym("error"), arg->ac, arg->av, &rv);
    return nullptr;
}

void error_listen(t_error *x, t_atom_long on)
{
    // Any nonzero number means on. After 1, a 5 also gives flag 1 and returns early; otherwise the
    // object would be appended twice and hear each row twice.
    const t_atom_long flag = on ? 1 : 0;
    if (flag == x->listening)
        return;
    x->listening = flag;
    if (flag)
        error_subscribe(&x->ob);
    else
        error_unsubscribe(&x->ob);
}

void *error_new(t_atom_long on)
{
    auto *x = static_cast<t_error *>(object_alloc(s_error_class));
    if (!x)
        return nullptr;
    // The outlet must exist before the object subscribes, because a row can arrive as soon as it
    // is on the list.
    outlet_new(x, nullptr);
    error_listen(x, on);
    return x;
}

void error_free(t_error *x)
{
    error_listen(x, 0);
}

void error_float(t_error *x, double f)
{
    error_listen(x, control_trunc(f));
}

void error_error(t_error *x, t_symbol *s, long ac, t_atom *av)
{
    // The outlet call takes a short count, so 40000 atoms are cut to the first 32767 rather than
    // wrapping to a negative number.
    outlet_anything(outlet_nth(x, 0), s, static_cast<short>(ac > SHRT_MAX ? SHRT_MAX : ac), av);
}

void error_assist(t_error *, void *, long which, long, char *text)
{
    strncpy_zero(text, which == kAssistInlet ? " 1 Turns Error Listening On, 0 Turns It Off" : " Error Message Output",
                 kAssistSize);
}

}

extern "C" {

void error_initclass(void)
{
    if (s_error_class)
        return;
    t_class *c = class_new("error", fn_cast<method>(error_new), fn_cast<method>(error_free), sizeof(t_error),
                           nullptr, ATOM_DEFAULT_LONG, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(error_listen), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(error_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(error_error), "error", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(error_assist), "assist", ATOM_PRIVATE, 0);
    class_register(gensym("box"), c);
    s_error_class = c;
}

void error_subscribe(t_object *x)
{
    if (t_linklist *list = listeners(); list && x)
        linklist_append(list, x);
}

void error_unsubscribe(t_object *x)
{
    // Reads the pointer directly, so leaving never creates the list. The object is taken out
    // without being freed.
    if (s_listeners && x)
        linklist_chuckobject(s_listeners, x);
}

void error_dispatch(t_object *x, const char *name, const char *text)
{
    // With nobody listening, a row costs no parsing and no allocation.
    if (!s_listeners || linklist_getsize(s_listeners) == 0)
        return;
    const long words = text ? text_toatomcount(text) : 0;
    // Slots taken by the poster's name. A poster and three words give a total of 4 with the words
    // starting at av[1]; no poster and no words give 0, and nothing is sent.
    const long first = x ? 1 : 0;
    const long total = (words > SHRT_MAX ? SHRT_MAX : words) + first;
    if (total == 0)
        return;
    auto *av = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_atom) * total)));
    if (!av)
        return;
    if (x) {
        // 510 name characters, the colon and the terminating zero fill the 512 bytes exactly.
        char label[kNameSize];
        // A long name is cut, not its colon.
        snprintf_zero(label, sizeof label, "%.510s:", name ? name : "");
        atom_setsym(&av[0], gensym(label));
    }
    short parsed = 0;
    if (words > 0)
        text_toatoms(text, &parsed, av + first);
    // Counts the atoms the parser reported, which may differ from the estimate used for the
    // allocation.
    dispatch_arg arg{first + parsed, av};
    linklist_funall(s_listeners, fn_cast<method>(tell_listener), &arg);
    // The listeners share this one array during the walk, so it can go only afterwards; a listener
    // that wants the atoms later has to copy them.
    sysmem_freeptr(av);
}

void post_dispatch(t_object *, const char *, const char *) {}

}
