#include "web/engine/zovwebkit_extras.h"

#include <cstring>
#include <map>
#include <string>

#define ZOVWEBKIT_API extern "C" __attribute__((visibility("default")))

namespace {

struct extras_record {
    int id = 0;
    GtkWidget *window = nullptr;
    WebKitWebView *view = nullptr;
    const cef_browser_events *events = nullptr;
    bool offscreen = true;
    bool dispatching = false;
    std::string tooltip;
    bool tooltip_kept = false; // the application keeps the engine from showing it
    std::string status;
    guint tooltip_idle = 0;
    // What WebKit's tooltip text is read through (it keeps the text to itself).
    GtkTooltip *probe = nullptr;
    GtkWidget *probe_label = nullptr;
};

std::map<int, extras_record *> &records()
{
    static std::map<int, extras_record *> all;
    return all;
}

extras_record *record_of(int id)
{
    const auto it = records().find(id);
    return it == records().end() ? nullptr : it->second;
}

GtkWidget *label_in(GtkWidget *widget)
{
    if (GTK_IS_LABEL(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget *found = nullptr;
    for (GList *c = children; c && !found; c = c->next)
        found = label_in(GTK_WIDGET(c->data));
    g_list_free(children);
    return found;
}

// A tooltip of our own that the view's query fills; its text is read back
// from the label of the window it made.
bool make_probe(extras_record *r)
{
    if (r->probe)
        return r->probe_label != nullptr;
    GList *before = gtk_window_list_toplevels();
    r->probe = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
    GList *after = gtk_window_list_toplevels();
    for (GList *w = after; w && !r->probe_label; w = w->next)
        if (!g_list_find(before, w->data))
            r->probe_label = label_in(GTK_WIDGET(w->data));
    g_list_free(before);
    g_list_free(after);
    return r->probe_label != nullptr;
}

std::string tooltip_text(extras_record *r)
{
    GtkWidget *view = GTK_WIDGET(r->view);
    if (!gtk_widget_get_has_tooltip(view) || !make_probe(r))
        return "";
    gtk_label_set_text(GTK_LABEL(r->probe_label), "");
    GtkWidgetClass *widget_class = GTK_WIDGET_GET_CLASS(view);
    if (!widget_class->query_tooltip || !widget_class->query_tooltip(view, 0, 0, FALSE, r->probe))
        return "";
    const char *text = gtk_label_get_text(GTK_LABEL(r->probe_label));
    return text ? text : "";
}

void report_tooltip(extras_record *r)
{
    const std::string text = tooltip_text(r);
    if (text == r->tooltip)
        return;
    r->tooltip = text;
    if (r->events->tooltip)
        r->tooltip_kept = r->events->tooltip(r->events->user, r->id, text.c_str()) != 0;
}

gboolean tooltip_later(gpointer data)
{
    auto *r = static_cast<extras_record *>(data);
    r->tooltip_idle = 0;
    report_tooltip(r);
    return G_SOURCE_REMOVE;
}

// The text comes from the page apart from the hover report: read it now and
// once more when the engine has caught up.
void tooltip_changed(extras_record *r)
{
    report_tooltip(r);
    if (!r->tooltip_idle)
        r->tooltip_idle = g_idle_add(tooltip_later, r);
}

void on_has_tooltip(GObject *, GParamSpec *, gpointer data)
{
    tooltip_changed(static_cast<extras_record *>(data));
}

// The toolkit asks after the pointer has rested, by when the page's text has
// come: a text that changed between two titled elements is read here.
gboolean on_query_tooltip(GtkWidget *widget, gint, gint, gboolean, GtkTooltip *, gpointer data)
{
    auto *r = static_cast<extras_record *>(data);
    report_tooltip(r);
    if (!r->tooltip_kept)
        return FALSE;
    g_signal_stop_emission_by_name(widget, "query-tooltip");
    return FALSE;
}

// The page sends its new tooltip text after the hover report, and our first
// reads can come before it. A script run in the page answers only after the
// page has sent what it sent before it, so its answer is when the text is
// surely the page's latest.
void after_page_caught_up(GObject *view, GAsyncResult *result, gpointer data)
{
    if (JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
        g_object_unref(value);
    if (extras_record *r = record_of(GPOINTER_TO_INT(data)))
        report_tooltip(r);
}

void on_mouse_target(WebKitWebView *view, WebKitHitTestResult *hit, guint, gpointer data)
{
    auto *r = static_cast<extras_record *>(data);
    const char *link = hit && webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
    const std::string status = link ? link : "";
    if (status != r->status) {
        r->status = status;
        if (r->events->status)
            r->events->status(r->events->user, r->id, status.c_str());
    }
    tooltip_changed(r);
    webkit_web_view_evaluate_javascript(view, "0", -1, nullptr, nullptr, nullptr, after_page_caught_up,
                                        GINT_TO_POINTER(r->id));
}

gboolean on_context_menu(WebKitWebView *, WebKitContextMenu *, GdkEvent *, WebKitHitTestResult *, gpointer data)
{
    auto *r = static_cast<extras_record *>(data);
    if (r->events->context_menu)
        r->events->context_menu(r->events->user, r->id);
    // An off-screen view's menu would pop up at the real pointer, away from
    // the view that shows the page: none is shown.
    return r->offscreen ? TRUE : FALSE;
}

// The page's console lines, sent by our web-process extension.
gboolean on_user_message(WebKitWebView *, WebKitUserMessage *message, gpointer data)
{
    auto *r = static_cast<extras_record *>(data);
    const char *name = webkit_user_message_get_name(message);
    if (!name || std::strcmp(name, "zov_console_message") != 0)
        return FALSE;
    GVariant *params = webkit_user_message_get_parameters(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(issi)")))
        return TRUE;
    gint32 level = 0;
    const char *text = nullptr;
    const char *source = nullptr;
    gint32 line = 0;
    g_variant_get(params, "(i&s&si)", &level, &text, &source, &line);
    if (r->events->console && level >= 1 && level <= 4)
        r->events->console(r->events->user, r->id, level, text, source, line);
    return TRUE;
}

int framework_modifiers(guint state)
{
    struct flag {
        guint gdk;
        int framework;
    };
    static const flag table[] = {
        {GDK_SHIFT_MASK, 2},    {GDK_CONTROL_MASK, 4},  {GDK_MOD1_MASK, 8},     {GDK_SUPER_MASK, 128},
        {GDK_BUTTON1_MASK, 16}, {GDK_BUTTON2_MASK, 32}, {GDK_BUTTON3_MASK, 64},
    };
    int modifiers = 0;
    for (const flag &f : table)
        if (state & f.gdk)
            modifiers |= f.framework;
    return modifiers;
}

// A key reaching the window outside our own dispatch is one the page left:
// WebKit hands unhandled keys back to the window.
gboolean on_key(GtkWidget *, GdkEventKey *event, gpointer data)
{
    auto *r = static_cast<extras_record *>(data);
    if (r->dispatching || !r->events->key)
        return FALSE;
    const gunichar c = gdk_keyval_to_unicode(event->keyval);
    cef_key_event key{};
    key.type = event->type == GDK_KEY_RELEASE ? 2 : 1;
    key.modifiers = framework_modifiers(event->state);
    key.native_key_code = event->hardware_keycode;
    key.character = static_cast<uint16_t>(c <= 0xffff ? c : 0);
    key.unmodified_character = key.character;
    return r->events->key(r->events->user, r->id, &key) ? TRUE : FALSE;
}

gboolean on_focus_in(GtkWidget *, GdkEventFocus *, gpointer data)
{
    auto *r = static_cast<extras_record *>(data);
    if (r->events->got_focus)
        r->events->got_focus(r->events->user, r->id);
    return FALSE;
}

}

void zovwebkit_extras_attach(int browser, GtkWidget *window, WebKitWebView *view, int render_mode,
                             const cef_browser_events *events)
{
    auto *r = new extras_record();
    r->id = browser;
    r->window = window;
    r->view = view;
    r->events = events;
    r->offscreen = render_mode != 1;
    records()[browser] = r;
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), r);
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(on_mouse_target), r);
    g_signal_connect(view, "notify::has-tooltip", G_CALLBACK(on_has_tooltip), r);
    g_signal_connect(view, "query-tooltip", G_CALLBACK(on_query_tooltip), r);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), r);
    g_signal_connect(view, "focus-in-event", G_CALLBACK(on_focus_in), r);
    if (r->offscreen) {
        g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), r);
        g_signal_connect(window, "key-release-event", G_CALLBACK(on_key), r);
    } else {
        // A native view takes its keys from the display: after the window's
        // own handling only the keys the page gave back are left.
        g_signal_connect_after(window, "key-press-event", G_CALLBACK(on_key), r);
        g_signal_connect_after(window, "key-release-event", G_CALLBACK(on_key), r);
    }
}

void zovwebkit_extras_detach(int browser)
{
    extras_record *r = record_of(browser);
    if (!r)
        return;
    records().erase(browser);
    if (r->tooltip_idle)
        g_source_remove(r->tooltip_idle);
    g_signal_handlers_disconnect_by_data(r->view, r);
    g_signal_handlers_disconnect_by_data(r->window, r);
    if (r->probe)
        g_object_unref(r->probe);
    delete r;
}

bool zovwebkit_extras_key_goes(int browser, const cef_key_event &key)
{
    extras_record *r = record_of(browser);
    return !r || !r->events->pre_key || !r->events->pre_key(r->events->user, r->id, &key);
}

void zovwebkit_extras_dispatching(int browser, bool dispatching)
{
    if (extras_record *r = record_of(browser))
        r->dispatching = dispatching;
}

ZOVWEBKIT_API void zovwebkit_drag_enter(int browser, const char *const *files, int count)
{
    extras_record *r = record_of(browser);
    if (r && r->events->drag_enter && files && count > 0)
        r->events->drag_enter(r->events->user, r->id, files, count);
}
