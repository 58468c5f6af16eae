// The component of a "projectview" box: a tree of one header row per
// category that holds items, the items below and, under patchers, the
// implicit items they depend on. Every question goes to the model.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

struct t_projectview;

class ProjectViewComponent : public juce::Component {
public:
    ProjectViewComponent(t_projectview *box, t_object *patcherview);
    ~ProjectViewComponent() override;

    /** Rebuilds the rows from the model, keeping the selection. */
    void regenerateTree();
    /** Selects the item row of that category and name. */
    void restoreSelection(t_symbol *category, t_symbol *name);
    /** The selected item row's category and name; false when none. */
    bool getSelection(t_symbol **category, t_symbol **name) const;
    void deselect();
    /** Pops the "addprojectitem" menu up through the patcher view. */
    void popupAddMenu(juce::Point<int> screen);
    /** A drag of the row's item: the drag's text form, or nothing when the
        model lets no drag out of the row. */
    juce::var dragDescription(t_symbol *category, t_symbol *name);
    /** The box is being freed: ask it nothing more. */
    void forgetBox() noexcept { box = nullptr; }

    juce::TreeView &getTree() noexcept { return tree; }
    juce::TreeViewItem *getRoot() noexcept { return root.get(); }
    t_object *getModel() const noexcept;
    t_object *getPatcherView() const noexcept { return patcherview; }

    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void resized() override;

private:
    // A popup click on the tree where there is no row.
    struct EmptyClicks : juce::MouseListener {
        explicit EmptyClicks(ProjectViewComponent &o) : owner(o) {}
        void mouseDown(const juce::MouseEvent &e) override;
        ProjectViewComponent &owner;
    };

    t_projectview *box;
    t_object *patcherview;
    std::unique_ptr<juce::TreeViewItem> root;
    juce::TreeView tree;
    EmptyClicks emptyclicks{*this};
};
