// The least patcher view components: the component of a patcher view with
// its table of box components, and the component of one box. No view makes
// them yet; popups and native graphics boxes reach boxes through them.
#pragma once

#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The component of one box in one view. */
class BoxComponent : public juce::Component {
public:
    explicit BoxComponent(t_object *box) : box(box) {}

    /** Takes the component as its contained child, deleting the one before. */
    void setContainedComponent(juce::Component *component)
    {
        contained.reset(component);
        if (component)
            addChildComponent(component);
    }

    t_object *box; // not owned
    std::unique_ptr<juce::Component> contained;
};

/** The component of a patcher view. */
class PatcherComponent : public juce::Component {
public:
    PatcherComponent();
    ~PatcherComponent() override;

    /** Adds a box's component to the table (the caller owns it). */
    void addBoxComponent(BoxComponent *component);
    void removeBoxComponent(BoxComponent *component);
    /** The box's component in this view, or null. */
    BoxComponent *getBoxComponent(t_object *box) const;

    // box object -> its BoxComponent (keys are the box pointers).
    t_hashtab *boxComponents;
};
