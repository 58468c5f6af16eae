#include "ui/dataview/gui/cells/menu_cell.h"

#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/gui/cell_text.h"
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dataview/gui/cells/cell_menu.h"
#include "zov/atom.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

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
        const cell_menu_items m = cell_menu_read(grid(), columnName(), currentRow());
        return index >= 0 && index < static_cast<int>(m.items.size()) ? cell_atom_text(&m.items[static_cast<size_t>(index)])
                                                                        : juce::String();
    }
    std::vector<t_atom> value(kCellMenuRoom);
    return readValue(value.data(), kCellMenuRoom) > 0 ? cell_atom_text(value.data()) : juce::String();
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
    cell_menu_items m = cell_menu_read(grid(), columnName(), currentRow());
    if (m.items.size() < 2)
        return -2;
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
    cell_menu menu;
    juce::Component::SafePointer<DataViewComponent> ownerAlive(owner);
    juce::Component::SafePointer<juce::Component> alive(this);
    std::vector<t_atom> items;
    const int ticked = fillClientMenu(menu, items);
    const int headersAbove = 0; // a client's menu has no section headers
    if (ticked == -2)
        return;
    const juce::Rectangle<int> screen = getScreenBounds();
    juce::Rectangle<int> at(screen.getX(), screen.getBottom(), 1, 1);
    if (ticked >= 0)
        at = cell_menu_area(screen, ticked, headersAbove);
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
