/*
 * Turns the engine's off-screen callbacks into direct calls of methods that the owner has by name.
 * A forwarded callback takes the lock, stops if the owner is gone, looks up the function with its
 * receiver, and calls it with the proxy as second argument. The lock is held through that call, so
 * ClearOwner() waits for a running callback and later ones find no owner. The mutex is not
 * recursive: an owner's method must not lead back into this handler on the same thread.
 */
#include "web/proxy/zov_cef_render_handler.h"

#include "core/object/messages/dispatch.h"
#include "web/proxy/zovcefbrowser.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <cmath>
#include <new>

namespace {

// The owner's method of that name as a function of the given prototype, and
// the object that really receives it. A missing method gives a function that
// does nothing.
template <typename F>
struct owner_call {
    // The two belong together: the receiver can be another object than the owner asked, so it is
    // the receiver that goes in as the first argument.
    F fn;
    void *receiver;
};

// The cast to F is unchecked. The prototype named at each call must match the one the owner's
// method is written with, down to long for whole numbers and double for coordinates.
template <typename F>
owner_call<F> owner_method(t_object *owner, t_symbol *name)
{
    return {fn_cast<F>(object_method_direct_getmethod(owner, name)), object_method_direct_getobject(owner, name)};
}

// For example 2.5 gives 2, 3.5 gives 4 and -0.6 gives -1.
int rounded(double v)
{
    // Ties go to even, as the default rounding mode does.
    return static_cast<int>(std::lrint(v));
}

}

ZovCefRenderHandler::ZovCefRenderHandler(t_zovcefbrowser *sender, t_object *owner) noexcept
    : m_sender(sender), m_owner(owner)
{
}

void ZovCefRenderHandler::ClearOwner()
{
    // Once this lock is taken no callback is inside the owner, so the owner may go as soon as this
    // returns.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_owner = nullptr;
}

bool ZovCefRenderHandler::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect &rect)
{
    static t_symbol *const name = gensym("getrootscreenrect");
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_owner)
        return false;
    // Zeros, because an owner without the method leaves the array untouched and the engine then
    // gets an empty rectangle.
    double r[4] = {0, 0, 0, 0};
    auto call = owner_method<void (*)(void *, t_zovcefbrowser *, double *)>(m_owner, name);
    call.fn(call.receiver, m_sender, r);
    rect.Set(rounded(r[0]), rounded(r[1]), rounded(r[2]), rounded(r[3]));
    return true;
}

void ZovCefRenderHandler::GetViewRect(CefRefPtr<CefBrowser>, CefRect &rect)
{
    static t_symbol *const name = gensym("getviewrect");
    // Set before the owner is tested: there is no return value to say "not answered", so the early
    // return must leave a defined rectangle too.
    rect.Set(0, 0, 0, 0);
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_owner)
        return;
    double r[4] = {0, 0, 0, 0};
    auto call = owner_method<void (*)(void *, t_zovcefbrowser *, double *)>(m_owner, name);
    call.fn(call.receiver, m_sender, r);
    rect.Set(rounded(r[0]), rounded(r[1]), rounded(r[2]), rounded(r[3]));
}

bool ZovCefRenderHandler::GetScreenPoint(CefRefPtr<CefBrowser>, int viewX, int viewY, int &screenX, int &screenY)
{
    static t_symbol *const name = gensym("getscreenpoint");
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_owner)
        return false;
    double p[2] = {0, 0};
    auto call = owner_method<void (*)(void *, t_zovcefbrowser *, double *, long, long)>(m_owner, name);
    // The two ints widen to the prototype's long parameters, and the owner writes the screen x to
    // p[0] and y to p[1].
    call.fn(call.receiver, m_sender, p, viewX, viewY);
    screenX = rounded(p[0]);
    screenY = rounded(p[1]);
    return true;
}

bool ZovCefRenderHandler::GetScreenInfo(CefRefPtr<CefBrowser>, CefScreenInfo &)
{
    return false;
}

void ZovCefRenderHandler::OnPopupShow(CefRefPtr<CefBrowser>, bool show)
{
    static t_symbol *const name = gensym("onpopupshow");
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_owner)
        return;
    auto call = owner_method<void (*)(void *, t_zovcefbrowser *, long)>(m_owner, name);
    call.fn(call.receiver, m_sender, show ? 1 : 0);
}

void ZovCefRenderHandler::OnPopupSize(CefRefPtr<CefBrowser>, const CefRect &rect)
{
    static t_symbol *const name = gensym("onpopupsize");
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_owner)
        return;
    auto call = owner_method<void (*)(void *, t_zovcefbrowser *, double, double, double, double)>(m_owner, name);
    call.fn(call.receiver, m_sender, rect.x, rect.y, rect.width, rect.height);
}

void ZovCefRenderHandler::OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t type, const RectList &dirtyRects,
                                  const void *buffer, int width, int height)
{
    static t_symbol *const name = gensym("onpaint");
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_owner)
        return;
    // Kept between frames: it grows only when a frame has more rectangles.
    try {
        // Four doubles to a rectangle: a frame with 3 dirty rectangles needs 12.
        m_rects.resize(dirtyRects.size() * 4);
    } catch (const std::bad_alloc &) {
        // Running out of memory costs this one frame; the exception does not travel up into the
        // engine.
        return;
    }
    double *r = m_rects.data();
    for (const CefRect &d : dirtyRects) {
        *r++ = d.x;
        *r++ = d.y;
        *r++ = d.width;
        *r++ = d.height;
    }
    auto call = owner_method<void (*)(void *, t_zovcefbrowser *, long, long, double *, const void *, long, long)>(
        m_owner, name);
    // The count is of rectangles, not doubles. The array is overwritten by the next paint and the
    // pixels are the engine's own buffer, so an owner that needs either later must copy it before
    // it returns.
    call.fn(call.receiver, m_sender, type == PET_POPUP ? 1 : 0, static_cast<long>(dirtyRects.size()), m_rects.data(),
            buffer, width, height);
}
