// The zov program: starts the kernel, runs the main loop until quit is
// asked (SIGINT, SIGTERM, --quit-after MS or the application's quit), and
// shuts the kernel down. With --sms it serves another copy of the program.
#include "app/core_interface.h"
#include "app/main_loop.h"
#include "audio/soundfile/jsoundfile.h"
#include "ui/jed/jed.h"
#include "patcher/fontmap.h"
#include "patcher/localize.h"
#include "core/object/eventreporter.h"
#include "core/object/zov_core_init.h"
#include "zov/boxcolor.h"
#include "zov/fontinfo.h"
#include "app/startup_formats.h"
#include "app/zov_object.h"
#include "patcher/jpatcher.h"
#include "patcher/jpatcher_file.h"
#include "core/sched/sched_poll.h"
#include "objects/control/internals.h"
#include "objects/control/patcher_control.h"
#include "zov/kernel.h"
#include "zov/key.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/remote.h"
#include "zov/sched.h"
#include "zov/xpcoll.h"
#include "core/path/xpcoll.h"
#include "core/object/dispatch.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// -1 with no --quit-after; -2 for a value that is not a number of ms.
double quit_after(int argc, char **argv)
{
    double ms = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") != 0)
            continue;
        char *end = nullptr;
        ms = i + 1 < argc ? std::strtod(argv[i + 1], &end) : -2;
        if (i + 1 >= argc || end == argv[i + 1] || *end || ms < 0)
            return -2;
        ++i;
    }
    return ms;
}

bool has_flag(int argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], flag) == 0)
            return true;
    return false;
}

std::string command_line(int argc, char **argv)
{
    std::string text;
    for (int i = 0; i < argc; ++i)
        text += (i ? " " : "") + std::string(argv[i]);
    return text;
}

// The remote service's mode: 1 inside a host, 2 at run time, else 0.
long remote_mode(unsigned flags)
{
    return (flags & ZOV_TARGET_ZFD) ? 1 : (flags & ZOV_TARGET_RUNTIME) ? 2 : 0;
}

MainLoop *s_loop = nullptr;

void quit_loop()
{
    if (s_loop)
        s_loop->quit();
}

// A standalone's own collective opens once start-up is done.
void open_standalone(void *, t_symbol *, long, t_atom *)
{
    single_checkappforfiles();
}

} // namespace

int main(int argc, char **argv)
{
    double ms = quit_after(argc, argv);
    if (ms == -2) {
        std::fprintf(stderr, "zov: --quit-after needs a number of milliseconds\n");
        return 2;
    }

    // One thread takes the quit signals; every thread the kernel starts
    // inherits the blocked mask, so none of them is interrupted.
    sigset_t quitsignals;
    sigemptyset(&quitsignals);
    sigaddset(&quitsignals, SIGINT);
    sigaddset(&quitsignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitsignals, nullptr);

    // Before the kernel starts, so its first rows take the console's path.
    zov_core_interface_register();
    // --sms: the helper server of another copy of the program.
    const bool server = has_flag(argc, argv, "--sms");
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME | (server ? ZOV_TARGET_SERVER : 0));
    // Bound before the preference files run: their lines are messages to it.
    m_obj_init();
    global_eventnotifier_init();
    zov_startup_fileformats();
    zov_setquithandler(quit_loop);
    zovremote_init(command_line(argc, argv).c_str(), remote_mode(zov_target_flags_get()));
    path_initprefs();
    path_copyexamples();
    path_tempfolder();
    // After the format table: collectives need their type's sniffer.
    xpcoll_init();
    single_open();
    if ((zov_target_flags_get() & ZOV_TARGET_RTAPP) && single_check())
        defer_low(nullptr, fn_cast<method>(open_standalone), nullptr, 0, nullptr);
    boxcolor_init();
    fontinfo_init();
    zov_patcher_early_init();
    zov_patcher_init();
    zov_patcher_internals_init();
    jpatcher_registerfileformats();
    zov_internals_init();
    pcontrol_initclass();
    key_initclass();
    keyup_initclass();
    jsoundfile_initclass();
    jed_initclass();
    fontmap_init();
    localize_init();
    path_buildcache();
    {
        MainLoop loop;
        loop.setQuitAfter(ms);
        s_loop = &loop;
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            int sig = 0;
            while (sigwait(&quitsignals, &sig) == 0 && !done.load())
                loop.quit();
        });
        loop.run();
        s_loop = nullptr;
        done.store(true);
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
    }
    // Quit: the scheduler closes, the quit tasks run, and the object system
    // lets go of its helpers while the kernel still runs.
    sched_close();
    xpcoll_close();
    path_deletetempfiles();
    quittask_exec();
    path_saveprefpaths();
    obex_shutdown();
    zov_core_deinit();
    return 0;
}
