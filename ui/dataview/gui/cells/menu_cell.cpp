#include "ui/dataview/gui/cells/menu_cell.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/cell_text.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/menu/jpopupmenu_records.h"
#include "zov/atom.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

namespace {

// The client names at most this many items.
constexpr long kMenuRoom = 512;

juce::String atom_text(const t_atom *a)
{
    long size = 0;
    char *text = nullptr;
    atom_gettext(1, a, &size, &text, TEXTFLAG_SYMBOL_PLAIN);
    juce::String out = juce::String::fromUTF8(text ? text : "");
    sysmem_freeptr(text);
    return out;
}

// The client's items; the enabled flags (empty: all) and the selected index.
struct client_menu {
    std::vector<t_atom> items;
    std::vector<char> enabled;
    long selected = -1;
};

client_menu read_menu(t_jdataview *grid, t_symbol *column, t_rowref rr)
{
    client_menu m;
    m.items.resize(kMenuRoom);
    long argc = kMenuRoom;
    char *enabled = nullptr;
    if (jdataview_getcellmenu(grid, column, rr, &argc, m.items.data(), &enabled, &m.selected) != 0)
        argc = 0;
    argc = juce::jlimit(0L, kMenuRoom, argc);
    m.items.resize(static_cast<size_t>(argc));
    if (enabled) {
        m.enabled.assign(enabled, enabled + argc);
        sysmem_freeptr(enabled);
    }
    return m;
}

}

MenuCustomComponent::MenuCustomComponent(DataViewComponent *o, long f, t_symbol *opts) : DataTableComponent(o, f, opts)
{
}

void MenuCustomComponent::setState()
{
    if (!(flags & 0x1) || (flags & 0x4))
        return;
    t_atom argv[16];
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
    if (flags & 0x200) {
        char text[kCellTextMenuSize];
        return read_cell_text(grid(), columnName(), currentRow(), text, sizeof text) ? juce::String::fromUTF8(text)
                                                                                     : juce::String();
    }
    if (flags & 0x1) {
        const client_menu m = read_menu(grid(), columnName(), currentRow());
        return index >= 0 && index < static_cast<int>(m.items.size()) ? atom_text(&m.items[static_cast<size_t>(index)])
                                                                        : juce::String();
    }
    std::vector<t_atom> value(kMenuRoom);
    return readValue(value.data(), kMenuRoom) > 0 ? atom_text(value.data()) : juce::String();
}

void MenuCustomComponent::paint(juce::Graphics &g)
{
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
    client_menu m = read_menu(grid(), columnName(), currentRow());
    if (m.items.size() < 2)
        return -2;
    for (size_t i = 0; i < m.items.size(); ++i) {
        const juce::String text = atom_text(&m.items[i]);
        if (text == "-")
            menu.addSeparator();
        else
            menu.addItem(static_cast<int>(i + 1), text, m.enabled.empty() || m.enabled[i] != 0,
                         static_cast<long>(i) == m.selected);
    }
    items = std::move(m.items);
    return static_cast<int>(m.selected);
}

void MenuCustomComponent::applyChoice(int id, const std::vector<t_atom> &items)
{
    if (id <= 0)
        return;
    t_atom a;
    if (flags & 0x1) {
        atom_setlong(&a, id - 1);
    } else if (static_cast<size_t>(id - 1) < items.size()) {
        a = items[static_cast<size_t>(id - 1)];
    } else {
        return;
    }
    sendChange(1, &a);
}

void MenuCustomComponent::popupMenu()
{
    if (!isEnabled())
        return;
    // Font, style and parameter menus come from their own sources.
    if (flags & (0x2 | 0x40 | 0x100))
        return;
    t_jrgba header{0, 0, 0, 1};
    jcolor_getcolor(gensym("inspector_menuheader"), &header, nullptr);
    DarkStylePopupMenu menu(0, &header);
    juce::Component::SafePointer<DataViewComponent> ownerAlive(owner);
    juce::Component::SafePointer<juce::Component> alive(this);
    std::vector<t_atom> items;
    const int ticked = fillClientMenu(menu, items);
    const int headersAbove = 0; // a client's menu has no section headers
    if (ticked == -2)
        return;
    const juce::Rectangle<int> screen = getScreenBounds();
    juce::Rectangle<int> at(screen.getX(), screen.getBottom(), 1, 1);
    if (ticked >= 0) {
        const auto f = static_cast<double>(jpopupmenu_standardstyle_fontheight(1));
        int itemHeight = 0, itemWidth = 0;
        juce::LookAndFeel::getDefaultLookAndFeel().getIdealPopupMenuItemSize("Foo", false, static_cast<int>(1.6 * f),
                                                                             itemWidth, itemHeight);
        at = {screen.getX(), screen.getY() - ticked * itemHeight - static_cast<int>(0.5 * f * headersAbove + 2), getWidth(), 1};
    }
    owner->setColumnMenuShowing(true);
    const int id = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(at));
    if (!ownerAlive)
        return;
    owner->setColumnMenuShowing(false);
    if (!alive)
        return;
    applyChoice(id, items);
    if (!alive)
        return;
    setState();
    repaint();
}
