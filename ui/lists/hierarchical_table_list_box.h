// The table form of the sectioned list: the toolkit's TableListBox with
// columns, rows grouped in sections whose header rows open and close.
#pragma once

#include "ui/lists/section_layout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What a sectioned table asks of its data. Sections are opaque pointers that the table hands back
// but never reads through; null means no section, so a real section needs a non-null pointer. The
// defaults describe an empty list, and a subclass overrides what it needs.
class HierarchicalTableListBoxModel {
public:
    // Read directly by the keyboard moves.
    bool selectionIsCircular = true;
    // When true, a move to the top clears the selection and calls topWasSelected; when false it
    // leaves the selection alone.
    bool topIsSelectable = false;

    virtual ~HierarchicalTableListBoxModel() = default;

    virtual int getNumSections() { return 0; }
    virtual void *getSectionAtIndex(int) { return nullptr; }
    // Decides both whether the keyboard may stop on a header and whether a selected header is
    // painted as selected.
    virtual bool sectionHeaderIsSelectable(void *) { return false; }
    // Belongs with sectionSetOpen: the header flips the state by reading this and writing the
    // opposite. With the defaults a section stays open whatever is clicked.
    virtual bool isSectionOpen(void *) { return true; }
    virtual void sectionSetOpen(void *, bool) {}
    // Pairs with sectionSetShowsAll in the same way; a model that limits its rows has to store
    // this flag itself.
    virtual bool sectionShowsAll(void *) { return false; }
    virtual void sectionSetShowsAll(void *, bool) {}
    virtual bool isSectionHeaderVisible(void *) { return false; }
    virtual void topWasSelected() {}
    virtual bool sectionHeaderDrawsGradient(void *) { return false; }
    // The full count, even while only some rows show, because the number of hidden rows is worked
    // out from it.
    virtual int getNumRowsForSection(void *) { return 0; }
    /** True when the default showing count is not 0 and below the section's rows. */
    virtual bool sectionShowsMoreOrLess(void *section);
    virtual juce::String getSectionHeaderName(void *) { return {}; }
    // 0 means no limit, and the header then offers no show-more text.
    virtual int getSectionDefaultShowingItemCount(void *) { return 0; }
    /** "Show First %d Results" while showing all, else "Show %d More". */
    virtual juce::String getSectionHeaderShowMoreText(void *section);
    virtual juce::Image getSectionHeaderIcon(void *) { return {}; }
    virtual juce::Font getSectionHeaderFont(void *) { return {}; }
    // The numbers are the row in the section, the column id, the width and the height, followed by
    // the selected flag.
    virtual void paintSectionCell(juce::Graphics &, void *, int, int, int, int, bool) {}
    // As for a cell but without a column: row, width, height, selected. Not called for headers.
    virtual void paintSectionRowBackground(juce::Graphics &, void *, int, int, int, bool) {}
    // Takes over the component passed in: return it to keep it, or delete it before returning
    // another or null. It is never a section header component.
    virtual juce::Component *refreshComponentForSectionCell(void *, int, int, bool, juce::Component *existing)
    {
        return existing;
    }
    // Called after the new open state is stored and before the table refreshes, so a model can
    // prepare its rows here.
    virtual void sectionOpeningChanged(void *) {}
    virtual void sectionShowsAllChanged(void *) {}
    virtual void sectionHeaderSelected(void *) {}
    virtual bool sectionHeaderClicked(void *, const juce::MouseEvent &) { return false; }
    virtual bool sectionHeaderDoubleClicked(void *, const juce::MouseEvent &) { return false; }
    virtual void sectionCellClicked(void *, int, int, const juce::MouseEvent &) {}
    virtual void sectionCellDoubleClicked(void *, int, int, const juce::MouseEvent &) {}
    virtual void backgroundClicked(const juce::MouseEvent &) {}
    virtual void sortOrderChanged(int, bool) {}
    virtual juce::String getSectionCellTooltip(void *, int, int) { return {}; }
    virtual juce::String getBackgroundTooltip() { return {}; }
    // The rows are already translated to rows of the given section, not flat table rows.
    virtual juce::String getSectionDragSourceDescription(void *, const juce::SparseSet<int> &) { return {}; }
    // Gets the row in the section and the column id. When the mouse changes cell, the exit for the
    // old cell comes before this.
    virtual void mouseEnteredSectionCell(void *, int, int, const juce::MouseEvent &) {}
    virtual void mouseExitedSectionCell(void *, int, int, const juce::MouseEvent &) {}
    virtual void mouseMovedInSectionCell(void *, int, int, const juce::MouseEvent &) {}
    virtual void paintBackground(juce::Graphics &, int, int, int, int) {}
    virtual void returnKeyPressedInSection(void *, int) {}
    // May also be called for a header row when that was the last one selected.
    virtual void deleteKeyPressedInSection(void *, int) {}
    // Return true to consume the key. Plain Up and Down do not arrive here, since the table uses
    // them to move.
    virtual bool otherKeyPressedInSection(const juce::KeyPress &, void *, int) { return false; }
    // Also receives the arrows and a Delete press when the last selected row belongs to no
    // section.
    virtual bool keyPressedWhenNothingSelected(const juce::KeyPress &) { return false; }
    virtual bool ignoreAllKeyPresses() { return false; }
    // The flag is true only for a selected header that may be selected, while the text colour
    // below receives the selected flag unfiltered.
    virtual juce::Colour getSectionHeaderBackgroundColour(void *, bool) { return juce::Colour(0xffd8d8d8); }
    virtual juce::Colour getSectionHeaderTextColour(void *, bool) { return juce::Colour(0xff303030); }
    virtual juce::Colour getSectionItemTextColour(void *, int, bool) { return juce::Colours::black; }
    // A gradient header also uses this, asking for rows 1 and 2 as its top and bottom colours, so
    // it must answer for them even in an empty section.
    virtual juce::Colour getSectionItemBackgroundColour(void *, int, bool) { return juce::Colours::white; }
    virtual void getSectionHeaderOutline(bool &top, bool &bottom) { top = bottom = false; }
    virtual juce::Colour getSectionHeaderOutlineColour(void *, bool) { return juce::Colours::grey; }
    virtual int getRowHeight() { return 20; }
    virtual void selectedRowsChangedInSection(void *, int) {}
    // Also called when the last selected row is a header, so some flat row may still be selected.
    virtual void allRowsUnselected() {}
    virtual int getColumnAutoSizeWidthForSection(void *, int) { return 0; }
};

