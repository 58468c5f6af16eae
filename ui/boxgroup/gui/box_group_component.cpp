#include "ui/boxgroup/gui/box_group_component.h"

#include "ui/patcherview/patcher_component.h"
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

}

BoxGroupComponent::BoxGroupComponent(PatcherComponent *o, t_jboxgroup *g, long count, t_atom *b)
    : ZoomableComponent(o ? o->getZoomController() : nullptr), owner(o), view(o ? o->patcherView : nullptr), group(g)
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    updateBoxes(count, b);
    if (owner)
        owner->updateSelectedBoxesForView();
}

BoxGroupComponent::~BoxGroupComponent()
{
    jboxgroup_componentgone(group, this);
    if (owner)
        owner->updateSelectedBoxesForView();
}

t_object *BoxGroupComponent::patcherView() const
{
    return view;
}

void BoxGroupComponent::updateSpan()
{
    t_rect r{};
    t_object *patcher = owner ? owner->patcher : nullptr;
    if (patcher && !boxes.empty())
        jpatcher_boxspan(patcher, view, static_cast<long>(boxes.size()), boxes.data(), &r);
    span = {r.x, r.y, r.width, r.height};
}

void BoxGroupComponent::updateBoxes(long count, t_atom *b)
{
    boxes.assign(b, b + (b && count > 0 ? count : 0));
    updateSpan();
    if (getParentComponent())
        updateComponentBounds();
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
            // No selection of single members inside a group yet: a selected group shows its handles.
            wantsRectangles = true;
            if (juce::Component *layer = owner->getHideWhenDraggingLayer()) {
                const bool visible = isVisible();
                layer->addChildComponent(this);
                setVisible(visible || !patcherview_get_locked(view));
            }
        } else {
            wantsRectangles = false;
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
    return base.contrasting(0.75f).withAlpha(selected ? 0.75f : 0.25f);
}

juce::Rectangle<double> BoxGroupComponent::getTargetBoundsCanvasRelative() const
{
    return span.expanded(inset);
}

void BoxGroupComponent::paint(juce::Graphics &g, const juce::AffineTransform &t)
{
    const float zoom = controller ? static_cast<float>(controller->getZoom()) : 1.0f;
    const float o = static_cast<float>(inset) - 0.5f;
    const float w = static_cast<float>(span.getWidth()), h = static_cast<float>(span.getHeight());
    const juce::AffineTransform at = juce::AffineTransform::translation(o, o).followedBy(t);
    g.setColour(getOutlineColour());
    if (wantsRectangles) {
        const float s = static_cast<float>(handleSize), hs = s / 2;
        const float hx = static_cast<float>(std::round(w / 2)), hy = static_cast<float>(std::round(h / 2));
        const juce::Point<float> corners[] = {{-hs, -hs},         {w / 2 - hs, -hs}, {w - hs, -hs},
                                              {w - hs, hy - hs},  {w - hs, h - hs},  {hx - hs, h - hs},
                                              {-hs, h - hs},      {-hs, h / 2 - hs}};
        for (const auto &c : corners) {
            juce::Path p;
            p.addRectangle(c.x, c.y, s, s);
            g.strokePath(p, juce::PathStrokeType(zoom), at);
        }
    }
    juce::Path frame;
    frame.addRectangle(0, 0, w, h);
    g.strokePath(frame, juce::PathStrokeType(zoom), at);
}
