// The snapshot list's rows: one section "Snapshots" with a row per snapshot
// of the box's reference object and a last row "New...", their marker icons
// recoloured to the theme, the clicks, keys, drags and the in-place rename.
#pragma once

#include "ui/lists/hierarchical_list_box.h"

#include <array>

struct t_snapshotlistview;
class SnapshotLabel;

class SnapshotListBoxModel : public HierarchicalListBoxModel {
public:
    explicit SnapshotListBoxModel(t_snapshotlistview *box);
    ~SnapshotListBoxModel() override;

    /** Forgets the box (it is being freed before the view lets go of the list). */
    void forgetBox() noexcept { box = nullptr; }
    /** The icons again in the theme's current colours. */
    void createIcons();
    /** The name editor's colours from the theme. */
    void updateLabelColours();
    /** The icon of the table's row i, invalid when its file was not found. */
    const juce::Image &icon(size_t i) const { return icons[i]; }
    /** The row whose name is being edited, -1 for none. */
    int editingRow() const noexcept { return editing; }
    SnapshotLabel *label() const noexcept { return editor.getComponent(); }

    /** The number of snapshots: the "New..." row's index. */
    int snapshotCount() const;
    /** True for the "New..." row of a list with a snapshot object. */
    bool isNewRow(int row) const;

    int getNumSections() override { return 1; }
    void *getSectionAtIndex(int) override;
    bool getTopIsSelectable() override { return false; }
    bool sectionHeaderIsSelectable(void *) override { return false; }
    bool getSectionHeaderShowItemCount(void *) override { return false; }
    bool getSelectionIsCircular() override { return false; }
    bool isSectionOpen(void *) override { return true; }
    bool sectionShowsAll(void *) override { return true; }
    bool isSectionHeaderVisible(void *) override { return true; }
    void sectionSetOpen(void *, bool) override {}
    void sectionSetShowsAll(void *, bool) override {}
    int getNumRowsForSection(void *) override;
    juce::String getSectionHeaderName(void *) override;
    int getSectionDefaultShowingItemCount(void *) override { return 30; }
    void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                        juce::String &detail) override;
    juce::Font getSectionItemFont(void *, int) override;
    void sectionItemClicked(void *section, int row, const juce::MouseEvent &e) override;
    void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e) override;
    void selectedRowsChangedInSection(void *section, int row) override;
    bool paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected) override;
    bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Component *refreshComponentForSectionRow(void *section, int row, bool selected,
                                                   juce::Component *existing) override;
    juce::Colour getSectionHeaderBackgroundColour(void *, bool) override;
    juce::Colour getSectionHeaderTextColour(void *, bool) override;
    juce::Colour getSectionItemTextColour(void *, int, bool) override;
    juce::Colour getSectionItemBackgroundColour(void *section, int row, bool selected) override;
    int getRowHeight() override;
    void deleteKeyPressed(void *section, int row) override;
    void returnKeyPressed(void *section, int row) override;
    juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows) override;

private:
    void popupMenu(int row, const juce::MouseEvent &e);
    t_object *snapshots() const;

    t_snapshotlistview *box;
    int editing = -1;
    juce::Component::SafePointer<SnapshotLabel> editor; // given to the list's row while editing
    std::array<juce::Image, 7> icons;
};
