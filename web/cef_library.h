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

// What a new browser is made with.
struct cef_browser_create {
    const char *url;
    int width;
    int height;
    int render_mode;       // 0 off-screen, 1 native child window, 2 off-screen transparent
    uint32_t background;   // ARGB
    int internal_context;  // an application-owned view
    int frame_rate;
    // painting and input
    unsigned long parent_window; // render mode 1: the X window the view is embedded in
};

// What an off-screen browser asks of the view that shows it, and hands it, on
// the main thread. Rectangles are x, y, width, height, four ints each.
struct cef_paint_events {
    void *user;
    // The view's size (at least 1 x 1).
    void (*view_rect)(void *user, int browser, int *width, int *height);
    // Pixels: width x height ARGB, premultiplied, rows of width x 4 bytes.
    void (*paint)(void *user, int browser, int element, const int *rects, int rect_count, const void *pixels,
                  int width, int height);
    // 0 arrow, 1 pointing hand, 2 I-beam.
    void (*cursor)(void *user, int browser, int cursor);
    // A select element's list at rect (view coordinates); answered later with
    // option_menu_select. Labels and enabled flags, count of each.
    void (*option_menu)(void *user, int browser, const char *const *labels, const int *enabled, int count,
                        int selected, const int *rect);
};

enum { CEF_CURSOR_POINTER = 0, CEF_CURSOR_HAND = 1, CEF_CURSOR_IBEAM = 2 };

// A key event of the view: type 1 down, 2 up, 3 character.
struct cef_key_event {
    int type;
    int modifiers;
    int native_key_code;
    uint16_t character;
    uint16_t unmodified_character;
};

// What a browser reports, on the main thread, from inside the engine's work.
struct cef_browser_events {
    void *user;
    void (*created)(void *user, int browser);
    void (*closed)(void *user, int browser);
    void (*load_start)(void *user, int browser);
    void (*load_end)(void *user, int browser, int http_status);
    void (*address)(void *user, int browser, const char *url);
    void (*title)(void *user, int browser, const char *title);
    void (*loading)(void *user, int browser, int loading, int can_go_back, int can_go_forward);
    // The page's process ended: 1 by request, 2 crashed, 3 out of memory.
    void (*terminated)(void *user, int browser, int status);
    // A page asks for permissions (one bit per kind); 1 grants them, 0 leaves
    // the request to the engine, which denies it.
    int (*permission)(void *user, int browser, uint32_t kinds, const char *origin);
    // messages, find and editing
    // A process message from the page, in its wire form ("(sav)" serialised);
    // data is null when the page sent a malformed one.
    void (*message)(void *user, int browser, const char *name, const void *data, size_t size);
    // A search's outcome: its identifier, the match count and the active match
    // (1 on a new search, then stepping with wrap-around; 0 without matches).
    void (*find_result)(void *user, int browser, int identifier, int count, int active, int final_update);
    // A script dialog (0 alert, 1 confirm, 2 prompt, 3 before unload): -1
    // leaves it to the engine, else 1 accepted, 0 refused.
    int (*dialog)(void *user, int browser, int type, const char *text);
    // The page asks for a window; none is made.
    void (*popup)(void *user, int browser, const char *url);
    // tooltips, console, context menu, keys and drags
    // The text the pointer's element shows (empty: none); 1 keeps the engine
    // from showing it itself.
    int (*tooltip)(void *user, int browser, const char *text);
    // The address of the link under the pointer (empty when it leaves one).
    void (*status)(void *user, int browser, const char *text);
    // A line of the page's console (level 1 debug, 2 info, 3 warning, 4
    // error): 1 when handled, 0 for the engine's own output.
    int (*console)(void *user, int browser, int level, const char *message, const char *source, int line);
    // The page's menu is asked for (a right click); off-screen the engine
    // shows none, natively its own.
    void (*context_menu)(void *user, int browser);
    // A key before the page has it (1: the page never gets it), and one the
    // page left unhandled (1: handled).
    int (*pre_key)(void *user, int browser, const struct cef_key_event *event);
    int (*key)(void *user, int browser, const struct cef_key_event *event);
    // Files dragged onto the view, by their full names.
    void (*drag_enter)(void *user, int browser, const char *const *files, int count);
    // navigation and schemes
    // A request to one of the application's schemes (already answered).
    void (*scheme_request)(void *user, int browser, const char *url);
    // focus
    // The page's view took the keyboard focus.
    void (*got_focus)(void *user, int browser);
};

