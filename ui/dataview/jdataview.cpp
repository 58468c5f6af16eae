// Data grids: sections, rows, views, selection, display settings and
// redraw. The grid never stores cells; it tells its views about changes.
#include "ui/dataview/jdataview_record.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Keeps the model behind a data grid: sections each own an index map of row references, and
// display settings sit in the grid record. Changes made through the C functions are stored first
// and then passed by name through notify() to the attached views, which answer questions about
// selection, scrolling and cell text. The client object is asked separately, by message, about
// clicks, selection, focus and row objects. A grid must be created before views attach, and a view
// maker must be registered before jdataview_patchervis() can produce one. Cell repaints go through
// a queue element or a deferred call, so they reach the views later than the request.
t_class *s_grid_class = nullptr;
// Shared by every grid. While it is null, jdataview_patchervis() returns without attaching
// anything.
DataViewTargetMaker s_view_maker = nullptr;

// Refreshed from the theme at each grid creation.
t_jrgba s_rowcolor1;
t_jrgba s_rowcolor2;
t_jrgba s_textcolor;
t_jrgba s_selectcolor;

// Symbols are unique per string, so the results can be compared by pointer, as deferred_change()
// does with message names.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Writes the output only when the lookup reports success with 0. On failure the colour keeps its
// earlier value, so a missing theme entry leaves the one from the previous grid creation in place.
void theme_colour(const char *name, t_jrgba *out)
{
    t_jrgba on{};
    if (jcolor_getcolor(S(name), &on, nullptr) == 0)
        *out = on;
}

// Calls each view in list order, synchronously, on the caller's stack, so data may point to a
// local of the caller. Nothing is sent while nonotify is set, and a suppressed message is not
// queued for later.
void notify(t_jdataview *x, t_symbol *s, void *data)
{
    if (!x || x->nonotify)
        return;
    // A view may leave the list while it handles a notification. Grids
    // have a view or two: the copy stays on the stack then.
    const std::vector<DataViewTarget *> &live = x->state->views;
    // Up to 8 views are copied into the stack array; a ninth sends the call to the vector copy
    // below, which does the same work with a heap allocation.
    constexpr size_t kOnStack = 8;
    if (live.size() <= kOnStack) {
        DataViewTarget *views[kOnStack];
        // The count is taken before the first call because live is a reference to the real list
        // and its size can change inside a handler.
        const size_t n = live.size();
        std::copy(live.begin(), live.end(), views);
        for (size_t i = 0; i < n; ++i)
            views[i]->handleNotification(x, s, data);
        return;
    }
    const std::vector<DataViewTarget *> views = live;
    for (DataViewTarget *v : views)
        v->handleNotification(x, s, data);
}

void notify(t_jdataview *x, const char *s, void *data = nullptr)
{
    notify(x, S(s), data);
}

// Finds the view shown in patcher view pv. A null pv means the first view, while a pv that matches
// nothing gives null, so callers must test the result.
DataViewTarget *view_for(t_jdataview *x, t_object *pv)
{
    if (!x || x->state->views.empty())
        return nullptr;
    if (!pv)
        return x->state->views.front();
    for (DataViewTarget *v : x->state->views)
        if (v->patcherView() == pv)
            return v;
    return nullptr;
}

// The block comes zeroed from sysmem and is filled by hand, so it must go back through
// section_free(). The flags are reduced to 0 or 1, which jdataview_section_setopen() relies on
// when it compares the old state with the new.
t_jsection *section_new(t_symbol *name, void *assoc, t_jsurface *icon, char open, char headervisible)
{
    auto *s = static_cast<t_jsection *>(sysmem_newptrclear(sizeof(t_jsection)));
    s->name = name;
    s->open = open ? 1 : 0;
    s->headervisible = headervisible ? 1 : 0;
    s->rows = indexmap_new();
    s->assoc = assoc;
    s->icon = icon;
    return s;
}

// Frees the index map and the section block only. The rows, assoc and icon are left alone, since
// the section merely points to them.
void section_free(t_jsection *s)
{
    if (!s)
        return;
    object_free(s->rows);
    sysmem_freeptr(s);
}

void rows_changed(t_jdataview *x)
{
    notify(x, "numrowschanged");
}

// Appends the whole batch and then sends one row count notification, so adding 500 rows costs the
// views one update instead of 500. Inserting row by row through jdataview_addrow() notifies each
// time.
void add_rows(t_jdataview *x, t_jsection *section, long count, t_rowref *rows)
{
    if (!x || !section || !rows)
        return;
    for (long i = 0; i < count; ++i)
        indexmap_append(section->rows, rows[i]);
    rows_changed(x);
}

// Removes one row by the single delete and several by the batch delete, with one notification at
// the end. A count of zero or less changes nothing and stays silent.
void delete_rows(t_jdataview *x, t_jsection *section, long count, t_rowref *rows)
{
    if (!x || !section || !rows || count <= 0)
        return;
    if (count == 1)
        indexmap_delete(section->rows, rows[0]);
    else
        indexmap_delete_multi(section->rows, count, rows);
    rows_changed(x);
}

// Row lists from a view end with a null entry, so the length is found by walking to it: {a, b,
// null} gives 2. A null list counts as 0.
long count_rows(t_rowref *rows)
{
    long n = 0;
    while (rows && rows[n])
        ++n;
    return n;
}

// Takes the selection from the one view given, but afterwards clears the selection in every view,
// since other views may still have the removed rows marked.
void delete_selection(t_jdataview *x, DataViewTarget *view)
{
    if (!view)
        return;
    t_rowref *selection = view->getSelection();
    if (!selection)
        return;
    // The rows leave the first section, as the grid's single-section owners expect.
    if (t_jsection *first = jdataview_firstsection(x)) {
        const long n = count_rows(selection);
        if (n == 1)
            indexmap_delete(first->rows, selection[0]);
        else
            indexmap_delete_multi(first->rows, n, selection);
    }
    rows_changed(x);
    // The loop runs over a copy of the list, so a view that detaches while it deselects does not
    // upset the iteration.
    for (DataViewTarget *v : std::vector<DataViewTarget *>(x->state->views))
        v->deselect();
    // The selection array belongs to the caller of getSelection(), so it is released here. The
    // rows it lists are not freed.
    sysmem_freeptr(selection);
}

// Turns a row reference into the section and index that a view understands. A null row is passed
// on as no section and index 0, which jdataview_section_setopen() uses with exclusive set before
// it rebuilds a selection.
void select_line(DataViewTarget *view, t_jdataview *x, t_rowref rr, bool exclusive)
{
    t_jsection *section = nullptr;
    long index = 0;
    if (rr)
        index = jdataview_row2id(x, rr, &section);
    view->selectRowInSection(rr ? section : nullptr, rr ? index : 0, exclusive);
}

