/*
 * Joins a grid object to the table that shows it. Notices from the grid enter through
 * handleNotification; handle changes the header, rows or cells, and its answers decide whether the
 * list is updated, repainted and the notice passed on. In the other direction, the table asks this
 * view for sections and rows and reports header, sort and selection changes, which go on to the
 * grid. patchervis builds the list; before that the list is null, and methods that need it return
 * early or give an empty answer. headerChanging separates the view's own header changes from those
 * made in the header itself.
 */
#include "ui/dataview/gui/data_view_component.h"
#include "ui/dataview/gui/cells/data_table_component.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "ui/dataview/jdataview_record.h"
#include "ui/patcherview/boxes/box_component.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The toolkit side makes the grids' views.
const bool s_registered = [] {
    // The assignment to a bool is there to run this call during static initialisation.
    jdataview_setviewmaker([](t_jdataview *grid) -> DataViewTarget * { return new DataViewComponent(grid); });
    return true;
}();

t_jsection *section_of(void *s)
{
    return static_cast<t_jsection *>(s);
}

t_rowref *null_terminated(const std::vector<t_rowref> &rows)
{
    // One slot more than there are rows, zeroed by the clearing allocation, ends the array: two
    // rows take three slots. The memory belongs to the caller, who frees it with sysmem_freeptr.
    auto *out = static_cast<t_rowref *>(sysmem_newptrclear(static_cast<long>((rows.size() + 1) * sizeof(t_rowref))));
    std::copy(rows.begin(), rows.end(), out);
    return out;
}

int id_of(t_jcolumn *c)
{
    return static_cast<int>(jcolumn_getid(c));
}

juce::String caption_of(t_jcolumn *c)
{
    // A missing or empty label falls back to the column's name.
    t_symbol *label = jcolumn_getlabel(c);
    return juce::String::fromUTF8(label && label->s_name[0] ? label->s_name : jcolumn_getname(c)->s_name);
}

// The header tells its listeners of changes later, from the message loop;
// this delivers them now. Its updater is a private base, which only an
// explicit conversion reaches.
void deliver_header_changes(juce::TableHeaderComponent &h)
{
    auto &updater = (juce::AsyncUpdater &)h;
    // Does nothing when no update is pending. Otherwise the listeners have run by the time this
    // returns, which changeHeader relies on.
    updater.handleUpdateNowIfNeeded();
}

}

DataViewComponent::DataViewComponent(t_jdataview *g) : DragRecipient(this), grid(g), fontName(systemfontsym())
{
    (void)s_registered;
}

DataViewComponent::~DataViewComponent()
{
    // The order matters: unwatch needs the list's header and the caption tracker, and a cell with
    // an open popup must hear of the closing before the list goes and takes its cells along.
    unwatch();
    obscuring(patcherview, 1);
    captionTracker.reset();
    clickScreen.reset();
    infoButton.reset();
    list.reset();
}

void DataViewComponent::obscuring(t_object *, long closing)
{
    if (DataTableComponent *cell = popupCell) {
        // Cleared before the call, so that a second call, or one made from inside ownerClosing,
        // finds no cell and does nothing.
        popupCell = nullptr;
        cell->ownerClosing(closing != 0);
    }
}

t_object *DataViewComponent::getDragReceiver()
{
    return static_cast<t_object *>(jdataview_getdragreceiver(grid));
}

void DataViewComponent::rebuildFont()
{
    const juce::String name = juce::String::fromUTF8(fontName ? fontName->s_name : "");
    // The same fontSize is read in two ways: as the font's full height, ascent plus descent, while
    // useFontHeight is set, and as a point size after a usecharheight notice has cleared it.
    font = useFontHeight ? juce::Font(name, fontSize, juce::Font::plain)
                         : juce::Font(name, fontSize, juce::Font::plain).withPointHeight(fontSize);
}

