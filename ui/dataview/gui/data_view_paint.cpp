// How a grid's view paints: row backgrounds by flat parity, cells with their
// text or the client's own painting, the filler rows below the last row,
// section headers, and the automatic width of a column.
#include "ui/dataview/gui/cell_text.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/text/system_font.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/jdataview_record.h"
#include "core/object/messages/dispatch.h"
#include "ui/patcherview/patcherview.h"
#include "ui/toolbar/zoomable_component.h"
#include "zov/jgraphics.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <cmath>

namespace {

t_jsection *section_of(void *s)
{
    // The paint calls carry a section as a plain pointer. The cast checks nothing, so only a
    // t_jsection or null may come in here.
    return static_cast<t_jsection *>(s);
}

juce::Colour colour_of(const t_jrgba &c)
{
    return juce_color_from_jrgba(&c);
}

const juce::Colour kWhite(0xFFFFFFFFu);
const juce::Colour kBlack(0xFF000000u);

// The one-pixel white lines that mark the insets of a row.
void inset_lines(juce::Graphics &g, int x, int width, int rowHeight, long top, long bottom)
{
    g.setColour(kWhite);
    if (top != 0)
        g.fillRect(x, 0, width, 1);
    if (bottom != 0)
        g.fillRect(x, rowHeight - 1, width, 1);
}

} // namespace

// Counts the row through the whole list instead of within its section, so the stripes run on
// across section boundaries. Flat row 5 gives 5 & 1 = 1, the odd colour. Without a list the row
// number itself decides.
t_jrgba DataViewComponent::parityColour(void *section, int row, t_rowref rr)
{
    int flat = row;
    if (list)
        list->sectionAndRowToRow(section, row, flat);
    t_jrgba c{};
    jdataview_getrowcolor(grid, rr, flat & 1, &c);
    return c;
}

juce::Font DataViewComponent::styledFont(int styleFlags) const
{
    return styleFlags ? font.withStyle(styleFlags) : font;
}

// Answers a pointer into the zoom controller's own transform, not a copy, so use it at once and
// don't keep it. Null means no zoom applies: no patcherview, a component that is not a
// ZoomableComponent, or one without a controller.
const juce::AffineTransform *DataViewComponent::zoomTransform() const
{
    if (!patcherview)
        return nullptr;
    juce::Component *c = nullptr;
    object_method(patcherview, gensym("getcomponent"), &c);
    auto *z = dynamic_cast<ZoomableComponent *>(c);
    return z && z->getZoomController() ? &z->getZoomController()->getTransform() : nullptr;
}

void DataViewComponent::paint(juce::Graphics &g)
{
    paintBackground(g, 0, 0, getWidth(), getHeight());
}

