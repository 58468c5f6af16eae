/*
 * Shows an owner object's content in a native X11 window and keeps the window object and the owner
 * in step with it. Setters store a wish in a field, then re-create the native window or ask the
 * window manager for a state; toolkit callbacks pass changes back as object messages. Whatever
 * belongs to a native window is lost with it, so recreateDesktopWindow() gathers what must outlive
 * the old one and sets it again on the new. Placement, size limits and the menu bar share
 * getBoundsForContentComponentBounds(), which turns a content rectangle into a window rectangle.
 * The cascade counts are shared between windows: the constructor takes a slot and
 * releaseCascadeSlot() returns it.
 */
#include "ui/window/zov_top_level_window.h"

#include "app/ui/theme_colour.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "graphics/draw/desktop_state.h"
#include "ui/menu/zov_menu_model.h"
#include "ui/window/ewmh.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/peer_bounds_constraints.h"
#include "ui/window/peer_extras.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysmenu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

extern "C" {

bool g_zov_inside_titleset = false;
bool g_zov_activelock = false;

}

namespace {

// Open windows placed in each cascade slot and not moved since; a count
// stops at 127 rather than wrapping.
int8_t s_wind_canons[6] = {};

t_symbol *S(const char *name)
{
    return gensym(name);
}

// Null while nothing is bound to the symbol, so callers test the result before they use it.
t_object *application_object()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

// Gives 0 for a component without a peer; callers hand that 0 on to the window manager helpers
// unchecked.
uintptr_t native_window(const juce::Component &c)
{
    auto *peer = c.getPeer();
    return peer ? reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
}

// A missing peer, or one that reports no frame size, counts as a frame of zero width on each side.
juce::BorderSize<int> frame_border(const juce::ComponentPeer *peer)
{
    if (peer)
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;
    return {};
}

// The slot with the fewest windows, the lowest on ties.
int choose_slot()
{
    // The strict comparison keeps the lower slot on a tie: counts of 2, 1, 1, 3, 1, 2 give slot 1.
    int best = 0;
    for (int slot = 1; slot < 6; ++slot)
        if (s_wind_canons[slot] < s_wind_canons[best])
            best = slot;
    return best;
}

// The fixed rectangle stands in when no desktop runs or no primary display is known, so that
// placement still has an area to work from.
juce::Rectangle<int> main_user_area()
{
    if (juce::Desktop *desktop = zov_running_desktop())
        if (const auto *main = desktop->getDisplays().getPrimaryDisplay())
            return main->userArea;
    return {0, 0, 1024, 768};
}

bool kiosk(const juce::Component *c)
{
    juce::Desktop *desktop = zov_running_desktop();
    return desktop && c && desktop->getKioskModeComponent() == c;
}

// The search ends at the first active window. If that is some other kind of top-level window the
// cast gives null, the same answer as when none is active.
ZovTopLevelWindow *active_top_level_window()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto *w = juce::TopLevelWindow::getTopLevelWindow(i); w && w->isActiveWindow())
            return dynamic_cast<ZovTopLevelWindow *>(w);
    return nullptr;
}

// Components are clamped to 0..1 first, so an attribute value of 1.2 gives full intensity.
juce::Colour colour_of(const t_jrgba &c)
{
    auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); };
    return juce::Colour::fromFloatRGBA(unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

} // namespace

// The owner is asked for its frame component once, here, so the component must exist before the
// window is made for the patcher limits to apply. The safe pointer turns null if the component is
// deleted later.
ZovTopLevelWindow::PatcherBoundsConstrainer::PatcherBoundsConstrainer(t_object *o) : owner(o)
{
    juce::Component *c = nullptr;
    if (owner)
        object_method(owner, S("getframecomponent"), &c);
    frame = c;
}