// Both the table and its toolkit model, so one object receives the callbacks and can translate
// their flat rows. Outside code should address rows by section, because flat numbers shift
// whenever a section opens, closes or changes how much it shows.
class HierarchicalTableListBox : public juce::TableListBox, public juce::TableListBoxModel {
public:
    HierarchicalTableListBox(const juce::String &name, HierarchicalTableListBoxModel *model);
    ~HierarchicalTableListBox() override;

    HierarchicalTableListBoxModel *getHierarchicalModel() const noexcept { return model; }
    void rowToSectionAndRow(int row, void *&section, int &rowInSection, bool &isHeader);
    /** -1 for a closed section, or a row the section does not show. */
    void sectionAndRowToRow(void *section, int rowInSection, int &flatRow);
    void selectRowInSection(void *section, int row, bool dontScroll, bool deselectOthersFirst);
    void flipRowSelectionInSection(void *section, int row);
    bool isRowSelectedInSection(void *section, int row);
    void scrollToEnsureSectionRowIsOnscreen(void *section, int row);
    juce::Component *getSectionCellComponent(void *section, int row, int column);
    juce::Rectangle<int> getSectionCellPosition(void *section, int row, int column, bool relativeToComponentTopLeft);
    juce::Component *getSectionRowComponent(void *section, int row);
    void getSelectedRowsAndSection(juce::SparseSet<int> &rows, void *&section);
    // Needs a model. The set returned is the caller's own copy.
    juce::SparseSet<int> transformRows(const juce::SparseSet<int> &rows, void *&section);
    void reportRowInSection(void *, int) {}
    void selectNext();
    void selectPrevious();

