/*
 * Presents a model's sections as one flat table and turns row events back into a section and a row
 * within it. The table is its own toolkit model: painting, clicks, keys and tooltips arrive with a
 * flat row, which zov_lists resolves to a section, a row and a header flag before the sectioned
 * model is called. Header rows get a component of their own, whose clicks change the model's open
 * or show-all state and then refresh the table, which destroys that component. Hover comes from a
 * listener on the table and its children, compared with the last hovered cell kept in the table.
 */
#include "ui/lists/hierarchical_table_list_box.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/text/system_font.h"

#include "zov/systemfont.h"
#include "zov/utils.h"

namespace {

// The last x, inclusive, at which a press toggles the section: 17 toggles, 18 goes on to the
// show-more test.
constexpr int triangle_width = 17;
// Where the section name starts when there is no icon; paint moves it further right when there is
// one.
constexpr int header_text_x = 26;

// The table's hover: every mouse move over the table or its children.
class hover_listener : public juce::MouseListener {
public:
    explicit hover_listener(HierarchicalTableListBox &t) : table(t) {}
    void mouseMove(const juce::MouseEvent &e) override { table.hover(e, false); }
    void mouseEnter(const juce::MouseEvent &e) override { table.hover(e, false); }
    void mouseExit(const juce::MouseEvent &e) override { table.hover(e, true); }

private:
    HierarchicalTableListBox &table;
};

// Null when the component is null or does not sit inside a box, so callers test the result before
// forwarding to it.
BoxComponent *enclosing_box(juce::Component *c)
{
    return c ? c->findParentComponentOfClass<BoxComponent>() : nullptr;
}

}

// Uses the section's full row count, not the rows now showing. With a default of 5, 12 rows give
// true and 5 rows give false; a default of 0 turns the feature off.
bool HierarchicalTableListBoxModel::sectionShowsMoreOrLess(void *section)
{
    const int d = getSectionDefaultShowingItemCount(section);
    return d != 0 && d < getNumRowsForSection(section);
}

juce::String HierarchicalTableListBoxModel::getSectionHeaderShowMoreText(void *section)
{
    const int d = getSectionDefaultShowingItemCount(section);
    // While everything shows, the text offers the way back, so it names the default count and not
    // the hidden one.
    if (sectionShowsAll(section))
        return juce::String("Show First ") + juce::String(d) + " Results";
    // With 12 rows and a default of 5 this is 7, giving "Show 7 More". The floor of 0 keeps a
    // section shorter than its default from showing a negative number.
    const int hidden = juce::jmax(0, getNumRowsForSection(section) - d);
    return juce::String("Show ") + juce::String(hidden) + " More";
}

// Passes itself to the base as the toolkit model and keeps the sectioned model separately. That
// model may be null, is not owned, and most callbacks test for it.
HierarchicalTableListBox::HierarchicalTableListBox(const juce::String &name, HierarchicalTableListBoxModel *m)
    : juce::TableListBox(name, this), model(m)
{
    // The height is read once, here; a model that later returns another value does not change the
    // rows by itself.
    if (model)
        setRowHeight(model->getRowHeight());
    setHeader(std::make_unique<HierarchicalTableHeaderComponent>(*this));
    hoverListener = std::make_unique<hover_listener>(*this);
    // The true asks for events from nested children too; without it, cell components lying over
    // the table would hide mouse moves from the hover tracking.
    addMouseListener(hoverListener.get(), true);
}

HierarchicalTableListBox::~HierarchicalTableListBox()
{
    // The listener has to be unhooked while it still exists, since the member that owns it is
    // destroyed before the component base.
    removeMouseListener(hoverListener.get());
    // The base still points at this object as its model. Clearing that here stops it from calling
    // back into a part that is destroyed before it.
    setModel(nullptr);
}

void HierarchicalTableListBox::rowToSectionAndRow(int row, void *&section, int &rowInSection, bool &isHeader)
{
    // The outputs are set first, so without a model the caller still gets null, 0 and false and
    // not stale values.
    section = nullptr;
    rowInSection = 0;
    isHeader = false;
    if (model)
        zov_lists::row_to_section(*model, row, section, rowInSection, isHeader);
}

