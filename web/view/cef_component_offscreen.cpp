/*
 * Draws the renderer's image stretched over this component and passes mouse, wheel, key, focus and
 * file-drag input to the browser host. The host is looked up anew for each event, so input that
 * comes while there is no browser is not sent. Painting runs the other way: the renderer calls
 * painted() with changed device pixels, which only marks areas for repaint, and paint() draws the
 * image later. The button marks and m_keysDown record what the browser believes is held, so that
 * each release can be matched to an earlier press.
 */
#include "web/view/cef_component_offscreen.h"

#include "web/view/cef_component.h"
#include "zov/logging.h"

#include <cmath>

namespace {

// One wheel notch as JUCE reports it on this platform.
constexpr double k_notch = 50.0 / 256.0;

}

CefComponentOffscreen::CefComponentOffscreen(CefComponent *owner, CefRefPtr<ZovCefClient> client,
                                             CefRefPtr<CefJuceImageRenderer> renderer)
    : m_owner(owner), m_client(std::move(client)), m_renderer(std::move(renderer))
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponentOffscreen::CefComponentOffscreen(): this=%p\n",
                  static_cast<void *>(this));
    setOpaque(false);
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    // Registering also makes this component a candidate for the renderer's first listener, whose
    // size the browser takes as the view's size.
    if (m_renderer)
        m_renderer->addListener(this);
}

CefComponentOffscreen::~CefComponentOffscreen()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "CefComponentOffscreen::~CefComponentOffscreen(): this=%p\n",
                  static_cast<void *>(this));
    // The renderer is shared and can outlive this component, so its plain listener pointer has to
    // be removed before the reference is dropped.
    if (m_renderer)
        m_renderer->removeListener(this);
    m_client = nullptr;
    m_keysDown.clear();
    m_renderer = nullptr;
}

uint32_t CefComponentOffscreen::convertModifiers(juce::ModifierKeys mods) noexcept
{
    struct flag {
        int juce;
        uint32_t framework;
    };
    static const flag table[] = {
        {juce::ModifierKeys::shiftModifier, EVENTFLAG_SHIFT_DOWN},
        {juce::ModifierKeys::ctrlModifier, EVENTFLAG_CONTROL_DOWN},
        {juce::ModifierKeys::altModifier, EVENTFLAG_ALT_DOWN},
        {8, EVENTFLAG_COMMAND_DOWN}, // the Super key here
        {juce::ModifierKeys::leftButtonModifier, EVENTFLAG_LEFT_MOUSE_BUTTON},
        {juce::ModifierKeys::rightButtonModifier, EVENTFLAG_RIGHT_MOUSE_BUTTON},
        {juce::ModifierKeys::middleButtonModifier, EVENTFLAG_MIDDLE_MOUSE_BUTTON},
    };
    // Flags add up: Shift with the left button held gives EVENTFLAG_SHIFT_DOWN and
    // EVENTFLAG_LEFT_MOUSE_BUTTON together.
    uint32_t out = 0;
    for (const flag &f : table)
        if (mods.getRawFlags() & f.juce)
            out |= f.framework;
    return out;
}

double CefComponentOffscreen::wheelUnits(float juceDelta) noexcept
{
    // A delta of 50/256 gives -1, and -100/256 gives 2.
    return -juceDelta / k_notch;
}

std::optional<CefBrowserHost> CefComponentOffscreen::host() const
{
    return m_client ? cef_browser_host(m_client->GetBrowser()) : std::nullopt;
}

CefMouseEvent CefComponentOffscreen::mouseEvent(const juce::MouseEvent &e) const
{
    CefMouseEvent event;
    event.x = e.x;
    event.y = e.y;
    const CefRect &popup = m_renderer ? m_renderer->getPopupRect() : CefRect();
    // The browser sees the popup where it asked for it, before clamping.
    if (m_renderer && event.x >= popup.x && event.x < popup.x + popup.width && event.y >= popup.y
        && event.y < popup.y + popup.height) {
        // Offset is asked place minus shown place. A popup 100 high asked for at y 580 in a view
        // 600 high is shown at 500 with offset 80, so a click at 510 is reported as 590. With no
        // popup the rectangle is empty, holds no point and shifts nothing.
        event.x += m_renderer->getPopupOffsetX();
        event.y += m_renderer->getPopupOffsetY();
    }
    event.modifiers = convertModifiers(e.mods);
    return event;
}

