/*
 * Keeps the browser's off-screen pixels in one JUCE image and answers its questions about geometry
 * from the first listener that registered. OnPaint copies the changed parts into the image and
 * then tells the listeners which rectangles to redraw. A popup is drawn into the same image:
 * OnPopupSize has to record its place before its pixels come, and view paints leave that area
 * alone until OnPopupShow hides it. Option menus are shown as JUCE menus, with the choice sent
 * back to the browser host.
 */
#include "web/view/cef_juce_image_renderer.h"

#include "web/cef_library.h"
#include "zov/logging.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

int saturated(double v)
{
    // Converting a double outside int's range is undefined in C++, so the value is clamped first:
    // 3e9 becomes INT_MAX.
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Clamps a popup's position into the view: pushed back from the far edge,
// never before the near one.
int clamp_into(int position, int size, int viewSize)
{
    // Position 50 with size 80 in a view of 100 gives 20. With size 120 the far edge would give
    // -20, and the last max lifts it to 0, so an oversized popup starts at the near edge and runs
    // past the far one.
    int p = std::max(position, 0);
    if (p + size > viewSize)
        p = viewSize - size;
    return std::max(p, 0);
}

}

CefJuceImageRenderer::CefJuceImageRenderer()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefJuceImageRenderer::CefJuceImageRenderer(): this=%p\n",
                  static_cast<void *>(this));
}

CefJuceImageRenderer::~CefJuceImageRenderer()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefJuceImageRenderer::~CefJuceImageRenderer(): this=%p\n",
                  static_cast<void *>(this));
}

juce::Component *CefJuceImageRenderer::firstComponent() const
{
    const auto &all = m_listeners.getListeners();
    // Looks at the first listener alone: if that one is not a component the result is null, even
    // when a later one is.
    return all.isEmpty() ? nullptr : dynamic_cast<juce::Component *>(all.getFirst());
}

// Displays change on the message thread only, where these queries run: no
// guard is needed around the display list.
bool CefJuceImageRenderer::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect &rect)
{
    juce::Component *c = firstComponent();
    juce::Component *top = c ? c->getTopLevelComponent() : nullptr;
    juce::ComponentPeer *peer = top ? top->getPeer() : nullptr;
    if (!peer)
        return false;
    const juce::Rectangle<int> b = peer->getBounds();
    rect.Set(b.getX(), b.getY(), b.getWidth(), b.getHeight());
    return true;
}

void CefJuceImageRenderer::GetViewRect(CefRefPtr<CefBrowser>, CefRect &rect)
{
    juce::Component *c = firstComponent();
    // At least 1 by 1, even with no component or one not laid out yet, so the browser never gets
    // an empty view.
    rect.Set(0, 0, c ? std::max(1, c->getWidth()) : 1, c ? std::max(1, c->getHeight()) : 1);
}

bool CefJuceImageRenderer::GetScreenPoint(CefRefPtr<CefBrowser>, int viewX, int viewY, int &screenX, int &screenY)
{
    juce::Component *c = firstComponent();
    if (!c)
        return false;
    const juce::Point<int> global = c->localPointToGlobal(juce::Point<int>(viewX, viewY));
    const juce::Displays::Display *main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    const juce::Rectangle<int> total = main ? main->totalArea : juce::Rectangle<int>();
    screenX = global.x;
    screenY = total.getY() + total.getHeight() - global.y;
    return true;
}

bool CefJuceImageRenderer::GetScreenInfo(CefRefPtr<CefBrowser>, CefScreenInfo &info)
{
    const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
    double scale = 1.0;
    // The largest scale of all displays, and never below 1: with displays at 1 and 2 the view is
    // rendered at 2, and painting shrinks it to the component's size.
    for (const juce::Displays::Display &d : displays.displays)
        scale = std::max(scale, d.scale);
    const juce::Displays::Display *main = displays.getPrimaryDisplay();
    info.device_scale_factor = static_cast<float>(scale);
    info.depth = 24;
    info.depth_per_component = 8;
    info.is_monochrome = false;
    info.rect.Set(0, 0, main ? main->totalArea.getWidth() : 0, main ? main->totalArea.getHeight() : 0);
    info.available_rect.Set(0, 0, main ? main->userArea.getWidth() : 0, main ? main->userArea.getHeight() : 0);
    return true;
}

