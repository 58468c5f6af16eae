/*
 * Paints a badge over one outlet of a box and handles clicks on it. Each paint reads the waiting
 * count from the box again, so nothing here stores it. The badge listens to its box and drops the
 * pointer when the box is destroyed, which is why the later methods test it first. A release over
 * the close circle hands the outlet to the debug queue, then asks the box to remove the badge.
 */
#include "ui/patcherview/boxoverlays/pending_outlet_calls_component.h"

#include "app/prefs/simple_prefs.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/draw_records.h"
#include "ui/patcherview/boxes/box_component.h"
#include "zov/jbox.h"
#include "zov/msg_stack.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

namespace {

juce::Font bold_system_font()
{
    t_symbol *face = preferences_getsystemfontname_style(1, 0);
    return zov_draw::font_of(face ? face->s_name : "", false, true, 13);
}

juce::Colour theme(const char *name)
{
    juce::Colour c(0xffd04040);
    jcolor_getjucecolor(gensym(name), c);
    return c;
}

}

// The box must not be null, as it is read at once. badgeFont is declared before badgeHeight, so it
// is ready when the height is taken from it; the cast truncates, so a font height of 13 gives 19.
PendingOutletCallsComponent::PendingOutletCallsComponent(BoxComponent *b, long outlet)
    : ZoomableComponent(b->getZoomController()), box(b), badgeFont(bold_system_font()), outletIndex(outlet),
      badgeHeight(static_cast<int>(1.5 * badgeFont.getHeight()))
{
    box->addComponentListener(this);
    setInterceptsMouseClicks(true, true);
}

PendingOutletCallsComponent::~PendingOutletCallsComponent()
{
    // Null once the box has gone first; otherwise the box would keep a listener that no longer
    // exists.
    if (box)
        box->removeComponentListener(this);
}

double PendingOutletCallsComponent::zoom() const noexcept
{
    return controller ? controller->getZoom() : 1.0;
}

void PendingOutletCallsComponent::componentBeingDeleted(juce::Component &)
{
    box = nullptr;
}

juce::Rectangle<double> PendingOutletCallsComponent::getTargetBoundsCanvasRelative() const
{
    if (!box)
        return {};
    const juce::Rectangle<double> r = box->getTargetBoundsCanvasRelative();
    t_rect p{};
    jbox_ioplacement(reinterpret_cast<t_jbox *>(box->box), box->getView(), outletIndex, &p, nullptr, 1);
    const double m = BoxComponent::getMargin();
    // Room for the button (24), three digits and 12 at the right: digits 20 wide make a badge 56
    // wide.
    return {r.getX() + p.x + p.width + m, r.getY() + p.y + p.height + m,
            static_cast<double>(badgeFont.getStringWidth("999")) + 24 + 12, static_cast<double>(badgeHeight)};
}

void PendingOutletCallsComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    const float z = static_cast<float>(zoom());
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Colour fill = theme("patchline_badge_monitor");
    // The body in pixels, the close button in canvas units through the transform.
    g.setColour(fill);
    g.fillRoundedRectangle(0, 0, w, h, z * static_cast<float>(badgeHeight) / 2);
    const float m = static_cast<float>(closeInset());
    juce::Path circle;
    // With a height of 19 the inset is 3.5, so the circle runs from 3.5 to 15.5 and sits midway.
    circle.addEllipse(m, m, 12, 12);
    g.setColour(juce::Colour(0xFFFFFFFF));
    g.fillPath(circle, t);
    juce::Path cross;
    cross.startNewSubPath(m + 4, m + 4);
    cross.lineTo(m + 8, m + 8);
    cross.startNewSubPath(m + 8, m + 4);
    cross.lineTo(m + 4, m + 8);
    // Transformed before stroking, so the line width z is not scaled a second time.
    cross.applyTransform(t);
    g.setColour(fill);
    g.strokePath(cross, juce::PathStrokeType(z));
    const long count = box ? jbox_getpendingoutletcallcount(reinterpret_cast<t_jbox *>(box->box), outletIndex) : 0;
    g.setColour(juce::Colours::white);
    g.setFont(badgeFont.withHeight(badgeFont.getHeight() * z));
    g.drawFittedText(juce::String(count), juce::Rectangle<float>(z * 24, 0, w - z * 24, h).toNearestInt(),
                     juce::Justification::centredLeft, 1);
}

// Tests the square around the circle, in pixels: at zoom 2 and height 19 it runs from 7 up to, but
// not including, 31.
bool PendingOutletCallsComponent::isOverCloseButton(juce::Point<float> pixel) const
{
    const double z = zoom(), m = closeInset();
    const double from = z * m, to = z * (m + 12);
    return pixel.x >= from && pixel.x < to && pixel.y >= from && pixel.y < to;
}

void PendingOutletCallsComponent::mouseDown(const juce::MouseEvent &)
{
    pressed = true;
    repaint();
}

void PendingOutletCallsComponent::mouseDrag(const juce::MouseEvent &)
{
    const bool over = isMouseOver(false);
    // The pressed look follows the pointer on and off the badge, with a repaint only when it
    // changes.
    if (over != pressed) {
        pressed = over;
        repaint();
    }
}

// The place of release decides, not the pressed flag. If the object, outlet or queue is missing,
// only the message is skipped and the badge still goes. Removal must stay the last step, since no
// member may be used after it.
void PendingOutletCallsComponent::mouseUp(const juce::MouseEvent &e)
{
    pressed = false;
    if (!box || !isOverCloseButton(e.position)) {
        repaint();
        return;
    }
    t_object *o = jbox_get_object(box->box);
    if (void *outlet = o ? outlet_nth(o, outletIndex) : nullptr)
        if (t_object *queue = debugqueue_getinstance())
            object_method(queue, gensym("chuck"), outlet);
    // Deletes this badge.
    box->removePendingCallsBadge();
}
