// A single-column list whose rows are grouped in sections, each with an
// optional header, open or closed, showing all or only its first items.
// Sections are opaque handles that only the model interprets.
#pragma once

#include "ui/lists/section_layout.h"
#include "zov/systemfont.h"

#include <juce_gui_basics/juce_gui_basics.h>

class HierarchicalListBoxModel {
public:
    virtual ~HierarchicalListBoxModel() = default;

    virtual int getNumSections() { return 0; }
    virtual void *getSectionAtIndex(int) { return nullptr; }
    virtual bool sectionHeaderIsSelectable(void *) { return false; }
    virtual bool isSectionOpen(void *) { return false; }
    virtual void sectionSetOpen(void *, bool) {}
    virtual bool sectionShowsAll(void *) { return false; }
    virtual void sectionSetShowsAll(void *, bool) {}
    virtual bool isSectionHeaderVisible(void *) { return false; }
    virtual void topWasSelected() {}
    virtual int getNumRowsForSection(void *) { return 0; }
    /** True when the section hides some of its items by default. */
    virtual bool sectionShowsMoreOrLess(void *section);
    virtual juce::String getSectionHeaderName(void *) { return {}; }
    virtual int getSectionDefaultShowingItemCount(void *) { return 20; }
    virtual juce::String getSectionHeaderShowMoreText(void *section);
    virtual bool getSectionHeaderShowItemCount(void *) { return true; }
    virtual juce::Image getSectionHeaderIcon(void *) { return {}; }
    virtual juce::Font getSectionHeaderFont(void *);
    virtual void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                                juce::String &detail);
    virtual juce::Font getSectionItemFont(void *, int);
    virtual void sectionOpeningChanged(void *) {}
    virtual void sectionShowingAllChanged(void *) {}
    virtual void sectionHeaderSelected(void *) {}
    virtual void sectionItemClicked(void *, int, const juce::MouseEvent &) {}
    virtual void sectionItemDoubleClicked(void *, int, const juce::MouseEvent &) {}
    virtual void sectionItemSelected(void *, int) {}
    virtual bool sectionHeaderClicked(void *, const juce::MouseEvent &) { return false; }
    virtual bool sectionHeaderDoubleClicked(void *, const juce::MouseEvent &) { return false; }
    virtual void selectedRowsChangedInSection(void *, int) {}
    virtual bool paintSectionRowItem(void *, int, juce::Graphics &, int, int, bool) { return false; }
    virtual bool paintSectionHeader(void *, juce::Graphics &, int, int, bool) { return false; }
    virtual void drawDisclosureTriangle(void *section, juce::Graphics &g, int width, int height, bool open,
                                        bool selected, bool third);
    virtual void drawMoreOrLess(void *section, juce::Graphics &g, int width, int height);
    virtual juce::Component *refreshComponentForSectionRow(void *, int, bool, juce::Component *existing);
    virtual juce::Colour getSectionHeaderBackgroundColour(void *, bool) { return juce::Colours::lightgrey; }
    virtual juce::Colour getSectionHeaderTextColour(void *, bool) { return juce::Colours::darkgrey; }
    virtual juce::Colour getSectionItemTextColour(void *, int, bool) { return juce::Colours::black; }
    virtual juce::Colour getSectionItemBackgroundColour(void *, int row, bool selected);
    virtual int getRowHeight() { return 20; }
    virtual bool otherKeyPressed(const juce::KeyPress &, int) { return false; }
    virtual void deleteKeyPressed(void *, int) {}
    virtual void returnKeyPressed(void *, int) {}
    virtual bool getSelectionIsCircular() { return true; }
    virtual bool getTopIsSelectable() { return false; }
    virtual juce::String getSectionDragSourceDescription(void *, const juce::SparseSet<int> &) { return {}; }
    virtual void paintBackground(juce::Graphics &, int, int, int, int) {}
};

class HierarchicalListBox : public juce::ListBoxModel, public juce::ListBox {
public:
    HierarchicalListBox(const juce::String &name, HierarchicalListBoxModel *model);
    ~HierarchicalListBox() override = default;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

    HierarchicalListBoxModel *getModel() const noexcept { return model; }
    /** The section, row within it (-1 for its header) and header flag of a list row. */
    void rowToSectionAndRow(int row, void *&section, int &rowInSection, bool &isHeader);
    /** The list row of a section's row (-1: its header); 0 for a section the model does not list. */
    void sectionAndRowToRow(void *section, int rowInSection, int &row);
    /** The rows of one section as rows within it; one shared set, replaced on every call. */
    juce::SparseSet<int> transformRows(const juce::SparseSet<int> &rows, void *&section);
    void setHeaderOpen(void *section, bool open);
    void scrollToSectionHeader(void *section);
    bool otherKeyPressed(const juce::KeyPress &key, int row);
    bool keyPressed(const juce::KeyPress &key) override;
    virtual void selectNext();
    virtual void selectPrevious();

    /** A header's text: its name, with " (n)" for all n items when the model asks. */
    juce::String getHeaderText(void *section);
    /** The rows a section takes in the list. */
    int sectionSpan(void *section);

private:
    zov_lists::section_moves moves();
    bool isStop(int row);
    bool goToTop();
    void changed();

    HierarchicalListBoxModel *model;
};