void HierarchicalTableListBox::sectionAndRowToRow(void *section, int rowInSection, int &flatRow)
{
    // A row the section does not show (or a section not listed) lands nowhere,
    // never in another section.
    flatRow = model ? zov_lists::section_to_row(*model, section, rowInSection, -1, true) : -1;
}

// When the row is not showing, nothing happens at all: the old selection stays, even if
// deselectOthersFirst is true.
void HierarchicalTableListBox::selectRowInSection(void *section, int row, bool dontScroll, bool deselectOthersFirst)
{
    int flat = -1;
    sectionAndRowToRow(section, row, flat);
    if (flat >= 0)
        selectRow(flat, dontScroll, deselectOthersFirst);
}

void HierarchicalTableListBox::flipRowSelectionInSection(void *section, int row)
{
    int flat = -1;
    sectionAndRowToRow(section, row, flat);
    if (flat >= 0)
        flipRowSelection(flat);
}

bool HierarchicalTableListBox::isRowSelectedInSection(void *section, int row)
{
    int flat = -1;
    sectionAndRowToRow(section, row, flat);
    // The test for -1 comes first, so a row that is not showing counts as unselected.
    return flat >= 0 && isRowSelected(flat);
}

void HierarchicalTableListBox::scrollToEnsureSectionRowIsOnscreen(void *section, int row)
{
    int flat = -1;
    sectionAndRowToRow(section, row, flat);
    scrollToEnsureRowIsOnscreen(flat);
}

juce::Component *HierarchicalTableListBox::getSectionCellComponent(void *section, int row, int column)
{
    int flat = -1;
    sectionAndRowToRow(section, row, flat);
    // The toolkit takes the column first and the row second, the reverse of this method's own
    // order.
    return getCellComponent(column, flat);
}

juce::Rectangle<int> HierarchicalTableListBox::getSectionCellPosition(void *section, int row, int column,
                                                                      bool relativeToComponentTopLeft)
{
    int flat = -1;
    sectionAndRowToRow(section, row, flat);
    return getCellPosition(column, flat, relativeToComponentTopLeft);
}

juce::Component *HierarchicalTableListBox::getSectionRowComponent(void *section, int row)
{
    int flat = -1;
    sectionAndRowToRow(section, row, flat);
    return getComponentForRowNumber(flat);
}

// Turns flat rows into rows of one section, which is returned through the reference. The model is
// dereferenced without a test, so it must be set; the same holds for getSelectedRowsAndSection and
// getDragSourceDescription, which go through here.
juce::SparseSet<int> HierarchicalTableListBox::transformRows(const juce::SparseSet<int> &rows, void *&section)
{
    // One set is shared by every table and reused on each call. It is returned by value, so a set
    // a caller already holds is not changed by the next call.
    static juce::SparseSet<int> shared;
    zov_lists::transform_rows(*model, rows, shared, section);
    return shared;
}

void HierarchicalTableListBox::getSelectedRowsAndSection(juce::SparseSet<int> &rows, void *&section)
{
    rows = transformRows(getSelectedRows(), section);
}

// Tells the keyboard moves where they may land: on any ordinary row, and on a header only if the
// model lets it be selected.
bool HierarchicalTableListBox::isStop(int row)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    return section && (!header || model->sectionHeaderIsSelectable(section));
}

// Packs the table's state and actions for the move functions in zov_lists. The callbacks capture
// this table and some use the model directly, so callers check the model first and use the result
// at once.
zov_lists::section_moves HierarchicalTableListBox::moves()
{
    zov_lists::section_moves m;
    m.count = getNumRows();
    // A selection counts from its lowest row: with rows 4, 5 and 6 selected, a move in either
    // direction starts from 4. With none selected the start is -1.
    m.start = getSelectedRows().isEmpty() ? -1 : getSelectedRows()[0];
    m.circular = model->selectionIsCircular;
    m.isStop = [this](int row) { return isStop(row); };
    // True only for the header of the first section, and only when it cannot be selected.
    m.firstRowIsBlockedHeader = [this](int row) {
        void *section = nullptr;
        int r = 0;
        bool header = false;
        rowToSectionAndRow(row, section, r, header);
        return header && section == model->getSectionAtIndex(0) && !model->sectionHeaderIsSelectable(section);
    };
    // Scrolls the row into view and replaces the whole selection, so a move always ends with a
    // single row selected.
    m.select = [this](int row) { selectRow(row, false, true); };
    // The result tells the move whether the top took the selection; on false the selected rows are
    // left as they were.
    m.goToTop = [this] {
        if (!model->topIsSelectable)
            return false;
        // The rows are cleared before the model is told, so topWasSelected runs with no row
        // selected.
        deselectAllRows();
        model->topWasSelected();
        return true;
    };
    return m;
}

