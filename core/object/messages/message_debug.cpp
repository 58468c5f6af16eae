// The message debugger: stops a traced send before its patch cord, runs the
// application's event loop re-entrantly until it is told to go on, and
// steps, continues, aborts or steps by itself.
#include "core/object/messages/msg_stack.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "core/object/messages/outlet_send.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_triggers.h"
#include "core/sched/timing/scheduler.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/eventcontext.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/systhread.h"
#include "zov/systime.h"

extern "C" {

// Nonzero while tracing is on. message_debug_pop_outlet clears it when a stack empties after
// msg_debug_autocontinue.
std::atomic<long> g_zov_trace{0};
extern std::atomic<long> g_zov_trace_direct ZOV_DIRECT_ALIAS(g_zov_trace);
// Set by an abort, a freed or removed cord, or quitting. It stays set until
// message_debug_pop_outlet finds the stack empty, so the abort covers the sends still in progress
// and not just the innermost one.
std::atomic<long> s_msg_debug_wantabort{0};
// The newest stop stands at index 0. The list holds references, and msg_stack_traceloop frees the
// entries.
linklist *s_traceloop_list = nullptr;
// Milliseconds a stop waits before stepping by itself, unless its line gives a "pulsationtime".
t_atom_long g_msg_debug_autostepinterval = 2000;
// A one-shot request: message_debug_should_break clears it when it turns it into a stop.
long s_msg_debug_wantspause = 0;
long s_msg_debug_autostep = 0;
long g_zov_quit = 0;

}

