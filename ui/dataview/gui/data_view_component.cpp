#include "ui/dataview/gui/data_view_component.h"

#include "graphics/draw/jgraphics_juce.h"
#include "zov/dictionary.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

// The toolkit side makes the grids' views.
const bool s_registered = [] {
    jdataview_setviewmaker([](t_jdataview *grid) -> DataViewTarget * { return new DataViewComponent(grid); });
    return true;
}();

t_jsection *section_of(void *s)
{
    return static_cast<t_jsection *>(s);
}

t_rowref *null_terminated(const std::vector<t_rowref> &rows)
{
    auto *out = static_cast<t_rowref *>(sysmem_newptrclear(static_cast<long>((rows.size() + 1) * sizeof(t_rowref))));
    std::copy(rows.begin(), rows.end(), out);
    return out;
}

}

DataViewComponent::DataViewComponent(t_jdataview *g) : grid(g)
{
    (void)s_registered;
    table = std::make_unique<HierarchicalTableListBox>("dataview", this);
    addAndMakeVisible(*table);
    rebuildColumns();
    table->updateContent();
}

DataViewComponent::~DataViewComponent()
{
    table.reset();
}

void DataViewComponent::rebuildColumns()
{
    juce::TableHeaderComponent &header = table->getHeader();
    header.removeAllColumns();
    for (long i = 0; i < jdataview_getnumcolumns(grid); ++i) {
        t_jcolumn *col = jdataview_getnthcolumn(grid, i);
        if (!col)
            continue;
        int flags = juce::TableHeaderComponent::defaultFlags;
        if (!jcolumn_getsortable(col))
            flags &= ~juce::TableHeaderComponent::sortable;
        if (!jcolumn_getvisible(col))
            flags &= ~juce::TableHeaderComponent::visible;
        t_symbol *label = jcolumn_getlabel(col);
        header.addColumn(juce::String::fromUTF8(label && label->s_name[0] ? label->s_name : jcolumn_getname(col)->s_name),
                         static_cast<int>(jcolumn_getid(col)), static_cast<int>(jcolumn_getwidth(col)),
                         static_cast<int>(jcolumn_getminwidth(col)), static_cast<int>(jcolumn_getmaxwidth(col)),
                         flags);
    }
}

void DataViewComponent::handleNotification(t_jdataview *, t_symbol *s, void *data)
{
    const juce::String name(s->s_name);
    if (name.startsWith("column") || name == "visibilitychanged" || name == "sortablechanged" ||
        name == "showallcolumns" || name == "init") {
        // The header holds the deleted column until it is rebuilt without it.
        if (name == "columndeleted" && data)
            table->getHeader().removeColumn(static_cast<int>(jcolumn_getid(static_cast<t_jcolumn *>(data))));
        else
            rebuildColumns();
    }
    if (name == "rowheightchanged")
        table->setRowHeight(getRowHeight());
    if (name == "canselectchanged" || name == "init")
        table->setMultipleSelectionEnabled(jdataview_getcanselectmultiple(grid) != 0);
    if (name == "sortcolumn" && data) {
        auto *col = static_cast<t_jcolumn *>(data);
        sorting = true;
        table->getHeader().setSortColumnId(static_cast<int>(jcolumn_getid(col)), jcolumn_getsortdirection(col) != 0);
        sorting = false;
        jdataview_sort(grid, jcolumn_getname(col), jcolumn_getsortdirection(col));
    }
    table->updateContent();
    repaint();
}

t_rowref *DataViewComponent::getSelection()
{
    const juce::SparseSet<int> rows = table->getSelectedRows();
    std::vector<t_rowref> out;
    for (int i = 0; i < rows.size(); ++i) {
        void *section = nullptr;
        int r = 0;
        bool header = false;
        table->rowToSectionAndRow(rows[i], section, r, header);
        if (section && !header)
            if (t_rowref row = jdataview_id2row(grid, section_of(section), r))
                out.push_back(row);
    }
    return out.empty() ? nullptr : null_terminated(out);
}

long DataViewComponent::selectedRowCount() const
{
    return table->getNumSelectedRows();
}

void DataViewComponent::selectRowInSection(t_jsection *section, long index, bool clearOthers)
{
    if (!section) {
        table->selectRow(0, false, clearOthers); // no section: the first line
        return;
    }
    table->selectRowInSection(section, static_cast<int>(index), false, clearOthers);
}

t_rowref *DataViewComponent::getRowsForSection(t_jsection *section, long *count)
{
    std::vector<t_rowref> out;
    const long n = jdataview_section_getnumrows(grid, section);
    for (long i = 0; i < n; ++i)
        out.push_back(jdataview_id2row(grid, section, i));
    if (count)
        *count = n;
    return null_terminated(out);
}

long DataViewComponent::getColumnIdOfIndex(long index, bool visibleOnly) const
{
    return table->getHeader().getColumnIdOfIndex(static_cast<int>(index), visibleOnly);
}

long DataViewComponent::getVisibleIndexOfColumn(t_jcolumn *column) const
{
    return column ? table->getHeader().getIndexOfColumnId(static_cast<int>(jcolumn_getid(column)), true) : -1;
}

t_jcolumn *DataViewComponent::getSortColumn() const
{
    return jdataview_id2column(grid, table->getHeader().getSortColumnId());
}

