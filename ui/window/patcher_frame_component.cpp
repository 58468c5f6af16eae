/*
 * Arranges a patcher view in its window: toolbars at the four edges, sliding bars in containers
 * between them, a drawer at the right, and the patcher area or its tabs in what remains. Showing
 * or hiding a bar changes its container and then calls layout, which measures the bars and places
 * them around the content rectangle. Changes of toolbar mode and of the drawer go on to
 * updateWindowBounds, with toolbarModeChanged and animatedToolbar telling layout what is moving.
 * The bounds conversions add up the same measures as layout, so these sums must stay in step.
 */
#include "ui/window/patcher_frame_component.h"

#include "graphics/formatpalette/formatpalette.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/items/topbarextension.h"
#include "ui/window/ewmh.h"
#include "ui/window/zov_top_level_window.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "zov/attr.h"
#include "zov/console.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <utility>

namespace {

// Slides of the bars, in milliseconds.
constexpr int kFindSlide = 150;
constexpr int kBarSlide = 250;

using Container = PatcherFrameBarContainerComponent;
using Edge = Container::Edge;
using Mode = Container::Mode;

t_symbol *S(const char *name)
{
    return gensym(name);
}

// A missing container, or one that shows no bar, takes no height; otherwise the container's
// present height counts.
int height_if_shown(const Container *c)
{
    return c && c->showsBar() ? c->getHeight() : 0;
}

} // namespace

// The order matters: a container takes plain pointers to its neighbours, so those must exist
// before it. The toolbars come first, then the side containers, then the chain downwards from
// format palette to find bar, message bar and transport. A null view is accepted and leaves the
// frame without content.
PatcherFrameComponent::PatcherFrameComponent(t_object *view) : ownerView(view)
{
    setWantsKeyboardFocus(false);
    focusContainer = std::make_unique<PatcherFrameComponentFocusContainer>(*this);
    addAndMakeVisible(*focusContainer);
    juce::Component *c = nullptr;
    if (view)
        object_method(view, S("patchercomponent"), &c);
    patcherComponent = c;
    if (c)
        focusContainer->addAndMakeVisible(c);
    // The toolbars do not exist yet. The call gets by without them because the frame has no parent
    // window at this point, so layout is not reached, and false keeps updateWindowBounds out.
    setToolbarMode(view && object_attr_getlong(view, S("toolbarvisible")) ? 2 : 0, false);

    using P = PatcherToolbarComponent;
    for (auto [slot, position] : {std::pair{&bottomToolbar, P::bottom}, std::pair{&topToolbar, P::top},
                                  std::pair{&leftToolbar, P::left}, std::pair{&rightToolbar, P::right}}) {
        *slot = std::make_unique<PatcherToolbarComponent>(position, this);
        focusContainer->addChildComponent(slot->get());
    }
    saveByName = std::make_unique<SaveByNameComponent>(*this);
    infoBar = std::make_unique<PatcherFrameInfoComponent>(*this);

    // Each container follows its neighbours: the edge towards a neighbour
    // moves with it or is resized to it.
    auto n = [](juce::Component *c, Mode m) { return Container::Neighbour{c, m}; };
    const Container::Neighbour none{};
    // The neighbours are given in the order top, left, bottom, right. The left container moves
    // with the left toolbar beside it, while the top and bottom toolbars change its height.
    leftContainer = std::make_unique<Container>(nullptr, Edge::left, n(topToolbar.get(), Mode::resize),
                                                n(leftToolbar.get(), Mode::move),
                                                n(bottomToolbar.get(), Mode::resize), none);
    rightContainer = std::make_unique<Container>(nullptr, Edge::right, n(topToolbar.get(), Mode::resize), none,
                                                 n(bottomToolbar.get(), Mode::resize),
                                                 n(rightToolbar.get(), Mode::move));
    formatPaletteContainer = std::make_unique<Container>(nullptr, Edge::top, n(topToolbar.get(), Mode::move),
                                                         n(leftContainer.get(), Mode::resize), none,
                                                         n(rightContainer.get(), Mode::resize));
    findComponent = std::make_unique<FindComponent>(true);
    findContainer = std::make_unique<Container>(findComponent.get(), Edge::top,
                                                n(formatPaletteContainer.get(), Mode::move),
                                                n(leftContainer.get(), Mode::resize), none,
                                                n(rightContainer.get(), Mode::resize));
    messageBarOwner = std::make_unique<MessageBarComponent>();
    messageBar = messageBarOwner.get();
    messageBar->setSize(0, MessageBarComponent::barHeight);
    messageBar->addListener(this);
    messageContainer = std::make_unique<Container>(messageBar, Edge::top, n(findContainer.get(), Mode::move),
                                                   n(leftContainer.get(), Mode::resize), none,
                                                   n(rightContainer.get(), Mode::resize));
    transportContainer = std::make_unique<Container>(nullptr, Edge::top, n(messageContainer.get(), Mode::move),
                                                     n(leftContainer.get(), Mode::resize), none,
                                                     n(rightContainer.get(), Mode::resize));
    clueBar = std::make_unique<BarComponent>("clue", 0, 30);
    bottomContainer = std::make_unique<Container>(clueBar.get(), Edge::bottom, none,
                                                  n(leftContainer.get(), Mode::resize),
                                                  n(bottomToolbar.get(), Mode::move),
                                                  n(rightContainer.get(), Mode::resize));

    // A toolbar without items stays hidden, and toolbarSpace then reserves nothing for it.
    for (PatcherToolbarComponent *toolbar : {bottomToolbar.get(), topToolbar.get(), leftToolbar.get(), rightToolbar.get()})
        toolbar->setVisible(toolbar->getNumItems() > 0);
    for (Container *c : {transportContainer.get(), messageContainer.get(), findContainer.get(),
                         formatPaletteContainer.get(), bottomContainer.get(), rightContainer.get(),
                         leftContainer.get()})
        focusContainer->addAndMakeVisible(c);

    // The toolbars cover the containers that slide under them.
    topToolbar->toBehind(bottomToolbar.get());
    leftToolbar->toBehind(topToolbar.get());
    rightToolbar->toBehind(topToolbar.get());
    // toBehind puts a component directly behind the other one, so a later call in this loop lands
    // in front of the earlier ones. The format palette therefore lies over the find bar, that over
    // the message bar, and that over the transport.
    for (Container *c : {transportContainer.get(), messageContainer.get(), findContainer.get(),
                         formatPaletteContainer.get(), rightContainer.get(), bottomContainer.get()})
        c->toBehind(rightToolbar.get());
    leftContainer->toBehind(leftToolbar.get());
    findComponent->setVisible(false);
    messageBar->setVisible(false);

    bottomToolbar->addProgressBar();
    // Lets componentMovedOrResized run the layout again when the patcher component is resized from
    // elsewhere.
    if (c)
        c->addComponentListener(this);
    if (juce::Desktop *desktop = zov_running_desktop())
        desktop->getAnimator().addChangeListener(this);
}