// Sets up all that depends on a patcherview: the font, the list, the listeners on its header and
// the watch on the patcher's component. unwatch undoes the listeners.
void DataViewComponent::patchervis(t_object *pv)
{
    patcherview = pv;
    fontName = systemfontsym();
    rebuildFont();
    list = std::make_unique<HierarchicalTableListBox>(juce::String(), this);
    addAndMakeVisible(*list);
    list->setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    list->setMouseClickGrabsKeyboardFocus(false);
    list->setRowHeight(juce::roundToInt(rowHeight));
    juce::TableHeaderComponent &header = list->getHeader();
    header.setSize(header.getWidth(), juce::roundToInt(jdataview_getcolumnheaderheight(grid)));
    header.addListener(this);
    captionTracker = std::make_unique<TableHeaderCaptionTracker>(this);
    // The tracker is to hear the mouse over the header's child components too, hence the true.
    header.addMouseListener(captionTracker.get(), true);
    const bool stretch = jdataview_getautosizerightcolumn(grid) != 0;
    // Stretched columns fill the width of the list, so the horizontal scroll bar is turned off for
    // them.
    list->getViewport()->setScrollBarsShown(true, !stretch);
    if (stretch)
        header.setStretchToFitActive(true);
    list->setOutlineThickness(static_cast<int>(jdataview_getborderthickness(grid)));
    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    // Without a patcherview no component is looked up, and followContainer returns at once while
    // watched is null.
    if (pv)
        watched = static_cast<juce::Component *>(object_method(pv, gensym("patchercomponent")));
    if (watched)
        watched->addComponentListener(this);
    followContainer();
    context = jdataview_getcontext(grid);
    // JUCE calls resized only when the size changes. If followContainer left the size as it was,
    // the new list would have no bounds without this call.
    resized();
}

// Has the grid work out the view's size from the size of the watched component and the box around
// the view. The present size goes in as the starting value, and it stays when the grid answers
// with zero.
void DataViewComponent::followContainer()
{
    if (!watched)
        return;
    double width = getWidth(), height = getHeight();
    t_object *box = nullptr;
    // Climbs the parents and stops at the first one with a box, so in nested patchers the
    // innermost box counts. The box stays null when none is found.
    for (juce::Component *p = getParentComponent(); p && !box; p = p->getParentComponent())
        if (auto *bc = dynamic_cast<BoxComponent *>(p))
            box = bc->box;
    if (jdataview_containersize(grid, box, &width, &height, watched->getWidth(), watched->getHeight()))
        setSize(juce::roundToInt(width), juce::roundToInt(height));
}

void DataViewComponent::componentMovedOrResized(juce::Component &, bool, bool wasResized)
{
    // A mere move leaves the container's size as it was and needs no work.
    if (wasResized)
        followContainer();
}

// Can run twice, from patcherinvis and again from the destructor. The second time watched is null,
// and JUCE ignores the removal of a listener that is no longer registered.
void DataViewComponent::unwatch()
{
    if (watched)
        watched->removeComponentListener(this);
    watched = nullptr;
    if (list) {
        list->getHeader().removeListener(this);
        if (captionTracker)
            list->getHeader().removeMouseListener(captionTracker.get());
    }
}

void DataViewComponent::patcherinvis(t_object *pv)
{
    unwatch();
    obscuring(pv, 1);
}

void DataViewComponent::resized()
{
    if (list)
        list->setBounds(getLocalBounds().reduced(static_cast<int>(jdataview_getinset(grid))));
}

void DataViewComponent::makeActive()
{
    jdataview_setactivecomponent(grid, static_cast<juce::Component *>(this));
}

/* Columns. */

int DataViewComponent::determineColumnFlags(t_jcolumn *c)
{
    int flags = 0;
    if (jcolumn_getvisible(c))
        flags |= juce::TableHeaderComponent::visible;
    // A range of 40 to 200 can be resized; with 80 for both limits the width is fixed and the flag
    // stays off.
    if (jcolumn_getminwidth(c) < jcolumn_getmaxwidth(c))
        flags |= juce::TableHeaderComponent::resizable;
    if (jcolumn_getdraggable(c))
        flags |= juce::TableHeaderComponent::draggable;
    if (jcolumn_gethideable(c))
        flags |= juce::TableHeaderComponent::appearsOnColumnMenu;
    if (jcolumn_getsortable(c)) {
        flags |= juce::TableHeaderComponent::sortable;
        // The initial order counts just for sortable columns, and it is always forwards.
        if (jcolumn_getinitiallysorted(c))
            flags |= juce::TableHeaderComponent::sortedForwards;
    }
    return flags;
}

template <typename Fn>
void DataViewComponent::changeHeader(Fn &&fn)
{
    if (!list)
        return;
    // The header reports these changes to this view as well. They are delivered while the flag is
    // up, so that tableColumnsChanged and tableColumnsResized ignore them; left to the message
    // loop, they would arrive with the flag down and be written back to the grid. Calls must not
    // be nested, as the inner one would lower the flag too early.
    headerChanging = true;
    fn(list->getHeader());
    deliver_header_changes(list->getHeader());
    headerChanging = false;
}

int DataViewComponent::insertIndexFor(t_jcolumn *c) const
{
    // The index counts hidden columns. With a, b and c in the header, a column to go before b gets
    // 1. No name, an unknown name or a column not in the header gives -1, which makes the header
    // append. The caller makes sure that the list exists.
    t_symbol *before = jcolumn_getinsertbefore(c);
    t_jcolumn *b = before && before != _sym_nothing ? jdataview_getnamedcolumn(grid, before) : nullptr;
    return b ? list->getHeader().getIndexOfColumnId(id_of(b), false) : -1;
}

