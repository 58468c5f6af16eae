// The menu cell: the cell's choice as text with arrows; a click or return
// opens the client's items and sends the chosen one as the cell's value.
#pragma once

#include "ui/dataview/gui/cells/data_table_component.h"
#include "ui/menu/jpopupmenu_records.h"

#include <vector>

class MenuCustomComponent : public DataTableComponent {
public:
    MenuCustomComponent(DataViewComponent *owner, long flags, t_symbol *options);

    void setState() override;
    bool returnKeyPressed() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override {}

    void popupMenu();
    /** The menu of the cell's source; the ticked row (-1 for none), or -2 when no menu opens.
        headers counts the section headers above the ticked row. */
    int fillMenu(DarkStylePopupMenu &menu, std::vector<t_atom> &items, int &headers);
    /** The client's items into the menu, ids from 1; the ticked row, or -2 when no menu opens. */
    int fillClientMenu(juce::PopupMenu &menu, std::vector<t_atom> &items);
    /** Show Fonts, Clear, the recent and the favourite fonts; the ticked row or -1. */
    int populateFontMenu(juce::PopupMenu &menu, t_symbol *current, int &headers);
    /** Sends the choice of an item id as one change. */
    void applyChoice(int id, const std::vector<t_atom> &items);
    /** The text shown, empty for none. */
    juce::String shownText();

    int index = 0;
    /** The font names of the last font menu, sorted, in menu order. */
    std::vector<t_symbol *> recentFonts;
    std::vector<t_symbol *> favouriteFonts;
    /** The value's font or style when the menu was built, null for none. */
    t_symbol *current = nullptr;

private:
    void applyFontChoice(int id);
    /** The box the grid serves and the parameter connector of its patcher, null when none. */
    t_object *contextBox() const;
    t_object *parameterConnector() const;
};
