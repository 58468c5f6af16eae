// The zov program: starts the kernel with every console row on standard
// output, loads the files given, runs the main loop until quit is asked
// (SIGINT, SIGTERM, --quit-after MS or the application's quit), frees the
// patchers in load order and shuts the kernel down. With --sms it serves
// another copy of the program.
#include "app/command_line.h"
#include "app/core_interface.h"
#include "app/main_loop.h"
#include "app/stdout_rows.h"
#include "audio/soundfile/jsoundfile.h"
#include "ui/jed/jed.h"
#include "platform/clipboard/clipboard_class.h"
#include "patcher/styles/fontmap.h"
#include "patcher/documents/localize.h"
#include "core/object/messages/eventreporter.h"
#include "core/object/interfaces/zov_core_init.h"
#include "zov/boxcolor.h"
#include "zov/fontinfo.h"
#include "app/startup_formats.h"
#include "app/zov_object.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/jpatcher_file.h"
#include "core/sched/timing/sched_poll.h"
#include "objects/control/common/internals.h"
#include "objects/control/system/patcher_control.h"
#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/key.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/remote.h"
#include "zov/sched.h"
#include "zov/xpcoll.h"
#include "core/path/collectives/xpcoll.h"
#include "core/object/messages/dispatch.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string joined_line(int argc, char **argv)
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

// Loads each file in order; the patchers loaded, and whether every file gave one.
bool load_files(const std::vector<std::string> &files, std::vector<t_object *> &patchers)
{
    bool all = true;
    for (const std::string &file : files) {
        std::string name = file;
        if (!name.empty() && name[0] != '/') {
            char cwd[MAX_PATH_CHARS];
            if (getcwd(cwd, sizeof cwd))
                name = std::string(cwd) + "/" + name;
        }
        short path = 0;
        char leaf[MAX_PATH_CHARS] = "";
        auto *p = path_frompathname(name.c_str(), &path, leaf) == 0 && leaf[0]
                      ? static_cast<t_object *>(fileload(leaf, path))
                      : nullptr;
        if (p && !ispatcher(p)) {
            object_free(p);
            p = nullptr;
        }
        if (p) {
            patchers.push_back(p);
        } else {
            error("zov: can't load %s", file.c_str());
            all = false;
        }
    }
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    const command_line line = command_line_parse(argc, argv);
    if (!line.error.empty()) {
        std::fprintf(stderr, "zov: %s\nusage: zov [--quit-after MS] [--log [LEVEL]] FILE...\n", line.error.c_str());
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
    stdout_rows_install();
    // --sms: the helper server of another copy of the program.
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME | (line.server ? ZOV_TARGET_SERVER : 0));
    // Bound before the preference files run: their lines are messages to it.
    m_obj_init();
    global_eventnotifier_init();
    zov_startup_fileformats();
    zov_setquithandler(quit_loop);
    zovremote_init(joined_line(argc, argv).c_str(), remote_mode(zov_target_flags_get()));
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
    clipboard_initclass();
    fontmap_init();
    localize_init();
    path_buildcache();
    std::vector<t_object *> patchers;
    const bool loaded = load_files(line.files, patchers);
    {
        MainLoop loop;
        loop.setQuitAfter(line.quit_after);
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
    // Their freebang and closebang objects still post to the console.
    for (t_object *p : patchers)
        object_free(p);
    // Quit: the scheduler closes, the quit tasks run, and the object system
    // lets go of its helpers while the kernel still runs.
    sched_close();
    xpcoll_close();
    path_deletetempfiles();
    quittask_exec();
    path_saveprefpaths();
    obex_shutdown();
    zov_core_deinit();
    return loaded ? 0 : 1;
}