// Tells the client of a selected cell only when both column and row are known and the client has a
// method for the message.
void send_selected(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (colname && rr && jdataview_client_answers(x, S("selected")))
        object_method(x->client, S("selected"), colname, rr);
}

// Has the other views copy the active view's selection. With fewer than two views there is nothing
// to match, so no message goes out.
void sync_views(t_jdataview *x)
{
    if (x->state->views.size() < 2)
        return;
    // While this is set, jdataview_selected(), jdataview_unselected() and jdataview_selectedrow()
    // return at once. Without it, a view that reports its new selection during the sync would
    // start another sync and tell the client again.
    x->syncing = 1;
    notify(x, "syncselected", jdataview_activeview(x));
    x->syncing = 0;
}

// Builds the position record sent with cell messages. A missing or unknown column becomes -1; a
// missing row becomes index 0 in the first section. For a given row, jdataview_row2id() fills in
// both the index and the section.
t_jdv_notifyparams cell_of(t_jdataview *x, t_symbol *colname, t_rowref rr, long data = 0)
{
    t_jdv_notifyparams p{};
    t_jcolumn *col = colname ? jdataview_getnamedcolumn(x, colname) : nullptr;
    p.column = col ? col->id : -1;
    p.row = rr ? jdataview_row2id(x, rr, &p.section) : 0;
    if (!rr)
        p.section = jdataview_firstsection(x);
    p.data = data;
    return p;
}

// Redraw: one "cellschanged" however many requests came before it runs.
void redraw_task(t_jdataview *x)
{
    notify(x, "cellschanged");
}

// Deferred cell changes arrive as (symbol, column id, row index, section, data).
void deferred_change(t_jdataview *x, t_symbol *s, short argc, t_atom *argv)
{
    // Column and row are required; the section and data atoms may be absent and then default to
    // null and 0.
    if (argc < 2)
        return;
    t_jdv_notifyparams p{};
    p.column = atom_getlong(argv);
    p.row = atom_getlong(argv + 1);
    p.section = argc > 2 ? static_cast<t_jsection *>(atom_getobj(argv + 2)) : nullptr;
    p.data = argc > 3 ? atom_getlong(argv + 3) : 0;
    // An index of -1 names no particular row or column, so the message is widened to a full cell
    // refresh. For example, "columnchanged" with column -1 and row -1 is sent as "cellschanged",
    // but with column 3 and row -1 it goes out unchanged, since -1 is the normal row there.
    const bool widen = (s == S("rowchanged") && p.row == -1) || (s == S("columnchanged") && p.column == -1) ||
                       (s == S("1cellchanged") && (p.row == -1 || p.column == -1));
    if (widen)
        notify(x, "cellschanged");
    else
        notify(x, s, &p);
}

// Unpacks the record into atoms because p is a local of the caller and will be gone by the time
// the deferred call runs. The order of the atoms must match what deferred_change() reads.
void defer_change(t_jdataview *x, const char *s, const t_jdv_notifyparams &p)
{
    t_atom av[4];
    atom_setlong(av, p.column);
    atom_setlong(av + 1, p.row);
    atom_setobj(av + 2, p.section);
    atom_setlong(av + 3, p.data);
    defer_low(x, fn_cast<method>(deferred_change), S(s), 4, av);
}

// Last step of jdataview_editcell(): rebuilds the position record from the three atoms and asks
// the views to open the editor. Fewer than three atoms are ignored.
void editcell_main(t_jdataview *x, t_symbol *, short argc, t_atom *argv)
{
    if (argc < 3)
        return;
    t_jdv_notifyparams p{};
    p.column = atom_getlong(argv);
    p.row = atom_getlong(argv + 1);
    p.section = static_cast<t_jsection *>(atom_getobj(argv + 2));
    notify(x, "editcell", &p);
}

// Runs when the delay set by jdataview_editcell() is over and passes the same atoms on to the
// low-priority queue, so the views are not called from the timer itself.
void editcell_due(t_jdataview *x, t_symbol *s, short argc, t_atom *argv)
{
    defer_low(x, fn_cast<method>(editcell_main), s, argc, argv);
}

void grid_showhidden(t_jdataview *x)
{
    notify(x, "showallcolumns");
}

void grid_notifycomponents(t_jdataview *x, t_symbol *s, void *data)
{
    notify(x, s, data);
}

long grid_getheight(t_jdataview *x)
{
    return static_cast<long>(x->rowheight);
}

// Tears the grid down in dependency order: navigation and columns go while the state still exists,
// then the redraw element, the sections and finally the state that held the lists.
void grid_free(t_jdataview *x)
{
    // Without a state there is nothing to release, which also makes a second pass harmless because
    // the pointer is cleared at the end.
    if (!x->state)
        return;
    // The views get this message while the state and its view list are still there; notify() reads
    // that list.
    if (x->inchange)
        notify(x, "wantfree");
    jdataview_freenavigation(x);
    jdataview_state *st = x->state;
    // Columns leave the lists as they are freed.
    while (!st->column_order.empty())
        object_free(st->column_order.back());
    // Deleted columns sit in a list of their own and need the same treatment. Both loops end only
    // because freeing a column removes it from its list, so that removal must stay part of the
    // column's free method.
    while (!st->deleted_columns.empty())
        object_free(st->deleted_columns.back());
    // The queue element points back to the grid, so it has to go before the grid's memory does, or
    // a pending redraw could run on a freed object.
    if (x->redraw)
        qelem_free(x->redraw);
    for (t_jsection *s : st->sections)
        section_free(s);
    delete st;
    x->state = nullptr;
}

// Stores any nonzero value as 1. Going straight to char would lose high bits: 256 would become 0.
void set_flag(char &field, long way)
{
    field = way ? 1 : 0;
}

}

// The target of calls that name no section. Returns null for a null grid or when all sections have
// been deleted.
t_jsection *jdataview_firstsection(t_jdataview *x)
{
    if (!x || x->state->sections.empty())
        return nullptr;
    return x->state->sections.front();
}

DataViewTarget *jdataview_firstview(t_jdataview *x)
{
    return x && !x->state->views.empty() ? x->state->views.front() : nullptr;
}

// A negative activeview means that no view is active and gives null. An index past the end,
// possible after views have left, falls back to the first view: index 2 with two views left
// returns view 0.
DataViewTarget *jdataview_activeview(t_jdataview *x)
{
    if (!x || x->state->views.empty() || x->activeview < 0)
        return nullptr;
    const auto &views = x->state->views;
    if (x->activeview >= static_cast<t_atom_long>(views.size()))
        return views.front();
    return views[x->activeview];
}

// Tests for the method before a message is sent, so optional client messages can be skipped. Null
// grid, client or message all give false.
bool jdataview_client_answers(t_jdataview *x, t_symbol *msg)
{
    return x && x->client && msg && my_object_getmethod(x->client, msg);
}

