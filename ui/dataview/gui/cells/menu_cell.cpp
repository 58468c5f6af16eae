/*
 * Draws a cell that opens a popup menu and writes the chosen entry to the grid. Flag bits pick the
 * menu's source: 0x2 the fonts, 0x40 the styles, 0x100 the patcher's connector object, otherwise
 * the client's own list; applyChoice uses the bits again to interpret the item id. popupMenu runs
 * the whole sequence: fill, show, apply, then read the state again and repaint. Filling a font
 * menu stores the current font and both font lists in members, and applyFontChoice turns an id
 * back into a font through them, so they must not change in between.
 */
#include "ui/dataview/gui/cells/menu_cell.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/cell_text.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dataview/gui/cells/cell_menu.h"
#include "ui/editing/fontpanel_least.h"
#include "ui/menu/jpopupmenu_copy.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/jcolor.h"
#include "zov/style.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstring>

// The style menu comes from the menu services, which a build may lack.
#pragma weak style_getmenu
#pragma weak style_handlemenu

namespace {

// Item ids of the font menu. Recent fonts follow the fixed entries, from 2 or, with Clear, from 3;
// favourites count up from 1000. An id can be told apart only while neither list grows into the
// next range.
constexpr int kShowFonts = 1;
constexpr int kClear = 2;
constexpr int kFavourites = 1000;
constexpr int kAddFavourite = 2000;

// The keys of a font list, sorted.
std::vector<t_symbol *> sorted_names(t_dictionary *d)
{
    std::vector<t_symbol *> names;
    long count = 0;
    t_symbol **keys = nullptr;
    if (d && dictionary_getkeys(d, &count, &keys) == 0 && keys) {
        names.assign(keys, keys + count);
        dictionary_freekeys(d, count, keys);
    }
    // Sorted by bytes, so capitals come before small letters: "Zapfino" stands ahead of "arial".
    std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    return names;
}

// Copies a popup-menu object into the dark menu and destroys it.
bool take_menu(DarkStylePopupMenu &into, t_jpopupmenu *from)
{
    // Takes over the menu object: it is destroyed once copied. A null one leaves the target as it
    // was, and fillMenu turns the false result into "no menu".
    if (!from)
        return false;
    into = jpopupmenu_copyjucemenu(from);
    jpopupmenu_destroy(from);
    return true;
}

}

MenuCustomComponent::MenuCustomComponent(DataViewComponent *o, long f, t_symbol *opts) : DataTableComponent(o, f, opts)
{
}

void MenuCustomComponent::setState()
{
    // Only cells that store an index keep state here; the others read their value when they paint,
    // and the owner draws the 0x4 cells.
    if (!(flags & 0x1) || (flags & 0x4))
        return;
    t_atom argv[16];
    // An empty value or a failed read falls back to the first entry.
    index = readValue(argv) > 0 ? static_cast<int>(atom_getlong(argv)) : 0;
}

bool MenuCustomComponent::returnKeyPressed()
{
    popupMenu();
    return true;
}

void MenuCustomComponent::mouseDown(const juce::MouseEvent &)
{
    if (!owner->isColumnMenuShowing())
        popupMenu();
}

juce::String MenuCustomComponent::shownText()
{
    // The text has three sources: the grid's own cell text for 0x200, the entry at the stored
    // index for 0x1, and otherwise the value's first atom.
    if (flags & 0x200) {
        char text[kCellTextMenuSize];
        return read_cell_text(grid(), columnName(), currentRow(), text, sizeof text) ? juce::String::fromUTF8(text)
                                                                                     : juce::String();
    }
    if (flags & 0x1) {
        const cell_menu_items m = cell_menu_read(grid(), columnName(), currentRow());
        // With the entries Off, Low and High an index of 2 shows "High"; an index outside the list
        // shows nothing.
        return index >= 0 && index < static_cast<int>(m.items.size()) ? cell_atom_text(&m.items[static_cast<size_t>(index)])
                                                                        : juce::String();
    }
    std::vector<t_atom> value(kCellMenuRoom);
    return readValue(value.data(), kCellMenuRoom) > 0 ? cell_atom_text(value.data()) : juce::String();
}

void MenuCustomComponent::paint(juce::Graphics &g)
{
    // The owner draws the content here, without arrows, and only the separator is added.
    if (flags & 0x4) {
        owner->paintSectionCell(g, section, row, columnId, getWidth(), getHeight(),
                                owner->getTable().isRowSelectedInSection(section, row));
        paintSeparator(g);
        return;
    }
    const juce::String text = shownText();
    if (text.isNotEmpty()) {
        const int indent = static_cast<int>(jdataview_getcellindent(grid(), columnName(), currentRow()));
        t_jrgba c{0, 0, 0, 1};
        jdataview_getcelltextcolor(grid(), columnName(), currentRow(), &c);
        const juce::Colour colour = juce_color_from_jrgba(&c).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f);
        t_jcolumn *col = jdataview_id2column(grid(), columnId);
        // The text starts 8 to the right of the arrows: an indent of 10 puts them at 16 and the
        // text at 24, leaving it 76 in a cell 100 wide.
        const auto x = static_cast<float>(indent + 14);
        owner->drawTextInCell(g, colour, text, x, static_cast<float>(getWidth()) - x,
                              static_cast<float>(getHeight()), 0,
                              col ? static_cast<int>(jcolumn_getjustification(col)) : 0, false);
        drawArrows(g, static_cast<float>(indent + 6));
    } else {
        drawArrows(g, 6);
    }
    paintSeparator(g);
}