void DataViewComponent::addColumn(t_jcolumn *c)
{
    // A column already in the header is left alone, which lets the update notice offer all the
    // grid's columns again without doubling them.
    if (!list || !c || list->getHeader().getIndexOfColumnId(id_of(c), false) >= 0)
        return;
    changeHeader([&](juce::TableHeaderComponent &h) {
        h.addColumn(caption_of(c), id_of(c), static_cast<int>(jcolumn_getwidth(c)),
                    static_cast<int>(jcolumn_getminwidth(c)), static_cast<int>(jcolumn_getmaxwidth(c)),
                    determineColumnFlags(c), insertIndexFor(c));
    });
}

void DataViewComponent::removeColumn(t_jcolumn *c)
{
    changeHeader([&](juce::TableHeaderComponent &h) { h.removeColumn(id_of(c)); });
}

void DataViewComponent::setColumnName(t_jcolumn *c, t_symbol *)
{
    changeHeader([&](juce::TableHeaderComponent &h) { h.setColumnName(id_of(c), caption_of(c)); });
}

void DataViewComponent::setColumnVisible(t_jcolumn *c, bool visible)
{
    changeHeader([&](juce::TableHeaderComponent &h) { h.setColumnVisible(id_of(c), visible); });
}

// Removes the column and adds it again under the same id, so that its flags and limits are built
// anew. With moveToInsertBefore it goes where the column's insertbefore says, otherwise back to
// its old index.
void DataViewComponent::replaceColumn(t_jcolumn *c, bool moveToInsertBefore)
{
    if (!list)
        return;
    juce::TableHeaderComponent &h = list->getHeader();
    const int id = id_of(c);
    const int at = h.getIndexOfColumnId(id, false);
    if (at < 0)
        return;
    // Sort order, width and visibility are read now because the header forgets them with the
    // removal.
    const bool sorted = h.getSortColumnId() == id, forwards = h.isSortedForwards();
    const int width = h.getColumnWidth(id);
    const bool shown = h.isColumnVisible(id);
    changeHeader([&](juce::TableHeaderComponent &header) {
        header.removeColumn(id);
        // The column's initial sort must not override the order the header has now, so both sort
        // bits are cleared and set again from what was read above.
        int flags = determineColumnFlags(c) & ~(juce::TableHeaderComponent::sortedForwards |
                                                juce::TableHeaderComponent::sortedBackwards);
        if (sorted)
            flags |= forwards ? juce::TableHeaderComponent::sortedForwards : juce::TableHeaderComponent::sortedBackwards;
        // A column hidden in the header stays hidden even if the grid counts it as visible.
        if (!shown)
            flags &= ~juce::TableHeaderComponent::visible;
        // insertIndexFor runs after the removal and so counts without this column. To move a
        // before c in a, b, c: once a is out, c stands at 1, and inserting there gives b, a, c.
        header.addColumn(caption_of(c), id, width, static_cast<int>(jcolumn_getminwidth(c)),
                         static_cast<int>(jcolumn_getmaxwidth(c)), flags, moveToInsertBefore ? insertIndexFor(c) : at);
    });
}

void DataViewComponent::showInvisibleColumns()
{
    for (long i = 0; i < jdataview_getnumcolumns(grid); ++i) {
        t_jcolumn *c = jdataview_getnthcolumn(grid, i);
        if (!c || jcolumn_getvisible(c))
            continue;
        // Directly: no notification goes out.
        c->hidden = 0;
        // This goes through changeHeader, so the header's report does not come back as another
        // change of visibility.
        setColumnVisible(c, true);
    }
}

void DataViewComponent::tableColumnsChanged(juce::TableHeaderComponent *h)
{
    // Past this check the change came from the header itself, for instance a column hidden through
    // its menu, and the grid has yet to learn of it.
    if (headerChanging || !h)
        return;
    makeActive();
    // Hidden columns are included, since a column that has just been hidden is among those to be
    // written back.
    for (int i = 0; i < h->getNumColumns(false); ++i) {
        const int id = h->getColumnIdOfIndex(i, false);
        if (t_jcolumn *c = jdataview_id2column(grid, id))
            jcolumn_setvisible(c, h->isColumnVisible(id));
    }
}