// Takes the frame out of the lists it has joined before its members go, as later callbacks would
// reach a dead object. The patcher component is detached but left alive, while the tabs and the
// browser controller belong to the frame and are destroyed here.
PatcherFrameComponent::~PatcherFrameComponent()
{
    // The field is emptied before the call, so code that runs during the close no longer finds the
    // palette.
    if (t_object *palette = std::exchange(formatPaletteObject, nullptr))
        object_method(palette, S("close"));
    if (juce::Desktop *desktop = zov_running_desktop())
        desktop->getAnimator().removeChangeListener(this);
    messageBar->removeListener(this);
    // The view deletes its patcher component itself.
    if (juce::Component *c = patcherComponent.getComponent()) {
        c->removeComponentListener(this);
        if (c->getParentComponent())
            c->getParentComponent()->removeChildComponent(c);
    }
    if (juce::Component *t = tabs.getComponent()) {
        t->removeComponentListener(this);
        delete t;
    }
    if (t_object *controller = std::exchange(browserControllerObject, nullptr))
        object_free(controller);
}

// The tabs go before the patcher component. Both are watched through pointers that turn null when
// the component is deleted, so callers must be ready for a null result.
juce::Component *PatcherFrameComponent::getContent() const noexcept
{
    if (juce::Component *t = tabs.getComponent())
        return t;
    return patcherComponent.getComponent();
}

PatcherToolbarComponent *PatcherFrameComponent::getToolbar(PatcherToolbarComponent::Position p) const noexcept
{
    switch (p) {
    case PatcherToolbarComponent::bottom: return bottomToolbar.get();
    case PatcherToolbarComponent::top: return topToolbar.get();
    case PatcherToolbarComponent::left: return leftToolbar.get();
    case PatcherToolbarComponent::right: return rightToolbar.get();
    }
    return nullptr;
}

// The kiosk component may be the frame itself or something that contains it, such as its window.
bool PatcherFrameComponent::inKiosk() const
{
    juce::Desktop *desktop = zov_running_desktop();
    juce::Component *k = desktop ? desktop->getKioskModeComponent() : nullptr;
    return k && (k == this || k->isParentOf(this));
}

// The window manager resizes the window while it holds the press on its
// frame: the button is down and none of our own components has it.
bool PatcherFrameComponent::userResizingWithCommand() const
{
    juce::Desktop *desktop = zov_running_desktop();
    return desktop && getPeer() && desktop->getNumDraggingMouseSources() == 0 &&
           zov_ewmh::pointer_button1_down_with_control();
}

// The room a toolbar takes from the patcher area, which is not the same as its size: one that
// merely slides over the area takes none. For an unpinned toolbar 30 thick that is 30 in mode 1
// and 0 in mode 2.
int PatcherFrameComponent::toolbarSpace(const PatcherToolbarComponent *toolbar) const
{
    if (!toolbar || !toolbar->isVisible() || kioskState)
        return 0;
    const auto p = toolbar->getPosition();
    const bool upright = p == PatcherToolbarComponent::left || p == PatcherToolbarComponent::right;
    // A toolbar whose orientation does not agree with its side reserves nothing.
    if (upright != toolbar->isVertical())
        return 0;
    const int thickness = toolbar->getThickness();
    // While the window is animated the moving toolbars count in full whatever their mode or pin,
    // so that the sums describe the frame with them in place.
    if (windowAnimating && (toolbarModeChanged || toolbar == animatedToolbar.getComponent()))
        return thickness;
    switch (toolbarMode) {
    case 1: return thickness;
    case 2: return toolbar->isPinned() ? thickness : 0;
    default: return 0;
    }
}

