/*
 * Turns a JUCE component's painting and mouse events into calls to the methods the box object
 * answers by name, such as "paint" and "mousedown". Painting lends the view a graphics context for
 * the length of the call; mouse events go through tell, which needs a locked view. A contained
 * component takes the place of the box's own painting, and is refitted on each resize when it came
 * through showContainedComponent.
 */
#include "ui/patcherview/box_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jinput.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

}

// viewPresentation points into the view's own record, so later reads see the current flag without
// asking for it again; the view has to stay alive as long as it is read.
BoxComponent::BoxComponent(t_object *box, t_object *view, ZoomController *zoom)
    : ZoomableComponent(zoom), box(box), view(view),
      viewPresentation(patcherview_detail::is_view(view) ? &reinterpret_cast<t_patcherview *>(view)->presentation
                                                          : nullptr)
{
    setOpaque(false);
}

BoxComponent::~BoxComponent()
{
    // The contained component goes first: it may ask its parent on the way.
    contained.reset();
}

// Read from the box record and the view's own state: a zoom asks every box
// at once, and the attribute road would read both by name each time.
juce::Rectangle<double> BoxComponent::getTargetBoundsCanvasRelative() const
{
    if (!box)
        return getBounds().toDouble();
    const auto *b = reinterpret_cast<const t_jbox *>(box);
    // A patcher view is read through the stored pointer and another view through the API call;
    // with no view the patching rectangle is used.
    const bool presenting = viewPresentation ? *viewPresentation != 0 : view && patcherview_get_presentation(view) != 0;
    const t_rect &r = presenting && b->b_presentation ? b->b_presentation_rect : b->b_patching_rect;
    return {r.x, r.y, r.width, r.height};
}

void BoxComponent::setContainedComponent(juce::Component *component)
{
    contained.reset(component);
    // Both flags are cleared so that fitContained leaves a component set this way alone: its
    // bounds and visibility stay with the caller.
    fitsContained = false;
    zoomedContained = false;
    if (component)
        addChildComponent(component);
}

void BoxComponent::showContainedComponent(juce::Component *component, bool zoomed)
{
    setContainedComponent(component);
    if (!component)
        return;
    // Set only after setContainedComponent, which clears both flags.
    fitsContained = true;
    zoomedContained = zoomed;
    fitContained();
    component->setVisible(true);
}

void BoxComponent::fitContained()
{
    if (!contained || !fitsContained)
        return;
    const double z = zoomedContained && controller ? controller->getZoom() : 1.0;
    if (z == 1.0) {
        contained->setTransform({});
        contained->setBounds(getLocalBounds());
        return;
    }
    // The child is laid out in unscaled units and enlarged by the transform: at zoom 2 a component
    // 200 pixels wide gives it a width of 100, drawn across 200.
    contained->setTransform(juce::AffineTransform::scale(static_cast<float>(z)));
    contained->setBounds(0, 0, juce::roundToInt(getWidth() / z), juce::roundToInt(getHeight() / z));
}

void BoxComponent::resized()
{
    fitContained();
}

void BoxComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    if (contained || !view)
        return;
    method paint = zgetfn(box, S("paint"));
    if (!paint)
        return;
    const juce::Rectangle<double> r = getTargetBoundsCanvasRelative();
    // A box may paint inside another box's paint: the outer context comes back.
    t_jgraphics *outer = patcherview_get_jgraphics(view);
    // The context is sized in canvas units from the box's rectangle, not from the component's
    // pixel size; the transform is passed along separately.
    t_jgraphics *context = jgraphics_create_internal(g, t, juce::roundToInt(r.getWidth()), juce::roundToInt(r.getHeight()));
    patcherview_set_jgraphics(view, context);
    fn_cast<void (*)(t_object *, t_object *)>(paint)(box, view);
    // The outer context goes back before the inner one is destroyed, so the view never holds a
    // destroyed context.
    patcherview_set_jgraphics(view, outer);
    jgraphics_destroy(context);
}

void BoxComponent::tell(t_symbol *message, const juce::MouseEvent &e)
{
    // Unlocked, the pointer edits the patcher instead.
    method m = view && patcherview_get_locked(view) ? zgetfn(box, message) : nullptr;
    if (!m)
        return;
    juce::Point<double> p = e.getEventRelativeTo(this).position.toDouble();
    // With a reference component the point is taken to the canvas and made relative to the box:
    // canvas (130, 45) over a box at (100, 40) gives (30, 5). Without one the plain component
    // position is sent.
    if (controller && controller->getReference()) {
        juce::Component *reference = controller->getReference();
        const juce::Point<double> canvas =
            controller->referenceToCanvas(reference->getLocalPoint(this, e.getEventRelativeTo(this).position).toDouble());
        p = canvas - getTargetBoundsCanvasRelative().getTopLeft();
    }
    const t_pt pt{p.x, p.y};
    // The box's method has to take exactly these arguments, with the point passed by value; the
    // cast does not check it.
    fn_cast<void (*)(t_object *, t_object *, t_pt, long)>(m)(
        box, view, pt, zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0));
}

void BoxComponent::mouseDown(const juce::MouseEvent &e)
{
    tell(S("mousedown"), e);
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e)
{
    tell(S("mousedrag"), e);
}

void BoxComponent::mouseUp(const juce::MouseEvent &e)
{
    tell(S("mouseup"), e);
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e)
{
    tell(S("mouseenter"), e);
}

void BoxComponent::mouseExit(const juce::MouseEvent &e)
{
    tell(S("mouseleave"), e);
}

void BoxComponent::mouseMove(const juce::MouseEvent &e)
{
    tell(S("mousemove"), e);
}