void CefComponentOffscreen::mouseMove(const juce::MouseEvent &e)
{
    if (auto h = host())
        h->SendMouseMoveEvent(mouseEvent(e), false);
}

void CefComponentOffscreen::mouseEnter(const juce::MouseEvent &e)
{
    mouseMove(e);
}

void CefComponentOffscreen::mouseDrag(const juce::MouseEvent &e)
{
    // JUCE sends drags instead of moves while a button is held; the button flags in the modifiers
    // tell the browser which case it is.
    mouseMove(e);
}

void CefComponentOffscreen::mouseExit(const juce::MouseEvent &e)
{
    if (auto h = host()) {
        CefMouseEvent event;
        event.modifiers = convertModifiers(e.mods);
        // The true argument marks the pointer as having left, so the event keeps its default
        // position.
        h->SendMouseMoveEvent(event, true);
    }
}

void CefComponentOffscreen::mouseDown(const juce::MouseEvent &e)
{
    auto h = host();
    if (!h)
        return;
    const CefMouseEvent event = mouseEvent(e);
    const int clicks = e.getNumberOfClicks();
    struct button {
        bool pressed;
        bool &marked;
        cef_mouse_button_type_t type;
    };
    // The references bind to the member marks, so setting one in the loop updates the component.
    // If an event reports left and right while left is already marked, only right is sent, and the
    // browser never gets two downs for one button.
    const button buttons[] = {{e.mods.isLeftButtonDown(), m_leftButtonDown, MBT_LEFT},
                              {e.mods.isMiddleButtonDown(), m_middleButtonDown, MBT_MIDDLE},
                              {e.mods.isRightButtonDown(), m_rightButtonDown, MBT_RIGHT}};
    for (const button &b : buttons)
        if (b.pressed && !b.marked) {
            b.marked = true;
            h->SendMouseClickEvent(event, b.type, false, clicks);
        }
}

void CefComponentOffscreen::mouseUp(const juce::MouseEvent &e)
{
    auto h = host();
    if (!h)
        return;
    CefMouseEvent event = mouseEvent(e);
    // JUCE still lists the released button in an up event's modifiers; the browser should see the
    // state after the release.
    event.modifiers = convertModifiers(e.mods.withoutMouseButtons());
    const int clicks = e.getNumberOfClicks();
    struct button {
        bool &marked;
        cef_mouse_button_type_t type;
    };
    const button buttons[] = {{m_leftButtonDown, MBT_LEFT}, {m_middleButtonDown, MBT_MIDDLE}, {m_rightButtonDown, MBT_RIGHT}};
    // Every marked button is released, whichever one ended the gesture, and a button whose press
    // was never sent gets no release.
    for (const button &b : buttons)
        if (b.marked) {
            b.marked = false;
            h->SendMouseClickEvent(event, b.type, true, clicks);
        }
}

void CefComponentOffscreen::mouseDoubleClick(const juce::MouseEvent &)
{
    // The click count travels with the down and up events.
}

void CefComponentOffscreen::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    if (auto h = host())
        h->SendMouseWheelEvent(mouseEvent(e), wheelUnits(wheel.deltaX), wheelUnits(wheel.deltaY));
}

void CefComponentOffscreen::paint(juce::Graphics &g)
{
    const juce::Image &image = m_renderer ? m_renderer->getImage() : juce::Image();
    if (image.getWidth() > 0 && image.getHeight() > 0) {
        // An 800 by 600 image in a 400 by 300 component is drawn at scale 0.5. The same scaling
        // stretches the old image after a resize until one of the new size arrives.
        g.drawImageTransformed(image,
                               juce::AffineTransform::scale(static_cast<float>(getWidth()) / static_cast<float>(image.getWidth()),
                                                            static_cast<float>(getHeight()) / static_cast<float>(image.getHeight())),
                               false);
        return;
    }
    // Until the first image there is only the owner's colour; a transparent one leaves whatever
    // lies behind visible.
    if (m_owner && !m_owner->m_backgroundColour.isTransparent())
        g.fillAll(m_owner->m_backgroundColour);
}

