// The headless main loop of the zov program: serves the scheduler's
// main-thread requests (the queue, the display queue and the poll) until
// quit is asked.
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

    std::mutex mutex_;
    std::condition_variable cond_;
    bool quit_ = false;
    bool woken_ = false;
    double quitAfter_ = -1;
};