// Permission kinds, one bit each.
enum {
    CEF_PERMISSION_GEOLOCATION = 0x1,
    CEF_PERMISSION_NOTIFICATIONS = 0x2,
    CEF_PERMISSION_MICROPHONE = 0x4,
    CEF_PERMISSION_CAMERA = 0x8,
    CEF_PERMISSION_POINTER_LOCK = 0x10,
    CEF_PERMISSION_DEVICE_INFO = 0x20,
    CEF_PERMISSION_MEDIA_KEY_SYSTEM = 0x40,
    CEF_PERMISSION_WEBSITE_DATA = 0x80,
    CEF_PERMISSION_CLIPBOARD = 0x100,
    CEF_PERMISSION_MEDIA_PLUGINS = 0x200,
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
    // Runs fn(data) on the main thread in a later unit of work.
    void (*post_task)(void (*fn)(void *), void *data);
    // A browser's identifier (its creation is reported later), or 0 when
    // none can be made.
    int (*create_browser)(const struct cef_browser_create *info, const struct cef_browser_events *events);
    // 1 when the browser's page took the load; 0 when the engine has no page
    // for the browser.
    int (*load_url)(int browser, const char *url);
    // Its close is reported later; the events stop after it.
    void (*close_browser)(int browser);
    // painting and input
    // Events and modifiers use the framework's flags (shift 2, control 4, alt
    // 8, command 128, left 16, middle 32, right 64); buttons left 0, middle 1,
    // right 2; paint elements view 0, popup 1.
    void (*set_paint_handler)(int browser, const struct cef_paint_events *events);
    void (*send_mouse_move)(int browser, int x, int y, int modifiers, int leave);
    void (*send_mouse_click)(int browser, int x, int y, int modifiers, int button, int up, int clicks);
    // Deltas in the engine's scroll units, up and left negative.
    void (*send_mouse_wheel)(int browser, int x, int y, int modifiers, double dx, double dy);
    void (*send_key)(int browser, const struct cef_key_event *event);
    void (*set_focus)(int browser, int focus);
    // The engine asks view_rect again.
    void (*was_resized)(int browser);
    void (*invalidate)(int browser, int element);
    // The item chosen from the last option menu, -1 when none was.
    void (*option_menu_select)(int browser, int index);
    // messages, find and editing
    // The folder the web-process extension is loaded from; before initialize.
    void (*set_extensions_folder)(const char *folder);
    // A process message to the page, in its wire form ("(sav)" serialised).
    void (*send_message)(int browser, const char *name, const void *data, size_t size);
    // A new search unless find_next asks for the next match of the same one.
    void (*find)(int browser, const char *text, int forward, int match_case, int find_next);
    void (*stop_finding)(int browser);
    // One of the editor's commands ("Cut", "Copy", "Paste", "Delete", "Undo",
    // "Redo", "SelectAll").
    void (*execute_edit_command)(int browser, const char *command);
    void (*set_audio_muted)(int browser, int muted);
    // tooltips, console, context menu, keys and drags
    // Files the view's toolkit drags over the browser (full names).
    void (*drag_enter)(int browser, const char *const *files, int count);
    // navigation and scripts
    void (*go_back)(int browser);
    void (*go_forward)(int browser);
    int (*can_go_back)(int browser);
    int (*can_go_forward)(int browser);
    void (*reload)(int browser, int ignore_cache);
    // The page's address into out (at most size bytes); 0 without a browser.
    int (*get_url)(int browser, char *out, int size);
    void (*execute_javascript)(int browser, const char *script, const char *url);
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