int PatcherFrameComponent::getHeightOfTopBarsThatCurrentlyConsumePatcherSpace() const
{
    // With toolbars taking room, an unpinned top toolbar slides over the
    // format palette and the find bar.
    const bool overlaid = toolbarMode != 0 && !topToolbar->isPinned();
    // With a palette of 40, a find bar of 30 and a message bar of 25, the result is 95, but 25
    // when an unpinned top toolbar overlays the first two.
    return (overlaid ? 0 : height_if_shown(formatPaletteContainer.get()) + height_if_shown(findContainer.get())) +
           height_if_shown(messageContainer.get()) + height_if_shown(transportContainer.get());
}

int PatcherFrameComponent::getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace() const
{
    if (!leftContainer->showsBar())
        return 0;
    // Counts what can be seen of the container: the part inside the frame, less what the left
    // toolbar covers. A container from -100 to 100 beside a toolbar from 0 to 40 of the same
    // height leaves 60, and a divider of 3 makes it 63.
    juce::RectangleList<int> inside(leftContainer->getBounds().getIntersection(getLocalBounds()));
    inside.subtract(leftToolbar->getBounds());
    return inside.getBounds().getWidth() + (leftDivider ? leftDivider->getWidth() : 0);
}

// The right bar counts at the container's full width; unlike on the left, nothing is taken off for
// a part that is covered or outside the frame.
int PatcherFrameComponent::rightBar() const
{
    return rightContainer->showsBar() ? rightContainer->getWidth() : 0;
}

int PatcherFrameComponent::bottomBar() const
{
    return bottomContainer->showsBar() ? bottomContainer->getHeight() : 0;
}

void PatcherFrameComponent::setFindVisible(bool show, bool selectAllVisible)
{
    findVisible = show;
    if (!show) {
        // The bar stays in its container while it slides out.
        findComponent->activateFind(false);
        findContainer->animateBar(false, kFindSlide);
        layout(0);
        return;
    }
    if (findIsInitial) {
        findIsInitial = false;
        // A fresh bar for the first show; what the view gave the first one carries over.
        auto fresh = std::make_unique<FindComponent>(true);
        fresh->setFindMaster(findComponent->getFindMaster());
        fresh->setFindText(findComponent->getFindText());
        fresh->setFindFlags(findComponent->getFindFlags());
        // The container has to let go of the old bar first, because the move assignment below
        // deletes it.
        findContainer->setBarComponent(nullptr);
        findComponent = std::move(fresh);
        findContainer->setBarComponent(findComponent.get());
    }
    findSelectAllVisible = selectAllVisible;
    findComponent->setSelectAllVisible(selectAllVisible);
    findComponent->setVisible(true);
    findComponent->activateFind(true);
    findContainer->animateBar(true, kFindSlide);
    layout(0);
}

// Serves both the format palette and the transport. The object and component come by reference, so
// the caller's own fields are filled and emptied here. An object that is already there is used
// again and make is not called.
void PatcherFrameComponent::setObjectBarVisible(bool show, t_object *(*make)(t_object *), t_object *&object,
                                                juce::Component::SafePointer<juce::Component> &component,
                                                Container &container)
{
    if (show) {
        if (!object && make)
            object = make(getActivePatcherview());
        juce::Component *c = nullptr;
        // The object is asked for its component only if it has the method; otherwise c stays null
        // and the container keeps the bar it had.
        if (object && zgetfn(object, S("getcomponent")))
            object_method(object, S("getcomponent"), &c);
        if (c) {
            component = c;
            container.setBarComponent(c);
        }
    } else {
        // The container and the component pointer are cleared before the object is told to close,
        // so neither still refers to the component if closing deletes it.
        container.setBarComponent(nullptr);
        component = nullptr;
        if (t_object *o = std::exchange(object, nullptr))
            object_method(o, S("close"));
    }
    container.animateBar(show, kBarSlide);
    layout(0);
}

void PatcherFrameComponent::setFormatPaletteVisible(bool show)
{
    formatPaletteVisible = show;
    setObjectBarVisible(show, formatpalette_createview, formatPaletteObject, formatPaletteComponent,
                        *formatPaletteContainer);
}

void PatcherFrameComponent::setTransportBarVisible(bool show)
{
    setObjectBarVisible(show, topbarextension_createview, transportObject, transportComponent, *transportContainer);
}

// Needs a live component as well as an open container, so it turns false when the component is
// deleted from elsewhere.
bool PatcherFrameComponent::isTransportBarVisible() const noexcept
{
    return transportComponent && transportContainer->showsBar();
}

t_object *PatcherFrameComponent::browserController() const
{
    // Made once there is such a class; without one the browser bar keeps its own width.
    static t_symbol *const name = gensym("patcherbrowsercontroller");
    // The class is looked up again at each call until the controller has been made, so a class
    // registered later is still picked up. Callers must allow for null until then.
    if (!browserControllerObject && class_findbyname(_sym_nobox, name)) {
        t_atom a;
        atom_setobj(&a, getActivePatcherview());
        browserControllerObject = static_cast<t_object *>(object_new_typed(_sym_nobox, name, 1, &a));
    }
    return browserControllerObject;
}

