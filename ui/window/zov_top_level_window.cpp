#include "ui/window/zov_top_level_window.h"

#include "ui/menu/zov_menu_model.h"
#include "ui/window/ewmh.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Windows without a rectangle of their own cascade from the main display's
// top-left corner; a slot is given back when its window hides.
int s_cascade = 0;

t_object *application_object()
{
    return static_cast<t_object *>(gensym("zov")->s_thing);
}

uintptr_t native_window(const juce::Component &c)
{
    auto *peer = c.getPeer();
    return peer ? reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
}

} // namespace

ZovTopLevelWindow::ZovTopLevelWindow(t_jwind *window, t_object *o)
    : juce::DocumentWindow("", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false), wind(window),
      owner(o)
{
    constrainer.setSizeLimits(50, 50, 32768, 32768);
    setConstrainer(&constrainer);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(false);
    setResizable(true, false);

    long ac = 0;
    t_atom *av = nullptr;
    juce::Rectangle<int> bounds;
    if (owner && object_attr_getvalueof(owner, gensym("windowrect"), &ac, &av) == 0 && ac >= 4)
        bounds = juce::Rectangle<double>(atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                                         atom_getfloat(av + 3))
                     .toNearestInt();
    if (av)
        sysmem_freeptr(av);
    if (bounds.isEmpty()) {
        const auto *main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        const auto area = main ? main->userArea : juce::Rectangle<int>(0, 0, 1024, 768);
        const int step = 22 * (s_cascade++ % 10);
        bounds = {area.getX() + 40 + step, area.getY() + 60 + step, 400, 300};
    }
    setBounds(bounds);
    updateTitle();
    updateDirty();
    if (auto *bar = ZovMenuModel::getMainMenu())
        addKeyListener(bar->getCommandManager().getKeyMappings());
    updateMenuBar();
    addToDesktop(getDesktopWindowStyleFlags());
}

ZovTopLevelWindow::~ZovTopLevelWindow()
{
    cancelPendingUpdate();
    makeInvisible();
}

