// The headless main loop: waits until the earliest requested service is due
// or quit is asked, then runs what is due. The quit-after time is counted on
// the global scheduler's logical time. Once the toolkit's message queue
// exists (the audio devices make it), the loop waits on it too and runs its
// messages: JACK's connection changes restart the device through it.
#include "app/main_loop.h"

#include "core/sched/timing/scheduler.h"
#include "core/sched/timing/sched_triggers.h"
#include "zov/scheduler.h"
#include "zov/utils.h"

#include <juce_events/juce_events.h>
// The toolkit's own descriptors of its run loop, as plug-in hosts reach them.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kNever = sched_trigger_handler::kNever;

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

MainLoop::MainLoop() : wakefd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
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
    if (wakefd_ >= 0)
        close(wakefd_);
}

void MainLoop::sleep(std::unique_lock<std::mutex> &lock, double due)
{
    woken_ = false;
    auto stop_waiting = [this] { return woken_ || quit_; };
    const std::vector<int> toolkit = juce::LinuxEventLoopInternal::getRegisteredFds();
    if (toolkit.empty() || wakefd_ < 0) {
        if (due == kNever)
            cond_.wait(lock, stop_waiting);
        else
            cond_.wait_until(lock, steady_point(due), stop_waiting);
        return;
    }
    polling_ = true;
    lock.unlock();
    std::vector<pollfd> watched{{wakefd_, POLLIN, 0}};
    for (int fd : toolkit)
        watched.push_back({fd, POLLIN, 0});
    timespec left{};
    if (due != kNever) {
        const double ms = std::max(0.0, due - steadyclock_gettime());
        left.tv_sec = static_cast<time_t>(ms / 1000);
        left.tv_nsec = static_cast<long>(std::fmod(ms, 1000.0) * 1e6);
    }
    if (ppoll(watched.data(), watched.size(), due == kNever ? nullptr : &left, nullptr) > 0) {
        uint64_t count = 0;
        if (watched[0].revents && read(wakefd_, &count, sizeof count) < 0)
            count = 0;
        for (size_t i = 1; i < watched.size(); ++i)
            if (watched[i].revents)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(watched[i].fd);
    }
    lock.lock();
    polling_ = false;
}

void MainLoop::notify() noexcept
{
    cond_.notify_all();
    if (polling_) {
        const uint64_t one = 1;
        if (write(wakefd_, &one, sizeof one) < 0)
            return;
    }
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
            sleep(lock, due);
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
                sleep(lock, due);
            }
        }
        sched_triggers_rundue(steadyclock_gettime());
    }
}

void MainLoop::quit() noexcept
{
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    notify();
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
    self->notify();
}
