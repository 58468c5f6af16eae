/*
 * Runs the toolbar along one edge of a patcher frame: it builds the entries through an item
 * factory, adds a pin at the middle, and slides the bar in and out. Two flags carry the state:
 * pinned is the lasting choice, extended says whether the bar is out now. Code that changes
 * extended then moves the bar to getBoundsForDynamicLayout or has the frame update itself. Entries
 * are made by init, normally from the first resize, and window activity is checked again at each
 * paint.
 */
#include "ui/toolbar/patcher_toolbar_component.h"

#include "app/interface/jtoolbar.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/toolbar/patcher_toolbar_editing.h"
#include "ui/toolbar/patcher_toolbar_frame_listener.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/patcher_toolbar_item_factory.h"
#include "ui/toolbar/patcher_toolbar_pin_component.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/symbol.h"

#include <algorithm>

ToolbarProgressComponent::ToolbarProgressComponent() : colourName(gensym("toolbar_active_unique"))
{
    // The bar lies over the toolbar, so clicks have to pass through it to the entries beneath.
    setInterceptsMouseClicks(false, false);
}

void ToolbarProgressComponent::setColourName(t_symbol *name)
{
    if (!name || name == colourName)
        return;
    colourName = name;
    repaint();
}

void ToolbarProgressComponent::setProgress(double p)
{
    // Clamped before the comparison, so repeated values beyond the range, such as 1.2 after 1.0,
    // cause no repaint.
    p = std::clamp(p, 0.0, 1.0);
    if (p == progress)
        return;
    progress = p;
    repaint();
}

void ToolbarProgressComponent::paint(juce::Graphics &g)
{
    if (progress <= 0.0)
        return;
    juce::Colour colour = juce::Colours::transparentBlack;
    jcolor_getjucecolor(colourName, colour);
    g.setColour(colour);
    // Grows from the left by whole pixels: a width of 200 at progress 0.375 fills 75.
    g.fillRect(0, 0, static_cast<int>(getWidth() * progress), getHeight());
}

PatcherToolbarComponent::PatcherToolbarComponent(Position p, PatcherFrameComponent *frame)
    : frame(frame), position(p)
{
    // Known before the first resize, which makes the entries.
    t_object *view = activeView();
    t_symbol *id = view ? object_attr_getsym(view, gensym("toolbarid")) : nullptr;
    toolbarId = id ? id : _sym_emptytext;
    // Giving the bar its thickness triggers resized, which calls init while there is no factory.
    // The toolbar id therefore has to be set by now, and the init call further down finds the work
    // done.
    if (p == left || p == right) {
        setVertical(true);
        setBounds(0, 0, thickness, 0);
    } else {
        setBounds(0, 0, 0, thickness);
    }
    setMouseClickGrabsKeyboardFocus(true);
    setWantsKeyboardFocus(false);
    setInterceptsMouseClicks(true, true);
    setStyle(juce::Toolbar::iconsOnly);
    init();
    frameListener = std::make_unique<PatcherToolbarPatcherComponentMouseListener>(*this);
    editorListener = std::make_unique<PatcherToolbarEditorMouseListener>(*this);
    addMouseListener(editorListener.get(), true);
    const bool saved = getPatcherToolbarPinnedAttribute();
    // The saved state is applied to a toolbar with entries; an empty one keeps its defaults, just
    // as setPinned ignores it.
    if (saved != pinned && getNumItems() > 0) {
        if (frame)
            frame->cancelCurrentWindowAnimation();
        pinned = extended = saved;
    }
}

PatcherToolbarComponent::~PatcherToolbarComponent()
{
    frameListener.reset();
    // The toolbar holds a plain pointer to the listener, so it is removed before the listener is
    // deleted.
    removeMouseListener(editorListener.get());
    editorListener.reset();
    // Clearing a JUCE toolbar also calls resized, which would build the entries again if the
    // factory were already gone. The factory therefore outlives the entries.
    clear();
    factory.reset();
    progressBar.reset();
    pin.reset();
}

t_object *PatcherToolbarComponent::activeView() const { return frame ? frame->getActivePatcherview() : nullptr; }

