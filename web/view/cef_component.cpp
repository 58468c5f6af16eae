/*
 * Shows one browser view in a JUCE component, either through an off-screen child that draws an
 * image or through an XEmbed host holding the browser's native window. loadUrl is the centre: it
 * parks a URL that cannot be loaded yet, creates the child on first use and then hands the URL to
 * the client. In native mode a movement watcher retries the parked URL once there is a peer and
 * keeps the host window in place. Changing the mode tears down child, browser and host, then loads
 * the remembered URL again. A shared list of live components lets keyLeftByPage find the window
 * for a client's key.
 */
#include "web/view/cef_component.h"

#include "web/view/cef_component_offscreen.h"
#include "zov/logging.h"

#include <algorithm>
#include <vector>

namespace {

// Every component alive, so that a client's leftover key finds its view.
std::vector<CefComponent *> &components()
{
    // The constructor adds to this list and the destructor removes from it, with no lock, so both
    // and keyLeftByPage have to run on the same thread.
    static std::vector<CefComponent *> all;
    return all;
}

juce::ModifierKeys key_modifiers(uint32_t flags)
{
    int mods = 0;
    if (flags & EVENTFLAG_SHIFT_DOWN)
        mods |= juce::ModifierKeys::shiftModifier;
    if (flags & EVENTFLAG_CONTROL_DOWN)
        mods |= juce::ModifierKeys::ctrlModifier;
    if (flags & EVENTFLAG_ALT_DOWN)
        mods |= juce::ModifierKeys::altModifier;
    return juce::ModifierKeys(mods);
}

}

CefComponentMovementWatcher::CefComponentMovementWatcher(CefComponent *component)
    : juce::ComponentMovementWatcher(component), m_component(component)
{
}

void CefComponentMovementWatcher::componentMovedOrResized(juce::Component &component, bool wasMoved, bool wasResized)
{
    if (&component == m_component->getTopLevelComponent())
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::updatePosition");
    // The base class works out whether the place within the top-level window really changed and
    // then calls the two-flag overload, which moves the host window. Without this call a moved
    // ancestor would go unnoticed.
    juce::ComponentMovementWatcher::componentMovedOrResized(component, wasMoved, wasResized);
}

void CefComponentMovementWatcher::componentMovedOrResized(bool, bool)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::updatePosition");
    m_component->updateEmbeddedBounds();
}

void CefComponentMovementWatcher::componentPeerChanged()
{
    if (m_component->m_pendingURL.isNotEmpty() && m_component->getPeer()) {
        // A copy, because loadUrl takes a reference and itself assigns or clears m_pendingURL.
        const juce::String url = m_component->m_pendingURL;
        m_component->loadUrl(url);
    }
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::updatePosition");
    m_component->updateEmbeddedBounds();
}

void CefComponentMovementWatcher::componentVisibilityChanged()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::updateVisibility");
}

CefComponent::CefComponent(CefRefPtr<ZovCefClient> client, CefRefPtr<CefJuceImageRenderer> renderer)
    : m_client(std::move(client)), m_imageRenderer(std::move(renderer))
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::CefComponent: this=%p", static_cast<void *>(this));
    setWantsKeyboardFocus(true);
    // The host and its window ID exist before any load, although the mode starts as off-screen, so
    // getParentWindowHandle can be asked early.
    createParentWindow();
    components().push_back(this);
}

CefComponent::~CefComponent()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::~CefComponent: this=%p", static_cast<void *>(this));
    // Leaves the list first, so that keyLeftByPage cannot find a component that is half taken
    // down.
    components().erase(std::remove(components().begin(), components().end(), this), components().end());
    destroyParentWindow();
    // The watcher and the off-screen child keep plain pointers to this component, so they are
    // destroyed while it is still whole.
    m_movementWatcher.reset();
    m_cefComponent.reset();
    m_imageRenderer = nullptr;
    m_client = nullptr;
}

void CefComponent::createParentWindow()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::createParentWindow: m_parentWindowHandle is initially %p",
                  reinterpret_cast<void *>(m_parentWindowHandle));
    // The handle, not m_parentWindow, tells whether a host exists: after the first native load
    // m_parentWindow is empty but the host lives on as m_cefComponent.
    if (m_parentWindowHandle)
        return;
    // The host accepts keyboard focus and does not let the embedded window resize it; its size
    // follows this component.
    m_parentWindow = std::make_unique<juce::XEmbedComponent>(true, false);
    m_parentWindowHandle = m_parentWindow->getHostWindowID();
}

void CefComponent::destroyParentWindow()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::destroyParentWindow: m_parentWindowHandle=%p",
                  reinterpret_cast<void *>(m_parentWindowHandle));
    if (!m_parentWindowHandle)
        return;
    // The host may already be the child, shown.
    if (!m_parentWindow && dynamic_cast<juce::XEmbedComponent *>(m_cefComponent.get()))
        m_cefComponent.reset();
    m_parentWindow.reset();
    // A zero handle is what lets createParentWindow build a new host.
    m_parentWindowHandle = 0;
}