// The divider is made at the first opening and kept from then on, while the bar itself is
// destroyed at each closing and made again with the remembered width.
void PatcherFrameComponent::setBrowserBarVisible(bool show)
{
    browserBarVisible = show;
    if (show) {
        if (!leftDivider) {
            leftDivider = std::make_unique<DividerComponent>(leftContainer.get(), this, DividerComponent::widensRight,
                                                             100);
            leftDivider->setSize(3, 0);
            leftDivider->setWantsKeyboardFocus(false);
            leftDivider->setMouseClickGrabsKeyboardFocus(false);
            focusContainer->addAndMakeVisible(*leftDivider);
            leftDivider->toFront(false);
        }
        if (!browserBar) {
            browserBar = std::make_unique<BarComponent>("browser", browserBarWidth, 0);
            leftContainer->setBarComponent(browserBar.get());
        }
        if (t_object *controller = browserController()) {
            // The controller may write another width through this pointer. A controller that
            // leaves it alone keeps the remembered one.
            int width = browserBarWidth;
            object_method(controller, S("browserbaropened"), getActivePatcherview(), &width);
            if (width != browserBarWidth) {
                browserBarWidth = width;
                browserBar->setSize(browserBarWidth, browserBar->getHeight());
                leftContainer->setBarComponent(browserBar.get());
            }
        }
        browserBar->setVisible(true);
        leftContainer->setVisible(true);
    } else if (browserBar) {
        // The width is saved before the bar is destroyed, so the next opening starts from it. The
        // container is emptied before the reset for the same reason as with the find bar.
        browserBarWidth = browserBar->getWidth();
        leftContainer->setBarComponent(nullptr);
        if (t_object *controller = browserController())
            object_method(controller, S("browserbarclosed"), getActivePatcherview());
        browserBar.reset();
    }
    // An open browser bar keeps the left toolbar out.
    leftToolbar->setHeldOpen(show);
    leftContainer->animateBar(show, kBarSlide);
    layout(0);
}

void PatcherFrameComponent::setClueBarVisible(bool show)
{
    if (show) {
        // The bar made by the constructor is replaced at the first show; the container gives it up
        // before it is deleted.
        if (clueIsInitial) {
            clueIsInitial = false;
            bottomContainer->setBarComponent(nullptr);
            clueBar.reset();
        }
        if (!clueBar) {
            clueBar = std::make_unique<BarComponent>("clue", 0, 30);
            bottomContainer->setBarComponent(clueBar.get());
        }
        infoBar->setParent(clueBar.get(), false);
    } else {
        bottomContainer->setBarComponent(nullptr);
        // The info bar moves back to the frame before the clue bar that held it is destroyed.
        infoBar->setParent(this, true);
        clueBar.reset();
    }
    bottomContainer->animateBar(show, kBarSlide);
    layout(0);
}

bool PatcherFrameComponent::isClueBarVisible() const noexcept
{
    return clueBar && bottomContainer->showsBar();
}

void PatcherFrameComponent::showSaveByName(t_object *owner)
{
    saveByName->setOwner(owner);
    saveByName->activate(true);
}

// The border is kept because resized calls sizeClickScreen again and needs it. A screen that is
// already there is replaced.
void PatcherFrameComponent::addClickScreen(t_object *object, juce::BorderSize<int> border)
{
    clickScreenBorder = border;
    clickScreen = std::make_unique<PatcherFrameClickScreenComponent>(*this, object);
    sizeClickScreen();
    addAndMakeVisible(*clickScreen);
    clickScreen->setAlwaysOnTop(true);
}

void PatcherFrameComponent::removeClickScreen()
{
    clickScreen.reset();
}

void PatcherFrameComponent::sizeClickScreen()
{
    if (!clickScreen)
        return;
    const juce::BorderSize<int> &b = clickScreenBorder;
    // The border's sides work as yes or no, not as thicknesses: a left border of 1 or of 20 both
    // leave the full width of the left toolbar uncovered.
    const int left = b.getLeft() ? leftToolbar->getWidth() : 0;
    const int top = b.getTop() ? topToolbar->getHeight() : 0;
    const int right = b.getRight() ? rightToolbar->getWidth() : 0;
    const int bottom = b.getBottom() ? bottomToolbar->getHeight() : 0;
    const int bars = height_if_shown(findContainer.get()) + height_if_shown(messageContainer.get()) +
                     height_if_shown(formatPaletteContainer.get());
    clickScreen->setBounds(left, top + bars, std::max(0, getWidth() - left - right),
                           std::max(0, getHeight() - top - bars - bottom));
}