void PatcherToolbarComponent::init()
{
    // The factory doubles as the mark that the entries exist, so repeated calls do nothing until
    // deleteItemFactory has reset it.
    if (factory)
        return;
    factory = std::make_unique<PatcherToolbarItemFactory>(*this, toolbarId, position);
    addDefaultItems(*factory);
    // A toolbar without entries gets no pin, and positionPin allows for that.
    if (getNumItems() == 0) {
        pin.reset();
    } else {
        pin = std::make_unique<PatcherToolbarPinComponent>(*this);
        addAndMakeVisible(*pin);
        pin->toFront(false);
    }
    for (int i = 0; i < getNumItems(); ++i) {
        auto *item = getItemComponent(i);
        item->setMouseClickGrabsKeyboardFocus(true);
        item->setWantsKeyboardFocus(false);
    }
    // Brought forward last, so that the new pin and entries do not cover it.
    if (progressBar)
        progressBar->toFront(false);
}

// Drops the entries in such a way that the next resized call builds them again through init. The
// order matters: with the factory gone first, the resize inside clear would rebuild them at once.
void PatcherToolbarComponent::deleteItemFactory()
{
    clear();
    factory.reset();
}

void PatcherToolbarComponent::updateItemStates()
{
    if (factory)
        factory->updateToolbar();
}

// Returns the first match, or null. Entries that are not PatcherToolbarItemComponents are skipped
// by the cast.
PatcherToolbarItemComponent *PatcherToolbarComponent::getItemForCommand(t_symbol *command) const
{
    // A control entry (the search field, say) answers to its item's name.
    for (int i = 0; i < getNumItems(); ++i)
        if (auto *entry = dynamic_cast<PatcherToolbarItemComponent *>(getItemComponent(i)))
            if (entry->getCommand() ? entry->getCommand()->message == command
                                    : entry->getItem() && entry->getItem()->name == command)
                return entry;
    return nullptr;
}

void PatcherToolbarComponent::setMouseOverToolbar(bool over)
{
    if (over == mouseOver)
        return;
    mouseOver = over;
    repaint();
}

// Both tables are indexed by position, so their order must match the Position values. An attribute
// of 2 means unpinned, another non-zero value means pinned, and 0 falls back to the saved mask. A
// mask of 5, for example, has bits 1 and 4 set: left and right are unpinned, top and bottom
// pinned. Without a patcher the toolbar counts as pinned.
bool PatcherToolbarComponent::getPatcherToolbarPinnedAttribute() const
{
    static const char *const names[] = {"bottomtoolbarpinned", "toptoolbarpinned", "lefttoolbarpinned",
                                        "righttoolbarpinned"};
    // The bits of unpinned edges in the mask saved with the patcher.
    static const long bits[] = {8, 2, 1, 4};
    t_object *view = frame ? frame->getOwnerView() : nullptr;
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    if (!patcher)
        return true;
    const long value = object_attr_getlong(patcher, gensym(names[position]));
    if (value == 2)
        return false;
    if (value)
        return true;
    return !(object_attr_getlong(patcher, gensym("toolbars_unpinned_last_save")) & bits[position]);
}

bool PatcherToolbarComponent::isWindowActive() const
{
    // A frame's window is its top-level component, whose type is checked
    // once until the toolbar's parents change (entries ask at every update
    // and paint). Only the program's own windows can be the active
    // non-floating one or float, so other windows answer by their activity.
    juce::Component *top = getTopLevelComponent();
    if (top != knownTop) {
        knownTop = top;
        knownOwnWindow = dynamic_cast<ZovTopLevelWindow *>(top);
        knownWindow = knownOwnWindow ? knownOwnWindow : dynamic_cast<juce::TopLevelWindow *>(top);
    }
    if (knownOwnWindow)
        return knownOwnWindow->isActiveWindow() || jwind_isactivenonfloatingwindow(knownOwnWindow) ||
               knownOwnWindow->isFloating();
    return knownWindow && knownWindow->isActiveWindow();
}

