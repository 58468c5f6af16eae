// A grid's view and the user's clicks, keys, focus and tooltips.
#include "ui/dataview/gui/cells/cell_menu.h"
#include "ui/dataview/gui/cells/data_table_component.h"
#include "ui/dataview/gui/cell_text.h"
#include "ui/dataview/gui/data_view_component.h"

#include "ui/dataview/jdataview_record.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

namespace {

t_jsection *section_of(void *s)
{
    return static_cast<t_jsection *>(s);
}

// A pause longer than this starts the typed text again.
constexpr juce::uint32 kTypeAheadPause = 1000;

t_rect rect_of(juce::Rectangle<int> r)
{
    return {static_cast<double>(r.getX()), static_cast<double>(r.getY()), static_cast<double>(r.getWidth()),
            static_cast<double>(r.getHeight())};
}

}

DataTableComponent *DataViewComponent::cellWidget(void *section, int row, int columnId)
{
    return list ? dynamic_cast<DataTableComponent *>(list->getSectionCellComponent(section, row, columnId)) : nullptr;
}

void DataViewComponent::editSectionCell(void *section, int row, int columnId)
{
    if (!list)
        return;
    DataTableComponent *cell = cellWidget(section, row, columnId);
    if (!cell) {
        // A row off screen has no cell components until it is shown.
        list->scrollToEnsureSectionRowIsOnscreen(section, row);
        cell = cellWidget(section, row, columnId);
    }
    if (cell)
        cell->edit();
}

int DataViewComponent::fillColumnMenu(juce::PopupMenu &menu, void *section, int row, int columnId)
{
    long argc = 0;
    t_atom *argv = nullptr;
    char *enabled = nullptr;
    // The arrays stay the client's.
    jdataview_getcolumnmenuforcell(grid, jdataview_id2colname(grid, columnId),
                                   jdataview_id2row(grid, section_of(section), row), &argc, &argv, &enabled);
    if (!argv)
        return 0;
    for (long i = 0; i < argc; ++i) {
        const juce::String text = cell_atom_text(argv + i);
        if (text == "-")
            menu.addSeparator();
        else
            menu.addItem(static_cast<int>(i + 1), text, !enabled || enabled[i] != 0, false);
    }
    return static_cast<int>(juce::jmax(0L, argc));
}

void DataViewComponent::sectionCellClicked(void *section, int row, int columnId, const juce::MouseEvent &e)
{
    if (!list)
        return;
    t_jcolumn *column = jdataview_id2column(grid, columnId);
    if (column && jcolumn_getcustommenu_setmsg(column)) {
        juce::Component::SafePointer<DataViewComponent> alive(this);
        cell_menu menu;
        if (fillColumnMenu(menu, section, row, columnId) > 0) {
            columnMenuShowing = true;
            const int id = menu.showMenu(juce::PopupMenu::Options());
            if (!alive)
                return;
            columnMenuShowing = false;
            if (id != 0)
                jdataview_cellcolumnmenuresult(grid, jdataview_id2colname(grid, columnId),
                                               jdataview_id2row(grid, section_of(section), row), id);
        }
    }
    list->grabKeyboardFocus();
    repaint();
    if (!list->isRowSelectedInSection(section, row))
        return;
    t_symbol *name = jdataview_id2colname(grid, columnId);
    const t_rowref rr = jdataview_id2row(grid, section_of(section), row);
    makeActive();
    jdataview_selected(grid, name, rr);
    t_jcolumn *col = jdataview_id2column(grid, columnId);
    if (col && jcolumn_getcellclickmsg(col)) {
        t_rect r = rect_of(list->getSectionCellPosition(section, row, columnId, true));
        jdataview_cellclick(grid, name, rr, &r, e.x, e.y);
    }
}

void DataViewComponent::sectionCellDoubleClicked(void *section, int row, int columnId, const juce::MouseEvent &e)
{
    if (!list)
        return;
    t_rect r = rect_of(list->getSectionCellPosition(section, row, columnId, true));
    makeActive();
    jdataview_doubleclick(grid, jdataview_id2colname(grid, columnId), jdataview_id2row(grid, section_of(section), row),
                          e.x, e.y, &r);
}

void DataViewComponent::backgroundClicked(const juce::MouseEvent &)
{
    if (list)
        list->deselectAllRows();
}

void DataViewComponent::returnKeyPressedInSection(void *section, int row)
{
    if (!list || !list->isRowSelectedInSection(section, row))
        return;
    if (t_jcolumn *col = jdataview_getreturnkeycolumn(grid)) {
        if (DataTableComponent *cell = cellWidget(section, row, static_cast<int>(jcolumn_getid(col)))) {
            cell->returnKeyPressed();
            return;
        }
        makeActive();
        jdataview_handlereturnkey(grid, jdataview_id2row(grid, section_of(section), row));
        return;
    }
    juce::TableHeaderComponent &header = list->getHeader();
    for (int i = 0, n = header.getNumColumns(true); i < n; ++i)
        if (DataTableComponent *cell = cellWidget(section, row, header.getColumnIdOfIndex(i, true)))
            if (cell->returnKeyPressed())
                return;
}

