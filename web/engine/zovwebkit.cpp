// The engine library: the engine calls of the application, over WebKitGTK.
// Only this library (and the web-process extension) includes GTK or WebKit;
// the application opens it with dlopen on first need.
#include "web/cef_library.h"
#include "web/engine/zovwebkit_paint.h"
#include "web/engine/zovwebkit_messages.h"
#include "web/engine/zovwebkit_extras.h"
#include "web/engine/zovwebkit_navigation.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define ZOVWEBKIT_API extern "C" __attribute__((visibility("default")))

namespace {

// The one engine of the process, shared by the exported calls. data and context are owned
// references, held from zovwebkit_initialize until zovwebkit_shutdown clears them; loop is set
// only while zovwebkit_run_message_loop is running.
struct engine_state {
    bool running = false;
    WebKitWebsiteDataManager *data = nullptr;
    WebKitWebContext *context = nullptr;
    GMainLoop *loop = nullptr;
    bool developer_extras = false;
    std::vector<std::string> switches;
    // Scratch space of zovwebkit_pump_query, kept between calls so that a query need not allocate
    // again; it only grows.
    std::vector<GPollFD> fds;
};

engine_state &engine()
{
    static engine_state s;
    return s;
}

// A proxy text without a scheme is an HTTP proxy.
std::string proxy_uri(const std::string &text)
{
    return text.find("://") == std::string::npos ? "http://" + text : text;
}

const char *switch_value(const std::vector<std::string> &switches, const char *name)
{
    const size_t n = std::strlen(name);
    for (const std::string &s : switches)
        if (s.compare(0, n, name) == 0 && s.size() > n && s[n] == '=')
            return s.c_str() + n + 1;
    return nullptr;
}

WebKitWebsiteDataManager *data_manager(const cef_settings &settings)
{
    // No cache path: a second instance, which keeps nothing.
    if (!settings.cache_path[0])
        return webkit_website_data_manager_new_ephemeral();
    // The cache goes under the root path while the lasting data goes under cache_path, so the two
    // need not share a folder.
    const std::string cache = std::string(settings.root_cache_path) + "/Cache";
    return webkit_website_data_manager_new("base-data-directory", settings.cache_path, "base-cache-directory",
                                           cache.c_str(), nullptr);
}

}

ZOVWEBKIT_API int zovwebkit_execute_process(void)
{
    // WebKit starts its own web processes from its own executables.
    return -1;
}

