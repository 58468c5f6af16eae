// Tracing shares the overdrive lock with the scheduler settings, so that the
// scheduler runs on the main thread while messages are traced.
#include "app/interface/trace_commands.h"

#include "app/interface/app_commands.h"
#include "app/object/zov_handlers.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/documents/patcher_hierarchy.h"
#include "zov/atom.h"
#include "zov/jmenu.h"
#include "zov/jwind.h"
#include "zov/kernel.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/wiretap.h"

#include <cstdint>

// The window list comes with the window service.
#pragma weak jwind_gettopwindow
#pragma weak jwind_getnext
#pragma weak jwind_getowner

namespace {

t_object *app()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// True when any of the editor bits is set in the target flags. The trace and debugger messages
// that test it do nothing otherwise.
bool editing()
{
    return zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR;
}

// A missing argument counts as 0, so a bare "traceenable" switches tracing off.
long first_long(long argc, t_atom *argv)
{
    return argc > 0 && argv ? static_cast<long>(atom_getlong(argv)) : 0;
}

// Front to back, until an owner answers non-zero.
template <typename F> void each_window_owner(F &&fn)
{
    // The window functions are weak: without the window service their addresses are null, and the
    // walk ends before it calls one.
    if (!jwind_gettopwindow || !jwind_getnext || !jwind_getowner)
        return;
    for (struct _jwind *w = jwind_gettopwindow(); w; w = jwind_getnext(w))
        if (t_object *owner = jwind_getowner(w))
            if (fn(owner))
                return;
}

void stopscheduler(t_object *, t_symbol *, long, t_atom *)
{
    sched_stop();
}

void resume(t_object *, t_symbol *, long, t_atom *)
{
    sched_restart();
}

long traceenable(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (editing())
        trace_enable(first_long(argc, argv));
    return 0;
}

void tracedisable(t_object *, t_symbol *, long, t_atom *)
{
    if (!editing())
        return;
    // The walk ends at the first owner whose jpatcher_enabletracing answers non-zero, so the
    // owners behind it are not asked.
    each_window_owner([](t_object *owner) { return jpatcher_enabletracing(owner, 0) != 0; });
}

// The step is a template argument, so each debugger command gets a function of its own with the
// signature that list messages need, and all share the editor test.
template <void (*step)()> void debugger(t_object *, t_symbol *, long, t_atom *)
{
    if (editing())
        step();
}

void debugger_continue()
{
    msg_debug_continue();
}

void traceautostep(t_object *x, long on)
{
    if (!editing())
        return;
    // The setting travels as a number inside a pointer argument; it is never an address.
    msg_debug_setautostep(reinterpret_cast<void *>(static_cast<intptr_t>(on)));
    t_atom a;
    atom_setlong(&a, on);
    // The check mark is set later through the low-priority queue, by zov_updateautostep, which
    // reads the new state from this one atom.
    defer_low(x, fn_cast<method>(zov_updateautostep), nullptr, 1, &a);
}

// Needs no editor as target, unlike tracedisable, and asks the owners by message; it too stops at
// the first non-zero answer.
void disablealldebugging(t_object *, long)
{
    each_window_owner([](t_object *owner) {
        return reinterpret_cast<intptr_t>(object_method(owner, gensym("enabletracing"))) != 0;
    });
}

} // namespace

extern "C" {

// From 0, two switch-ons take the lock once and count to 2. The first switch-off then just lowers
// the count to 1; the second gives the lock back and leaves 0, or 1 inside a trace loop.
void trace_enable(long flag)
{
    t_object *x = app();
    const long count = g_zov_trace.load();
    if (flag) {
        if (count <= 0)
            zov_lockoverdrive(x, 0);
        // A count below zero is treated as 0, so that a switch-on always leaves at least 1.
        g_zov_trace.store((count > 0 ? count : 0) + 1);
    } else if (count == 1) {
        // A debugger that can step is told to continue before the lock is given back.
        if (msg_debug_canstep())
            msg_debug_autocontinue();
        zov_unlockoverdrive(x, 0);
        g_zov_trace.store(msg_debug_intraceloop() ? 1 : 0);
    } else if (count >= 2) {
        g_zov_trace.store(count - 1);
    } else if (!msg_debug_intraceloop()) {
        // Reached with a count of 0 or less: a negative value is brought back to 0 and no lock is
        // touched.
        g_zov_trace.store(0);
    }
    wiretap_redraw();
}

void zov_updateautostep(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (argc > 0 && argv)
        jmenu_command_setstate(gensym("traceautostep"), atom_getlong(argv));
}

}

void interface_addtracecommands(t_class *c)
{
    // The registration fixes the signature: handlers added as list messages take symbol, count and
    // atoms, while the two ATOM_LONG methods below take a plain long. A handler with the wrong
    // shape would still compile, because fn_cast hides its type.
    interface_addlistmessages(c, fn_cast<method>(stopscheduler), {"stopscheduler"});
    interface_addlistmessages(c, fn_cast<method>(resume), {"resume"});
    interface_addlistmessages(c, fn_cast<method>(traceenable), {"traceenable"});
    interface_addlistmessages(c, fn_cast<method>(tracedisable), {"tracedisable"});
    interface_addlistmessages(c, fn_cast<method>(debugger<msg_debug_step>), {"tracestep"});
    interface_addlistmessages(c, fn_cast<method>(debugger<debugger_continue>), {"tracecontinue"});
    interface_addlistmessages(c, fn_cast<method>(debugger<msg_debug_abort>), {"traceabort"});
    interface_addlistmessages(c, fn_cast<method>(debugger<msg_debug_pause>), {"tracepause"});
    class_addmethod(c, fn_cast<method>(traceautostep), "traceautostep", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(disablealldebugging), "disablealldebugging", ATOM_LONG, 0);
}
