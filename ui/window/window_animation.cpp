// The frame's window animation: when toolbars, the toolbar mode or the
// drawer change what surrounds the patcher area, the window grows or
// shrinks around it so that the patcher stays where it is on screen; when
// the window cannot change (full screen, a fixed aspect, no room on the
// display) the patcher area itself slides inside the window.
#include "ui/window/patcher_frame_component.h"

#include "ui/patcherview/component/patcher_component.h"
#include "ui/window/zov_top_level_window.h"

#include "zov/attr.h"
#include "zov/symbol.h"

#include <algorithm>

namespace {

constexpr int kWindowAnimationMs = 200;
// A drawer with less room than this beside the window opens inside it.
constexpr int kLeastDrawerRoom = 290;
// What the drawer leaves free at the display's edge.
constexpr int kDrawerMargin = 10;

juce::ComponentAnimator *animator()
{
    juce::Desktop *desktop = zov_running_desktop();
    return desktop ? &desktop->getAnimator() : nullptr;
}

// The usable area of the display that holds the rectangle, less the window
// decorations; empty without a display.
juce::Rectangle<int> monitor_area(const juce::Component &frame)
{
    juce::Desktop *desktop = zov_running_desktop();
    const juce::Displays::Display *display =
        desktop ? desktop->getDisplays().getDisplayForRect(frame.getScreenBounds()) : nullptr;
    if (!display)
        return {};
    juce::Rectangle<int> area = display->userArea;
    if (juce::ComponentPeer *peer = frame.getPeer())
        if (const auto border = peer->getFrameSizeIfPresent())
            area = border->subtractedFrom(area);
    return area;
}

bool full_screen(const juce::Component &frame)
{
    if (auto *window = frame.findParentComponentOfClass<ZovTopLevelWindow>())
        return window->isFullScreen();
    juce::ComponentPeer *peer = frame.getPeer();
    return peer && peer->isFullScreen();
}

// A view without an aspect command leaves the window free.
bool fixed_aspect(t_object *view)
{
    t_symbol *aspect = view ? object_attr_getsym(view, gensym("aspectcmd")) : nullptr;
    return aspect && aspect->s_name[0] && aspect != gensym("aspect_none");
}

} // namespace

void PatcherFrameComponent::updateWindowBounds()
{
    juce::Component *top = getTopLevelComponent();
    juce::Component *content = getContent();
    juce::ComponentAnimator *a = animator();
    if (!content || !a) {
        // Nothing to animate: the change shows at once.
        if (!drawerOpen && drawer) {
            drawerDivider->setVisible(false);
            drawer->setVisible(false);
        }
        animatedToolbar = nullptr;
        toolbarModeChanged = false;
        layout(0);
        return;
    }
    int W = drawer ? drawer->getStoredWidth() : 0;
    const juce::Rectangle<int> area = monitor_area(*this);
    const juce::Rectangle<int> frameScreen = getScreenBounds();
    const bool drawerAnimated = drawer && animatedToolbar == drawer.get();
    const int leftLimit = drawerAnimated ? frameScreen.getX() : area.getX();
    const int available = drawerAnimated ? std::max(0, area.getRight() - frameScreen.getX()) : area.getWidth();

    contentAnimating = false;
    if (fixed_aspect(ownerView) || full_screen(*this)) {
        animateInside = true;
    } else if (drawerOpen && drawerAnimated && !area.isEmpty()) {
        const int room = leftLimit + available - frameScreen.getRight();
        if (room - kDrawerMargin < W) {
            if (room < kLeastDrawerRoom) {
                animateInside = true;
            } else {
                W = room - kDrawerMargin;
                drawer->setSize(W, drawer->getHeight());
            }
        }
    }
    contentScreenRect = content->getScreenBounds();
    if (animateInside && drawerOpen && drawerAnimated)
        drawer->setSize(0, drawer->getHeight()); // it grows from nothing as the patcher area gives way

    juce::Rectangle<int> target = getBoundsForPatcherComponentBounds(contentScreenRect);
    if (!area.isEmpty()) {
        const juce::Point<int> before = target.getPosition();
        if (target.getWidth() > available) {
            target.setWidth(available);
            if (drawerAnimated && !animateInside) {
                animateInside = true;
                if (drawerOpen)
                    drawer->setSize(0, drawer->getHeight());
            }
        }
        target.setHeight(std::min(target.getHeight(), area.getHeight()));
        target.setPosition(std::max(target.getX(), leftLimit), std::max(target.getY(), area.getY()));
        if (target.getRight() > leftLimit + available)
            target.setX(leftLimit + available - target.getWidth());
        if (target.getBottom() > area.getBottom())
            target.setY(area.getBottom() - target.getHeight());
        contentScreenRect += target.getPosition() - before;
    }

    juce::Component *animated = nullptr;
    juce::Rectangle<int> destination;
    if (animateInside) {
        destination = content->getBounds();
        const int drawerWidth = drawer ? drawer->getWidth() : 0;
        const int divider = drawerDivider ? drawerDivider->getWidth() : 0;
        // Opening, the patcher area gives up the divider too, so that the drawer reaches its width.
        destination.setWidth(std::max(0, drawerOpen ? destination.getWidth() + drawerWidth - W - divider
                                                    : destination.getWidth() + divider + drawerWidth));
        contentAnimating = true;
        animated = content;
    } else {
        windowAnimating = true;
        destination = target;
        if (auto *window = dynamic_cast<ZovTopLevelWindow *>(top))
            destination = window->getBoundsForContentComponentBounds(target);
        else if (juce::Component *parent = top->getParentComponent())
            destination = parent->getLocalArea(nullptr, destination);
        animated = top;
    }
    // Constant speed: the patcher must not seem to drift.
    a->animateComponent(animated, destination, 1.0f, kWindowAnimationMs, false, 1.0, 1.0);
}

