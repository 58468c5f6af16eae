// The engine library (zovwebkit), the only one linking the browser engine and
// its toolkit: opened on first need, its calls bound once. A test installs a
// host of its own in its place.
#pragma once

extern "C" {

// The engine calls the application makes; every one may be null in a host.
struct cef_library_calls {
    int (*execute_process)(void);
    int (*initialize)(void);
    void (*do_message_loop_work)(void);
    void (*run_message_loop)(void);
    void (*quit_message_loop)(void);
    void (*shutdown)(void);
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