// Chooses one of three ways to fill the row: the selection colour, one colour for each visible
// column, or one colour or gradient for the whole width. The first two return early, so a change
// to the last lines doesn't reach them.
void DataViewComponent::paintSectionRowBackground(juce::Graphics &g, void *section, int row, int width, int height,
                                                  bool selected)
{
    long top = 0, bottom = 0;
    jdataview_getrowinset(grid, &top, &bottom);
    // The fill leaves the insets uncovered: height 20 with top 1 and bottom 1 fills 18 pixels from
    // y = 1.
    const int fillHeight = height - static_cast<int>(top) - static_cast<int>(bottom);
    const int y = static_cast<int>(top);
    const bool custom = jdataview_getcustomselectcolor(grid) != 0;
    const bool gradient = jdataview_getusegradient(grid) != 0;
    // With a custom select colour set, a selected row falls through and gets its ordinary
    // background here. The selected flag still reaches a client that paints its own cells, through
    // customPaint.
    if (selected && !custom) {
        t_jrgba sc{};
        jdataview_getselectcolor(grid, &sc);
        juce::Colour c = colour_of(sc);
        // Focus in a child component counts too, so the selection fades to half strength only when
        // the keyboard focus is outside the whole grid view.
        if (!hasKeyboardFocus(true))
            c = c.withMultipliedAlpha(0.5f);
        if (gradient)
            g.setGradientFill(juce::ColourGradient(c.brighter(0.5f), 0, 0, c, 0, static_cast<float>(height), false));
        else
            g.setColour(c);
        g.fillRect(0, y, width, fillHeight);
        return;
    }
    const t_rowref rr = jdataview_id2row(grid, section_of(section), row);
    // True when the client answers getcellcolor. This path comes before the gradient, so a grid
    // that colours by cell ignores its gradient setting for unselected rows.
    if (jdataview_colorbycell(grid)) {
        int flat = row;
        if (list)
            list->sectionAndRowToRow(section, row, flat);
        int x = 0;
        if (list) {
            juce::TableHeaderComponent &header = list->getHeader();
            // Walks the visible columns only, in the header's present order, so the coloured
            // blocks line up with the cells after columns are moved, resized or hidden.
            for (int i = 0, n = header.getNumColumns(true); i < n; ++i) {
                const int id = header.getColumnIdOfIndex(i, true);
                const int w = header.getColumnWidth(id);
                // Starts as all zeros because jdataview_getcellcolor leaves it alone when there is
                // no client, column name or row to ask about.
                t_jrgba cc{};
                jdataview_getcellcolor(grid, jdataview_id2colname(grid, id), rr, flat & 1, &cc);
                g.setColour(colour_of(cc));
                g.fillRect(x, y, w, fillHeight);
                inset_lines(g, x, w, height, top, bottom);
                x += w;
            }
        }
        // Fills what is left to the right of the last column with the row's own colour. Columns of
        // 80 and 120 in a width of 260 leave 60 pixels from x = 200.
        if (x < width) {
            g.setColour(colour_of(parityColour(section, row, rr)));
            g.fillRect(x, y, width - x, fillHeight);
            inset_lines(g, x, width - x, height, top, bottom);
        }
        return;
    }
    if (gradient) {
        // Both ends of the gradient are asked for with a null row, so it is the same for each row.
        // It runs from the even colour at the top to the odd one at the bottom.
        t_jrgba odd{}, even{};
        jdataview_getrowcolor(grid, nullptr, 1, &odd);
        jdataview_getrowcolor(grid, nullptr, 0, &even);
        g.setGradientFill(
            juce::ColourGradient(colour_of(even), 0, 0, colour_of(odd), 0, static_cast<float>(height), false));
    } else {
        g.setColour(colour_of(parityColour(section, row, rr)));
    }
    g.fillRect(0, y, width, fillHeight);
    inset_lines(g, 0, width, height, top, bottom);
}

void DataViewComponent::paintBackground(juce::Graphics &g, int, int, int width, int height)
{
    const int rows = list ? list->getNumRows() : 0;
    const double rh = rowHeight;
    // At least 1, so that the loop below still moves down and ends when the row height rounds to
    // zero.
    const int step = juce::jmax(1, juce::roundToInt(rh));
    // Filler starts under the column header and the real rows: 3 rows of 20 with a header of 24
    // start it at y = 84.
    int y = juce::roundToInt(rows * rh) + juce::roundToInt(jdataview_getcolumnheaderheight(grid));
    // Restores the caller's clip region and fill on return, since both are changed here.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(0, 0, width, height);
    const bool gradient = jdataview_getusegradient(grid) != 0;
    t_jrgba odd{}, even{};
    if (gradient) {
        jdataview_getrowcolor(grid, nullptr, 1, &odd);
        jdataview_getrowcolor(grid, nullptr, 0, &even);
        g.setGradientFill(juce::ColourGradient(colour_of(even), 0, 0, colour_of(odd), 0, static_cast<float>(rh), false));
    }
    // The index carries on from the real rows, so the stripes don't break. After 3 rows, flat 0 to
    // 2, the first filler row has index 3 and takes the odd colour. There is no row handle for it,
    // so the client is asked with null.
    for (long index = rows; y <= height; ++index, y += step) {
        if (!gradient) {
            t_jrgba c{};
            jdataview_getrowcolor(grid, nullptr, index & 1, &c);
            g.setColour(colour_of(c));
        }
        g.fillRect(0, y, width, static_cast<int>(rh));
    }
}

