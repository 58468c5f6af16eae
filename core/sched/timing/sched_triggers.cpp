// The main-thread services as handlers that coalesce requests from any
// thread and pace their runs.
#include "core/sched/timing/sched_triggers.h"

#include "core/sched/timing/sched_poll.h"
#include "zov/msg_stack.h"
#include "core/sched/timing/sysqelem.h"
#include "zov/eventcontext.h"
#include "zov/scheduler.h"
#include "zov/utils.h"

#include <cmath>

namespace {

// A wait of at most this is not worth a timer: the run is due at once.
constexpr double kImmediateWait = 1.0;
// Paces three main-thread services that any thread can request. A request goes through trigger,
// which arms a due time and wakes the main loop; the loop sleeps until sched_triggers_nextdue and
// calls sched_triggers_rundue, which runs the services. Each handler guards its pending, armed and
// running flags with its own lock, never held while a service or waker runs. Requests made during
// a run are armed when it ends without calling the waker, so the loop must ask for the next due
// time again after each run.
constexpr double kQueueInterval = 2.0;
constexpr double kPollInterval = 2.0;
constexpr double kSysqueueInterval = 1000.0 / 30.0;

void poll_service()
{
    // Under overdrive the timer thread polls. A debugger stop inside a
    // clock callback holds the poll's mutex: the poll waits for its end.
    if (!sched_isoverdrive() && !msg_debug_intraceloop())
        sched_poll(1);
}

sched_trigger_handler s_queue_handler(sched_dequeue, kQueueInterval);
sched_trigger_handler s_sysqueue_handler(sysqelem_dequeue, kSysqueueInterval);
sched_trigger_handler s_poll_handler(poll_service, kPollInterval);

sched_trigger_handler *const s_handlers[] = {&s_queue_handler, &s_sysqueue_handler, &s_poll_handler};

} // namespace

sched_trigger_handler::sched_trigger_handler(service_fn service, double interval_ms) noexcept
    : interval_(interval_ms), service_(service)
{
}

// With an interval of 33.3 ms and a last run at 100, a request at 110 has 23.3 ms to wait and is
// due at 133. At 132.5 only 0.8 ms remain, so it is due at once.
void sched_trigger_handler::arm_locked(double now) noexcept
{
    double elapsed = now - last_run_;
    // A time before the last run counts as no time elapsed, which caps the wait at one interval.
    if (elapsed < 0)
        elapsed = 0;
    double wait = interval_ - elapsed;
    if (wait < 0)
        wait = 0;
    armed_ = true;
    // A timer counts whole milliseconds.
    due_ = wait > kImmediateWait ? now + std::trunc(wait) : now;
}

void sched_trigger_handler::trigger() noexcept
{
    // Copied under the lock and called after it, so the waker can ask for due() without deadlock.
    waker_fn waker = nullptr;
    void *context = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (pending_)
            return;
        pending_ = true;
        // During a run only the pending flag is left behind; run_if_due arms the follow-up when
        // the service returns.
        if (armed_ || running_)
            return;
        arm_locked(steadyclock_gettime());
        waker = waker_;
        context = waker_context_;
    }
    if (waker)
        waker(context);
}

bool sched_trigger_handler::run_if_due(double now)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!armed_ || now < due_)
            return false;
        running_ = true;
        // Cleared before the service starts, so a request made while it runs sets the flag afresh
        // and is not lost.
        pending_ = false;
        armed_ = false;
        due_ = kNever;
    }
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, nullptr);
    if (service_)
        service_();
    eventcontext_end();
    std::lock_guard<std::mutex> guard(lock_);
    // Measured after the service, so the time a long run takes does not count towards the
    // interval.
    last_run_ = steadyclock_gettime();
    running_ = false;
    // A request during the run is served one interval after its end.
    if (pending_ && !armed_)
        arm_locked(last_run_);
    return true;
}

double sched_trigger_handler::due() const noexcept
{
    std::lock_guard<std::mutex> guard(lock_);
    return due_;
}

void sched_trigger_handler::set_interval(double interval_ms) noexcept
{
    std::lock_guard<std::mutex> guard(lock_);
    // A run already armed keeps its due time; the new interval counts from the next arming.
    interval_ = interval_ms;
}

double sched_trigger_handler::interval() const noexcept
{
    std::lock_guard<std::mutex> guard(lock_);
    return interval_;
}

void sched_trigger_handler::set_waker(waker_fn waker, void *context) noexcept
{
    std::lock_guard<std::mutex> guard(lock_);
    waker_ = waker;
    waker_context_ = context;
}

void sched_trigger_handler::reset() noexcept
{
    std::lock_guard<std::mutex> guard(lock_);
    pending_ = armed_ = running_ = false;
    // With the last run at zero, elapsed time is counted from the clock's origin, so the next
    // request normally need not wait.
    last_run_ = 0;
    due_ = kNever;
}

sched_trigger_handler &sched_triggers_handler(sched_service which)
{
    switch (which) {
    case sched_service::queue:
        return s_queue_handler;
    case sched_service::sysqueue:
        return s_sysqueue_handler;
    case sched_service::poll:
        break;
    }
    return s_poll_handler;
}

extern "C" {

void sched_triggers_queue(void)
{
    s_queue_handler.trigger();
}

void sched_triggers_sysqueue(void)
{
    s_sysqueue_handler.trigger();
}

void sched_triggers_poll(void)
{
    s_poll_handler.trigger();
}

}

void sched_triggers_attach(sched_trigger_handler::waker_fn waker, void *context)
{
    for (sched_trigger_handler *h : s_handlers)
        h->set_waker(waker, context);
}

void sched_triggers_detach()
{
    for (sched_trigger_handler *h : s_handlers) {
        h->set_waker(nullptr, nullptr);
        h->reset();
    }
}

void sched_triggers_install(sched_trigger_handler::waker_fn waker, void *context)
{
    // The wakers are in place before the hooks, so the first request through a hook can already
    // wake the loop.
    sched_triggers_attach(waker, context);
    sched_set_triggerscheddequeuemethod(sched_triggers_queue);
    sysqelem_set_triggersysqelemdequeuemethod(sched_triggers_sysqueue);
    sched_set_triggerschedpollmethod(sched_triggers_poll);
}

void sched_triggers_uninstall()
{
    // The hooks go first, so that new requests stop arriving before the handlers are reset.
    sched_set_triggerscheddequeuemethod(nullptr);
    sysqelem_set_triggersysqelemdequeuemethod(nullptr);
    sched_set_triggerschedpollmethod(nullptr);
    sched_triggers_detach();
}

double sched_triggers_nextdue()
{
    double due = sched_trigger_handler::kNever;
    // Each due time is read under its own handler's lock, so a request arriving meanwhile may be
    // missed here; its waker call covers it.
    for (const sched_trigger_handler *h : s_handlers)
        if (double d = h->due(); d < due)
            due = d;
    return due;
}

bool sched_triggers_rundue(double now)
{
    bool ran = false;
    // The call stands left of the ||, so a handler still runs after an earlier one returned true.
    // All are tested against the same now, the queue before the display queue and the poll.
    for (sched_trigger_handler *h : s_handlers)
        ran = h->run_if_due(now) || ran;
    return ran;
}