// Works from the outside in: it takes the toolbars, bars and drawer off the frame's size to find
// the content rectangle, then places the bars relative to that. A drawerWidth of 0 means keep the
// drawer as it is, and another value sets it.
void PatcherFrameComponent::layout(int drawerWidth)
{
    ++layoutCount;
    // A drag may ask for less than nothing: no drawer at all, so that the
    // patcher area does not overrun the frame.
    int DW = std::max(0, drawerWidth);
    if (drawer) {
        // layout (-20) makes the drawer 0 wide, while layout (0) with a drawer of 300 reads back
        // 300.
        if (drawerWidth != 0)
            drawer->setSize(DW, drawer->getHeight());
        else
            DW = drawer->getWidth();
    }
    const bool drawerShows = drawer && drawerOpen;
    const int DV = drawerDivider ? drawerDivider->getWidth() : 0;
    focusContainer->setBounds(getLocalBounds());
    // Must be refreshed before the toolbar spaces are asked for, since toolbarSpace gives 0 in
    // kiosk mode and reads this field.
    kioskState = inKiosk();
    const int T = topToolbarSpace(), Bt = bottomToolbarSpace();
    int L = leftToolbarSpace(), R = rightToolbarSpace();
    const int TB = getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    const int LB = getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace();
    const int RB = rightBar(), BB = bottomBar();

    juce::Component *const current = getContent();
    // AW is the patcher area together with its left and right bars. A frame of 1000 with L = 40, R
    // = 0, a drawer of 300 and a divider of 3 leaves 657.
    int AW = getWidth() - L - R - (drawerShows ? DW + DV : 0);
    int H = getHeight() - (BB + TB + Bt + T);
    // Resizing the window with the command key held gives the change to the drawer.
    const bool commandResize = !windowAnimating && drawerShows && userResizingWithCommand();
    if (windowAnimating || contentAnimating || commandResize) {
        // The window or the patcher area is moving, or the drawer takes the
        // change: the patcher area holds its width (and, while the window
        // moves, its height).
        const int currentWidth = current ? current->getWidth() : 0;
        // The bars are added back because the content rectangle below takes them off again, which
        // leaves the present width unchanged.
        AW = currentWidth + LB + RB;
        if (windowAnimating) {
            H = current ? current->getHeight() : 0;
            if (drawerShows) {
                // With the content and drawer held, the toolbar's space is whatever the window has
                // to spare. For AW = 657, DV = 3, DW = 300 and R = 0, a window that has reached
                // 980 gives L = 20, and at 1000 it gives 40.
                if (animatedToolbar == leftToolbar.get())
                    L = getWidth() - (AW + DV + DW + R);
                else if (animatedToolbar == rightToolbar.get())
                    R = getWidth() - (AW + DV + DW + L);
                else if (toolbarModeChanged)
                    L = R = (getWidth() - (AW + DV + DW)) / 2;
            }
        } else if (drawer) {
            // The drawer takes what the patcher area leaves; a user's resize
            // never takes it below 50 pixels: the patcher area shrinks instead.
            const int candidate = getWidth() - (AW + DV + R + L);
            // A frame of 1000 with AW = 700 and a divider of 3 gives the drawer 297. The last
            // condition lets a drawer that is already under 50 grow, from 40 to 45 for example,
            // instead of being held.
            if (contentAnimating || candidate > 49 || candidate >= drawer->getWidth())
                DW = std::max(0, candidate);
            else {
                DW = drawer->getWidth();
                AW = getWidth() - L - R - (DW + DV);
            }
            drawer->setSize(DW, drawer->getHeight());
        }
    }
    const juce::Rectangle<int> content(L + LB, T + TB, AW - LB - RB, H);
    // Resizing the content calls componentMovedOrResized, which runs layout (0) inside this call.
    // The inner pass reads the drawer's width from the drawer, so that must have been set above;
    // it then arrives at the same content size and the nesting ends there.
    if (current)
        current->setBounds(content);
    const bool drawerAnimated = drawer && animatedToolbar == drawer.get();
    if (windowAnimating && !drawerAnimated)
        keepContentOnScreen();

    const int fullWidth = L + LB + content.getWidth() + RB + R;
    // The toolbar that a window animation shows or hides rides on the window's edge.
    const juce::Component *animated = windowAnimating ? animatedToolbar.getComponent() : nullptr;
    // Read after keepContentOnScreen, not taken to be at 0. Parts that ride on the window's edge
    // subtract this origin: with the container at x = -12, barX is 12, which is the frame's left
    // edge.
    const juce::Rectangle<int> fc = focusContainer->getBounds();
    const int barX = animated && (animated == leftToolbar.get() || drawerAnimated) ? -fc.getX() : 0;
    // An unpinned toolbar does not ride on the edge even while it is the animated one; it keeps
    // its place next to the content.
    auto riding = [animated](const PatcherToolbarComponent &t) { return animated == &t && t.isPinned(); };
    bottomToolbar->setBounds(barX,
                             riding(*bottomToolbar) ? fc.getBottom() - bottomToolbar->getHeight()
                                                    : content.getBottom() + BB,
                             fullWidth, bottomToolbar->getHeight());
    rightToolbar->setBounds(riding(*rightToolbar) ? fc.getRight() - rightToolbar->getWidth() : content.getRight() + RB,
                            content.getY() - TB, rightToolbar->getWidth(), TB + content.getHeight() + BB);
    // The side toolbars start where the top bars start, and the top toolbar sits just above that.
    // If it reserves no space, the bars take 30 and it is 32 high, this gives 30 - 30 - 32 = -32,
    // which is out of sight above the frame.
    int topY = content.getY() - TB - topToolbar->getHeight();
    if (animated == topToolbar.get())
        topY = topToolbar->isPinned() ? -fc.getY() : topToolbar->isExtended() ? 0 : topY;
    topToolbar->setBounds(barX, topY, fullWidth, topToolbar->getHeight());
    leftToolbar->setBounds(riding(*leftToolbar) ? -fc.getX() : content.getX() - LB - leftToolbar->getWidth(),
                           content.getY() - TB, leftToolbar->getWidth(), TB + content.getHeight() + BB);
    // The divider and drawer lie to the right of the right toolbar and take the frame's full
    // height. With L = 40, R = 0 and AW = 657 the divider is at 697 and the drawer runs from 700
    // to 1000.
    if (drawerDivider)
        drawerDivider->setBounds(L + R + AW, 0, DV, getHeight());
    if (drawer)
        drawer->setBounds(L + R + AW + DV, 0, DW, getHeight());
    // The width is stored for a user's resize but not for an animation, whose passing widths would
    // otherwise replace the one to open with next time. The flag implies that there is a drawer.
    if (commandResize) {
        drawer->setStoredWidth(DW);
        if (t_object *controller = drawer->getController())
            object_attr_setlong(controller, S("drawerwidth"), DW);
    }
    if (leftDivider) {
        const juce::Rectangle<int> beside(leftContainer->getRight(), leftContainer->getY(), leftDivider->getWidth(),
                                          leftContainer->getHeight());
        // Without a left bar the divider is parked just outside the frame, at x = -3 for a width
        // of 3, and is not hidden.
        leftDivider->setBounds(leftContainer->showsBar() ? beside : beside.withX(-leftDivider->getWidth()));
    }
}