void HierarchicalTableListBox::selectNext()
{
    if (model)
        zov_lists::select_next(moves());
}

void HierarchicalTableListBox::selectPrevious()
{
    if (model)
        zov_lists::select_previous(moves());
}

int HierarchicalTableListBox::getNumRows()
{
    return model ? zov_lists::total_rows(*model) : 0;
}

// Header rows are skipped because their component fills its own background. Here and below, a
// non-null section also stands in for the model test.
void HierarchicalTableListBox::paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (section && !header)
        model->paintSectionRowBackground(g, section, r, width, height, selected);
}

void HierarchicalTableListBox::paintCell(juce::Graphics &g, int row, int column, int width, int height, bool selected)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (section && !header)
        model->paintSectionCell(g, section, r, column, width, height, selected);
}

// The toolkit hands over the cell's current component, which must be either returned for reuse or
// deleted. Both the header and the row path keep to that.
juce::Component *HierarchicalTableListBox::refreshComponentForCell(int row, int column, bool selected,
                                                                   juce::Component *existing)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (header) {
        // A header component is never reused: its row, section and selected flag are fixed when it
        // is built, so each refresh makes a new one.
        delete existing;
        // One header component a row, in its first visible column, as wide as the table.
        if (getHeader().getNumColumns(true) == 0 || column != getHeader().getColumnIdOfIndex(0, true))
            return nullptr;
        return new HTLBSectionHeaderComponent(row, *this, model, section, selected);
    }
    // The row may have been a header before a section opened or closed. Its old component is
    // removed here so that the model is only offered components it supplied itself.
    if (dynamic_cast<HTLBSectionHeaderComponent *>(existing)) {
        delete existing;
        existing = nullptr;
    }
    return model ? model->refreshComponentForSectionCell(section, r, column, selected, existing) : existing;
}

void HierarchicalTableListBox::cellClicked(int row, int column, const juce::MouseEvent &e)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (section && !header)
        model->sectionCellClicked(section, r, column, e);
}

void HierarchicalTableListBox::cellDoubleClicked(int row, int column, const juce::MouseEvent &e)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (section && !header)
        model->sectionCellDoubleClicked(section, r, column, e);
}

void HierarchicalTableListBox::backgroundClicked(const juce::MouseEvent &e)
{
    if (model)
        model->backgroundClicked(e);
}

void HierarchicalTableListBox::sortOrderChanged(int newSortColumnId, bool isForwards)
{
    if (model)
        model->sortOrderChanged(newSortColumnId, isForwards);
}

// Takes the widest answer over all sections, closed ones included, so opening a section later does
// not need a new width. Answers of 80, 120 and 95 give 120; no model or no sections gives 0.
int HierarchicalTableListBox::getColumnAutoSizeWidth(int column)
{
    int widest = 0;
    if (model)
        for (int i = 0; i < model->getNumSections(); ++i)
            widest = juce::jmax(widest, model->getColumnAutoSizeWidthForSection(model->getSectionAtIndex(i), column));
    return widest;
}

juce::String HierarchicalTableListBox::getCellTooltip(int row, int column)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (section && !header)
        return model->getSectionCellTooltip(section, r, column);
    // Header rows and places outside the rows fall back to the background tooltip.
    return getTooltip();
}

juce::String HierarchicalTableListBox::getTooltip()
{
    return model ? model->getBackgroundTooltip() : juce::String();
}

// Only the last selected row is reported, not the whole set. A selected header is reported as
// allRowsUnselected, as is an empty selection.
void HierarchicalTableListBox::selectedRowsChanged(int lastRowSelected)
{
    if (!model)
        return;
    const auto [section, r, header] = zov_lists::place_of(model, lastRowSelected);
    if (section && !header)
        model->selectedRowsChangedInSection(section, r);
    else
        model->allRowsUnselected();
}

