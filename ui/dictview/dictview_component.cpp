// The component each patcher view of a "dict.view" box holds.
#include "ui/dictview/dictview_component.h"
#include "ui/dictview/dictview.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/object.h"

#include <string>

// Keeps one patcher view's tree in step with the box's dictionary. The constructor makes the tree
// view first and then fills it through regenerateTree, which later calls use to throw away the
// rows and build them again. The component owns both the root item and the tree view, and the view
// only points at the root, so the root is detached before either goes away. expandToLevel and
// expandKey change which branches are open and leave the items alone.
DictionaryViewComponent::DictionaryViewComponent(t_dictview *b) : box(b), root(new DictViewBranchItem("root"))
{
    showTreeView();
    root->setOpen(true);
    regenerateTree();
}

DictionaryViewComponent::~DictionaryViewComponent()
{
    if (tree)
        tree->setRootItem(nullptr);
}

void DictionaryViewComponent::showTreeView()
{
    if (tree)
        tree->setRootItem(nullptr);
    tree = std::make_unique<juce::TreeView>();
    addAndMakeVisible(tree.get());
    // The items work out their own indentation from their depth, so the tree must add none.
    tree->setIndentSize(0);
    tree->setDefaultOpenness(true);
    tree->setRootItemVisible(false);
    tree->setRootItem(root.get());
    tree->setMultiSelectEnabled(false);
    tree->setBounds(getLocalBounds());
}

void DictionaryViewComponent::regenerateTree()
{
    root->clearSubItems();
    // The rows are built from a clone, so the registered dictionary is released before the slow
    // part starts. Leaves copy their atoms, which lets the clone go as soon as the tree is filled.
    // If no dictionary has the name, the tree stays empty.
    if (t_dictionary *d = dictobj_findregistered_retain(dictview_name(box))) {
        t_dictionary *clone = dictionary_clone(d);
        dictobj_release(d);
        if (clone) {
            dictview_add_dictionary(root.get(), clone, &box->box.b_ob);
            object_free(clone);
        }
    }
    root->treeHasChanged();
    if (tree)
        tree->getViewport()->setViewPosition(0, 0);
}

void DictionaryViewComponent::resized()
{
    if (tree)
        tree->setBounds(getLocalBounds());
}

void DictionaryViewComponent::paint(juce::Graphics &g)
{
    g.fillAll(juce_color_from_jrgba(&box->bgcolor));
}

namespace {

DictViewBranchItem *as_branch(juce::TreeViewItem *item)
{
    return dynamic_cast<DictViewBranchItem *>(item);
}

// Branches of depth k below item (at depth k - 1) open exactly when k <= level.
void open_to_level(juce::TreeViewItem *item, int depth, long level)
{
    for (int i = 0; i < item->getNumSubItems(); ++i)
        if (auto *branch = as_branch(item->getSubItem(i))) {
            branch->setOpen(depth <= level);
            open_to_level(branch, depth + 1, level);
        }
}

void set_with_ancestors(juce::TreeViewItem *item, bool open)
{
    // Stops short of the item without a parent: the root is hidden, and closing it would hide
    // every row.
    for (; item && item->getParentItem(); item = item->getParentItem())
        item->setOpen(open);
}

// Depth-first from item's children; true once a match below the top stops the search.
bool find_key(juce::TreeViewItem *item, int depth, const juce::StringArray &names, bool path, bool open)
{
    for (int i = 0; i < item->getNumSubItems(); ++i) {
        auto *branch = as_branch(item->getSubItem(i));
        if (!branch)
            continue;
        const juce::String &wanted = path ? names[depth - 1] : names[0];
        // A single name may match at any depth, a path only at its full length. For "food::lunch",
        // "food" at depth 1 is opened and descended into, then "lunch" at depth 2 ends the search.
        const bool match = branch->getName() == wanted;
        const bool last = !path || depth == names.size();
        if (match && last && depth > 1) {
            set_with_ancestors(branch, open);
            return true;
        }
        // A top-level match is set at once but doesn't end the search, so a single name is still
        // looked for further down.
        if (match && depth == 1)
            branch->setOpen(open);
        // A path descends only through its matches, and no further than its length.
        if (path && (!match || last))
            continue;
        if (find_key(branch, depth + 1, names, path, open))
            return true;
    }
    return false;
}

}

void DictionaryViewComponent::expandToLevel(long level)
{
    open_to_level(root.get(), 1, level);
}

void DictionaryViewComponent::expandKey(const char *key, bool open)
{
    const juce::String text = juce::String::fromUTF8(key);
    const bool path = text.contains("::");
    juce::StringArray names;
    if (path) {
        for (juce::String rest = text;;) {
            const int at = rest.indexOf("::");
            if (at < 0) {
                names.add(rest);
                break;
            }
            names.add(rest.substring(0, at));
            rest = rest.substring(at + 2);
        }
    } else {
        names.add(text);
    }
    find_key(root.get(), 1, names, path, open);
}
