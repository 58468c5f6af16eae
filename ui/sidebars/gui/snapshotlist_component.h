// The snapshot list's component in a patcher view: the list box that keeps
// the selection off the "New..." row, the in-place name editor, and the
// drag of a row to a new place.
#pragma once

#include "ui/lists/hierarchical_list_box.h"
#include "ui/sidebars/gui/snapshotlist_model.h"

#include <memory>

struct t_snapshotlistview;

/** The list box: arrow keys never step onto "New...". */
class SnapshotListBox : public HierarchicalListBox {
public:
    SnapshotListBox(SnapshotListBoxModel *model, t_snapshotlistview *box);

    void selectNext() override;
    void selectPrevious() override;
    /** Moves a selection off "New..." to the snapshot before it (or clears it) and tells the model. */
    void fixSelection();
    void forgetBox() noexcept { box = nullptr; }

private:
    SnapshotListBoxModel *snapshotModel;
    t_snapshotlistview *box;
};

/** The name editor, shown over a row while its snapshot is renamed. */
class SnapshotLabel : public juce::Label {
public:
    explicit SnapshotLabel(t_snapshotlistview *box);

    void parentHierarchyChanged() override;
    void resized() override;
    void setIndent(int pixels) noexcept { indent = pixels; }
    int getIndent() const noexcept { return indent; }
    void forgetBox() noexcept { box = nullptr; }
    /** The label and editor colours from the theme. */
    void updateColours();

protected:
    // The toolkit's hideEditor is not virtual; every way out of editing
    // (Return, Escape, focus loss) passes here with the label's text final.
    void editorAboutToBeHidden(juce::TextEditor *editor) override;

private:
    t_snapshotlistview *box;
    int indent = 0;
};

/** The box's component: the list filling it. */
class snapshotlistviewComponent : public juce::Component {
public:
    explicit snapshotlistviewComponent(t_snapshotlistview *box);
    ~snapshotlistviewComponent() override;

    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void resized() override;

    SnapshotListBoxModel &getModel() noexcept { return *model; }
    SnapshotListBox &getList() noexcept { return *list; }
    /** The list's content again, the selection fixed, repainted. */
    void refresh();
    /** The box is being freed: nothing here may reach it any more. */
    void forgetBox() noexcept;

private:
    // The row within the section for the list's insertion point under e.
    int dropRow(const juce::MouseEvent &e);

    t_snapshotlistview *box;
    std::unique_ptr<SnapshotListBoxModel> model;
    std::unique_ptr<SnapshotListBox> list; // after the model: it goes first
};
