// What the text and menu cells share of their popup menus: the client's
// items, the menu's look and the place that puts the ticked item over the cell.
#pragma once

#include "ui/menu/jpopupmenu_records.h"
#include "zov/jdataview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The client names at most this many items.
constexpr long kCellMenuRoom = 512;

/** The client's items, their enabled flags (empty: all) and the selected index (-1: none). */
struct cell_menu_items {
    std::vector<t_atom> items;
    std::vector<char> enabled;
    long selected = -1;
};

/** "getcellmenu", at most kCellMenuRoom items; the client's flag array is freed. */
cell_menu_items cell_menu_read(t_jdataview *grid, t_symbol *column, t_rowref rr);

/** An atom's text, symbols unquoted. */
juce::String cell_atom_text(const t_atom *a);

/** The dark menu of the cells, headed in the inspector's colour. */
struct cell_menu : DarkStylePopupMenu {
    cell_menu();
};

/** Where a menu opens so that its ticked row lies over the cell at screen:
    `rows` rows above it, `headers` of them section headers. */
juce::Rectangle<int> cell_menu_area(juce::Rectangle<int> screen, int rows, int headers);
