// What the patcher component selects: box and cord components, and the
// ordered sets of them it keeps, one for boxes and one for cords.
#pragma once

#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class SelectableComponent : public ZoomableComponent {
public:
    explicit SelectableComponent(PatcherComponent *owner);

    /** The box or cord object shown. */
    virtual t_object *getObject() const = 0;
    /** "box" or "patchline". */
    virtual t_symbol *getType() const = 0;
    virtual bool canSelect() const { return true; }
    virtual void selectionStatusChanged(bool) {}

    /** The component property "selected". */
    bool isSelected() const;
    PatcherComponent *getOwner() const noexcept { return owner; }

protected:
    PatcherComponent *owner;
};

class SelectedComponentSet : public juce::SelectedItemSet<SelectableComponent *> {
public:
    void itemSelected(SelectableComponent *c) override;
    void itemDeselected(SelectableComponent *c) override;

    /** Drops what the view's state does not allow and remakes the sizing handles. */
    void updateSelectionForView();
    /** Remakes the sizing handles of a box. */
    void updateComponent(SelectableComponent *c);
    /** The selection as object atoms, with `before` empty atoms ahead and
        `after` behind; a count of 0 allocates them (the caller frees them),
        else it is the size of the caller's array. 0, or -1 for null outputs
        or a small array (outputs untouched). */
    long getSelectedObjects(long &count, t_atom *&atoms, long before, long after) const;
    long getSelectedObjects(long *count, t_atom **atoms, long before, long after) const;
    /** Makes the selection exactly these, in this order, changing only the difference. */
    void setSelectedComponents(const juce::Array<SelectableComponent *> &components);

    PatcherComponent *owner = nullptr;

private:
    void changed_(SelectableComponent *c, bool selected);
};
