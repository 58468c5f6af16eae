// The view of a data grid in one patcher view: a sectioned table with a
// column header that answers its model questions from the grid, follows the
// grid's notifications (and passes them on to the grid's observers) and
// reports the user's gestures back to the grid. Rows, cells and the area
// below the last row paint in the client's colours (data_view_paint.cpp).
#pragma once

#include "ui/dataview/dataview_target.h"
#include "ui/dataview/gui/header_caption.h"
#include "ui/dataview/gui/info_button.h"
#include "ui/dragdrop/drag_recipient.h"
#include "ui/lists/hierarchical_table_list_box.h"

#include <memory>

class DataTableComponent;

class DataViewComponent : public juce::Component,
                          public DataViewTarget,
                          public HierarchicalTableListBoxModel,
                          public juce::ComponentListener,
                          public juce::TableHeaderComponent::Listener,
                          public DragRecipient {
public:
    explicit DataViewComponent(t_jdataview *grid);
    ~DataViewComponent() override;

    /** The table; absent until the component is set up for a view. */
    HierarchicalTableListBox *getList() const noexcept { return list.get(); }
    HierarchicalTableListBox &getTable() { return *list; }
    const juce::Font &getCellFont() const noexcept { return font; }
    bool isBeingFreed() const noexcept { return beingFreed; }
    t_jdataview *getGrid() const noexcept { return grid; }
    /** Set while a column menu or a cell's menu is up: cells ignore presses then. */
    bool isColumnMenuShowing() const noexcept { return columnMenuShowing; }
    void setColumnMenuShowing(bool showing) noexcept { columnMenuShowing = showing; }
    /** Makes this view the grid's active view. */
    void makeActive();
    /** The colour cell whose popup is open (not owned), null for none. */
    DataTableComponent *getPopupCell() const noexcept { return popupCell; }
    void setPopupCell(DataTableComponent *cell) noexcept { popupCell = cell; }
    /** Covers the whole view with a screen whose clicks go to target, in place of any before. */
    void addClickScreen(t_object *target);
    void deleteClickScreen();
    juce::Component *getClickScreen() const noexcept { return clickScreen.get(); }
    /** The cell whose text editor is open: a column id of -1 when none. */
    void setEditedCell(void *section, int columnId, int row) noexcept
    {
        editedSection = section;
        editedColumn = columnId;
        editedRow = row;
    }
    void clearEditedCell() noexcept { setEditedCell(nullptr, -1, -1); }
    bool hasEditedCell() const noexcept { return editedColumn != -1; }
    void *getEditedSection() const noexcept { return editedSection; }
    int getEditedColumn() const noexcept { return editedColumn; }
    int getEditedRow() const noexcept { return editedRow; }

    /** Cell components come from the toolkit library, which sets the maker when it loads. */
    using CellMaker = DataTableComponent *(*)(DataViewComponent *owner, long kind, long flags, t_symbol *options);
    static void setCellMaker(CellMaker maker);
    /** The cell component of a kind, null for none. */
    DataTableComponent *newCustomComponent(long kind, long flags, t_symbol *options);
    /** Tells the cell's grid-cell component to edit, scrolling its row into view when it has none yet. */
    void editSectionCell(void *section, int row, int columnId);
    /** A cell's click: the row's selection by the modifiers, then "selected". */
    void notifySectionCellClicked(void *section, int row, int columnId);
    /** A typed text as a cell's value: one string object, one symbol, or its atoms. */
    void setSectionCellTextValue(void *section, int row, int columnId, const char *text, bool asSymbol,
                                 bool asString);
    /** A cell's values, through the column's set-value message. */
    void setSectionCellValues(void *section, int row, int columnId, long argc, t_atom *argv);
    juce::Component *refreshComponentForSectionCell(void *section, int row, int columnId, bool selected,
                                                    juce::Component *existing) override;

    // Input (data_view_input.cpp).
    void sectionCellClicked(void *section, int row, int columnId, const juce::MouseEvent &e) override;
    void sectionCellDoubleClicked(void *section, int row, int columnId, const juce::MouseEvent &e) override;
    void backgroundClicked(const juce::MouseEvent &e) override;
    void returnKeyPressedInSection(void *section, int row) override;
    void deleteKeyPressedInSection(void *section, int row) override;
    bool otherKeyPressedInSection(const juce::KeyPress &key, void *section, int row) override;
    bool keyPressedWhenNothingSelected(const juce::KeyPress &key) override;
    bool ignoreAllKeyPresses() override { return ignoreKeys; }
    juce::String getSectionCellTooltip(void *section, int row, int columnId) override;
    // The mouse over cells (data_view_hover.cpp).
    void mouseEnteredSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e) override;
    void mouseMovedInSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e) override;
    void mouseExitedSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e) override;
    InfoButtonComponent *getInfoButton() const noexcept { return infoButton.get(); }
    void deleteInfoButton();
    bool isHoveredCell(void *section, int row, int columnId) const noexcept
    {
        return hoverSection == section && hoverRow == row && hoverColumn == columnId;
    }
    juce::String getBackgroundTooltip() override;
    void focusGained(juce::Component::FocusChangeType cause) override;
    void focusLost(juce::Component::FocusChangeType cause) override;
    TableHeaderCaptionTracker *getCaptionTracker() const noexcept { return captionTracker.get(); }
    /** The typed text of the type-ahead so far. */
    const juce::String &getTypedText() const noexcept { return typed; }
    bool ignoresKeys() const noexcept { return ignoreKeys; }

    // DragRecipient.
    t_object *getDragReceiver() override;
    void *getDragReference() override { return patcherview; }

    // DataViewTarget.
    void handleNotification(t_jdataview *grid, t_symbol *s, void *data) override;
    void patchervis(t_object *pv) override;
    void patcherinvis(t_object *pv) override;
    /** A colour cell whose popup is open closes it. */
    void obscuring(t_object *pv, long closing) override;
    void repaint() override { juce::Component::repaint(); }
    t_object *patcherView() const override { return patcherview; }
    void *component() override { return static_cast<juce::Component *>(this); }
    t_rowref *getSelection() override;
    long selectedRowCount() const override;
    bool hasSelection() const override { return selectedRowCount() > 0; }
    void deselect() override;
    void selectRowInSection(t_jsection *section, long index, bool clearOthers) override;
    t_rowref *getRowsForSection(t_jsection *section, long *count) override;
    long getColumnIdOfIndex(long index, bool visibleOnly) const override;
    long getVisibleIndexOfColumn(t_jcolumn *column) const override;
    t_jcolumn *getSortColumn() const override;
    void appendColumnInfo(t_dictionary *d) override;
    bool getScrollValues(bool vertical, double values[4]) const override;
    void setScrollValues(bool vertical, double start, double size) override;
    long setScrollVisible(long vertical, long horizontal) override;
    void scrollToSection(t_jsection *section) override;
    void forceCellVisible(t_jsection *section, long index, long columnId, bool withColumn) override;
    long enableCellTextMenu(char onlyAskOpen) override;
    void cellCut() override;
    void cellCopy() override;
    void cellPaste() override;
    /** The focused text editor of the edited cell's widget, null when none. */
    juce::TextEditor *editedCellEditor();
    juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows) override;
    /** The client's column menu of a cell; the number of items. */
    int fillColumnMenu(juce::PopupMenu &menu, void *section, int row, int columnId);

    /** Header columns of the grid's columns. */
    void addColumn(t_jcolumn *column);
    void removeColumn(t_jcolumn *column);
    void setColumnName(t_jcolumn *column, t_symbol *label);
    void setColumnVisible(t_jcolumn *column, bool visible);
    static int determineColumnFlags(t_jcolumn *column);
    void showInvisibleColumns();
    /** Sorts by the column (the header re-sorts even when nothing changed). */
    void sortColumn(int columnId, bool forwards);
    void resort();

    // HierarchicalTableListBoxModel.
    int getNumSections() override;
    void *getSectionAtIndex(int index) override;
    bool isSectionOpen(void *section) override;
    bool sectionShowsAll(void *) override { return true; }
    bool isSectionHeaderVisible(void *section) override;
    void sectionSetOpen(void *section, bool open) override;
    int getNumRowsForSection(void *section) override;
    juce::String getSectionHeaderName(void *section) override;
    juce::Image getSectionHeaderIcon(void *section) override;
    void paintSectionCell(juce::Graphics &g, void *section, int row, int column, int width, int height,
                          bool selected) override;
    void paintSectionRowBackground(juce::Graphics &g, void *section, int row, int width, int height,
                                   bool selected) override;
    void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;
    juce::Colour getSectionItemBackgroundColour(void *section, int row, bool selected) override;
    bool sectionHeaderDrawsGradient(void *section) override;
    void getSectionHeaderOutline(bool &top, bool &bottom) override;
    juce::Colour getSectionHeaderBackgroundColour(void *section, bool selected) override;
    juce::Colour getSectionHeaderTextColour(void *section, bool selected) override;
    juce::Colour getSectionHeaderOutlineColour(void *section, bool selected) override;
    juce::Font getSectionHeaderFont(void *section) override;
    int getColumnAutoSizeWidthForSection(void *section, int columnId) override;

    /** The patcher view component's zoom, null when it is not zoomable. */
    const juce::AffineTransform *zoomTransform() const;
    /** Paints a cell through the client's paint message. */
    void customPaint(t_symbol *msg, juce::Graphics &g, void *section, int row, int columnId, int width, int height,
                     bool selected);
    /** Draws one cell text; answers its width in the cell font with the style applied. */
    float drawTextInCell(juce::Graphics &g, juce::Colour colour, const juce::String &text, float x, float width,
                         float height, int styleFlags, int justification, bool roomForInfoButton);
    /** The info button's place in cell coordinates. */
    juce::Rectangle<int> getSectionCellInfoButtonRect(void *section, int row, int columnId, int width, int height);
    float getSectionCellTextWidth(void *section, int row, int columnId);
    /** The cell whose info button shows (none: a null column id). */
    void setInfoButtonCell(void *section, int row, int columnId);
    int getRowHeight() override;
    void sortOrderChanged(int column, bool forwards) override;
    void selectedRowsChangedInSection(void *section, int row) override;
    void allRowsUnselected() override;

    // Watched patcher component.
    void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;

    // Header listener: the user's column changes.
    void tableColumnsChanged(juce::TableHeaderComponent *header) override;
    void tableColumnsResized(juce::TableHeaderComponent *header) override;
    void tableSortOrderChanged(juce::TableHeaderComponent *) override {}

    void resized() override;
    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;
    void lookAndFeelChanged() override;