juce::Rectangle<int>
PatcherFrameComponent::getPatcherComponentBoundsForPatcherFrameComponentBounds(juce::Rectangle<int> r) const
{
    // Takes off the same spaces that getBoundsForPatcherComponentBounds adds, so the two must be
    // changed together.
    const int x = r.getX() + leftToolbarSpace() + getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace();
    const int y = r.getY() + topToolbarSpace() + getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    int right = std::max(r.getRight() - rightBar() - rightToolbarSpace(), x);
    const int bottom = std::max(r.getBottom() - bottomBar() - bottomToolbarSpace(), y);
    int left = x;
    if (drawerOpen)
        for (const juce::Component *c : {static_cast<juce::Component *>(drawerDivider.get()),
                                         static_cast<juce::Component *>(drawer.get())})
            if (c && c->isVisible()) {
                // A frame from 0 to 1000 with a left space of 40, a divider of 3 and a drawer of
                // 300 gives 40 to 697. If the drawer needs more than there is, as with a right
                // edge of 200, both edges end at -103 and the width is 0, not negative.
                right -= c->getWidth();
                left = std::min(left, right);
            }
    return juce::Rectangle<int>::leftTopRightBottom(left, y, right, bottom);
}

juce::Rectangle<int> PatcherFrameComponent::getBoundsForPatcherComponentBounds(juce::Rectangle<int> p) const
{
    const int x = p.getX() - getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace() - leftToolbarSpace();
    const int y = p.getY() - getHeightOfTopBarsThatCurrentlyConsumePatcherSpace() - topToolbarSpace();
    int right = std::max(p.getRight() + rightBar() + rightToolbarSpace(), x);
    const int bottom = std::max(p.getBottom() + bottomBar() + bottomToolbarSpace(), y);
    // The drawer counts when it is open and its parts are visible, so openDrawer sets both before
    // it asks for new window bounds. The content from 40 to 697 leads back to 0 to 1000.
    if (drawerOpen)
        for (const juce::Component *c : {static_cast<juce::Component *>(drawerDivider.get()),
                                         static_cast<juce::Component *>(drawer.get())})
            if (c && c->isVisible())
                right += c->getWidth();
    return juce::Rectangle<int>::leftTopRightBottom(x, y, right, bottom);
}

// Starts from where the content is now and leaves the drawer out. Without content it starts from
// an empty rectangle at the origin.
juce::Rectangle<int> PatcherFrameComponent::getBoundsForPatcherAndVisibleBars() const
{
    const juce::Component *c = getContent();
    const juce::Rectangle<int> content = c ? c->getBounds() : juce::Rectangle<int>();
    const int x = content.getX() - (leftToolbarSpace() + getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace());
    const int y = content.getY() - (topToolbarSpace() + getHeightOfTopBarsThatCurrentlyConsumePatcherSpace());
    const int right = content.getRight() + rightBar() + rightToolbarSpace();
    const int bottom = content.getBottom() + bottomBar() + bottomToolbarSpace();
    return juce::Rectangle<int>::leftTopRightBottom(x, y, std::max(x, right), std::max(y, bottom));
}

