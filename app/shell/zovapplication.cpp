/*
 * Serves the main-thread queues at set intervals through one object, s_app, and drops requests for
 * them while that object does not exist. A request passes through a trigger function, which checks
 * s_app, and goes on to the kernel's handler; notify keeps the handlers' intervals in step with
 * the "zov" object's attributes. A quit either ends the innermost nested loop or lets the web
 * views close, whose callback then ends the loop held in s_loop. That loop has to be set before a
 * run or quit can have any effect. Kept patchers sit in their own list, outside the object.
 */
#include "app/shell/zovapplication.h"

#include "app/startup/startup_stubs.h"
#include "web/zov_cef_startup.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_triggers.h"
#include "platform/folderwatch/folderwatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

struct t_zovapplication {
    t_object ob;
    // Doubles as the identity of the innermost loop: each run compares it with the value it saw on
    // entry.
    t_atom_long depth; // nested "run" loops now active
    sched_trigger_handler *queueHandler;
    sched_trigger_handler *sysqueueHandler;
    sched_trigger_handler *schedPollHandler;
};

constexpr double kDefaultRefreshRate = 30;

t_class *s_class = nullptr;
// Written on start-up and shut-down and read by the triggers from any thread, hence atomic; the
// other statics here are plain.
std::atomic<t_zovapplication *> s_app{nullptr};
zovapplication_loop s_loop;
t_symbol *s_sym_zov = nullptr;
t_symbol *s_sym_eventinterval = nullptr;
t_symbol *s_sym_refreshrate = nullptr;

// Reads s_sym_zov, so zovapplication_initclass must have run first. Null when nothing is bound to
// the symbol "zov".
t_object *zov_object()
{
    return static_cast<t_object *>(s_sym_zov->s_thing);
}

// One value paces both the queue and the scheduler poll. The system queue is left out, as it
// follows the refresh rate instead.
void set_event_interval(t_zovapplication *x, t_atom_long ms)
{
    x->queueHandler->set_interval(static_cast<double>(ms));
    x->schedPollHandler->set_interval(static_cast<double>(ms));
}

void *zovapplication_new()
{
    auto *x = static_cast<t_zovapplication *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->depth = 0;
    gensym("zovapplication")->s_thing = x;
    // Attaching is what makes the "zov" object's attribute changes arrive in
    // zovapplication_notify.
    if (t_object *zov = zov_object())
        object_attach_byptr_register(x, zov, _sym_nobox);
    // The kernel's handlers: they outlive us, so that a request from another
    // thread racing the shut-down finds one (and is dropped).
    x->queueHandler = &sched_triggers_handler(sched_service::queue);
    x->sysqueueHandler = &sched_triggers_handler(sched_service::sysqueue);
    x->schedPollHandler = &sched_triggers_handler(sched_service::poll);
    // Starting values, in force until zovapplication_init reads the attributes: 2 ms for queue and
    // poll, 1000 / 30 = 33.3 ms for the system queue.
    set_event_interval(x, 2);
    x->sysqueueHandler->set_interval(zovapplication_refreshinterval(kDefaultRefreshRate));
    return x;
}

void zovapplication_free(t_zovapplication *x)
{
    if (t_object *zov = zov_object())
        object_detach_byptr(x, zov);
    // Unbinds the name only while it still points to this object, so a later holder of the name is
    // left alone.
    if (gensym("zovapplication")->s_thing == x)
        gensym("zovapplication")->s_thing = nullptr;
    x->queueHandler = x->sysqueueHandler = x->schedPollHandler = nullptr;
}

// Turns the form's loop until a quit lowers the depth. Example: a run inside a run has depth 2
// while the outer one waits at 1; one quit sets the depth to 1, the inner loop sees 1 != 2 and
// returns, and the outer one goes on because its own 1 matches again.
t_atom_long zovapplication_run(t_zovapplication *x)
{
    if (!s_loop.pass)
        return 0;
    const t_atom_long depth = ++x->depth;
    while (s_loop.pass() && x->depth == depth) {
    }
    return 0;
}

// With a nested loop active, a quit ends just that loop, whatever the flag. The application itself
// quits when the flag is set and the depth is 0; with a zero flag at depth 0 nothing happens.
t_atom_long zovapplication_quit(t_zovapplication *x, t_atom_long flag)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "zovapplication_quit");
    if (static_cast<short>(flag) && x->depth <= 0)
        zov_cef_preparetoquit(zovapplication_finishquit);
    else if (x->depth > 0)
        --x->depth;
    return 0;
}

std::vector<t_object *> s_patchers;

void zovapplication_notify(t_zovapplication *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // A kept patcher freed before quit (its window closed) is not freed again.
    if (msg == _sym_free && sender) {
        // The sender is compared by address alone, since any attached object may announce its end
        // here.
        const auto it = std::find(s_patchers.begin(), s_patchers.end(), sender);
        if (it != s_patchers.end()) {
            object_detach_byptr(x, sender);
            s_patchers.erase(it);
        }
        return;
    }
    // Beyond this point the sender is the "zov" object and data is the attribute that changed,
    // which is asked for its name.
    if (msg != _sym_attr_modified || !sender || sender != zov_object() || !data)
        return;
    auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
    if (name == s_sym_eventinterval)
        set_event_interval(x, object_attr_getlong(sender, name));
    else if (name == s_sym_refreshrate)
        x->sysqueueHandler->set_interval(zovapplication_refreshinterval(object_attr_getfloat(sender, name)));
}

