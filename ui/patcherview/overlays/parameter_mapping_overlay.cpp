/*
 * Sorts the visible boxes of a patcher view into parameters, candidates and embedded views on
 * every paint, then draws each group and lays a pale veil over the rest. Nothing about the boxes
 * is kept between paints, so a change shows after a repaint. The state kept is the mapping kind,
 * the colour and whether the overlay is active at all. Switching the mode and changing visibility
 * both end in a fade, a hide or a repaint.
 */
#include "ui/patcherview/overlays/parameter_mapping_overlay.h"
#include "ui/patcherview/overlays/mapping_overlay_geometry.h"

#include "core/object/messages/dispatch.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/parameter_api.h"
#include "zov/symbol.h"

#include <algorithm>
#include <vector>

namespace geometry = mapping_overlay_geometry;

namespace {

// In presentation mode a box must belong to the presentation, and in a locked view it must not be
// hidden. A hidden box in an unlocked view still counts as shown.
bool shows_box(const PatcherComponent &owner, t_object *box)
{
    if (owner.getPresentation() && !jbox_get_presentation(box))
        return false;
    return !(owner.getLocked() && jbox_get_hidden(box));
}

// Views of the patcher-hosting objects are veiled like any other box.
bool veils_view(t_object *box)
{
    t_symbol *cls = object_classname(jbox_get_object(box));
    return cls != gensym("zov~") && cls != gensym("zdev~");
}

}

ParameterMappingOverlay::ParameterMappingOverlay(PatcherComponent &o)
    : owner(o), kind(gensym("")), active(!(o.patcher && object_parameter_is_in_zovtilde(o.patcher) == 1))
{
    setOpaque(false);
}

ParameterMappingOverlay::~ParameterMappingOverlay() = default;

void ParameterMappingOverlay::fadeIn()
{
    // The fade needs a running desktop, a positive fade time and a parent. Without them the
    // overlay just appears.
    if (juce::Desktop *d = zov_running_desktop(); d && PatcherComponent::s_boxfadetime > 0 && getParentComponent())
        d->getAnimator().fadeIn(this, PatcherComponent::s_boxfadetime);
    setVisible(true);
}

void ParameterMappingOverlay::enableMapping(bool on, t_symbol *srctype, const t_jrgba *c)
{
    // Taken before the on/off test, so a colour passed while switching off is kept too. The alpha
    // given is ignored.
    if (c)
        colour = juce::Colour::fromFloatRGBA(static_cast<float>(c->red), static_cast<float>(c->green),
                                             static_cast<float>(c->blue), 1.0f);
    if (on) {
        kind = srctype ? srctype : gensym("");
        if (isVisible())
            repaint();
        else
            fadeIn();
        return;
    }
    kind = gensym("");
    if (isVisible())
        setVisible(false);
    else
        repaint();
}

void ParameterMappingOverlay::updateVisibility(bool show)
{
    if (show && !isVisible())
        fadeIn();
    else if (!show && isVisible())
        setVisible(false);
    else
        repaint();
}

void ParameterMappingOverlay::paint(juce::Graphics &g)
{
    if (!active || !owner.patcher)
        return;
    const double margin = BoxComponent::getMargin(), zoom = owner.getZoomFactor();
    juce::RectangleList<int> parameters, markers;
    std::vector<juce::Rectangle<int>> candidates, views;
    juce::Rectangle<int> target;
    t_object *learning = owner.getLearningFocusBox();
    for (BoxComponent *b : owner.getBoxComponents()) {
        t_object *box = b->getObject();
        if (!box || !shows_box(owner, box))
            continue;
        // getLocalArea converts from the box's coordinates to the overlay's, as the two need not
        // share a parent.
        const juce::Rectangle<int> in = geometry::inner(getLocalArea(b, b->getLocalBounds()), margin, zoom);
        // The order of the tests matters: a box lands in the first group it fits, so one that is
        // already a parameter is not also outlined as a candidate.
        if (parameter_api_objectismappable(owner.patcher, box, 0)) {
            if (box == learning) {
                parameters.add(geometry::target(in, margin, zoom));
                // The plain inner rectangle is kept for the frame, which applies its own, smaller
                // growth.
                target = in;
            } else {
                parameters.add(in);
            }
            if (owner.isBoxMapped(b, kind))
                markers.add(geometry::marker(in));
        } else if (parameter_api_objectismappable(owner.patcher, box, 1)) {
            candidates.push_back(in);
        } else if (b->doesDisplayPatcherView() && veils_view(box)) {
            views.push_back(in);
        }
    }
    const juce::Colour vivid = colour.withMultipliedSaturation(1.5f);
    if (!parameters.isEmpty()) {
        g.setColour(vivid.withAlpha(0.2f));
        g.fillRectList(parameters);
    }
    if (!candidates.empty()) {
        juce::Path path, outline, dashed;
        for (const auto &r : candidates)
            path.addRectangle(r);
        const juce::PathStrokeType stroke(4.0f);
        stroke.createStrokedPath(outline, path);
        g.setColour(vivid.withAlpha(0.45f));
        g.fillPath(outline);
        const float d = geometry::dash_length(zoom);
        // Dashes and gaps alternate and are equally long: 10 pixels each at zoom 2.
        const float dashes[4] = {d, d, d, d};
        stroke.createDashedStroke(dashed, path, dashes, 4);
        g.setColour(vivid.withAlpha(0.7f));
        g.fillPath(dashed);
    }
    // Still empty when the learning box is missing, not shown or not a parameter, and then no
    // frame is drawn.
    if (target.getWidth() > 0 && target.getHeight() > 0) {
        juce::Path frame;
        frame.addRectangle(geometry::target_frame(target, margin, zoom));
        g.setColour(colour.withMultipliedSaturation(0.6f));
        g.strokePath(frame, juce::PathStrokeType(geometry::target_frame_thickness(margin, zoom)));
    }
    if (!markers.isEmpty()) {
        g.setColour(colour.darker(0.4f).withAlpha(0.8f));
        g.fillRectList(markers);
    }
    // What stays clear of the veil.
    juce::RectangleList<int> clear(parameters);
    const juce::Rectangle<int> inside = getLocalBounds().reduced(3);
    // Keeps parameter rectangles out of the outer 3 pixels. The border drawn last is 6 wide and
    // centred on the edge, so its visible half is 3, and the clip must not cut it.
    clear.clipTo(inside.withSize(std::max(0, inside.getWidth()), std::max(0, inside.getHeight())));
    for (const auto &r : views)
        clear.add(r);
    for (const auto &r : candidates) {
        if (clear.isEmpty())
            break;
        // The stroke is 4 wide, so 2 pixels of it lie outside the rectangle; growing by 2 takes
        // the whole outline out of the clear area.
        clear.subtract(r.expanded(2));
    }
    // The clip holds for everything painted after it. The tints, frame and markers must therefore
    // come earlier, or they would be cut away.
    for (const auto &r : clear)
        g.excludeClipRegion(r);
    g.setColour(juce::Colour(245, 245, 245).withAlpha(0.5f));
    g.fillRect(getLocalBounds());
    // Only a view that is its own top view gets the border, so embedded views have none.
    if (owner.patcherView && patcherview_get_topview(owner.patcherView) == owner.patcherView) {
        g.setColour(colour.withMultipliedSaturation(0.5f));
        g.drawRoundedRectangle(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()), 0.0f,
                               6.0f);
    }
}