namespace {

t_class *s_traceloop_class = nullptr;

t_symbol *sym(const char *name)
{
    return gensym(name);
}

double now_ms()
{
    return static_cast<double>(systime_ms());
}

// Returns null for a name bound to nothing or to an object that is no longer valid, so callers
// need one test.
t_object *bound(const char *name)
{
    auto *x = static_cast<t_object *>(sym(name)->s_thing);
    return x && object_valid(x) ? x : nullptr;
}

// The object bound to "zovapplication" runs the event loop until "quit".
void run_loop_send(const char *what)
{
    if (t_object *loop = bound("zovapplication"))
        // A zero flag: "quit" ends the nested loop and never the application.
        object_method(loop, sym(what), nullptr);
}

// Here how is 0 when a stop ends or a paused one continues, 1 for a waiting stop, 2 for one that
// moves on by itself and 3 for a suspended one.
void pulsate(t_object *line, long how)
{
    if (line && object_getmethod(line, sym("pulsate")))
        object_method(line, sym("pulsate"), reinterpret_cast<void *>(static_cast<t_ptr_int>(how)));
}

t_traceloop *newest()
{
    return s_traceloop_list ? static_cast<t_traceloop *>(linklist_getindex(s_traceloop_list, 0)) : nullptr;
}

t_traceloop *oldest()
{
    t_atom_long n = s_traceloop_list ? linklist_getsize(s_traceloop_list) : 0;
    return n ? static_cast<t_traceloop *>(linklist_getindex(s_traceloop_list, n - 1)) : nullptr;
}

long pulse_of(const t_traceloop *x)
{
    return x->t_mode == 1 ? 2 : 1;
}

// A suspended stop takes up again where it was, or runs on when its
// event is to run without stops.
void resume(t_traceloop *x)
{
    // With s_autocontinue set the stop is not shown again; its loop is told to quit instead.
    if (x->t_stack && x->t_stack->s_autocontinue) {
        msg_debug_continue();
        return;
    }
    pulsate(x->t_line, pulse_of(x));
    // t_remaining was saved by traceloop_suspend. With 800 ms left at suspension and a resume at
    // 9000, the new deadline is 9800.
    x->t_deadline = now_ms() + x->t_remaining;
    x->t_suspended = 0;
}

void forget_line(t_traceloop *x)
{
    if (x->t_line)
        object_detach_byptr(x, x->t_line);
    x->t_line = nullptr;
}

void traceloop_free(t_traceloop *x)
{
    // Taken out of the list first, so that oldest() below cannot return the stop being freed.
    if (s_traceloop_list)
        linklist_chuckobject(s_traceloop_list, x);
    if (x->t_qelem)
        object_free(x->t_qelem);
    x->t_qelem = nullptr;
    forget_line(x);
    t_traceloop *old = oldest();
    // A suspended stop of another event is woken here. One of the same event stays suspended until
    // its own loop returns in msg_stack_traceloop.
    if (x->t_otherevent && old && old->t_suspended)
        resume(old);
}

void *traceloop_notify(t_traceloop *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // The cord of this stop is being deleted. The send is aborted and the pointer dropped, so that
    // forget_line later does not detach from a freed line.
    if (msg == sym("free") && sender && sender == x->t_line) {
        s_msg_debug_wantabort.store(1);
        x->t_line = nullptr;
    }
    return nullptr;
}

t_traceloop *traceloop_new(t_msg_stack *stack)
{
    auto *x = static_cast<t_traceloop *>(object_alloc(s_traceloop_class));
    if (!x)
        return nullptr;
    // The qelem calls msg_debug_pollautostep with this stop; traceloop_add starts it.
    x->t_qelem = static_cast<t_object *>(sysqelem_new(x, fn_cast<method>(msg_debug_pollautostep), nullptr, nullptr));
    x->t_stack = stack;
    x->t_src = stack->s_top ? stack->s_top->n_src : nullptr;
    x->t_deadline = now_ms() + static_cast<double>(g_msg_debug_autostepinterval);
    x->t_evnum = evnum_get();
    t_traceloop *old = oldest();
    // Must run before x enters the list, since oldest() would otherwise find x itself when no
    // other stop exists.
    x->t_otherevent = old && old->t_evnum != x->t_evnum;
    return x;
}

void traceloop_suspend(t_traceloop *x)
{
    pulsate(x->t_line, 3);
    x->t_suspended = 1;
    // Keeps the time still to wait, e.g. deadline 5000 suspended at 4200 leaves 800, so time spent
    // in a nested stop does not count.
    x->t_remaining = x->t_deadline - now_ms();
}

t_traceloop *traceloop_add(t_msg_stack *stack)
{
    // Without a patch cord to show there is no stop, and the send simply goes on.
    if (!stack->s_top || !msg_stack_getline(stack->s_top))
        return nullptr;
    t_traceloop *x = traceloop_new(stack);
    if (!x)
        return nullptr;
    // The stops already in the list are suspended before the new one goes in, which leaves the
    // newest as the one that runs.
    linklist_funall(s_traceloop_list, fn_cast<method>(+[](t_traceloop *t, void *) -> void * {
                        traceloop_suspend(t);
                        return nullptr;
                    }),
                    nullptr);
    linklist_insertindex(s_traceloop_list, x, 0);
    if (x->t_qelem)
        object_method(x->t_qelem, sym("set"));
    return x;
}

// Whether the calling thread counts as the main thread for the debugger:
// every thread does while overdrive is off and every scheduler follows the
// global one.
bool counts_as_main_thread()
{
    if (!g_zov_preempt) {
        // The count goes up by one when s_scheduler_mainthread is null. Example: a count of 3 with
        // it set matches when exactly one scheduler is chained, as 1 + 2 = 3.
        long count = s_scheduler_count.load(std::memory_order_relaxed) + (s_scheduler_mainthread ? 0 : 1);
        if (count == s_schedulers_chained_to_global.load(std::memory_order_relaxed) + 2)
            return true;
    }
    return systhread_ismainthread() != 0;
}

// Ends the nested loop and leaves t_step behind, which msg_stack_traceloop reads after the loop to
// make the next send stop too.
void ask_to_go_on(t_traceloop *stop)
{
    run_loop_send("quit");
    stop->t_step = 1;
}

} // namespace

void message_debug_initclass()
{
    t_class *c = class_new("traceloop", nullptr, fn_cast<method>(traceloop_free), sizeof(t_traceloop), nullptr, 0);
    class_addmethod(c, fn_cast<method>(traceloop_notify), "notify", ATOM_PRIVATE, 0);
    class_register(sym("nobox"), c);
    s_traceloop_class = c;
    s_traceloop_list = linklist_new();
    // References only: the list must not free a stop, because msg_stack_traceloop still uses it
    // after its loop ends.
    linklist_flags(s_traceloop_list, CONTAINER_FLAG_REF);
}

