// The patcher component as drop target: drop points snap to the grid or to
// boxes (with guides) and reach the drag recipient in canvas units; and the
// tooltips of locked views, the hints of the boxes under the mouse.
#include "ui/patcherview/component/patcher_component.h"

#include "ui/dragdrop/jdrag.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/symbol.h"

#include <algorithm>
#include <cmath>

namespace {

// Both object snaps in itemSnapDragPosition get this same value, so the two axes catch at the same
// distance.
constexpr double k_snap_tolerance = 3.0;

// The box's rectangle in the view.
t_rect rect_in(t_object *box, t_object *view)
{
    // Zeroed first, so every field is defined even if the call should leave one unwritten.
    t_rect r{};
    jbox_get_rect_for_view(box, view, &r);
    return r;
}

}

// Destroying a guide also takes it off toolsLayer, since a JUCE component leaves its parent when
// it is deleted. Calling this with no guides showing does nothing.
void PatcherComponent::deleteGuides()
{
    horizontalGuide.reset();
    verticalGuide.reset();
}

void PatcherComponent::itemDragEnter(const SourceDetails &details)
{
    DragRecipient::itemDragEnter(details);
}

void PatcherComponent::itemDragMove(const SourceDetails &details)
{
    // The toolkit asks for no snapped position while dragging; ask here, so
    // the guides follow the pointer. The drag itself goes on unsnapped.
    juce::Point<int> snapped = details.localPosition;
    itemSnapDragPosition(details, snapped);
    DragRecipient::itemDragMove(details);
}

// No further move will replace the guides once the pointer has left, so they are dropped here.
void PatcherComponent::itemDragExit(const SourceDetails &details)
{
    DragRecipient::itemDragExit(details);
    deleteGuides();
}

// Rewrites position in place: from this component's pixels to canvas units, through the snap, and
// back to pixels. On the early returns position keeps the value the caller gave.
void PatcherComponent::itemSnapDragPosition(const SourceDetails &details, juce::Point<int> &position)
{
    t_object *drag = getDrag(details.description.toString());
    // A drag matching the colour role leaves before deleteGuides, so neither the point nor the
    // guides are touched for it.
    if (drag && jdrag_matchdragrole(drag, _sym_color, 0))
        return;
    // The guides are built anew on each call. Dropping them ahead of the lock test also clears
    // those left over when the view becomes locked during a drag.
    deleteGuides();
    if (getLocked())
        return;
    juce::Point<double> q = componentPositionToCanvas(this, position.toFloat());
    bool grid = false, objects = false;
    getEffectiveSnapSettings(grid, objects);
    if (objects) {
        // Both calls read and write the same q, so the second starts from the point the first may
        // have moved. The guides are made after both, and so pass through the final point.
        t_object *b1 = jpatcher_snappointtoobject(patcher, patcherView, &q.x, &q.y, 0, nullptr, k_snap_tolerance, 0,
                                                  nullptr, 1);
        t_object *b2 = jpatcher_snappointtoobject(patcher, patcherView, &q.x, &q.y, 0, nullptr, k_snap_tolerance, 0,
                                                  nullptr, 2);
        if (b1) {
            // The guide runs between the box's top and the point, whichever is higher. With a top
            // of 40 and q.y at 100 it spans 40 to 100; with q.y at 10 it spans 10 to 40.
            const double top = rect_in(b1, patcherView).y;
            verticalGuide = std::make_unique<AlignmentGuideComponent>(zoomController.get(), q.x, std::min(top, q.y),
                                                                      q.x, std::max(top, q.y));
            toolsLayer->addAndMakeVisible(*verticalGuide);
            verticalGuide->updateComponentBounds();
        }
        if (b2) {
            const double left = rect_in(b2, patcherView).x;
            horizontalGuide = std::make_unique<AlignmentGuideComponent>(zoomController.get(), std::min(left, q.x),
                                                                        q.y, std::max(left, q.x), q.y);
            toolsLayer->addAndMakeVisible(*horizontalGuide);
            horizontalGuide->updateComponentBounds();
        }
        // The grid is a fallback: one box caught on either axis is enough to leave both
        // coordinates off the grid.
        if (!b1 && !b2 && grid)
            jpatcher_snappointtogrid(patcher, &q.x, &q.y);
    } else if (grid) {
        jpatcher_snappointtogrid(patcher, &q.x, &q.y);
    }
    // Undoes the conversion above, by way of the content component. Rounding to whole pixels can
    // shift the snapped point by a fraction, which itemDropped then carries into its canvas point.
    const juce::Point<float> local = getLocalPoint(content.get(), canvasToContent(q).toFloat());
    position = {juce::roundToInt(local.x), juce::roundToInt(local.y)};
}