int MenuCustomComponent::fillClientMenu(juce::PopupMenu &menu, std::vector<t_atom> &items)
{
    cell_menu_items m = cell_menu_read(grid(), columnName(), currentRow());
    // One entry or none leaves nothing to choose between, so no menu opens.
    if (m.items.size() < 2)
        return -2;
    // A "-" entry becomes a separator but still uses up its index, which keeps ids in step with
    // the list. A, - and B give the ids 1 and 3, and applyChoice turns 3 back into index 2. An
    // empty enabled list means that every entry can be chosen.
    for (size_t i = 0; i < m.items.size(); ++i) {
        const juce::String text = cell_atom_text(&m.items[i]);
        if (text == "-")
            menu.addSeparator();
        else
            menu.addItem(static_cast<int>(i + 1), text, m.enabled.empty() || m.enabled[i] != 0,
                         static_cast<long>(i) == m.selected);
    }
    items = std::move(m.items);
    return static_cast<int>(m.selected);
}

t_object *MenuCustomComponent::contextBox() const
{
    auto *context = static_cast<t_object *>(jdataview_getcontext(grid()));
    // The grid's context counts as a box only if its namespace says so; otherwise the null result
    // leads to no connector and so to no menu.
    return context && object_namespace(context) == gensym("box") ? context : nullptr;
}

t_object *MenuCustomComponent::parameterConnector() const
{
    t_object *box = contextBox();
    t_object *patcher = box ? jbox_get_patcher(box) : nullptr;
    return patcher ? static_cast<t_object *>(object_attr_getobj(patcher, gensym("paramconnector"))) : nullptr;
}

int MenuCustomComponent::populateFontMenu(juce::PopupMenu &menu, t_symbol *font, int &headers)
{
    const bool clear = (flags & 0x20) != 0;
    menu.addItem(kShowFonts, juce::String::fromUTF8(str_tr("Show Fonts")), !(flags & 0x10));
    if (clear)
        menu.addItem(kClear, juce::String::fromUTF8(str_tr("Clear")));
    int ticked = -1;
    recentFonts = sorted_names(fontpanel_getrecent((flags & 0x80) ? 1 : 0));
    if (!recentFonts.empty()) {
        menu.addSeparator();
        menu.addSectionHeader(juce::String::fromUTF8(str_tr("Recently Used")) + ":");
        const int first = clear ? 3 : 2;
        for (size_t i = 0; i < recentFonts.size(); ++i) {
            // Symbols are unique for each name, so comparing pointers is enough. Ids and rows
            // differ here: with Clear, the rows are Show Fonts 0, Clear 1, separator 2 and header
            // 3, so the second recent font has id 4 but row 5.
            const bool tick = recentFonts[i] == font;
            menu.addItem(first + static_cast<int>(i), juce::String::fromUTF8(recentFonts[i]->s_name), true, tick);
            if (tick) {
                // Its row, counting the separator and the header.
                ticked = static_cast<int>(i) + (clear ? 4 : 3);
                // Tells popupMenu that one section header lies above the ticked row, which the
                // placing of the menu takes into account.
                headers = 1;
            }
        }
    }
    favouriteFonts = sorted_names(fontpanel_getfavorites());
    const bool favourite = std::find(favouriteFonts.begin(), favouriteFonts.end(), font) != favouriteFonts.end();
    if (!favouriteFonts.empty()) {
        menu.addSeparator();
        menu.addSectionHeader(juce::String::fromUTF8(str_tr("Favorites")) + ":");
        for (size_t i = 0; i < favouriteFonts.size(); ++i)
            menu.addItem(kFavourites + static_cast<int>(i), juce::String::fromUTF8(favouriteFonts[i]->s_name));
        if (font && !favourite)
            menu.addSeparator();
    }
    // Offered only for a font that has a name and is not yet a favourite.
    if (font && !favourite && font->s_name[0])
        menu.addItem(kAddFavourite, juce::String::fromUTF8(str_tr("Add %s to Favorites")).replace("%s", juce::String::fromUTF8(font->s_name)));
    return ticked;
}