void DataViewComponent::tableColumnsResized(juce::TableHeaderComponent *h)
{
    // A width set by a columnwidthchanged notice came from the column and is not written back.
    if (headerChanging || !h)
        return;
    for (int i = 0; i < h->getNumColumns(false); ++i) {
        const int id = h->getColumnIdOfIndex(i, false);
        // Directly: no notification goes out.
        if (t_jcolumn *c = jdataview_id2column(grid, id))
            c->width = h->getColumnWidth(id);
    }
}

/* Sorting. */

void DataViewComponent::sortColumn(int columnId, bool forwards)
{
    if (!list)
        return;
    juce::TableHeaderComponent &h = list->getHeader();
    const int was = h.getSortColumnId();
    const bool wasForwards = h.isSortedForwards();
    h.setSortColumnId(columnId, forwards);
    // JUCE ignores setSortColumnId when neither column nor direction changes. resort passes just
    // these unchanged values, so the sort has to be forced here.
    if (was == columnId && wasForwards == forwards)
        h.reSortTable();
    // The header tells the table of the new order at once.
    deliver_header_changes(h);
}

void DataViewComponent::resort()
{
    if (list)
        sortColumn(list->getHeader().getSortColumnId(), list->getHeader().isSortedForwards());
}

void DataViewComponent::sortOrderChanged(int column, bool forwards)
{
    makeActive();
    // An id without a name sorts nothing in the grid, but the list is still brought up to date
    // below.
    if (t_symbol *name = jdataview_id2colname(grid, column))
        jdataview_sort(grid, name, forwards);
    if (list)
        list->updateContent();
}

/* Notifications. */

bool DataViewComponent::refreshCell(t_jsection *section, int row, int columnId, juce::Rectangle<int> &area)
{
    // Refreshes one cell and adds its rectangle to area. When the cell has no component, it
    // returns false and leaves area alone.
    juce::Component *cell = list->getSectionCellComponent(section, row, columnId);
    if (!cell)
        return false;
    // The list's rows own their cell components: one to be replaced or
    // dropped goes through the rows' own update, never deleted here.
    if (keepsCellComponent(section, row, columnId, cell))
        refreshComponentForSectionCell(section, row, columnId, list->isRowSelectedInSection(section, row), cell);
    else
        list->updateContent();
    // The area grows to one rectangle around all refreshed cells: with one at heights 0 to 20 and
    // another at 40 to 60, it runs from 0 to 60, the gap included.
    area = area.isEmpty() ? list->getSectionCellPosition(section, row, columnId, true)
                          : area.getUnion(list->getSectionCellPosition(section, row, columnId, true));
    return true;
}

void DataViewComponent::handleNotification(t_jdataview *, t_symbol *s, void *data)
{
    if (!s)
        return;
    bool update = false, repaintAll = false;
    // handle may already act on the list. The content update, the repaint and the passing on
    // follow in this order, so listeners of the grid hear of a change after the view has taken it
    // in.
    const bool forward = handle(s, data, update, repaintAll);
    if (list && update)
        list->updateContent();
    if (list && repaintAll)
        list->repaint();
    if (forward)
        object_notify(grid, s, data);
}

namespace {

// What the view does for a notice, so names with the same effect share a value: the min/max,
// hideable, sortable and draggable notices are all columnflagschanged.
enum class notice {
    unknown,
    update,
    insetchanged,
    numrowschanged,
    columnadded,
    columnadded_hidden,
    columndeleted,
    columnmoved,
    columnnamechanged,
    rowheightchanged,
    columnwidthchanged,
    columnflagschanged,
    visibilitychanged,
    fontnamechanged,
    fontsizechanged,
    canselectchanged,
    showrow,
    selectcell,
    appendselectcell,
    syncselected,
    onecellchanged,
    columnchanged,
    rowchanged,
    sortcolumn,
    resort,
    init,
    rowenabled,
    cellenabled,
    editcell,
    keyfocuschanged,
    borderchanged,
    wantfree,
    showallcolumns,
    usecharheight,
    columnheaderheightchanged,
};

// One lookup a notification: the grid may send thousands in a row.
notice notice_of(t_symbol *s)
{
    // Symbols are unique for each name, so their addresses serve as keys and no text is compared.
    // The table is built at the first call and kept.
    static const std::unordered_map<t_symbol *, notice> table = [] {
        std::unordered_map<t_symbol *, notice> t;
        const std::pair<const char *, notice> names[] = {
            {"update", notice::update},
            {"insetchanged", notice::insetchanged},
            {"numrowschanged", notice::numrowschanged},
            {"columnadded", notice::columnadded},
            {"columnadded_hidden", notice::columnadded_hidden},
            {"columndeleted", notice::columndeleted},
            {"columnmoved", notice::columnmoved},
            {"columnnamechanged", notice::columnnamechanged},
            {"rowheightchanged", notice::rowheightchanged},
            {"columnwidthchanged", notice::columnwidthchanged},
            {"columnminmaxchanged", notice::columnflagschanged},
            {"hideablechanged", notice::columnflagschanged},
            {"sortablechanged", notice::columnflagschanged},
            {"draggablechanged", notice::columnflagschanged},
            {"visibilitychanged", notice::visibilitychanged},
            {"fontnamechanged", notice::fontnamechanged},
            {"fontsizechanged", notice::fontsizechanged},
            {"canselectchanged", notice::canselectchanged},
            {"showrow", notice::showrow},
            {"selectcell", notice::selectcell},
            {"appendselectcell", notice::appendselectcell},
            {"syncselected", notice::syncselected},
            {"1cellchanged", notice::onecellchanged},
            {"columnchanged", notice::columnchanged},
            {"rowchanged", notice::rowchanged},
            {"cellschanged", notice::rowchanged},
            {"rowcolorchanged", notice::rowchanged},
            {"sortcolumn", notice::sortcolumn},
            {"resort", notice::resort},
            {"init", notice::init},
            {"rowenabled", notice::rowenabled},
            {"cellenabled", notice::cellenabled},
            {"editcell", notice::editcell},
            {"keyfocuschanged", notice::keyfocuschanged},
            {"borderchanged", notice::borderchanged},
            {"wantfree", notice::wantfree},
            {"showallcolumns", notice::showallcolumns},
            {"usecharheight", notice::usecharheight},
            {"columnheaderheightchanged", notice::columnheaderheightchanged},
        };
        for (const auto &[name, n] : names)
            t.emplace(gensym(name), n);
        return t;
    }();
    const auto found = table.find(s);
    return found == table.end() ? notice::unknown : found->second;
}

}

