/*
 * Ties each browser identifier to its WebKit view and to the application's callbacks. Attaching a
 * view creates a page_record, which is the user data of the view's signal handlers; these turn
 * messages, script dialogs, popups and search results into calls on the record's events. The
 * exported functions go the other way, finding the record by identifier and acting on its view,
 * and do nothing when there is none. A single state object holds the records, the extensions
 * folder and the internal context. The folder counts only for contexts prepared after it is set,
 * and a view must be detached while it still exists.
 */
#include "web/engine/zovwebkit_messages.h"
#include "web/engine/engine_files.h"
#include "web/engine/zovwebkit_navigation.h"

#include <algorithm>
#include <map>
#include <string>

#define ZOVWEBKIT_API extern "C" __attribute__((visibility("default")))

namespace {

// The web-process extensions beside this library, wherever the program's
// folder lies.
std::string extensions_folder()
{
    // The function's own address serves as an address inside this library, from which the
    // library's file is found.
    return web_extensions_folder(web_file_holding(reinterpret_cast<const void *>(&extensions_folder)));
}

// The limit given to each search, and the highest count reported for one.
constexpr guint kMaxMatches = 10000;

// One attached browser. The view and events are borrowed; the record itself belongs to the pages
// map from attach to detach.
struct page_record {
    int id = 0;
    WebKitWebView *view = nullptr;
    const cef_browser_events *events = nullptr;
    // The search in progress; the active match is counted here, since the
    // engine reports counts only.
    std::string find_text;
    bool find_case = false;
    int find_identifier = 0;
    // It replaces the engine's count while stepping, so the total shown does not change.
    int count = 0;  // the new search's count: stepping reports 1
    int active = 0;
    // Set before the engine is asked, since the answer arrives later in a signal and report_find
    // must know which kind of request it belongs to.
    int step = 0; // 0 a new search, else +1 or -1
};

struct messages_state {
    std::string folder = extensions_folder();
    WebKitWebContext *internal = nullptr;
    std::map<int, page_record *> pages;
};

// Built on first use, which is also when the default extensions folder is worked out.
messages_state &state()
{
    static messages_state s;
    return s;
}

page_record *page_of(int id)
{
    const auto it = state().pages.find(id);
    return it == state().pages.end() ? nullptr : it->second;
}

// Turns the engine's bare count into a position among the matches. A new search that finds 5
// reports 1 of 5; a step forward, for which the engine says 1, reports 2 of 5; a step back from 1
// gives 0 and wraps to 5, and a step forward from 5 wraps to 1. A count of 0 resets the position,
// so the next success starts at 1 again.
void report_find(page_record *p, int count)
{
    if (p->step == 0)
        p->count = count;
    else if (count > 0 && p->count > 0)
        count = p->count;
    if (count <= 0) {
        p->active = 0;
    } else if (p->step == 0 || p->active == 0) {
        p->active = 1;
    } else {
        p->active += p->step;
        if (p->active > count)
            p->active = 1;
        else if (p->active < 1)
            p->active = count;
    }
    if (p->events->find_result)
        p->events->find_result(p->events->user, p->id, p->find_identifier, count, p->active, 1);
}

void on_found(WebKitFindController *, guint count, gpointer data)
{
    // Clipped before the conversion: an unsigned count too large for an int would turn negative
    // and be reported as no match.
    report_find(static_cast<page_record *>(data), count > kMaxMatches ? static_cast<int>(kMaxMatches) : static_cast<int>(count));
}

void on_not_found(WebKitFindController *, gpointer data)
{
    report_find(static_cast<page_record *>(data), 0);
}

// Hands a message from the page's web process to the application as serialised bytes. Parameters
// of another type than (sav) are not passed on: the application gets the name with no data, and
// FALSE leaves the message unhandled.
gboolean on_user_message(WebKitWebView *, WebKitUserMessage *message, gpointer data)
{
    auto *p = static_cast<page_record *>(data);
    if (!p->events->message)
        return FALSE;
    const char *name = webkit_user_message_get_name(message);
    GVariant *params = webkit_user_message_get_parameters(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE("(sav)"))) {
        p->events->message(p->events->user, p->id, name ? name : "", nullptr, 0);
        return FALSE;
    }
    // Serialised data of an untrusted variant is checked again on decoding.
    GVariant *normal = g_variant_get_normal_form(params);
    // The bytes belong to normal, which is released right after the call, so the callback must
    // copy what it wants to keep.
    p->events->message(p->events->user, p->id, name ? name : "", g_variant_get_data(normal), g_variant_get_size(normal));
    g_variant_unref(normal);
    return TRUE;
}

