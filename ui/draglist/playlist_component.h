// The toolkit side of a draglist: a tree view of one level of rows, each
// painted by the owner through a row component.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Declares the three layers of the list: a component that owns the tree, items that stand for
// rows, and the components that show them. An index of -1 marks the root and 0 or more a row, and
// the items' behaviour branches on that. Owner, view and draglist are plain pointers that nothing
// here frees. Rows last only until the next regenerateTree, while the root lives as long as the
// list.
struct t_draglist;
class PlaylistComponent;

class PlaylistItem : public juce::TreeViewItem {
public:
    PlaylistItem(PlaylistComponent *list, t_object *owner, t_object *view, int index);

    int getIndex() const noexcept { return index; }
    // Only the root has children.
    bool mightContainSubItems() override { return index < 0; }
    int getItemHeight() const override;
    bool canBeSelected() const override { return index >= 0; }
    // Lets the tree handle the mouse over the row component as well, which selection and dragging
    // need.
    bool customComponentUsesTreeViewMouseHandler() const override { return true; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void itemSelectionChanged(bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int insertIndex) override;
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &details) override;
    void itemDropped(const juce::DragAndDropTarget::SourceDetails &details, int insertIndex) override;

    bool reorder = false; // the last press hit the reorder handle
    bool boxDrop = false; // the owner took the last drag as a whole

private:
    PlaylistComponent *list;
    t_object *owner;
    t_object *view;
    int index;
};

// Holds the rows and receives drops that fall between them. Its height of 0 keeps it from taking
// space.
class PlaylistRootItem : public PlaylistItem {
public:
    PlaylistRootItem(PlaylistComponent *list, t_object *owner, t_object *view)
        : PlaylistItem(list, owner, view, -1)
    {
    }
    int getItemHeight() const override { return 0; }
};

class PlaylistItemComponent : public juce::Component, public juce::TooltipClient {
public:
    PlaylistItemComponent(PlaylistItem *item, PlaylistComponent *list, t_object *owner, t_object *view, int index);

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    juce::String getTooltip() override;

private:
    void send(const char *message, const juce::MouseEvent &e);

    // The item that made this component; mouseDown writes its reorder flag.
    PlaylistItem *item;
    PlaylistComponent *list;
    t_object *owner;
    t_object *view;
    int index;
    // Set at the end of paint and sent with each mouse message.
    double lastWidth = 0;
};

class PlaylistComponent : public juce::Component {
public:
    PlaylistComponent(t_object *view, t_draglist *draglist, t_object *owner);
    ~PlaylistComponent() override;

    void regenerateTree();
    void showTreeView();
    void resized() override;
    void paint(juce::Graphics &g) override;

    // Stores the value only; a caller changing it on a filled list must also call treeHasChanged
    // on the root, as draglist_size does.
    void setItemHeight(double h) { itemHeight = h; }
    double getItemHeight() const noexcept { return itemHeight; }
    void setBackgroundColour(const t_jrgba &c) { bgcolor = c; }
    juce::TreeView *getTreeView() const noexcept { return tree.get(); }
    PlaylistRootItem *getRoot() const noexcept { return root.get(); }
    t_draglist *getDraglist() const noexcept { return draglist; }
    /** The draglist object is freed: the list stays with its box. */
    void setDraglistGone() noexcept { draglist = nullptr; }

private:
    // Declared before the tree, so it is destroyed after the tree that points to it.
    std::unique_ptr<PlaylistRootItem> root;
    std::unique_ptr<juce::TreeView> tree;
    t_object *view;
    // Null once the draglist has been freed.
    t_draglist *draglist;
    t_object *owner;
    t_jrgba bgcolor{1, 1, 1, 1};
    t_jrgba elementcolor{0, 0, 0, 1};
    double itemHeight = 30;
};