ZOVWEBKIT_API int zovwebkit_initialize(const cef_settings *settings, const cef_app_hooks *app)
{
    engine_state &e = engine();
    // A repeated call succeeds but changes nothing: its settings and switches are not read.
    if (e.running)
        return 1;
    // Unlike gtk_init, the check returns false when no display can be opened instead of ending the
    // program.
    if (!settings || !gtk_init_check(nullptr, nullptr))
        return 0;
    e.switches.clear();
    // The switch texts are copied, so the caller's array need not outlive this call. A null app
    // leaves the list empty.
    for (int i = 0; app && i < app->switch_count; ++i)
        e.switches.emplace_back(app->switches[i]);
    // The inspector's server is read from the environment when the first
    // web context is made.
    if (settings->remote_debugging_port > 0) {
        const std::string where = "127.0.0.1:" + std::to_string(settings->remote_debugging_port);
        setenv("WEBKIT_INSPECTOR_HTTP_SERVER", where.c_str(), 1);
        e.developer_extras = true;
    }
    e.data = data_manager(*settings);
    std::string proxy;
    for (const std::string &s : e.switches)
        if (s.rfind("--proxy-server=", 0) == 0)
            proxy = s.substr(std::strlen("--proxy-server="));
    if (!proxy.empty()) {
        WebKitNetworkProxySettings *p = webkit_network_proxy_settings_new(proxy_uri(proxy).c_str(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(e.data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, p);
        webkit_network_proxy_settings_free(p);
    }
    (void)switch_value;
    zovwebkit_navigation_setschemes(app);
    e.context = webkit_web_context_new_with_website_data_manager(e.data);
    zovwebkit_messages_prepare(e.context, false);
    e.running = true;
    return 1;
}

// FALSE keeps each iteration from blocking, so with nothing ready the call returns after a single
// turn.
ZOVWEBKIT_API void zovwebkit_do_message_loop_work(void)
{
    // A bounded drain: a busy source must not keep the toolkit's loop waiting.
    for (int i = 0; i < 64; ++i)
        if (!g_main_context_iteration(nullptr, FALSE))
            break;
}

// Lets a foreign event loop sleep on GLib's behalf. It goes through the prepare, query and check
// steps of a GLib iteration but neither polls nor dispatches, and hands out the descriptors to
// watch and the longest time to wait: -1 is no limit, 0 means work is ready now. The dispatching
// itself is done by zovwebkit_do_message_loop_work.
ZOVWEBKIT_API int zovwebkit_pump_query(int *fds, int max, int *timeout_ms)
{
    engine_state &e = engine();
    *timeout_ms = -1;
    GMainContext *context = g_main_context_default();
    // Fails when another thread owns the context; the caller then gets no descriptors and an
    // unlimited timeout.
    if (!g_main_context_acquire(context))
        return 0;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    if (e.fds.size() < 16)
        e.fds.resize(16);
    gint timeout = -1;
    gint n = g_main_context_query(context, priority, &timeout, e.fds.data(), static_cast<gint>(e.fds.size()));
    // The query returns how many entries it needs, even when they did not fit. With 16 slots and
    // 20 descriptors it returns 20, so the buffer grows to 20 and the query is made again to get
    // the whole list.
    if (n > static_cast<gint>(e.fds.size())) {
        e.fds.resize(static_cast<size_t>(n));
        n = g_main_context_query(context, priority, &timeout, e.fds.data(), n);
    }
    // No poll has taken place, so the check is given descriptors without any events and leaves
    // finding the ready ones to the next real iteration.
    for (gint i = 0; i < n; ++i)
        e.fds[static_cast<size_t>(i)].revents = 0;
    g_main_context_check(context, priority, e.fds.data(), n);
    g_main_context_release(context);
    *timeout_ms = timeout;
    int count = 0;
    // Copies no more than max descriptors; the result is the number copied, not the number GLib
    // has.
    for (gint i = 0; i < n && count < max; ++i)
        fds[count++] = e.fds[static_cast<size_t>(i)].fd;
    return count;
}

ZOVWEBKIT_API void zovwebkit_run_message_loop(void)
{
    engine_state &e = engine();
    // One loop at a time: a nested call returns at once, so the quit call has a single loop to
    // stop.
    if (e.loop)
        return;
    e.loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(e.loop);
    g_main_loop_unref(e.loop);
    e.loop = nullptr;
}

ZOVWEBKIT_API void zovwebkit_quit_message_loop(void)
{
    // Without a running loop this does nothing, and the request is not remembered for a later run.
    if (engine().loop)
        g_main_loop_quit(engine().loop);
}

// ---- Browsers ----

namespace {

// One open browser. The record is allocated on its own and stays at its address until
// report_closed deletes it, because signal handlers hold a pointer to it and the extras hold a
// pointer to its events.
struct browser_record {
    int id = 0;
    GtkWidget *window = nullptr; // the off-screen top level holding the view
    WebKitWebView *view = nullptr;
    cef_browser_events events{};
    // Set first on closing. From then on browser_of no longer finds the record and the signal
    // handlers return early, though the record lives on until its closed report.
    bool closing = false;
    // A load asked for while one is still provisional waits for it to commit
    // or fail: replacing a provisional load in a new web process now and
    // then lost both.
    bool provisional = false;
    std::string next_url;
};

std::vector<browser_record *> &browsers()
{
    static std::vector<browser_record *> all;
    return all;
}

// Ids start at 1 because zovwebkit_create_browser returns 0 for failure.
int s_next_browser = 1;

struct posted_task {
    void (*fn)(void *);
    void *data;
};

// Runs once: G_SOURCE_REMOVE drops the idle source, and the task is freed after its function has
// returned.
gboolean run_task(gpointer p)
{
    auto *task = static_cast<posted_task *>(p);
    task->fn(task->data);
    delete task;
    return G_SOURCE_REMOVE;
}

// Idle sources of equal priority run in the order they were added. The record's lifetime rests on
// this: report_created is posted before report_closed, which deletes the record both of them use.
void post(void (*fn)(void *), void *data)
{
    g_idle_add(run_task, new posted_task{fn, data});
}

// A closing browser counts as unknown, so a late call with its id is ignored and a second close
// does nothing.
browser_record *browser_of(int id)
{
    for (browser_record *b : browsers())
        if (b->id == id && !b->closing)
            return b;
    return nullptr;
}

// Holds the id and a copy of the URL, not the record: the browser may be closed and deleted before
// the task runs, and the lookup by id then finds nothing.
struct scheme_load {
    int id;
    std::string url;
};

void report_scheme_load(void *p)
{
    std::unique_ptr<scheme_load> load(static_cast<scheme_load *>(p));
    browser_record *b = browser_of(load->id);
    if (b && b->events.scheme_request)
        b->events.scheme_request(b->events.user, b->id, load->url.c_str());
}

// A URL of the application's schemes carries a message, never a page: it
// is reported later in the loop, as a page's request to them is, and the
// page shown stays. False for any other URL.
bool load_app_scheme(browser_record *b, const char *url)
{
    if (!zovwebkit_navigation_is_app_scheme(url))
        return false;
    post(report_scheme_load, new scheme_load{b->id, url});
    return true;
}

// A provisional load has ended one way or another: the load waiting behind
// it goes now.
void load_next(browser_record *b)
{
    b->provisional = false;
    if (b->next_url.empty())
        return;
    // The waiting URL is taken out and provisional set again before the load call, so a handler
    // that call sets off finds the queue empty and the new load under way. The explicit clear is
    // needed because a moved-from string has no guaranteed content.
    const std::string url = std::move(b->next_url);
    b->next_url.clear();
    b->provisional = true;
    webkit_web_view_load_uri(b->view, url.c_str());
}

void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer p)
{
    auto *b = static_cast<browser_record *>(p);
    if (b->closing)
        return;
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED)
        load_next(b);
    if (event == WEBKIT_LOAD_STARTED && b->events.load_start) {
        b->events.load_start(b->events.user, b->id);
    } else if (event == WEBKIT_LOAD_FINISHED && b->events.load_end) {
        // The main resource's HTTP status; a file has none (0).
        int status = 0;
        // Either lookup can give null, which leaves the status at 0. Both objects are borrowed
        // from the view and must not be unreferenced here.
        if (WebKitWebResource *resource = webkit_web_view_get_main_resource(view))
            if (WebKitURIResponse *response = webkit_web_resource_get_response(resource))
                status = static_cast<int>(webkit_uri_response_get_status_code(response));
        b->events.load_end(b->events.user, b->id, status);
    }
}

// Serves three notify signals, told apart by the property's name. A null title or URI is reported
// as an empty text, so the callbacks get a valid string in each case.
void on_notify(GObject *object, GParamSpec *spec, gpointer p)
{
    auto *b = static_cast<browser_record *>(p);
    auto *view = WEBKIT_WEB_VIEW(object);
    if (b->closing)
        return;
    const char *name = g_param_spec_get_name(spec);
    if (std::strcmp(name, "title") == 0 && b->events.title) {
        const char *title = webkit_web_view_get_title(view);
        b->events.title(b->events.user, b->id, title ? title : "");
    } else if (std::strcmp(name, "uri") == 0 && b->events.address) {
        const char *uri = webkit_web_view_get_uri(view);
        b->events.address(b->events.user, b->id, uri ? uri : "");
    } else if (std::strcmp(name, "is-loading") == 0 && b->events.loading) {
        b->events.loading(b->events.user, b->id, webkit_web_view_is_loading(view) ? 1 : 0,
                          webkit_web_view_can_go_back(view) ? 1 : 0, webkit_web_view_can_go_forward(view) ? 1 : 0);
    }
}

void on_terminated(WebKitWebView *, WebKitWebProcessTerminationReason reason, gpointer p)
{
    auto *b = static_cast<browser_record *>(p);
    if (b->closing || !b->events.terminated)
        return;
    // 2 stands for whatever is not singled out below, a crash of the web process among them.
    int status = 2;
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
        status = 3;
    else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        status = 1;
    b->events.terminated(b->events.user, b->id, status);
}

gboolean on_load_failed(WebKitWebView *, WebKitLoadEvent event, gchar *, GError *, gpointer p)
{
    auto *b = static_cast<browser_record *>(p);
    // A load that fails after its commit has already let the waiting one go at the commit event,
    // so only earlier failures do it here.
    if (!b->closing && event != WEBKIT_LOAD_COMMITTED)
        load_next(b);
    return FALSE; // WebKit shows its error page
}

// Turns the request's GObject type into the application's permission bits. The kinds are tested
// one by one, and a type not listed gives 0, which on_permission still passes on to the
// application.
uint32_t permission_kinds(WebKitPermissionRequest *request)
{
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_GEOLOCATION;
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_NOTIFICATIONS;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto *media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // One request can ask for both devices: audio and video together give the microphone and
        // camera bits combined.
        return (webkit_user_media_permission_is_for_audio_device(media) ? uint32_t(CEF_PERMISSION_MICROPHONE) : 0u)
               | (webkit_user_media_permission_is_for_video_device(media) ? uint32_t(CEF_PERMISSION_CAMERA) : 0u);
    }
    if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_POINTER_LOCK;
    if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_DEVICE_INFO;
    if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_MEDIA_KEY_SYSTEM;
    if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_WEBSITE_DATA;
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_CLIPBOARD;
    if (WEBKIT_IS_INSTALL_MISSING_MEDIA_PLUGINS_PERMISSION_REQUEST(request))
        return CEF_PERMISSION_MEDIA_PLUGINS;
    return 0;
}