void CefJuceImageRenderer::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show)
{
    // Showing needs no work, because the popup's place is known only once OnPopupSize is called.
    if (show)
        return;
    // Cleared before the repaint is asked for, as OnPaint skips the popup's area while the
    // rectangle stands. The popup's pixels are still in the image, and only a new view paint
    // covers them.
    m_popupRect = {};
    m_popupDeviceRect = {};
    m_popupOffsetX = m_popupOffsetY = 0;
    if (auto host = cef_browser_host(browser))
        host->Invalidate(PET_VIEW);
}

void CefJuceImageRenderer::OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect &rect)
{
    // An empty size is ignored and the previous place kept; OnPopupShow is what clears it.
    if (rect.width <= 0 || rect.height <= 0)
        return;
    CefRect view;
    GetViewRect(browser, view);
    const int x = clamp_into(rect.x, rect.width, view.width);
    const int y = clamp_into(rect.y, rect.height, view.height);
    m_popupRect.Set(x, y, rect.width, rect.height);
    // Asked place minus shown place; the mouse code adds it to turn a point on the shown popup
    // back into the browser's coordinates.
    m_popupOffsetX = rect.x - x;
    m_popupOffsetY = rect.y - y;
    CefScreenInfo info;
    GetScreenInfo(browser, info);
    const double s = info.device_scale_factor;
    // Edges are rounded outwards to cover partly touched pixels: at scale 1.5, x 3 and width 5
    // span 4.5 to 12, so left is 4 and the width 8.
    const int left = saturated(std::floor(x * s));
    const int top = saturated(std::floor(y * s));
    const int right = saturated(std::ceil(x * s + rect.width * s));
    const int bottom = saturated(std::ceil(y * s + rect.height * s));
    m_popupDeviceRect.Set(left, top, right - left, bottom - top);
}

void CefJuceImageRenderer::OnPaint(CefRefPtr<CefBrowser>, cef_paint_element_type_t type, const RectList &dirtyRects,
                                   const void *buffer, int width, int height)
{
    if (!buffer || width <= 0 || height <= 0)
        return;
    const auto *source = static_cast<const uint8_t *>(buffer);
    // The buffer is packed, four bytes to a pixel with no padding between rows.
    const size_t sourceStride = static_cast<size_t>(width) * 4;
    // A member list used again for each paint, so it must be emptied first. Listeners get a
    // reference to it, good only until the next paint.
    juce::RectangleList<int> &changed = m_changed;
    changed.clear();
    if (type == PET_VIEW) {
        if (m_image.getWidth() != width || m_image.getHeight() != height) {
            // The new image is not cleared and holds nothing of the old one, so the whole area
            // counts as changed and the dirty rectangles are not consulted.
            m_image = juce::Image(juce::Image::ARGB, width, height, false);
            changed.add(0, 0, width, height);
        } else {
            for (const CefRect &r : dirtyRects)
                changed.add(r.x, r.y, r.width, r.height);
        }
        // Keeps the copy below inside both the image and the source buffer, whatever rectangles
        // came in.
        changed.clipTo(juce::Rectangle<int>(0, 0, width, height));
        // The view's buffer does not contain the popup, so copying here would wipe it out of the
        // image. An empty popup rectangle takes nothing away.
        changed.subtract(juce::Rectangle<int>(m_popupDeviceRect.x, m_popupDeviceRect.y, m_popupDeviceRect.width,
                                              m_popupDeviceRect.height));
        // Rows are copied one at a time because the image's row stride may differ from the
        // buffer's; the bytes go over unconverted.
        juce::Image::BitmapData pixels(m_image, juce::Image::BitmapData::readWrite);
        for (const juce::Rectangle<int> &r : changed)
            for (int row = r.getY(); row < r.getBottom(); ++row)
                std::memcpy(pixels.getPixelPointer(r.getX(), row),
                            source + static_cast<size_t>(row) * sourceStride + static_cast<size_t>(r.getX()) * 4,
                            static_cast<size_t>(r.getWidth()) * 4);
    } else if (type == PET_POPUP) {
        // Popup pixels without a recorded place have nowhere to go, so they are dropped and no
        // listener is told.
        if (m_popupRect.width <= 0 || m_popupRect.height <= 0)
            return;
        // Within the image and within the buffer handed over: the device
        // rectangle's rounding can make it larger than the popup's pixels.
        const int x = m_popupDeviceRect.x;
        const int y = m_popupDeviceRect.y;
        // A device rectangle 8 wide with a buffer of 7 copies 7. Before the first view paint the
        // image has width 0, so nothing is copied.
        const int w = std::min({m_popupDeviceRect.width, m_image.getWidth() - x, width});
        const int h = std::min({m_popupDeviceRect.height, m_image.getHeight() - y, height});
        if (w > 0 && h > 0) {
            juce::Image::BitmapData pixels(m_image, juce::Image::BitmapData::readWrite);
            for (int row = 0; row < h; ++row)
                std::memcpy(pixels.getPixelPointer(x, y + row), source + static_cast<size_t>(row) * sourceStride,
                            static_cast<size_t>(w) * 4);
            changed.add(x, y, w, h);
        }
    } else {
        return;
    }
    // Runs before OnPaint returns, and also with an empty list when clipping or the popup left
    // nothing to copy.
    m_listeners.call([this, &changed](CefJuceImageRendererListener &l) { l.painted(this, changed); });
}