void HierarchicalTableListBox::deleteKeyPressed(int lastRowSelected)
{
    if (!model)
        return;
    // Headers are not filtered out here, so the model can be asked to act on a header row, unlike
    // with clicks.
    const auto [section, r, header] = zov_lists::place_of(model, lastRowSelected);
    if (section)
        model->deleteKeyPressedInSection(section, r);
    else
        model->keyPressedWhenNothingSelected(juce::KeyPress(juce::KeyPress::deleteKey));
}

// A header row reaches the model here too; with no section the key is dropped.
void HierarchicalTableListBox::returnKeyPressed(int lastRowSelected)
{
    const auto [section, r, header] = zov_lists::place_of(model, lastRowSelected);
    if (section)
        model->returnKeyPressedInSection(section, r);
}

juce::var HierarchicalTableListBox::getDragSourceDescription(const juce::SparseSet<int> &rows)
{
    void *section = nullptr;
    const juce::SparseSet<int> translated = transformRows(rows, section);
    return juce::var(model->getSectionDragSourceDescription(section, translated));
}

void HierarchicalTableListBox::paintBackground(juce::Graphics &g, int x, int y, int width, int height)
{
    if (model)
        model->paintBackground(g, x, y, width, height);
}

bool HierarchicalTableListBox::ignoreAllKeyPresses()
{
    return model && model->ignoreAllKeyPresses();
}

// Plain Up and Down skip the toolkit's own handling, which would step onto each flat row in turn.
// An arrow with a modifier, such as Shift+Up, does not compare equal to the bare key and so goes
// to the toolkit first.
bool HierarchicalTableListBox::keyPressed(const juce::KeyPress &key)
{
    // The arrows move between stops, skipping closed headers.
    if (key != juce::KeyPress::upKey && key != juce::KeyPress::downKey && juce::TableListBox::keyPressed(key))
        return true;
    return otherKeyPressed(key, getLastRowSelected());
}

bool HierarchicalTableListBox::otherKeyPressed(const juce::KeyPress &key, int row)
{
    if (!model)
        return false;
    const auto [section, r, header] = zov_lists::place_of(model, row);
    // With no row to start from, every key goes to the model, the arrows included, so it decides
    // what Up or Down does then.
    if (!section)
        return model->keyPressedWhenNothingSelected(key);
    // The arrows count as handled even when the selection could not move, so they do not travel on
    // to a parent component.
    if (key == juce::KeyPress::upKey) {
        selectPrevious();
        return true;
    }
    if (key == juce::KeyPress::downKey) {
        selectNext();
        return true;
    }
    return model->otherKeyPressedInSection(key, section, r);
}

void HierarchicalTableListBox::mouseEnter(const juce::MouseEvent &e)
{
    // The enclosing box is told as well, with the position converted to its own coordinates,
    // because the mouse is now over its child.
    if (BoxComponent *box = enclosing_box(this))
        box->mouseEnter(e.getEventRelativeTo(box));
    juce::TableListBox::mouseEnter(e);
}

void HierarchicalTableListBox::mouseExit(const juce::MouseEvent &e)
{
    if (BoxComponent *box = enclosing_box(this))
        box->mouseExit(e.getEventRelativeTo(box));
    juce::TableListBox::mouseExit(e);
}

