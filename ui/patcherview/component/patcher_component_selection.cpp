// The patcher component's selections as lists of objects: what the view's
// "selectedboxes" and "selectedlines" read and write.
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_viewport.h"
#include "zov/parameter_api.h"
#include "zov/parameter_map.h"

#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jboxgroup.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// Both list getters ask this first. A null view counts as not mapping, so the attribute is not
// read without an object.
bool mapping(t_object *view)
{
    return view && object_attr_getlong(view, gensym("ismappingenabled")) != 0;
}

std::vector<t_object *> objects_of(const SelectedComponentSet &set)
{
    std::vector<t_object *> out;
    for (SelectableComponent *c : set.getItemArray())
        out.push_back(c->getObject());
    return out;
}

}

long PatcherComponent::getSelectedBoxes(long &count, t_atom *&atoms, long before, long after) const
{
    // The -1 lets a caller tell a refused request from an empty selection; count and atoms are
    // still set, so neither is left uninitialised. createPatcherSnapshot tests for a result below
    // zero before it restores anything.
    if (mapping(patcherView)) {
        count = 0;
        atoms = nullptr;
        return -1;
    }
    return boxSelection.getSelectedObjects(count, atoms, before, after);
}

long PatcherComponent::getSelectedLines(long &count, t_atom *&atoms) const
{
    if (mapping(patcherView)) {
        count = 0;
        atoms = nullptr;
        return -1;
    }
    return cordSelection.getSelectedObjects(count, atoms, 0, 0);
}

// Hands the box selection the components found for the atoms. An atom that names no box, or a box
// without a component in this view, is skipped, and a null list or a count of zero passes on an
// empty array.
void PatcherComponent::setSelectedBoxes(long count, t_atom *atoms)
{
    juce::Array<SelectableComponent *> chosen;
    const bool presentation = getPresentation();
    for (long i = 0; atoms && i < count; ++i) {
        t_object *box = patcher ? jpatcher_boxfromatom(patcher, atoms + i) : nullptr;
        BoxComponent *b = box ? getBoxComponent(box) : nullptr;
        // In presentation a box that is not part of the presentation is dropped from the list,
        // since it cannot be picked there. A box named twice is taken once.
        if (b && (!presentation || jbox_get_presentation(box)))
            chosen.addIfNotAlreadyThere(b);
    }
    boxSelection.setSelectedComponents(chosen);
}

void PatcherComponent::setSelectedLines(long count, t_atom *atoms)
{
    // This leaves before the cord selection is touched, so in presentation even an empty list does
    // not change it.
    if (getPresentation())
        return;
    juce::Array<SelectableComponent *> chosen;
    // The type is checked before the atom is read as an object, so numbers and symbols in the list
    // are passed over.
    for (long i = 0; atoms && i < count; ++i)
        if (atom_gettype(atoms + i) == ATOM_OBJECT)
            if (PatchlineComponent *c = getPatchlineComponent(static_cast<t_object *>(atom_getobj(atoms + i))))
                chosen.addIfNotAlreadyThere(c);
    cordSelection.setSelectedComponents(chosen);
}

std::vector<t_object *> PatcherComponent::getSelectedBoxObjects() const
{
    return objects_of(boxSelection);
}

std::vector<t_object *> PatcherComponent::getSelectedCordObjects() const
{
    return objects_of(cordSelection);
}

// A value other than the two selection constants does nothing. The box branch also forgets the
// group member picked on its own, because handleBoxGroup would otherwise go on treating that group
// as opened.
void PatcherComponent::deselectAll(int which)
{
    if (which == selectionBoxes) {
        groupIndividualSelection = nullptr;
        boxSelection.deselectAll();
    } else if (which == selectionCords) {
        cordSelection.deselectAll();
    }
}

// Resolves a click on a grouped box. With a group of A, B and C and no individual pick, A chooses
// all three; if B is the individual pick, calling with C chooses C alone and makes it the new
// pick. False means there was no box or no group, and nothing was changed.
bool PatcherComponent::handleBoxGroup(BoxComponent *box, juce::Array<SelectableComponent *> *array)
{
    long count = 0;
    t_atom *members = nullptr;
    if (!box || jboxgroup_boxes_forbox(box->box, &count, &members) != 0)
        return false;
    juce::Array<SelectableComponent *> chosen;
    BoxComponent *individual = getGroupIndividualSelection();
    bool inThisGroup = false;
    // With no individual pick the loop does not run and the whole group is chosen.
    for (long i = 0; individual && i < count; ++i)
        inThisGroup = inThisGroup || atom_getobj(members + i) == individual->box;
    if (inThisGroup) {
        groupIndividualSelection = box;
        chosen.add(box);
    } else {
        groupIndividualSelection = nullptr;
        for (long i = 0; i < count; ++i)
            if (BoxComponent *b = getBoxComponent(static_cast<t_object *>(atom_getobj(members + i))))
                chosen.add(b);
    }
    sysmem_freeptr(members);
    // Given an array, the members are added to it and the selection itself stays as it is; without
    // one they go straight to the selection.
    if (array) {
        for (SelectableComponent *c : chosen)
            array->addIfNotAlreadyThere(c);
    } else {
        boxSelection.setSelectedComponents(chosen);
    }
    return true;
}

bool PatcherComponent::isBoxMapped(BoxComponent *box, t_symbol *srctype) const
{
    // The map is asked by parameter name, so a missing box, patcher, source type or name answers
    // false.
    t_symbol *name = box && patcher && srctype ? parameter_api_getparamname(patcher, box->getObject()) : nullptr;
    return name && parameter_map_ismapped(patcher, srctype, name);
}

// Switches the overlay, then moves the selection over to the learning focus. Switching off clears
// that focus and leaves the selections alone.
void PatcherComponent::patcherviewnotify_mappingenabled(bool on, t_symbol *srctype, const t_jrgba *colour)
{
    if (viewport)
        viewport->getMappingOverlay().enableMapping(on, srctype, colour);
    if (!on) {
        setLearningFocusBox(nullptr, false);
        return;
    }
    // The mode learns for the first selected parameter; nothing stays selected.
    deselectAll(selectionCords);
    // The objects come from getSelectedBoxObjects because getSelectedBoxes answers -1 while the
    // view reports mapping. This must run before the boxes are deselected below, or there would be
    // nothing left to learn for.
    for (t_object *box : getSelectedBoxObjects())
        if (parameter_api_objectisparameter(patcher, box)) {
            setLearningFocusBox(box, false);
            break;
        }
    deselectAll(selectionBoxes);
    groupIndividualSelection = nullptr;
}

// A null box clears the focus. The view is asked to reveal only a real box and only on request;
// the overlay is repainted either way.
void PatcherComponent::setLearningFocusBox(t_object *box, bool reveal)
{
    learningFocusBox = box;
    if (box && reveal && patcherView)
        object_method(patcherView, gensym("reveal"), jbox_get_object(box));
    if (viewport)
        viewport->getMappingOverlay().repaint();
}
