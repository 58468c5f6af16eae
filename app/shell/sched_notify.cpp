/*
 * Passes the application's move to background or foreground on to an outlet, and decides whether
 * command-period may stop the scheduler. The two app notifications set an atomic flag at once and
 * defer the outlet message, 0 for suspend and 1 for resume. The stop test reads that flag on each
 * call outside a host. sched_ui_init must run first to publish the outlet's slot and install the
 * test.
 */
#include "app/shell/sched_notify.h"
#include "app/plugin/plugin_build.h"

#include "app/platform/input_state.h"

#include "core/object/interfaces/post.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/jbox.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <atomic>

char s_sched_ignorecmdperiod = 0;
char g_zov_disable_schedstop = 0;

namespace {

std::atomic<char> s_sched_suspended{0};
// An object may store its outlet here, through the address bound to "##suspend##".
void *s_sched_suspendresume_out = nullptr;

void notify_deferred(void *, t_symbol *, long, t_atom *)
{
    sched_notifysuspend();
}

void resume_deferred(void *, t_symbol *, long, t_atom *)
{
    sched_notifyresume();
}

} // namespace

extern "C" {

void sched_ui_init(void)
{
    // The variable's address is bound, not its value, so an outlet stored or cleared later takes
    // effect without binding again.
    gensym("##suspend##")->s_thing = &s_sched_suspendresume_out;
    sched_set_schedshouldstopmethod(sched_shouldstop);
}

void sched_notifyappsuspended(void)
{
    if (g_zov_debug)
        post("sched_notifyappsuspended");
    // Set before deferring, so the stop test already refuses while the outlet message is still
    // waiting.
    s_sched_suspended.store(1);
    defer_low(nullptr, fn_cast<method>(notify_deferred), nullptr, 0, nullptr);
}

void sched_notifyappresumed(void)
{
    if (g_zov_debug)
        post("sched_notifyappresumed");
    s_sched_suspended.store(0);
    defer_low(nullptr, fn_cast<method>(resume_deferred), nullptr, 0, nullptr);
}

void sched_notifysuspend(void)
{
    if (s_sched_suspendresume_out)
        outlet_int(s_sched_suspendresume_out, 0);
}

void sched_notifyresume(void)
{
    if (s_sched_suspendresume_out)
        outlet_int(s_sched_suspendresume_out, 1);
}

long sched_shouldstop(void)
{
    // Inside a host the scheduler is never the user's to stop.
    if (zov_plugin_build())
        return 0;
    // The keyboard is asked last, only when no flag has already ruled out a stop.
    return !s_sched_suspended.load() && !s_sched_ignorecmdperiod && !g_zov_disable_schedstop &&
                   cocoa_utils_cmdperioddown()
               ? 1
               : 0;
}

long patcher_boxname(void *, t_object *box, t_symbol **name)
{
    if (!box || !name)
        return -1;
    *name = jbox_get_varname(box);
    return 0;
}

}
