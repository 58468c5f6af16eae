// Deferral of messages to the main thread: through a qelem on the main-thread
// queue (back or front), the idle queue, or the display-rate queue.
#include "core/sched/timing/defer.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sysqelem.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <mutex>

namespace {

// The deferred-message record: a compact object that frees itself once its
// message has run or was discarded.
struct defer_record {
    struct messlist *d_messlist;
    t_ptr_uint d_magic;
    void *d_ob;
    t_symbol *d_sym;
    method d_fn;
    short d_argc;
    t_atom *d_argv;  // a memory block holding the copy; null for no atoms
    void *d_qelem;   // a qelem, or a display-queue element
    short d_idle;    // 1 while the qelem sits on the idle queue
};

using deferred_fn = void *(*)(void *, t_symbol *, long, t_atom *);

t_class *s_defer_class = nullptr;
std::once_flag s_defer_once;
t_symbol *s_idlepriority, *s_nobox, *s_sysqelem, *s_setowner, *s_set;

void defer_setup()
{
    s_idlepriority = gensym("idlepriority");
    s_nobox = gensym("nobox");
    s_sysqelem = gensym("sysqelem");
    s_setowner = gensym("setowner");
    s_set = gensym("set");
    t_class *c = class_new("defer", nullptr, fn_cast<method>(defer_free), sizeof(defer_record), nullptr, 0);
    if (c)
        c->c_small = 1;
    s_defer_class = c;
    qelem_setdeferfree(fn_cast<method>(defer_free));
}

void ensure_setup()
{
    std::call_once(s_defer_once, defer_setup);
}

// The record with its atom copy; null when memory ran short.
defer_record *record_new(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv)
{
    ensure_setup();
    auto *r = static_cast<defer_record *>(object_alloc(s_defer_class));
    if (!r)
        return nullptr;
    if (argc > 0 && argv) {
        r->d_argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(argc) * sizeof(t_atom)));
        if (!r->d_argv) {
            object_free(r);
            return nullptr;
        }
        sysmem_copyptr(argv, r->d_argv, static_cast<t_ptr_size>(argc) * sizeof(t_atom));
        r->d_argc = argc;
    }
    r->d_ob = ob;
    r->d_sym = sym;
    r->d_fn = fn;
    return r;
}

// A qelem running the record; the record is freed when none can be had.
t_qelem *record_qelem(defer_record *r)
{
    auto *q = qelem_new(r, fn_cast<method>(defer_exec));
    if (!q) {
        object_free(r);
        return nullptr;
    }
    r->d_qelem = q;
    return q;
}

bool is_sysqelem(void *element)
{
    t_class *c = sysqelem_class();
    return c && object_class(element) == c;
}

void call(void *ob, method fn, t_symbol *sym, long argc, t_atom *argv)
{
    fn_cast<deferred_fn>(fn)(ob, sym, argc, argc > 0 ? argv : nullptr);
}

} // namespace

extern "C" {

void defer_init(void)
{
    ensure_setup();
}

void defer_free(void *record)
{
    auto *r = static_cast<defer_record *>(record);
    if (r->d_argv) {
        sysmem_freeptr(r->d_argv);
        r->d_argv = nullptr;
    }
    void *element = r->d_qelem;
    r->d_qelem = nullptr;
    if (!element)
        return;
    if (is_sysqelem(element))
        object_free(element);
    else if (r->d_idle)
        qelem_idlefree(static_cast<t_qelem *>(element));
    else
        qelem_free(static_cast<t_qelem *>(element));
}

void defer_exec(void *record)
{
    auto *r = static_cast<defer_record *>(record);
    if (r->d_fn && (!r->d_ob || object_valid(r->d_ob))) {
        // The queue service named the record; the event concerns the receiver.
        if (t_eventcontext *ec = eventcontext_get(); ec && ec->ec_object == record)
            ec->ec_object = static_cast<t_object *>(r->d_ob);
        call(r->d_ob, r->d_fn, r->d_sym, r->d_argc, r->d_argv);
    }
    object_free(r);
}

void *defer(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv)
{
    if (systhread_ismainthread()) {
        if (fn)
            call(ob, fn, sym, argc, argv);
        return nullptr;
    }
    return defer_low(ob, fn, sym, argc, argv);
}

void *defer_medium(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv)
{
    return defer(ob, fn, sym, argc, argv);
}

void *defer_low(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv)
{
    defer_record *r = record_new(ob, fn, sym, argc, argv);
    if (!r)
        return nullptr;
    t_qelem *q = record_qelem(r);
    if (!q)
        return nullptr;
    if (sym != s_idlepriority) {
        r->d_idle = 0;
        qelem_setowner(q, static_cast<t_object *>(ob));
    }
    qelem_set(q);
    return r;
}

void *defer_front(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv)
{
    defer_record *r = record_new(ob, fn, sym, argc, argv);
    if (!r)
        return nullptr;
    t_qelem *q = record_qelem(r);
    if (!q)
        return nullptr;
    if (sym == s_idlepriority) {
        r->d_idle = 1;
        qelem_idlefront(q);
    } else {
        qelem_setowner(q, static_cast<t_object *>(ob));
        r->d_idle = 0;
        qelem_front(q);
    }
    return r;
}

void *defer_sys_low(void *ob, method fn, t_symbol *sym, short argc, t_atom *argv)
{
    defer_record *r = record_new(ob, fn, sym, argc, argv);
    if (!r)
        return nullptr;
    void *element = object_new_imp(s_nobox, s_sysqelem, r, reinterpret_cast<void *>(defer_exec), nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!element) {
        object_free(r);
        return nullptr;
    }
    r->d_qelem = element;
    if (sym != s_idlepriority) {
        r->d_idle = 0;
        // The element class has no "setowner": the message stays untied to
        // the receiver, which is what display-queue callers rely on.
        object_method_imp(element, s_setowner, ob, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    object_method_imp(element, s_set, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return r;
}

}
