// Shows a web view's off-screen image inside one CefComponent, scaled to the
// component, and turns the component's mouse, wheel, key and focus input
// into the browser's events. Main thread.
#pragma once

#include "web/view/cef_juce_image_renderer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CefComponent;

class CefComponentOffscreen : public juce::Component,
                              public CefJuceImageRendererListener,
                              public juce::FileDragAndDropTarget {
public:
    CefComponentOffscreen(CefComponent *owner, CefRefPtr<ZovCefClient> client, CefRefPtr<CefJuceImageRenderer> renderer);
    ~CefComponentOffscreen() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    void painted(CefJuceImageRenderer *renderer, const juce::RectangleList<int> &rectangles) override;

    // Files dragged from the desktop: the page learns of them on entry.
    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;

    /** Framework event flags for JUCE modifiers (others dropped). */
    static uint32_t convertModifiers(juce::ModifierKeys mods) noexcept;
    /** The engine's scroll units for a JUCE wheel delta: one notch is one unit, up negative. */
    static double wheelUnits(float juceDelta) noexcept;

private:
    std::optional<CefBrowserHost> host() const;
    CefMouseEvent mouseEvent(const juce::MouseEvent &e) const;
    void sendKey(const juce::KeyPress &key, cef_key_event_type_t type, const std::optional<CefBrowserHost> &h);

    CefComponent *m_owner;
    CefRefPtr<ZovCefClient> m_client;
    CefRefPtr<CefJuceImageRenderer> m_renderer;
    bool m_leftButtonDown = false;
    bool m_middleButtonDown = false;
    bool m_rightButtonDown = false;
    // Keys the browser was told are down; each gets its key-up on release.
    juce::Array<juce::KeyPress> m_keysDown;
};
