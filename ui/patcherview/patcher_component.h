// The least patcher view components: the component of a patcher view, with
// a content component that holds one box component per box, and the
// component of one box. A box component either shows the component its box
// gave it or paints the box through the box's "paint" method.
#pragma once

#include "zov/hashtab.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The component of one box in one view. */
class BoxComponent : public juce::Component {
public:
    /** For a box; `view` (may be null) is the view that paints and clicks go through. */
    explicit BoxComponent(t_object *box, t_object *view = nullptr);
    ~BoxComponent() override;

    /** Takes the component as its contained child, deleting the one before. */
    void setContainedComponent(juce::Component *component);
    /** Takes the component and shows it over the whole box, kept at the box's size. */
    void showContainedComponent(juce::Component *component);

    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;

    t_object *box;  // not owned
    t_object *view; // not owned; null outside a view
    std::unique_ptr<juce::Component> contained;

private:
    /** Sends the box the mouse message with the view, the point in the box and the modifiers. */
    void tell(t_symbol *message, const juce::MouseEvent &e);

    bool fitsContained = false;
};

/** The scrolled component of a patcher view: the patcher's background and,
    above it, the layers of background and foreground boxes. */
class PatcherContentComponent : public juce::Component {
public:
    explicit PatcherContentComponent(t_object *patcher);
    void paint(juce::Graphics &g) override;
    void resized() override;

    t_object *patcher; // not owned
    juce::Component backgroundLayer;
    juce::Component boxLayer;
};

/** The component of a patcher view. */
class PatcherComponent : public juce::Component {
public:
    /** Without a view: box components are added by the caller. */
    PatcherComponent();
    /** The component of the view onto the patcher. */
    PatcherComponent(t_object *patcher, t_object *view);
    ~PatcherComponent() override;

    /** Adds a box's component to the table (the caller owns it). */
    void addBoxComponent(BoxComponent *component);
    void removeBoxComponent(BoxComponent *component);
    /** The box's component in this view, or null. */
    BoxComponent *getBoxComponent(t_object *box) const;

    /** Makes the component of a new box, shows it at its rectangle and tells the box of the view. */
    void boxnotify_newobject(t_object *box);
    /** Deletes the component of a box that goes and drops it from the selection and the edit box. */
    void boxnotify_free(t_object *box);
    /** Places the component at the box's rectangle for this view. */
    void boxnotify_rect(t_object *box);
    /** Shows or hides the component as the box is hidden for this view. */
    void boxnotify_hidden(t_object *box);
    /** Layer and stacking of the component by the patcher's box order. */
    void boxnotify_zorder(t_object *box);
    /** Repaints the component. */
    void boxnotify_redraw(t_object *box);
    /** The component takes clicks exactly when the box does not ignore them. */
    void boxnotify_ignoreclick(t_object *box);
    /** Tells every box the view goes ("freepatcherview") and deletes their components. */
    void forgetAllBoxes();
    /** Sends the message with the view to every box that has a method for it. */
    void tellBoxes(t_symbol *message);

    /** The component the view scrolls, or null without a view. */
    juce::Component *getContentComponent() const noexcept { return content.get(); }
    /** The patcher whose content component it is, or null. */
    static t_object *patcherFromContentComponent(juce::Component *c);
    /** The colour of the selection: none here (0). */
    long getColorOfSelection(t_jrgba *color) const;

    /** Selects exactly the given boxes of this view, in that order; others are left out.
        True when the selection changed. */
    bool selectBoxes(const std::vector<t_object *> &boxes);
    /** Selects exactly the given cords of the patcher; true when the selection changed. */
    bool selectCords(const std::vector<t_object *> &cords);
    const std::vector<t_object *> &getSelectedBoxes() const noexcept { return boxSelection; }
    const std::vector<t_object *> &getSelectedCords() const noexcept { return cordSelection; }
    /** Drops a cord that goes from the selection; true when it was selected. */
    bool linenotify_free(t_object *cord);
    /** The box whose text is being edited, or null. */
    t_object *getEditBox() const noexcept { return editBox; }
    void setEditBox(t_object *box) noexcept { editBox = box; }

    void resized() override;

    t_object *patcher = nullptr;     // not owned
    t_object *patcherView = nullptr; // not owned
    // box object -> its BoxComponent (keys are the box pointers).
    t_hashtab *boxComponents;

private:
    std::unique_ptr<PatcherContentComponent> content;
    std::vector<std::unique_ptr<BoxComponent>> ownedBoxes; // made for the view, in creation order
    std::vector<t_object *> boxSelection;
    std::vector<t_object *> cordSelection;
    t_object *editBox = nullptr;
};