// Returns the bare function for clients that must be called with typed arguments. The caller has
// to cast it to the exact signature, as jdataview_doubleclick() does.
method jdataview_client_direct(t_jdataview *x, t_symbol *msg)
{
    if (!jdataview_client_answers(x, msg))
        return nullptr;
    return object_method_direct_getmethod(x->client, msg);
}

void jdataview_setviewmaker(DataViewTargetMaker maker)
{
    s_view_maker = maker;
}

// Brings a new view up to date before it joins the list. The settings are sent to this view
// directly, so views that are already attached do not repeat the work.
void jdataview_attachview(t_jdataview *x, DataViewTarget *view, t_object *pv, t_object *box)
{
    if (!x || !view)
        return;
    if (x->usecharheight)
        view->handleNotification(x, S("usecharheight"), nullptr);
    // The view is made visible before its component is asked for and handed to the patcher view as
    // the one contained in box.
    view->patchervis(pv);
    if (pv)
        object_method(pv, S("setcontainedcomponent"), box, view->component());
    // During a silent setup the settings are held back here as well; jdataview_init_nonotify_end()
    // later sends "init" to the attached views.
    if (!x->nonotify)
        for (const char *s : {"rowheightchanged", "fontnamechanged", "fontsizechanged", "canselectchanged", "update",
                              "keyfocuschanged", "borderchanged"})
            view->handleNotification(x, S(s), nullptr);
    x->state->views.push_back(view);
    // Applied only if scroll bar visibility was set explicitly; otherwise the view keeps its own
    // setting.
    if (x->scrollvisset)
        view->setScrollVisible(x->vscroll, x->hscroll);
    // A sort column chosen earlier is waiting here. It is cleared before the view is told, so it
    // is delivered once, to the first view that attaches.
    if (x->pendingsortcolumn) {
        t_jcolumn *col = x->pendingsortcolumn;
        x->pendingsortcolumn = nullptr;
        view->handleNotification(x, S("sortcolumn"), col);
    }
}

double jdataview_sectionscrollproportion(long lines, long onscreen, long line)
{
    // When everything fits there is nothing to scroll, and equal counts would otherwise divide by
    // zero.
    if (onscreen >= lines)
        return 0.0;
    return static_cast<double>(line) / static_cast<double>(lines - onscreen);
}

extern "C" {

// Runs its body once; later calls return at the class pointer test, so jdataview_new() can call it
// each time. The index map and column classes are set up first because grids are built from them.
void jdataview_initclass(void)
{
    if (s_grid_class)
        return;
    indexmap_initclass();
    jcolumn_initclass();
    t_class *c = class_new("jdataview", fn_cast<method>(jdataview_new), fn_cast<method>(grid_free),
                           sizeof(t_jdataview), nullptr, 0, 0);
    const struct {
        const char *name;
        size_t offset;
    } colours[] = {
        {"rowcolor1", offsetof(t_jdataview, rowcolor1)},
        {"rowcolor2", offsetof(t_jdataview, rowcolor2)},
        {"selectcolor", offsetof(t_jdataview, selectcolor)},
        {"bordercolor", offsetof(t_jdataview, bordercolor)},
        {"headerbgcolor", offsetof(t_jdataview, headerbgcolor)},
        {"headertextcolor", offsetof(t_jdataview, headertextcolor)},
        {"headerlinecolor", offsetof(t_jdataview, headerlinecolor)},
    };
    // Each colour is exposed as an array of four doubles laid directly over the matching t_jrgba
    // field. The offsets tie the attributes to the record layout, so a field that changes type
    // must change here too.
    for (const auto &colour : colours) {
        class_addattr(c, attr_offset_array_new(colour.name, S("float64"), 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0,
                                               static_cast<long>(colour.offset)));
        class_attr_addattr_parse(c, S(colour.name), "paint", S("long"), 0, "1");
    }
    class_addmethod(c, fn_cast<method>(grid_showhidden), "showhidden", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(grid_notifycomponents), "notifycomponents", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(grid_getheight), "getheight", ATOM_PRIVATE, 0);
    class_register(S("nobox"), c);
    s_grid_class = c;
}

// Reads the theme, allocates the grid and fills in the defaults. The colours are copied into the
// record, so a later theme change does not reach grids that already exist. Returns null if the
// allocation fails.
t_jdataview *jdataview_new(void)
{
    jdataview_initclass();
    theme_colour("inspector_background", &s_rowcolor1);
    theme_colour("refbar_stripe2", &s_rowcolor2);
    theme_colour("zovwindow_posttext", &s_textcolor);
    theme_colour("inspector_selectedrow", &s_selectcolor);
    auto *x = static_cast<t_jdataview *>(object_alloc(s_grid_class));
    if (!x)
        return nullptr;
    // The state holds C++ containers, which need their constructors run, so it is made with new
    // and released with delete in grid_free(). It must exist before the default section is added
    // below.
    x->state = new jdataview_state;
    x->rowheight = 18;
    x->rowcolor1 = s_rowcolor1;
    x->rowcolor2 = s_rowcolor2;
    x->selectcolor = s_selectcolor;
    x->fontname = systemfontsym();
    x->fontsize = 14;
    // Repeated qelem_set() calls before the queue runs lead to one redraw_task() call.
    x->redraw = qelem_new(x, fn_cast<method>(redraw_task));
    qelem_setowner(x->redraw, &x->ob);
    x->columnheaderheight = 22;
    x->drawgrid = 1;
    x->keyfocusable = 1;
    x->hscroll = 1;
    x->vscroll = 1;
    x->usesystemfont = 1;
    x->drawheadertopline = 1;
    // Every grid starts with one open section without a visible header, so calls such as
    // jdataview_addrow() have a place to put rows without any section being created.
    x->state->sections.push_back(section_new(S("default"), nullptr, nullptr, 1, 0));
    return x;
}

void jdataview_setclient(t_jdataview *x, t_object *client)
{
    if (x)
        x->client = client;
}

t_object *jdataview_getclient(t_jdataview *x)
{
    return x ? x->client : nullptr;
}

void jdataview_setcontext(t_jdataview *x, void *context)
{
    if (x)
        x->context = context;
}

void *jdataview_getcontext(t_jdataview *x)
{
    return x ? x->context : nullptr;
}

// Makes a view with the registered maker and attaches it. If the maker returns null,
// jdataview_attachview() drops the request.
void jdataview_patchervis(t_jdataview *x, t_object *pv, t_object *box)
{
    if (!x || !s_view_maker)
        return;
    jdataview_attachview(x, s_view_maker(x), pv, box);
}

// The view is told first, while it is still listed, and then leaves the list. Erasing drops the
// pointer only; the view object is not deleted here.
void jdataview_patcherinvis(t_jdataview *x, t_object *pv)
{
    DataViewTarget *v = view_for(x, pv);
    if (!v)
        return;
    v->patcherinvis(pv);
    auto &views = x->state->views;
    views.erase(std::find(views.begin(), views.end(), v));
}

void jdataview_obscuring(t_jdataview *x, t_object *pv)
{
    if (DataViewTarget *v = view_for(x, pv))
        v->obscuring(pv, 1);
}

void jdataview_repaintforview(t_jdataview *x, t_object *pv)
{
    if (DataViewTarget *v = view_for(x, pv))
        v->repaint();
}

// Accepts either a view's component or the view pointer itself. The index is reset to -1 first, so
// an unknown component leaves the grid without an active view, and selection queries then report
// nothing.
void jdataview_setactivecomponent(t_jdataview *x, void *component)
{
    if (!x)
        return;
    const auto &views = x->state->views;
    x->activeview = -1;
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i]->component() == component || views[i] == component)
            x->activeview = static_cast<t_atom_long>(i);
}