// Compares the cell under the mouse with the remembered one and reports a move, or an exit and
// then an entry. Passing from one child to another arrives as an exit and an enter, so the same
// cell can be left and entered again.
void HierarchicalTableListBox::hover(const juce::MouseEvent &e, bool leaving)
{
    // Events may come from any child, so the position is converted before it is compared with the
    // table's own bounds.
    const juce::MouseEvent here = e.getEventRelativeTo(this);
    int row = -1;
    int column = 0;
    if (!leaving && getLocalBounds().contains(here.getPosition())) {
        const juce::Point<int> inList = here.getPosition() - getViewport()->getPosition();
        row = getRowContainingPosition(here.x, here.y);
        // Header positions are in scrolled content, so the scroll offset is added: with the
        // viewport at 0, scrolled by 40, a mouse at x 100 looks up 140.
        const int x = inList.x + getViewport()->getViewPositionX();
        // Despite its name this is a column id, not an index; 0 means no column lies there.
        const int index = getHeader().getColumnIdAtX(x);
        column = index;
    }
    // The same cell as before only counts as a move, and nothing is sent when the mouse is over no
    // cell.
    if (row == hoverRow && column == hoverColumn) {
        if (row >= 0 && column != 0)
            mouseMovedInCell(row, column, here);
        return;
    }
    // The old cell is closed before the new one opens: going from row 3 to row 4 in column 2 sends
    // an exit for (3, 2), then an entry for (4, 2).
    if (hoverRow >= 0 && hoverColumn != 0)
        mouseExitedCell(hoverRow, hoverColumn, here);
    hoverRow = row;
    hoverColumn = column;
    if (row >= 0 && column != 0)
        mouseEnteredCell(row, column, here);
}

void HierarchicalTableListBox::mouseEnteredCell(int row, int column, const juce::MouseEvent &e)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (!header && model)
        model->mouseEnteredSectionCell(section, r, column, e);
    if (BoxComponent *box = enclosing_box(this))
        box->mouseEnter(e.getEventRelativeTo(box));
}

void HierarchicalTableListBox::mouseExitedCell(int row, int column, const juce::MouseEvent &e)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (!section || header)
        return;
    model->mouseExitedSectionCell(section, r, column, e);
    if (BoxComponent *box = enclosing_box(this))
        box->mouseExit(e.getEventRelativeTo(box));
}

void HierarchicalTableListBox::mouseMovedInCell(int row, int column, const juce::MouseEvent &e)
{
    const auto [section, r, header] = zov_lists::place_of(model, row);
    if (section && !header)
        model->mouseMovedInSectionCell(section, r, column, e);
}

HTLBSectionHeaderComponent::HTLBSectionHeaderComponent(int r, HierarchicalTableListBox &o,
                                                       HierarchicalTableListBoxModel *m, void *s, bool sel)
    : row(r), owner(o), model(m), section(s), selected(sel)
{
}

// The toolkit sizes this component to its column, and it then widens itself to the table: a 120
// wide cell in a 600 wide table becomes 600. setSize calls resized again from inside, and the flag
// makes that inner call return at once.
void HTLBSectionHeaderComponent::resized()
{
    if (resizing)
        return;
    resizing = true;
    setSize(owner.getWidth(), getHeight());
    resizing = false;
}

void HTLBSectionHeaderComponent::paint(juce::Graphics &g)
{
    if (!model || !section)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The background and outline look selected only if the model allows header selection; the text
    // colour below gets the plain flag.
    const bool look = model->sectionHeaderIsSelectable(section) && selected;
    if (model->sectionHeaderDrawsGradient(section))
        g.setGradientFill(juce::ColourGradient(model->getSectionItemBackgroundColour(section, 1, false).brighter(0.1f),
                                               0, 0,
                                               model->getSectionItemBackgroundColour(section, 2, false).darker(0.1f),
                                               0, static_cast<float>(h), false));
    else
        g.setColour(model->getSectionHeaderBackgroundColour(section, look));
    g.fillAll();
    bool top = false, bottom = false;
    model->getSectionHeaderOutline(top, bottom);
    if (top || bottom) {
        g.setColour(model->getSectionHeaderOutlineColour(section, look));
        if (top)
            g.fillRect(0, 0, w, 1);
        if (bottom)
            g.fillRect(0, h - 1, w, 1);
    }
    // The vertical middle, around which the triangle is built: at height 20 it is 10, and the open
    // triangle runs from y 6 down to 14.
    const float m = static_cast<float>(h) * 0.5f;
    juce::Path triangle;
    const bool open = model->isSectionOpen(section);
    if (open)
        triangle.addTriangle(9, m - 4, 13.5f, m + 4, 18, m - 4);
    else
        triangle.addTriangle(10, m - 4.5f, 17, m, 10, m + 4.5f);
    g.setColour(model->getSectionHeaderTextColour(section, selected));
    g.fillPath(triangle);
    g.setFont(juce::Font(zov_ui::system_font_face(), 15.0f, juce::Font::bold).withPointHeight(15.0f));
    int x = header_text_x;
    const juce::Image icon = model->getSectionHeaderIcon(section);
    if (icon.isValid()) {
        g.drawImage(icon, juce::Rectangle<float>(26, 2, static_cast<float>(h - 4), static_cast<float>(h - 4)));
        // The icon starts at 26 and is h - 4 wide, so the name starts 10 past its end: at height
        // 20 the icon ends at 42 and the text begins at 52.
        x = h + 32;
    }
    if (x < w)
        g.drawText(model->getSectionHeaderName(section), x, 0, w - x, h - 1, juce::Justification::centredLeft, true);
    if (open && model->sectionShowsMoreOrLess(section)) {
        const juce::String more = model->getSectionHeaderShowMoreText(section);
        // Right-aligned with a gap of 5: at width 300, a text 70 wide starts at 225. The value is
        // kept because mouseDown tests clicks against it, and it must be measured after the header
        // font is set.
        showMoreLeft = w - g.getCurrentFont().getStringWidth(more) - 5;
        g.drawText(more, showMoreLeft, 0, w - showMoreLeft, h, juce::Justification::centredLeft, false);
    }
}