// Asks the application and allows the request when its callback returns nonzero. FALSE leaves the
// request to WebKit's default handling, which denies it; TRUE says it has been answered.
gboolean on_permission(WebKitWebView *view, WebKitPermissionRequest *request, gpointer p)
{
    auto *b = static_cast<browser_record *>(p);
    if (b->closing || !b->events.permission)
        return FALSE;
    // Stays empty when the view has no URI or the origin has no text form. The text is a new
    // string and the origin a new reference, so both are released here.
    std::string origin;
    if (const char *uri = webkit_web_view_get_uri(view)) {
        if (WebKitSecurityOrigin *o = webkit_security_origin_new_for_uri(uri)) {
            gchar *text = webkit_security_origin_to_string(o);
            origin = text ? text : "";
            g_free(text);
            webkit_security_origin_unref(o);
        }
    }
    if (!b->events.permission(b->events.user, b->id, permission_kinds(request), origin.c_str()))
        return FALSE;
    webkit_permission_request_allow(request);
    return TRUE;
}

// Runs from the loop rather than inside zovwebkit_create_browser, so the caller can have the id
// before the report arrives. The browser may have been closed in between, and then nothing is
// reported.
void report_created(void *p)
{
    auto *b = static_cast<browser_record *>(p);
    if (!b->closing && b->events.created)
        b->events.created(b->events.user, b->id);
}

