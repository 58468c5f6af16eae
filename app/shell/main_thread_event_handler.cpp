#include "app/shell/main_thread_event_handler.h"

#include "zov/utils.h"

#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

// A wait of at most this is not worth a timer.
constexpr double kImmediateWait = 1.0;

// Which handler serves a rule; touched on the main thread only.
std::unordered_map<sched_trigger_handler *, MainThreadEventHandler *> &serving()
{
    static std::unordered_map<sched_trigger_handler *, MainThreadEventHandler *> map;
    return map;
}

} // namespace

MainThreadEventHandler::MainThreadEventHandler(sched_trigger_handler &r) : rule(r)
{
    serving()[&rule] = this;
    rule.set_waker(wake, &rule);
    // A request made before we served it is still armed.
    if (rule.due() != sched_trigger_handler::kNever)
        wake(&rule);
}

MainThreadEventHandler::~MainThreadEventHandler()
{
    stopTimer();
    rule.set_waker(nullptr, nullptr);
    serving().erase(&rule);
}

void MainThreadEventHandler::triggerEvent() noexcept
{
    rule.trigger();
}

void MainThreadEventHandler::handleEvent()
{
    rule.run_if_due(steadyclock_gettime());
}

void MainThreadEventHandler::wake(void *r) noexcept
{
    auto *target = static_cast<sched_trigger_handler *>(r);
    juce::MessageManager::callAsync([target] { deliver(target); });
}

void MainThreadEventHandler::deliver(sched_trigger_handler *r)
{
    auto it = serving().find(r);
    if (it == serving().end())
        return;
    MainThreadEventHandler *self = it->second;
    // Nothing is armed when a timer or an earlier message has served it.
    if (r->due() == sched_trigger_handler::kNever)
        return;
    self->stopTimer();
    self->arm();
}

void MainThreadEventHandler::arm()
{
    const double due = rule.due();
    if (due == sched_trigger_handler::kNever)
        return;
    if (due - steadyclock_gettime() > kImmediateWait) {
        startTimer(static_cast<int>(std::ceil(due - steadyclock_gettime())));
        return;
    }
    handleEvent();
    scheduleNext();
}

void MainThreadEventHandler::scheduleNext()
{
    // A request made during the run, or one not quite due yet.
    const double due = rule.due();
    if (due == sched_trigger_handler::kNever)
        return;
    const double wait = due - steadyclock_gettime();
    if (wait > kImmediateWait)
        startTimer(static_cast<int>(std::ceil(wait)));
    else
        wake(&rule);
}

void MainThreadEventHandler::timerCallback()
{
    // The toolkit's timers may fire early: arm() runs only what is due and
    // waits again for the rest.
    stopTimer();
    arm();
}
