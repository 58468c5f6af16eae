/*
 * The positioner on a container's own edge carries the offset that decides whether its bar is in
 * view: 0 when shown, a full width or height towards the edge when hidden. Putting a bar in or
 * sliding it sets that offset and lets the positioner work out the bounds; an animation then runs
 * from the old bounds to the new, and the frame is laid out again as the container moves. A
 * disabled bar gets a child component over it that takes on the bar's size.
 */
#include "ui/window/patcher_frame_parts.h"

#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "zov/symbol.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/zov_top_level_window.h"

BarComponent::BarComponent(const juce::String &name, int width, int height)
{
    setName(name);
    setSize(width, height);
}

BarComponent::~BarComponent()
{
    // The screen is also a child, so it has to go first: deleteAllChildren would delete it and
    // leave the pointer to delete it again.
    screen.reset();
    deleteAllChildren();
}

juce::Component *BarComponent::getScreen() const noexcept
{
    return screen.get();
}

void BarComponent::disable(bool value)
{
    if (value != disabledFlag) {
        if (value) {
            screen = std::make_unique<BarComponentScreen>(*this);
            screen->setBounds(getLocalBounds());
            addAndMakeVisible(*screen);
            screen->toFront(false);
        } else {
            screen.reset();
        }
    }
    disabledFlag = value;
    repaint();
}

BarComponentScreen::BarComponentScreen(juce::Component &b) : bar(&b)
{
    setOpaque(false);
    b.addComponentListener(this);
}

BarComponentScreen::~BarComponentScreen()
{
    if (juce::Component *b = bar.getComponent())
        b->removeComponentListener(this);
}

void BarComponentScreen::paint(juce::Graphics &g)
{
    g.fillAll(theme_colour("browser_background").withAlpha(0.8f));
}

void BarComponentScreen::componentMovedOrResized(juce::Component &, bool, bool wasResized)
{
    // As a child the screen moves along with the bar by itself, so only a new size matters.
    if (wasResized)
        if (juce::Component *p = getParentComponent())
            setSize(p->getWidth(), p->getHeight());
}

namespace {

using CP = ComponentPositioner;

// The edge of a neighbour that the container's facing edge follows.
constexpr CP::ReferenceEdge kFollowed[4] = {
    CP::ReferenceEdge::bottom, // above: its bottom
    CP::ReferenceEdge::right,  // left: its right
    CP::ReferenceEdge::top,    // below: its top
    CP::ReferenceEdge::left,   // right: its left
};

juce::ComponentAnimator *animator()
{
    juce::Desktop *desktop = zov_running_desktop();
    return desktop ? &desktop->getAnimator() : nullptr;
}

} // namespace

PatcherFrameBarContainerComponent::PatcherFrameBarContainerComponent(juce::Component *b, Edge e, Neighbour above,
                                                                     Neighbour left, Neighbour below,
                                                                     Neighbour right)
    : edge(e), neighbours{above, left, below, right}
{
    setWantsKeyboardFocus(false);
    for (int i = 0; i < 4; ++i)
        if (neighbours[i].component)
            positioners[i] = std::make_unique<CP>(neighbours[i].component, this, kFollowed[i],
                                                          neighbours[i].mode);
    // The neighbours are stored in the order of Edge (top, left, bottom, right), so the edge
    // serves as the index. Null without a neighbour on that side, and there is then no offset to
    // slide by.
    own = positioners[static_cast<int>(edge)].get();
    setBarComponent(b);
}

PatcherFrameBarContainerComponent::~PatcherFrameBarContainerComponent()
{
    if (juce::ComponentAnimator *a = animator())
        a->cancelAnimation(this, false);
    for (auto &p : positioners)
        p.reset();
}

// Depends on the current size: a container 40 wide gives -40 on the left edge and 40 on the right.
int PatcherFrameBarContainerComponent::hiddenOffset() const
{
    switch (edge) {
    case Edge::left: return -getWidth();
    case Edge::right: return getWidth();
    case Edge::top: return -getHeight();
    case Edge::bottom: return getHeight();
    }
    return 0;
}

// animateBar sets the offset before the slide begins, so this turns true as the bar starts in and
// false as it starts out, not on arrival.
bool PatcherFrameBarContainerComponent::showsBar() const noexcept
{
    return bar && own && own->getOffset() == 0;
}

void PatcherFrameBarContainerComponent::setBarComponent(juce::Component *newBar)
{
    if (juce::Component *old = bar.getComponent()) {
        // Taken while the old bar is still a child, or the picture would lack it.
        if (!newBar && getWidth() > 0 && getHeight() > 0)
            snapshot = createComponentSnapshot(getLocalBounds(), true, 1.0f);
        removeChildComponent(old);
    }
    bar = newBar;
    if (bar) {
        snapshot = {};
        // Comes before the offset below, since hiddenOffset reads the container's size.
        setSize(bar->getWidth(), bar->getHeight());
        addAndMakeVisible(*bar);
    }
    if (own) {
        own->setOffset(shown ? 0 : hiddenOffset());
        own->updateBounds();
    }
    // setSize calls this only when the size differs; a new bar of the same size would otherwise
    // get no bounds.
    resized();
    for (auto &p : positioners)
        if (p)
            p->updateBounds();
}

void PatcherFrameBarContainerComponent::animateBar(bool show, int milliseconds)
{
    if (show == shown)
        return;
    shown = show;
    const juce::Rectangle<int> before = getBounds();
    // The final place is set first to learn its bounds, then the old bounds are put back as the
    // start. If hiding takes a top container from y 50 to y 20, it returns to 50 and eases to 20;
    // with no time or no animator it simply stays at 20.
    if (own) {
        own->setOffset(shown ? 0 : hiddenOffset());
        own->updateBounds();
    }
    juce::ComponentAnimator *a = animator();
    if (milliseconds < 1 || !a)
        return;
    const juce::Rectangle<int> after = getBounds();
    setBounds(before);
    // Ease out: fast at first, settling at the end.
    a->animateComponent(this, after, 1.0f, milliseconds, false, 3.0, 0.0);
}

void PatcherFrameBarContainerComponent::paint(juce::Graphics &g)
{
    if (!bar && snapshot.isValid())
        g.drawImageAt(snapshot, 0, 0);
}

void PatcherFrameBarContainerComponent::followFrame()
{
    juce::ComponentAnimator *a = animator();
    // Outside a slide nothing is asked of the frame, so bounds set directly start no layout from
    // here.
    if (!a || !a->isAnimating(this))
        return;
    if (auto *frame = findParentComponentOfClass<PatcherFrameComponent>())
        frame->layout(0);
}

void PatcherFrameBarContainerComponent::resized()
{
    if (bar)
        bar->setBounds(getLocalBounds());
    followFrame();
}

void PatcherFrameBarContainerComponent::moved()
{
    followFrame();
}

PatcherFrameClickScreenComponent::PatcherFrameClickScreenComponent(PatcherFrameComponent &f, t_object *o)
    : frame(f), object(o)
{
    // Clicks on the screen itself, never on what it covers nor its children.
    setInterceptsMouseClicks(true, false);
    setWantsKeyboardFocus(false);
}

void PatcherFrameClickScreenComponent::mouseDown(const juce::MouseEvent &)
{
    if (object)
        object_method(object, gensym("clickinscreen"));
}