// Starts a silent setup. The flag is not a counter, so with nested pairs the first end call
// already turns notifications back on.
void jdataview_init_nonotify_begin(t_jdataview *x)
{
    if (x)
        x->nonotify = 1;
}

// Notifications must be enabled again before "init" is sent, or notify() would swallow it. This
// one message stands in for all that were dropped in between.
void jdataview_init_nonotify_end(t_jdataview *x)
{
    if (!x)
        return;
    x->nonotify = 0;
    notify(x, "init");
}

void jdataview_notifycomponents(t_jdataview *x, t_symbol *s, void *data)
{
    notify(x, s, data);
}

// Sections.

t_jsection *jdataview_newsection(t_jdataview *x, const char *name, void *assoc, t_jsurface *icon, char open,
                                 char headervisible)
{
    // The grid owns the new section. The returned pointer is valid until
    // jdataview_deletesections(), jdataview_clear() or the grid's own release frees it.
    if (!x)
        return nullptr;
    t_jsection *s = section_new(S(name ? name : ""), assoc, icon, open, headervisible);
    x->state->sections.push_back(s);
    x->state->has_sections = true;
    return s;
}

// Frees all sections, or all but the first when all is 0. Pointers to the freed sections are dead
// afterwards, and no notification is sent.
void jdataview_deletesections(t_jdataview *x, long all)
{
    if (!x)
        return;
    auto &sections = x->state->sections;
    // The minimum covers a grid that has no sections left: keep is then 0 rather than 1, so the
    // resize below does not add a null entry.
    const size_t keep = all ? 0 : std::min<size_t>(1, sections.size());
    for (size_t i = keep; i < sections.size(); ++i)
        section_free(sections[i]);
    sections.resize(keep);
    x->state->has_sections = keep > 0;
}

long jdataview_numsections(t_jdataview *x)
{
    return x ? static_cast<long>(x->state->sections.size()) : 0;
}

t_jsection *jdataview_getnthsection(t_jdataview *x, long index)
{
    if (!x || index < 0 || index >= jdataview_numsections(x))
        return nullptr;
    return x->state->sections[index];
}

// Returns -1 for a section that is not in this grid, which jdataview_getnthsection() in turn
// answers with null.
long jdataview_section2index(t_jdataview *x, t_jsection *section)
{
    if (!x)
        return -1;
    const auto &v = x->state->sections;
    auto found = std::find(v.begin(), v.end(), section);
    return found == v.end() ? -1 : static_cast<long>(found - v.begin());
}

t_symbol *jdataview_section_getname(t_jdataview *, t_jsection *section)
{
    return section ? section->name : nullptr;
}

t_jsurface *jdataview_section_geticon(t_jdataview *, t_jsection *section)
{
    return section ? section->icon : nullptr;
}

void *jdataview_section_getassoc(t_jdataview *, t_jsection *section)
{
    return section ? section->assoc : nullptr;
}

long jdataview_section_isopen(t_jdataview *, t_jsection *section)
{
    return section ? section->open : 0;
}

long jdataview_section_headervisible(t_jdataview *, t_jsection *section)
{
    return section ? section->headervisible : 0;
}

void jdataview_section_setheadervisible(t_jdataview *, t_jsection *section, long visible)
{
    if (section)
        section->headervisible = visible ? 1 : 0;
}

// Counts the rows in the index map, whether the section is open or closed.
long jdataview_section_getnumrows(t_jdataview *, t_jsection *section)
{
    return section ? indexmap_getsize(section->rows) : 0;
}

// Changes the open state and carries the active view's selection across it. A call that would not
// change anything returns early, with no notification.
void jdataview_section_setopen(t_jdataview *x, t_jsection *section, long open)
{
    if (!x || !section || section->open == (open ? 1 : 0))
        return;
    DataViewTarget *active = jdataview_activeview(x);
    // The selection is fetched before the state changes, because the views may lose it when they
    // rebuild their rows.
    t_rowref *selection = active ? active->getSelection() : nullptr;
    section->open = open ? 1 : 0;
    rows_changed(x);
    if (selection) {
        // A null row with exclusive set comes first, then each saved row is added without
        // exclusive. Both go through jdataview_selectrow(), so all views end up being given the
        // active view's selection.
        jdataview_selectrow(x, nullptr, 1);
        for (long i = 0; selection[i]; ++i)
            jdataview_selectrow(x, selection[i], 0);
        sysmem_freeptr(selection);
    }
}

// Hands the caller a new zero-filled array with one byte per section and one spare at the end; the
// caller must free it with sysmem_freeptr(). Sections open, closed, open give 1, 0, 1, 0.
void jdataview_getsectionopenness(t_jdataview *x, char **state)
{
    if (!x || !state)
        return;
    const long n = jdataview_numsections(x);
    *state = static_cast<char *>(sysmem_newptrclear(n + 1));
    for (long i = 0; i < n; ++i)
        (*state)[i] = x->state->sections[i]->open;
}

void jdataview_setsectionopenness(t_jdataview *x, char *state)
{
    // A closed section's byte is the terminator too: one byte per section.
    if (!x || !state)
        return;
    // The array must hold at least as many bytes as there are sections now, since the count comes
    // from the grid and not from the array. Sections whose state already matches cause no
    // notification.
    const long n = jdataview_numsections(x);
    for (long i = 0; i < n; ++i)
        jdataview_section_setopen(x, x->state->sections[i], state[i]);
}

void jdataview_scrolltotop(t_jdataview *x)
{
    jdataview_scrolltosection(x, jdataview_firstsection(x));
}

void jdataview_scrolltosection(t_jdataview *x, t_jsection *section)
{
    if (!x)
        return;
    for (DataViewTarget *v : x->state->views)
        v->scrollToSection(section);
}

// Rows.

void jdataview_addrow(t_jdataview *x, t_rowref rr)
{
    // A single row is passed as an array of one, using the address of the parameter. The index map
    // has taken it in before this call returns.
    add_rows(x, jdataview_firstsection(x), 1, &rr);
}

void jdataview_addrows(t_jdataview *x, long count, t_rowref *rra)
{
    add_rows(x, jdataview_firstsection(x), count, rra);
}

