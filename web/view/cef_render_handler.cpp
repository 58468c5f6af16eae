/*
 * Connects the engine's C call table with the C++ view classes, in both directions. Attaching
 * stores the browser and client in a handler and registers callbacks with that handler as their
 * user pointer; each callback casts the pointer back, repacks raw arrays into rectangles or
 * strings, and forwards to a method of the handler or its client. Going the other way, the
 * CefBrowserHost methods look up the call table for each call and send only when both the table
 * and the entry they need are present.
 */
#include "web/view/cef_render_handler.h"

#include "web/cef_library.h"

namespace {

const cef_library_calls *engine()
{
    return cef_library_open();
}

CefRenderHandler *handler_of(void *user)
{
    // The cast is valid only because attaching registers a CefRenderHandler pointer, not one to a
    // derived or base type; a void pointer keeps no type to adjust by.
    return static_cast<CefRenderHandler *>(user);
}

void on_view_rect(void *user, int, int *width, int *height)
{
    CefRenderHandler *h = handler_of(user);
    // Starts as all zeros, so a handler that leaves it alone reports a 0 by 0 view. Only the size
    // goes back; x and y are dropped.
    CefRect rect;
    h->GetViewRect(h->GetAttachedBrowser(), rect);
    *width = rect.width;
    *height = rect.height;
}


void on_option_menu(void *user, int, const char *const *labels, const int *enabled, int count, int selected,
                    const int *rect)
{
    CefRenderHandler *h = handler_of(user);
    std::vector<std::string> texts(labels, labels + count);
    // Each int becomes a bool, zero meaning disabled. Both arrays must hold count entries.
    std::vector<bool> on(enabled, enabled + count);
    CefRect area;
    area.Set(rect[0], rect[1], rect[2], rect[3]);
    h->OnShowOptionMenu(h->GetAttachedBrowser(), texts, on, selected, area);
}

}

// Frames arrive often: the rectangle list is the handler's, reused.
struct cef_render_handler_paint {
    // Sits in a struct that the handler befriends, which gives it access to the private m_rects
    // and m_attached.
    static void paint(void *user, int, int element, const int *rects, int count, const void *pixels, int width,
                      int height);
};

void cef_render_handler_paint::paint(void *user, int, int element, const int *rects, int count, const void *pixels,
                                     int width, int height)
{
    CefRenderHandler *h = handler_of(user);
    CefRenderHandler::RectList &list = h->m_rects;
    list.clear();
    // The rectangles come as one flat array of four ints each: the third one (i = 2) is read from
    // rects[8] to rects[11].
    for (int i = 0; i < count; ++i)
        list.push_back({rects[4 * i], rects[4 * i + 1], rects[4 * i + 2], rects[4 * i + 3]});
    // Element 1 is the popup and every other value counts as the view. The list is passed by
    // reference and overwritten by the next paint, so OnPaint must copy what it wants to keep.
    h->OnPaint(h->m_attached, element == 1 ? PET_POPUP : PET_VIEW, list, pixels, width, height);
}

void cef_render_handler_cursor(void *user, int, int cursor)
{
    CefRenderHandler *h = handler_of(user);
    // A client that returns true has dealt with the cursor, and the handler's views are then not
    // told.
    if (h->m_client && h->m_client->OnCursorChange(cursor))
        return;
    h->OnCursorChange(h->GetAttachedBrowser(), cursor);
}

void cef_render_handler_attach(CefBaseRefCounted *handler, int browser, ZovCefClient *client)
{
    auto *h = dynamic_cast<CefRenderHandler *>(handler);
    const cef_library_calls *e = engine();
    // Leaves before anything is stored, so an object that is no render handler, or an engine
    // without painting, changes no state.
    if (!h || !e || !e->set_paint_handler)
        return;
    // Browser and client are set before the callbacks are registered, so a callback that comes at
    // once already finds them.
    h->m_attached = new CefBrowser(browser);
    h->m_client = client;
    const cef_paint_events events{h, on_view_rect, cef_render_handler_paint::paint, cef_render_handler_cursor,
                                  on_option_menu};
    e->set_paint_handler(browser, &events);
}

std::optional<CefBrowserHost> cef_browser_host(const CefRefPtr<CefBrowser> &browser)
{
    if (!browser || !engine())
        return std::nullopt;
    // The host holds just the browser's number, so it does not keep the browser object alive.
    return CefBrowserHost(browser->GetIdentifier());
}

void CefBrowserHost::SendMouseMoveEvent(const CefMouseEvent &event, bool mouseLeave) const
{
    if (const cef_library_calls *e = engine(); e && e->send_mouse_move)
        e->send_mouse_move(m_browser, event.x, event.y, static_cast<int>(event.modifiers), mouseLeave ? 1 : 0);
}

void CefBrowserHost::SendMouseClickEvent(const CefMouseEvent &event, cef_mouse_button_type_t type, bool mouseUp,
                                         int clickCount) const
{
    if (const cef_library_calls *e = engine(); e && e->send_mouse_click)
        e->send_mouse_click(m_browser, event.x, event.y, static_cast<int>(event.modifiers), type, mouseUp ? 1 : 0,
                            clickCount);
}

void CefBrowserHost::SendMouseWheelEvent(const CefMouseEvent &event, double deltaX, double deltaY) const
{
    if (const cef_library_calls *e = engine(); e && e->send_mouse_wheel)
        e->send_mouse_wheel(m_browser, event.x, event.y, static_cast<int>(event.modifiers), deltaX, deltaY);
}

void CefBrowserHost::SendKeyEvent(const CefKeyEvent &event) const
{
    // The Windows key code, the system key flag and the editable field flag are not passed on.
    const cef_key_event key{event.type, static_cast<int>(event.modifiers), event.native_key_code,
                            static_cast<uint16_t>(event.character), static_cast<uint16_t>(event.unmodified_character)};
    if (const cef_library_calls *e = engine(); e && e->send_key)
        e->send_key(m_browser, &key);
}

void CefBrowserHost::SetFocus(bool focus) const
{
    if (const cef_library_calls *e = engine(); e && e->set_focus)
        e->set_focus(m_browser, focus ? 1 : 0);
}

void CefBrowserHost::WasResized() const
{
    if (const cef_library_calls *e = engine(); e && e->was_resized)
        e->was_resized(m_browser);
}

void CefBrowserHost::Invalidate(cef_paint_element_type_t type) const
{
    if (const cef_library_calls *e = engine(); e && e->invalidate)
        e->invalidate(m_browser, type);
}

void CefBrowserHost::SelectOptionMenuItem(int index) const
{
    if (const cef_library_calls *e = engine(); e && e->option_menu_select)
        e->option_menu_select(m_browser, index);
}

void CefBrowserHost::DragTargetDragEnter(const std::vector<std::string> &files) const
{
    // Holds pointers into the strings of files, so it is good only while that vector stays
    // unchanged. An empty list sends nothing.
    std::vector<const char *> names;
    names.reserve(files.size());
    for (const std::string &f : files)
        names.push_back(f.c_str());
    if (const cef_library_calls *e = engine(); e && e->drag_enter && !names.empty())
        e->drag_enter(m_browser, names.data(), static_cast<int>(names.size()));
}
