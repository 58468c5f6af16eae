// The render handler of one web view: keeps the browser's frame in a JUCE
// image, merges the popup widget into it, answers geometry questions from the
// first of its listeners and tells every listener what changed. Main thread.
#pragma once

#include "web/view/cef_render_handler.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CefJuceImageRenderer;

class CefJuceImageRendererListener {
public:
    virtual ~CefJuceImageRendererListener() = default;
    /** Rectangles in image pixels. */
    virtual void painted(CefJuceImageRenderer *renderer, const juce::RectangleList<int> &rectangles) = 0;
};

class CefJuceImageRenderer : public CefRenderHandler {
public:
    CefJuceImageRenderer();
    ~CefJuceImageRenderer() override;

    bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect &rect) override;
    void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect &rect) override;
    bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX, int viewY, int &screenX, int &screenY) override;
    bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo &info) override;
    void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
    void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect &rect) override;
    void OnPaint(CefRefPtr<CefBrowser> browser, cef_paint_element_type_t type, const RectList &dirtyRects,
                 const void *buffer, int width, int height) override;
    /** Every view showing the image takes the page's cursor. */
    void OnCursorChange(CefRefPtr<CefBrowser> browser, int cursor) override;
    /** The list as a JUCE menu at the element's place in the first view. */
    void OnShowOptionMenu(CefRefPtr<CefBrowser> browser, const std::vector<std::string> &labels,
                          const std::vector<bool> &enabled, int selected, const CefRect &rect) override;

    void addListener(CefJuceImageRendererListener *l) { m_listeners.add(l); }
    void removeListener(CefJuceImageRendererListener *l) { m_listeners.remove(l); }

    const juce::Image &getImage() const noexcept { return m_image; }
    const CefRect &getPopupRect() const noexcept { return m_popupRect; }
    const CefRect &getPopupDeviceRect() const noexcept { return m_popupDeviceRect; }
    int getPopupOffsetX() const noexcept { return m_popupOffsetX; }
    int getPopupOffsetY() const noexcept { return m_popupOffsetY; }

private:
    juce::Component *firstComponent() const;

    juce::Image m_image;
    CefRect m_popupRect;
    CefRect m_popupDeviceRect;
    int m_popupOffsetX = 0;
    int m_popupOffsetY = 0;
    juce::ListenerList<CefJuceImageRendererListener> m_listeners;
    juce::RectangleList<int> m_changed; // reused by every frame
};
