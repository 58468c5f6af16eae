/*
 * Draws the two aids and ties their lifetime to the box view they belong to. A drag-over badge is
 * a child of the owner's tools layer and is found again through an ID built from the box's
 * address, so no pointer to it is stored here. The inspector button instead listens to its box,
 * follows its moves and marks it with a property. Both place themselves by giving a rectangle in
 * canvas units, which updateComponentBounds then applies, so that call has to follow once the
 * component is in its layer.
 */
#include "ui/patcherview/overlays/edit_aids.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/clue/jclue.h"
#include "ui/patcherview/boxmenus/post_circular_menu.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <cstdio>

namespace {

ZoomController *zoom_of(BoxComponent *box)
{
    PatcherComponent *owner = box ? box->getOwner() : nullptr;
    return owner ? owner->getZoomController() : nullptr;
}

juce::String badge_id(BoxComponent *box)
{
    // The ID is the address of the box object, not of its view, so add, find and remove agree as
    // long as they are given a view of the same object.
    char id[64];
    std::snprintf(id, sizeof id, "%p_dofbadge", static_cast<void *>(box ? box->box : nullptr));
    return id;
}

}

/* The drag-over picture. */

DragoverFeedbackBadgeComponent::DragoverFeedbackBadgeComponent(BoxComponent *b, t_object *o, float s)
    : ZoomableComponent(zoom_of(b)), box(b), object(o), size(s)
{
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 1, {}));
    setComponentEffect(&shadow);
    setInterceptsMouseClicks(false, false);
}

DragoverFeedbackBadgeComponent::~DragoverFeedbackBadgeComponent() = default;

juce::Rectangle<double> DragoverFeedbackBadgeComponent::getTargetBoundsCanvasRelative() const
{
    if (!box)
        return {};
    const juce::Rectangle<double> r = box->getTargetBoundsCanvasRelative();
    // The square hangs inward from the right edge: a box at x 100, y 20 and 50 wide gives a size
    // 16 badge x 134, y 20.
    return {r.getRight() - size, r.getY(), size, size};
}

void DragoverFeedbackBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    if (!object)
        return;
    // The flag is set before the lookup, so an object without the method or with an unloadable
    // picture is asked once and not again at each repaint.
    if (!loaded) {
        loaded = true;
        t_symbol *name = zgetfn(object, gensym("drawdragoverfeedback"))
                             ? static_cast<t_symbol *>(object_method(object, gensym("drawdragoverfeedback")))
                             : nullptr;
        juce::Drawable *d = nullptr;
        if (name)
            jsvg_load_drawable(name, &d);
        picture.reset(d);
    }
    if (!picture)
        return;
    g.addTransform(t);
    g.setColour(juce::Colours::white);
    g.drawEllipse(0, 0, size, size, 3);
    // Half a unit is left free on each side, and stretchToFit fills the square without keeping the
    // picture's proportions.
    picture->drawWithin(g, {0.5f, 0.5f, size - 1, size - 1}, juce::RectanglePlacement::stretchToFit, 1.0f);
}

void edit_aids_add_dragover_badge(BoxComponent *box, t_object *object)
{
    PatcherComponent *owner = box ? box->getOwner() : nullptr;
    juce::Component *layer = owner ? owner->getToolsLayer() : nullptr;
    if (!layer)
        return;
    // Two badges with one ID would leave the second unreachable, since the search yields a single
    // child. The old one is therefore removed first.
    edit_aids_remove_dragover_badge(box);
    auto *badge = new DragoverFeedbackBadgeComponent(box, object, 16);
    badge->setComponentID(badge_id(box));
    // Added invisible, so that it does not show before its bounds are set.
    layer->addChildComponent(badge);
    badge->updateComponentBounds();
    badge->setVisible(true);
}

DragoverFeedbackBadgeComponent *edit_aids_find_dragover_badge(BoxComponent *box)
{
    PatcherComponent *owner = box ? box->getOwner() : nullptr;
    juce::Component *layer = owner ? owner->getToolsLayer() : nullptr;
    return layer ? dynamic_cast<DragoverFeedbackBadgeComponent *>(layer->findChildWithID(badge_id(box))) : nullptr;
}

void edit_aids_remove_dragover_badge(BoxComponent *box)
{
    // Deleting a JUCE component also takes it out of its parent, and deleting null does nothing,
    // so a box without a badge is fine.
    delete edit_aids_find_dragover_badge(box);
}

/* The inspector button. */

InspectorButtonComponent::InspectorButtonComponent(BoxComponent *b) : ZoomableComponent(zoom_of(b)), box(b)
{
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {}));
    setComponentEffect(&shadow);
    if (box) {
        box->addComponentListener(this);
        box->getProperties().set(PROP_INSPECTORBUTTON, true);
        box->repaint();
    }
}

InspectorButtonComponent::~InspectorButtonComponent()
{
    // Undoes what the constructor did to the box. The pointer is null here if the box view was
    // deleted first.
    if (box) {
        box->removeComponentListener(this);
        box->getProperties().remove(PROP_INSPECTORBUTTON);
        box->repaint();
    }
}

void InspectorButtonComponent::componentBeingDeleted(juce::Component &)
{
    // The pointer is a plain one, so it must be cleared now or the destructor would use a deleted
    // view.
    box = nullptr;
}

juce::Rectangle<double> InspectorButtonComponent::getTargetBoundsCanvasRelative() const
{
    PatcherComponent *owner = box ? box->getOwner() : nullptr;
    if (!owner)
        return {};
    const double zoom = owner->getZoomFactor();
    // Dividing by the zoom cancels the later scaling: at zoom 2 the side is 9 canvas units, which
    // is 18 pixels on screen. A zoom of 0 or less counts as 1.
    const double s = 18 / (zoom > 0 ? zoom : 1);
    const juce::Rectangle<double> r = box->getTargetBoundsCanvasRelative();
    const double bx = r.getX() + BoxComponent::getMargin(), by = r.getY() + r.getHeight() / 2;
    // Four fifths of the button lie left of the box's inner edge, one fifth over it, and it is
    // centred on the box's height.
    return {bx - 0.8 * s, by - 0.5 * s, s, s};
}

void InspectorButtonComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    PostCircularMenu::paintLogoCircle(g, 2, 14, pressed, isMouseOver());
}

void InspectorButtonComponent::mouseEnter(const juce::MouseEvent &)
{
    repaint();
    jclue_writemessage(gensym("jpatcher"), gensym("inspectorbutton"));
}

void InspectorButtonComponent::mouseExit(const juce::MouseEvent &)
{
    repaint();
    jclue_clear(0, 0);
}

void InspectorButtonComponent::mouseDown(const juce::MouseEvent &)
{
    pressed = true;
    repaint();
    // The owner deletes this button once the menu closes: touch nothing after.
    if (PatcherComponent *owner = box ? box->getOwner() : nullptr)
        owner->showCircleMenuFor(box);
}

void InspectorButtonComponent::mouseDrag(const juce::MouseEvent &e)
{
    const bool over = getLocalBounds().contains(e.getPosition());
    // Repaints only when the pointer crosses the button's edge, not on every drag event.
    if (over != pressed) {
        pressed = over;
        repaint();
    }
}

void InspectorButtonComponent::mouseUp(const juce::MouseEvent &)
{
    pressed = false;
    repaint();
}
