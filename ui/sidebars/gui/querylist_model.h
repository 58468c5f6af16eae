// The query list's model over the shared categories, and the component
// holding its list box in a patcher view.
#pragma once

#include "ui/lists/hierarchical_list_box.h"

#include <memory>

struct t_querylist;
struct t_objectinfo;

// Keeps no rows of its own: sections and entries are the shared ones, and the box is needed only
// to report selection and double clicks.
class QueryList : public HierarchicalListBoxModel {
public:
    explicit QueryList(t_querylist *box) : box(box) {}

    // Browsing still works after this, since painting and counting rows don't use the box;
    // selection and double clicks then do nothing.
    void forgetBox() noexcept { box = nullptr; }

    int getNumSections() override;
    void *getSectionAtIndex(int i) override;
    bool getTopIsSelectable() override { return false; }
    bool isSectionOpen(void *section) override;
    void sectionSetOpen(void *section, bool open) override;
    bool sectionShowsAll(void *section) override;
    void sectionSetShowsAll(void *section, bool all) override;
    bool isSectionHeaderVisible(void *section) override;
    int getNumRowsForSection(void *section) override;
    juce::String getSectionHeaderName(void *section) override;
    // The same limit for each section. getNumRowsForSection isn't cut to it: a category with 25
    // visible entries still reports 25.
    int getSectionDefaultShowingItemCount(void *) override { return 10; }
    void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                        juce::String &detail) override;
    void sectionItemClicked(void *section, int row, const juce::MouseEvent &e) override;
    void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e) override;
    void selectedRowsChangedInSection(void *section, int row) override;
    bool paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected) override;
    bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected) override;
    int getRowHeight() override { return 22; }
    bool getSelectionIsCircular() override { return false; }
    juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows) override;

private:
    static t_objectinfo *entry(void *section, int row);

    // Not owned; null once the box has been freed.
    t_querylist *box;
};

// Owns the model and the list, but not the box, which may be freed while the component is still in
// a view.
class QueryListComponent : public juce::Component {
public:
    explicit QueryListComponent(t_querylist *box);
    ~QueryListComponent() override;

    void resized() override;
    HierarchicalListBox &getList() noexcept { return *list; }
    QueryList &getModel() noexcept { return *model; }
    void forgetBox() noexcept;

private:
    t_querylist *box;
    // Declared before the list because members are built in this order, and the list's constructor
    // takes the model's pointer.
    std::unique_ptr<QueryList> model;
    std::unique_ptr<HierarchicalListBox> list;
};