extern "C" {

t_atom_long evnum_get(void)
{
    t_eventcontext *ec = eventcontext_get();
    // 0 stands for no event context, so stops made outside of one compare as the same event.
    return ec ? ec->ec_id : 0;
}

long message_debug_should_break(t_msg_stack *stack, t_msg_stack_node *node, t_dll *connection, char *mode)
{
    if (!stack || !node || !node->n_dst)
        return 0;
    t_object *patcher = msg_stack_patcher_of(node->n_dst);
    if (!patcher)
        return 0;
    // Bit 2 of the connection's flags marks a breakpoint; the flags come from outlet_addmonitor.
    bool breaks = connection && (connection->d_flags & 2);
    // A "tracing" value of 2 stops at each cord and sets mode 1, which moves on by itself. A value
    // of 1 stops only for one of the reasons below, tested in order, with s_autocontinue
    // overriding them all.
    switch (object_attr_getchar(patcher, sym("tracing"))) {
    case 2:
        if (mode)
            *mode = 1;
        // A paused stack keeps msg_debug_pollautostep from moving on at the breakpoint unless
        // autostep is on.
        if (breaks)
            stack->s_paused = 1;
        return 1;
    case 1:
        if (stack->s_autocontinue)
            return 0;
        if (s_msg_debug_wantspause == 1) {
            s_msg_debug_wantspause = 0;
            return 1;
        }
        // Left by a stop that ended with a step, and used up by this send.
        if (stack->s_breakatnext) {
            stack->s_breakatnext = 0;
            return 1;
        }
        // A stop told to step but still in the list makes a nested send stop as well.
        if (t_traceloop *n = newest(); n && n->t_step)
            return 1;
        return breaks ? 1 : 0;
    default:
        return 0;
    }
}

t_object *msg_stack_node_hilite(t_msg_stack_node *node, long mode, long paused)
{
    t_object *line = msg_stack_getline(node);
    if (!line)
        return nullptr;
    zovcore_object_reveal(node->n_src, 1);
    pulsate(line, mode && !paused ? 2 : 1);
    // The id of the cord's wiretap is kept on the node, where the "breakpoint" attribute reads it.
    if (t_object *tap = object_attr_getobj(line, sym("wiretap")))
        node->n_watchpoint = static_cast<long>(object_attr_getlong(tap, sym("id")));
    return line;
}

// Blocks the send in a nested event loop until something sends "quit". The caller must not hold
// the stack's mutex, because sends made inside that loop can push onto the same stack.
void msg_stack_traceloop(t_msg_stack *stack, t_dll *connection, char mode)
{
    if (!(zov_target_flags_get() & (ZOV_TARGET_EDITOR | ZOV_TARGET_EDITOR_NODB)))
        return;
    t_traceloop *x = traceloop_add(stack);
    if (!x)
        return;
    // A removed connection loses its target and method; untyped ones never
    // had a method, so the target tells as well.
    void *target_method = connection ? connection->d_x2 : nullptr;
    void *target = connection ? connection->d_x1 : nullptr;
    x->t_mode = mode;
    if (mode == 0) {
        if (t_object *app = bound("zov"); app && object_getmethod(app, sym("showdebugger"))) {
            t_atom av[2];
            atom_setlong(av, 0);
            atom_setlong(av + 1, 1);
            object_method_typed(app, sym("showdebugger"), 2, av, nullptr);
        }
    }
    // Set before the notification, so a listener that asks msg_debug_canstep already gets this
    // stop.
    x->t_running = 1;
    object_notify(stack, sym("modified"), nullptr);
    sysqelem_dequeue();
    if (stack->s_top) {
        forget_line(x);
        if (t_object *line = msg_stack_node_hilite(stack->s_top, mode, stack->s_paused)) {
            x->t_line = line;
            t_symbol *ns = nullptr;
            t_symbol *name = nullptr;
            // A line without a registration gets one before x attaches to it; traceloop_notify
            // depends on that attachment to hear "free".
            if (object_findregisteredbyptr(&ns, &name, line) != ERR_NONE)
                object_register_unique(sym("nobox"), sym("line"), line);
            object_attach_byptr(x, line);
            // The line's own time replaces the general interval: 500 gives a deadline 500 ms from
            // now instead of the default 2000.
            if (double t = object_attr_getfloat(line, sym("pulsationtime")); t != 0)
                x->t_deadline = now_ms() + t;
        }
    }
    // Work done in the nested loop runs under a debugger context of its own, which must be ended
    // right after the loop returns.
    eventcontext_begin(EVENTCONTEXT_CLASS_DEBUGGER, 0, 0, nullptr);
    run_loop_send("run");
    eventcontext_end();
    x->t_running = 0;
    // The cord went while the send was stopped before it.
    bool gone = (target_method && !connection->d_x2) || (target && !connection->d_x1);
    if (gone && !s_msg_debug_wantabort.load()) {
        s_msg_debug_wantabort.store(1);
        forget_line(x);
    }
    // A nested stop of the same event leaves this one suspended, so it is taken up here before it
    // ends.
    if (x->t_suspended)
        resume(x);
    if (g_zov_quit)
        s_msg_debug_wantabort.store(1);
    else
        pulsate(x->t_line, 0);
    // The step request moves to the stack because x, which holds t_step, is freed next.
    if (x->t_step)
        stack->s_breakatnext = 1;
    object_free(x);
    sched_triggers_queue();
}

void msg_debug_pollautostep(t_traceloop *x)
{
    if (!x)
        return;
    // Stepping happens with autostep on, or in mode 1 while the stack is not paused. The test is
    // strict: a deadline of 12000 passes at 12001.
    bool stepping = s_msg_debug_autostep || (x->t_mode == 1 && x->t_stack && !x->t_stack->s_paused);
    if (stepping && !x->t_suspended && now_ms() > x->t_deadline)
        if (t_traceloop *n = newest())
            ask_to_go_on(n);
    // Sets the qelem again on each call, which keeps the polling going until traceloop_free frees
    // it.
    if (x->t_qelem)
        object_method(x->t_qelem, sym("set"));
}

void msg_debug_step(void)
{
    if (t_traceloop *n = newest())
        ask_to_go_on(n);
}

// Ends the newest stop without setting t_step, so the next cord stops only for a reason of its
// own. Returns null when there is no stop.
void *msg_debug_continue(void)
{
    t_traceloop *n = newest();
    if (!n)
        return nullptr;
    if (n->t_stack && n->t_stack->s_paused) {
        n->t_stack->s_paused = 0;
        // Half the usual wait after a pause: 2000 ms becomes 1000.
        n->t_deadline = now_ms() + static_cast<double>(g_msg_debug_autostepinterval) / 2;
        pulsate(n->t_line, 0);
    }
    t_object *loop = bound("zovapplication");
    return loop ? object_method(loop, sym("quit")) : nullptr;
}

void msg_debug_autocontinue(void)
{
    // Fetched before continuing, so the flag goes to the stack of the stop that was current at the
    // call.
    t_traceloop *n = newest();
    msg_debug_continue();
    if (n && n->t_stack)
        n->t_stack->s_autocontinue = 1;
}

void msg_debug_abort(void)
{
    // Set before the loop is told to quit, so the flag is already there when the stopped send
    // takes up again.
    s_msg_debug_wantabort.store(1);
    if (t_traceloop *n = newest())
        ask_to_go_on(n);
}

void msg_debug_pause(void)
{
    if (!g_zov_trace.load() || s_outlet_traceoverride.load() || !counts_as_main_thread())
        return;
    auto *stack = reinterpret_cast<t_msg_stack *>(msg_stack_current());
    if (!stack)
        return;
    t_traceloop *n = newest();
    // In mode 1 the current stop is held where it is. Otherwise the request waits for the next
    // send that message_debug_should_break looks at.
    if (n && n->t_mode == 1) {
        stack->s_paused = 1;
        pulsate(n->t_line, 1);
    } else {
        s_msg_debug_wantspause = 1;
    }
}

void msg_debug_setautostep(void *flag)
{
    s_msg_debug_autostep = flag ? 1 : 0;
}

t_traceloop *msg_debug_canstep(void)
{
    t_traceloop *n = newest();
    // Null when the newest stop is not inside its event loop, before "run" or after it has
    // returned.
    return n && n->t_running ? n : nullptr;
}

long msg_debug_canpause(void)
{
    if (!g_zov_trace.load())
        return 0;
    auto *stack = reinterpret_cast<t_msg_stack *>(msg_stack_current());
    // Needs a send in progress on the calling thread. msg_stack_current makes the thread's stack
    // if there is none, so an empty stack also gives 0.
    return stack && stack->s_top ? 1 : 0;
}

long msg_debug_intraceloop(void)
{
    return s_traceloop_list && linklist_getsize(s_traceloop_list) > 0 ? 1 : 0;
}

long msg_debug_illustrationpaused(void)
{
    t_traceloop *n = newest();
    return n && n->t_mode == 1 && n->t_stack ? n->t_stack->s_paused : 0;
}

}
