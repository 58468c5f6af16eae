// Main-thread services that any thread may ask for: the queue service
// (sched_dequeue), the display-queue service (sysqelem_dequeue) and the
// scheduler poll (sched_poll with 1). Whoever owns the main loop installs
// the trigger functions, supplies a waker, waits until the earliest due
// time and runs what is due.
#pragma once

#include <limits>
#include <mutex>

// One service. Requests coalesce: one while a run is pending is absorbed,
// one during a run causes exactly one more run after it; a run starts no
// sooner than the interval after the previous run ended.
class sched_trigger_handler {
public:
    using service_fn = void (*)();
    using waker_fn = void (*)(void *context);

    static constexpr double kNever = std::numeric_limits<double>::infinity();

    sched_trigger_handler(service_fn service, double interval_ms) noexcept;

    // Any thread. Takes only the handler's own lock, never runs work; calls
    // the waker (outside that lock) when the request arms a run.
    void trigger() noexcept;
    // Main thread: runs the service, in a user-interface event context,
    // when a run is armed and its time has come. True when it ran.
    bool run_if_due(double now);
    // Steady-clock milliseconds at which the armed run is due; kNever when
    // none is armed.
    double due() const noexcept;

    void set_interval(double interval_ms) noexcept;
    double interval() const noexcept;
    void set_waker(waker_fn waker, void *context) noexcept;
    // Forgets requests and the last run (the waker stays).
    void reset() noexcept;

private:
    // Holding lock_: arms the next run, due an interval after the last one.
    void arm_locked(double now) noexcept;

    mutable std::mutex lock_;
    bool pending_ = false;
    bool armed_ = false;
    bool running_ = false;
    double interval_;
    double last_run_ = 0;
    double due_ = kNever;
    service_fn service_;
    waker_fn waker_ = nullptr;
    void *waker_context_ = nullptr;
};

enum class sched_service { queue, sysqueue, poll };

// The three kernel-side handlers: the queue and the poll at 2 ms, the
// display queue at 1000 / 30 ms.
sched_trigger_handler &sched_triggers_handler(sched_service which);

extern "C" {

// The trigger functions, installed with the scheduler's setters.
void sched_triggers_queue(void);
void sched_triggers_sysqueue(void);
void sched_triggers_poll(void);

}

// Installs the three trigger functions and gives each handler the waker;
// uninstall removes them (requests are then dropped) and resets the handlers.
void sched_triggers_install(sched_trigger_handler::waker_fn waker, void *context);
void sched_triggers_uninstall();
// Gives each handler the waker only: whoever installed the trigger
// functions keeps them. detach clears the wakers and resets the handlers.
void sched_triggers_attach(sched_trigger_handler::waker_fn waker, void *context);
void sched_triggers_detach();
// The earliest due time of the three (kNever when none is armed).
double sched_triggers_nextdue();
// Runs every handler whose time has come; true when any ran.
bool sched_triggers_rundue(double now);
