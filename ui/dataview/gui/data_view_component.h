// The least view of a data grid: a sectioned table with the grid's columns,
// cells painted from the client's "getcelltext", rows from "getrowcolor".
#pragma once

#include "ui/dataview/dataview_target.h"
#include "ui/lists/hierarchical_table_list_box.h"

#include <memory>

class DataViewComponent : public juce::Component, public DataViewTarget, public HierarchicalTableListBoxModel {
public:
    explicit DataViewComponent(t_jdataview *grid);
    ~DataViewComponent() override;

    HierarchicalTableListBox &getTable() noexcept { return *table; }

    // DataViewTarget.
    void handleNotification(t_jdataview *grid, t_symbol *s, void *data) override;
    void patchervis(t_object *pv) override { patcherview = pv; }
    void patcherinvis(t_object *) override { patcherview = nullptr; }
    void obscuring(t_object *, long) override {}
    void repaint() override { juce::Component::repaint(); }
    t_object *patcherView() const override { return patcherview; }
    void *component() override { return static_cast<juce::Component *>(this); }
    t_rowref *getSelection() override;
    long selectedRowCount() const override;
    bool hasSelection() const override { return selectedRowCount() > 0; }
    void deselect() override { table->deselectAllRows(); }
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
    long enableCellTextMenu(char) override { return 0; }
    void cellCut() override {}
    void cellCopy() override {}
    void cellPaste() override {}

    // HierarchicalTableListBoxModel.
    int getNumSections() override;
    void *getSectionAtIndex(int index) override;
    bool isSectionOpen(void *section) override;
    bool isSectionHeaderVisible(void *section) override;
    void sectionSetOpen(void *section, bool open) override;
    int getNumRowsForSection(void *section) override;
    juce::String getSectionHeaderName(void *section) override;
    void paintSectionCell(juce::Graphics &g, void *section, int row, int column, int width, int height,
                          bool selected) override;
    void paintSectionRowBackground(juce::Graphics &g, void *section, int row, int width, int height,
                                   bool selected) override;
    int getRowHeight() override;
    void sortOrderChanged(int column, bool forwards) override;
    void selectedRowsChangedInSection(void *section, int row) override;
    void allRowsUnselected() override;

    void resized() override;

private:
    void rebuildColumns();

    t_jdataview *grid;
    t_object *patcherview = nullptr;
    std::unique_ptr<HierarchicalTableListBox> table;
    bool sorting = false;
};
