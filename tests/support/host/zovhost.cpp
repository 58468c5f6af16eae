// A stand-in for the host program, for the plug-in library's tests: links
// nothing of the engine, loads ZovPlugLib.so with global binding, drives it
// through the five entry points on its main thread, where the GLib default
// context runs, and loads patchers through the exported object interface.
// The host's objects come from the stand-in module, loaded after the library.
// Every recorded call and every report is one line on standard output.
//   zovhost --plugin SO [--standin SO] [--flags N]... [--exit-first] [--open FILE]...
//           [--device] [--no-info] [--hidden] [--quit-after MS] [--after-exit] [--log [LEVEL]]
//           [--nested-run MS]
//   zovhost --checker BUNDLE [--flags N]...   (zovhost_checker.h)
// --hidden opens the files without asking to show them.
// --nested-run asks the engine for a nested run once the loop runs, and ends
// it MS later from a source of the host's own.
// Each --flags is one zfd_init call, in order (none: one call with 0x11).
// Only the declarations of the interface: its calls are bound with dlsym.
#include "zov/attr.h"
#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include "zovhost_checker.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <glib-unix.h>
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct entry_points {
    void (*init)(int);
    void (*idle)();
    void (*guiidle)();
    void (*exit)();
    void (*options)(t_atom_long *, t_atom_long *, void **);
};

struct interface_calls {
    decltype(&zov_target_flags_get) flags;
    decltype(&::gensym) make_symbol;
    decltype(&object_attr_getlong) attr_getlong;
    decltype(&path_frompathname) frompathname;
    decltype(&::fileload) load;
    decltype(&object_method) method;
    decltype(&object_free) free;
};

struct standin_calls {
    void (*start)(int bind_info);
    void (*add_device)(void *patcher);
    void (*stop)();
};

struct options {
    std::string plugin, standin;
    std::vector<int> flags;
    std::vector<std::string> open;
    bool exit_first = false, device = false, info = true, after_exit = false, show = true;
    long quit_after = 1000;
    long nested_run = -1;
};

entry_points s_zfd{};
interface_calls s_api{};
standin_calls s_standin{};
GMainLoop *s_loop = nullptr;
std::vector<void *> s_patchers; // freed before the engine stops, in load order

void line(const std::string &text)
{
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
}

template <class F>
bool bind(void *lib, const char *name, F &out)
{
    void *p = dlsym(lib, name);
    out = reinterpret_cast<F>(p);
    if (!p)
        line(std::string("zovhost: no ") + name);
    return p != nullptr;
}

bool parse(int argc, char **argv, options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--plugin" && (v = value()))
            o.plugin = v;
        else if (a == "--standin" && (v = value()))
            o.standin = v;
        else if (a == "--flags" && (v = value()))
            o.flags.push_back(static_cast<int>(std::strtol(v, nullptr, 0)));
        else if (a == "--open" && (v = value()))
            o.open.push_back(v);
        else if (a == "--quit-after" && (v = value()))
            o.quit_after = std::strtol(v, nullptr, 0);
        else if (a == "--nested-run" && (v = value()))
            o.nested_run = std::strtol(v, nullptr, 0);
        else if (a == "--exit-first")
            o.exit_first = true;
        else if (a == "--device")
            o.device = true;
        else if (a == "--no-info")
            o.info = false;
        else if (a == "--hidden")
            o.show = false;
        else if (a == "--after-exit")
            o.after_exit = true;
        else if (a == "--log") {
            // The engine's logger reads it from the process's command line.
            if (i + 1 < argc && argv[i + 1][0] != '-')
                ++i;
        }
        else
            return false;
    }
    if (o.flags.empty())
        o.flags.push_back(0x11);
    return !o.plugin.empty();
}

void report_state()
{
    t_atom_long audio = -1, midi = -1;
    void *extra = &audio;
    s_zfd.options(&audio, &midi, &extra);
    line("flags " + std::to_string(s_api.flags()));
    line("options " + std::to_string(audio) + " " + std::to_string(midi) + " " + (extra ? "set" : "null"));
    void *app = s_api.make_symbol("zov")->s_thing;
    line(std::string("islib ") + (app ? std::to_string(s_api.attr_getlong(app, s_api.make_symbol("islib"))) : "none"));
}

