/*
 * Fetches a cell's popup items from the grid's client, turns atoms into text and works out where
 * the menu opens.
 */
#include "ui/dataview/gui/cells/cell_menu.h"

#include "zov/atom.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// The colour is read into the menu's look as it is made.
const t_jrgba *header_colour()
{
    // Static because the caller gets a pointer to it; each call starts again from opaque black
    // before the lookup.
    static t_jrgba c;
    c = {0, 0, 0, 1};
    jcolor_getcolor(gensym("inspector_menuheader"), &c, nullptr);
    return &c;
}

}

cell_menu_items cell_menu_read(t_jdataview *grid, t_symbol *column, t_rowref rr)
{
    cell_menu_items m;
    m.items.resize(kCellMenuRoom);
    long argc = kCellMenuRoom;
    char *enabled = nullptr;
    if (jdataview_getcellmenu(grid, column, rr, &argc, m.items.data(), &enabled, &m.selected) != 0)
        argc = 0;
    // The client counts its items, which may be more than the room it had.
    argc = juce::jlimit(0L, kCellMenuRoom, argc);
    // Trimmed to the clamped count; a failed call leaves an empty list.
    m.items.resize(static_cast<size_t>(argc));
    if (enabled) {
        // The flags are copied before the client's array is freed, one per item kept.
        m.enabled.assign(enabled, enabled + argc);
        sysmem_freeptr(enabled);
    }
    return m;
}

juce::String cell_atom_text(const t_atom *a)
{
    long size = 0;
    char *text = nullptr;
    atom_gettext(1, a, &size, &text, TEXTFLAG_SYMBOL_PLAIN);
    juce::String out = juce::String::fromUTF8(text ? text : "");
    sysmem_freeptr(text);
    return out;
}

cell_menu::cell_menu() : DarkStylePopupMenu(0, header_colour())
{
}

juce::Rectangle<int> cell_menu_area(juce::Rectangle<int> screen, int rows, int headers)
{
    const auto f = static_cast<double>(jpopupmenu_standardstyle_fontheight(1));
    int itemWidth = 0, itemHeight = 0;
    juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize("Foo", false, static_cast<int>(1.6 * f),
                                                                         itemWidth, itemHeight);
    // With the cell at y 100, 3 rows of height 20, 1 header and f 12, the top is 100 - 60 - (6 +
    // 2) = 32.
    return {screen.getX(), screen.getY() - rows * itemHeight - static_cast<int>(0.5 * f * headers + 2),
            screen.getWidth(), 1};
}