// A running animation is stopped before the mode changes, as toolbarSpace reads the mode. If the
// window is not full screen and resizeWindow is false, nothing is laid out here, and that is left
// to the caller.
void PatcherFrameComponent::setToolbarMode(int mode, bool resizeWindow)
{
    cancelCurrentWindowAnimation();
    // Only the editors' toolbars can be unpinned, which mode 2 needs.
    if (mode == 2) {
        t_symbol *id = ownerView ? object_attr_getsym(ownerView, S("toolbarid")) : nullptr;
        // A missing view or id also fails this test, so mode 2 becomes 1 for it.
        if (id != S("patchereditor") && id != S("dovaeditor9"))
            mode = 1;
    }
    toolbarMode = mode;
    auto *window = findParentComponentOfClass<ZovTopLevelWindow>();
    // A full-screen window keeps its size, so the change of toolbar space goes to the patcher
    // area.
    if (window && window->isFullScreen()) {
        layout(0);
        return;
    }
    if (resizeWindow) {
        toolbarModeChanged = true;
        updateWindowBounds();
    }
}

void PatcherFrameComponent::toolbarChanged()
{
    t_object *view = getActivePatcherview();
    t_symbol *id = view ? object_attr_getsym(view, S("toolbarid")) : nullptr;
    for (PatcherToolbarComponent *t : {bottomToolbar.get(), topToolbar.get(), leftToolbar.get(), rightToolbar.get()}) {
        t->deleteItemFactory();
        t->setToolbarId(id ? id : _sym_nothing);
        t->init();
        // Asked after init, because the number of items can differ under the new id.
        t->setVisible(t->getNumItems() > 0);
    }
    layout(0);
}

// Callers get the empty symbol, not null, when there is no controller or it names no command.
t_symbol *PatcherFrameComponent::getActiveBrowserCommand() const
{
    t_object *controller = browserController();
    if (!controller)
        return _sym_nothing;
    const t_atom_long shows = leftContainer->showsBar() ? 1 : 0;
    auto *command = static_cast<t_symbol *>(object_method(controller, S("getactivecommand"), shows));
    return command ? command : _sym_nothing;
}

juce::Component *PatcherFrameComponent::getToolbarItemForCommand(t_symbol *command) const
{
    for (const PatcherToolbarComponent *t : {bottomToolbar.get(), topToolbar.get(), leftToolbar.get(), rightToolbar.get()})
        if (juce::Component *item = t->getItemForCommand(command))
            return item;
    return nullptr;
}

// Counts the palette and find bar even where an unpinned top toolbar overlays them, and leaves the
// transport out, so it cannot stand in for the measure that layout uses.
int PatcherFrameComponent::getHeightOfTopBarsShowing() const
{
    return height_if_shown(formatPaletteContainer.get()) + height_if_shown(findContainer.get()) +
           height_if_shown(messageContainer.get());
}

int PatcherFrameComponent::getFormatPaletteBarHeight() const
{
    return formatPaletteContainer && formatPaletteContainer->showsBar() ? formatPaletteContainer->getHeight() : 0;
}

void PatcherFrameComponent::openDrawer(juce::Component *content)
{
    if (!drawer) {
        drawer = std::make_unique<DrawerComponent>(*this, ownerView);
        addChildComponent(*drawer);
    }
    if (!drawerDivider) {
        drawerDivider = std::make_unique<DividerComponent>(drawer.get(), this, DividerComponent::widensLeft, 0);
        drawerDivider->setSize(3, 0);
        drawerDivider->setWantsKeyboardFocus(false);
        drawerDivider->setMouseClickGrabsKeyboardFocus(false);
        focusContainer->addChildComponent(*drawerDivider);
    }
    cancelCurrentWindowAnimation();
    drawer->setContentComponent(content);
    layout(0);
    // With the drawer open already, a new content component is all that changes and the window
    // keeps its size.
    if (drawerOpen)
        return;
    drawerOpen = true;
    animateInside = false;
    drawerDivider->setVisible(true);
    drawer->setVisible(true);
    // The drawer uses the same field as an animated toolbar; layout compares against it to tell
    // the two apart.
    animatedToolbar = drawer.get();
    // The stored width is set before the window bounds are worked out, since they are widened by
    // the drawer's present width.
    drawer->setSize(drawer->getStoredWidth(), drawer->getHeight());
    updateWindowBounds();
}

void PatcherFrameComponent::closeDrawer()
{
    cancelCurrentWindowAnimation();
    // From here the bounds sums leave the drawer out, although it can still be seen until the
    // animation is over.
    drawerOpen = false;
    // The drawer hides when the window animation ends.
    animatedToolbar = drawer.get();
    updateWindowBounds();
}

bool PatcherFrameComponent::anyTopBarsHaveFocus() const
{
    for (const Container *c : {findContainer.get(), formatPaletteContainer.get(), messageContainer.get()})
        if (c->hasKeyboardFocus(true))
            return true;
    return false;
}

// A closed drawer keeps its own width, but this answers 0 for it.
int PatcherFrameComponent::getDrawerWidth() const noexcept
{
    return drawer && drawerOpen ? drawer->getWidth() : 0;
}

void PatcherFrameComponent::dividerBarDragStart(juce::Component *target)
{
    // Widening the drawer takes the overlaid toolbars out of its way.
    if (!drawer || target != drawer.get() || toolbarMode != 2)
        return;
    for (PatcherToolbarComponent *t : {rightToolbar.get(), leftToolbar.get(), topToolbar.get(), bottomToolbar.get()})
        if (t->isVisible() && t->isExtended() && !t->isPinned() && !t->isHeldOpen())
            t->retract();
}

