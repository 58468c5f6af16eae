// A grid's view and the mouse over its cells: the client's enter, move and
// exit messages, and the info button of the cell under the mouse.
#include "ui/dataview/gui/data_view_component.h"

#include "graphics/draw/jgraphics_juce.h"

namespace {

t_jsection *section_of(void *s)
{
    return static_cast<t_jsection *>(s);
}

}

bool DataViewComponent::isInActiveWindow() const
{
    if (auto *top = dynamic_cast<juce::TopLevelWindow *>(getTopLevelComponent()))
        return top->isActiveWindow();
    const juce::ComponentPeer *peer = getPeer();
    return peer && peer->isFocused();
}

void DataViewComponent::deleteInfoButton()
{
    infoButton.reset();
    setInfoButtonCell(nullptr, -1, 0);
}

void DataViewComponent::enterCell(void *section, int row, int columnId, const juce::MouseEvent &e)
{
    t_symbol *name = jdataview_id2colname(grid, columnId);
    const t_rowref rr = jdataview_id2row(grid, section_of(section), row);
    makeActive();
    jdataview_cellenter(grid, name, rr, e.x, e.y);
    hoverSection = section;
    hoverRow = row;
    hoverColumn = columnId;
    t_jcolumn *col = jdataview_id2column(grid, columnId);
    if (!list || !col || !jcolumn_getshowinfobutton(col) || !isInActiveWindow())
        return;
    if (infoButton && infoButton->isForCell(section, row, columnId))
        return;
    deleteInfoButton();
    t_jrgba text{0, 0, 0, 1};
    jdataview_getcelltextcolor(grid, name, rr, &text);
    const juce::Rectangle<int> cell = list->getSectionCellPosition(section, row, columnId, true);
    const juce::Rectangle<int> r = getSectionCellInfoButtonRect(section, row, columnId, cell.getWidth(), cell.getHeight())
                                       .translated(cell.getX() + list->getScreenX() + 2, cell.getY() + list->getScreenY() + 2);
    infoButton = std::make_unique<InfoButtonComponent>(this, r, juce_color_from_jrgba(&text),
                                                       getSectionItemBackgroundColour(section, row, false));
    infoButton->section = section;
    infoButton->row = row;
    infoButton->columnId = columnId;
    infoButton->startTimer(200);
    setInfoButtonCell(section, row, columnId);
    repaint();
}

void DataViewComponent::mouseEnteredSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e)
{
    enterCell(section, row, columnId, e);
}

void DataViewComponent::mouseMovedInSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e)
{
    if (!isHoveredCell(section, row, columnId))
        enterCell(section, row, columnId, e);
    jdataview_cellmove(grid, jdataview_id2colname(grid, columnId), jdataview_id2row(grid, section_of(section), row),
                       e.x, e.y);
}

void DataViewComponent::mouseExitedSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e)
{
    jdataview_cellexit(grid, jdataview_id2colname(grid, columnId), jdataview_id2row(grid, section_of(section), row),
                       e.x, e.y);
    hoverSection = nullptr;
    hoverRow = -1;
    hoverColumn = -1;
    if (infoButton) {
        const juce::Point<int> p = infoButton->getLocalPoint(nullptr, e.getScreenPosition());
        if (!infoButton->getLocalBounds().contains(p))
            deleteInfoButton();
    }
}
