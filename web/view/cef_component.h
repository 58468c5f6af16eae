// The component that shows one web view inside one patcher view: off-screen
// (a CefComponentOffscreen drawing the shared image) or as a native child
// window (the browser's view in a plug embedded in an XEmbed host). Loads go
// to the client; a native-mode load waits until the component is on screen.
// Main thread.
#pragma once

#include "web/view/cef_juce_image_renderer.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class CefComponent;

// Carries out a native-mode load once the component has a peer.
class CefComponentMovementWatcher : public juce::ComponentMovementWatcher {
public:
    explicit CefComponentMovementWatcher(CefComponent *component);

    void componentMovedOrResized(juce::Component &component, bool wasMoved, bool wasResized) override;
    void componentMovedOrResized(bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

private:
    CefComponent *m_component;
};

class CefComponent : public juce::Component {
public:
    CefComponent(CefRefPtr<ZovCefClient> client, CefRefPtr<CefJuceImageRenderer> renderer);
    ~CefComponent() override;

    void loadUrl(const juce::String &url);
    void setRenderOffscreen(bool offscreen);

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void moved() override;

    /** The X window a native browser's plug is embedded in (0: none). */
    unsigned long getParentWindowHandle() const noexcept { return m_parentWindowHandle; }
    juce::Component *getCefComponent() const noexcept { return m_cefComponent.get(); }
    bool hasMovementWatcher() const noexcept { return m_movementWatcher != nullptr; }
    const juce::String &getPendingUrl() const noexcept { return m_pendingURL; }

    /** A key the native page of the client's view left goes to the window
        showing that view, as a key press: true when the window took it. */
    static bool keyLeftByPage(const ZovCefClient *client, const CefKeyEvent &key);

    /** Filled in by the owner; the off-screen child shows it until an image comes. */
    juce::Colour m_backgroundColour{0xffffffff};

private:
    friend class CefComponentMovementWatcher;
    void createParentWindow();
    // Places the native host window where this component is in its window.
    void updateEmbeddedBounds();
    void destroyParentWindow();

    CefRefPtr<ZovCefClient> m_client;
    CefRefPtr<CefJuceImageRenderer> m_imageRenderer;
    std::unique_ptr<juce::Component> m_cefComponent;
    std::unique_ptr<CefComponentMovementWatcher> m_movementWatcher;
    // The host the native browser's plug embeds into; it becomes the child
    // on the first native load.
    std::unique_ptr<juce::XEmbedComponent> m_parentWindow;
    unsigned long m_parentWindowHandle = 0;
    juce::String m_pendingURL;
    juce::String m_url;
    bool m_renderOffscreen = true;
};