// The acquire load pairs with the release store in zovapplication_init, so a thread that sees the
// pointer also sees the intervals set before it.
t_zovapplication *instance()
{
    return s_app.load(std::memory_order_acquire);
}

} // namespace

void zovapplication_setloop(const zovapplication_loop &loop)
{
    s_loop = loop;
}

// May run long before the object exists: each installed function checks for the instance itself on
// every call.
void zovapplication_installtriggers()
{
    sched_set_triggerschedpollmethod(zovapplication_triggerschedpoll);
    sched_set_triggerscheddequeuemethod(zovapplication_triggerscheddequeue);
    sysqelem_set_triggersysqelemdequeuemethod(zovapplication_triggersysqelemdequeue);
}

t_object *zovapplication_get()
{
    return reinterpret_cast<t_object *>(instance());
}

// Null and repeated patchers are ignored, so the list holds each one once and
// zovapplication_freepatchers frees it once.
void zovapplication_keeppatcher(t_object *patcher)
{
    if (!patcher || std::find(s_patchers.begin(), s_patchers.end(), patcher) != s_patchers.end())
        return;
    s_patchers.push_back(patcher);
    if (t_zovapplication *x = instance())
        object_attach_byptr_register(x, patcher, _sym_nobox);
}

// The queue is served for at most 64 rounds, so work that keeps queueing itself cannot hold up the
// quit forever.
void zovapplication_freepatchers()
{
    // The quit has begun: a folder change now would only arm a clock that
    // fires after the program has gone. Taking the watches down here lets the
    // kernel free them while the patchers and the shut-down go.
    platform_folderwatch_stop();
    // A window the quit closed frees its patcher from the queue: run what is
    // queued first, so those patchers go in the order their windows closed.
    for (int round = 0; round < 64 && qelem_countqueue(1) > 0; ++round)
        sched_dequeue();
    // Their freebang and closebang objects still post to the console.
    std::vector<t_object *> patchers;
    // Emptying the shared list first lets code run by a patcher's end change s_patchers without
    // disturbing the loop below.
    patchers.swap(s_patchers);
    t_zovapplication *x = instance();
    for (t_object *p : patchers) {
        // Detached before it is freed, so the free below is not reported back to
        // zovapplication_notify.
        if (x)
            object_detach_byptr(x, p);
        object_free(p);
    }
}

// Example: 60 gives 16.7 ms, while 0 or 0.5 counts as 30 and gives 33.3 ms, which also rules out a
// division by zero.
double zovapplication_refreshinterval(double rate)
{
    return 1000.0 / (rate < 1 ? kDefaultRefreshRate : rate);
}

extern "C" {

void zovapplication_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("zovapplication", fn_cast<method>(zovapplication_new),
                           fn_cast<method>(zovapplication_free), sizeof(t_zovapplication), nullptr, 0);
    class_addmethod(c, fn_cast<method>(zovapplication_run), "run", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovapplication_quit), "quit", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(zovapplication_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
    s_sym_zov = gensym("zov");
    s_sym_eventinterval = gensym("eventinterval");
    s_sym_refreshrate = gensym("refreshrate");
}

void zovapplication_init(void)
{
    if (instance())
        return;
    zovapplication_initclass();
    auto *x = static_cast<t_zovapplication *>(object_new(_sym_nobox, gensym("zovapplication")));
    if (!x)
        return;
    if (t_object *zov = zov_object()) {
        set_event_interval(x, object_attr_getlong(zov, s_sym_eventinterval));
        x->sysqueueHandler->set_interval(zovapplication_refreshinterval(object_attr_getfloat(zov, s_sym_refreshrate)));
    }
    // Published last, once the intervals are set. The two triggers after it make up for requests
    // dropped until now, which would otherwise leave queued work waiting for the next request.
    s_app.store(x, std::memory_order_release);
    zovapplication_triggerscheddequeue();
    zovapplication_triggersysqelemdequeue();
}

void zovapplication_shutdown(void)
{
    // Cleared before the object is freed, so new triggers already find nothing; a second call gets
    // null and does nothing.
    t_zovapplication *x = s_app.exchange(nullptr, std::memory_order_acq_rel);
    if (x)
        object_free(x);
}

void zovapplication_triggerscheddequeue(void)
{
    if (instance())
        sched_triggers_queue();
}

void zovapplication_triggersysqelemdequeue(void)
{
    if (instance())
        sched_triggers_sysqueue();
}

void zovapplication_triggerschedpoll(void)
{
    if (instance())
        sched_triggers_poll();
}

// Handed to zov_cef_preparetoquit as its callback by zovapplication_quit. Without a quit function
// in s_loop it only logs.
void zovapplication_finishquit(long)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "zovapplication_finishquit");
    if (s_loop.quit)
        s_loop.quit();
}

}