int ZovTopLevelWindow::getDesktopWindowStyleFlags() const
{
    int flags = juce::DocumentWindow::getDesktopWindowStyleFlags();
    flags &= ~(JWIND_STYLE_ZOOM | JWIND_STYLE_CLOSE | JWIND_STYLE_MINIMISE | juce::ComponentPeer::windowHasDropShadow);
    if (zoomButton)
        flags |= JWIND_STYLE_ZOOM;
    if (closeButton)
        flags |= JWIND_STYLE_CLOSE;
    if (minimiseButton)
        flags |= JWIND_STYLE_MINIMISE;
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

void ZovTopLevelWindow::closeButtonPressed()
{
    if (closeButton)
        jwind_close(wind);
}

void ZovTopLevelWindow::activeWindowStatusChanged()
{
    if (!wind)
        return;
    const bool activeNow = isActiveWindow();
    wind->active = activeNow ? 1 : 0;
    if (!activeNow)
        return;
    if (t_object *app = application_object()) {
        object_attr_setobj(app, gensym("activewindow"), &wind->ob);
        if (!floating)
            object_attr_setobj(app, gensym("activenonfloatingwindow"), &wind->ob);
    }
    // The menus now answer for this window.
    jm_update();
}

void ZovTopLevelWindow::setFloating(bool on)
{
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
    if (!disabled && recreatePending)
        recreateDesktopWindow();
}

void ZovTopLevelWindow::recreateDesktopWindow()
{
    if (recreateDisabled) {
        recreatePending = true;
        return;
    }
    recreatePending = false;
    const bool wasVisible = isVisible();
    if (owner && wasVisible)
        object_method(owner, gensym("recreate_invis"));
    addToDesktop(getDesktopWindowStyleFlags());
    updateMenuBar();
    if (wasVisible) {
        setVisible(true);
        toFront(false);
    }
    applyAbove();
    if (owner && wasVisible)
        object_method(owner, gensym("recreate_vis"));
}

// Floating and topmost windows stay above by the window manager's state:
// the toolkit's always-on-top would re-create the peer each time.
void ZovTopLevelWindow::applyAbove()
{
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
    reallyFullScreen = on;
    zov_ewmh::set_state(native_window(*this), zov_ewmh::state::fullscreen, on);
}

bool ZovTopLevelWindow::isFullScreen() const
{
    return zov_ewmh::has_state(native_window(*this), zov_ewmh::state::fullscreen);
}

void ZovTopLevelWindow::setZoomed(bool on)
{
    zov_ewmh::set_state(native_window(*this), zov_ewmh::state::maximized, on);
}

bool ZovTopLevelWindow::isZoomed() const
{
    return zov_ewmh::has_state(native_window(*this), zov_ewmh::state::maximized);
}

juce::Rectangle<int> ZovTopLevelWindow::getBoundsForContentComponentBounds(juce::Rectangle<int> content) const
{
    // The native title bar belongs to the frame; only our own border and
    // title bar (none with a native one) surround the content.
    const auto border = const_cast<ZovTopLevelWindow *>(this)->getContentComponentBorder();
    return border.addedTo(content);
}

juce::Rectangle<int> ZovTopLevelWindow::getContentScreenBounds() const
{
    if (auto *content = getContentComponent()) {
        auto r = content->getBounds();
        if (content->getParentComponent() == this)
            r += getScreenPosition();
        return r;
    }
    return getScreenBounds();
}

void ZovTopLevelWindow::makeVisible()
{
    juce::Component *content = nullptr;
    if (owner)
        object_method(owner, gensym("getcomponent"), &content);
    if (content)
        setContentNonOwned(content, false);
    setVisible(true);
    toFront(true);
    applyAbove();
}

void ZovTopLevelWindow::makeInvisible()
{
    setVisible(false);
    if (t_object *app = application_object()) {
        if (object_attr_getobj(app, gensym("activewindow")) == &wind->ob)
            object_attr_setobj(app, gensym("activewindow"), nullptr);
        if (object_attr_getobj(app, gensym("activenonfloatingwindow")) == &wind->ob)
            object_attr_setobj(app, gensym("activenonfloatingwindow"), nullptr);
    }
    clearContentComponent();
    if (s_cascade > 0)
        --s_cascade;
}

void ZovTopLevelWindow::updateComponent()
{
    juce::Component *content = nullptr;
    if (owner)
        object_method(owner, gensym("getcomponent"), &content);
    if (content)
        setContentNonOwned(content, false);
    else
        clearContentComponent();
}

void ZovTopLevelWindow::updateTitle()
{
    t_symbol *title = owner ? object_attr_getsym(owner, gensym("title")) : nullptr;
    setName(juce::String::fromUTF8(title && title->s_name ? title->s_name : ""));
}

void ZovTopLevelWindow::updateDirty()
{
    dirty = owner && object_attr_getlong(owner, gensym("dirty")) != 0;
}

void ZovTopLevelWindow::updateBackgroundColor()
{
    triggerAsyncUpdate();
}

void ZovTopLevelWindow::handleAsyncUpdate()
{
    repaint();
}

bool ZovTopLevelWindow::wantsMenu() const
{
    if (floating || plainBorder)
        return false;
    return wind && wind->userwantsmenu && !isKioskMode() && !isFullScreen();
}

void ZovTopLevelWindow::updateUserWantsMenu()
{
    if ((wantsMenu() && ZovMenuModel::getMainMenu()) != (getMenuBarComponent() != nullptr))
        recreateDesktopWindow();
}

void ZovTopLevelWindow::updateMenuBar()
{
    auto *bar = ZovMenuModel::getMainMenu();
    setMenuBar(bar && wantsMenu() ? bar : nullptr);
}

void ZovTopLevelWindow::moveIfOffDisplay()
{
    const auto &displays = juce::Desktop::getInstance().getDisplays();
    const auto bounds = getScreenBounds();
    for (const auto &d : displays.displays)
        if (d.totalArea.intersects(bounds))
            return;
    if (const auto *main = displays.getPrimaryDisplay())
        setTopLeftPosition(main->userArea.getTopLeft() + juce::Point<int>(40, 60));
}

juce::Desktop *zov_running_desktop() noexcept
{
    return juce::MessageManager::getInstanceWithoutCreating() ? &juce::Desktop::getInstance() : nullptr;
}
