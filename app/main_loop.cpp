// The headless main loop: waits until the earliest requested service is due
// or quit is asked, then runs what is due. The quit-after time is counted on
// the global scheduler's logical time.
#include "app/main_loop.h"

#include "core/sched/timing/scheduler.h"
#include "core/sched/timing/sched_triggers.h"
#include "zov/scheduler.h"
#include "zov/utils.h"

#include <algorithm>
#include <chrono>

namespace {

std::chrono::steady_clock::time_point steady_point(double ms)
{
    using namespace std::chrono;
    return steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double, std::milli>(ms)));
}

// The global scheduler's logical time, read between its polls too.
double logical_time()
{
    double t = 0;
    scheduler_gettime_nocache(g_global_scheduler, &t);
    return t;
}

} // namespace

MainLoop::MainLoop()
{
    // The trigger functions are the early start-up's; the loop only wakes.
    sched_triggers_attach(wake, this);
    // Work queued before the loop existed asked nobody: look once.
    sched_triggers_queue();
    sched_triggers_sysqueue();
}

MainLoop::~MainLoop()
{
    sched_triggers_detach();
}

bool MainLoop::pass(double ms)
{
    const double until = steadyclock_gettime() + ms;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (quit_)
                return false;
            const double now = steadyclock_gettime();
            const double due = std::min(sched_triggers_nextdue(), until);
            if (due <= now)
                break;
            woken_ = false;
            cond_.wait_until(lock, steady_point(due), [this] { return woken_ || quit_; });
        }
    }
    sched_triggers_rundue(steadyclock_gettime());
    return true;
}

void MainLoop::run()
{
    double end = sched_trigger_handler::kNever;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (quitAfter_ >= 0)
            end = logical_time() + quitAfter_;
    }
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            for (;;) {
                if (quit_)
                    return;
                double left = end - logical_time();
                if (left <= 0) {
                    lock.unlock();
                    // Whatever is asked for by now is served once, however
                    // recently its service last ran.
                    sched_triggers_rundue(sched_trigger_handler::kNever);
                    return;
                }
                double now = steadyclock_gettime();
                double due = sched_triggers_nextdue();
                if (due <= now)
                    break;
                // Logical time follows the steady clock: look again then.
                if (now + left < due)
                    due = now + left;
                woken_ = false;
                auto stop_waiting = [this] { return woken_ || quit_; };
                if (due == sched_trigger_handler::kNever)
                    cond_.wait(lock, stop_waiting);
                else
                    cond_.wait_until(lock, steady_point(due), stop_waiting);
            }
        }
        sched_triggers_rundue(steadyclock_gettime());
    }
}

void MainLoop::quit() noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    cond_.notify_all();
}

void MainLoop::setQuitAfter(double ms) noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    quitAfter_ = ms;
}

void MainLoop::wake(void *context) noexcept
{
    auto *self = static_cast<MainLoop *>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->woken_ = true;
    self->cond_.notify_all();
}