void open_file(const options &o, const std::string &file)
{
    char name[2048] = "";
    short path = 0;
    if (s_api.frompathname(file.c_str(), &path, name)) {
        line("zovhost: cannot find " + file);
        return;
    }
    void *patcher = s_api.load(name, path);
    if (!patcher) {
        line("zovhost: cannot load " + file);
        return;
    }
    s_patchers.push_back(patcher);
    if (o.device && s_standin.add_device)
        s_standin.add_device(patcher);
    // Loading never shows a patcher inside a host: the host asks.
    if (o.show)
        // The engine's object_method reads eight arguments whatever is passed
        // (its header pads the call; this host has no header).
        s_api.method(patcher, s_api.make_symbol("vis"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    line("opened " + file);
}

gboolean idle_tick(gpointer)
{
    s_zfd.idle();
    return G_SOURCE_CONTINUE;
}

gboolean guiidle_tick(gpointer)
{
    s_zfd.guiidle();
    return G_SOURCE_CONTINUE;
}

// The engine's shell object "run"s a loop of its own until "quit" with 0
// ends it, as the message debugger holds a message.
void send_to_shell(const char *selector)
{
    void *shell = s_api.make_symbol("zovapplication")->s_thing;
    if (shell)
        s_api.method(shell, s_api.make_symbol(selector), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
}

gboolean end_nested_run(gpointer)
{
    line("ending nested run");
    send_to_shell("quit");
    return G_SOURCE_REMOVE;
}

gboolean start_nested_run(gpointer ms)
{
    g_timeout_add(static_cast<guint>(reinterpret_cast<intptr_t>(ms)), end_nested_run, nullptr);
    line("nested run");
    send_to_shell("run");
    line("nested run ended");
    return G_SOURCE_REMOVE;
}

gboolean quit(gpointer)
{
    g_main_loop_quit(s_loop);
    return G_SOURCE_REMOVE;
}

// A desktop host has talked to its display before it loads plug-ins, so the
// window manager's atoms exist even on a display no window manager runs on.
void intern_desktop_atoms()
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    for (const char *name : {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                             "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"})
        XInternAtom(d, name, False);
    XCloseDisplay(d);
}

} // namespace

int main(int argc, char **argv)
{
    if (zovhost_checker_wanted(argc, argv))
        return zovhost_checker_run(argc, argv);
    options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: zovhost --plugin SO [options]\n");
        return 2;
    }
    intern_desktop_atoms();
    // glibc refuses RTLD_GLOBAL without a binding mode.
    void *lib = dlopen(o.plugin.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        line(std::string("zovhost: ") + dlerror());
        return 1;
    }
    bool bound = bind(lib, "zfd_init", s_zfd.init) && bind(lib, "zfd_idle", s_zfd.idle) &&
                 bind(lib, "zfd_guiidle", s_zfd.guiidle) && bind(lib, "zfd_exit", s_zfd.exit) &&
                 bind(lib, "plug_getoptions", s_zfd.options) && bind(lib, "zov_target_flags_get", s_api.flags) &&
                 bind(lib, "gensym", s_api.make_symbol) && bind(lib, "object_attr_getlong", s_api.attr_getlong) &&
                 bind(lib, "path_frompathname", s_api.frompathname) && bind(lib, "fileload", s_api.load) &&
                 bind(lib, "object_method", s_api.method) && bind(lib, "object_free", s_api.free);
    if (!bound)
        return 1;
    if (o.exit_first) {
        s_zfd.exit();
        line("exited before init");
    }
    for (int flags : o.flags) {
        s_zfd.init(flags);
        line("init " + std::to_string(flags) + ": flags " + std::to_string(s_api.flags()));
    }
    if (!o.standin.empty()) {
        void *module = dlopen(o.standin.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!module || !bind(module, "zovhost_standin_start", s_standin.start) ||
            !bind(module, "zovhost_standin_add_device", s_standin.add_device) ||
            !bind(module, "zovhost_standin_stop", s_standin.stop)) {
            line(std::string("zovhost: no stand-in ") + (module ? "" : dlerror()));
            return 1;
        }
        s_standin.start(o.info ? 1 : 0);
    }
    report_state();
    for (const std::string &file : o.open)
        open_file(o, file);

    s_loop = g_main_loop_new(nullptr, FALSE);
    g_timeout_add(10, idle_tick, nullptr);
    g_timeout_add(1000, guiidle_tick, nullptr);
    if (o.quit_after >= 0)
        g_timeout_add(static_cast<guint>(o.quit_after), quit, nullptr);
    g_unix_signal_add(SIGTERM, quit, nullptr);
    if (o.nested_run >= 0)
        g_idle_add(start_nested_run, reinterpret_cast<gpointer>(static_cast<intptr_t>(o.nested_run)));
    g_main_loop_run(s_loop);
    g_main_loop_unref(s_loop);

    // As a host closes its devices before it unloads the engine.
    for (void *patcher : s_patchers)
        s_api.free(patcher);
    if (s_standin.stop)
        s_standin.stop();
    s_zfd.exit();
    line("exited");
    if (o.after_exit) {
        s_zfd.init(0x10);
        s_zfd.idle();
        line("init after exit: flags " + std::to_string(s_api.flags()));
    }
    return 0;
}