void ZovTopLevelWindow::PatcherBoundsConstrainer::checkBounds(juce::Rectangle<int> &bounds,
                                                             const juce::Rectangle<int> &previous,
                                                             const juce::Rectangle<int> &limits, bool stretchingTop,
                                                             bool stretchingLeft, bool stretchingBottom,
                                                             bool stretchingRight)
{
    // The cast fails both for a deleted frame and for an owner whose frame is of another kind; the
    // limits then hold for the whole window, by the toolkit's own check.
    auto *patcherFrame = dynamic_cast<PatcherFrameComponent *>(frame.getComponent());
    if (!patcherFrame) {
        ComponentBoundsConstrainer::checkBounds(bounds, previous, limits, stretchingTop, stretchingLeft,
                                                stretchingBottom, stretchingRight);
        return;
    }
    // Bounds pass through untouched during an animation, so its intermediate sizes are not held to
    // the limits.
    if (patcherFrame->isWindowAnimating())
        return;
    auto *peer = patcherFrame->getPeer();
    auto *window = patcherFrame->findParentComponentOfClass<ZovTopLevelWindow>();
    if (!peer || !window)
        return;
    // The rectangle is peeled in layers: native frame, menu bar and title bar, then the patcher
    // frame's own parts. The limits apply to what is left, and the layers are put back in reverse
    // order. Both directions must use the same border, or the window would creep with each check.
    const juce::BorderSize<int> border = frame_border(peer);
    const juce::Rectangle<int> outer = border.subtractedFrom(bounds);
    // The window's rectangle less what surrounds the content, height floored at 0.
    const juce::Rectangle<int> wrapped = window->getBoundsForContentComponentBounds({});
    // With a 24 pixel menu bar and no title bar of our own, wrapped is (0, -24, 0, 24), so an
    // outer rectangle of (100, 100, 400, 324) gives the content (100, 124, 400, 300).
    juce::Rectangle<int> content(outer.getX() - wrapped.getX(), outer.getY() - wrapped.getY(),
                                 outer.getWidth() - wrapped.getWidth(),
                                 std::max(0, outer.getHeight() - wrapped.getHeight()));
    juce::Rectangle<int> area = patcherFrame->getPatcherComponentBoundsForPatcherFrameComponentBounds(content);

    // std::clamp needs each minimum to be no greater than its maximum, so limits set through
    // getSizeConstrainer() must keep that order.
    const int minW = getMinimumWidth(), maxW = getMaximumWidth();
    const int minH = getMinimumHeight(), maxH = getMaximumHeight();
    // The edge being dragged gives way and the opposite one stays. With a minimum height of 50, an
    // area dragged to top 100 and bottom 130 gets its top moved to 80. A plain move stretches no
    // edge and skips all four steps.
    if (stretchingTop) {
        const int h = std::max(0, std::clamp(area.getHeight(), minH, maxH));
        area.setTop(area.getBottom() - h);
    }
    if (stretchingLeft) {
        const int w = std::max(0, std::clamp(area.getWidth(), minW, maxW));
        area.setLeft(area.getRight() - w);
    }
    if (stretchingRight)
        area.setWidth(std::max(0, std::clamp(area.getWidth(), minW, maxW)));
    if (stretchingBottom)
        area.setHeight(std::clamp(area.getHeight(), minH, maxH));

    content = patcherFrame->getBoundsForPatcherComponentBounds(area);
    juce::Rectangle<int> result = window->getBoundsForContentComponentBounds(content);
    result.setHeight(std::max(0, result.getHeight()));
    // The owner has the last word, after the size limits, and may therefore go beyond them. Its
    // rectangle is taken only when the method returns non-zero, and fractions are cut off: 10.9
    // becomes 10.
    if (owner && zgetfn(owner, S("constrain_aspect"))) {
        double r[4] = {double(result.getX()), double(result.getY()), double(result.getWidth()),
                       double(result.getHeight())};
        if (object_method(owner, S("constrain_aspect"), r))
            result = {int(r[0]), int(r[1]), int(r[2]), int(r[3])};
    }
    bounds = border.addedTo(result);
}

