/*
 * Draws a box group's frame in one patcher view and registers the function that makes it, so the
 * group object needs no toolkit code of its own. The group drives it: updateBoxes() hands the
 * members to the scaling base class, show() and setSelected() place it in the owner's layers, and
 * fade() takes it out again. The patcher component can go first, so the owner is a weak pointer
 * that is checked before use. The destructor reports back to the group, which then drops its
 * pointer.
 */
#include "ui/boxgroup/gui/box_group_component.h"

#include "ui/patcherview/component/patcher_component.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

// The toolkit side makes the groups' outlines.
const bool s_registered = [] {
    // Runs during static initialization. The lambda captures nothing, so it converts to the plain
    // function pointer the group side stores.
    jboxgroup_setcomponentmaker([](t_jboxgroup *group, t_object *view, long count, t_atom *boxes) -> BoxGroupTarget * {
        void *pc = nullptr;
        if (view)
            object_method(view, gensym("patchercomponent"), &pc);
        if (!pc)
            return nullptr;
        return new BoxGroupComponent(static_cast<PatcherComponent *>(pc), group, count, boxes);
    });
    return true;
}();

std::vector<t_object *> objects_of(long count, t_atom *boxes)
{
    std::vector<t_object *> out;
    for (long i = 0; boxes && i < count; ++i)
        if (auto *o = static_cast<t_object *>(atom_getobj(boxes + i)))
            out.push_back(o);
    return out;
}

}

BoxGroupComponent::BoxGroupComponent(PatcherComponent *o, t_jboxgroup *g, long count, t_atom *b)
    : BoxScalingComponent(o, BoxScalingComponent::scaleSpace, objects_of(count, b), false), owner(o),
      view(o ? o->patcherView : nullptr), group(g)
{
    // Not selected: no handles, and the inside passes clicks to the members.
    setWantsRectangles(false);
    setAllowMoveSizingMode(false);
    if (owner)
        owner->updateSelectedBoxesForView();
}

BoxGroupComponent::~BoxGroupComponent()
{
    // When the group deletes the outline it has already dropped it and this finds nothing. When
    // the toolkit side deletes it, this call keeps the group from holding a dead pointer.
    jboxgroup_componentgone(group, this);
    if (owner)
        owner->updateSelectedBoxesForView();
}

t_object *BoxGroupComponent::patcherView() const
{
    // Kept apart from the owner, so the group can still match this outline to its view once the
    // patcher component is gone.
    return view;
}

void BoxGroupComponent::updateBoxes(long count, t_atom *b)
{
    BoxScalingComponent::updateBoxes(objects_of(count, b));
}

juce::Rectangle<double> BoxGroupComponent::getSpan() const noexcept
{
    const t_rect r = BoxScalingComponent::getSpan();
    return {r.x, r.y, r.width, r.height};
}

void BoxGroupComponent::show(bool on)
{
    if (selected || !owner)
        return;
    juce::Component *layer = owner->getHideWhenDraggingLayer();
    if (layer && getParentComponent() != layer)
        layer->addChildComponent(this);
    updateComponentBounds();
    // At once: a 0 ms fade leaves nothing animating.
    setAlpha(1.0f);
    setVisible(on);
}

void BoxGroupComponent::setSelected(bool on)
{
    selected = on;
    if (owner) {
        if (on) {
            setWantsRectangles(owner->getGroupIndividualSelection() == nullptr);
            if (juce::Component *layer = owner->getHideWhenDraggingLayer()) {
                const bool visible = isVisible();
                layer->addChildComponent(this);
                // Selecting brings up a hidden outline only in an unlocked view; in a locked one
                // it stays as it was.
                setVisible(visible || !patcherview_get_locked(view));
            }
        } else {
            setWantsRectangles(false);
            if (juce::Component *layer = owner->getToolsLayer()) {
                const bool visible = isVisible();
                layer->addChildComponent(this);
                setVisible(visible);
            }
        }
        updateComponentBounds();
    }
    repaint();
}

void BoxGroupComponent::fade()
{
    const int ms = PatcherComponent::s_boxfadetime;
    // JUCE fades a proxy picture placed in the same parent, so this must come before the outline
    // leaves that parent.
    if (isVisible() && hasBeenPainted() && ms > 0)
        juce::Desktop::getInstance().getAnimator().fadeOut(this, ms);
    if (juce::Component *parent = getParentComponent())
        parent->removeChildComponent(this);
    setVisible(false);
}

juce::Colour BoxGroupComponent::getOutlineColour() const
{
    t_jrgba bg{0, 0, 0, 1};
    if (owner && owner->patcher)
        jpatcher_get_editing_bgcolor(owner->patcher, &bg);
    const juce::Colour base = juce::Colour::fromFloatRGBA(static_cast<float>(bg.red), static_cast<float>(bg.green),
                                                          static_cast<float>(bg.blue), 1.0f);
    // On a black background contrasting(0.75) gives a grey of about 191, drawn at alpha 0.75 when
    // selected and 0.25 otherwise.
    return base.contrasting(0.75f).withAlpha(selected ? 0.75f : 0.25f);
}

void BoxGroupComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    setCustomColour(getOutlineColour());
    BoxScalingComponent::paint(g, t);
}