bool DataViewComponent::handle(t_symbol *s, void *data, bool &update, bool &repaintAll)
{
    // data is viewed as both types here, but the notice decides what it really is. A case may use
    // just the pointer that fits it; showrow and syncselected cast data to yet other types. It may
    // also be null, hence the checks in the cases.
    auto *column = static_cast<t_jcolumn *>(data);
    auto *cell = static_cast<t_jdv_notifyparams *>(data);
    const notice n = notice_of(s);
    // Holds for the cases of the first switch, apart from columnadded_hidden, which turns it off
    // again.
    update = true;
    switch (n) {
    case notice::update:
        for (long i = 0; i < jdataview_getnumcolumns(grid); ++i)
            addColumn(jdataview_getnthcolumn(grid, i));
        return true;
    case notice::insetchanged:
        resized();
        return true;
    case notice::numrowschanged:
    case notice::rowchanged:
        repaintAll = true;
        return true;
    case notice::columnadded:
        addColumn(column);
        return true;
    case notice::columnadded_hidden:
        addColumn(column);
        update = false;
        return true;
    case notice::columndeleted:
        if (column)
            removeColumn(column);
        return true;
    case notice::columnmoved:
        if (column)
            replaceColumn(column, true);
        return true;
    case notice::columnnamechanged:
        if (column)
            setColumnName(column, jcolumn_getlabel(column));
        return true;
    case notice::rowheightchanged:
        // Stored even without a list, because patchervis gives a new list its row height from
        // here.
        rowHeight = std::round(jdataview_getheight(grid));
        if (list)
            list->setRowHeight(static_cast<int>(rowHeight));
        return true;
    case notice::columnwidthchanged:
        if (column)
            changeHeader([&](juce::TableHeaderComponent &h) {
                h.setColumnWidth(id_of(column), static_cast<int>(jcolumn_getwidth(column)));
            });
        return true;
    case notice::columnflagschanged:
        if (column)
            replaceColumn(column, false);
        return true;
    case notice::visibilitychanged:
        if (column)
            setColumnVisible(column, jcolumn_getvisible(column));
        return true;
    case notice::fontnamechanged:
        // Kept for rebuildFont, which reads the name and the size together, so either notice can
        // come first.
        fontName = jdataview_getfontname(grid);
        rebuildFont();
        return true;
    case notice::fontsizechanged:
        fontSize = static_cast<float>(jdataview_getfontsize(grid));
        rebuildFont();
        return true;
    case notice::sortcolumn:
        // A direction of 1 sorts forwards, any other value backwards.
        if (column)
            sortColumn(id_of(column), jcolumn_getsortdirection(column) == 1);
        return true;
    case notice::resort:
        resort();
        return true;
    case notice::init:
        resort();
        repaintAll = true;
        return true;
    case notice::columnheaderheightchanged:
        if (list) {
            juce::TableHeaderComponent &h = list->getHeader();
            h.setSize(h.getWidth(), juce::roundToInt(jdataview_getcolumnheaderheight(grid)));
            list->setHeaderHeight(h.getHeight());
        }
        resized();
        return true;
    default:
        break;
    }
    // The rest are passed on at once, without a content update.
    update = false;
    // This notice, usecharheight and unknown names come before the check for a list, since they
    // need none.
    if (n == notice::wantfree) {
        beingFreed = true;
        return true;
    }
    if (n == notice::usecharheight) {
        // The font object itself changes with the next rebuildFont.
        useFontHeight = false;
        return true;
    }
    if (n == notice::unknown) {
        object_bug(nullptr, "DataViewComponent::handleNotification: unknown notification [%s]", s->s_name);
        return true;
    }
    // Without a list there is nothing to change, but the notice is still passed on.
    if (!list)
        return true;
    switch (n) {
    case notice::canselectchanged:
        list->setMultipleSelectionEnabled(jdataview_getcanselectmultiple(grid) != 0);
        break;
    case notice::showrow: {
        t_jsection *section = nullptr;
        // Turns a row reference into a section and an index within it. A null row gives -1, and
        // then nothing is scrolled.
        const long index = data ? jdataview_row2id(grid, static_cast<t_rowref>(data), &section) : -1;
        if (section && index >= 0)
            list->scrollToEnsureSectionRowIsOnscreen(section, static_cast<int>(index));
        break;
    }
    case notice::selectcell:
    case notice::appendselectcell:
        if (cell) {
            // selectcell clears the other rows, appendselectcell keeps them. Without a cell,
            // selectcell empties the selection and appendselectcell does nothing.
            list->selectRowInSection(cell->section, static_cast<int>(cell->row), false, n == notice::selectcell);
            list->scrollToEnsureSectionRowIsOnscreen(cell->section, static_cast<int>(cell->row));
        } else if (n == notice::selectcell) {
            list->deselectAllRows();
        }
        break;
    case notice::syncselected: {
        // The sender must pass a DataViewTarget pointer. This class has several bases, whose
        // addresses can differ, so this is converted to the same base before the two are compared.
        auto *other = static_cast<DataViewTarget *>(data);
        if (!other || other == static_cast<DataViewTarget *>(this))
            break;
        t_rowref *rows = other->getSelection();
        if (!rows)
            list->deselectAllRows();
        // The array ends with a null. Its first row replaces the old selection and the later ones
        // are added to it.
        for (long i = 0; rows && rows[i]; ++i) {
            t_jsection *section = nullptr;
            const long index = jdataview_row2id(grid, rows[i], &section);
            if (section && index >= 0)
                list->selectRowInSection(section, static_cast<int>(index), true, i == 0);
        }
        // getSelection hands the array over to its caller, which is this code.
        sysmem_freeptr(rows);
        break;
    }
    case notice::onecellchanged: {
        juce::Rectangle<int> area;
        // A cell without a component gives false here: nothing is repainted and the notice is not
        // passed on.
        if (!cell || !refreshCell(cell->section, static_cast<int>(cell->row), static_cast<int>(cell->column), area))
            return false;
        list->repaint(area);
        break;
    }
    case notice::columnchanged: {
        juce::Rectangle<int> area;
        bool any = false;
        const int rows = cell ? static_cast<int>(jdataview_section_getnumrows(grid, cell->section)) : 0;
        // refreshCell stands left of the || so that it runs for every row. The other way round,
        // the loop would refresh nothing more after the first success.
        for (int r = 0; r < rows; ++r)
            any = refreshCell(cell->section, r, static_cast<int>(cell->column), area) || any;
        if (!any)
            return false;
        list->repaint(area);
        break;
    }
    case notice::rowenabled:
        if (cell) {
            const juce::TableHeaderComponent &header = list->getHeader();
            // Walks the visible columns; a cell that has no widget is passed over.
            for (int i = 0, columns = header.getNumColumns(true); i < columns; ++i)
                if (DataTableComponent *w =
                        cellWidget(cell->section, static_cast<int>(cell->row), header.getColumnIdOfIndex(i, true)))
                    w->setEnabled(cell->data != 0);
        }
        break;
    case notice::cellenabled:
        if (cell)
            if (DataTableComponent *w =
                    cellWidget(cell->section, static_cast<int>(cell->row), static_cast<int>(cell->column)))
                w->setEnabled(cell->data != 0);
        list->repaint();
        break;
    case notice::editcell:
        if (cell) {
            // The row becomes the selected one, in place of any others, before its cell opens for
            // editing.
            list->selectRowInSection(cell->section, static_cast<int>(cell->row), false, true);
            editSectionCell(cell->section, static_cast<int>(cell->row), static_cast<int>(cell->column));
        }
        break;
    case notice::keyfocuschanged: {
        const bool focusable = jdataview_getkeyfocusable(grid) != 0;
        list->setWantsKeyboardFocus(focusable);
        // Follows the same setting as the keyboard focus, so the two have to change together.
        ignoreKeys = !focusable;
        break;
    }
    case notice::borderchanged: {
        list->setOutlineThickness(static_cast<int>(jdataview_getborderthickness(grid)));
        t_jrgba colour{};
        // The outline keeps its colour when the grid gives none.
        if (jdataview_getbordercolor(grid, &colour))
            list->setColour(juce::ListBox::outlineColourId, juce_color_from_jrgba(&colour));
        break;
    }
    case notice::showallcolumns:
        showInvisibleColumns();
        break;
    default:
        break;
    }
    return true;
}