// The base class is told not to add itself to the desktop: during its constructor the overrides
// here are not yet in force, so the native window would be made with the toolkit's flags. The body
// adds it once style, bounds and menu bar are set.
ZovTopLevelWindow::ZovTopLevelWindow(t_jwind *window, t_object *o)
    : juce::DocumentWindow("", juce::Colours::white,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::maximiseButton |
                               juce::DocumentWindow::closeButton,
                           false),
      wind(window), owner(o), constrainer(o)
{
    nativeTitleBarHeight = getTitleBarHeight();
    refreshActiveWasFullScreen();
    setWantsKeyboardFocus(false);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(false);
    setResizable(true, false);
    constrainer.setSizeLimits(50, 50, 32768, 32768);
    setConstrainer(&constrainer);

    double r[4] = {0, 0, 400, 300};
    long ac = 0;
    t_atom *av = nullptr;
    // The defaults stand unless the attribute is read without error and has at least four values.
    // The atom array is ours to free once it has been given, even when it was too short to use.
    if (owner && object_attr_getvalueof(owner, S("windowrect"), &ac, &av) == 0 && ac >= 4)
        for (int i = 0; i < 4; ++i)
            r[i] = atom_getfloat(av + i);
    if (av)
        sysmem_freeptr(av);
    int slot = -1;
    // A position of exactly 0, 0 means that no place was given. Slot 0 opens at 25, 47 from the
    // corner of the work area and slot 2 at 75, 97; width and height still come from the owner.
    if (r[0] == 0.0 && r[1] == 0.0) {
        slot = choose_slot();
        const juce::Rectangle<int> area = main_user_area();
        r[0] = area.getX() + 25 + 25 * slot;
        r[1] = area.getY() + 47 + 25 * slot;
    }
    // Halves round upwards, for negative values too: 10.5 gives 11 and -10.5 gives -10. The small
    // term lets a value a hair under a half, such as 10.49999999, round up as well.
    auto nearest = [](double v) { return static_cast<int>(std::floor(v + 1.5e-8 + 0.5)); };
    setBounds(getBoundsForContentComponentBounds({nearest(r[0]), nearest(r[1]), nearest(r[2]), nearest(r[3])}));
    if (slot >= 0) {
        if (s_wind_canons[slot] < 127)
            ++s_wind_canons[slot];
        cascadeSlot = slot;
    }
    if (auto *bar = ZovMenuModel::getMainMenu())
        addKeyListener(bar->getCommandManager().getKeyMappings());
    // Runs after setBounds(), because adding the bar raises the top edge of bounds that must
    // already be there.
    updateMenuBar();
    addToDesktop(getDesktopWindowStyleFlags());
    adopt_peer();
    updateTitle();
    updateDirty();
    updateBackgroundColor();
    lastFullScreen = isFullScreen();
}

// Hiding comes first, while the members are still alive: it detaches the content, which the window
// does not own, and returns the cascade slot. A non-null window object is used on the way, so it
// must still be valid here.
ZovTopLevelWindow::~ZovTopLevelWindow()
{
    cancelPendingUpdate();
    makeInvisible();
    removeFromDesktop();
}

// The context data is held by the peer, so this must follow every addToDesktop(), or events from
// the new native window would not carry the window object.
void ZovTopLevelWindow::adopt_peer()
{
    if (auto *peer = getPeer())
        peer->setEventContextData(wind);
}

t_object *ZovTopLevelWindow::owner_of_record() const
{
    return wind ? jwind_getowner(wind) : nullptr;
}

// With no active window of this class the earlier answer is kept, not reset to false.
void ZovTopLevelWindow::refreshActiveWasFullScreen()
{
    if (ZovTopLevelWindow *active = active_top_level_window())
        activeWasFullScreen = active->isPeerFullScreen();
}

bool ZovTopLevelWindow::isPeerFullScreen() const
{
    return isFullScreen();
}

int ZovTopLevelWindow::getCascadeCount(int slot) noexcept
{
    return slot >= 0 && slot < 6 ? s_wind_canons[slot] : 0;
}

void ZovTopLevelWindow::releaseCascadeSlot() noexcept
{
    // 127 marks a window without a slot, so a second call changes nothing. The test for a positive
    // count keeps it from going below zero.
    if (cascadeSlot >= 0 && cascadeSlot < 6 && s_wind_canons[cascadeSlot] > 0)
        --s_wind_canons[cascadeSlot];
    cascadeSlot = 127;
}