void DataViewComponent::deleteKeyPressedInSection(void *, int)
{
    if (!jdataview_getenabledeletekey(grid))
        return;
    makeActive();
    jdataview_deleteselectedrowsforview(grid, patcherview);
}

bool DataViewComponent::otherKeyPressedInSection(const juce::KeyPress &key, void *section, int)
{
    const juce::uint32 now = juce::Time::getApproximateMillisecondCounter();
    if (now - lastTypeTime > kTypeAheadPause) {
        typed.clear();
        char empty[1] = {0};
        jdataview_keynavigate(grid, empty);
    }
    const bool tab = key.getKeyCode() == juce::KeyPress::tabKey;
    const bool space = key.getKeyCode() == juce::KeyPress::spaceKey;
    if (tab || (space && section))
        return true;
    const juce::juce_wchar c = key.getTextCharacter();
    if (c != 0 && !juce::CharacterFunctions::isWhitespace(c))
        typed += juce::String::charToString(c);
    lastTypeTime = now;
    makeActive();
    char text[kCellTextMeasureSize];
    typed.copyToUTF8(text, sizeof text);
    cell_text_trim(text);
    jdataview_keynavigate(grid, text);
    return false;
}

bool DataViewComponent::keyPressedWhenNothingSelected(const juce::KeyPress &key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        return false;
    return otherKeyPressedInSection(key, nullptr, -1);
}

juce::String DataViewComponent::getSectionCellTooltip(void *section, int row, int columnId)
{
    if (!list)
        return {};
    char text[kCellTextPaintSize];
    t_rect r = rect_of(list->getSectionCellPosition(section, row, columnId, true));
    if (jdataview_getcelltooltip(grid, jdataview_id2colname(grid, columnId),
                                 jdataview_id2row(grid, section_of(section), row), &r, text, sizeof text) != 0)
        return {};
    text[sizeof text - 1] = 0;
    cell_text_trim(text);
    return juce::String::fromUTF8(text);
}

juce::String DataViewComponent::getBackgroundTooltip()
{
    char text[kCellTextPaintSize];
    if (jdataview_getbackgroundtooltip(grid, text, sizeof text) != 0)
        return {};
    text[sizeof text - 1] = 0;
    cell_text_trim(text);
    return juce::String::fromUTF8(text);
}

void DataViewComponent::focusGained(juce::Component::FocusChangeType)
{
    if (!jdataview_getkeyfocusable(grid))
        return;
    makeActive();
    jdataview_focusgained(grid, patcherview);
}

void DataViewComponent::focusLost(juce::Component::FocusChangeType)
{
    if (!jdataview_getkeyfocusable(grid))
        return;
    makeActive();
    jdataview_focuslost(grid, patcherview);
}

juce::TextEditor *DataViewComponent::editedCellEditor()
{
    if (!hasEditedCell() || !cellWidget(editedSection, editedRow, editedColumn))
        return nullptr;
    return dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
}

long DataViewComponent::enableCellTextMenu(char onlyAskOpen)
{
    juce::TextEditor *editor = editedCellEditor();
    if (!editor)
        return 0;
    return onlyAskOpen || !editor->getHighlightedRegion().isEmpty() ? 1 : 0;
}

void DataViewComponent::cellCut()
{
    if (juce::TextEditor *editor = editedCellEditor()) {
        juce::SystemClipboard::copyTextToClipboard(editor->getHighlightedText());
        editor->cut();
    }
}

void DataViewComponent::cellCopy()
{
    if (juce::TextEditor *editor = editedCellEditor())
        editor->copy();
}

void DataViewComponent::cellPaste()
{
    if (juce::TextEditor *editor = editedCellEditor())
        editor->paste();
}

juce::String DataViewComponent::getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows)
{
    if (!jdataview_getdragenabled(grid))
        return {};
    t_object *drag = nullptr;
    for (int i = 0; i < rows.size(); ++i) {
        t_object *o = jdataview_getrowobject(grid, jdataview_id2row(grid, section_of(section), rows[i]));
        if (!o || (zgetfn(o, gensym("candrag")) && !object_method(o, gensym("candrag"))))
            continue;
        if (!drag)
            drag = jdrag_new();
        jdrag_addsource(drag, o, nullptr);
    }
    return drag ? juce::String::fromUTF8(jdrag_tostring(drag)) : juce::String();
}