// Paints one cell with the origin at its top left corner. A column with a paint message hands the
// content to the client, and the others draw their text. The grid line and separator go on last in
// both cases, so they lie over what the client painted.
void DataViewComponent::paintSectionCell(juce::Graphics &g, void *section, int row, int column, int width, int height,
                                         bool selected)
{
    t_jcolumn *col = jdataview_id2column(grid, column);
    if (!col)
        return;
    if (t_symbol *msg = jcolumn_getcustompaint(col)) {
        customPaint(msg, g, section, row, column, width, height, selected);
    } else {
        const t_rowref rr = jdataview_id2row(grid, section_of(section), row);
        t_symbol *name = jcolumn_getname(col);
        char text[kCellTextPaintSize];
        // A cell whose text can't be read just stays without text; its lines below are still
        // drawn.
        if (read_cell_text(grid, name, rr, text, sizeof text)) {
            t_jrgba colour{};
            jdataview_getcelltextcolor(grid, name, rr, &colour);
            long style = 0, align = 0;
            jdataview_getcelltextstyle(grid, name, rr, &style, &align);
            // The indent moves the text right and is taken off its width as well, so the right
            // edge stays put: an indent of 24 in a cell of 100 leaves 76.
            const auto indent = static_cast<float>(jdataview_getcellindent(grid, name, rr));
            // Only the cell last named by setInfoButtonCell gives up space for the button; its
            // neighbours keep their full text width.
            const bool room = infoColumn == column && infoSection == section && infoRow == row;
            drawTextInCell(g, colour_of(colour), juce::String::fromUTF8(text), indent,
                           static_cast<float>(width) - indent, static_cast<float>(height), static_cast<int>(style),
                           static_cast<int>(jcolumn_getjustification(col)), room);
        }
    }
    if (jdataview_getdrawgrid(grid)) {
        g.setColour(kWhite.withAlpha(0.2f));
        g.fillRect(width - 1, 0, 1, height);
    }
    if (jdataview_getpaintcellseparator(grid)) {
        g.setColour(kBlack.withAlpha(0.2f));
        g.fillRect(0, height - 1, width, 1);
    }
}

// Lends the JUCE context to the client as a t_jgraphics for the length of one call. The
// patcherview holds the same pointer meanwhile, so the client can draw through it. Without a zoom
// the transform is the identity.
void DataViewComponent::customPaint(t_symbol *msg, juce::Graphics &g, void *section, int row, int columnId,
                                    int width, int height, bool selected)
{
    const juce::AffineTransform *zoom = zoomTransform();
    t_jgraphics *jg = jgraphics_create_internal(g, zoom ? *zoom : juce::AffineTransform(), width, height);
    if (patcherview)
        patcherview_set_jgraphics(patcherview, jg);
    jdataview_clientpaintcell(grid, msg, patcherview, jdataview_id2colname(grid, columnId),
                              jdataview_id2row(grid, section_of(section), row), width, height, row, selected);
    // Cleared before the destroy below, or the patcherview would be left holding a freed context.
    if (patcherview)
        patcherview_set_jgraphics(patcherview, nullptr);
    jgraphics_destroy(jg);
}