int ZovTopLevelWindow::getDesktopWindowStyleFlags() const
{
    int flags = juce::DocumentWindow::getDesktopWindowStyleFlags();
    // The toolkit's own choice of buttons and shadow is dropped, and the fields decide. Plain
    // border is applied after the buttons because it overrides them, while floating and HUD are
    // left to combine with it.
    flags &= ~(JWIND_STYLE_ZOOM | JWIND_STYLE_CLOSE | JWIND_STYLE_MINIMISE | juce::ComponentPeer::windowHasDropShadow);
    if (zoomButton)
        flags |= JWIND_STYLE_ZOOM;
    if (closeButton)
        flags |= JWIND_STYLE_CLOSE;
    if (minimiseButton)
        flags |= JWIND_STYLE_MINIMISE;
    if (isOpaque())
        flags |= juce::ComponentPeer::windowHasDropShadow;
    if (floating)
        flags |= JWIND_STYLE_FLOATING;
    if (plainBorder)
        flags = (flags & ~(JWIND_STYLE_TITLEBAR | JWIND_STYLE_ZOOM | JWIND_STYLE_CLOSE | JWIND_STYLE_MINIMISE)) |
                JWIND_STYLE_PLAINBORDER;
    if (hud)
        flags |= JWIND_STYLE_HUD;
    return flags;
}

int ZovTopLevelWindow::getNativeStyleFlags() const
{
    auto *peer = getPeer();
    return peer ? peer->getStyleFlags() : getDesktopWindowStyleFlags();
}

void ZovTopLevelWindow::recreateDesktopWindow()
{
    // The toolkit's title bar setters ask for re-creation too. Before the window is on the
    // desktop, and again between the removal and the addition below, such a request ends here
    // without being remembered.
    if (!isOnDesktop())
        return;
    if (recreateDisabled) {
        recreatePending = true;
        return;
    }
    recreatePending = false;
    // The toolkit's own handling of the new peer asks for the colours again.
    const juce::ScopedValueSetter<bool> once(recreating, true);
    const bool wasVisible = isVisible();
    // The inhibit flag lives in the old peer, so it is read before removeFromDesktop() destroys
    // that peer and is put on the new one further down.
    auto *peer = getPeer();
    const bool inhibited = zov_peer_getinhibitosboundsconstraints(peer);
    if (owner)
        object_method(owner, S("recreate_invis"));
    setVisible(false);
    // Full screen is left while the old native window still exists to receive the request. kiosk()
    // is true only with a running desktop, so getInstance() does not create one here.
    if (isFullScreen()) {
        zov_ewmh::set_state(native_window(*this), zov_ewmh::state::fullscreen, false);
        if (kiosk(this))
            juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
    }
    removeFromDesktop();
    // This sets the opacity that getDesktopWindowStyleFlags() reads for the drop shadow, so it has
    // to come before addToDesktop().
    setBackgroundColour(getOwnerBackgroundColor());
    if (plainBorder) {
        setTitleBarHeight(0);
        setUsingNativeTitleBar(false);
        setTitleBarButtonsRequired(0, false);
    } else {
        setUsingNativeTitleBar(true);
        setTitleBarHeight(nativeTitleBarHeight);
        int buttons = 0;
        if (closeButton)
            buttons |= juce::DocumentWindow::closeButton;
        if (zoomButton && isResizable())
            buttons |= juce::DocumentWindow::maximiseButton;
        if (minimiseButton)
            buttons |= juce::DocumentWindow::minimiseButton;
        setTitleBarButtonsRequired(buttons, false);
    }
    refreshActiveWasFullScreen();
    updateMenuBar();
    addToDesktop(getDesktopWindowStyleFlags());
    adopt_peer();
    updateBackgroundColor();
    if (wasVisible)
        toFront(false);
    if (!plainBorder && !isFullScreen() && !floating && !zovcore_get_interface()->single_check())
        setProxyIcon();
    // The new native window starts without the state, so the request kept in the field is sent
    // again.
    if (reallyFullScreen)
        zov_ewmh::set_state(native_window(*this), zov_ewmh::state::fullscreen, true);
    if (inhibited)
        zov_peer_setinhibitosboundsconstraints(getPeer(), true);
    setVisible(wasVisible);
    // Must follow setVisible(), since applyAbove() does nothing for a hidden window.
    applyAbove();
    if (owner)
        object_method(owner, S("recreate_vis"));
}