void jdataview_addrowtosection(t_jdataview *x, t_jsection *section, t_rowref rr)
{
    add_rows(x, section, 1, &rr);
}

void jdataview_addrowstosection(t_jdataview *x, t_jsection *section, long count, t_rowref *rra)
{
    add_rows(x, section, count, rra);
}

// Works on the first section only. The index is clamped to the valid range: with 5 rows, index 9
// inserts at 5, the end, and -1 inserts at 0.
void jdataview_insertrow(t_jdataview *x, long index, t_rowref rr)
{
    t_jsection *first = jdataview_firstsection(x);
    if (!first)
        return;
    indexmap_insert(first->rows, std::clamp(index, 0L, indexmap_getsize(first->rows)), rr);
    rows_changed(x);
}

void jdataview_deleterow(t_jdataview *x, t_rowref rr)
{
    delete_rows(x, jdataview_firstsection(x), 1, &rr);
}

void jdataview_deleterows(t_jdataview *x, long count, t_rowref *rra)
{
    delete_rows(x, jdataview_firstsection(x), count, rra);
}

void jdataview_deleterowfromsection(t_jdataview *x, t_jsection *section, t_rowref rr)
{
    delete_rows(x, section, 1, &rr);
}

void jdataview_deleterowsfromsection(t_jdataview *x, t_jsection *section, long count, t_rowref *rra)
{
    delete_rows(x, section, count, rra);
}

// Without an active view there is no selection to use, and delete_selection() then does nothing.
void jdataview_deleteselectedrows(t_jdataview *x)
{
    delete_selection(x, jdataview_activeview(x));
}

void jdataview_deleteselectedrowsforview(t_jdataview *x, t_object *pv)
{
    delete_selection(x, view_for(x, pv));
}

// Empties the first section but keeps it, so pointers to it stay valid, and frees the others.
// Views are notified once, after the list has its final size.
void jdataview_clear(t_jdataview *x)
{
    if (!x)
        return;
    auto &sections = x->state->sections;
    if (sections.empty())
        return;
    indexmap_clear(sections.front()->rows);
    for (size_t i = 1; i < sections.size(); ++i)
        section_free(sections[i]);
    sections.resize(1);
    rows_changed(x);
}

// Adds up all sections, closed ones included, so the total can exceed what the views show.
long jdataview_getnumrows(t_jdataview *x)
{
    long n = 0;
    if (x)
        for (t_jsection *s : x->state->sections)
            n += indexmap_getsize(s->rows);
    return n;
}

// Finds a row by searching the sections in order; the first match wins. The index counts within
// the section: with 3 rows in the first section and 2 in the second, the last row gives 1 and the
// second section, not 4.
long jdataview_row2id(t_jdataview *x, t_rowref rr, t_jsection **section)
{
    if (section)
        *section = nullptr;
    if (!x)
        return 0;
    for (t_jsection *s : x->state->sections) {
        long index = 0;
        if (indexmap_indexfromdata(s->rows, rr, &index) == 0) {
            if (section)
                *section = s;
            return index;
        }
    }
    // A row that is not found gives index 0 in the first section, the same answer as for that
    // section's first row. Callers that need to tell the two apart must check with
    // jdataview_id2row().
    if (section)
        *section = jdataview_firstsection(x);
    return 0;
}

t_rowref jdataview_id2row(t_jdataview *, t_jsection *section, long index)
{
    return section ? indexmap_datafromindex(section->rows, index) : nullptr;
}

// Collects the rows as the first view reports them rather than reading the index maps, so a grid
// without a view returns null. The caller must free the array.
t_rowref *jdataview_getallrows(t_jdataview *x)
{
    DataViewTarget *v = jdataview_firstview(x);
    if (!v)
        return nullptr;
    std::vector<t_rowref> all;
    for (t_jsection *s : x->state->sections) {
        long n = 0;
        t_rowref *rows = v->getRowsForSection(s, &n);
        for (long i = 0; rows && i < n && rows[i]; ++i)
            all.push_back(rows[i]);
        // Each call to getRowsForSection() hands over an array of its own, released once its rows
        // have been copied.
        sysmem_freeptr(rows);
    }
    // One extra slot in the zeroed block becomes the null that ends the list: 3 rows take 4 slots.
    // A grid with no rows still returns an array, holding just that null.
    auto *out = static_cast<t_rowref *>(sysmem_newptrclear(static_cast<long>((all.size() + 1) * sizeof(t_rowref))));
    std::copy(all.begin(), all.end(), out);
    return out;
}

// Passes on the view's own array, which the caller then has to free. The count is set to 0 first,
// so it is valid even when null is returned.
t_rowref *jdataview_section_getallrows(t_jdataview *x, t_jsection *section, long *count)
{
    if (count)
        *count = 0;
    DataViewTarget *v = jdataview_firstview(x);
    if (!v || !section)
        return nullptr;
    long n = 0;
    t_rowref *rows = v->getRowsForSection(section, &n);
    if (count)
        *count = n;
    return rows;
}

t_object *jdataview_getrowobject(t_jdataview *x, t_rowref rr)
{
    if (!x || !x->client)
        return nullptr;
    return static_cast<t_object *>(object_method(x->client, S("getrowobject"), rr));
}

// Selection.

t_rowref *jdataview_getselectedrows(t_jdataview *x)
{
    DataViewTarget *v = jdataview_activeview(x);
    return v ? v->getSelection() : nullptr;
}

t_rowref *jdataview_getselectedrowsforview(t_jdataview *x, t_object *pv)
{
    DataViewTarget *v = view_for(x, pv);
    return v ? v->getSelection() : nullptr;
}

long jdataview_selectedrowcount(t_jdataview *x)
{
    DataViewTarget *v = jdataview_activeview(x);
    return v ? v->selectedRowCount() : 0;
}

long jdataview_selectedrowcountforview(t_jdataview *x, t_object *pv)
{
    DataViewTarget *v = view_for(x, pv);
    return v ? v->selectedRowCount() : 0;
}

long jdataview_has_selection(t_jdataview *x)
{
    DataViewTarget *v = jdataview_activeview(x);
    return v && v->hasSelection() ? 1 : 0;
}

void jdataview_selectnone(t_jdataview *x)
{
    if (!x)
        return;
    for (DataViewTarget *v : std::vector<DataViewTarget *>(x->state->views))
        v->deselect();
}

// Selects the row in every view, not just the active one. With exclusive 0 the row is added to
// what is already selected.
void jdataview_selectrow(t_jdataview *x, t_rowref rr, long exclusive)
{
    if (!x)
        return;
    for (DataViewTarget *v : std::vector<DataViewTarget *>(x->state->views))
        select_line(v, x, rr, exclusive != 0);
}

// Updates the views first and tells the client second, so a client that asks for the selection
// from its handler sees the views after the change.
void jdataview_selectcell(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!x)
        return;
    t_jdv_notifyparams p = cell_of(x, colname, rr);
    notify(x, "selectcell", &p);
    send_selected(x, colname, rr);
}