void CefJuceImageRenderer::OnCursorChange(CefRefPtr<CefBrowser>, int cursor)
{
    const juce::MouseCursor shown(cursor == CEF_CURSOR_HAND    ? juce::MouseCursor::PointingHandCursor
                                  : cursor == CEF_CURSOR_IBEAM ? juce::MouseCursor::IBeamCursor
                                                               : juce::MouseCursor::NormalCursor);
    // Applied to each listener that is a component, as several may show the same image.
    for (CefJuceImageRendererListener *l : m_listeners.getListeners())
        if (auto *c = dynamic_cast<juce::Component *>(l))
            c->setMouseCursor(shown);
}

void CefJuceImageRenderer::OnShowOptionMenu(CefRefPtr<CefBrowser> browser, const std::vector<std::string> &labels,
                                            const std::vector<bool> &enabled, int selected, const CefRect &rect)
{
    juce::Component *c = firstComponent();
    auto host = cef_browser_host(browser);
    if (!host)
        return;
    if (!c) {
        // The browser is waiting for an answer, so with nowhere to show the menu it is told -1, no
        // choice.
        host->SelectOptionMenuItem(-1);
        return;
    }
    // Item IDs start at 1 because JUCE reports 0 for a dismissed menu. Taking 1 off the result
    // gives index 0 for the first item and -1 for a dismissal. The enabled list must be at least
    // as long as labels.
    juce::PopupMenu menu;
    for (size_t i = 0; i < labels.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(labels[i].c_str()), enabled[i],
                     static_cast<int>(i) == selected);
    // The element's place is in view pixels; the view may be scaled.
    const double sx = m_image.getWidth() > 0 ? c->getWidth() / static_cast<double>(m_image.getWidth()) : 1.0;
    // With an image 800 wide in a component 400 wide the factor is 0.5, so an element at x 100 is
    // placed at 50. Without an image the factor is 1.
    const double sy = m_image.getHeight() > 0 ? c->getHeight() / static_cast<double>(m_image.getHeight()) : 1.0;
    const juce::Rectangle<int> area(static_cast<int>(rect.x * sx), static_cast<int>(rect.y * sy),
                                    std::max(1, static_cast<int>(rect.width * sx)),
                                    std::max(1, static_cast<int>(rect.height * sy)));
    // The menu answers after this function has returned, so the callback holds its own copy of the
    // host instead of a reference to the local one.
    const CefBrowserHost answer = *host;
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(c).withTargetScreenArea(c->localAreaToGlobal(area)),
                       [answer](int chosen) { answer.SelectOptionMenuItem(chosen - 1); });
}