void CefComponent::loadUrl(const juce::String &url)
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::loadUrl: %s", url.toRawUTF8());
    // An empty URL replaces the parked one and so cancels it, since componentPeerChanged skips an
    // empty string. Off-screen loads need no peer and go straight on.
    if (url.isEmpty() || (!m_renderOffscreen && !getPeer())) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::loadUrl: setting m_pendingURL");
        m_pendingURL = url;
        return;
    }
    if (!m_client)
        return;
    // The child is made once and serves later loads, until setRenderOffscreen or the destructor
    // drops it.
    if (!m_cefComponent) {
        zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponent::loadUrl: creating m_cefComponent, m_renderOffscreen is %d",
                      m_renderOffscreen ? 1 : 0);
        if (m_renderOffscreen)
            m_cefComponent = std::make_unique<CefComponentOffscreen>(this, m_client, m_imageRenderer);
        else if (m_parentWindow)
            m_cefComponent = std::move(m_parentWindow);
        if (m_cefComponent) {
            addAndMakeVisible(m_cefComponent.get());
            m_cefComponent->setBoundsInset(juce::BorderSize<int>(0));
        }
    }
    // Remembered for setRenderOffscreen, which reloads it after a mode change; an empty m_url
    // there means nothing has been loaded yet.
    m_url = url;
    m_client->LoadUrl(url.toRawUTF8());
    m_pendingURL.clear();
}

void CefComponent::setRenderOffscreen(bool offscreen)
{
    m_renderOffscreen = offscreen;
    m_movementWatcher.reset();
    if (!offscreen)
        m_movementWatcher = std::make_unique<CefComponentMovementWatcher>(this);
    // Before the first load there is no browser to replace, so recording the mode is enough and a
    // parked URL stays parked. After it, the browser is closed and reloaded even when the mode is
    // the same as before.
    if (m_url.isEmpty())
        return;
    m_cefComponent.reset();
    if (!m_client)
        return;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "setRenderOffscreen: closing browser");
    m_client->CloseBrowser();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "setRenderOffscreen: calling DestroyWindow");
    destroyParentWindow();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "setRenderOffscreen: called DestroyWindow");
    m_parentWindowHandle = 0;
    createParentWindow();
    // A copy, because loadUrl assigns m_url from its argument. In native mode without a peer the
    // URL is parked again and the watcher loads it later.
    const juce::String url = m_url;
    loadUrl(url);
}

void CefComponent::focusGained(FocusChangeType)
{
    // The child's own focusGained tells the browser, so focus is only passed down here.
    if (m_renderOffscreen) {
        if (m_cefComponent)
            m_cefComponent->grabKeyboardFocus();
        return;
    }
    if (auto host = m_client ? cef_browser_host(m_client->GetBrowser()) : std::nullopt)
        host->SetFocus(true);
}

void CefComponent::focusLost(FocusChangeType)
{
    // A native view lost its focus as the off-screen child does: the browser is told.
    if (m_renderOffscreen)
        return;
    if (auto host = m_client ? cef_browser_host(m_client->GetBrowser()) : std::nullopt)
        host->SetFocus(false);
}

void CefComponent::resized()
{
    if (m_cefComponent)
        m_cefComponent->setBoundsInset(juce::BorderSize<int>(0));
}

void CefComponent::moved()
{
}

void CefComponent::updateEmbeddedBounds()
{
    // The host window is a child of the top-level window, placed by the
    // toolkit only when the host component itself moves: a moved ancestor
    // (the box in a canvas laid out under a menu bar) would leave it behind.
    if (auto *host = dynamic_cast<juce::XEmbedComponent *>(m_cefComponent.get()))
        host->updateEmbeddedBounds();
}

bool CefComponent::keyLeftByPage(const ZovCefClient *client, const CefKeyEvent &key)
{
    // Only a press carries a shortcut; a key without a character has no
    // key code of the toolkit's to go by.
    if (key.type != KEYEVENT_RAWKEYDOWN || key.character == 0)
        return false;
    // An off-screen view's keys came from its window, which had them first.
    const auto &all = components();
    // Takes the first showing native component of this client; one client may have several
    // components in the list.
    const auto it = std::find_if(all.begin(), all.end(), [client](const CefComponent *c) {
        return c->m_client.get() == client && !c->m_renderOffscreen && c->isShowing();
    });
    juce::ComponentPeer *peer = it == all.end() ? nullptr : (*it)->getPeer();
    if (!peer)
        return false;
    // The keys go to the window's focused component, which must be this window's.
    const juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    // With no focused component at all the key is still offered to the peer.
    if (focused && focused->getPeer() != peer)
        return false;
    // The character doubles as the toolkit's key code, which is why a key without one was turned
    // away above.
    const juce::KeyPress press(static_cast<int>(key.character), key_modifiers(key.modifiers), key.character);
    return peer->handleKeyPress(press.withNativeDetails(false, key.native_key_code));
}
