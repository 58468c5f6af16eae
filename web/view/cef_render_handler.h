// The engine's off-screen rendering as the view classes see it: the render
// handler a browser paints through, its geometry records, and the browser's
// host that input, focus and size changes are sent to.
#pragma once

#include "web/zov_cef_client.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CefRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    void Set(int x_, int y_, int w, int h) noexcept { x = x_; y = y_; width = w; height = h; }
    bool operator==(const CefRect &o) const noexcept = default;
};

struct CefScreenInfo {
    float device_scale_factor = 1.0f;
    int depth = 0;
    int depth_per_component = 0;
    bool is_monochrome = false;
    CefRect rect;
    CefRect available_rect;
};

// The engine's mouse event: view coordinates and framework event flags.
struct CefMouseEvent {
    int x = 0;
    int y = 0;
    uint32_t modifiers = 0;
};

enum cef_key_event_type_t { KEYEVENT_RAWKEYDOWN = 1, KEYEVENT_KEYUP = 2, KEYEVENT_CHAR = 3 };

struct CefKeyEvent {
    cef_key_event_type_t type = KEYEVENT_RAWKEYDOWN;
    uint32_t modifiers = 0;
    int windows_key_code = 0;
    int native_key_code = 0;
    int is_system_key = 0;
    char16_t character = 0;
    char16_t unmodified_character = 0;
    int focus_on_editable_field = 0;
};

// Framework event flags.
enum {
    EVENTFLAG_CAPS_LOCK_ON = 1 << 0,
    EVENTFLAG_SHIFT_DOWN = 1 << 1,
    EVENTFLAG_CONTROL_DOWN = 1 << 2,
    EVENTFLAG_ALT_DOWN = 1 << 3,
    EVENTFLAG_LEFT_MOUSE_BUTTON = 1 << 4,
    EVENTFLAG_MIDDLE_MOUSE_BUTTON = 1 << 5,
    EVENTFLAG_RIGHT_MOUSE_BUTTON = 1 << 6,
    EVENTFLAG_COMMAND_DOWN = 1 << 7,
};

enum cef_mouse_button_type_t { MBT_LEFT = 0, MBT_MIDDLE = 1, MBT_RIGHT = 2 };
enum cef_paint_element_type_t { PET_VIEW = 0, PET_POPUP = 1 };

// The host of one browser; every call does nothing when the engine lacks it.
class CefBrowserHost {
public:
    explicit CefBrowserHost(int browser) noexcept : m_browser(browser) {}
    void SendMouseMoveEvent(const CefMouseEvent &event, bool mouseLeave) const;
    void SendMouseClickEvent(const CefMouseEvent &event, cef_mouse_button_type_t type, bool mouseUp, int clickCount) const;
    /** Deltas in the engine's scroll units (up and left negative). */
    void SendMouseWheelEvent(const CefMouseEvent &event, double deltaX, double deltaY) const;
    void SendKeyEvent(const CefKeyEvent &event) const;
    void SetFocus(bool focus) const;
    void WasResized() const;
    void Invalidate(cef_paint_element_type_t type) const;
    /** Answers the browser's open option menu (-1: dismissed). */
    void SelectOptionMenuItem(int index) const;
    /** Files the view's toolkit drags over the page, by their full names. */
    void DragTargetDragEnter(const std::vector<std::string> &files) const;

private:
    int m_browser;
};

/** The host of browser, or none when there is no browser or no engine. */
std::optional<CefBrowserHost> cef_browser_host(const CefRefPtr<CefBrowser> &browser);

class CefRenderHandler : public CefBaseRefCounted {
public:
    using RectList = std::vector<CefRect>;

    virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect &rect) = 0;
    virtual void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect &rect) = 0;
    virtual bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int &screenX, int &screenY) = 0;
    virtual bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo &info) = 0;
    virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) = 0;
    virtual void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect &rect) = 0;
    virtual void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList &dirtyRects,
                         const void *buffer, int width, int height) = 0;
    /** The cursor the page asks for over the view (CEF_CURSOR_*). */
    virtual void OnCursorChange(CefRefPtr<CefBrowser>, int) {}
    /** A select element's list, answered through the host's SelectOptionMenuItem. */
    virtual void OnShowOptionMenu(CefRefPtr<CefBrowser> browser, const std::vector<std::string> &,
                                  const std::vector<bool> &, int, const CefRect &)
    {
        if (auto host = cef_browser_host(browser))
            host->SelectOptionMenuItem(-1);
    }

    /** The browser currently painting through this handler (may be absent). */
    CefRefPtr<CefBrowser> GetAttachedBrowser() const { return m_attached; }

private:
    friend void cef_render_handler_attach(CefBaseRefCounted *, int, ZovCefClient *);
    friend struct cef_render_handler_paint;
    friend void cef_render_handler_cursor(void *, int, int);
    CefRefPtr<CefBrowser> m_attached;
    // The client of the attached browser, which lives while the browser does.
    ZovCefClient *m_client = nullptr;
    RectList m_rects; // reused by every paint
};

/** Makes handler (when it is a render handler) the painter of a new browser;
    the page's cursor goes to client first. */
void cef_render_handler_attach(CefBaseRefCounted *handler, int browser, ZovCefClient *client = nullptr);