int MenuCustomComponent::fillMenu(DarkStylePopupMenu &menu, std::vector<t_atom> &items, int &headers)
{
    headers = 0;
    // Cleared on every opening, so a failed read cannot leave the symbol of an earlier menu
    // behind.
    current = nullptr;
    if (flags & (0x2 | 0x40)) {
        t_atom value[16];
        if (readValue(value) > 0)
            current = atom_getsym(value);
    }
    if (flags & 0x2) {
        jdataview_setfontmenurow(grid(), rowRef);
        return populateFontMenu(menu, current, headers);
    }
    if (flags & 0x40) {
        long ticked = -1, section = 0;
        t_object *context = static_cast<t_object *>(jdataview_getcontext(grid()));
        // The style function is weakly linked and null in a build without it, so it is tested
        // before the call. Its absence and a null menu both end as -2.
        if (!style_getmenu || !take_menu(menu, style_getmenu(context, current ? current : gensym(""), 0, &ticked, &section)))
            return -2;
        headers = static_cast<int>(section);
        return static_cast<int>(ticked);
    }
    if (flags & 0x100) {
        t_object *connector = parameterConnector();
        t_jpopupmenu *from = nullptr;
        if (connector)
            object_method(connector, gensym("getmenu"), contextBox(), 1L, &from);
        // Without a connector the pointer is still null and no menu opens; a menu that does arrive
        // is shown with nothing ticked.
        return take_menu(menu, from) ? -1 : -2;
    }
    return fillClientMenu(menu, items);
}

void MenuCustomComponent::applyFontChoice(int id)
{
    const bool clear = (flags & 0x20) != 0;
    // Stays null for entries that are not a font choice, such as Show Fonts or adding a favourite,
    // and then no value is written.
    t_symbol *font = nullptr;
    if (id == kShowFonts) {
        jdataview_updatefontpanelforclient(grid(), 1);
    } else if (id == kClear && clear) {
        font = gensym("");
    } else if (id == kAddFavourite) {
        // This id is tested before the favourites range, since 2000 also lies above 1000.
        fontpanel_addfavorite(current);
    } else if (id >= kFavourites) {
        if (static_cast<size_t>(id - kFavourites) < favouriteFonts.size())
            font = favouriteFonts[static_cast<size_t>(id - kFavourites)];
    } else {
        // Undoes the numbering of populateFontMenu: id 4 is index 1 when Clear is present and
        // index 2 when it is not.
        const int i = id - (clear ? 3 : 2);
        if (i >= 0 && static_cast<size_t>(i) < recentFonts.size())
            font = recentFonts[static_cast<size_t>(i)];
    }
    if (font) {
        t_atom a;
        atom_setsym(&a, font);
        owner->setSectionCellValues(section, row, columnId, 1, &a);
    }
}

void MenuCustomComponent::applyChoice(int id, const std::vector<t_atom> &items)
{
    if (id <= 0)
        return;
    // Begin and end frame every branch, even one that writes no value, such as Show Fonts.
    beginChange();
    t_atom a;
    if (flags & 0x1) {
        // The value is the index counted from 0, the form that setState reads back: the third
        // entry has id 3 and is stored as 2.
        atom_setlong(&a, id - 1);
        owner->setSectionCellValues(section, row, columnId, 1, &a);
    } else if (flags & 0x2) {
        applyFontChoice(id);
    } else if (flags & 0x40) {
        t_symbol *name = nullptr;
        if (style_handlemenu)
            style_handlemenu(static_cast<t_object *>(jdataview_getcontext(grid())), id, &name);
        // No name means no write, whereas the connector branch below writes an empty symbol in
        // that case.
        if (name) {
            atom_setsym(&a, name);
            owner->setSectionCellValues(section, row, columnId, 1, &a);
        }
    } else if (flags & 0x100) {
        t_symbol *name = nullptr;
        if (t_object *connector = parameterConnector())
            object_method(connector, gensym("paramid_foritemindex"), contextBox(), static_cast<long>(id), &name);
        atom_setsym(&a, name ? name : gensym(""));
        owner->setSectionCellValues(section, row, columnId, 1, &a);
    } else if (static_cast<size_t>(id - 1) < items.size()) {
        a = items[static_cast<size_t>(id - 1)];
        owner->setSectionCellValues(section, row, columnId, 1, &a);
    }
    endChange();
}

void MenuCustomComponent::popupMenu()
{
    if (!isEnabled())
        return;
    cell_menu menu;
    // Both pointers are taken before the menu is filled, because filling calls out to the client
    // and the menu's loop lets other events run.
    juce::Component::SafePointer<DataViewComponent> ownerAlive(owner);
    juce::Component::SafePointer<juce::Component> alive(this);
    std::vector<t_atom> items;
    int headersAbove = 0;
    const int ticked = fillMenu(menu, items, headersAbove);
    if (ticked == -2 || !alive)
        return;
    const juce::Rectangle<int> screen = getScreenBounds();
    // A ticked row is placed by its position and the headers above it; otherwise the menu hangs
    // from the cell's lower left corner.
    const juce::Rectangle<int> at =
        ticked >= 0 ? cell_menu_area(screen, ticked, headersAbove) : juce::Rectangle<int>(screen.getX(), screen.getBottom(), 1, 1);
    // Keeps mouseDown from opening a second menu while this one is showing.
    owner->setColumnMenuShowing(true);
    const int id = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(at));
    if (!ownerAlive)
        return;
    owner->setColumnMenuShowing(false);
    if (!alive)
        return;
    applyChoice(id, items);
    // Writing the value can also remove the cell, so this is tested again before its members are
    // used.
    if (!alive)
        return;
    // Reads the index back from the grid, as the text of a 0x1 cell is painted from it and would
    // otherwise still show the old entry.
    setState();
    repaint();
}
