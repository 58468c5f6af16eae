// The badge of a cord with a watchpoint or disabled, and the temporary
// channel-count badge: both sit at the middle of the cord's longest piece.
#include "ui/patchcords/patchline_badges.h"

#include "app/ui/theme_colour.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/cords/jpatchline.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/cords/patchline_component.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

t_jpatchline *record(PatchlineComponent *c)
{
    // Null without a component, so callers test the result before they read a field.
    return c ? reinterpret_cast<t_jpatchline *>(c->getObject()) : nullptr;
}

ZoomController *zoom_of(PatchlineComponent *c)
{
    return c && c->getOwner() ? c->getOwner()->getZoomController() : nullptr;
}

bool locked_view(PatchlineComponent *c)
{
    return c && c->getOwner() && c->getOwner()->getLocked();
}

juce::Font badge_font(float points)
{
    return juce::Font("Arial", points, juce::Font::bold);
}

}

juce::Colour PatchlineBadgeComponent::monitorColour, PatchlineBadgeComponent::breakColour,
    PatchlineBadgeComponent::postColour, PatchlineBadgeComponent::disabledColour;

// The colours are static, so a new badge also changes those that existing badges use at their next
// paint. The badge listens to the cord to follow its moves and calls it again in the destructor,
// so the cord must outlive the badge.
PatchlineBadgeComponent::PatchlineBadgeComponent(PatchlineComponent *c) : ZoomableComponent(zoom_of(c)), cord(c)
{
    // Read at every construction: a badge made after a theme change has its colours.
    jcolor_getjucecolor(gensym("patchline_badge_monitor"), monitorColour);
    jcolor_getjucecolor(gensym("patchline_badge_break"), breakColour);
    jcolor_getjucecolor(gensym("patchline_badge_post"), postColour);
    jcolor_getjucecolor(gensym("patchline_badge_disabled"), disabledColour);
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {}));
    setComponentEffect(&shadow);
    // Clicks pass through to what lies beneath, so the badge never blocks the cord.
    setInterceptsMouseClicks(false, false);
    if (cord)
        cord->addChangeListener(this);
}

PatchlineBadgeComponent::~PatchlineBadgeComponent()
{
    if (cord)
        cord->removeChangeListener(this);
}

// A piece from (100, 50) to (200, 50) has its middle at (150, 50), which gives the square 142, 42
// with sides of 18. The disc fills the first 16 units and is centred on the middle; the other 2
// lie to its right and below. Without a cord the square sits about the origin.
juce::Rectangle<double> PatchlineBadgeComponent::getTargetBoundsCanvasRelative() const
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (cord)
        cord->getLongestSegmentCanvasRelative(x1, y1, x2, y2);
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    return {mx - size / 2, my - size / 2, size + 2.0, size + 2.0};
}

float PatchlineBadgeComponent::getBadgePositionAlongPath() const
{
    t_jpath *path = cord ? jpatchline_getpath(record(cord)) : nullptr;
    if (!path)
        return 0;
    // This centre is one unit right of and below the middle of the piece, because of the 2 extra
    // units, so it need not lie on the path. Hence the search for the nearest point.
    const juce::Point<double> c = getTargetBoundsCanvasRelative().getCentre();
    double px = 0, py = 0;
    return static_cast<float>(jgraphics_path_getnearestpoint(path, c.x, c.y, &px, &py));
}

void PatchlineBadgeComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    updateComponentBounds();
}

bool PatchlineBadgeComponent::hiddenHere() const
{
    const t_jpatchline *x = record(cord);
    // In an unlocked view a hidden cord keeps its badge.
    return x && x->l_hidden && locked_view(cord);
}

void PatchlineBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    const t_jpatchline *x = record(cord);
    if (!x)
        return;
    const bool disabled = x->l_disabled != 0;
    const bool locked = locked_view(cord);
    const bool tracing = x->l_patcher && object_attr_getlong(x->l_patcher, gensym("tracing"));
    // In a locked view without tracing, only a disabled cord shows its badge.
    if (hiddenHere() || !(tracing || !locked || disabled))
        return;
    long flags = 0;
    juce::String text;
    // Disabled wins over a watchpoint: the cross replaces the number and the flags stay 0.
    if (disabled) {
        text = "x";
    } else if (x->l_wiretap) {
        flags = static_cast<long>(x->l_wiretapflags);
        // An id of -1 leaves the text empty, and the disc is drawn without a number.
        if (x->l_wiretapid != -1)
            text = juce::String(static_cast<juce::int64>(x->l_wiretapid));
    }
    const float alpha = tracing ? 1.0f : 0.4f;
    g.addTransform(t);
    const juce::Rectangle<float> disc(0, 0, size, size);
    // Exactly bits 1 and 2: a ring of the monitor colour around a break disc. With size 16 the
    // inner disc starts at 3.2 and is 9.6 across.
    if (!disabled && flags == 3) {
        g.setColour(monitorColour.withMultipliedAlpha(alpha));
        g.fillEllipse(disc);
        g.setColour(breakColour.withMultipliedAlpha(alpha));
        g.fillEllipse(0.2f * size, 0.2f * size, 0.6f * size, 0.6f * size);
    } else {
        // Bit 2 is tested before bit 1, so flags 2, 6 and 7 give the break colour, 5 the post
        // colour and 1 the monitor colour. Flags 0 or 4 give disabledColour, while a disabled cord
        // itself takes breakColour.
        const juce::Colour fill = (disabled || (flags & 2)) ? breakColour
                                  : (flags & 1)              ? ((flags & 4) ? postColour : monitorColour)
                                                             : disabledColour;
        g.setColour(fill.withMultipliedAlpha(alpha));
        g.fillEllipse(disc);
    }
    // Two or more characters get the smaller font to fit the same disc.
    g.setFont(badge_font(text.length() < 2 ? 14.0f : 12.0f));
    const juce::Colour ink = (disabled || flags) ? juce::Colours::white : juce::Colour(0xff555555u);
    g.setColour(ink.withMultipliedAlpha(alpha));
    g.drawText(text, disc, juce::Justification::centred, false);
}

// Unlike the base badge, this one ignores tracing, locking and the disabled state, and stays away
// only for a cord hidden in a locked view.
void PatchlineInfoBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    t_object *line = cord ? cord->getObject() : nullptr;
    if (!line || hiddenHere())
        return;
    juce::String text;
    long ac = 0;
    t_atom *av = nullptr;
    // If the value is missing or not an integer, the text stays empty and the square is still
    // drawn.
    if (object_attr_getvalueof(line, gensym("channels"), &ac, &av) == ERR_NONE && ac > 0 &&
        atom_gettype(av) == ATOM_LONG)
        text = juce::String(static_cast<juce::int64>(atom_getlong(av)));
    // The attribute call allocated the atoms for the caller; they are freed once the number is
    // copied into the text.
    sysmem_freeptr(av);
    t_jrgba c{0, 0, 0, 1};
    object_attr_getjrgba(line, gensym("paintcolor"), &c);
    g.addTransform(t);
    const juce::Rectangle<float> square(0, 0, size, size);
    g.setColour(juce_color_from_jrgba(&c).darker(0.2f));
    g.fillRoundedRectangle(square, 4);
    // Sized by digits: 8 is set at 14 points, 16 at 12 and 128 at 10.
    g.setFont(badge_font(text.length() == 1 ? 14.0f : text.length() == 2 ? 12.0f : 10.0f));
    g.setColour(juce::Colours::white);
    g.drawText(text, square, juce::Justification::centred, false);
}