// The triangle is tested first and the two actions exclude each other. Either one may destroy this
// component, so nothing may follow them that reads a member.
void HTLBSectionHeaderComponent::mouseDown(const juce::MouseEvent &e)
{
    if (!model || !section)
        return;
    if (e.x <= triangle_width)
        toggleOpen();
    else if (model->sectionShowsMoreOrLess(section) && e.x > showMoreLeft) {
        model->sectionSetShowsAll(section, !model->sectionShowsAll(section));
        // The model hears of the change once its state is switched but before the table rebuilds
        // its rows.
        model->sectionShowsAllChanged(section);
        updateTable();
    }
}

// A double click toggles the section wherever on the header it lands.
void HTLBSectionHeaderComponent::mouseDoubleClick(const juce::MouseEvent &)
{
    if (model && section)
        toggleOpen();
}

// The new state is stored first, so sectionOpeningChanged already sees it. The table update comes
// last because this object is gone afterwards.
void HTLBSectionHeaderComponent::toggleOpen()
{
    model->sectionSetOpen(section, !model->isSectionOpen(section));
    model->sectionOpeningChanged(section);
    updateTable();
}

void HTLBSectionHeaderComponent::updateTable()
{
    // Updating the table deletes this component: only the table is used after.
    HierarchicalTableListBox &table = owner;
    table.updateContent();
    // Cells drawn through paintCell have no component to replace, so they need a repaint to show
    // the rows that moved.
    table.repaint();
}

HierarchicalTableHeaderComponent::HierarchicalTableHeaderComponent(HierarchicalTableListBox &o) : owner(o) {}

void HierarchicalTableHeaderComponent::addMenuItems(juce::PopupMenu &menu, int columnIdClicked)
{
    if (owner.isAutoSizeMenuOptionShown()) {
        // Through the interface table: JUCE's own translation table is never filled here.
        menu.addItem(autoSizeColumnItem, juce::String::fromUTF8(str_tr("Auto-size this column")), columnIdClicked != 0);
        // Disabled when no column is visible; the item above is disabled when the click hit no
        // column, which gives id 0.
        menu.addItem(autoSizeAllItem, juce::String::fromUTF8(str_tr("Auto-size all columns")), getNumColumns(true) > 0);
        menu.addSeparator();
    }
    juce::TableHeaderComponent::addMenuItems(menu, columnIdClicked);
}

void HierarchicalTableHeaderComponent::reactToMenuItem(int menuReturnId, int columnIdClicked)
{
    switch (menuReturnId) {
    case autoSizeAllItem:
        owner.autoSizeAllColumns();
        // Runs second so that the fit starts from the widths just set and not from the old ones.
        resizeAllColumnsToFit(owner.getWidth());
        break;
    case autoSizeColumnItem:
        owner.autoSizeColumn(columnIdClicked);
        break;
    default:
        // Other ids belong to the items the base class added, so they must be passed on.
        juce::TableHeaderComponent::reactToMenuItem(menuReturnId, columnIdClicked);
        break;
    }
}
