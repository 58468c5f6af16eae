// The toolkit side of the data tree: a tree view and its items, which call
// back into the tree objects and the owner box by message.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataTreeComponent : public juce::TreeView {
public:
    /** For a tree object and the box that shows it. */
    DataTreeComponent(t_object *tree, t_object *owner);
    ~DataTreeComponent() override;

    t_object *getTree() const noexcept { return tree; }
    t_object *getOwner() const noexcept { return owner; }

private:
    t_object *tree;
    t_object *owner;
};

class DataTreeItemComponent : public juce::TreeViewItem {
public:
    /** For a tree item object, with its name and the client's data. */
    DataTreeItemComponent(t_object *item, t_symbol *name, void *assoc);
    ~DataTreeItemComponent() override;

    t_object *getItem() const noexcept { return item; }
    /** The item object is going: nothing is sent to it any more. */
    void forgetItem() noexcept { item = nullptr; }
    t_symbol *getName() const noexcept { return name; }
    void *getAssoc() const noexcept { return assoc; }

    bool mightContainSubItems() override { return getNumSubItems() > 0; }
    void paintItem(juce::Graphics &g, int width, int height) override;
    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour background,
                              bool isMouseOver) override;
    void itemOpennessChanged(bool isNowOpen) override;
    void itemSelectionChanged(bool isNowSelected) override;
    void itemClicked(const juce::MouseEvent &e) override;
    void itemDoubleClicked(const juce::MouseEvent &e) override;

private:
    t_object *owner() const;

    t_object *item;
    t_symbol *name;
    void *assoc;
    bool itemLines;
};