// The named view selects the row exclusively before the general cell message goes to all views. If
// pv matches no view, that first step is skipped and the rest still happens.
void jdataview_selectcellinview(t_jdataview *x, t_object *pv, t_symbol *colname, t_rowref rr)
{
    if (DataViewTarget *v = view_for(x, pv))
        select_line(v, x, rr, true);
    jdataview_selectcell(x, colname, rr);
}

// The first row replaces the selection and the others extend it: three rows give one "selectcell"
// and two "appendselectcell". The client gets a "selected" message for each row.
void jdataview_selectmulti(t_jdataview *x, t_symbol *colname, long count, t_rowref *rra)
{
    if (!x || count <= 0 || !rra)
        return;
    jdataview_selectcell(x, colname, rra[0]);
    for (long i = 1; i < count; ++i) {
        t_jdv_notifyparams p = cell_of(x, colname, rra[i]);
        notify(x, "appendselectcell", &p);
        send_selected(x, colname, rra[i]);
    }
}

// Entry point for a selection made in a view: the client is told first, then the other views
// follow. Calls caused by that following are stopped by the syncing flag.
void jdataview_selected(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!x || x->syncing)
        return;
    send_selected(x, colname, rr);
    sync_views(x);
}

void jdataview_unselected(t_jdataview *x)
{
    if (!x || x->syncing)
        return;
    if (jdataview_client_answers(x, S("unselected")))
        object_method(x->client, S("unselected"));
    sync_views(x);
}

void jdataview_selectedrow(t_jdataview *x, t_rowref rr)
{
    if (!x || x->syncing)
        return;
    if (rr && jdataview_client_answers(x, S("selectedrow")))
        object_method(x->client, S("selectedrow"), rr);
    sync_views(x);
}

// Forwards the click only when client, column and row are all present. The typed call is used
// because the coordinates are passed as doubles, and the cast must match the client's method
// exactly.
void jdataview_doubleclick(t_jdataview *x, t_symbol *colname, t_rowref rr, long cx, long cy, t_rect *cellrect)
{
    if (!x || !x->client || !colname || !rr)
        return;
    using fn = void (*)(t_object *, t_symbol *, t_rowref, t_rect *, double, double);
    // The method is called on the object that object_method_direct_getobject() returns for this
    // message, not on the client pointer directly.
    if (method m = jdataview_client_direct(x, S("doubleclick")))
        fn_cast<fn>(m)(static_cast<t_object *>(object_method_direct_getobject(x->client, S("doubleclick"))),
                       colname, rr, cellrect, static_cast<double>(cx), static_cast<double>(cy));
}

void jdataview_contextualclick(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (jdataview_client_answers(x, S("contextualclick")))
        object_method(x->client, S("contextualclick"), colname, rr);
}

// Sends msg to the client for each row of a null-terminated list. With bycell set it is sent for
// every header column of every row, row by row: 2 rows and 3 columns make 6 calls instead of 2.
void jdataview_applytorows(t_jdataview *x, t_symbol *msg, long bycell, t_rowref *rra)
{
    if (!x || !x->client || !rra || !rra[0] || !msg)
        return;
    for (long i = 0; rra[i]; ++i) {
        if (!bycell) {
            object_method(x->client, msg, rra[i]);
            continue;
        }
        for (long c = 0; c < x->numcolumns; ++c)
            if (t_jcolumn *col = jdataview_headercolumn(x, c))
                object_method(x->client, msg, col->name, rra[i]);
    }
}

// An absent selection is turned away by the null test in jdataview_applytorows(). The array is
// freed only after the last message, since the rows are read from it during the loop.
void jdataview_applytoselectedrows(t_jdataview *x, t_symbol *msg, long bycell)
{
    t_rowref *selection = jdataview_getselectedrows(x);
    jdataview_applytorows(x, msg, bycell, selection);
    sysmem_freeptr(selection);
}

// Display settings.

void jdataview_setheight(t_jdataview *x, long height)
{
    x->rowheight = static_cast<double>(height);
    notify(x, "rowheightchanged");
}

double jdataview_getheight(t_jdataview *x)
{
    return x->rowheight;
}

void jdataview_setcolumnheaderheight(t_jdataview *x, double height)
{
    x->columnheaderheight = height;
    notify(x, "columnheaderheightchanged");
}

double jdataview_getcolumnheaderheight(t_jdataview *x)
{
    return x->columnheaderheight;
}

// Copies the colour, so c may be a local of the caller. Both row colours and the selection colour
// share one message, and a view cannot tell from it which one changed.
void jdataview_setrowcolor1(t_jdataview *x, t_jrgba *c)
{
    x->rowcolor1 = *c;
    notify(x, "rowcolorchanged");
}

void jdataview_getrowcolor1(t_jdataview *x, t_jrgba *c)
{
    *c = x->rowcolor1;
}

void jdataview_setrowcolor2(t_jdataview *x, t_jrgba *c)
{
    x->rowcolor2 = *c;
    notify(x, "rowcolorchanged");
}

void jdataview_getrowcolor2(t_jdataview *x, t_jrgba *c)
{
    *c = x->rowcolor2;
}

void jdataview_setselectcolor(t_jdataview *x, t_jrgba *c)
{
    x->selectcolor = *c;
    notify(x, "rowcolorchanged");
}

void jdataview_getselectcolor(t_jdataview *x, t_jrgba *c)
{
    *c = x->selectcolor;
}

// Also records that a colour was chosen, which separates a deliberate colour from the initial one
// in jdataview_getbordercolor().
void jdataview_setbordercolor(t_jdataview *x, t_jrgba *c)
{
    x->bordercolor = *c;
    x->bordercolorset = 1;
    notify(x, "borderchanged");
}

// Returns 0 and leaves the output untouched until a colour has been set with
// jdataview_setbordercolor(), so callers must check the result before using it.
long jdataview_getbordercolor(t_jdataview *x, t_jrgba *c)
{
    if (!x->bordercolorset)
        return 0;
    *c = x->bordercolor;
    return 1;
}

void jdataview_setborderthickness(t_jdataview *x, long thickness)
{
    x->borderthickness = thickness;
    notify(x, "borderchanged");
}

long jdataview_getborderthickness(t_jdataview *x)
{
    return static_cast<long>(x->borderthickness);
}

// Generates a setter and getter for one flag. The setter stores 0 or 1 whatever it is given, so
// jdataview_setdrawgrid(x, 5) reads back as 1. Without a message name in note, the value is stored
// silently. The field must be a char, since set_flag() takes a reference to one.
#define ZOV_GRID_FLAG(name, field, note)                                                                          \
    void jdataview_set##name(t_jdataview *x, long way)                                                           \
    {                                                                                                            \
        set_flag(x->field, way);                                                                                 \
        if (note)                                                                                                \
            notify(x, static_cast<const char *>(note));                                                          \
    }                                                                                                            \
    long jdataview_get##name(t_jdataview *x)                                                                     \
    {                                                                                                            \
        return x->field;                                                                                         \
    }