void CefComponentOffscreen::sendKey(const juce::KeyPress &key, cef_key_event_type_t type,
                                    const std::optional<CefBrowserHost> &h)
{
    // The caller must have checked that h holds a host, as it is dereferenced here without a test.
    CefKeyEvent event;
    event.type = type;
    event.modifiers = convertModifiers(key.getModifiers());
    event.native_key_code = key.getHardwareKeyCode();
    event.character = static_cast<char16_t>(key.getTextCharacter());
    event.unmodified_character = static_cast<char16_t>(key.getKeyCode());
    h->SendKeyEvent(event);
}

bool CefComponentOffscreen::keyPressed(const juce::KeyPress &key)
{
    // Command (Ctrl here) shortcuts are the application's.
    if (key.getModifiers().isCommandDown())
        return false;
    // Without a browser the key still counts as used, so it does not travel on to the parent
    // components.
    auto h = host();
    if (!h)
        return true;
    const int held = m_keysDown.indexOf(key);
    // A fresh press of a key still listed means its release was missed; the browser gets that
    // key-up first, built from the stored press.
    if (held >= 0 && !key.isAutoRepeat()) {
        sendKey(m_keysDown[held], KEYEVENT_KEYUP, h);
        m_keysDown.remove(held);
    }
    // The raw key-down comes before the character event, the order in which a browser expects a
    // typed key. Auto-repeat sends both again without a key-up between them.
    sendKey(key, KEYEVENT_RAWKEYDOWN, h);
    sendKey(key, KEYEVENT_CHAR, h);
    if (!m_keysDown.contains(key))
        m_keysDown.add(key);
    return true;
}

bool CefComponentOffscreen::keyStateChanged(bool)
{
    auto h = host();
    // Runs backwards because removing an entry shifts the ones after it.
    for (int i = m_keysDown.size(); --i >= 0;) {
        const juce::KeyPress &k = m_keysDown.getReference(i);
        // The test by key code alone keeps a key listed when just its modifiers changed, such as
        // Shift let go while the letter is still held.
        if (juce::KeyPress::isKeyCurrentlyDown(k.getKeyCode()) || k.isCurrentlyDown())
            continue;
        if (h)
            sendKey(k, KEYEVENT_KEYUP, h);
        // Removed only after sendKey, since k refers into the array. The entry goes even without a
        // host, so no stale key-up is sent to a later browser.
        m_keysDown.remove(i);
    }
    // False lets other components see the key change as well.
    return false;
}

void CefComponentOffscreen::focusGained(FocusChangeType)
{
    if (auto h = host())
        h->SetFocus(true);
}

void CefComponentOffscreen::focusLost(FocusChangeType)
{
    if (auto h = host())
        h->SetFocus(false);
}

void CefComponentOffscreen::resized()
{
    // Makes the browser ask for the view rectangle again and paint at the new size.
    if (auto h = host())
        h->WasResized();
}

void CefComponentOffscreen::painted(CefJuceImageRenderer *renderer, const juce::RectangleList<int> &rectangles)
{
    CefScreenInfo info;
    renderer->GetScreenInfo(m_client ? m_client->GetBrowser() : nullptr, info);
    const double s = info.device_scale_factor > 0 ? info.device_scale_factor : 1.0;
    for (const juce::Rectangle<int> &r : rectangles) {
        const double x = r.getX() / s;
        const double y = r.getY() / s;
        const double w = std::max(0, r.getWidth()) / s;
        const double h = std::max(0, r.getHeight()) / s;
        // Device pixels become component units, rounded outwards so that no edge is left stale: at
        // scale 2, x 5 and width 4 give 2.5 to 4.5, so the repaint starts at 2 and is 3 wide.
        const int left = static_cast<int>(std::floor(x));
        const int top = static_cast<int>(std::floor(y));
        repaint(left, top, static_cast<int>(std::ceil(x + w)) - left, static_cast<int>(std::ceil(y + h)) - top);
    }
}

bool CefComponentOffscreen::isInterestedInFileDrag(const juce::StringArray &)
{
    // JUCE calls fileDragEnter only on a target that says yes here.
    return true;
}

void CefComponentOffscreen::fileDragEnter(const juce::StringArray &files, int, int)
{
    std::vector<std::string> names;
    for (const juce::String &f : files)
        names.push_back(f.toStdString());
    if (auto h = host())
        h->DragTargetDragEnter(names);
}

void CefComponentOffscreen::filesDropped(const juce::StringArray &, int, int)
{
    // The page reads the files the drag brought in (its dragged-files text).
}