/* Selection and scrolling queries. */

t_rowref *DataViewComponent::getSelection()
{
    // The list reports its selection with a single section, so the rows all belong to that one.
    // Rows 1 and 3 give an array of their two references and a closing null. An empty selection
    // gives a null pointer, not an empty array; the caller must be ready for that and free any
    // array it gets.
    if (!list)
        return nullptr;
    juce::SparseSet<int> rows;
    void *section = nullptr;
    list->getSelectedRowsAndSection(rows, section);
    std::vector<t_rowref> out;
    for (int i = 0; section && i < rows.size(); ++i)
        if (t_rowref row = jdataview_id2row(grid, section_of(section), rows[i]))
            out.push_back(row);
    return out.empty() ? nullptr : null_terminated(out);
}

long DataViewComponent::selectedRowCount() const
{
    return list ? list->getNumSelectedRows() : 0;
}

void DataViewComponent::deselect()
{
    if (list)
        list->deselectAllRows();
}

void DataViewComponent::selectRowInSection(t_jsection *section, long index, bool clearOthers)
{
    if (!list)
        return;
    // The index has no meaning without a section and is ignored here.
    if (!section) {
        list->selectRow(0, false, clearOthers); // no section: the first line
        return;
    }
    list->selectRowInSection(section, static_cast<int>(index), false, clearOthers);
}

