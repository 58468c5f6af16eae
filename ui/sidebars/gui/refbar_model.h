// The reference bar's list: its model over the box's sections, and the
// component that holds the list box in a patcher view.
#pragma once

#include "ui/lists/hierarchical_list_box.h"

#include "zov/symbol.h"

#include <memory>

struct t_refbar;
// Forward declarations are enough here, as the header handles these types only through pointers.
struct t_objectinfo;
namespace reflist {
struct Section;
}

/** The file-kind icon of a kind as an image; invalid when the kind has none. */
juce::Image filekind_image(t_symbol *kind);

/** The list model: sections and their marked entries. */
class refbar : public HierarchicalListBoxModel {
public:
    explicit refbar(t_refbar *box) : box(box) {}

    // Once the box is forgotten, getNumSections gives 0 and selection changes are no longer
    // written anywhere.
    void forgetBox() noexcept { box = nullptr; }

    int getNumSections() override;
    void *getSectionAtIndex(int i) override;
    // Only entries can be selected, since the box records a selection as a section key with an
    // entry name.
    bool getTopIsSelectable() override { return false; }
    bool isSectionOpen(void *section) override;
    void sectionSetOpen(void *section, bool open) override;
    bool sectionShowsAll(void *section) override;
    void sectionSetShowsAll(void *section, bool all) override;
    bool isSectionHeaderVisible(void *section) override;
    int getNumRowsForSection(void *section) override;
    juce::String getSectionHeaderName(void *section) override;
    int getSectionDefaultShowingItemCount(void *) override { return 150; }
    bool getSectionHeaderShowItemCount(void *) override { return false; }
    juce::Font getSectionHeaderFont(void *) override;
    void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                        juce::String &detail) override;
    // A single click needs no work of its own: the selection change is reported through
    // selectedRowsChangedInSection.
    void sectionItemClicked(void *, int, const juce::MouseEvent &) override {}
    void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e) override;
    void selectedRowsChangedInSection(void *section, int row) override;
    bool paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected) override;
    bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Colour getSectionHeaderBackgroundColour(void *, bool) override;
    juce::Colour getSectionHeaderTextColour(void *, bool) override;
    juce::Colour getSectionItemTextColour(void *, int, bool) override;
    int getRowHeight() override { return 24; }
    bool getSelectionIsCircular() override { return false; }
    juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows) override;

private:
    // The cast is unchecked and null passes through, so callers may only give handles that came
    // from getSectionAtIndex and whose section still exists.
    static reflist::Section *of(void *section) { return static_cast<reflist::Section *>(section); }
    // Null for a null section or a row beyond the marked entries; callers test the result before
    // using it.
    static t_objectinfo *entry(void *section, int row);

    // Not owned, and null after forgetBox, so each use has to test it.
    t_refbar *box;
};

/** The box's component: the list box filling it. */
class refbarComponent : public juce::Component {
public:
    explicit refbarComponent(t_refbar *box);
    ~refbarComponent() override;

    void resized() override;
    HierarchicalListBox &getList() noexcept { return *list; }
    refbar &getModel() noexcept { return *model; }
    // Has to be called before the box's memory goes away if the component outlives it, because the
    // destructor still reads the box.
    void forgetBox() noexcept;

private:
    t_refbar *box;
    // Declared before the list so that it is constructed first: the list box is given its address.
    std::unique_ptr<refbar> model;
    std::unique_ptr<HierarchicalListBox> list;
};