private:
    /** Grid notifications; false when nothing is to be passed on. */
    bool handle(t_symbol *s, void *data, bool &update, bool &repaintAll);
    /** Runs the header changes and delivers the header's notices of them at once, unheard here. */
    template <typename Fn>
    void changeHeader(Fn &&fn);
    /** The column again with its flags, width and limits, before the column it goes before. */
    void replaceColumn(t_jcolumn *column, bool moveToInsertBefore);
    int insertIndexFor(t_jcolumn *column) const;
    void rebuildFont();
    void followContainer();
    bool refreshCell(t_jsection *section, int row, int columnId, juce::Rectangle<int> &area);
    /** Whether the cell's component stays and only takes the row's state again. */
    bool keepsCellComponent(void *section, int row, int columnId, juce::Component *existing);
    void unwatch();

    t_jdataview *grid;
    t_object *patcherview = nullptr;
    std::unique_ptr<HierarchicalTableListBox> list;
    juce::Font font;
    bool beingFreed = false;
    void *context = nullptr;
    double rowHeight = 18;
    float fontSize = 14;
    t_symbol *fontName;
    juce::Component::SafePointer<juce::Component> watched;
    bool ignoreKeys = false;
    bool useFontHeight = true;
    bool headerChanging = false;
    bool columnMenuShowing = false;
    DataTableComponent *popupCell = nullptr;
    std::unique_ptr<InfoButtonComponent> infoButton;
    void *hoverSection = nullptr;
    int hoverRow = -1;
    int hoverColumn = -1;
    /** The cell-enter message, the hovered cell and its info button. */
    void enterCell(void *section, int row, int columnId, const juce::MouseEvent &e);
    bool isInActiveWindow() const;
    std::unique_ptr<juce::Component> clickScreen;
    void *editedSection = nullptr;
    int editedColumn = -1;
    int editedRow = -1;
    std::unique_ptr<TableHeaderCaptionTracker> captionTracker;
    juce::String typed;
    juce::uint32 lastTypeTime = 0;
    /** The grid-cell widget of a cell, null when it has none. */
    DataTableComponent *cellWidget(void *section, int row, int columnId);
    void *infoSection = nullptr;
    int infoRow = -1;
    int infoColumn = 0;

    /** The row colour of the row's flat parity. */
    t_jrgba parityColour(void *section, int row, t_rowref rr);
    juce::Font styledFont(int styleFlags) const;
};