// Draws on one line, with an ellipsis when the text doesn't fit. The answer is the full width of
// the text in its style, even when less of it was shown.
float DataViewComponent::drawTextInCell(juce::Graphics &g, juce::Colour colour, const juce::String &text, float x,
                                        float width, float height, int styleFlags, int justification,
                                        bool roomForInfoButton)
{
    const juce::Font f = styledFont(styleFlags);
    g.setFont(f);
    g.setColour(colour);
    // The room for an info button: half the cell height for the disc plus 7 pixels, so 17 in a
    // cell 20 high. getSectionCellInfoButtonRect uses the same sizes, so change them together.
    float s = 0.5f * height + 7.0f;
    const int h = juce::roundToInt(height);
    if (justification == JGRAPHICS_TEXT_JUSTIFICATION_RIGHT) {
        const int w = juce::roundToInt(width - s);
        g.drawText(text, juce::roundToInt(width) - w, 0, w, h, juce::Justification::centredRight, true);
    } else {
        if (!roomForInfoButton)
            s = 0;
        // Text starts 4 pixels in. With x 0, width 100, height 20 and room for the button, the box
        // is 100 - 17 - 4 = 79 wide and ends at 83, before the button's rightmost place at 86.
        g.drawText(text, juce::roundToInt(x) + 4, 0, juce::roundToInt(width - s) - 4, h,
                   juce::Justification::centredLeft, true);
    }
    return f.getStringWidthFloat(text);
}

// Places the button in the cell's own coordinates, as a square of half the cell height that starts
// a fifth of the way down. A height of 20 gives a size of 10 at y = 4.
juce::Rectangle<int> DataViewComponent::getSectionCellInfoButtonRect(void *section, int row, int columnId, int width,
                                                                     int height)
{
    const double H = height, W = width;
    const int size = static_cast<int>(0.5 * H);
    const int y = static_cast<int>(0.2 * H);
    t_jcolumn *col = jdataview_id2column(grid, columnId);
    int x;
    if (col && jcolumn_getjustification(col) == JGRAPHICS_TEXT_JUSTIFICATION_RIGHT) {
        x = static_cast<int>(W - (0.5 * H + 7));
    } else {
        const double indent =
            jdataview_getcellindent(grid, jdataview_id2colname(grid, columnId), jdataview_id2row(grid, section_of(section), row));
        const auto textWidth = static_cast<int>(getSectionCellTextWidth(section, row, columnId));
        // The button follows the text by 7 pixels but stops short of the right edge. In a cell of
        // 100 by 20, text 40 wide puts it at 47, while text 120 wide would give 127 and is held at
        // 100 - 14 = 86.
        x = juce::jmin(static_cast<int>(indent + textWidth + 7), static_cast<int>(W - (0.5 * H + 4)));
    }
    return {x, y, size, size};
}

// Measures with the style the client gives the cell, as paintSectionCell draws it, so the button
// clears bold text too. Unreadable text counts as zero width.
float DataViewComponent::getSectionCellTextWidth(void *section, int row, int columnId)
{
    t_symbol *name = jdataview_id2colname(grid, columnId);
    const t_rowref rr = jdataview_id2row(grid, section_of(section), row);
    char text[kCellTextMeasureSize];
    if (!read_cell_text(grid, name, rr, text, sizeof text))
        return 0;
    long style = 0, align = 0;
    jdataview_getcelltextstyle(grid, name, rr, &style, &align);
    return styledFont(static_cast<int>(style)).getStringWidthFloat(juce::String::fromUTF8(text));
}

// Only records the cell. paintSectionCell reads the three fields at the next paint, and no repaint
// is asked for here.
void DataViewComponent::setInfoButtonCell(void *section, int row, int columnId)
{
    infoSection = section;
    infoRow = row;
    infoColumn = columnId;
}