gboolean on_script_dialog(WebKitWebView *, WebKitScriptDialog *dialog, gpointer data)
{
    auto *p = static_cast<page_record *>(data);
    if (!p->events->dialog)
        return FALSE;
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    const char *text = webkit_script_dialog_get_message(dialog);
    // A negative answer means the application does not take the dialog, and WebKit then shows its
    // own. Otherwise 0 declines and any other value confirms.
    const int answer = p->events->dialog(p->events->user, p->id, static_cast<int>(type), text ? text : "");
    if (answer < 0)
        return FALSE;
    // WebKit allows a confirmed state on these two types only; for the others, TRUE alone marks
    // the dialog as handled.
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM || type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, answer != 0);
    return TRUE;
}

// A page's request for a new window becomes a popup call with the target address, or an empty
// string when there is none.
GtkWidget *on_create(WebKitWebView *, WebKitNavigationAction *action, gpointer data)
{
    auto *p = static_cast<page_record *>(data);
    WebKitURIRequest *request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char *uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (p->events->popup)
        p->events->popup(p->events->user, p->id, uri ? uri : "");
    return nullptr; // no window is made
}

}

void zovwebkit_messages_prepare(WebKitWebContext *context, bool internal)
{
    // With an empty folder the context keeps WebKit's own default directory.
    if (!state().folder.empty())
        webkit_web_context_set_web_extensions_directory(context, state().folder.c_str());
    // The variant is floating and WebKit takes it over, so there is nothing to release here.
    webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new("(b)", internal ? TRUE : FALSE));
    zovwebkit_navigation_prepare(context);
}

WebKitWebView *zovwebkit_messages_view(int id)
{
    page_record *p = page_of(id);
    return p ? p->view : nullptr;
}

// Searches all records for the view. The identifier is written only on a match, so the caller's
// value survives a miss.
const cef_browser_events *zovwebkit_messages_events_of(WebKitWebView *view, int *id)
{
    for (const auto &entry : state().pages)
        if (entry.second->view == view) {
            *id = entry.first;
            return entry.second->events;
        }
    return nullptr;
}

WebKitWebContext *zovwebkit_messages_internal_context(WebKitWebsiteDataManager *data)
{
    messages_state &s = state();
    // Made once and kept: later calls return the same context whatever data manager they pass. The
    // reference stays with the state, so callers must not release it.
    if (!s.internal) {
        s.internal = webkit_web_context_new_with_website_data_manager(data);
        zovwebkit_messages_prepare(s.internal, true);
    }
    return s.internal;
}

void zovwebkit_messages_attach(WebKitWebView *view, int id, const cef_browser_events *events)
{
    auto *p = new page_record();
    p->id = id;
    p->view = view;
    p->events = events;
    state().pages[id] = p;
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), p);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), p);
    g_signal_connect(view, "create", G_CALLBACK(on_create), p);
    // A page's window request is always answered by loading its target in
    // this view, so WebKit's blocker of windows opened without a gesture
    // would only hide requests from us.
    webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view), TRUE);
    // A page brought back from the page cache would get no new window
    // objects, and so no page objects: every page is loaded afresh.
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view), FALSE);
    WebKitFindController *find = webkit_web_view_get_find_controller(view);
    g_signal_connect(find, "found-text", G_CALLBACK(on_found), p);
    g_signal_connect(find, "failed-to-find-text", G_CALLBACK(on_not_found), p);
}