void PatcherToolbarComponent::parentHierarchyChanged()
{
    // The cached pointers may refer to a window that is being left or deleted. Since the top-level
    // component is at least the toolbar itself, a null knownTop forces a new check at the next
    // query.
    knownTop = nullptr;
    knownOwnWindow = nullptr;
    knownWindow = nullptr;
    juce::Toolbar::parentHierarchyChanged();
}

void PatcherToolbarComponent::updateTimer()
{
    t_object *view = activeView();
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    const bool inTransaction = controller && jpatchercontroller_insidetransaction(controller);
    // There is nothing to do for a visible toolbar in an active window outside a transaction.
    // During a transaction the entries are not refreshed, yet the bar may still retract.
    if (isVisible() && isWindowActive() && !inTransaction)
        return;
    if (!inTransaction)
        updateItemStates();
    const int mode = frame ? frame->getToolbarMode() : 1;
    // Mode 0 retracts an extended bar even when pinned, mode 2 just an unpinned one, and other
    // modes leave it out. Without a frame the mode counts as 1.
    if (extended && (mode == 0 || (mode == 2 && !pinned)) && !heldOpen)
        retract();
}

void PatcherToolbarComponent::retract()
{
    // Changed before the animation starts, because the target bounds are computed from it.
    extended = false;
    animateToDynamicLayout();
}

// A retracted bar keeps its size and moves just past its edge of the patcher area. If that area
// ends at y 500 and the bar is 30 thick, a bottom bar sits at 470 when extended and at 500 when
// retracted. A retracted top bar also clears the format palette: with the area at y 100 and a
// palette of 20, it goes to 50.
juce::Rectangle<int> PatcherToolbarComponent::getBoundsForDynamicLayout() const
{
    if (!frame)
        return getBounds();
    const auto P = frame->getBoundsForPatcherAndVisibleBars();
    const int T = thickness;
    switch (position) {
    case bottom: return {P.getX(), P.getBottom() - (extended ? T : 0), P.getWidth(), T};
    case top: {
        if (extended)
            return {P.getX(), P.getY(), P.getWidth(), T};
        const int F = frame->getFormatPaletteBarHeight();
        return {P.getX(), P.getY() - T - F, P.getWidth(), T};
    }
    case left: return {P.getX() - (extended ? 0 : T), P.getY(), T, P.getHeight()};
    case right: return {P.getRight() - (extended ? T : 0), P.getY(), T, P.getHeight()};
    }
    return getBounds();
}

void PatcherToolbarComponent::animateToDynamicLayout()
{
    auto &animator = juce::Desktop::getInstance().getAnimator();
    // Takes 250 milliseconds, starting fast and slowing to a stop, and moves the toolbar itself
    // instead of a proxy image.
    animator.animateComponent(this, getBoundsForDynamicLayout(), 1.0f, 250, false, 3.0, 0.0);
}

void PatcherToolbarComponent::showDynamicToolbar(bool animate)
{
    if (extended || !isVisible() || !isWindowActive())
        return;
    extended = true;
    if (animate)
        animateToDynamicLayout();
    else
        setBounds(getBoundsForDynamicLayout());
}

void PatcherToolbarComponent::setPinned(bool value)
{
    if (getNumItems() == 0)
        return;
    if (frame)
        frame->cancelCurrentWindowAnimation();
    // Pinning brings the bar out at once and unpinning sends it back, so both flags change
    // together.
    pinned = extended = value;
    if (!frame)
        return;
    frame->setAnimatedToolbar(this);
    auto *peer = frame->getPeer();
    // A full-screen frame is laid out again within its window; otherwise the window's bounds are
    // updated.
    if (peer && peer->isFullScreen())
        frame->layout(0);
    else
        frame->updateWindowBounds();
}

void PatcherToolbarComponent::setAllToolbarsPinned(bool value)
{
    if (!frame) {
        if (pinned != value)
            setPinned(value);
        return;
    }
    // Toolbars already in the wanted state are skipped, which spares the frame a needless update
    // for them.
    for (const Position p : {bottom, top, left, right})
        if (auto *t = frame->getToolbar(p); t && t->isPinned() != value)
            t->setPinned(value);
}