// Asks the grid, not the list, so it also works before patchervis. An empty section gives an array
// holding the closing null alone, unlike getSelection. Null references are not filtered out, which
// keeps count equal to the number of slots before the end. count may be null.
t_rowref *DataViewComponent::getRowsForSection(t_jsection *section, long *count)
{
    std::vector<t_rowref> out;
    const long n = jdataview_section_getnumrows(grid, section);
    for (long i = 0; i < n; ++i)
        out.push_back(jdataview_id2row(grid, section, i));
    if (count)
        *count = n;
    return null_terminated(out);
}

long DataViewComponent::getColumnIdOfIndex(long index, bool visibleOnly) const
{
    // JUCE uses 0 for no column, so a missing list and an index out of range look the same to the
    // caller.
    return list ? list->getHeader().getColumnIdOfIndex(static_cast<int>(index), visibleOnly) : 0;
}

long DataViewComponent::getVisibleIndexOfColumn(t_jcolumn *column) const
{
    // With a and c shown and b hidden between them, c gives 1 and b gives -1.
    return list && column ? list->getHeader().getIndexOfColumnId(id_of(column), true) : -1;
}

t_jcolumn *DataViewComponent::getSortColumn() const
{
    return list ? jdataview_id2column(grid, list->getHeader().getSortColumnId()) : nullptr;
}

void DataViewComponent::appendColumnInfo(t_dictionary *d)
{
    if (!list)
        return;
    const juce::TableHeaderComponent &header = list->getHeader();
    for (int i = 0; i < header.getNumColumns(false); ++i) {
        const int id = header.getColumnIdOfIndex(i, false);
        // The width also carries the visibility: a shown column 120 wide is stored as 120, a
        // hidden one as 0.
        if (t_symbol *name = jdataview_id2colname(grid, id))
            dictionary_appendlong(d, name, header.isColumnVisible(id) ? header.getColumnWidth(id) : 0);
    }
}

bool DataViewComponent::getScrollValues(bool vertical, double values[4]) const
{
    juce::Viewport *v = list ? list->getViewport() : nullptr;
    if (!v)
        return false;
    juce::ScrollBar &bar = vertical ? v->getVerticalScrollBar() : v->getHorizontalScrollBar();
    // In order: start and end of the whole range, then start and size of the part in view. Content
    // 1000 high, with 300 showing after scrolling down by 200, gives 0, 1000, 200, 300. When the
    // method returns false, values is left untouched.
    values[0] = bar.getRangeLimit().getStart();
    values[1] = bar.getRangeLimit().getEnd();
    values[2] = bar.getCurrentRangeStart();
    values[3] = bar.getCurrentRangeSize();
    return true;
}