// Finds the width that fits the caption and the text of each row in the section. The client is
// asked for each row's text, so the cost grows with the row count, including rows out of view.
int DataViewComponent::getColumnAutoSizeWidthForSection(void *section, int columnId)
{
    t_jcolumn *col = jdataview_id2column(grid, columnId);
    if (!col)
        return 100;
    // A column that doesn't size itself keeps its set width; a width of 0 counts as unset and
    // gives 100.
    if (!jcolumn_getautosize(col)) {
        const long w = jcolumn_getwidth(col);
        return w ? static_cast<int>(w) : 100;
    }
    t_symbol *label = jcolumn_getlabel(col);
    t_symbol *name = jcolumn_getname(col);
    const char *caption = label && label->s_name[0] ? label->s_name : name->s_name;
    // The floor of 32 holds for an empty section or a very short caption, so the result is at
    // least 40 before zoom.
    float widest = juce::jmax(32.0f, font.getStringWidthFloat(juce::String::fromUTF8(caption)));
    // Asking each cell for its component is worth a client call only when the column has a message
    // for it.
    const bool asksKind = jcolumn_getrowcomponentmsg(col) != nullptr;
    const long rows = jdataview_section_getnumrows(grid, section_of(section));
    char text[kCellTextPaintSize];
    for (long i = 0; i < rows; ++i) {
        const t_rowref rr = jdataview_id2row(grid, section_of(section), i);
        const bool ok = read_cell_text(grid, name, rr, text, sizeof text);
        float extra = 0;
        if (asksKind) {
            long options = 0;
            t_symbol *opts = nullptr;
            // The kind sits in the low byte of the answer, so higher bits must be masked off
            // before the comparison. A menu cell needs 20 pixels beside its text.
            if ((jdataview_getcellcomponent(grid, name, rr, &options, &opts) & 0xFF) == JCOLUMN_COMPONENT_MENU)
                extra = 20;
        }
        // A row with empty text adds nothing, not even the space for its menu.
        if (ok && text[0])
            widest = juce::jmax(widest, font.getStringWidthFloat(juce::String::fromUTF8(text)) + extra);
    }
    // Padding goes on before the zoom: 60 + 8 = 68, and a horizontal scale of 1.5 makes it 102.
    // Without a zoom the fraction is cut off, so 68.7 gives 68.
    double width = widest + 8;
    if (const juce::AffineTransform *zoom = zoomTransform())
        width = std::round(width * zoom->mat00);
    return static_cast<int>(width);
}

// Passes no row handle, so a client that colours rows is asked by parity alone here.
juce::Colour DataViewComponent::getSectionItemBackgroundColour(void *section, int row, bool)
{
    return colour_of(parityColour(section, row, nullptr));
}

bool DataViewComponent::sectionHeaderDrawsGradient(void *)
{
    return !jdataview_getheadersolidcolor(grid);
}

void DataViewComponent::getSectionHeaderOutline(bool &top, bool &bottom)
{
    top = jdataview_getdrawheadertopline(grid) != 0;
    bottom = jdataview_getdrawheaderbottomline(grid) != 0;
}

juce::Colour DataViewComponent::getSectionHeaderBackgroundColour(void *, bool)
{
    t_jrgba c{};
    jdataview_getheaderbgcolor(grid, &c);
    return colour_of(c);
}

juce::Colour DataViewComponent::getSectionHeaderTextColour(void *, bool)
{
    t_jrgba c{};
    jdataview_getheadertextcolor(grid, &c);
    return colour_of(c);
}

juce::Colour DataViewComponent::getSectionHeaderOutlineColour(void *, bool)
{
    return colour_of(grid->headerlinecolor);
}

juce::Font DataViewComponent::getSectionHeaderFont(void *)
{
    return juce::Font(zov_ui::system_font_face(), 15.0f, juce::Font::plain);
}

// Lets the client draw over the whole view after its children. The context is set, cleared and
// destroyed in the same order as in customPaint, but with no zoom transform.
void DataViewComponent::paintOverChildren(juce::Graphics &g)
{
    if (!jdataview_getpaintoverchildren(grid))
        return;
    t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), getWidth(), getHeight());
    if (patcherview)
        patcherview_set_jgraphics(patcherview, jg);
    jdataview_paintoverchildren(grid, patcherview);
    if (patcherview)
        patcherview_set_jgraphics(patcherview, nullptr);
    jgraphics_destroy(jg);
}

// A grid with its own font keeps it. Otherwise the new system font name has to be stored before
// the rebuild.
void DataViewComponent::lookAndFeelChanged()
{
    if (!jdataview_getusesystemfont(grid))
        return;
    fontName = systemfontsym();
    rebuildFont();
}