void ZovTopLevelWindow::setName(const juce::String &name)
{
    g_zov_inside_titleset = true;
    juce::DocumentWindow::setName(name);
    g_zov_inside_titleset = false;
}

void ZovTopLevelWindow::lookAndFeelChanged()
{
    updateBackgroundColor();
    juce::DocumentWindow::lookAndFeelChanged();
}

void ZovTopLevelWindow::moved()
{
    juce::DocumentWindow::moved();
    // The window manager moves a new window as it frames it: only the
    // user's drag gives the slot back.
    if (cascadeSlot != 127 && isShowing() && zov_ewmh::pointer_button1_down())
        releaseCascadeSlot();
}

void ZovTopLevelWindow::resized()
{
    juce::DocumentWindow::resized();
    const bool full = isFullScreen();
    if (full != lastFullScreen) {
        // Stored before the call, because fullScreenChanged() can re-create the window and bring a
        // nested resized(); that one then finds no difference and does not report the change
        // twice.
        lastFullScreen = full;
        fullScreenChanged(full);
    }
}

void ZovTopLevelWindow::fullScreenChanged(bool entered)
{
    if (owner)
        object_method(owner, _sym_notify, _sym_nobox, S(entered ? "fullscreen_entered" : "fullscreen_exited"), wind,
                      nullptr);
    if (wind)
        object_attr_touch(&wind->ob, S("fullscreen"));
    updateBackgroundColor();
}

void ZovTopLevelWindow::broughtToFront()
{
    juce::DocumentWindow::broughtToFront();
    t_object *app = application_object();
    // Covers a window that was raised without the application having recorded it as active; if it
    // is recorded already, the update is not repeated.
    if (wind && app && object_attr_getobj(app, S("activewindow")) != &wind->ob)
        activeWindowStatusChanged();
}

void ZovTopLevelWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (!wind)
        return;
    const bool activeNow = isActiveWindow();
    wind->active = activeNow ? 1 : 0;
    t_object *target = wind->commandtarget;
    if (activeNow) {
        if (t_object *app = application_object()) {
            object_attr_setobj(app, S("activewindow"), &wind->ob);
            // A floating window leaves this attribute alone, so it goes on naming the ordinary
            // window that was last active.
            if (!floating)
                object_attr_setobj(app, S("activenonfloatingwindow"), &wind->ob);
        }
        if (target)
            object_method(target, S("activate"), reinterpret_cast<void *>(1));
        sysmenu_update();
    } else if (target) {
        object_method(target, S("activate"), reinterpret_cast<void *>(0));
    }
    updateBackgroundColor();
    repaint();
}

void ZovTopLevelWindow::closeButtonPressed()
{
    if (closeButton)
        jwind_close(wind);
}

void ZovTopLevelWindow::setFloating(bool on)
{
    // An unchanged value returns early, which spares the owner a needless re-creation with its two
    // messages.
    if (floating == on)
        return;
    floating = on;
    recreateDesktopWindow();
}

void ZovTopLevelWindow::setPlainBorder(bool on)
{
    if (plainBorder == on)
        return;
    plainBorder = on;
    recreateDesktopWindow();
}

void ZovTopLevelWindow::setHud(bool on)
{
    hud = on;
    recreateDesktopWindow();
}

void ZovTopLevelWindow::setZoomButton(bool on)
{
    zoomButton = on;
    recreateDesktopWindow();
}

void ZovTopLevelWindow::setCloseButton(bool on)
{
    closeButton = on;
    recreateDesktopWindow();
}

void ZovTopLevelWindow::setMinimiseButton(bool on)
{
    minimiseButton = on;
    recreateDesktopWindow();
}

void ZovTopLevelWindow::setRecreateDisabled(bool disabled)
{
    recreateDisabled = disabled;
    // Changes made while disabled are merged: setHud(), setZoomButton() and setCloseButton() in a
    // row end in a single re-creation here. Requests made while the window was off the desktop are
    // not among them.
    if (!disabled && recreatePending) {
        recreatePending = false;
        recreateDesktopWindow();
    }
}

