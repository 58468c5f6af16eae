// The engine library (zovwebkit), the only one linking the browser engine and
// its toolkit: opened on first need, its calls bound once. A test installs a
// host of its own in its place.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

enum { CEF_SETTINGS_PATH_MAX = 4096 };

// What the start-up hands the engine; cleared, then filled.
struct cef_settings {
    size_t size;
    int external_message_pump;
    int windowless_rendering_enabled;
    char framework_dir_path[CEF_SETTINGS_PATH_MAX];
    char browser_subprocess_path[CEF_SETTINGS_PATH_MAX];
    char main_bundle_path[CEF_SETTINGS_PATH_MAX];
    char cache_path[CEF_SETTINGS_PATH_MAX];
    char root_cache_path[CEF_SETTINGS_PATH_MAX];
    char log_file[CEF_SETTINGS_PATH_MAX];
    int remote_debugging_port;
};

// The application object's side of initialisation: its command-line
// switches (each a whole word, "name" or "name=value"), its schemes, and
// where the engine asks for pump work (any thread).
struct cef_app_hooks {
    const char *const *switches;
    int switch_count;
    const char *const *schemes;
    int scheme_count;
    void (*schedule_work)(int64_t delay_ms);
};

// The engine calls the application makes; every one may be null in a host.
struct cef_library_calls {
    int (*execute_process)(void);
    // 1 when the engine runs; needs the toolkit's display.
    int (*initialize)(const struct cef_settings *settings, const struct cef_app_hooks *app);
    void (*do_message_loop_work)(void);
    void (*run_message_loop)(void);
    void (*quit_message_loop)(void);
    void (*shutdown)(void);
    // The file descriptors the engine's loop waits on (at most max) and its
    // next timeout in ms (-1: none); the count of descriptors.
    int (*pump_query)(int *fds, int max, int *timeout_ms);
};

// The bound calls, or null when the library cannot be opened or lacks one.
const struct cef_library_calls *cef_library_open(void);
// Replaces the library (null goes back to it); main thread, before use.
void cef_library_sethost(const struct cef_library_calls *host);
}

// The engine's calls as the application's classes name them; each does
// nothing when no library is there.
void CefDoMessageLoopWork();
void CefRunMessageLoop();
void CefQuitMessageLoop();