// Entries with a message name reach the attached views at once. Those with nullptr send nothing,
// so a caller who wants the change seen right away has to ask for a redraw.
ZOV_GRID_FLAG(canselectmultiple, canselectmultiple, "canselectchanged")
ZOV_GRID_FLAG(cancopy, cancopy, "cancopychanged")
ZOV_GRID_FLAG(canpaste, canpaste, "canpastechanged")
ZOV_GRID_FLAG(keyfocusable, keyfocusable, "keyfocuschanged")
ZOV_GRID_FLAG(headersolidcolor, headersolidcolor, nullptr)
ZOV_GRID_FLAG(drawheadertopline, drawheadertopline, nullptr)
ZOV_GRID_FLAG(drawheaderbottomline, drawheaderbottomline, nullptr)
ZOV_GRID_FLAG(usegradient, usegradient, nullptr)
ZOV_GRID_FLAG(drawgrid, drawgrid, nullptr)
ZOV_GRID_FLAG(paintcellseparator, paintcellseparator, nullptr)
ZOV_GRID_FLAG(customselectcolor, customselectcolor, nullptr)
ZOV_GRID_FLAG(autosizeright, autosizeright, nullptr)
ZOV_GRID_FLAG(autosizebottom, autosizebottom, nullptr)
ZOV_GRID_FLAG(autosizerightcolumn, autosizerightcolumn, nullptr)
ZOV_GRID_FLAG(usesystemfont, usesystemfont, nullptr)
ZOV_GRID_FLAG(overridefocus, overridefocus, nullptr)
ZOV_GRID_FLAG(dragenabled, dragenabled, nullptr)
ZOV_GRID_FLAG(showcolumnheadercaptions, showcolumnheadercaptions, nullptr)

#undef ZOV_GRID_FLAG

void jdataview_setfontname(t_jdataview *x, t_symbol *fontname)
{
    x->fontname = fontname;
    notify(x, "fontnamechanged");
}

t_symbol *jdataview_getfontname(t_jdataview *x)
{
    return x->fontname;
}

void jdataview_setfontsize(t_jdataview *x, double fsize)
{
    x->fontsize = fsize;
    notify(x, "fontsizechanged");
}

double jdataview_getfontsize(t_jdataview *x)
{
    return x->fontsize;
}

// Stores the colour without a notification, unlike the row colours. The same goes for the row
// insets below.
void jdataview_setheadertextcolor(t_jdataview *x, t_jrgba *c)
{
    x->headertextcolor = *c;
}

void jdataview_getheadertextcolor(t_jdataview *x, t_jrgba *c)
{
    *c = x->headertextcolor;
}

void jdataview_getheaderbgcolor(t_jdataview *x, t_jrgba *c)
{
    *c = x->headerbgcolor;
}

void jdataview_setrowinset(t_jdataview *x, long top, long bottom)
{
    x->rowinsettop = top;
    x->rowinsetbottom = bottom;
}

// Either output may be null if the caller wants only one of the values.
void jdataview_getrowinset(t_jdataview *x, long *top, long *bottom)
{
    if (top)
        *top = static_cast<long>(x->rowinsettop);
    if (bottom)
        *bottom = static_cast<long>(x->rowinsetbottom);
}

// Only stores the flag; jdataview_attachview() passes it on when a view attaches, so it has to be
// set before that to take effect.
void jdataview_setusecharheightfont(t_jdataview *x, long way)
{
    set_flag(x->usecharheight, way);
}

long jdataview_getinset(t_jdataview *x)
{
    return static_cast<long>(x->inset);
}

long jdataview_getenabledeletekey(t_jdataview *x)
{
    return x->enabledeletekey;
}

void jdataview_setcolumnheadercluemsg(t_jdataview *x, t_symbol *msg)
{
    x->columnheadercluemsg = msg;
}

// Keeps just the pointer, as do the return key setters below. The column must outlive its use here
// or be replaced first.
void jdataview_setsearchcolumn(t_jdataview *x, t_jcolumn *col)
{
    x->searchcolumn = col;
}

void jdataview_setreturnkeycolumn(t_jdataview *x, t_jcolumn *col)
{
    x->returnkeycolumn = col;
}

t_jcolumn *jdataview_getreturnkeycolumn(t_jdataview *x)
{
    return x->returnkeycolumn;
}

void jdataview_setreturnkeymessage(t_jdataview *x, t_symbol *msg)
{
    x->returnkeymsg = msg;
}

// Scrolling and sizing.

void jdataview_setscrollvisible(t_jdataview *x, long vbar, long hbar)
{
    set_flag(x->vscroll, vbar);
    set_flag(x->hscroll, hbar);
    x->scrollvisset = 1;
    for (DataViewTarget *v : x->state->views)
        v->setScrollVisible(x->vscroll, x->hscroll);
}

// Reads from the first view only and returns 0 on success. On -1 the four outputs are left as they
// were; on success all of them are written, so none may be null.
static long get_scroll(t_jdataview *x, bool vertical, double *min, double *max, double *start, double *size)
{
    DataViewTarget *v = jdataview_firstview(x);
    double values[4];
    if (!v || !v->getScrollValues(vertical, values))
        return -1;
    *min = values[0];
    *max = values[1];
    *start = values[2];
    *size = values[3];
    return 0;
}

long jdataview_gethorizscrollvalues(t_jdataview *x, double *min, double *max, double *start, double *size)
{
    return get_scroll(x, false, min, max, start, size);
}

long jdataview_getvertscrollvalues(t_jdataview *x, double *min, double *max, double *start, double *size)
{
    return get_scroll(x, true, min, max, start, size);
}

// Sets the position in every view, while the matching getter reads only the first.
void jdataview_sethorizscrollvalues(t_jdataview *x, double start, double size)
{
    for (DataViewTarget *v : x->state->views)
        v->setScrollValues(false, start, size);
}

void jdataview_setvertscrollvalues(t_jdataview *x, double start, double size)
{
    for (DataViewTarget *v : x->state->views)
        v->setScrollValues(true, start, size);
}

// Resolves the cell once and uses the same position for all views. The last argument is true only
// when the grid has more than one column.
void jdataview_forcecellvisible(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!x)
        return;
    t_jdv_notifyparams p = cell_of(x, colname, rr);
    for (DataViewTarget *v : x->state->views)
        v->forceCellVisible(p.section, p.row, p.column, x->numcolumns > 1);
}

// Passes the row reference itself as the message data, not a position record as the cell messages
// do.
void jdataview_showrow(t_jdataview *x, t_rowref rr)
{
    notify(x, "showrow", rr);
}

