// The circle button's geometry and logo.
#include "ui/patcherview/boxmenus/post_circular_menu.h"

#include "app/ui/theme_colour.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/symbol.h"

// Tells whether a point lies on the strip at a box's left edge that opens the circle menu, and
// paints the round logo. isPointOverButton turns a mouse event into a canvas point through the
// owning patcher component and leaves the decision to isCanvasPointOverButton, so both share one
// geometry.
bool PostCircularMenu::isCanvasPointOverButton(juce::Rectangle<double> t, juce::Point<double> p)
{
    if (t.getHeight() < 8)
        return false;
    // A strip 6 wide along the left edge, a tenth of the height free at each end.
    const double margin = 0.1 * t.getHeight();
    // For bounds at 0, 0 with a height of 40 the margin is 4, so x from 7 up to 13 and y from 11
    // up to 29 hit.
    return p.x >= t.getX() + 7 && p.x < t.getX() + 13 && p.y >= t.getY() + 7 + margin &&
           p.y < t.getBottom() - 7 - margin;
}

bool PostCircularMenu::isPointOverButton(BoxComponent *box, const juce::MouseEvent &e)
{
    auto *owner = box ? box->findParentComponentOfClass<PatcherComponent>() : nullptr;
    if (!owner)
        return false;
    const juce::Point<int> at = e.getEventRelativeTo(box).getPosition();
    return isCanvasPointOverButton(box->getTargetBoundsCanvasRelative(),
                                   owner->componentPositionToCanvas(box, at.toFloat()));
}

void PostCircularMenu::paintLogoCircle(juce::Graphics &g, int position, int size, bool pressed, bool hovered)
{
    // These colours stand unless the theme lookups write others.
    juce::Colour fill(0xff4f4f4f), mark(0xffd0d0d0);
    jcolor_getjucecolor(gensym("patcher_circle_fill"), fill);
    jcolor_getjucecolor(gensym("patcher_circle_outline"), mark);
    if (pressed || hovered)
        mark = mark.darker(0.7f);
    const float p = static_cast<float>(position), s = static_cast<float>(size);
    g.setColour(fill);
    g.fillEllipse(p, p, s, s);
    juce::Path triangle;
    // With position 0 and size 20 the corners are 7, 5 then 15, 10 then 7, 15.
    triangle.addTriangle(p + 0.35f * s, p + 0.25f * s, p + 0.75f * s, p + 0.5f * s, p + 0.35f * s, p + 0.75f * s);
    g.setColour(mark);
    g.fillPath(triangle);
}
