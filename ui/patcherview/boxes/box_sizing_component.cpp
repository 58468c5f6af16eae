// The sizing handles of a selected box: small squares at its corners and
// edges, on the patcher component's hide-when-dragging layer, following the
// box as it moves. Dragging one sizes the selected boxes.
#include "ui/patcherview/boxes/box_sizing_component.h"

#include "ui/patcherview/boxes/box_component.h"
#include "app/prefs/preferences.h"
#include "ui/clue/jclue.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/jbox.h"
#include "zov/symbol.h"

namespace {

// Places and paints one square handle at one of eight positions around a box and hands its mouse
// gestures to the box's owner. The handle listens to its box, so a move or resize of the box calls
// updateComponentBounds, and getTargetBoundsCanvasRelative answers with the square worked out by
// getBoundsCanvasRelativeForBox. Position decides where the square sits, mode which cursor it
// shows and what the owner is told to size. Sizes are in canvas units, with tiny switching both
// placing and painting to a larger square at low zoom.
juce::MouseCursor cursor_for(int mode)
{
    switch (mode) {
    case 1:
    case 5:
        return juce::MouseCursor::UpDownResizeCursor;
    case 2:
    case 6:
        return juce::MouseCursor::BottomLeftCornerResizeCursor;
    case 3:
    case 7:
        return juce::MouseCursor::LeftRightResizeCursor;
    default:
        return juce::MouseCursor::BottomRightCornerResizeCursor;
    }
}

// The clue names the handle only while layout hints are wanted.
bool layout_hints()
{
    return preferences_class() && preferences_getlong("layoutbubbles") != 0;
}

// Tiny zooms shrink the handle to two pixels.
bool tiny(double z)
{
    // The switch comes below a zoom of 0.25. At 0.2 a square of 8 units would be 1.6 pixels wide,
    // so the callers take 2 / 0.2 = 10 units instead.
    return 8 * z < 2;
}

}

BoxSizingComponent::BoxSizingComponent(BoxComponent *b, int m, int p)
    : ZoomableComponent(b ? b->getZoomController() : nullptr), box(b), mode(m), position(p)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setMouseCursor(cursor_for(mode));
    if (box)
        box->addComponentListener(this);
    PatcherComponent *owner = box ? box->getOwner() : nullptr;
    // Without a box, owner or layer the handle stays without a parent and hidden. Bounds are set
    // before it becomes visible, so it doesn't show first at a wrong place.
    if (juce::Component *layer = owner ? owner->getHideWhenDraggingLayer() : nullptr) {
        layer->addChildComponent(this);
        updateComponentBounds();
        setVisible(true);
    }
}

BoxSizingComponent::~BoxSizingComponent()
{
    // The box holds a plain pointer to its listener, so it has to be taken back here, and the box
    // must still be alive when its handle goes.
    if (box)
        box->removeComponentListener(this);
}

t_rect BoxSizingComponent::getBoundsCanvasRelativeForBox(BoxComponent *b, int p)
{
    if (!b)
        return {0, 0, 0, 0};
    const double z = b->getZoomController() ? b->getZoomController()->getZoom() : 1.0;
    const double c = tiny(z) ? 2 / z : 8;
    const juce::Rectangle<double> r = b->getBoundsCanvasRelative().reduced(BoxComponent::getMargin());
    // Zeroed, so that a box without an owner counts as having no border.
    t_jboxdrawparams params{};
    if (PatcherComponent *owner = b->getOwner())
        jbox_getdrawparams(reinterpret_cast<t_jbox *>(b->getObject()), owner->patcherView, &params);
    const double f = params.d_borderthickness / 2;
    // Starts from the bottom right, centred on the middle of the border. With left edge 100, width
    // 80, border 2 and zoom 1, x is 100 + 80 - 1 - 4 = 175, and the square's centre lies at 179.
    double x = r.getX() + r.getWidth() - f - c / 2, y = r.getY() + r.getHeight() - f - c / 2;
    // Positions 2, 3 and 4 keep the right edge's x. In the same example the left edge gives 100 +
    // 1 - 4 = 97.
    if (p == 0 || p == 6 || p == 7)
        x = r.getX() + (f - c / 2);
    else if (p == 1 || p == 5)
        x = r.getX() + r.getWidth() / 2 - c / 2;
    if (p == 0 || p == 1 || p == 2)
        y = r.getY() + (f - c / 2);
    else if (p == 3 || p == 7)
        y = r.getY() + r.getHeight() / 2 - c / 2;
    return {x, y, c, c};
}

juce::Rectangle<double> BoxSizingComponent::getTargetBoundsCanvasRelative() const
{
    const t_rect r = getBoundsCanvasRelativeForBox(box, position);
    return {r.x, r.y, r.width, r.height};
}

void BoxSizingComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    const double z = controller ? controller->getZoom() : 1.0;
    // One less than the square's full side: with the half unit offset and a stroke of 1, the
    // outline just fills the 8 units at zoom 1.
    const float side = static_cast<float>(tiny(z) ? 2 / z - 1 : 7);
    juce::Path square;
    square.addRectangle(0.5f, 0.5f, side, side);
    // Transformed before it is stroked, so that the outline's thickness doesn't scale with the
    // zoom.
    square.applyTransform(t);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillPath(square);
    PatcherComponent *owner = box ? box->getOwner() : nullptr;
    g.setColour(juce::Colours::black.withAlpha(owner && owner->getPresentation() ? 1.0f : 0.5f));
    g.strokePath(square, juce::PathStrokeType(1.0f));
}

/* The handle's gesture goes through the owner's mouse routing as a sizing hit. */

void BoxSizingComponent::mouseDown(const juce::MouseEvent &e)
{
    if (PatcherComponent *owner = box ? box->getOwner() : nullptr)
        owner->mouseDown(e, box, 4, mode, false, false);
}

void BoxSizingComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (PatcherComponent *owner = box ? box->getOwner() : nullptr)
        owner->mouseDrag(e, box);
}

void BoxSizingComponent::mouseUp(const juce::MouseEvent &e)
{
    if (PatcherComponent *owner = box ? box->getOwner() : nullptr)
        owner->mouseUp(e, box);
}

void BoxSizingComponent::mouseEnter(const juce::MouseEvent &)
{
    if (layout_hints())
        jclue_writemessage(gensym("jpatcher"), gensym("growbox"));
}

void BoxSizingComponent::mouseExit(const juce::MouseEvent &)
{
    if (layout_hints())
        jclue_clear(0, 0);
}
