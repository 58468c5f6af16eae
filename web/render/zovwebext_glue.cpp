/*
 * Turns WebKit's page, frame and message signals into calls of one ZovCefRenderApp.
 * zovwebext_attach stores the internal flag and connects the signals; each new page is then
 * registered as a browser under its page id, and each cleared window object becomes a context of
 * its frame. Messages from the application are unpacked for the browser's main frame, while
 * PageFrame packs those going out. Weak references on WebKit's pages and frames release the
 * matching entries of the shared extension_state when they go.
 */
#include "web/render/zovwebext_glue.h"

#include "web/engine/cef_value_variant.h"
#include "web/render/cef_v8_value.h"
#include "web/render/zov_cef_render_app.h"

#include <map>
#include <string>

namespace {

// A frame of a page in this process; it sends through its page.
class PageFrame : public ZovCefRenderFrame {
public:
    // GLib sets m_page to null when the page is finalized, so a frame object held longer finds no
    // page instead of a freed one. With a null page the object only carries an identifier, which
    // is what the releases below need.
    PageFrame(WebKitWebPage *page, guint64 id, bool main) : m_page(page), m_id(std::to_string(id)), m_main(main)
    {
        if (m_page)
            g_object_add_weak_pointer(G_OBJECT(m_page), reinterpret_cast<gpointer *>(&m_page));
    }
    ~PageFrame() override
    {
        // Unregistered while the page lives, or GLib would later write null into freed memory.
        if (m_page)
            g_object_remove_weak_pointer(G_OBJECT(m_page), reinterpret_cast<gpointer *>(&m_page));
    }
    CefString GetIdentifier() const override { return m_id; }
    bool IsMain() const override { return m_main; }
    // Looked up when asked: the main frame's window object changes with
    // each document. Only the main frame's is known.
    CefRefPtr<CefV8Context> GetV8Context() override
    {
        if (!m_main || !m_page)
            return nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        WebKitFrame *frame = webkit_web_page_get_main_frame(m_page);
#pragma GCC diagnostic pop
        if (!frame)
            return nullptr;
        JSCContext *js = webkit_frame_get_js_context_for_script_world(frame, webkit_script_world_get_default());
        if (!js)
            return nullptr;
        CefRefPtr<CefV8Context> context = new CefV8Context(js);
        // The getter handed over a reference of its own, given up once the context object is
        // built.
        g_object_unref(js);
        return context;
    }
    void SendProcessMessage(cef_process_id_t target, CefRefPtr<CefProcessMessage> message) override
    {
        if (target != PID_BROWSER || !m_page || !message)
            return;
        GVariant *wire = cef_message_to_variant(message->GetName(), message->GetArgumentList());
        webkit_web_page_send_message_to_view(m_page, webkit_user_message_new(message->GetName().c_str(), wire),
                                             nullptr, nullptr, nullptr);
    }

private:
    WebKitWebPage *m_page;
    CefString m_id;
    bool m_main;
};

// An entry in frames stands for a context announced and not yet released. The release paths test
// or remove it, so that no context is released twice.
struct extension_state {
    CefRefPtr<ZovCefRenderApp> app = new ZovCefRenderApp();
    bool internal = false;
    std::map<guint64, CefRefPtr<CefBrowser>> browsers; // by page id
    std::map<guint64, guint64> frames;                  // frames with a live context, to their page
};

extension_state &state()
{
    static extension_state *s = new extension_state(); // lives as long as the process
    return *s;
}

CefRefPtr<CefBrowser> browser_of(WebKitWebPage *page)
{
    const auto it = state().browsers.find(webkit_web_page_get_id(page));
    return it == state().browsers.end() ? nullptr : it->second;
}

// Runs as the frame goes away, so it works from the id alone. A frame already dropped by a new
// main document is missing from the map, and the erase count of 0 then skips the release.
void on_frame_gone(gpointer data, GObject *)
{
    auto *id = static_cast<guint64 *>(data);
    extension_state &s = state();
    if (s.frames.erase(*id))
        s.app->OnContextReleased(nullptr, new PageFrame(nullptr, *id, false), nullptr);
    delete id;
}

// Releasing comes before creating: a frame's handlers stay until its release, so a new context
// announced first would meet the old ones.
void on_window_object_cleared(WebKitScriptWorld *world, WebKitWebPage *page, WebKitFrame *frame, gpointer)
{
    extension_state &s = state();
    CefRefPtr<CefBrowser> browser = browser_of(page);
    const guint64 id = webkit_frame_get_id(frame);
    const bool main = webkit_frame_is_main_frame(frame);
    CefRefPtr<CefFrame> f = new PageFrame(page, id, main);
    // A frame's new window object ends its old context: its handlers go first.
    if (s.frames.count(id))
        s.app->OnContextReleased(browser, f, nullptr);
    else
        g_object_weak_ref(G_OBJECT(frame), on_frame_gone, new guint64(id));
    // A new document in the main frame ends the old document's inner frames,
    // whose frame objects may outlive it.
    if (main) {
        const guint64 pageId = webkit_web_page_get_id(page);
        for (auto it = s.frames.begin(); it != s.frames.end();) {
            // With frames 10 (main), 11 and 12 on page 1, a new document in 10 releases 11 and 12;
            // frame 10 was dealt with above, and other pages' frames stay.
            if (it->second == pageId && it->first != id) {
                s.app->OnContextReleased(browser, new PageFrame(nullptr, it->first, false), nullptr);
                it = s.frames.erase(it);
            } else {
                ++it;
            }
        }
    }
    s.frames[id] = webkit_web_page_get_id(page);
    JSCContext *js = webkit_frame_get_js_context_for_script_world(frame, world);
    CefRefPtr<CefV8Context> context = new CefV8Context(js);
    g_object_unref(js);
    s.app->OnContextCreated(browser, f, context);
}

// TRUE, when a handler claimed the message, stops its further handling; a malformed message or an
// unknown page gives FALSE.
gboolean on_user_message(WebKitWebPage *page, WebKitUserMessage *message, gpointer)
{
    CefString name;
    CefRefPtr<CefListValue> args;
    // The parameters hold both the name and the arguments; the user message's own name serves only
    // the debug line.
    if (!cef_message_from_variant(webkit_user_message_get_parameters(message), name, args)) {
        g_debug("zovwebext: malformed message \"%s\" dropped", webkit_user_message_get_name(message));
        return FALSE;
    }
    CefRefPtr<CefBrowser> browser = browser_of(page);
    if (!browser)
        return FALSE;
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    for (size_t i = 0; i < args->GetSize(); ++i)
        m->GetArgumentList()->SetValue(i, args->GetValue(i));
    return state().app->OnProcessMessageReceived(browser, browser->GetMainFrame(), PID_BROWSER, m) ? TRUE : FALSE;
}

void on_page_gone(gpointer data, GObject *)
{
    auto *id = static_cast<guint64 *>(data);
    extension_state &s = state();
    const auto it = s.browsers.find(*id);
    if (it != s.browsers.end()) {
        // This reference keeps the browser alive through OnBrowserDestroyed, by which time
        // browser_of no longer finds it.
        CefRefPtr<CefBrowser> browser = it->second;
        s.browsers.erase(it);
        s.app->OnBrowserDestroyed(browser);
    }
    delete id;
}

// The page's console lines go to the view's side, with the framework's
// levels (1 debug, 2 info, 3 warning, 4 error).
void on_console_message(WebKitWebPage *page, WebKitConsoleMessage *message, gpointer)
{
    // Also the level of plain log lines, which the switch leaves to its default.
    gint32 level = 2;
    switch (webkit_console_message_get_level(message)) {
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_DEBUG: level = 1; break;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_WARNING: level = 3; break;
    case WEBKIT_CONSOLE_MESSAGE_LEVEL_ERROR: level = 4; break;
    default: break;
    }
    const char *text = webkit_console_message_get_text(message);
    const char *source = webkit_console_message_get_source_id(message);
    // An 's' in the format needs a real string, so a null text or source goes as an empty one.
    GVariant *params = g_variant_new("(issi)", level, text ? text : "", source ? source : "",
                                     static_cast<gint32>(webkit_console_message_get_line(message)));
    webkit_web_page_send_message_to_view(page, webkit_user_message_new("zov_console_message", params), nullptr, nullptr,
                                         nullptr);
}

void on_page_created(WebKitWebExtension *, WebKitWebPage *page, gpointer)
{
    extension_state &s = state();
    const guint64 id = webkit_web_page_get_id(page);
    // Its frames' identifiers are what the page's contexts are kept by.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    WebKitFrame *main = webkit_web_page_get_main_frame(page);
#pragma GCC diagnostic pop
    CefRefPtr<CefBrowser> browser =
        new CefBrowser(static_cast<int>(id), new PageFrame(page, main ? webkit_frame_get_id(main) : 0, true));
    // Registered before the signals are connected, so on_user_message finds the browser from the
    // first message on.
    s.browsers[id] = browser;
    g_object_weak_ref(G_OBJECT(page), on_page_gone, new guint64(id));
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    g_signal_connect(page, "console-message-sent", G_CALLBACK(on_console_message), nullptr);
#pragma GCC diagnostic pop
    CefRefPtr<CefDictionaryValue> extra = CefDictionaryValue::Create();
    if (s.internal)
        extra->SetBool("ORVInternalContext", true);
    s.app->OnBrowserCreated(browser, extra);
}

}

void zovwebext_attach(WebKitWebExtension *extension, GVariant *user_data)
{
    extension_state &s = state();
    // The 'b' format writes a gboolean, which is an int, so the address of a bool would not do.
    // Null or user_data of another type leaves it FALSE.
    gboolean internal = FALSE;
    if (user_data && g_variant_is_of_type(user_data, G_VARIANT_TYPE("(b)")))
        g_variant_get(user_data, "(b)", &internal);
    s.internal = internal != FALSE;
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    // GetV8Context asks for the default world too, so both reach the same script world.
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
