/*
 * Turns a component's canvas rectangle into bounds in its parent and paints it at the exact
 * fractional place. Placement scales and offsets the rectangle, keeps the float result in
 * fractionalBounds and gives the component the whole-pixel rectangle around it. Painting and the
 * mapping back to the canvas read fractionalBounds again, but only while it still matches the
 * actual bounds.
 */
#include "ui/toolbar/zoomable_component.h"
#include "ui/window/zov_top_level_window.h"

#include <cmath>
#include <limits>
#include <unordered_set>

namespace {

int clamp_int(double v) noexcept
{
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    // Written as a negated test so that NaN, which fails every comparison, ends here too. The
    // range is checked before the cast because converting an out-of-range double to int is
    // undefined; 3e9 becomes 2147483647.
    if (!(v > lo))
        return std::numeric_limits<int>::min();
    if (v >= hi)
        return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// The live zoomable components, by their component: components live on the
// message thread alone.
std::unordered_set<const juce::Component *> &zoomables()
{
    static std::unordered_set<const juce::Component *> set;
    return set;
}

juce::ComponentAnimator *running_animator()
{
    // May give null, in which case the callers place the component without animation.
    juce::Desktop *d = zov_running_desktop();
    return d ? &d->getAnimator() : nullptr;
}

}

ZoomableComponent::ZoomableComponent(ZoomController *c) : controller(c)
{
    getProperties().set("ZoomableComponent", true);
    zoomables().insert(this);
}

ZoomableComponent::~ZoomableComponent()
{
    // Runs before the base class is torn down, so from here on fromComponent no longer casts this
    // pointer to a zoomable component.
    zoomables().erase(this);
}

ZoomableComponent *ZoomableComponent::fromComponent(juce::Component *c) noexcept
{
    // Every zoomable component is a component through this class alone, so
    // the cast from one found in the set is exact.
    return c && zoomables().count(c) ? static_cast<ZoomableComponent *>(c) : nullptr;
}

juce::Rectangle<int> ZoomableComponent::enclosingBounds(juce::Rectangle<float> r) noexcept
{
    // Edges are rounded outwards, not the size: a span from 10.3 to 15.5 becomes 10 to 16, 6
    // pixels wide, where rounding up the width of 5.2 from 10 would also give 16 but could fall
    // short for other fractions.
    const int left = clamp_int(std::floor(static_cast<double>(r.getX())));
    const int top = clamp_int(std::floor(static_cast<double>(r.getY())));
    const int right = clamp_int(std::ceil(static_cast<double>(r.getRight())));
    const int bottom = clamp_int(std::ceil(static_cast<double>(r.getBottom())));
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom);
}

juce::Rectangle<float> ZoomableComponent::targetBoundsInParent() const
{
    if (!controller)
        return getBounds().toFloat();
    const juce::Rectangle<double> r = getTargetBoundsCanvasRelative();
    const double zoom = controller->getZoom();
    const juce::Point<int> offset = controller->getWorldOffset();
    // Computed in doubles and narrowed to float only at the end. With zoom 2 and offset -5, canvas
    // 10 to 20 becomes 15 to 35. The minimum and absolute value below keep the size from going
    // negative.
    const double x1 = r.getX() * zoom + offset.x, x2 = r.getRight() * zoom + offset.x;
    const double y1 = r.getY() * zoom + offset.y, y2 = r.getBottom() * zoom + offset.y;
    const juce::Rectangle<float> inReference(static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                                             static_cast<float>(std::abs(x2 - x1)), static_cast<float>(std::abs(y2 - y1)));
    juce::Component *parent = getParentComponent();
    juce::Component *reference = controller->getReference();
    if (!parent || !reference || parent == reference)
        return inReference;
    // A layer filling the reference from its origin shares its coordinates.
    if (parent->getParentComponent() == reference && parent->getPosition().isOrigin() && !parent->isTransformed())
        return inReference;
    return parent->getLocalArea(reference, inReference);
}