// The last step of closing. The record leaves the list before the callback, so the application no
// longer finds it there, and is deleted after it, since the callback and its user pointer are read
// from the record. zovwebkit_shutdown waits for the list to empty through this step.
void report_closed(void *p)
{
    auto *b = static_cast<browser_record *>(p);
    auto &all = browsers();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (*it == b) {
            all.erase(it);
            break;
        }
    if (b->events.closed)
        b->events.closed(b->events.user, b->id);
    delete b;
}

}

// The function runs later, in the thread that iterates the default context. data is passed through
// as it is and must stay valid until then.
ZOVWEBKIT_API void zovwebkit_post_task(void (*fn)(void *), void *data)
{
    post(fn, data);
}

ZOVWEBKIT_API int zovwebkit_create_browser(const cef_browser_create *info, const cef_browser_events *events)
{
    engine_state &e = engine();
    if (!e.running || !info || !events)
        return 0;
    auto *b = new browser_record();
    b->id = s_next_browser++;
    // The callback table is copied, so the caller's need not outlive this call. The copy's address
    // is handed to the extras and messages below.
    b->events = *events;
    // Autoplay without a gesture is a policy of the view, fixed when it is made.
    const bool autoplay = std::find(e.switches.begin(), e.switches.end(), "autoplay-policy=no-user-gesture-required")
                          != e.switches.end();
    WebKitWebsitePolicies *policies = webkit_website_policies_new_with_policies(
        "autoplay", autoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND, nullptr);
    b->view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                     info->internal_context ? zovwebkit_messages_internal_context(e.data) : e.context, "website-policies", policies, nullptr));
    // The view holds its own reference to the policies by now.
    g_object_unref(policies);
    b->window = zovwebkit_paint_window(*info);
    gtk_container_add(GTK_CONTAINER(b->window), GTK_WIDGET(b->view));
    // The colour is packed as alpha, red, green, blue from the top byte down: 0x80ff0000 becomes
    // red 1.0, green 0, blue 0 and alpha 128/255, about half transparent.
    GdkRGBA background = {((info->background >> 16) & 0xff) / 255.0, ((info->background >> 8) & 0xff) / 255.0,
                          (info->background & 0xff) / 255.0, ((info->background >> 24) & 0xff) / 255.0};
    webkit_web_view_set_background_color(b->view, &background);
    // The command line's switches become the view's settings.
    WebKitSettings *settings = webkit_web_view_get_settings(b->view);
    for (const std::string &s : e.switches) {
        if (s == "enable-media-stream")
            webkit_settings_set_enable_media_stream(settings, TRUE);
        else if (s == "allow-file-access-from-files")
            webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    }
    if (e.developer_extras)
        webkit_settings_set_enable_developer_extras(settings, TRUE);
    // Each handler gets the record as its data, which is also the key by which
    // zovwebkit_close_browser disconnects them all; a handler connected with other data would
    // outlast that step.
    g_signal_connect(b->view, "load-changed", G_CALLBACK(on_load_changed), b);
    g_signal_connect(b->view, "notify::title", G_CALLBACK(on_notify), b);
    g_signal_connect(b->view, "notify::uri", G_CALLBACK(on_notify), b);
    g_signal_connect(b->view, "notify::is-loading", G_CALLBACK(on_notify), b);
    g_signal_connect(b->view, "web-process-terminated", G_CALLBACK(on_terminated), b);
    g_signal_connect(b->view, "load-failed", G_CALLBACK(on_load_failed), b);
    g_signal_connect(b->view, "permission-request", G_CALLBACK(on_permission), b);
    // Comes before the messages: the extras' handler takes the console lines out of the user
    // messages and returns FALSE for other names, which lets those reach the handlers connected
    // later.
    zovwebkit_extras_attach(b->id, b->window, b->view, info->render_mode, &b->events);
    zovwebkit_messages_attach(b->view, b->id, &b->events);
    zovwebkit_navigation_attach(b->view);
    gtk_widget_show_all(b->window);
    zovwebkit_paint_attach(b->id, b->window, b->view, *info);
    browsers().push_back(b);
    // Posted ahead of the first load, so that a first URL of an application scheme, itself
    // reported by a posted task, comes after the created report.
    post(report_created, b);
    // A null or empty URL starts no load, and the browser is created all the same.
    if (info->url && *info->url && !load_app_scheme(b, info->url)) {
        b->provisional = true;
        webkit_web_view_load_uri(b->view, info->url);
    }
    return b->id;
}

