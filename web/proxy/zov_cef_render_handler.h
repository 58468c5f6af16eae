// The render handler of a "zovcefbrowser": hands the engine's off-screen
// callbacks to the proxy's owner as direct calls of its methods. The owner is
// cleared when the proxy is freed; the lock makes each check-and-call atomic
// against that, so nothing reaches an owner after it let go.
#pragma once

#include "web/view/cef_render_handler.h"
#include "zov/object.h"

#include <mutex>
#include <vector>

struct t_zovcefbrowser;

class ZovCefRenderHandler : public CefRenderHandler {
public:
    ZovCefRenderHandler(t_zovcefbrowser *sender, t_object *owner) noexcept;

    /** From now on the engine's callbacks reach nobody. */
    void ClearOwner();

    /** True when there was an owner (even one without "getrootscreenrect"). */
    bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect &rect) override;
    /** Empty without an owner. */
    void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect &rect) override;
    bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int &screenX, int &screenY) override;
    /** The engine's default: not answered. */
    bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo &info) override;
    void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
    /** The owner's "onpopupsize" with x, y, width and height. */
    void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect &rect) override;
    void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList &dirtyRects,
                 const void *buffer, int width, int height) override;

private:
    std::mutex m_mutex;
    t_zovcefbrowser *m_sender; // passed as the second argument of every owner call
    t_object *m_owner;         // guarded by m_mutex
    std::vector<double> m_rects; // the paint's rectangles as doubles, reused under m_mutex
};