void ZoomableComponent::updateComponentBounds()
{
    // Stored before setBounds, whose moved and resized callbacks can then read the new exact
    // place. An animation is cancelled by jumping to its end, so a fade is left at its final
    // opacity before the bounds are replaced.
    fractionalBounds = targetBoundsInParent();
    if (juce::ComponentAnimator *a = running_animator(); a && a->isAnimating() && a->isAnimating(this))
        a->cancelAnimation(this, true);
    setBounds(enclosingBounds(fractionalBounds));
}

void ZoomableComponent::updateComponentBoundsAndVisibility(bool visible, int milliseconds)
{
    fractionalBounds = targetBoundsInParent();
    const juce::Rectangle<int> bounds = enclosingBounds(fractionalBounds);
    const float opacity = visible ? 1.0f : 0.0f;
    juce::ComponentAnimator *a = running_animator();
    // Fades only when a time is given, the component has been painted and an animator exists;
    // otherwise the end state is set directly below.
    if (milliseconds != 0 && painted && a) {
        if (visible)
            setVisible(true);
        // The final size is set up front, so the animation only moves and fades the component and
        // does not stretch it.
        setSize(bounds.getWidth(), bounds.getHeight());
        // Hiding fades a proxy image, so the component itself can go at once.
        a->animateComponent(this, bounds, opacity, milliseconds, !visible, 1.0, 1.0);
        if (!visible)
            setVisible(false);
        return;
    }
    // Cancelled without jumping to the end, as opacity, bounds and visibility are all set next.
    // The opacity matters because a broken-off fade may have left it partway.
    if (a && a->isAnimating() && a->isAnimating(this))
        a->cancelAnimation(this, false);
    setAlpha(opacity);
    setBounds(bounds);
    setVisible(visible);
}

juce::Rectangle<float> ZoomableComponent::getBoundsFractional() const
{
    // During an animated move the bounds usually differ from the stored target, and the
    // whole-pixel bounds are used.
    if (enclosingBounds(fractionalBounds) == getBounds())
        return fractionalBounds;
    return getBounds().toFloat();
}

juce::Rectangle<double> ZoomableComponent::getBoundsCanvasRelative() const
{
    juce::Rectangle<float> b = getBoundsFractional();
    juce::Component *parent = getParentComponent();
    juce::Component *reference = controller ? controller->getReference() : nullptr;
    // Undoes the placement in reverse: parent to reference first, then reference to canvas.
    // Without a controller the result stays in the parent's coordinates.
    if (parent && reference && parent != reference)
        b = reference->getLocalArea(parent, b);
    if (!controller)
        return b.toDouble();
    const juce::Point<double> a = controller->referenceToCanvas(b.getTopLeft().toDouble());
    const juce::Point<double> c = controller->referenceToCanvas(b.getBottomRight().toDouble());
    return {a.x, a.y, c.x - a.x, c.y - a.y};
}

void ZoomableComponent::prepareToPaint(juce::Graphics &g, juce::AffineTransform &t) const
{
    t = controller ? controller->getTransform() : juce::AffineTransform();
    // An unclipped component gets the plain scale, without the fractional shift below.
    if (unclipped)
        return;
    const juce::Rectangle<float> b = getBoundsFractional();
    // The part lost to whole pixels: an exact x of 10.3 in bounds starting at 10 gives 0.3.
    const float dx = b.getX() - static_cast<float>(getX());
    const float dy = b.getY() - static_cast<float>(getY());
    // A whole-pixel rectangle clips exactly; only a fractional one needs a path.
    const juce::Rectangle<float> area(dx, dy, b.getWidth(), b.getHeight());
    if (area.toNearestInt().toFloat() == area) {
        g.reduceClipRegion(area.toNearestInt());
    } else {
        juce::Path clip;
        clip.addRectangle(area);
        g.reduceClipRegion(clip);
    }
    // The shift is applied after the scale, so it is in pixels and does not grow with the zoom.
    t = t.translated(dx, dy);
}

void ZoomableComponent::paint(juce::Graphics &g)
{
    // From now on a visibility change with a duration may fade.
    painted = true;
    juce::AffineTransform t;
    prepareToPaint(g, t);
    paint(g, t);
}

void ZoomableComponent::paintOverChildren(juce::Graphics &g)
{
    juce::AffineTransform t;
    prepareToPaint(g, t);
    paintOverChildren(g, t);
}
