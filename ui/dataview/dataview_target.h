// What a data grid needs of each of its views. The toolkit component that
// shows a grid implements it; the grid itself stays free of the toolkit, so
// headless runs (and tests, with a recording view) keep the whole model.
#pragma once

#include "zov/jdataview.h"

class DataViewTarget {
public:
    virtual ~DataViewTarget() = default;

    /** The grid's notification, with its data (a column, a cell descriptor, ...). */
    virtual void handleNotification(t_jdataview *grid, t_symbol *s, void *data) = 0;
    /** Attaches to a patcher view, detaches, tells obscured; repaints. */
    virtual void patchervis(t_object *pv) = 0;
    virtual void patcherinvis(t_object *pv) = 0;
    virtual void obscuring(t_object *pv, long flag) = 0;
    virtual void repaint() = 0;
    /** The patcher view this view shows in, and the toolkit component given to the box. */
    virtual t_object *patcherView() const = 0;
    virtual void *component() = 0;

    /** A newly allocated null-terminated array of the selected rows, or null. */
    virtual t_rowref *getSelection() = 0;
    virtual long selectedRowCount() const = 0;
    virtual bool hasSelection() const = 0;
    virtual void deselect() = 0;
    /** Selects the list line of a row (no section: the first line). */
    virtual void selectRowInSection(t_jsection *section, long index, bool clearOthers) = 0;
    /** The section's rows in display order, newly allocated and null-terminated. */
    virtual t_rowref *getRowsForSection(t_jsection *section, long *count) = 0;
    /** The column id at a header position, 0 or less for none. */
    virtual long getColumnIdOfIndex(long index, bool visibleOnly) const = 0;
    virtual long getVisibleIndexOfColumn(t_jcolumn *column) const = 0;
    virtual t_jcolumn *getSortColumn() const = 0;
    /** One integer entry per column in header order: its width, 0 when hidden. */
    virtual void appendColumnInfo(t_dictionary *d) = 0;

    /** The scroll bar's total start and end, visible start and size; false without a bar. */
    virtual bool getScrollValues(bool vertical, double values[4]) const = 0;
    virtual void setScrollValues(bool vertical, double start, double size) = 0;
    /** -1 without a viewport, else 0. */
    virtual long setScrollVisible(long vertical, long horizontal) = 0;
    virtual void scrollToSection(t_jsection *section) = 0;
    /** Scrolls a row's line on screen, and the column too when withColumn is set. */
    virtual void forceCellVisible(t_jsection *section, long index, long columnId, bool withColumn) = 0;

    /** The cell editor's text menu state; cut, copy and paste in the cell editor. */
    virtual long enableCellTextMenu(char flag) = 0;
    virtual void cellCut() = 0;
    virtual void cellCopy() = 0;
    virtual void cellPaste() = 0;
};

// The toolkit side registers the maker of views; without one (headless)
// patcher views get none.
using DataViewTargetMaker = DataViewTarget *(*)(t_jdataview *grid);
void jdataview_setviewmaker(DataViewTargetMaker maker);

// Adds a view made elsewhere (tests, the toolkit's maker) as patchervis does.
void jdataview_attachview(t_jdataview *grid, DataViewTarget *view, t_object *pv, t_object *box);

// The position a list's vertical scroll bar takes to show a section whose
// first line is at `line`, with `lines` in the list and `onscreen` shown.
double jdataview_sectionscrollproportion(long lines, long onscreen, long line);
