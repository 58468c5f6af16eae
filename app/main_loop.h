// The headless main loop of the zov program: serves the scheduler's
// main-thread requests (the queue, the display queue and the poll) and the
// toolkit's messages until quit is asked.
#pragma once

#include <condition_variable>
#include <mutex>

class MainLoop {
public:
    /** Wakes for the scheduler's trigger functions (installed by the early
        start-up); one loop at a time. */
    MainLoop();
    /** Stops waking; requests wait for another loop. */
    ~MainLoop();
    MainLoop(const MainLoop &) = delete;
    MainLoop &operator=(const MainLoop &) = delete;

    /** Runs the requested services on the calling thread, which must be the
        kernel's main thread, until quit() or the quit-after time. */
    void run();
    /** One turn of a nested loop: waits up to ms for the first service due,
        runs what is due; false (running nothing) once quit is asked. */
    bool pass(double ms);
    /** Any thread, also a signal-watching one: ends run() soon. */
    void quit() noexcept;
    /** Once the global scheduler's logical time is this many milliseconds
        past its value when run() starts, serves every requested service once
        and ends run(); negative: never. */
    void setQuitAfter(double ms) noexcept;

private:
    static void wake(void *context) noexcept;
    /** Waits with the lock held until woken, quit or the steady time due;
        toolkit messages that come meanwhile run here, unlocked. */
    void sleep(std::unique_lock<std::mutex> &lock, double due);
    /** Wakes a sleep; the lock is held. */
    void notify() noexcept;

    std::mutex mutex_;
    std::condition_variable cond_;
    int wakefd_; // written while a sleep waits on the toolkit's queue
    bool polling_ = false;
    bool quit_ = false;
    bool woken_ = false;
    double quitAfter_ = -1;
};