void DataViewComponent::setScrollValues(bool vertical, double start, double size)
{
    // The bar tells its viewport, which then moves the content. With the asynchronous notification
    // this happens later, from the message loop. JUCE keeps the range within the bar's limits.
    if (juce::Viewport *v = list ? list->getViewport() : nullptr)
        (vertical ? v->getVerticalScrollBar() : v->getHorizontalScrollBar())
            .setCurrentRange(start, size, juce::sendNotificationAsync);
}

long DataViewComponent::setScrollVisible(long vertical, long horizontal)
{
    juce::Viewport *v = list ? list->getViewport() : nullptr;
    // The caller gets -1 when there is no list and 0 once the bars are set.
    if (!v)
        return -1;
    v->setScrollBarsShown(vertical != 0, horizontal != 0);
    return 0;
}

void DataViewComponent::scrollToSection(t_jsection *section)
{
    if (!list)
        return;
    int row = 0;
    // Within a section, -1 means its header line. With a visible header the scroll goes there,
    // otherwise to the section's first row.
    list->sectionAndRowToRow(section, jdataview_section_headervisible(grid, section) ? -1 : 0, row);
    // The position is a share of the scrolling range, so it needs the number of all rows and of
    // those on screen besides the row itself. jmax keeps a negative row out of the sum.
    const double p = jdataview_sectionscrollproportion(list->getNumRows(), list->getNumRowsOnScreen(),
                                                       juce::jmax(0, row));
    list->setVerticalPosition(p);
}

void DataViewComponent::forceCellVisible(t_jsection *section, long index, long columnId, bool withColumn)
{
    if (!list)
        return;
    list->scrollToEnsureSectionRowIsOnscreen(section, static_cast<int>(index));
    // Valid column ids lie above 0, so an id of 0 moves the list vertically at most.
    if (withColumn && columnId > 0) {
        const auto cell = list->getSectionCellPosition(section, static_cast<int>(index), static_cast<int>(columnId),
                                                       false);
        // Puts the cell's left edge at the left of the view and keeps the vertical position that
        // the row scroll has just set.
        if (juce::Viewport *v = list->getViewport())
            v->setViewPosition(juce::jmax(0, cell.getX()), v->getViewPositionY());
    }
}

/* Model answers. */

int DataViewComponent::getNumSections()
{
    return static_cast<int>(jdataview_numsections(grid));
}

void *DataViewComponent::getSectionAtIndex(int index)
{
    // With three sections, 0 to 2 are valid; any other index gives null.
    return index >= 0 && index < getNumSections() ? jdataview_getnthsection(grid, index) : nullptr;
}

bool DataViewComponent::isSectionOpen(void *section)
{
    return jdataview_section_isopen(grid, section_of(section)) != 0;
}

bool DataViewComponent::isSectionHeaderVisible(void *section)
{
    return jdataview_section_headervisible(grid, section_of(section)) != 0;
}

void DataViewComponent::sectionSetOpen(void *section, bool open)
{
    jdataview_section_setopen(grid, section_of(section), open);
}

int DataViewComponent::getNumRowsForSection(void *section)
{
    return static_cast<int>(jdataview_section_getnumrows(grid, section_of(section)));
}

juce::String DataViewComponent::getSectionHeaderName(void *section)
{
    t_symbol *name = jdataview_section_getname(grid, section_of(section));
    return juce::String::fromUTF8(name ? name->s_name : "");
}

juce::Image DataViewComponent::getSectionHeaderIcon(void *section)
{
    t_jsurface *icon = jdataview_section_geticon(grid, section_of(section));
    juce::Image *image = icon ? jgraphics_image_from_surface(icon) : nullptr;
    // A juce::Image is a shared handle, so returning it by value copies no pixels. A section
    // without an icon gives an invalid image.
    return image ? *image : juce::Image();
}

int DataViewComponent::getRowHeight()
{
    // 17.6 becomes 18, and 0.3 becomes 1 instead of a row without height.
    return juce::jmax(1, juce::roundToInt(rowHeight));
}

void DataViewComponent::selectedRowsChangedInSection(void *section, int row)
{
    // The view becomes the grid's active component before the grid is told of the row, so the
    // active component is already right when that call runs.
    makeActive();
    jdataview_selectedrow(grid, jdataview_id2row(grid, section_of(section), row));
}

void DataViewComponent::allRowsUnselected()
{
    makeActive();
    // An emptied selection has its own message, since there is no row to report.
    jdataview_unselected(grid);
}
