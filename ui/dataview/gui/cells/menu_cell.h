// The menu cell: the cell's choice as text with arrows; a click or return
// opens the client's items and sends the chosen one as the cell's value.
#pragma once

#include "ui/dataview/gui/cells/data_table_component.h"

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
    /** The client's items into the menu, ids from 1; the ticked row, or -2 when no menu opens. */
    int fillClientMenu(juce::PopupMenu &menu, std::vector<t_atom> &items);
    /** Sends the choice of an item id as one change. */
    void applyChoice(int id, const std::vector<t_atom> &items);
    /** The text shown, empty for none. */
    juce::String shownText();

    int index = 0;
};
