// How a grid's view puts components into cells and hears back from them.
#include "ui/dataview/gui/cells/data_table_component.h"
#include "ui/dataview/gui/data_view_component.h"

#include "ui/dataview/jdataview_record.h"
#include "zov/atom.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

namespace {

// Shared by all views and null until setCellMaker is called; until then newCustomComponent returns
// null.
DataViewComponent::CellMaker s_cellMaker = nullptr;

}

void DataViewComponent::setCellMaker(CellMaker maker)
{
    s_cellMaker = maker;
}

DataTableComponent *DataViewComponent::newCustomComponent(long kind, long flags, t_symbol *options)
{
    if (kind < JCOLUMN_COMPONENT_CHECKBOX || kind > JCOLUMN_COMPONENT_MENU || !s_cellMaker)
        return nullptr;
    return s_cellMaker(this, kind, flags, options);
}

// Ownership passes through this call: the table hands over the component it holds and keeps
// whatever comes back. Any path that does not return the existing component has deleted it first.
juce::Component *DataViewComponent::refreshComponentForSectionCell(void *section, int row, int columnId, bool,
                                                                   juce::Component *existing)
{
    auto *cell = dynamic_cast<DataTableComponent *>(existing);
    t_symbol *name = jdataview_id2colname(grid, columnId);
    const t_rowref rr = jdataview_id2row(grid, static_cast<t_jsection *>(section), row);
    long flags = 0;
    t_symbol *options = gensym("");
    const long kind = name ? jdataview_getcellcomponent(grid, name, rr, &flags, &options) : 0;
    if (kind == 0) {
        delete existing;
        return nullptr;
    }
    // Read before the old component can be deleted, so that an open editor is opened again in its
    // successor.
    const bool wasEditing = cell && cell->isEditing();
    // The row's component no longer takes the focus on click.
    if (juce::Component *rowComponent = existing ? existing->getParentComponent() : nullptr)
        rowComponent->setMouseClickGrabsKeyboardFocus(false);
    // The row reference decides reuse, not the position: after a sort, row 3 may hold another
    // record, and its component is then made anew.
    if (!cell || cell->getRowRef() != rr) {
        delete existing;
        cell = newCustomComponent(kind, flags, options);
        if (!cell)
            return nullptr;
    }
    cell->setPlace(section, row, columnId);
    cell->setState();
    cell->setRowRef(rr);
    cell->initialize();
    if (wasEditing)
        cell->edit();
    return cell;
}

// Tells beforehand whether a refresh would reuse this component. refreshCell asks it because the
// refresh deletes a component that no longer fits, which must not happen behind the back of the
// list row that owns it.
bool DataViewComponent::keepsCellComponent(void *section, int row, int columnId, juce::Component *existing)
{
    auto *cell = dynamic_cast<DataTableComponent *>(existing);
    t_symbol *name = jdataview_id2colname(grid, columnId);
    if (!cell || !name)
        return false;
    const t_rowref rr = jdataview_id2row(grid, static_cast<t_jsection *>(section), row);
    long flags = 0;
    t_symbol *options = gensym("");
    return cell->getRowRef() == rr && jdataview_getcellcomponent(grid, name, rr, &flags, &options) != 0;
}

void DataViewComponent::notifySectionCellClicked(void *section, int row, int columnId)
{
    if (!list)
        return;
    const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
    const bool multiple = jdataview_getcanselectmultiple(grid) != 0;
    if (multiple && mods.isCommandDown()) {
        list->flipRowSelectionInSection(section, row);
        // A command-click that took the row out of the selection ends here, and the client is not
        // told of a selected cell.
        if (!list->isRowSelectedInSection(section, row))
            return;
    } else {
        // The last argument clears the other rows. It is false just for a shift-click in a grid
        // that allows several rows.
        list->selectRowInSection(section, row, false, !(multiple && mods.isShiftDown()));
    }
    makeActive();
    jdataview_selected(grid, jdataview_id2colname(grid, columnId),
                       jdataview_id2row(grid, static_cast<t_jsection *>(section), row));
}

void DataViewComponent::setSectionCellValues(void *section, int row, int columnId, long argc, t_atom *argv)
{
    makeActive();
    jdataview_setcellvalue(grid, jdataview_id2colname(grid, columnId),
                           jdataview_id2row(grid, static_cast<t_jsection *>(section), row), argc, argv);
}

void DataViewComponent::setSectionCellTextValue(void *section, int row, int columnId, const char *text, bool asSymbol,
                                                bool asString)
{
    // asString wins when both flags are set. With neither, the text is parsed, so "1 foo" becomes
    // two atoms, a number and a symbol.
    if (asString || asSymbol) {
        t_atom a;
        if (asString)
            atom_setobj(&a, string_new(text)); // the client keeps or frees it
        else
            atom_setsym(&a, gensym(text));
        setSectionCellValues(section, row, columnId, 1, &a);
        return;
    }
    long argc = 0;
    t_atom *argv = nullptr;
    // The null pointer and zero count make atom_setparse allocate the array, which is why it is
    // freed once the values are set.
    atom_setparse(&argc, &argv, text);
    setSectionCellValues(section, row, columnId, argc, argv);
    sysmem_freeptr(argv);
}
