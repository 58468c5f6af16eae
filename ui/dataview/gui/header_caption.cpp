/*
 * Shows a small floating caption above a grid's column header when the client's clue for that
 * column says more than the header does. Mouse events lead to columnAt, which turns a position
 * into a column id, and a change of id drops the old caption and runs showCaption. That asks the
 * client for the clue, places the caption in screen coordinates and puts it on the desktop as a
 * window of its own. The tracker owns the caption, and a column id of 0 stands for no column.
 */
#include "ui/dataview/gui/header_caption.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/data_view_component.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

namespace {

juce::Colour theme(const char *name)
{
    t_jrgba c{0, 0, 0, 1};
    jcolor_getcolor(gensym(name), &c, nullptr);
    return juce_color_from_jrgba(&c);
}

}

void TableHeaderCaptionComponent::paint(juce::Graphics &g)
{
    g.fillAll(theme("toolbar_background_active"));
    g.setColour(theme("toolbar_enabled_off"));
    g.setFont(TableHeaderCaptionTracker::captionFont());
    g.drawText(text, 7, 0, getWidth() - 7, getHeight(), juce::Justification::centredLeft, false);
}

juce::Font TableHeaderCaptionTracker::captionFont()
{
    return juce::Font(juce::String::fromUTF8(systemfontsym()->s_name), 12.0f, juce::Font::bold);
}

juce::Rectangle<int> TableHeaderCaptionTracker::captionPosition(juce::Rectangle<int> h, int tw)
{
    // Centres the box on the header with 7 pixels of margin each side. A header at x 100, 80 wide,
    // with text 40 wide gives x = 100 + 40 - 20 - 7 = 113 and a width of 54, whose middle is 140.
    return {h.getX() + h.getWidth() / 2 - tw / 2 - 7, h.getY() - 26, tw + 14, 26};
}

juce::Rectangle<int> TableHeaderCaptionTracker::determineCaptionPosition(juce::Rectangle<int> header,
                                                                         const juce::String &text)
{
    return captionPosition(header, static_cast<int>(captionFont().getStringWidthFloat(text)));
}

int TableHeaderCaptionTracker::columnAt(const juce::MouseEvent &e) const
{
    // Zero is also what the JUCE header answers for a position outside its columns.
    if (!owner->getList())
        return 0;
    juce::TableHeaderComponent &header = owner->getList()->getHeader();
    return header.getColumnIdAtX(e.getEventRelativeTo(&header).x);
}

void TableHeaderCaptionTracker::mouseEnter(const juce::MouseEvent &e)
{
    columnId = columnAt(e);
    showCaption();
}

void TableHeaderCaptionTracker::mouseMove(const juce::MouseEvent &e)
{
    const int id = columnAt(e);
    // Moves within one column stop here, so the caption isn't rebuilt on each mouse event.
    if (id == columnId)
        return;
    if (columnId != 0)
        caption.reset();
    columnId = id;
    showCaption();
}

void TableHeaderCaptionTracker::mouseExit(const juce::MouseEvent &)
{
    if (columnId == 0)
        return;
    columnId = 0;
    caption.reset();
}

void TableHeaderCaptionTracker::showCaption()
{
    t_jdataview *grid = owner->getGrid();
    if (columnId == 0 || !jdataview_getshowcolumnheadercaptions(grid) || !owner->getList())
        return;
    t_jcolumn *col = jdataview_id2column(grid, columnId);
    char *headline = nullptr, *text = nullptr;
    if (col)
        jdataview_getcolumnheaderclue(grid, col, &headline, &text);
    if (!headline || !headline[0])
        return;
    const juce::String clue = juce::String::fromUTF8(headline);
    juce::TableHeaderComponent &header = owner->getList()->getHeader();
    // A caption that only repeats the header's text is not shown.
    if (clue == header.getColumnName(columnId))
        return;
    const int visible = header.getIndexOfColumnId(columnId, true);
    const juce::Rectangle<int> area = header.localAreaToGlobal(header.getColumnPosition(visible));
    caption.reset();
    caption = std::make_unique<TableHeaderCaptionComponent>(clue);
    caption->setBounds(determineCaptionPosition(area, clue));
    caption->setVisible(true);
    // Ignoring clicks and keys keeps the caption from taking input meant for the grid.
    caption->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses |
                          juce::ComponentPeer::windowIgnoresMouseClicks);
}
