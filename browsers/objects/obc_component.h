// The view of an "obc" box: a sectioned list whose model reads the box's
// sections.
#pragma once

#include "browsers/objects/obc.h"
#include "ui/lists/hierarchical_list_box.h"

#include <memory>

/** The list model over the box's sections. */
class ObjectsByCategory : public HierarchicalListBoxModel {
public:
    explicit ObjectsByCategory(t_obc *box) : box(box) {}

    void forgetBox() noexcept { box = nullptr; }

    int getNumSections() override;
    void *getSectionAtIndex(int index) override;
    bool isSectionOpen(void *section) override;
    void sectionSetOpen(void *section, bool open) override;
    bool sectionShowsAll(void *section) override;
    void sectionSetShowsAll(void *section, bool all) override;
    bool isSectionHeaderVisible(void *section) override;
    int getNumRowsForSection(void *section) override;
    juce::String getSectionHeaderName(void *section) override;
    int getSectionDefaultShowingItemCount(void *) override { return 10; }
    void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                        juce::String &detail) override;
    void sectionItemClicked(void *section, int row, const juce::MouseEvent &e) override;
    void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e) override;
    void selectedRowsChangedInSection(void *section, int row) override;
    bool paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected) override;
    bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected) override;
    int getRowHeight() override { return 22; }
    juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows) override;

    /** A header's text: "Math (25)", or "Math (10 of 25)" while it shows the default count. */
    juce::String headerText(void *section);

private:
    static zov_browsers::obc_section *of(void *section) { return static_cast<zov_browsers::obc_section *>(section); }
    static t_objectinfo *entry(void *section, int row);

    t_obc *box;
};

/** The box's component: the list filling it. */
class ObjectsByCategoryComponent : public juce::Component {
public:
    explicit ObjectsByCategoryComponent(t_obc *box);
    ~ObjectsByCategoryComponent() override;

    void resized() override;
    HierarchicalListBox &getList() noexcept { return *list; }
    void forgetBox() noexcept;

    /** Set until the first refresh, which must not save the empty list's states. */
    bool firstfill = true;

private:
    t_obc *box;
    std::unique_ptr<ObjectsByCategory> model;
    std::unique_ptr<HierarchicalListBox> list;
};
