#include "web/cef_pump_watch.h"

#include "web/cef_library.h"
#include "web/zov_cef_event_loop.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <set>

namespace {

std::set<int> s_watched;
// One request per readable spell: the toolkit calls back on every turn
// while a descriptor stays readable.
bool s_requested = false;

void request(int64_t delay)
{
    if (ZovCefEventLoopHandler *h = ZovCefEventLoopHandler::current(); h && !h->m_shuttingDown)
        h->scheduleMessagePumpWork(delay);
}

void on_readable(int)
{
    if (s_requested)
        return;
    s_requested = true;
    request(0);
}

}

void cef_pump_watch_rearm()
{
    s_requested = false;
    const cef_library_calls *engine = cef_library_open();
    if (!engine || !engine->pump_query)
        return;
    int fds[64];
    int timeout = -1;
    const int n = engine->pump_query(fds, 64, &timeout);
    std::set<int> now(fds, fds + std::max(n, 0));
    for (int fd : s_watched)
        if (!now.count(fd))
            juce::LinuxEventLoop::unregisterFdCallback(fd);
    for (int fd : now)
        if (!s_watched.count(fd))
            juce::LinuxEventLoop::registerFdCallback(fd, on_readable);
    s_watched = std::move(now);
    // Later than the idle period changes nothing: the pump works by then.
    if (timeout >= 0 && timeout < 33)
        request(timeout);
}

void cef_pump_watch_clear()
{
    for (int fd : s_watched)
        juce::LinuxEventLoop::unregisterFdCallback(fd);
    s_watched.clear();
}
