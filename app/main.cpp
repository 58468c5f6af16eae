// The zov program: starts the kernel, runs the main loop until quit is
// asked (SIGINT, SIGTERM or --quit-after MS), and shuts the kernel down.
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
#include "core/sched/sched_poll.h"
#include "objects/control/internals.h"
#include "objects/control/patcher_control.h"
#include "zov/kernel.h"
#include "zov/key.h"
#include "zov/path.h"
#include "zov/quittask.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    // Bound before the preference files run: their lines are messages to it.
    m_obj_init();
    global_eventnotifier_init();
    zov_startup_fileformats();
    path_initprefs();
    path_copyexamples();
    path_tempfolder();
    boxcolor_init();
    fontinfo_init();
    zov_patcher_early_init();
    zov_patcher_init();
    zov_patcher_internals_init();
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
        std::atomic<bool> done{false};
        std::thread watcher([&] {
            int sig = 0;
            while (sigwait(&quitsignals, &sig) == 0 && !done.load())
                loop.quit();
        });
        loop.run();
        done.store(true);
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
    }
    // Quit: the scheduler closes, the quit tasks run, and the object system
    // lets go of its helpers while the kernel still runs.
    sched_close();
    path_deletetempfiles();
    quittask_exec();
    path_saveprefpaths();
    obex_shutdown();
    zov_core_deinit();
    return 0;
}