    // The toolkit table's model.
    int getNumRows() override;
    void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics &g, int row, int column, int width, int height, bool selected) override;
    juce::Component *refreshComponentForCell(int row, int column, bool selected, juce::Component *existing) override;
    void cellClicked(int row, int column, const juce::MouseEvent &e) override;
    void cellDoubleClicked(int row, int column, const juce::MouseEvent &e) override;
    void backgroundClicked(const juce::MouseEvent &e) override;
    void sortOrderChanged(int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth(int column) override;
    juce::String getCellTooltip(int row, int column) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;
    void paintBackground(juce::Graphics &g, int x, int y, int width, int height);
    bool ignoreAllKeyPresses();
    juce::String getTooltip() override;
    bool keyPressed(const juce::KeyPress &key) override;
    // The fallback for keys the toolkit did not take, with the last selected flat row.
    bool otherKeyPressed(const juce::KeyPress &key, int row);
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

    // Hover over cells (the toolkit's table model has none): from the
    // positions the table's mouse listener sees.
    void mouseEnteredCell(int row, int column, const juce::MouseEvent &e);
    void mouseExitedCell(int row, int column, const juce::MouseEvent &e);
    void mouseMovedInCell(int row, int column, const juce::MouseEvent &e);

    /** Maps a mouse position over the table to its cell; true while over one. */
    void hover(const juce::MouseEvent &e, bool leaving);

private:
    // The callbacks inside the result refer to this table and must not outlive it.
    zov_lists::section_moves moves();
    bool isStop(int row);

    // Not owned and possibly null. The destructor does not delete it.
    HierarchicalTableListBoxModel *model;
    // -1 when the mouse is over no row; together with hoverColumn it tells hover whether the cell
    // changed.
    int hoverRow = -1;
    // A column id, with 0 for none, as the toolkit numbers real columns from 1.
    int hoverColumn = 0;
    // Held by its base type because the concrete listener is local to the source file. It refers
    // back to this table, which therefore has to own it.
    std::unique_ptr<juce::MouseListener> hoverListener;
};

// Stands in for a whole header row from the first visible column's cell. It holds a snapshot from
// the refresh that made it and is replaced at the next one, so no pointer to it should be kept
// across a table update.
class HTLBSectionHeaderComponent : public juce::Component {
public:
    HTLBSectionHeaderComponent(int row, HierarchicalTableListBox &owner, HierarchicalTableListBoxModel *model,
                               void *section, bool selected);

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    // 0 until the show-more text has been painted, since only paint measures it.
    int getShowMoreLeft() const noexcept { return showMoreLeft; }

private:
    void toggleOpen();
    void updateTable(); // deletes this component
    int row;
    HierarchicalTableListBox &owner;
    HierarchicalTableListBoxModel *model;
    void *section;
    bool selected;
    // Set while resized changes the size itself, to stop it from re-entering.
    bool resizing = false;
    int showMoreLeft = 0;
};

class HierarchicalTableHeaderComponent : public juce::TableHeaderComponent {
public:
    // Menu results are told apart by id alone, and the base menu uses column ids for its own
    // items, so no column may use either of these values.
    enum { autoSizeColumnItem = 260269891, autoSizeAllItem = 260269892 };

    explicit HierarchicalTableHeaderComponent(HierarchicalTableListBox &owner);
    void mouseEnter(const juce::MouseEvent &e) override { juce::TableHeaderComponent::mouseEnter(e); }
    void mouseExit(const juce::MouseEvent &e) override { juce::TableHeaderComponent::mouseExit(e); }
    void addMenuItems(juce::PopupMenu &menu, int columnIdClicked) override;
    void reactToMenuItem(int menuReturnId, int columnIdClicked) override;

private:
    HierarchicalTableListBox &owner;
};
