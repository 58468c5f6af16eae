// The application object's quitting messages and the quit request behind
// them and the menu.
#include "app/object/zov_quit.h"
#include "app/plugin/plugin_build.h"

#include "app/dialogs/alerts.h"
#include "app/object/zov_handlers.h"
#include "app/services/zovworkspace.h"

#include "core/object/interfaces/wind_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/message_debug.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/linklist.h"
#include "zov/msg_stack.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysprocess.h"

// The window service, where it is linked.
#pragma weak jwind_getcount
#pragma weak jwind_getat

namespace {

bool s_quit_running = false;

t_object *application()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

void set_quitting(char on)
{
    if (t_object *app = application())
        object_attr_setchar(app, gensym("quitting"), on);
}

bool debugger_stopped()
{
    return s_traceloop_list && linklist_getsize(s_traceloop_list) > 0;
}

// Every window is asked to close; non-zero when one refused. Without the
// window class or its "closeall" nothing refuses.
bool windows_refuse_to_close()
{
    t_class *c = class_findbyname(_sym_nobox, gensym("jwind"));
    method closeall = c ? class_method(c, gensym("closeall")) : nullptr;
    if (!closeall)
        return false;
    return fn_cast<long (*)(void *)>(closeall)(nullptr) != 0;
}

void quit_deferred(void *, t_symbol *, short, t_atom *)
{
    interface_wind_quit();
}

// On the watcher's thread: "quit" only queues the request.
void watched_process_ended(void *)
{
    if (t_object *app = application())
        object_method(app, gensym("quit"));
}

void free_watcher(t_sysprocesswatcher *w)
{
    sysprocesswatcher_free(w);
}

} // namespace

void zov_quit(t_object *x, t_symbol *, long, t_atom *)
{
    defer_low(x, fn_cast<method>(quit_deferred), nullptr, 0, nullptr);
}

void zov_quitnow(t_object *, t_symbol *, long, t_atom *)
{
    interface_wind_quit();
}

void zov_clean(t_object *)
{
    interface_wind_allclean();
}

// Quits once the process (the launcher, or the client of a helper server)
// has ended; the watcher goes at the quit. No process id is no process: its
// watcher would find it ended at once and quit.
void zov_quitonprocessclose(t_object *, long pid)
{
    if (pid <= 0)
        return;
    t_sysprocesswatcher *w =
        sysprocesswatcher_new(static_cast<int32_t>(pid), fn_cast<method>(watched_process_ended), nullptr);
    if (w)
        quittask_install(fn_cast<method>(free_watcher), w);
}

extern "C" {

void wind_quit(void)
{
    // Quitting and closing every window belong to the host.
    if (s_quit_running || zov_plugin_build())
        return;
    s_quit_running = true;
    if (debugger_stopped()) {
        wind_advise_explain(nullptr, "Quitting is not possible now", "Before you can quit, you need to finish debugging",
                            "OK", nullptr, nullptr);
    } else {
        set_quitting(1);
        zovworkspace_notifymightquit(zovworkspace_getglobal());
        if (windows_refuse_to_close()) {
            set_quitting(0);
        } else {
            g_zov_quit = 1;
            zovworkspace_notifywillquit(zovworkspace_getglobal());
            if (auto *shell = static_cast<t_object *>(gensym("zovapplication")->s_thing))
                object_method(shell, gensym("quit"), reinterpret_cast<void *>(1));
        }
    }
    if (!g_zov_quit)
        zovworkspace_notifyquitcancelled(zovworkspace_getglobal());
    s_quit_running = false;
}

void *wind_allclean(void)
{
    if (zov_plugin_build() || !jwind_getcount || !jwind_getat)
        return nullptr;
    for (long i = 0, n = jwind_getcount(); i < n; ++i)
        wind_clean(reinterpret_cast<t_object *>(jwind_getat(i)));
    return nullptr;
}

void wind_clean(t_object *wind)
{
    if (!wind || !object_attr_get(wind, gensym("patcher")))
        return;
    if (t_object *patcher = object_attr_getobj(wind, gensym("patcher")))
        object_attr_setchar(patcher, gensym("dirty"), 0);
}

}

void wind_quit_reset(void)
{
    g_zov_quit = 0;
    s_quit_running = false;
}
