// The delete button of locked cord editing: a red disc with a white cross
// over the cord under the mouse. Releasing on it removes the cord as one
// undoable edit; leaving it removes only the button.
#include "ui/patcherview/cords/patchline_component.h"

#include "ui/patcherview/component/patcher_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jpatchercontroller.h"
#include "zov/symbol.h"

namespace {

// Set on each button and searched for by patchline_find_deleter, so both must use this constant.
constexpr const char *deleter_id = "patchline_deleter";

}

PatchlineDeleterComponent::PatchlineDeleterComponent(PatcherComponent *o, PatchlineComponent *c, int px, int py)
    : ZoomableComponent(o ? o->getZoomController() : nullptr), owner(o), cord(c), x(px), y(py)
{
    setComponentID(deleter_id);
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {}));
    setComponentEffect(&shadow);
    if (owner)
        owner->addComponentListener(this);
}

PatchlineDeleterComponent::~PatchlineDeleterComponent()
{
    // The owner may be gone already; then there is nothing to unregister from.
    if (PatcherComponent *o = owner.getComponent())
        o->removeComponentListener(this);
}

void PatchlineDeleterComponent::componentBeingDeleted(juce::Component &)
{
    // The button goes with the patcher component that holds it.
    delete this;
}

juce::Rectangle<double> PatchlineDeleterComponent::getTargetBoundsCanvasRelative() const
{
    return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(size), static_cast<double>(size)};
}

// The transform is not applied: the disc is drawn in the component's own coordinates. The cross is
// inset by 4 on each side, so a size of 16 runs it from 4 to 12.
void PatchlineDeleterComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    const juce::Colour red = juce::Colour(0xffff0000u).withAlpha(0.85f);
    g.setColour(pressed ? red.darker(0.25f) : red);
    g.fillEllipse(0, 0, static_cast<float>(size), static_cast<float>(size));
    g.setColour(juce::Colours::white);
    const float far = static_cast<float>(size - 4);
    g.drawLine(4, 4, far, far, 1.0f);
    g.drawLine(4, far, far, 4, 1.0f);
}

void PatchlineDeleterComponent::mouseDown(const juce::MouseEvent &)
{
    pressed = true;
    repaint();
}

void PatchlineDeleterComponent::mouseUp(const juce::MouseEvent &)
{
    // The button deletes itself: take what the removal needs first.
    PatchlineComponent *c = cord.getComponent();
    t_object *line = c ? c->getObject() : nullptr;
    t_object *controller = owner ? owner->controller : nullptr;
    delete this;
    // Only locals may be used from here on, as the members went with the button. If the cord or
    // controller was gone, the button still disappears but nothing is removed.
    if (!line || !controller)
        return;
    t_atom a;
    atom_setobj(&a, line);
    // The begin and end calls make the removal one undo step, so no return may come between them.
    jpatchercontroller_begintransaction_localized(controller, gensym("removeline"));
    jpatchercontroller_removelines(controller, 1, &a);
    jpatchercontroller_endtransaction(controller);
}

void PatchlineDeleterComponent::mouseExit(const juce::MouseEvent &)
{
    delete this;
}

PatchlineDeleterComponent *patchline_find_deleter(PatcherComponent *owner)
{
    if (!owner)
        return nullptr;
    for (juce::Component *child : owner->getChildren())
        if (child->getComponentID() == deleter_id)
            return dynamic_cast<PatchlineDeleterComponent *>(child);
    return nullptr;
}

// Keeps at most one button per patcher component: the same cord keeps its button, another cord
// replaces it. It needs a locked view whose patcher has lockededit set, and the patcher is tested
// before its attribute is read.
void patchline_offer_deleter(PatcherComponent *owner, PatchlineComponent *cord, juce::Point<int> mouse)
{
    if (!owner || !cord || !owner->patcher || !owner->getLocked() ||
        !object_attr_getlong(owner->patcher, gensym("lockededit")))
        return;
    if (PatchlineDeleterComponent *present = patchline_find_deleter(owner)) {
        if (present->getCord() == cord)
            return;
        // Destroying a component also takes it out of its parent, so the old button needs no
        // separate removal.
        delete present;
    }
    // Half of 16 each way centres the button on the mouse: at (100, 60) it covers 92, 52 to 108,
    // 68, so the mouse starts inside it.
    const juce::Point<int> at = mouse - juce::Point<int>(8, 8);
    const juce::Point<double> canvas = owner->componentPositionToCanvas(owner, at.toFloat());
    // The button keeps its place in canvas units, with fractions cut off, while setBounds below
    // uses the owner's own coordinates. The parent does not own it: it deletes itself on release,
    // on mouse exit or with its owner, or is deleted above when replaced.
    auto *button = new PatchlineDeleterComponent(owner, cord, static_cast<int>(canvas.x), static_cast<int>(canvas.y));
    owner->addAndMakeVisible(button);
    button->setBounds(at.x, at.y, 16, 16);
}