void zovwebkit_messages_detach(int id)
{
    page_record *p = page_of(id);
    if (!p)
        return;
    // The record leaves the map first, then both objects that hold it as handler data let go of
    // it. Deleting it earlier would leave handlers pointing at freed memory; the find controller
    // needs its own call because it is a separate object from the view.
    state().pages.erase(id);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(p->view), p);
    g_signal_handlers_disconnect_by_data(p->view, p);
    delete p;
}

void zovwebkit_messages_shutdown()
{
    // The pointer is cleared along with the reference, so a second call does nothing.
    g_clear_object(&state().internal);
}

ZOVWEBKIT_API void zovwebkit_set_extensions_folder(const char *folder)
{
    state().folder = folder ? folder : "";
}

ZOVWEBKIT_API void zovwebkit_send_message(int browser, const char *name, const void *data, size_t size)
{
    page_record *p = page_of(browser);
    if (!p || !data)
        return;
    // The data is copied, so the caller may free its buffer at once. The variant holds its own
    // reference to the bytes, and FALSE marks them as untrusted, so GLib checks them on reading.
    GBytes *bytes = g_bytes_new(data, size);
    GVariant *params = g_variant_new_from_bytes(G_VARIANT_TYPE("(sav)"), bytes, FALSE);
    g_bytes_unref(bytes);
    // With no callback given, a reply from the page is not waited for.
    webkit_web_view_send_message_to_page(p->view, webkit_user_message_new(name ? name : "", params), nullptr, nullptr,
                                         nullptr);
}

// Starts a search or steps through the current one; results come later through report_find. A step
// needs find_next and the same text and case as before: after "cat", asking for "cats" with
// find_next set begins a new search.
ZOVWEBKIT_API void zovwebkit_find(int browser, const char *text, int forward, int match_case, int find_next)
{
    page_record *p = page_of(browser);
    if (!p)
        return;
    WebKitFindController *find = webkit_web_view_get_find_controller(p->view);
    const std::string t = text ? text : "";
    // Empty text ends the search. Forgetting the old text makes the next request a new search,
    // even with find_next set.
    if (t.empty()) {
        webkit_find_controller_search_finish(find);
        p->find_text.clear();
        return;
    }
    if (find_next && t == p->find_text && (match_case != 0) == p->find_case) {
        p->step = forward ? 1 : -1;
        if (forward)
            webkit_find_controller_search_next(find);
        else
            webkit_find_controller_search_previous(find);
        return;
    }
    p->find_text = t;
    p->find_case = match_case != 0;
    p->step = 0;
    // Only a new search gets a new number, so the results of stepping carry the number of the
    // search they belong to.
    ++p->find_identifier;
    guint options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (!match_case)
        options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
    if (!forward)
        options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    webkit_find_controller_search(find, t.c_str(), options, kMaxMatches);
}

ZOVWEBKIT_API void zovwebkit_stop_finding(int browser)
{
    // The text is cleared so that a later find_next cannot step through a search that has ended.
    if (page_record *p = page_of(browser)) {
        webkit_find_controller_search_finish(webkit_web_view_get_find_controller(p->view));
        p->find_text.clear();
        p->active = 0;
    }
}

ZOVWEBKIT_API void zovwebkit_execute_edit_command(int browser, const char *command)
{
    if (page_record *p = page_of(browser); p && command)
        webkit_web_view_execute_editing_command(p->view, command);
}

ZOVWEBKIT_API void zovwebkit_set_audio_muted(int browser, int muted)
{
    if (page_record *p = page_of(browser))
        webkit_web_view_set_is_muted(p->view, muted ? TRUE : FALSE);
}