void DataViewComponent::appendColumnInfo(t_dictionary *d)
{
    const juce::TableHeaderComponent &header = table->getHeader();
    for (int i = 0; i < header.getNumColumns(false); ++i) {
        const int id = header.getColumnIdOfIndex(i, false);
        t_symbol *name = jdataview_id2colname(grid, id);
        if (name)
            dictionary_appendlong(d, name, header.isColumnVisible(id) ? header.getColumnWidth(id) : 0);
    }
}

bool DataViewComponent::getScrollValues(bool vertical, double values[4]) const
{
    juce::Viewport *v = table->getViewport();
    if (!v)
        return false;
    juce::ScrollBar &bar = vertical ? v->getVerticalScrollBar() : v->getHorizontalScrollBar();
    values[0] = bar.getRangeLimit().getStart();
    values[1] = bar.getRangeLimit().getEnd();
    values[2] = bar.getCurrentRangeStart();
    values[3] = bar.getCurrentRangeSize();
    return true;
}

void DataViewComponent::setScrollValues(bool vertical, double start, double size)
{
    if (juce::Viewport *v = table->getViewport())
        (vertical ? v->getVerticalScrollBar() : v->getHorizontalScrollBar()).setCurrentRange(start, size,
                                                                                            juce::sendNotificationAsync);
}

long DataViewComponent::setScrollVisible(long vertical, long horizontal)
{
    juce::Viewport *v = table->getViewport();
    if (!v)
        return -1;
    v->setScrollBarsShown(vertical != 0, horizontal != 0);
    return 0;
}

void DataViewComponent::scrollToSection(t_jsection *section)
{
    int row = 0;
    table->sectionAndRowToRow(section, jdataview_section_headervisible(grid, section) ? -1 : 0, row);
    const double p = jdataview_sectionscrollproportion(table->getNumRows(), table->getNumRowsOnScreen(),
                                                       juce::jmax(0, row));
    table->setVerticalPosition(p);
}

void DataViewComponent::forceCellVisible(t_jsection *section, long index, long columnId, bool withColumn)
{
    table->scrollToEnsureSectionRowIsOnscreen(section, static_cast<int>(index));
    if (withColumn && columnId > 0) {
        const auto cell = table->getSectionCellPosition(section, static_cast<int>(index), static_cast<int>(columnId),
                                                        false);
        if (juce::Viewport *v = table->getViewport())
            v->setViewPosition(juce::jmax(0, cell.getX()), v->getViewPositionY());
    }
}

int DataViewComponent::getNumSections()
{
    return static_cast<int>(jdataview_numsections(grid));
}

void *DataViewComponent::getSectionAtIndex(int index)
{
    return jdataview_getnthsection(grid, index);
}

bool DataViewComponent::isSectionOpen(void *section)
{
    return jdataview_section_isopen(grid, section_of(section)) != 0;
}

bool DataViewComponent::isSectionHeaderVisible(void *section)
{
    return jdataview_section_headervisible(grid, section_of(section)) != 0;
}

void DataViewComponent::sectionSetOpen(void *section, bool open)
{
    jdataview_section_setopen(grid, section_of(section), open);
}

int DataViewComponent::getNumRowsForSection(void *section)
{
    return static_cast<int>(jdataview_section_getnumrows(grid, section_of(section)));
}

juce::String DataViewComponent::getSectionHeaderName(void *section)
{
    t_symbol *name = jdataview_section_getname(grid, section_of(section));
    return juce::String::fromUTF8(name ? name->s_name : "");
}

void DataViewComponent::paintSectionCell(juce::Graphics &g, void *section, int row, int column, int width, int height,
                                         bool)
{
    t_rowref rr = jdataview_id2row(grid, section_of(section), row);
    t_symbol *name = jdataview_id2colname(grid, column);
    char text[512];
    jdataview_getcelltext(grid, name, rr, text, sizeof text);
    t_jrgba colour{0, 0, 0, 1};
    jdataview_getcelltextcolor(grid, name, rr, &colour);
    g.setColour(juce_color_from_jrgba(&colour));
    g.setFont(static_cast<float>(jdataview_getfontsize(grid)));
    g.drawText(juce::String::fromUTF8(text), 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void DataViewComponent::paintSectionRowBackground(juce::Graphics &g, void *section, int row, int, int, bool selected)
{
    t_jrgba colour{};
    if (selected)
        jdataview_getselectcolor(grid, &colour);
    else
        jdataview_getrowcolor(grid, jdataview_id2row(grid, section_of(section), row), row & 1, &colour);
    g.fillAll(juce_color_from_jrgba(&colour));
}

int DataViewComponent::getRowHeight()
{
    return juce::jmax(1, static_cast<int>(jdataview_getheight(grid)));
}

void DataViewComponent::sortOrderChanged(int column, bool forwards)
{
    if (sorting)
        return;
    if (t_symbol *name = jdataview_id2colname(grid, column)) {
        jdataview_sort(grid, name, forwards);
        table->updateContent();
        repaint();
    }
}

void DataViewComponent::selectedRowsChangedInSection(void *section, int row)
{
    jdataview_selectedrow(grid, jdataview_id2row(grid, section_of(section), row));
}

void DataViewComponent::allRowsUnselected()
{
    jdataview_unselected(grid);
}

void DataViewComponent::resized()
{
    table->setBounds(getLocalBounds());
}
