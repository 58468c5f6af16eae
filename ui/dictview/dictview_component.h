// The toolkit side of "dict.view": a tree of branches and leaves built from
// a clone of the shown dictionary.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct t_dictview;

// A dictionary or an array holding objects: opens and closes.
class DictViewBranchItem : public juce::TreeViewItem {
public:
    /** A count other than 0 is shown after the name in parentheses. */
    DictViewBranchItem(const juce::String &name, long count = 0);

    const juce::String &getName() const noexcept { return name; }
    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return 20; }
    juce::String getUniqueName() const override { return name; }
    void paintItem(juce::Graphics &g, int width, int height) override;
    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour background,
                              bool isMouseOver) override;
    void itemClicked(const juce::MouseEvent &e) override;

private:
    juce::String name;
};

// A key with a plain value, or with an array of plain values.
class DictViewLeafItem : public juce::TreeViewItem {
public:
    DictViewLeafItem(const juce::String &name, long ac, const t_atom *av);

    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return 20; }
    juce::String getUniqueName() const override { return name + name; }
    void paintItem(juce::Graphics &g, int width, int height) override;
    /** The value as shown: the atoms' texts joined by single spaces. */
    std::string valueText() const;

private:
    juce::String name;
    std::vector<t_atom> value;
};

class DictionaryViewComponent : public juce::Component {
public:
    explicit DictionaryViewComponent(t_dictview *box);
    ~DictionaryViewComponent() override;

    void showTreeView();
    void regenerateTree();
    void resized() override;
    void paint(juce::Graphics &g) override;

    /** Branches of depth 1 to level open, all deeper ones closed. */
    void expandToLevel(long level);
    /** The branch named by key ("a::b" a path from the top), and its ancestors, opened or closed. */
    void expandKey(const char *key, bool open);

    t_dictview *getBox() const noexcept { return box; }
    juce::TreeView *getTreeView() const noexcept { return tree.get(); }
    DictViewBranchItem *getRoot() const noexcept { return root.get(); }

private:
    t_dictview *box;
    std::unique_ptr<DictViewBranchItem> root;
    std::unique_ptr<juce::TreeView> tree;
};

// Fills item with the dictionary's keys, in the dictionary's order.
void dictview_add_dictionary(juce::TreeViewItem *item, t_dictionary *d, t_object *owner);

// A component deleted with its view's box component before the box heard
// "freepatcherview" is skipped, not used.
struct dictview_views : std::unordered_map<t_object *, juce::Component::SafePointer<DictionaryViewComponent>> {};
