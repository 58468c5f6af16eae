/*
 * Draws an outline that ties a box to the box its parameter is connected to, with a label on top
 * of the target. Asking for the bounds does the geometry: getTargetBoundsCanvasRelative reads the
 * boxes' rectangles and has createPath rebuild the two paths and their origin in canvas units.
 * Painting uses those cached paths as they stand, so the bounds must have been computed first.
 * Once the source is deleted, the geometry is built from the target's frame alone.
 */
#include "ui/patcherview/boxoverlays/param_connection_component.h"

#include "app/prefs/simple_prefs.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/draw_records.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"

namespace {

using R = juce::Rectangle<double>;

juce::Rectangle<float> f(const R &r)
{
    return r.toFloat();
}

// The three segments from the source to the frame: below, right, left and
// above are tried in that order; overlapping both ways goes over the top.
void add_connector(juce::Path &p, const R &s, const R &fr)
{
    auto pt = [](double x, double y) { return juce::Point<float>(static_cast<float>(x), static_cast<float>(y)); };
    // The bend lies halfway across the gap: with the source's bottom at 20 and the frame's top at
    // 60, the path goes down to 40, across to the frame's centre and on to 60. The other sides
    // work alike.
    if (fr.getY() >= s.getBottom()) {
        const double mid = (s.getBottom() + fr.getY()) / 2;
        p.startNewSubPath(pt(s.getCentreX(), s.getBottom()));
        p.lineTo(pt(s.getCentreX(), mid));
        p.lineTo(pt(fr.getCentreX(), mid));
        p.lineTo(pt(fr.getCentreX(), fr.getY()));
    } else if (fr.getX() >= s.getRight()) {
        const double mid = (s.getRight() + fr.getX()) / 2;
        p.startNewSubPath(pt(s.getRight(), s.getCentreY()));
        p.lineTo(pt(mid, s.getCentreY()));
        p.lineTo(pt(mid, fr.getCentreY()));
        p.lineTo(pt(fr.getX(), fr.getCentreY()));
    } else if (fr.getRight() <= s.getX()) {
        const double mid = (fr.getRight() + s.getX()) / 2;
        p.startNewSubPath(pt(s.getX(), s.getCentreY()));
        p.lineTo(pt(mid, s.getCentreY()));
        p.lineTo(pt(mid, fr.getCentreY()));
        p.lineTo(pt(fr.getRight(), fr.getCentreY()));
    } else if (fr.getBottom() <= s.getY()) {
        const double mid = (fr.getBottom() + s.getY()) / 2;
        p.startNewSubPath(pt(s.getCentreX(), s.getY()));
        p.lineTo(pt(s.getCentreX(), mid));
        p.lineTo(pt(fr.getCentreX(), mid));
        p.lineTo(pt(fr.getCentreX(), fr.getBottom()));
    } else {
        // The crossing runs 25 units above the higher of the two tops, so tops at 100 and 80 put
        // it at 55.
        const double top = std::min(s.getY(), fr.getY()) - 25;
        p.startNewSubPath(pt(s.getCentreX(), s.getY()));
        p.lineTo(pt(s.getCentreX(), top));
        p.lineTo(pt(fr.getCentreX(), top));
        p.lineTo(pt(fr.getCentreX(), fr.getY()));
    }
}

juce::Colour hint_fill()
{
    juce::Colour c(0xff3a8ee6);
    jcolor_getjucecolor(gensym("patcher_circle_fill"), c);
    return c;
}

// White on the usual dark fills; a light fill (the default theme's is
// white) would hide white text, so it gets black.
juce::Colour label_text_colour(juce::Colour fill)
{
    return fill.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

}

ParamConnectionComponent::ParamConnectionComponent(PatcherComponent *o, BoxComponent *s, t_object *t, t_symbol *l)
    : ZoomableComponent(o->getZoomController()), owner(o), source(s), target(t), label(l)
{
    t_symbol *face = preferences_getsystemfontname_style(1, 0);
    labelFont = zov_draw::font_of(face ? face->s_name : "", false, true, 13);
    if (source)
        source->addComponentListener(this);
    setInterceptsMouseClicks(false, false);
}

ParamConnectionComponent::~ParamConnectionComponent()
{
    if (source)
        source->removeComponentListener(this);
}

void ParamConnectionComponent::componentBeingDeleted(juce::Component &c)
{
    // Forgetting the source here keeps the destructor and later bounds calls from using a deleted
    // component.
    if (&c == source)
        source = nullptr;
}

void ParamConnectionComponent::createPath(const R *s, const R &t) const
{
    const double fh = labelFont.getHeight();
    const double tw = labelFont.getStringWidthFloat(juce::String::fromUTF8(label ? label->s_name : ""));
    // The label sits directly on the target's top edge. With a font height of 16 and the target at
    // y = 100 it spans 76 to 100; a label wider than the target widens the frame too.
    R l(0, t.getY() - 1.5 * fh, tw + 12, 1.5 * fh);
    l.setCentre(t.getCentreX(), l.getCentreY());
    R fr = t.getUnion(l);
    origin = s ? s->getUnion(fr).getTopLeft() : fr.getTopLeft();
    fr -= origin;
    l -= origin;
    outlinePath.clear();
    juce::Path raw;
    if (s) {
        const R sr = *s - origin;
        raw.addRectangle(f(sr));
        add_connector(raw, sr, fr);
    }
    raw.addRectangle(f(fr));
    outlinePath = raw.createPathWithRoundedCorners(7);
    juce::Path label_outline;
    // The bottom is not trimmed, so the label still meets the target's top edge. The subpath stays
    // open during the rounding, which leaves the two bottom corners square.
    const R inner = l.withTrimmedLeft(1.5).withTrimmedTop(1.5).withTrimmedRight(1.5);
    label_outline.startNewSubPath(f(inner).getBottomLeft());
    label_outline.lineTo(f(inner).getTopLeft());
    label_outline.lineTo(f(inner).getTopRight());
    label_outline.lineTo(f(inner).getBottomRight());
    labelPath = label_outline.createPathWithRoundedCorners(5.25f);
    labelPath.closeSubPath();
    // The route over the top puts the path's upper edge at y = -25. The origin then moves up by 25
    // and the path down by 26.5, which keeps its place on the canvas and adds a margin of 1.5,
    // half the stroke.
    const juce::Rectangle<float> b = outlinePath.getBounds();
    if (b.getX() < 0)
        origin.x += b.getX();
    if (b.getY() < 0)
        origin.y += b.getY();
    const auto shift = juce::AffineTransform::translation(-b.getX() + 1.5f, -b.getY() + 1.5f);
    outlinePath.applyTransform(shift);
    labelPath.applyTransform(shift);
}

juce::Rectangle<double> ParamConnectionComponent::getTargetBoundsCanvasRelative() const
{
    BoxComponent *t = target && owner ? owner->getBoxComponent(target) : nullptr;
    if (!t)
        return {};
    const R tr = t->getTargetBoundsCanvasRelative();
    if (source) {
        const R sr = source->getTargetBoundsCanvasRelative();
        createPath(&sr, tr);
    } else {
        createPath(nullptr, tr);
    }
    const juce::Rectangle<float> b = outlinePath.getBounds();
    return {origin.x - 1.5, origin.y - 1.5, b.getWidth() + 3.0, b.getHeight() + 3.0};
}

void ParamConnectionComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    const float z = controller ? static_cast<float>(controller->getZoom()) : 1.0f;
    const juce::Colour fill = hint_fill();
    g.setColour(fill.withAlpha(source == nullptr ? 0.68f : 0.8f));
    // JUCE transforms the path before stroking it, so the width has to be scaled separately: zoom
    // 2 gives 6.
    g.strokePath(outlinePath, juce::PathStrokeType(3 * z), t);
    g.fillPath(labelPath, t);
    g.setColour(label_text_colour(fill));
    g.setFont(labelFont.withHeight(labelFont.getHeight() * z));
    // The text is drawn without the transform, so its area is taken from the already transformed
    // label.
    const juce::Rectangle<float> area = labelPath.getBounds().transformedBy(t);
    g.drawFittedText(juce::String::fromUTF8(label ? label->s_name : ""), area.toNearestInt(),
                     juce::Justification::centred, 1);
}