// Finds a place near the middle where the pin does not cover an entry. With a length of 400 the
// middle is 200: an entry from 180 to 230 gives 180, its nearer edge, and one from 160 to 210
// gives 210. A tie goes to the far edge.
int PatcherToolbarComponent::findMidpointSpaceBetweenIcons() const
{
    const bool across = !isVertical();
    const int length = across ? getWidth() : getHeight();
    const int mid = length / 2;
    auto *self = const_cast<PatcherToolbarComponent *>(this);
    juce::Component *k = self->getComponentAt(getLocalBounds().getCentre());
    // The hit may be a component nested inside an entry, so the search climbs to the toolbar's
    // direct child.
    while (k && k != this && k->getParentComponent() != this)
        k = k->getParentComponent();
    if (!k || k == this || k == pin.get() || k == progressBar.get())
        return mid;
    if (auto *item = dynamic_cast<juce::ToolbarItemComponent *>(k)) {
        if (item->getItemId() == -3)
            return mid;
        if (item->getItemId() == -2)
            return (across ? k->getX() : k->getY()) + (across ? k->getWidth() : k->getHeight()) / 2;
    }
    const int b = across ? k->getX() : k->getY();
    const int w = across ? k->getWidth() : k->getHeight();
    return mid - b < b + w - mid ? b : b + w;
}

void PatcherToolbarComponent::positionPin()
{
    if (!pin)
        return;
    // The pin is 14 long, so subtracting 7 centres it: a midpoint of 200 puts it from 193 to 207.
    // It sits on the edge facing the patcher.
    const int m = findMidpointSpaceBetweenIcons() - 7;
    switch (position) {
    case bottom: pin->setBounds(m, 0, 14, 7); break;
    case top: pin->setBounds(m, getHeight() - 7, 14, 7); break;
    case left: pin->setBounds(getWidth() - 7, m, 7, 14); break;
    case right: pin->setBounds(0, m, 7, 14); break;
    }
}

// The toolbar keeps ownership; the returned pointer lasts until another call replaces the bar or
// the toolbar is destroyed. The resized call gives the new bar its bounds.
ToolbarProgressComponent *PatcherToolbarComponent::addProgressBar()
{
    progressBar = std::make_unique<ToolbarProgressComponent>();
    addAndMakeVisible(*progressBar);
    resized();
    return progressBar.get();
}

void PatcherToolbarComponent::followWindowActivity()
{
    const bool active = isWindowActive();
    if (active == windowActive)
        return;
    // Stored before the updates, so that a nested call finds no change and stops.
    windowActive = active;
    updateTimer();
    updateItemStates();
}

void PatcherToolbarComponent::paint(juce::Graphics &g)
{
    followWindowActivity();
    const bool active = windowActive;
    juce::Colour background;
    jcolor_getjucecolor(gensym(active ? "toolbar_background_active" : "toolbar_background_inactive"), background);
    g.fillAll(background);
    if (position == top) {
        juce::Colour line;
        jcolor_getjucecolor(gensym("calendar_activity"), line);
        g.setColour(line);
        g.fillRect(0, 0, getWidth(), 1);
    }
}

void PatcherToolbarComponent::resized()
{
    if (!factory)
        init();
    updateItemStates();
    juce::Toolbar::resized();
    // Reads where the entries lie, so it has to follow the base class's layout.
    positionPin();
    // A strip one toolbar height in from both ends, under a top toolbar's
    // entries and over the others'.
    if (progressBar) {
        // For a bar 400 wide and 30 high the strip starts at 30 and is 340 wide, at y 27 in a top
        // toolbar. The lower limit of 0 covers toolbars narrower than twice their height.
        const int W = getWidth(), H = getHeight();
        progressBar->setBounds(H, position == top ? H - 3 : 0, std::max(0, W - 2 * H), 3);
    }
}

// A move without a change of size does not run resized, so the pin is placed here as well.
void PatcherToolbarComponent::moved()
{
    juce::Toolbar::moved();
    positionPin();
}
