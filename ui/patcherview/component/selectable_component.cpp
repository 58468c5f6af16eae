// Selecting box and cord components: the "selected" property, the view's
// notice of each change, the sizing handles of selected boxes and the
// selection as lists of objects.
#include "ui/patcherview/component/selectable_component.h"

#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jboxgroup.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

// A null owner is allowed and leaves the component without a zoom controller.
SelectableComponent::SelectableComponent(PatcherComponent *o)
    : ZoomableComponent(o ? o->getZoomController() : nullptr), owner(o)
{
}

bool SelectableComponent::isSelected() const
{
    return static_cast<bool>(getProperties().getWithDefault(PatcherComponent::PROP_SELECTED, false));
}

namespace {

bool is_box(const SelectableComponent *c)
{
    return c->getType() == gensym("box");
}

}

// Selecting and deselecting both end here. The property is written first because updateComponent
// reads it back through isSelected to decide whether a box gets sizing handles.
void SelectedComponentSet::changed_(SelectableComponent *c, bool selected)
{
    c->getProperties().set(PatcherComponent::PROP_SELECTED, selected);
    c->selectionStatusChanged(selected);
    c->repaint();
    const bool box = is_box(c);
    // A cord is raised among its siblings on either change, while a box keeps its place in the
    // stacking order.
    if (!box)
        c->toFront(false);
    if (owner && owner->patcherView)
        object_attr_touch(owner->patcherView, gensym(box ? "selectedboxes" : "selectedlines"));
    updateComponent(c);
    if (owner)
        owner->notifySelectionChanged(c->getType());
}

void SelectedComponentSet::itemSelected(SelectableComponent *c)
{
    if (!c->canSelect()) {
        // The item is already in the set when this is called, so it is taken out again. That runs
        // itemDeselected, which leaves its property false and sends the usual notices.
        deselect(c);
        return;
    }
    changed_(c, true);
}

void SelectedComponentSet::itemDeselected(SelectableComponent *c)
{
    changed_(c, false);
}

void SelectedComponentSet::updateSelectionForView()
{
    if (!owner)
        return;
    if (owner->getLocked()) {
        deselectAll();
    } else if (owner->getPresentation()) {
        // Walks backwards because deselect removes the item from the array; the indices still to
        // come stay valid.
        for (int i = getNumSelected(); --i >= 0;) {
            SelectableComponent *c = getSelectedItem(i);
            if (!is_box(c) || !jbox_get_presentation(c->getObject()))
                deselect(c);
        }
    }
    for (int i = getNumSelected(); --i >= 0;)
        updateComponent(getSelectedItem(i));
}

void SelectedComponentSet::updateComponent(SelectableComponent *c)
{
    auto *b = dynamic_cast<BoxComponent *>(c);
    if (!b || !owner)
        return;
    // The old handles go before any test, so a box that no longer qualifies ends with none and one
    // that does never gets a second set.
    owner->freeBoxSizingComponentsForBoxComponent(b);
    if (!b->isSelected() || owner->isScaleActive() || owner->isScaleSpaceActive())
        return;
    t_object *box = b->getObject();
    // A group's members are sized through its outline, unless one is selected on its own.
    if (jboxgroup_boxisgrouped(box) && owner->getGroupIndividualSelection() != b)
        return;
    const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;
    struct handle {
        int mode, position;
    };
    // In presentation, neither flag gives two handles, growboth alone eight, growy alone four and
    // both together six. Outside it there are four either way, but with other modes and positions
    // when neither flag is set.
    std::vector<handle> handles;
    if (owner->getPresentation()) {
        if (!growy && !growboth)
            handles = {{3, 3}, {7, 7}};
        else if (!growy)
            handles = {{3, 3}, {7, 7}, {1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}};
        else if (!growboth)
            handles = {{0, 0}, {2, 2}, {4, 4}, {6, 6}};
        else
            handles = {{1, 1}, {5, 5}, {0, 0}, {2, 2}, {4, 4}, {6, 6}};
    } else if (!growy && !growboth) {
        handles = {{7, 0}, {3, 2}, {3, 4}, {7, 6}};
    } else {
        handles = {{0, 0}, {2, 2}, {4, 4}, {6, 6}};
    }
    for (const handle &h : handles)
        owner->createBoxSizingComponent(b, h.mode, h.position);
}

long SelectedComponentSet::getSelectedObjects(long &count, t_atom *&atoms, long before, long after) const
{
    return getSelectedObjects(&count, &atoms, before, after);
}

long SelectedComponentSet::getSelectedObjects(long *count, t_atom **atoms, long before, long after) const
{
    if (!count || !atoms)
        return -1;
    // With 2 before, 3 selected and 1 after the total is 6, so a caller's array of 5 is refused
    // before anything is written.
    const long total = before + getNumSelected() + after;
    t_atom *out = *atoms;
    if (*count != 0) {
        if (*count < total)
            return -1;
    } else {
        // A total of 0 allocates nothing and still succeeds, with null atoms and a count of 0.
        out = total > 0 ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(total)))
                        : nullptr;
        if (total > 0 && !out)
            return -1;
        *count = total;
        *atoms = out;
    }
    long i = 0;
    for (; i < before; ++i) {
        out[i].a_type = ATOM_NONE;
        out[i].a_w.w_long = 0;
    }
    for (SelectableComponent *c : getItemArray())
        atom_setobj(out + i++, c->getObject());
    for (long k = 0; k < after; ++k, ++i) {
        out[i].a_type = ATOM_NONE;
        out[i].a_w.w_long = 0;
    }
    return 0;
}

void SelectedComponentSet::setSelectedComponents(const juce::Array<SelectableComponent *> &components)
{
    // Both differences are gathered before anything changes, since deselect and addToSelection
    // alter the array walked here. Going from A, B, C to B, C, D deselects A and adds D; B and C
    // get no notice.
    juce::Array<SelectableComponent *> toAdd = components, toRemove;
    for (SelectableComponent *c : getItemArray()) {
        if (components.contains(c))
            toAdd.removeAllInstancesOf(c);
        else
            toRemove.add(c);
    }
    for (SelectableComponent *c : toRemove)
        deselect(c);
    for (SelectableComponent *c : toAdd)
        addToSelection(c);
}