// Returns 0 only for an id that is unknown or closing. 1 means the URL was taken: loaded, kept
// waiting, or reported as an application message.
ZOVWEBKIT_API int zovwebkit_load_url(int id, const char *url)
{
    browser_record *b = browser_of(id);
    if (!b || !b->view)
        return 0;
    if (load_app_scheme(b, url))
        return 1;
    if (b->provisional) {
        // Only the latest request waits. If A is provisional and B and then C are asked for, C
        // overwrites B and is loaded when A commits or fails; B is never loaded.
        b->next_url = url ? url : "";
        return 1;
    }
    // Set here and not at the load-started signal, so a second call made before the loop turns
    // already waits its turn.
    b->provisional = true;
    webkit_web_view_load_uri(b->view, url ? url : "");
    return 1;
}

// Takes the view down at once but leaves the record to a posted task, since the call may come from
// inside one of the browser's own callbacks, whose handler still uses the record when it returns.
ZOVWEBKIT_API void zovwebkit_close_browser(int id)
{
    browser_record *b = browser_of(id);
    if (!b)
        return;
    b->closing = true;
    zovwebkit_paint_detach(b->id);
    zovwebkit_messages_detach(id);
    zovwebkit_extras_detach(id);
    // Disconnected while the view still exists and before the window is destroyed, so the teardown
    // cannot call back into the handlers.
    g_signal_handlers_disconnect_by_data(b->view, b);
    gtk_widget_destroy(b->window);
    b->window = nullptr;
    b->view = nullptr;
    post(report_closed, b);
}

ZOVWEBKIT_API void zovwebkit_shutdown(void)
{
    engine_state &e = engine();
    if (!e.running)
        return;
    // Browsers still open go first, each reported closed.
    // Bounded: a close report that never comes must not hang the quit.
    for (int turn = 0; !browsers().empty() && turn < 1000; ++turn) {
        // Walks a copy, because closing runs code that may change the list. The engine still
        // counts as running, so a browser opened by a callback meanwhile is closed on the next
        // turn.
        for (browser_record *b : std::vector<browser_record *>(browsers()))
            if (!b->closing)
                zovwebkit_close_browser(b->id);
        // Runs the posted closed reports, which are what empties the list.
        zovwebkit_do_message_loop_work();
    }
    e.running = false;
    // The context's web and network processes end with its last reference.
    g_clear_object(&e.context);
    zovwebkit_messages_shutdown();
    g_clear_object(&e.data);
    zovwebkit_do_message_loop_work();
}