void PatcherFrameComponent::dividerBarDragged(juce::Component *target, int width, int height)
{
    if (target == leftContainer.get()) {
        // The container is resized directly, and layout then works out the left space from its new
        // bounds.
        leftContainer->setSize(width, height);
        layout(0);
    } else {
        // layout (0) keeps the drawer's width: a drag to nothing must shrink it first.
        if (drawer && target == drawer.get())
            drawer->setSize(std::max(0, width), drawer->getHeight());
        layout(width);
    }
}

void PatcherFrameComponent::dividerBarDragStop(juce::Component *target, const juce::Rectangle<int> &)
{
    if (!drawer || target != drawer.get())
        return;
    // Released at 50 the width is stored, while at 49 the drawer closes. The stored width is not
    // touched then, so the next opening returns to the earlier one.
    if (drawer->getWidth() > 49) {
        drawer->setStoredWidth(drawer->getWidth());
        if (t_object *controller = drawer->getController())
            object_attr_setlong(controller, S("drawerwidth"), drawer->getWidth());
    } else if (drawerOpen) {
        closeDrawer();
    }
}

void PatcherFrameComponent::paint(juce::Graphics &)
{
    if (!needsFirstLayout)
        return;
    // Cleared before the layout, so that a paint caused by it does not lay out again.
    needsFirstLayout = false;
    layout(0);
}

void PatcherFrameComponent::resized()
{
    animateInside = false;
    layout(0);
    // Comes after layout, because the click screen is measured from the toolbars and bars placed
    // there.
    sizeClickScreen();
}

void PatcherFrameComponent::componentMovedOrResized(juce::Component &component, bool, bool wasResized)
{
    // A mere move of the content is ignored, and so are other components.
    if (wasResized && (&component == patcherComponent.getComponent() || &component == tabs.getComponent()))
        layout(0);
}

// Shows the patcher's first recorded error. The fields start as null and text turns null into an
// empty string, so a patcher without errors gives an empty message, and setMessage's result then
// slides the bar out.
void PatcherFrameComponent::updateObtrusiveErrors()
{
    t_object *patcher = ownerView ? patcherview_get_patcher(ownerView) : nullptr;
    if (!patcher || !messageBar)
        return;
    t_object *object = nullptr;
    const char *message = nullptr, *link = nullptr, *hyperlink = nullptr;
    t_symbol *dontShow = nullptr;
    jpatcher_get_obtrusiveerror(patcher, 0, &object, &message, nullptr, nullptr, &link, &hyperlink, &dontShow);
    auto text = [](const char *t) { return juce::String(juce::CharPointer_UTF8(t ? t : "")); };
    const juce::String title = object ? text(object_classname(object)->s_name) : juce::String();
    const bool nothing = messageBar->setMessage(title, text(message), text(link), text(hyperlink), dontShow, {});
    messageBar->setVisible(true);
    // The container is left alone while the bar has no height.
    if (messageBar->getHeight() > 0)
        messageContainer->animateBar(!nothing, 250);
    layout(0);
}

// Fetches the error again instead of remembering it, so a click after the error has gone does
// nothing.
void PatcherFrameComponent::messageBarClicked(MessageBarComponent *)
{
    t_object *patcher = ownerView ? patcherview_get_patcher(ownerView) : nullptr;
    t_object *object = nullptr;
    if (!patcher || jpatcher_get_obtrusiveerror(patcher, 0, &object, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr) != 0 || !object)
        return;
    t_object *home = nullptr;
    if (object_obex_lookup(object, S("#P"), &home) != ERR_NONE || !home)
        return;
    const bool host = (zov_target_flags_get() & 8) != 0;
    // An object that lives in this patcher is shown in the frame's own view. One from another
    // patcher goes through object_reveal, whose result receives the message in its place.
    t_object *target = home == patcher ? ownerView : object_reveal(object, host ? 0 : 1);
    if (!target)
        return;
    t_atom a;
    atom_setobj(&a, object);
    object_method(target, _sym_tinge, 1L, &a, static_cast<t_atom *>(nullptr), 1L, 1L, 0L);
}

void PatcherFrameComponent::messageBarClearButtonClicked(MessageBarComponent *)
{
    // Clears the record in the patcher; the bar itself is not changed here.
    if (t_object *patcher = ownerView ? patcherview_get_patcher(ownerView) : nullptr)
        jpatcher_clear_obtrusiveerror(patcher, 0);
}

void PatcherFrameComponent::messageBarLinkButtonClicked(MessageBarComponent *, juce::Button *button)
{
    // Buttons of another kind have no link to follow and are ignored.
    auto *link = dynamic_cast<juce::HyperlinkButton *>(button);
    t_object *patcher = ownerView ? patcherview_get_patcher(ownerView) : nullptr;
    if (!link || !patcher)
        return;
    // toString (false) leaves out the query parameters. Both texts belong to temporaries that last
    // until the call returns, so they must be copied if they are to be kept.
    jpatcher_obtrusiveerror_linkclicked(patcher, link->getButtonText().toRawUTF8(),
                                        link->getURL().toString(false).toRawUTF8());
}
