#include "web/zov_cef_event_loop.h"

#include "web/cef_library.h"

#include <algorithm>
#include <atomic>

namespace {

// Cleared by the destructor: a request posted before the toolkit's shut-down
// pass deleted the handler finds nothing when it runs, and is dropped.
std::atomic<ZovCefEventLoopHandler *> s_instance{nullptr};

}

ZovCefEventLoopHandler::~ZovCefEventLoopHandler()
{
    ZovCefEventLoopHandler *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

ZovCefEventLoopHandler *ZovCefEventLoopHandler::getInstance()
{
    if (ZovCefEventLoopHandler *h = s_instance.load())
        return h;
    auto *h = new ZovCefExternalEventLoopHandler();
    s_instance.store(h);
    return h;
}

ZovCefEventLoopHandler *ZovCefEventLoopHandler::current() noexcept
{
    return s_instance.load();
}

void ZovCefEventLoopHandler::runMessageLoop()
{
    m_runningMessageLoop = true;
    CefRunMessageLoop();
    m_runningMessageLoop = false;
}

ZovCefExternalEventLoopHandler::~ZovCefExternalEventLoopHandler()
{
    stopTimer();
    cancelPendingUpdate();
}

void ZovCefExternalEventLoopHandler::scheduleMessagePumpWork(int64_t delayMs)
{
    // Touches no member: this runs on the engine's threads.
    juce::MessageManager::callAsync([delayMs] {
        if (auto *h = dynamic_cast<ZovCefExternalEventLoopHandler *>(s_instance.load()))
            h->scheduledOnMessageThread(delayMs);
    });
}

void ZovCefExternalEventLoopHandler::scheduledOnMessageThread(int64_t delayMs)
{
    stopTimer();
    if (delayMs > 0) {
        startTimer(static_cast<int>(std::min<int64_t>(delayMs, m_timerIntervalMs)));
        return;
    }
    doWork();
}

void ZovCefExternalEventLoopHandler::handleAsyncUpdate()
{
    doWork();
}

void ZovCefExternalEventLoopHandler::timerCallback()
{
    stopTimer();
    doWork();
}

void ZovCefExternalEventLoopHandler::doWork()
{
    // The engine's work may run a nested loop (a dialog, a menu) that fires
    // the timer again: the outer call re-arms it when it returns.
    if (m_inDoWork)
        return;
    m_inDoWork = true;
    CefDoMessageLoopWork();
    m_inDoWork = false;
    if (!isTimerRunning() && !isUpdatePending())
        startTimer(m_timerIntervalMs);
}