// Floating and topmost windows stay above by the window manager's state:
// the toolkit's always-on-top would re-create the peer each time.
void ZovTopLevelWindow::applyAbove()
{
    // A hidden window is skipped; makeVisible() and recreateDesktopWindow() call this again once
    // it is shown. The two wishes are joined, so clearing topmost leaves a floating window above.
    if (isVisible())
        zov_ewmh::set_state(native_window(*this), zov_ewmh::state::above, floating || topmost);
}

void ZovTopLevelWindow::setTopmost(bool on)
{
    topmost = on;
    applyAbove();
}

void ZovTopLevelWindow::setReallyFullScreen(bool on)
{
    // The field holds the wish, while isFullScreen() reports the state actually found, so the two
    // may differ until the window manager has acted.
    reallyFullScreen = on;
    zov_ewmh::set_state(native_window(*this), zov_ewmh::state::fullscreen, on);
}

bool ZovTopLevelWindow::isFullScreen() const
{
    // Without a peer there is no state to read, so a window that is off the desktop counts as not
    // full screen even when full screen was asked for.
    if (!getPeer())
        return false;
    return kiosk(this) || zov_ewmh::has_state(native_window(*this), zov_ewmh::state::fullscreen);
}

void ZovTopLevelWindow::setZoomed(bool on)
{
    zov_ewmh::set_state(native_window(*this), zov_ewmh::state::maximized, on);
}

bool ZovTopLevelWindow::isZoomed() const
{
    return zov_ewmh::has_state(native_window(*this), zov_ewmh::state::maximized);
}

// With a 24 pixel menu bar the content (100, 124, 400, 300) gives the window (100, 100, 400, 324).
// An empty rectangle gives (0, -24, 0, 24), which other methods use to measure what surrounds the
// content.
juce::Rectangle<int> ZovTopLevelWindow::getBoundsForContentComponentBounds(juce::Rectangle<int> content) const
{
    // With the native title bar in use its height counts 0; the borders are 0.
    const int titleBar = isUsingNativeTitleBar() ? 0 : getTitleBarHeight();
    const auto *menu = getMenuBarComponent();
    const int menuBar = menu ? menu->getHeight() : 0;
    return {content.getX(), content.getY() - (titleBar + menuBar), content.getWidth(),
            std::max(0, titleBar + menuBar + content.getHeight())};
}

juce::Rectangle<int> ZovTopLevelWindow::getContentScreenBounds() const
{
    if (auto *content = getContentComponent()) {
        auto r = content->getBounds();
        // A component's bounds are relative to its parent, so the window's position is added only
        // when the window is that parent.
        if (content->getParentComponent() == this)
            r += getScreenPosition();
        return r;
    }
    return getScreenBounds();
}

void ZovTopLevelWindow::keepInsideWorkArea()
{
    juce::Desktop *desktop = zov_running_desktop();
    if (!desktop || isFullScreen() || kiosk(this))
        return;
    const juce::Rectangle<int> bounds = getBounds();
    const juce::Displays::Display *display = desktop->getDisplays().getDisplayForRect(bounds);
    if (!display)
        return;
    // The window's bounds leave out the native frame, so the frame is taken off the work area
    // instead. On a 1024 by 768 area with a 30 pixel top frame, a 400 by 300 window at 900, 600
    // moves to 624, 468.
    const juce::Rectangle<int> area = frame_border(getPeer()).subtractedFrom(display->userArea);
    const juce::Rectangle<int> inside = bounds.constrainedWithin(area);
    // An empty result means the frame leaves no room on the display; the window then stays where
    // it is.
    if (inside != bounds && !inside.isEmpty())
        setBounds(inside);
}

void ZovTopLevelWindow::makeVisible()
{
    // A place saved on a larger display, or a default wider than this one,
    // would open the window partly out of reach.
    if (!isVisible())
        keepInsideWorkArea();
    juce::Component *content = nullptr;
    if (owner)
        object_method(owner, S("getcomponent"), &content);
    // If the owner gives no component, the present content stays, unlike in updateComponent(),
    // which clears it.
    if (content) {
        // Sized to the area it is given, below the menu bar: sized to the
        // whole window first, its toolbars would lay out once for a height
        // the window never shows.
        content->setBounds(getContentComponentBorder().subtractedFrom(getLocalBounds()));
        setContentNonOwned(content, false);
    }
    refreshActiveWasFullScreen();
    setVisible(true);
    toFront(true);
    // The lock is read as the window is shown; a later change of the flag reaches this window the
    // next time makeVisible() runs.
    setBroughtToFrontOnMouseClick(!g_zov_activelock);
    applyAbove();
}

