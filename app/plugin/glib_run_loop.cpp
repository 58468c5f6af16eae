// A custom GLib source: its timeout is the earliest due service, its
// descriptors are the toolkit's (re-read before each poll, as the toolkit
// adds and removes them), and any thread wakes it through the context.
#include "app/plugin/glib_run_loop.h"

#include "core/sched/timing/sched_triggers.h"
#include "zov/utils.h"

#include <juce_events/juce_events.h>
// The toolkit's own descriptors of its run loop, as plug-in hosts reach them.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct watched_fd {
    int fd;
    gpointer tag;
};

struct engine_source {
    GSource base; // first: GLib allocates the whole record
    std::vector<watched_fd> *fds;
};

GSource *s_source = nullptr;

// Takes the toolkit's current descriptors into the source.
void sync_fds(engine_source *s)
{
    const std::vector<int> now = juce::LinuxEventLoopInternal::getRegisteredFds();
    auto &fds = *s->fds;
    for (auto it = fds.begin(); it != fds.end();) {
        if (std::find(now.begin(), now.end(), it->fd) == now.end()) {
            g_source_remove_unix_fd(&s->base, it->tag);
            it = fds.erase(it);
        } else {
            ++it;
        }
    }
    for (int fd : now)
        if (std::none_of(fds.begin(), fds.end(), [fd](const watched_fd &w) { return w.fd == fd; }))
            fds.push_back({fd, g_source_add_unix_fd(&s->base, fd, G_IO_IN)});
}

gboolean source_prepare(GSource *base, gint *timeout)
{
    auto *s = reinterpret_cast<engine_source *>(base);
    sync_fds(s);
    const double due = sched_triggers_nextdue();
    const double now = steadyclock_gettime();
    if (due <= now) {
        *timeout = 0;
        return TRUE;
    }
    *timeout = due == sched_trigger_handler::kNever ? -1 : static_cast<gint>(std::ceil(due - now));
    return FALSE;
}

gboolean source_check(GSource *base)
{
    auto *s = reinterpret_cast<engine_source *>(base);
    for (const watched_fd &w : *s->fds)
        if (g_source_query_unix_fd(base, w.tag))
            return TRUE;
    return sched_triggers_nextdue() <= steadyclock_gettime();
}

gboolean source_dispatch(GSource *base, GSourceFunc, gpointer)
{
    auto *s = reinterpret_cast<engine_source *>(base);
    // A callback may change the toolkit's descriptors: walk a copy.
    const std::vector<watched_fd> fds = *s->fds;
    for (const watched_fd &w : fds)
        if (g_source_query_unix_fd(base, w.tag))
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(w.fd);
    sched_triggers_rundue(steadyclock_gettime());
    return G_SOURCE_CONTINUE;
}

void source_finalize(GSource *base)
{
    delete reinterpret_cast<engine_source *>(base)->fds;
}

GSourceFuncs k_funcs = {source_prepare, source_check, source_dispatch, source_finalize, nullptr, nullptr};

// Any thread: the context polls again and sees the new due time.
void wake(void *context) noexcept
{
    g_main_context_wakeup(static_cast<GMainContext *>(context));
}

} // namespace

void glib_run_loop_attach()
{
    if (s_source)
        return;
    GMainContext *context = g_main_context_default();
    s_source = g_source_new(&k_funcs, sizeof(engine_source));
    reinterpret_cast<engine_source *>(s_source)->fds = new std::vector<watched_fd>;
    g_source_set_name(s_source, "zov engine");
    // A nested run starts from the engine's own work and must go on serving
    // it, as the application's toolkit loop does.
    g_source_set_can_recurse(s_source, TRUE);
    g_source_attach(s_source, context);
    sched_triggers_attach(wake, context);
    // Work queued before the source existed asked nobody: look once.
    sched_triggers_queue();
    sched_triggers_sysqueue();
}

bool glib_run_loop_pass()
{
    GMainContext *context = g_main_context_default();
    // Waits for the host's or the engine's next event, 10 ms at most.
    GSource *turn = g_timeout_source_new(10);
    g_source_set_callback(
        turn, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(turn, context);
    g_main_context_iteration(context, TRUE);
    g_source_destroy(turn);
    g_source_unref(turn);
    return true;
}

void glib_run_loop_detach()
{
    if (!s_source)
        return;
    sched_triggers_detach();
    g_source_destroy(s_source);
    g_source_unref(s_source);
    s_source = nullptr;
}