void PatcherComponent::itemDropped(const SourceDetails &details)
{
    // The toolkit carries no drag offset: the point is the pointer's.
    juce::Point<int> p = details.localPosition;
    // From here on p is the snapped point, and both the screen and the canvas coordinates are
    // derived from it.
    itemSnapDragPosition(details, p);
    const juce::Point<int> screen = localPointToGlobal(p);
    const juce::Point<double> q = componentPositionToCanvas(this, p.toFloat());
    if (t_object *drag = getDrag(details.description.toString()))
        jdrag_setglobalcoords(drag, screen.x, screen.y);
    // The cast cuts the fraction off towards zero: 12.9 becomes 12.
    const SourceDetails canvas(details.description, details.sourceComponent.get(),
                               {static_cast<int>(q.x), static_cast<int>(q.y)});
    // The controller holds this view for the length of the recipient's drop and is set back to
    // null right after, so the two calls must stay around it.
    jpatchercontroller_setpatcherview(controller, patcherView);
    DragRecipient::itemDropped(canvas);
    jpatchercontroller_setpatcherview(controller, nullptr);
    deleteGuides();
}

// Dropped files are converted to canvas units but take no part in snapping, and no guides are
// involved.
void PatcherComponent::filesDropped(const juce::StringArray &files, int x, int y)
{
    const juce::Point<double> q = componentPositionToCanvas(this, juce::Point<float>(float(x), float(y)));
    DragRecipient::filesDropped(files, juce::roundToInt(q.x), juce::roundToInt(q.y));
}

juce::Point<int> PatcherComponent::dropPointToScreen(juce::Point<int> canvasPoint) const
{
    int sx = 0, sy = 0;
    canvasToScreen(canvasPoint.x, canvasPoint.y, sx, sy);
    return {sx, sy};
}

// Combines the view's two settings with the modifiers held now. With both settings off, Alt turns
// on the grid and Command the objects. With either on, Command turns both off and Alt flips each:
// grid on and objects off becomes grid off and objects on. The call can also clear
// snapOptionLatch, so it is more than a query.
void PatcherComponent::getEffectiveSnapSettings(bool &snapToGrid, bool &snapToObjects)
{
    const bool g = viewLong("gridsnap") != 0;
    const bool o = viewLong("snaptoobjects") != 0;
    const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
    bool t = false;
    // While the latch is set, a held Alt is ignored. The first call that finds Alt up clears it,
    // and the next press counts again.
    if (!snapOptionLatch)
        t = mods.isAltDown();
    else if (!mods.isAltDown())
        snapOptionLatch = false;
    snapToGrid = g;
    snapToObjects = o;
    // Shift while a single box is being moved overrides every other combination, hence the return
    // before they are looked at.
    if (mods.isShiftDown() && movingBoxes && boxSelection.getNumSelected() == 1) {
        snapToGrid = snapToObjects = false;
        return;
    }
    if (!g && !o) {
        snapToGrid = t;
        snapToObjects = mods.isCommandDown();
    } else if (mods.isCommandDown()) {
        snapToGrid = snapToObjects = false;
    } else if (t) {
        snapToGrid = !g;
        snapToObjects = !o;
    }
}

// Searches front to back: the box layer before the background layer, and in each the last child
// first, as JUCE draws that one on top. A box without a hint does not end the search, so a hint on
// a box behind it can still be found.
BoxComponent *PatcherComponent::getTooltipClientForHintObjectUnderMouse() const
{
    if (!getLocked())
        return nullptr;
    const juce::Point<float> mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const bool presentation = getPresentation();
    for (juce::Component *layer : {boxLayer.get(), backgroundLayer.get()}) {
        if (!layer)
            continue;
        for (int i = layer->getNumChildComponents(); --i >= 0;) {
            juce::Component *child = layer->getChildComponent(i);
            const juce::Point<float> p = child->getLocalPoint(nullptr, mouse);
            // The right and bottom edges are outside: a box 50 wide covers 0 up to, but not
            // including, 50.
            if (p.x < 0 || p.y < 0 || p.x >= child->getWidth() || p.y >= child->getHeight())
                continue;
            auto *bc = dynamic_cast<BoxComponent *>(child);
            if (!bc || !bc->box || (presentation && !jbox_get_presentation(bc->box)))
                continue;
            t_symbol *hint = jbox_get_hint(bc->box);
            if (hint && hint != _sym_nothing && hint->s_name[0])
                return bc;
        }
    }
    return nullptr;
}

juce::String PatcherComponent::getTooltip()
{
    BoxComponent *bc = getTooltipClientForHintObjectUnderMouse();
    if (!bc)
        return {};
    // Box components that give their own tooltips speak for themselves.
    if (auto *client = dynamic_cast<juce::TooltipClient *>(static_cast<juce::Component *>(bc)))
        return client->getTooltip();
    // The search returns a box only when its hint is non-null and not empty, so it can be read
    // here without another test.
    return juce::String::fromUTF8(jbox_get_hint(bc->box)->s_name);
}

// Searches afresh for the box under the mouse; when there is none, bounds stays as the caller set
// it.
void PatcherComponent::updateTooltipBounds(const juce::String &text, juce::Point<int> position,
                                           juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    if (BoxComponent *bc = getTooltipClientForHintObjectUnderMouse())
        bc->updateTooltipBounds(text, position, parentArea, bounds);
}

int PatcherComponent::getDelayBeforeTipAppears()
{
    BoxComponent *bc = getTooltipClientForHintObjectUnderMouse();
    return bc ? bc->getDelayBeforeTipAppears() : 0;
}