void ZovTopLevelWindow::makeInvisible()
{
    hiding = true;
    setVisible(false);
    // Comes after hiding, so that the check meets a window that is no longer visible.
    if (wind)
        jwind_checkactive(wind);
    clearContentComponent();
    releaseCascadeSlot();
    hiding = false;
}

void ZovTopLevelWindow::updateComponent()
{
    juce::Component *content = nullptr;
    if (owner)
        object_method(owner, S("getcomponent"), &content);
    if (content)
        setContentNonOwned(content, false);
    else
        clearContentComponent();
}

// Here no title bar marks an edited document: its title starts with "*".
void ZovTopLevelWindow::updateTitle()
{
    t_symbol *title = owner ? object_attr_getsym(owner, S("title")) : nullptr;
    const juce::String text = juce::String::fromUTF8(title && title->s_name ? title->s_name : "");
    // An edited "patch" is shown as "*patch"; with no owner or no title the text is empty, or just
    // the star.
    setName(dirty ? "*" + text : text);
    setProxyIcon();
}

void ZovTopLevelWindow::updateDirty()
{
    const bool now = owner && object_attr_getlong(owner, S("dirty")) != 0;
    // The early return leaves the title alone when the mark has not changed. The field starts
    // false, so the constructor's call sets the title again only for an owner that is already
    // modified.
    if (now == dirty)
        return;
    dirty = now;
    zov_peer_setdocumentedited(getPeer(), dirty);
    updateTitle();
}

void ZovTopLevelWindow::setProxyIcon()
{
    t_symbol *filepath = owner ? object_attr_getsym(owner, S("filepath")) : nullptr;
    if (!filepath || !filepath->s_name[0] || object_attr_getlong(owner, S("titleoverride")))
        return;
    char name[MAX_FILENAME_CHARS] = {};
    short folder = 0;
    // The folder and name serve only as a test that the path resolves to a file; the path handed
    // to the peer is the conformed one below.
    if (path_frompathname(filepath->s_name, &folder, name) != 0 || !name[0])
        return;
    char conformed[MAX_PATH_CHARS] = {};
    if (path_nameconform(filepath->s_name, conformed, pathstyle_slash, pathform_boot) != 0)
        return;
    if (auto *peer = getPeer()) {
        zov_peer_setrepresentedfile(peer, juce::File(juce::String::fromUTF8(conformed)));
        zov_peer_setdocumentedited(peer, dirty);
    }
}

juce::Colour ZovTopLevelWindow::getOwnerBackgroundColor() const
{
    juce::Colour colour = juce::Colours::white;
    t_object *o = owner_of_record();
    t_jrgba c{};
    if (o && object_attr_getjrgba(o, S("bgcolor"), &c) == 0)
        colour = colour_of(c);
    // Alpha is kept for windows without a title bar. During re-creation the window is off the
    // desktop and isFullScreen() answers false, so the stored wish stands in for it. Other windows
    // turn opaque unless the owner asks for transparency with a title bar.
    if (plainBorder || isFullScreen() || (!isOnDesktop() && reallyFullScreen))
        return colour;
    if (!o || !object_attr_getlong(o, S("enabletransparentbgwithtitlebar")))
        return colour.withAlpha(1.0f);
    return colour;
}

