// The table of cell kinds, handed to the grid's views when the toolkit loads.
#include "ui/dataview/gui/cells/check_box_cell.h"
#include "ui/dataview/gui/cells/colour_cell.h"
#include "ui/dataview/gui/cells/label_cell.h"
#include "ui/dataview/gui/cells/menu_cell.h"
#include "ui/dataview/gui/cells/slider_cell.h"
#include "ui/dataview/gui/data_view_component.h"

// Makes the cell for one column component kind. A kind outside the five cases gives nullptr, so a
// caller has to test the result.
DataTableComponent *data_table_component_new(DataViewComponent *owner, long kind, long flags, t_symbol *options)
{
    DataTableComponent *c = nullptr;
    switch (kind) {
    case JCOLUMN_COMPONENT_CHECKBOX:
        c = new CheckBoxCustomComponent(owner, flags, options);
        break;
    case JCOLUMN_COMPONENT_TEXTEDITOR:
        c = new LabelCustomComponent(owner, flags, options);
        break;
    case JCOLUMN_COMPONENT_SLIDER:
        c = new SliderCustomComponent(owner, flags, options);
        break;
    case JCOLUMN_COMPONENT_COLOR:
        c = new ColorCustomComponent(owner, flags, options);
        break;
    case JCOLUMN_COMPONENT_MENU:
        c = new MenuCustomComponent(owner, flags, options);
        break;
    default:
        return nullptr;
    }
    // Applied after the switch, so the flag works alike for every kind; without it the cell keeps
    // the toolkit's enabled state.
    if (flags & JCOLUMN_COMPONENT_FLAG_DISABLED)
        c->setEnabled(false);
    return c;
}

namespace {

// The lambda runs during static initialisation, so the maker is set without a call from elsewhere.
// The bool exists only to give it something to initialise.
const bool s_registered = [] {
    DataViewComponent::setCellMaker(data_table_component_new);
    return true;
}();

}
