/*
 * Shared behaviour for the cells of a grid: reading a value, framing a change with begin and end
 * messages, passing clicks and hovering to the owner, and drawing the arrows and separator. A
 * derived cell writes either through sendChange or by placing its own write between beginChange
 * and endChange. The owner is made the active view before the change and context-click calls.
 */
#include "ui/dataview/gui/cells/data_table_component.h"

#include "ui/dataview/gui/data_view_component.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

void DataTableMouseListener::mouseEnter(const juce::MouseEvent &e)
{
    cell->mouseEnter(e);
}

void DataTableMouseListener::mouseExit(const juce::MouseEvent &e)
{
    cell->mouseExit(e);
}

DataTableComponent::DataTableComponent(DataViewComponent *o, long f, t_symbol *opts)
    : owner(o), flags(f), mouseListener(std::make_unique<DataTableMouseListener>(this)),
      lastDismissTime(juce::Time::getApproximateMillisecondCounter()), options(opts ? opts : gensym(""))
{
    // True also asks for events from nested children, so moving onto a label or button inside the
    // cell still reaches the owner.
    addMouseListener(mouseListener.get(), true);
}

DataTableComponent::~DataTableComponent()
{
    // The listener is a member and is freed after this body, so it is unregistered while it still
    // exists.
    removeMouseListener(mouseListener.get());
}

t_jdataview *DataTableComponent::grid() const
{
    return owner->getGrid();
}

t_symbol *DataTableComponent::columnName() const
{
    return jdataview_id2colname(grid(), columnId);
}

t_rowref DataTableComponent::currentRow() const
{
    return jdataview_id2row(grid(), static_cast<t_jsection *>(section), row);
}

long DataTableComponent::readValue(t_atom *argv, long room) const
{
    // The count goes in as the room and comes back as the number of atoms. It is clamped before
    // use: with room 16, a reported 20 becomes 16 and -1 becomes 0.
    long argc = room;
    if (jdataview_getcellvalue(grid(), columnName(), currentRow(), &argc, argv) != 0)
        return 0;
    return juce::jlimit(0L, room, argc);
}

void DataTableComponent::beginChange()
{
    owner->makeActive();
    jdataview_begincellchange(grid(), columnName(), currentRow());
}

void DataTableComponent::endChange()
{
    t_symbol *name = columnName();
    if (owner->isBeingFreed() || !name)
        return;
    owner->makeActive();
    jdataview_endcellchange(grid(), name, currentRow());
}

void DataTableComponent::sendChange(long argc, t_atom *argv)
{
    beginChange();
    owner->makeActive();
    jdataview_setcellvalue(grid(), columnName(), currentRow(), argc, argv);
    endChange();
}

void DataTableComponent::notifyClicked()
{
    owner->notifySectionCellClicked(section, row, columnId);
}

void DataTableComponent::notifyContextualClicked()
{
    owner->getTable().selectRowInSection(section, row, true, true);
    owner->makeActive();
    jdataview_contextualclick(grid(), columnName(), currentRow());
}

void DataTableComponent::mouseEnter(const juce::MouseEvent &e)
{
    owner->mouseEnteredSectionCell(section, row, columnId, e);
}

void DataTableComponent::mouseExit(const juce::MouseEvent &e)
{
    owner->mouseExitedSectionCell(section, row, columnId, e);
}

void DataTableComponent::paintSeparator(juce::Graphics &g)
{
    if (jdataview_getpaintcellseparator(grid()))
        g.fillRect(0, getHeight() - 1, getWidth(), 1);
}

void DataTableComponent::paint(juce::Graphics &g)
{
    paintSeparator(g);
}

void DataTableComponent::drawArrows(juce::Graphics &g, float x)
{
    const auto h = static_cast<float>(getHeight());
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym("zovwindow_posttext"), &c, nullptr);
    g.setColour(juce_color_from_jrgba(&c));
    juce::Path p;
    // At a height of 20 the upper arrow has its base at 8 and its tip at 4, the lower its base at
    // 12 and its tip at 16, each 5.2 wide.
    p.addTriangle(x, 0.4f * h, x + 0.26f * h, 0.4f * h, x + 0.13f * h, 0.2f * h);
    p.addTriangle(x, 0.6f * h, x + 0.26f * h, 0.6f * h, x + 0.13f * h, 0.8f * h);
    g.fillPath(p);
}
