// The engine's message pump on the toolkit's message thread: the engine asks
// for work (now or after a delay) and the handler does it there, and in any
// case at least every 33 ms.
#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

// The pump's base: the engine's own blocking loop, asked for nothing.
class ZovCefEventLoopHandler : public juce::DeletedAtShutdown {
public:
    ~ZovCefEventLoopHandler() override;

    /** The one handler, made on the first call (main thread, at start-up). */
    static ZovCefEventLoopHandler *getInstance();
    /** The handler if one exists, without making one. */
    static ZovCefEventLoopHandler *current() noexcept;

    /** True when the engine's work is pumped from the toolkit's loop. */
    virtual bool usingExternalMessagePump() const noexcept { return false; }
    /** Any thread: the engine wants work done after delayMs (now when <= 0). */
    virtual void scheduleMessagePumpWork(int64_t delayMs) { (void)delayMs; }

    /** Runs the engine's own loop until it is quit (main thread). */
    void runMessageLoop();

    bool m_runningMessageLoop = false;
    bool m_shuttingDown = false;
};

class ZovCefExternalEventLoopHandler : public ZovCefEventLoopHandler,
                                       public juce::AsyncUpdater,
                                       public juce::Timer {
public:
    ~ZovCefExternalEventLoopHandler() override;

    bool usingExternalMessagePump() const noexcept override { return true; }
    void scheduleMessagePumpWork(int64_t delayMs) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    int32_t m_timerIntervalMs = 33;
    bool m_inDoWork = false;

private:
    void scheduledOnMessageThread(int64_t delayMs);
    void doWork();
};