void ZovTopLevelWindow::updateBackgroundColor()
{
    const juce::Colour colour = getOwnerBackgroundColor();
    // Without semi-transparent windows (our X11 build draws none) every
    // window is opaque, whatever its colour: nothing to re-create for.
    const bool opaque = colour.isOpaque() || !juce::Desktop::canUseSemiTransparentWindows();
    // A change of opacity needs a new native window; a change of colour alone does not. The
    // recreating test stops the loop that would arise because recreateDesktopWindow() calls this
    // method itself.
    if (opaque == isOpaque() || recreating)
        setBackgroundColour(colour);
    else
        recreateDesktopWindow();
    // Fetched only now, since the re-creation above replaces the peer and an earlier pointer would
    // be stale.
    auto *peer = getPeer();
    if (!peer)
        return;
    const bool fullScreenLike = activeWasFullScreen || isFullScreen();
    t_object *app = application_object();
    const bool coloured = app && object_attr_getlong(app, S("colortitlebar"));
    // The title bar is coloured only when the application asks for it and the background is
    // opaque, and not while this window, or the active one as last noted, is full screen.
    if (colour.isOpaque() && coloured && !fullScreenLike) {
        juce::Colour title = juce::Colours::transparentBlack;
        jcolor_getjucecolor(S(isActiveWindow() ? "toolbar_background_active" : "toolbar_background_inactive"), title);
        zov_peer_settitlebarcolour(peer, title);
    } else {
        zov_peer_settitlebarcolour(peer, std::nullopt);
    }
}

void ZovTopLevelWindow::handleAsyncUpdate()
{
    updateBackgroundColor();
}

bool ZovTopLevelWindow::wantsMenu() const
{
    if (floating || plainBorder)
        return false;
    return wind && wind->userwantsmenu && !isKioskMode() && !isFullScreen();
}

void ZovTopLevelWindow::updateUserWantsMenu()
{
    // Acts only when the bar that is wanted and available differs from the one shown; the
    // re-creation then adds or removes it through updateMenuBar().
    if ((wantsMenu() && ZovMenuModel::getMainMenu()) != (getMenuBarComponent() != nullptr))
        recreateDesktopWindow();
}

// The bar is the window's, above its content: a bar that comes or goes
// moves the window's top edge, so the content keeps its place and size.
void ZovTopLevelWindow::updateMenuBar()
{
    auto *bar = ZovMenuModel::getMainMenu();
    const int before = getBoundsForContentComponentBounds({}).getHeight();
    setMenuBar(bar && wantsMenu() ? bar : nullptr);
    // If a 24 pixel bar appears, grown is 24: a window with its top at 100 and a height of 300
    // goes to 76 and 324, its bottom edge staying put. When the bar goes, grown is -24 and the
    // step is undone.
    const int grown = getBoundsForContentComponentBounds({}).getHeight() - before;
    if (grown != 0 && !getBounds().isEmpty() && !isFullScreen() && !isMinimised())
        setBounds(getBounds().withTop(getY() - grown));
}

void ZovTopLevelWindow::moveIfOffDisplay()
{
    auto *peer = getPeer();
    juce::Desktop *desktop = zov_running_desktop();
    if (!peer || !desktop)
        return;
    const juce::BorderSize<int> border = frame_border(peer);
    const juce::Rectangle<int> window = getScreenBounds();
    // The strip is the title bar, the part by which a user can drag the window; without a top
    // frame the whole window counts.
    const juce::Rectangle<int> strip(window.getX() - border.getLeft(), window.getY() - border.getTop(),
                                     window.getWidth() + border.getLeftAndRight(),
                                     border.getTop() != 0 ? border.getTop() : window.getHeight());
    juce::Rectangle<int> seen;
    bool any = false;
    for (const auto &d : desktop->getDisplays().displays) {
        const juce::Rectangle<int> part = strip.getIntersection(d.userArea);
        if (part.isEmpty())
            continue;
        // Parts on several displays are joined into one bounding rectangle, so a title bar that
        // spans two monitors is not taken for hidden.
        seen = any ? seen.getUnion(part) : part;
        any = true;
    }
    // A strip of 400 by 30 must show its full height of 30 and at least 50 of its width. With
    // nothing visible seen stays empty, so the window is brought back.
    if (seen.getHeight() < std::min(strip.getHeight(), 50) || seen.getWidth() < std::min(strip.getWidth(), 50)) {
        setTopLeftPosition(main_user_area().getTopLeft() + juce::Point<int>(100, 100));
        // Given back explicitly, because moved() frees the slot only while the mouse button is
        // down.
        releaseCascadeSlot();
    }
}

juce::Desktop *zov_running_desktop() noexcept
{
    return jgraphics_desktop_running() ? &juce::Desktop::getInstance() : nullptr;
}
