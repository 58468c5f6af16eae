/*
 * Runs history moves, reloads and scripts on a browser's view, and turns requests for the
 * application's own schemes into callbacks. The scheme list is filled once from the application's
 * hooks, then registered on each context as it is prepared, so it must be set before that. A
 * request reaches the application by one of two paths: a navigation is stopped in the policy
 * handler, and anything else that loads such an address gets an empty answer from the scheme
 * handler. Both end in report, which finds the browser through the view.
 */
#include "web/engine/zovwebkit_navigation.h"
#include "web/engine/zovwebkit_messages.h"

#include <cstring>
#include <string>
#include <vector>

#define ZOVWEBKIT_API extern "C" __attribute__((visibility("default")))

namespace {

std::vector<std::string> &schemes()
{
    static std::vector<std::string> s;
    return s;
}

// Silent when the view is null or belongs to no attached browser, when the application has no
// callback, or when there is no address.
void report(WebKitWebView *view, const char *uri)
{
    int id = 0;
    const cef_browser_events *events = view ? zovwebkit_messages_events_of(view, &id) : nullptr;
    if (events && events->scheme_request && uri)
        events->scheme_request(events->user, id, uri);
}

// Every request is answered at once and empty: the schemes carry messages,
// never content.
void on_scheme_request(WebKitURISchemeRequest *request, gpointer)
{
    const char *uri = webkit_uri_scheme_request_get_uri(request);
    WebKitWebView *view = webkit_uri_scheme_request_get_web_view(request);
    GInputStream *empty = g_memory_input_stream_new();
    webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
    // The request keeps its own reference to the stream, so this one can go.
    g_object_unref(empty);
    report(view, uri);
}

// Followed, a link (or a form, or a script's new address) to the schemes
// would show their empty answer in place of the page the user was on: the
// navigation is reported as a request and goes no further.
gboolean on_decide_policy(WebKitWebView *view, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type, gpointer)
{
    // Other decisions, such as those on responses and new windows, are left to WebKit's default.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction *action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest *request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char *uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!zovwebkit_navigation_is_app_scheme(uri))
        return FALSE;
    // The decision is settled before the application is called, so the navigation is already off
    // whatever the callback does. TRUE then keeps WebKit from deciding again.
    webkit_policy_decision_ignore(decision);
    report(view, uri);
    return TRUE;
}

}

bool zovwebkit_navigation_is_app_scheme(const char *uri)
{
    // The scheme is what stands before the first colon: with "app" registered, "APP:close" matches
    // and "apple:x" does not. An address that is null or has no colon never matches.
    const char *colon = uri ? std::strchr(uri, ':') : nullptr;
    if (!colon)
        return false;
    const std::string scheme(uri, colon);
    for (const std::string &name : schemes())
        if (g_ascii_strcasecmp(name.c_str(), scheme.c_str()) == 0)
            return true;
    return false;
}

void zovwebkit_navigation_attach(WebKitWebView *view)
{
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

void zovwebkit_navigation_setschemes(const cef_app_hooks *app)
{
    // The new list replaces the old one, and null hooks leave it empty. Names are copied, so the
    // hooks need not stay alive; empty ones are skipped, since they would match any address that
    // starts with a colon.
    schemes().clear();
    for (int i = 0; app && app->schemes && i < app->scheme_count; ++i)
        if (app->schemes[i] && *app->schemes[i])
            schemes().emplace_back(app->schemes[i]);
}

void zovwebkit_navigation_prepare(WebKitWebContext *context)
{
    for (const std::string &name : schemes())
        webkit_web_context_register_uri_scheme(context, name.c_str(), on_scheme_request, nullptr, nullptr);
}

// Does nothing for an unknown browser, as do the functions that follow.
ZOVWEBKIT_API void zovwebkit_go_back(int browser)
{
    if (WebKitWebView *v = zovwebkit_messages_view(browser))
        webkit_web_view_go_back(v);
}

ZOVWEBKIT_API void zovwebkit_go_forward(int browser)
{
    if (WebKitWebView *v = zovwebkit_messages_view(browser))
        webkit_web_view_go_forward(v);
}

ZOVWEBKIT_API int zovwebkit_can_go_back(int browser)
{
    WebKitWebView *v = zovwebkit_messages_view(browser);
    // An unknown browser counts as having nowhere to go and gives 0.
    return v && webkit_web_view_can_go_back(v) ? 1 : 0;
}

ZOVWEBKIT_API int zovwebkit_can_go_forward(int browser)
{
    WebKitWebView *v = zovwebkit_messages_view(browser);
    return v && webkit_web_view_can_go_forward(v) ? 1 : 0;
}

ZOVWEBKIT_API void zovwebkit_reload(int browser, int ignore_cache)
{
    if (WebKitWebView *v = zovwebkit_messages_view(browser)) {
        if (ignore_cache)
            webkit_web_view_reload_bypass_cache(v);
        else
            webkit_web_view_reload(v);
    }
}

// The page's current address, empty when there is none.
ZOVWEBKIT_API int zovwebkit_get_url(int browser, char *out, int size)
{
    WebKitWebView *v = zovwebkit_messages_view(browser);
    const char *uri = v ? webkit_web_view_get_uri(v) : nullptr;
    if (!out || size <= 0)
        return 0;
    g_strlcpy(out, uri ? uri : "", static_cast<gsize>(size));
    return 1;
}

ZOVWEBKIT_API void zovwebkit_execute_javascript(int browser, const char *script, const char *url)
{
    WebKitWebView *v = zovwebkit_messages_view(browser);
    if (!v || !script)
        return;
    // The length -1 means a terminated string, and the null world is the page's own, so the script
    // sees the page's variables. The url only names the script's source. With no callback, neither
    // a result nor an exception comes back.
    webkit_web_view_evaluate_javascript(v, script, -1, nullptr, url, nullptr, nullptr, nullptr);
}