// Works out the grid's size when its container changes. Returns 0 if neither autosize flag is set,
// so the caller can leave the size alone.
long jdataview_containersize(t_jdataview *x, t_object *box, double *width, double *height, double newwidth,
                             double newheight)
{
    if (!x || (!x->autosizeright && !x->autosizebottom))
        return 0;
    using fn = long (*)(t_object *, double *, double *, long, long, double, double);
    // A box with its own method decides the size. The method is looked up in two steps, and if
    // either finds nothing the plain copy below is used.
    if (box)
        if (my_object_getmethod(box, S("containersizechange")))
            if (method m = object_method_direct_getmethod(box, S("containersizechange")))
            return fn_cast<fn>(m)(box, width, height, x->autosizeright, x->autosizebottom, newwidth, newheight);
    // Only the dimension with its flag set is written; the other output keeps the caller's value.
    if (x->autosizeright && width)
        *width = newwidth;
    if (x->autosizebottom && height)
        *height = newheight;
    return 1;
}

// Stretches the box to the container's right and bottom edges while its origin stays put. A box at
// 20, 10 in a container of 500 by 300 becomes 480 by 290, since the origin is subtracted. A
// dimension without its flag keeps its present size.
long jdataview_containersizechange(t_object *box, double *width, double *height, long widthflag, long heightflag,
                                   double newwidth, double newheight)
{
    t_rect r{};
    object_attr_get_rect(box, S("patching_rect"), &r);
    double w = r.width;
    double h = r.height;
    if (widthflag)
        w = newwidth - r.x;
    if (heightflag)
        h = newheight - r.y;
    if (widthflag && width)
        *width = w;
    if (heightflag && height)
        *height = h;
    // The rectangle is written back even when an output pointer is null, so the box itself is
    // resized whatever the caller wants returned.
    r.width = w;
    r.height = h;
    object_attr_set_rect(box, S("patching_rect"), &r);
    return 1;
}

// Redraw.

void jdataview_redrawcell(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!x)
        return;
    if (colname && rr && colname != S("")) {
        t_jsection *section = nullptr;
        jdataview_row2id(x, rr, &section);
        if (section && !section->open)
            return;
    }
    qelem_set(x->redraw);
}

// Unlike a cell redraw, each call defers its own message, so requests for several rows are not
// merged. A null row asks for the queued full refresh instead.
void jdataview_redrawrow(t_jdataview *x, t_rowref rr)
{
    if (!x)
        return;
    if (!rr) {
        qelem_set(x->redraw);
        return;
    }
    t_jdv_notifyparams p{};
    p.column = -1;
    p.row = jdataview_row2id(x, rr, &p.section);
    defer_change(x, "rowchanged", p);
}

// An empty or null name means all columns and uses the queued refresh. Otherwise row -1 stands for
// every row of the column, and a column id of -1 makes deferred_change() refresh everything.
void jdataview_redrawcolumn(t_jdataview *x, t_symbol *colname)
{
    if (!x)
        return;
    if (!colname || colname == S("")) {
        qelem_set(x->redraw);
        return;
    }
    t_jdv_notifyparams p{};
    p.column = jdataview_colname2id(x, colname);
    p.row = -1;
    p.section = jdataview_firstsection(x);
    defer_change(x, "columnchanged", p);
}

// The new state travels in the data field of the record. Both messages go out at once, the state
// first, so that the repaint for the row already finds it applied.
void jdataview_enablerow(t_jdataview *x, t_rowref rr, long enable)
{
    if (!x)
        return;
    t_jdv_notifyparams p = cell_of(x, nullptr, rr, enable);
    notify(x, "rowenabled", &p);
    notify(x, "rowchanged", &p);
}

// An unknown column is ignored, whereas cell_of() alone would turn it into -1. The refresh that
// follows covers all cells.
void jdataview_enablecell(t_jdataview *x, t_symbol *colname, t_rowref rr, long enable)
{
    if (!x || !jdataview_getnamedcolumn(x, colname))
        return;
    t_jdv_notifyparams p = cell_of(x, colname, rr, enable);
    notify(x, "cellenabled", &p);
    notify(x, "cellschanged");
}

// Opens the editor after a delay, by way of editcell_due() and editcell_main(). The position is
// worked out now, so the indexes describe the rows as they stand at this call.
void jdataview_editcell(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!x)
        return;
    t_jdv_notifyparams p = cell_of(x, colname, rr);
    t_atom av[3];
    atom_setlong(av, p.column);
    atom_setlong(av + 1, p.row);
    atom_setobj(av + 2, p.section);
    schedule_delay(x, fn_cast<method>(editcell_due), 300, nullptr, 3, av);
}

// Focus, modal state and painting hooks.

void jdataview_focusgained(t_jdataview *x, t_object *pv)
{
    if (x && x->client)
        object_method(x->client, S("focusgained"), pv);
}

void jdataview_focuslost(t_jdataview *x, t_object *pv)
{
    if (x && x->client)
        object_method(x->client, S("focuslost"), pv);
}

// Sets an attribute on the client instead of sending a message, with way reduced to 0 or 1.
void jdataview_entermodalstate(t_jdataview *x, long way)
{
    if (x && x->client)
        object_attr_setlong(x->client, S("modal"), way ? 1 : 0);
}

void *jdataview_getdragreceiver(t_jdataview *x)
{
    return x && x->client ? object_method(x->client, S("dragreceiver")) : nullptr;
}

// The client's answer comes back in a pointer-sized value and is read as a number; anything but
// zero counts as yes. Without a client the answer is 0.
long jdataview_getpaintoverchildren(t_jdataview *x)
{
    if (!x || !x->client)
        return 0;
    return reinterpret_cast<t_atom_long>(object_method(x->client, S("haspaintoverchildren"))) != 0;
}

void jdataview_paintoverchildren(t_jdataview *x, t_object *g)
{
    if (x && x->client)
        object_method(x->client, S("performpaintoverchildren"), g);
}

void jdataview_setfontmenurow(t_jdataview *x, t_rowref rr)
{
    if (x && x->client)
        object_method(x->client, S("fontmenu_row"), rr);
}

// Cell text calls act on the first view, whichever view is active. With no view the answer is 0.
long jdataview_iscelltextselected(t_jdataview *x, char justfocused)
{
    DataViewTarget *v = jdataview_firstview(x);
    return v ? v->enableCellTextMenu(justfocused) : 0;
}

void jdataview_cellcut(t_jdataview *x)
{
    if (DataViewTarget *v = jdataview_firstview(x))
        v->cellCut();
}

void jdataview_cellcopy(t_jdataview *x)
{
    if (DataViewTarget *v = jdataview_firstview(x))
        v->cellCopy();
}

// Unlike cut and copy, which use the first view alone, paste is offered to every view.
void jdataview_cellpaste(t_jdataview *x)
{
    if (!x)
        return;
    for (DataViewTarget *v : x->state->views)
        v->cellPaste();
}

}
