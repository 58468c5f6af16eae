// The client's display, console, menu, key and drag callbacks, and the
// engine events that reach them.
#include "web/zov_cef_client_extras.h"

#include "app/plugin/plugin_build.h"
#include "core/object/messages/dispatch.h"
#include "web/view/cef_component.h"
#include "web/view/cef_render_handler.h"
#include "web/zov_cef_client.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdint>

// The application's switch: programs without it are never the plug-in.
#pragma weak zov_plugin_build

namespace {

ZovCefClient *client_of(void *user)
{
    return static_cast<ZovCefClient *>(user);
}

// OnTooltip() gets a local copy, so a change it made to the text would not reach the engine.
int on_tooltip(void *user, int, const char *text)
{
    CefString t = text ? text : "";
    return client_of(user)->OnTooltip(t) ? 1 : 0;
}

void on_got_focus(void *user, int)
{
    client_of(user)->OnGotFocus();
}

void on_status(void *user, int, const char *text)
{
    client_of(user)->OnStatusMessage(text ? text : "");
}

// Returns 1 on both paths, so the engine is told the line was handled. When OnConsoleMessage()
// declines it, as it does now, the line is printed here under the delegate's name.
int on_console(void *user, int, int level, const char *message, const char *source, int line)
{
    ZovCefClient *client = client_of(user);
    const CefString text = message ? message : "";
    const CefString from = source ? source : "";
    if (client->OnConsoleMessage(level, text, from, line))
        return 1;
    cef_console_output(client->GetClientDelegate(), level, text.c_str(), from.c_str(), line);
    return 1;
}

void on_context_menu(void *user, int)
{
    // The menu stays the engine's: no command of ours comes from it.
    client_of(user)->OnBeforeContextMenu();
}

// Copies the engine's plain event field by field into the type the client's key methods and
// CefComponent take. A field added to either one has to be added here too.
CefKeyEvent key_of(const cef_key_event *event)
{
    CefKeyEvent key;
    key.type = static_cast<cef_key_event_type_t>(event->type);
    key.modifiers = static_cast<uint32_t>(event->modifiers);
    key.native_key_code = event->native_key_code;
    key.character = event->character;
    key.unmodified_character = event->unmodified_character;
    return key;
}

// A null event counts as not handled. The shortcut flag is needed for the call only and goes no
// further.
int on_pre_key(void *user, int, const cef_key_event *event)
{
    bool shortcut = false;
    return event && client_of(user)->OnPreKeyEvent(key_of(event), &shortcut) ? 1 : 0;
}

// Outside a host a key the page leaves is the program's, as any key its
// window did not take.
int on_key(void *user, int, const cef_key_event *event)
{
    if (!event)
        return 0;
    ZovCefClient *client = client_of(user);
    const CefKeyEvent key = key_of(event);
    // The order matters: in a plug-in build OnKeyEvent() returns true, so keyLeftByPage() is not
    // called and the program never sees the key.
    return client->OnKeyEvent(key) || CefComponent::keyLeftByPage(client, key) ? 1 : 0;
}

// Null entries are skipped, so the data may hold fewer files than count, or none, in which case
// OnDragEnter() keeps its earlier text. Its result is not passed on.
void on_drag_enter(void *user, int, const char *const *files, int count)
{
    CefRefPtr<CefDragData> data = CefDragData::Create();
    for (int i = 0; i < count; ++i)
        if (files[i])
            data->AddFile(files[i]);
    client_of(user)->OnDragEnter(data, 1);
}

}

void cef_console_output(t_object *owner, int level, const char *message, const char *source, int line)
{
    const char *text = message ? message : "";
    if (source && *source) {
        if (level >= 4)
            object_error(owner, "console: %s (%s:%d)", text, source, line);
        else if (level == 3)
            object_warn(owner, "console: %s (%s:%d)", text, source, line);
        else
            object_post(owner, "console: %s (%s:%d)", text, source, line);
    } else {
        if (level >= 4)
            object_error(owner, "console: %s", text);
        else if (level == 3)
            object_warn(owner, "console: %s", text);
        else
            object_post(owner, "console: %s", text);
    }
}

// DoLoadUrl() calls this while it fills the table, before the browser is made. Only these eight
// entries are written; the others keep what they hold.
void zov_cef_client_extraevents(cef_browser_events &events)
{
    events.tooltip = on_tooltip;
    events.got_focus = on_got_focus;
    events.status = on_status;
    events.console = on_console;
    events.context_menu = on_context_menu;
    events.pre_key = on_pre_key;
    events.key = on_key;
    events.drag_enter = on_drag_enter;
}

void ZovCefClient::OnGotFocus()
{
    if (m_clientDelegate)
        object_method(m_clientDelegate, gensym("ongotfocus"));
}

// Asks whether the delegate has the method before fetching it, so a delegate without one yields
// false and the render handler sets the cursor.
bool ZovCefClient::OnCursorChange(int cursor)
{
    static t_symbol *const name = gensym("oncursorchange");
    if (!m_clientDelegate || !zgetfn(m_clientDelegate, name))
        return false;
    auto fn = fn_cast<long (*)(void *, void *)>(object_method_direct_getmethod(m_clientDelegate, name));
    // The method is called directly, so it needs the object that goes with it, which is asked for
    // separately and need not be assumed to be the delegate.
    void *receiver = object_method_direct_getobject(m_clientDelegate, name);
    return fn && fn(receiver, reinterpret_cast<void *>(static_cast<intptr_t>(cursor))) != 0;
}

bool ZovCefClient::OnTooltip(CefString &)
{
    return true;
}

void ZovCefClient::OnStatusMessage(const CefString &) {}

// False makes on_console() print the line; true would suppress it.
bool ZovCefClient::OnConsoleMessage(int, const CefString &, const CefString &, int)
{
    return false;
}

void ZovCefClient::OnBeforeContextMenu() {}

bool ZovCefClient::OnContextMenuCommand(int)
{
    return false;
}

void ZovCefClient::OnContextMenuDismissed() {}

bool ZovCefClient::OnPreKeyEvent(const CefKeyEvent &, bool *)
{
    return false;
}

// Inside a host a key the page leaves goes no further: the host's window
// would take it for one of its own shortcuts.
bool ZovCefClient::OnKeyEvent(const CefKeyEvent &)
{
    // The symbol is weak, so its address is null in a program that does not define it. It has to
    // be tested before the call, and such a program gets false, which lets on_key() offer the key
    // to the program.
    return zov_plugin_build && zov_plugin_build();
}
