// The engine library: the engine calls of the application, over WebKitGTK.
// Only this library (and the web-process extension) includes GTK or WebKit;
// the application opens it with dlopen on first need.
#include "web/cef_library.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define ZOVWEBKIT_API extern "C" __attribute__((visibility("default")))

namespace {

struct engine_state {
    bool running = false;
    WebKitWebsiteDataManager *data = nullptr;
    WebKitWebContext *context = nullptr;
    GMainLoop *loop = nullptr;
    std::vector<std::string> switches;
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
    if (e.running)
        return 1;
    if (!settings || !gtk_init_check(nullptr, nullptr))
        return 0;
    e.switches.clear();
    for (int i = 0; app && i < app->switch_count; ++i)
        e.switches.emplace_back(app->switches[i]);
    // The inspector's server is read from the environment when the first
    // web context is made.
    if (settings->remote_debugging_port > 0) {
        const std::string where = "127.0.0.1:" + std::to_string(settings->remote_debugging_port);
        setenv("WEBKIT_INSPECTOR_HTTP_SERVER", where.c_str(), 1);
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
    e.context = webkit_web_context_new_with_website_data_manager(e.data);
    e.running = true;
    return 1;
}

ZOVWEBKIT_API void zovwebkit_do_message_loop_work(void)
{
    // A bounded drain: a busy source must not keep the toolkit's loop waiting.
    for (int i = 0; i < 64; ++i)
        if (!g_main_context_iteration(nullptr, FALSE))
            break;
}

ZOVWEBKIT_API int zovwebkit_pump_query(int *fds, int max, int *timeout_ms)
{
    engine_state &e = engine();
    *timeout_ms = -1;
    GMainContext *context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return 0;
    gint priority = 0;
    g_main_context_prepare(context, &priority);
    if (e.fds.size() < 16)
        e.fds.resize(16);
    gint timeout = -1;
    gint n = g_main_context_query(context, priority, &timeout, e.fds.data(), static_cast<gint>(e.fds.size()));
    if (n > static_cast<gint>(e.fds.size())) {
        e.fds.resize(static_cast<size_t>(n));
        n = g_main_context_query(context, priority, &timeout, e.fds.data(), n);
    }
    for (gint i = 0; i < n; ++i)
        e.fds[static_cast<size_t>(i)].revents = 0;
    g_main_context_check(context, priority, e.fds.data(), n);
    g_main_context_release(context);
    *timeout_ms = timeout;
    int count = 0;
    for (gint i = 0; i < n && count < max; ++i)
        fds[count++] = e.fds[static_cast<size_t>(i)].fd;
    return count;
}

ZOVWEBKIT_API void zovwebkit_run_message_loop(void)
{
    engine_state &e = engine();
    if (e.loop)
        return;
    e.loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(e.loop);
    g_main_loop_unref(e.loop);
    e.loop = nullptr;
}

ZOVWEBKIT_API void zovwebkit_quit_message_loop(void)
{
    if (engine().loop)
        g_main_loop_quit(engine().loop);
}

ZOVWEBKIT_API void zovwebkit_shutdown(void)
{
    engine_state &e = engine();
    if (!e.running)
        return;
    e.running = false;
    // The context's web and network processes end with its last reference.
    g_clear_object(&e.context);
    g_clear_object(&e.data);
    zovwebkit_do_message_loop_work();
}
