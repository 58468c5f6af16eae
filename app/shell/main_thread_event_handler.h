// The toolkit's side of the main-thread services: a request from any thread
// arms a toolkit timer, or posts a message when the run is due at once, and
// the run happens on the toolkit's message loop.
#pragma once

#include "core/sched/timing/sched_triggers.h"

#include <juce_events/juce_events.h>

/** Serves one main-thread service (its pacing rule is the kernel's
    handler) on the toolkit's message loop while it lives. */
class MainThreadEventHandler : private juce::Timer {
public:
    /** Becomes the handler's waker; the handler must outlive it. */
    explicit MainThreadEventHandler(sched_trigger_handler &rule);
    /** Gives the waker back: later requests wait for another loop. */
    ~MainThreadEventHandler() override;
    MainThreadEventHandler(const MainThreadEventHandler &) = delete;
    MainThreadEventHandler &operator=(const MainThreadEventHandler &) = delete;

    /** Any thread: asks for a run. */
    void triggerEvent() noexcept;

protected:
    /** Main thread: runs the service when its time has come. */
    virtual void handleEvent();

    sched_trigger_handler &rule;

private:
    // Any thread. Only names the rule: the message finds its handler, if
    // one still serves it, on the main thread.
    static void wake(void *rule) noexcept;
    static void deliver(sched_trigger_handler *rule);
    // Main thread: a timer for a later run, else the run now.
    void arm();
    // Main thread, after a run: a timer, or a message for a run due now.
    void scheduleNext();
    void timerCallback() override;
};