void PatcherFrameComponent::cancelCurrentWindowAnimation()
{
    juce::Component *target = windowAnimating ? getTopLevelComponent() : contentAnimating ? getContent() : nullptr;
    juce::ComponentAnimator *a = animator();
    if (!target || !a)
        return;
    a->cancelAnimation(target, true);
    // The animator only posts its change message: finish now.
    a->sendSynchronousChangeMessage();
}

void PatcherFrameComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    juce::ComponentAnimator *a = animator();
    if ((!windowAnimating && !contentAnimating) || !a)
        return;
    juce::Component *patcher = patcherComponent.getComponent();
    if (a->isAnimating(getTopLevelComponent()) || (patcher && a->isAnimating(patcher)) ||
        (tabs.getComponent() && a->isAnimating(tabs.getComponent())))
        return;
    windowAnimating = contentAnimating = toolbarModeChanged = false;
    animatedToolbar = nullptr;
    if (!drawerOpen && drawer) {
        drawerDivider->setVisible(false);
        drawer->setVisible(false);
    }
    layout(0);

    auto *p = dynamic_cast<PatcherComponent *>(patcher);
    juce::Viewport *viewport = p ? p->getViewport() : nullptr;
    if (!viewport)
        return;
    if (!drawerOpen) {
        // Back to where the patcher was before the drawer made room, unless the user scrolled since.
        if (viewPositionSaved && viewport->getViewPosition() == viewPositionAfterScroll) {
            viewport->setViewPosition(savedViewPosition);
            p->doUpdateBounds(false, true);
        }
        viewPositionSaved = false;
    } else if (animateInside) {
        savedViewPosition = viewport->getViewPosition();
        p->scrollSelectedObjectsIntoView(false);
        viewPositionAfterScroll = viewport->getViewPosition();
        viewPositionSaved = true;
    }
}

void PatcherFrameComponent::keepContentOnScreen()
{
    juce::Component *content = getContent();
    if (!content)
        return;
    const juce::Point<int> d = content->getScreenPosition() - contentScreenRect.getPosition();
    const juce::Rectangle<int> fc = focusContainer->getBounds();
    focusContainer->setBounds(-d.x, -d.y, fc.getWidth() + d.x, fc.getHeight() + d.y);
}
