// The Mappings window of a top-level patcher's mapping store: a locked
// patcher holding a tab box (MIDI, Keyboard), a separator line and a
// "parameter_map_windata" box whose grid shows the mappings of one source
// type. Edits go back to the store, which tells the window to refill.
#include "parameters/window/gui/param_window_common.h"
#include "parameters/window/param_map_cells.h"
#include "ui/editing/editing_services.h"
#include "ui/inspector/gui/tables/table_window.h"
#include "ui/sidebars/sidebar_patcher.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter_map.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace cells = param_map_cells;

// The grid box. The window sets owner once the box exists, and windata_setvalue ignores edits
// until then. The records shown in dv belong to the window's rows list, not to the box.
struct t_parameter_map_windata {
    t_jbox box;
    t_jdataview *dv;
    t_jrgba brgba, frgba, selectcolor;
    double rowheight;
    t_object *owner;
    // Raised while windata_setvalue is calling the store, so an edit that arrives in the middle of
    // another is dropped.
    char busy;
};

// Ties one mapped patcher to the patcher that shows its mappings. The window outlives its own
// patcher: window_notify clears the pointers when that is freed, and window_makepatcherview can
// build it again.
struct t_parameter_map_window {
    t_object ob;
    t_object *mapped;  // the patcher whose mappings are shown
    t_object *patcher; // the window's own patcher
    t_object *view;
    t_object *gridbox;
    t_object *tab;
    t_object *line;
    // The source type on show, such as midi or key; null or an empty name leaves the grid empty.
    t_symbol *filter;
    // Copies of the records last sent (the list frees them): the store frees
    // a record at once, and tells the window to refill only later.
    t_linklist *rows;
};

namespace {

t_class *s_window_class = nullptr;
t_class *s_grid_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A row reference is the pointer to the record itself, one of the copies in the window's rows
// list, so it holds only as long as that list.
auto *record_of(t_rowref rr)
{
    return static_cast<t_parameter_mapinfo *>(rr);
}

t_parameter_map_windata *grid_box(t_parameter_map_window *x)
{
    return reinterpret_cast<t_parameter_map_windata *>(x->gridbox);
}

t_parameter_map_window *window_of(t_parameter_map_windata *x)
{
    return reinterpret_cast<t_parameter_map_window *>(x->owner);
}

t_jdataview *grid_of(t_parameter_map_window *x)
{
    return x->gridbox ? grid_box(x)->dv : nullptr;
}

// name does double duty: it names the grid column and is the key the cells functions use to pick a
// record's field.
struct column_row {
    const char *name;
    const char *header;
    long width;
    bool numeric;
    bool hideable;
    bool shown;
};

// Read in order by windata_new, so this is the order on screen, and dragging is switched off
// there. The type column starts hidden: the grid lists one source type at a time.
const column_row k_columns[] = {
    {"active", "On", 30, false, false, true},
    {"type", "Type", 40, false, true, false},
    {"source", "Source", 60, false, false, true},
    {"parameter", "Parameter", 60, false, false, true},
    {"min", "Min.", 50, true, false, true},
    {"zez", "Max.", 50, true, false, true},
    {"exponent", "Exponent", 50, true, true, true},
    {"steps", "Steps", 40, true, true, true},
    {"relative", "Relative Mode", 70, true, true, true},
    {"trigger", "Trigger Mode", 70, true, true, true},
    {"pickup", "Pickup Mode", 70, true, true, true},
};

// Selecting a row later: the edit may have replaced the row's record, so
// the row is found again by source and target.

struct reselect_task {
    t_parameter_mapinfo *copy;
    t_symbol *column;
};

// Looks through the first section for a row with the same source type, source and target, and
// selects the cell in it. If none matches, the selection is left alone. The copy and the task are
// freed either way, as nothing else holds them.
void reselect_fn(t_parameter_map_windata *x, t_symbol *, short, t_atom *argv)
{
    auto *task = static_cast<reselect_task *>(atom_getobj(argv));
    t_parameter_mapinfo *want = task->copy;
    if (t_jdataview *dv = x->dv) {
        long n = 0;
        t_rowref *rows = jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n);
        for (long i = 0; rows && i < n; ++i) {
            const t_parameter_mapinfo *r = record_of(rows[i]);
            if (r && r->srctype == want->srctype && r->srcname == want->srcname && r->dstname == want->dstname) {
                jdataview_selectcell(dv, task->column, rows[i]);
                break;
            }
        }
        sysmem_freeptr(rows);
    }
    sysmem_freeptr(want);
    delete task;
}

// Takes a full copy of the record since the original may be freed before the deferred call runs.
// Deferring also gives the store's later refill a chance to happen first, so that the search runs
// over the new rows.
void parameter_map_windata_reselectrow(t_parameter_map_windata *x, t_symbol *column, const t_parameter_mapinfo *r)
{
    auto *copy = static_cast<t_parameter_mapinfo *>(sysmem_newptr(sizeof(t_parameter_mapinfo)));
    if (!copy)
        return;
    *copy = *r;
    t_atom a;
    atom_setobj(&a, new reselect_task{copy, column});
    defer_low(x, fn_cast<method>(reselect_fn), nullptr, 1, &a);
}

// The grid box.

void *windata_new(t_symbol *, long argc, t_atom *argv)
{
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = static_cast<t_parameter_map_windata *>(zov_uiboxes::box_alloc(s_grid_class, 71, argc, argv));
    if (!x)
        return nullptr;
    // The defaults go in before attr_dictionary_process, because set afterwards they would
    // overwrite what it read: a given @rowheight or @selectcolor must win.
    x->dv = nullptr;
    x->brgba = {1, 1, 1, 1};
    x->frgba = {0.95, 0.95, 0.95, 1};
    x->selectcolor = {0.57, 0.54, 0.31, 1};
    x->rowheight = 18;
    x->owner = nullptr;
    x->busy = 0;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    t_jdataview *dv = param_window_gui::new_grid(x);
    x->dv = dv;
    if (dv) {
        jdataview_setcanselectmultiple(dv, 1);
        for (const column_row &k : k_columns) {
            t_jcolumn *col = jdataview_addcolumn(dv, S(k.name), nullptr, 1);
            if (!col)
                continue;
            jcolumn_setlabel(col, S(k.header));
            // The message names set on the column must match those parameter_map_window_initclass
            // registers on the box class, or the grid's questions and edits find no method.
            jcolumn_setrowcomponentmsg(col, S("map_rowcomponent"));
            jcolumn_setvaluemsg(col, S("map_setvalue"), nullptr, nullptr);
            jcolumn_setcelltextcolormsg(col, S("getcelltextcolor"));
            jcolumn_setwidth(col, k.width);
            jcolumn_setnumeric(col, k.numeric);
            jcolumn_sethideable(col, k.hideable);
            jcolumn_setvisible(col, k.shown);
            jcolumn_setsortable(col, 1);
            jcolumn_setdraggable(col, 0);
        }
    }
    jbox_ready(&x->box);
    return x;
}

// Detaching first keeps the grid's own free message from coming back to windata_notify while the
// box is being taken down.
void windata_free(t_parameter_map_windata *x)
{
    if (x->dv) {
        object_detach_byptr(x, x->dv);
        object_free(x->dv);
        x->dv = nullptr;
    }
    jbox_free(&x->box);
}

void windata_getcelltext(t_parameter_map_windata *, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    if (text && maxlen > 0 && col)
        std::snprintf(text, static_cast<size_t>(maxlen), "%s", cells::cell_text(record_of(rr), col->s_name).c_str());
}

void windata_getcellvalue(t_parameter_map_windata *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    if (!argc || !argv || *argc < 1 || !col)
        return;
    argv[0] = cells::cell_value(record_of(rr), col->s_name);
    *argc = 1;
}

// argc is the room on entry and the number of labels on return. Three labels with room for two
// give two, a null argv gives none, and so does a column without mode labels.
void windata_getcellmenu(t_parameter_map_windata *, t_symbol *col, t_rowref, long *argc, t_atom *argv,
                         char **enabled, long *)
{
    if (!argc || !col)
        return;
    const std::vector<const char *> &items = cells::mode_labels(col->s_name);
    const long room = argv ? *argc : 0;
    const long n = static_cast<long>(items.size()) < room ? static_cast<long>(items.size()) : room;
    for (long i = 0; i < n; ++i)
        atom_setsym(argv + i, S(items[static_cast<size_t>(i)]));
    *argc = n;
    // The caller frees the flags.
    if (enabled && n > 0 && (*enabled = static_cast<char *>(sysmem_newptr(n))))
        std::memset(*enabled, 1, static_cast<size_t>(n));
}

long windata_getcelleditable(t_parameter_map_windata *, t_symbol *col, t_rowref rr)
{
    return col && cells::editable(record_of(rr), col->s_name) ? 1 : 0;
}

void windata_getcelltextcolor(t_parameter_map_windata *, t_symbol *col, t_rowref rr, t_jrgba *c)
{
    if (c && col && cells::disabled(record_of(rr), col->s_name))
        jcolor_getcolor(S("inspector_disabled_text"), c, nullptr);
}

void *windata_getrowobject(t_parameter_map_windata *, t_rowref rr)
{
    return rr;
}

// Chooses the control for a column: a checkbox for active, a menu with option 1 where mode_labels
// has entries, and a text editor for the rest. The same labels then fill the menu in
// windata_getcellmenu.
void windata_rowcomponent(t_parameter_map_windata *, t_symbol *col, t_rowref, long *kind, long *options, t_symbol **)
{
    long k = JCOLUMN_COMPONENT_TEXTEDITOR, o = 0;
    if (col == S("active"))
        k = JCOLUMN_COMPONENT_CHECKBOX;
    else if (col && !cells::mode_labels(col->s_name).empty())
        k = JCOLUMN_COMPONENT_MENU, o = 1;
    if (kind)
        *kind = k;
    if (options)
        *options = o;
}

// Carries an edit to the store. cells::edited works out which kind of change it is and hands back
// a new name, an on state or a changed copy of the record. On success the row is selected again
// later, since the refill that follows replaces the rows.
void windata_setvalue(t_parameter_map_windata *x, t_symbol *col, t_rowref rr, long argc, t_atom *argv)
{
    t_parameter_mapinfo *r = record_of(rr);
    t_parameter_map_window *w = window_of(x);
    if (!r || x->busy || !col || !w || !w->mapped)
        return;
    t_parameter_mapinfo copy{};
    t_symbol *name = nullptr;
    long on = 0;
    const cells::edit_kind kind = cells::edited(r, col->s_name, argc, argv, &copy, &name, &on);
    if (kind == cells::edit_kind::none)
        return;
    x->busy = 1;
    switch (kind) {
    case cells::edit_kind::source:
    case cells::edit_kind::target: {
        t_parameter_mapinfo *result = nullptr;
        // A nonzero result means the store refused the change, so the cell is drawn again from the
        // record as it stands.
        if (parameter_map_updatesrcdst(w->mapped, r, name, kind == cells::edit_kind::target, &result) != 0) {
            if (x->dv)
                jdataview_redrawcell(x->dv, col, rr);
        } else if (result) {
            parameter_map_windata_reselectrow(x, col, result);
        }
        break;
    }
    case cells::edit_kind::active:
        parameter_map_active(w->mapped, r, on);
        parameter_map_windata_reselectrow(x, col, r);
        break;
    default:
        if (parameter_map_updatemap(w->mapped, r, &copy) == 0)
            parameter_map_windata_reselectrow(x, col, &copy);
        break;
    }
    x->busy = 0;
}

// Passes the target's name on through the box's notification; window_notify uses it to set the
// parameter for learning. A null row sends null data, which window_notify ignores.
void windata_selectedrow(t_parameter_map_windata *x, t_rowref rr)
{
    const t_parameter_mapinfo *r = record_of(rr);
    object_notify(x, S("selectedrow"), r ? r->dstname : nullptr);
}

void windata_unselected(t_parameter_map_windata *x)
{
    object_notify(x, S("unselected"), nullptr);
}

void *windata_notify(t_parameter_map_windata *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free && sender && sender == x->dv) {
        object_detach_byptr(x, sender);
        return nullptr;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

// The window.

void attach(t_parameter_map_window *x, t_object *o)
{
    if (o)
        object_attach_byptr_register(&x->ob, o, _sym_nobox);
}

void detach(t_parameter_map_window *x, t_object *o)
{
    if (o)
        object_detach_byptr(&x->ob, o);
}

// Makes the window's patcher and grid box; the tab and line are left to window_makepatcherview,
// which knows the view's width. Without a mapped patcher nothing is made.
void parameter_map_window_make(t_parameter_map_window *x)
{
    if (!x->mapped)
        return;
    t_symbol *name = object_attr_getsym(x->mapped, S("name"));
    char title[256];
    std::snprintf(title, sizeof title, "%s", str_tr("Mappings in %s"));
    char filled[257];
    std::snprintf(filled, sizeof filled, title, name ? name->s_name : "");
    t_jrgba bg{1, 1, 1, 1};
    jcolor_getcolor(S("inspector_background"), &bg, nullptr);
    char text[512];
    std::snprintf(text, sizeof text,
                  "@defrect 600. 100. 600. 600. @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
                  "@toolbarid %s",
                  mayquote(filled), bg.red, bg.green, bg.blue, bg.alpha, mayquote("mappings"));
    x->patcher = param_window_gui::make_patcher(text);
    if (!x->patcher)
        return;
    jcolor_linkcolor(x->patcher, S("inspector_background"), S("locked_bgcolor"));
    attach(x, x->patcher);
    // The grid leaves the top 30 units to the tab: 30 plus 570 makes the 600 of the patcher.
    x->gridbox = newobject_sprintf(x->patcher,
                                   "@zovclass parameter_map_windata @patching_rect 0. 30. 600. 570. @fontname Arial "
                                   "@fontsize 12 @rowheight 18 @selectcolor 0.57 0.54 0.31 1");
    if (x->gridbox) {
        attach(x, x->gridbox);
        grid_box(x)->owner = &x->ob;
    }
    char translated[256];
    sprintf_tr(translated, "mappings");
    object_attr_setsym(x->patcher, S("title"), S(translated));
}

// Shows the records of list whose source type is the filter: with three midi and two key records
// and the filter key, two rows appear. The grid is cleared first, so no filter means an empty
// grid. The rows point into list, which must therefore live as long as they are shown.
void fill(t_parameter_map_window *x, t_linklist *list)
{
    t_jdataview *dv = grid_of(x);
    if (!dv)
        return;
    jdataview_clear(dv);
    if (!x->filter || !x->filter->s_name[0])
        return;
    const t_atom_long n = list ? linklist_getsize(list) : 0;
    for (t_atom_long i = 0; i < n; ++i) {
        auto *r = static_cast<t_parameter_mapinfo *>(linklist_getindex(list, static_cast<long>(i)));
        if (r && r->srctype == x->filter)
            jdataview_addrow(dv, r);
    }
}

// What the window shows of a record; the runtime pickup state is the
// events' and stays out.
t_parameter_mapinfo *copy_of(const t_parameter_mapinfo *r)
{
    // Cleared memory, so a field that isn't copied below is zero in the copy.
    auto *c = static_cast<t_parameter_mapinfo *>(sysmem_newptrclear(sizeof(t_parameter_mapinfo)));
    if (!c)
        return nullptr;
    c->patcher = r->patcher;
    c->srctype = r->srctype;
    c->srcname = r->srcname;
    c->dstname = r->dstname;
    c->min = r->min;
    c->zez = r->zez;
    c->scale = r->scale;
    c->steps = r->steps;
    c->flags = r->flags;
    c->active = r->active;
    c->relative = r->relative;
    c->trigger = r->trigger;
    c->pickup = r->pickup;
    return c;
}

// Takes copies of the store's records, shows them and then drops the previous copies. A null list
// gives an empty one and so an empty grid; if no list can be made, the old rows stay.
void window_addsomerows(t_parameter_map_window *x, t_linklist *list)
{
    // The window's own list is shown again without copying, because the last step would free the
    // very list the caller passed.
    if (list == x->rows) {
        fill(x, list);
        return;
    }
    t_linklist *copies = linklist_new();
    if (!copies)
        return;
    // Makes the list release its items as plain memory, which matches the sysmem_newptrclear in
    // copy_of.
    linklist_flags(copies, CONTAINER_FLAG_MEMORY);
    const t_atom_long n = list ? linklist_getsize(list) : 0;
    for (t_atom_long i = 0; i < n; ++i)
        if (auto *r = static_cast<t_parameter_mapinfo *>(linklist_getindex(list, static_cast<long>(i))))
            if (t_parameter_mapinfo *c = copy_of(r))
                linklist_append(copies, c);
    // The grid lets go of the old copies before they are freed.
    fill(x, copies);
    if (x->rows)
        object_free(x->rows);
    x->rows = copies;
}

// The grid is emptied before the records go, since its rows point at them.
void window_clear(t_parameter_map_window *x)
{
    if (t_jdataview *dv = grid_of(x))
        jdataview_clear(dv);
    if (x->rows) {
        object_free(x->rows);
        x->rows = nullptr;
    }
}

// Turns a source type into the label of its tab; tab_changed goes the other way. The labels must
// be those given to the tab in window_makepatcherview.
t_symbol *tab_name(t_symbol *srctype)
{
    if (srctype == S("midi"))
        return S("MIDI");
    if (srctype == S("key"))
        return S("Keyboard");
    return srctype;
}

// The filter is stored even when there is no tab yet, and window_makepatcherview calls again once
// the tab exists. The grid isn't refilled here: tab_changed does that when the tab reports a new
// activetab.
void parameter_map_window_updatefilter(t_parameter_map_window *x, t_symbol *srctype)
{
    x->filter = srctype;
    if (!x->tab || !srctype)
        return;
    t_symbol *name = tab_name(srctype);
    if (object_attr_getsym(x->tab, S("activetabname")) != name)
        object_method(x->tab, _sym_symbol, name);
}

// The tab takes the top 30 units, the line lies across its lower edge from 29 to 31, and the grid
// gets the rest. A height of 400 leaves the grid 370; a height of 20 gives 0 and not -10.
void parameter_map_window_resized(t_parameter_map_window *x, double w, double h)
{
    t_rect grid{0, 30, w, h - 30 > 0 ? h - 30 : 0}, line{0, 29, w, 2}, tab{0, 0, w, 30};
    if (x->gridbox)
        jbox_set_patching_rect(x->gridbox, &grid);
    if (x->line)
        jbox_set_patching_rect(x->line, &line);
    if (x->tab)
        jbox_set_patching_rect(x->tab, &tab);
}

// The member is cleared and detached before the free, so window_notify isn't told about a part the
// window is dropping itself.
void free_part(t_parameter_map_window *x, t_object *&part)
{
    if (t_object *o = part) {
        part = nullptr;
        detach(x, o);
        object_free(o);
    }
}

// Gives the window a view in place of the one it has, and returns it or null. The patcher and grid
// box are kept from earlier, while tab and line are rebuilt. A zero flag selects the toolbar
// without a title and a window without a menu.
t_object *window_makepatcherview(t_parameter_map_window *x, long flag)
{
    // The tab and line are made anew at the new view's width.
    free_part(x, x->tab);
    free_part(x, x->line);
    if (!x->patcher)
        parameter_map_window_make(x);
    if (!x->patcher) {
        free_part(x, x->view);
        return nullptr;
    }
    if (!flag)
        object_attr_setsym(x->patcher, S("toolbarid"), S("mappings_notitle"));
    t_object *view = sidebar_view_replace(&x->ob, x->view, x->patcher, flag != 0);
    if (!view)
        return nullptr;
    // Made here rather than by showing the patcher, the view's window never
    // sees the words the patcher keeps for its first showing.
    if (!flag)
        param_window_gui::window_without_menu(view);
    t_rect r{0, 0, 600, 600};
    object_method(view, _sym_getvisiblecanvasrect, &r);
    x->line = newobject_sprintf(x->patcher, "@zovclass dova.line @patching_rect 0. %.2f %.2f 2. @linecolor 0.5 0.5 0.5 1.0",
                                29., r.width);
    attach(x, x->line);
    std::string tabs = std::string(mayquote("MIDI")) + " " + mayquote("Keyboard");
    char rect[96];
    std::snprintf(rect, sizeof rect, "0. 0. %.2f 30.", r.width);
    std::string text = std::string("@zovclass tab @patching_rect ") + rect + " @fontsize 11.6 @fontname " +
                       mayquote(systemfontname()) + " @fontface 1 @tabs " + tabs +
                       " @mode 1 @valign 1 @segmented 1 @colorselectedtext 1 @annotation_name " +
                       mayquote(str_tr("View Selector")) + " @annotation " +
                       mayquote(str_tr("Use this tab to filter the mappings you are viewing"));
    // The text goes in as an argument, not as the format, since translated words may hold a
    // percent sign.
    x->tab = newobject_sprintf(x->patcher, "%s", text.c_str());
    if (x->tab) {
        jcolor_linkcolor(x->tab, S("toolbar_enabled_off"), S("tabcolor"));
        jcolor_linkcolor(x->tab, S("inspector_tab"), S("htabcolor"));
        attach(x, x->tab);
    }
    // The new tab must be told the current filter, or it could show a label that doesn't match the
    // rows.
    parameter_map_window_updatefilter(x, x->filter);
    return view;
}

void *parameter_map_window_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_parameter_map_window *>(object_alloc(s_window_class));
    if (!x)
        return nullptr;
    x->mapped = argc > 0 && atom_gettype(argv) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    x->patcher = x->view = x->gridbox = x->tab = x->line = nullptr;
    x->rows = nullptr;
    x->filter = S("midi");
    t_symbol *mapping = nullptr;
    // Picks the first tab. If mapping is switched on, its source type wins. Otherwise midi stands
    // unless there are no midi mappings and at least one key mapping: 0 and 4 give key, 0 and 0
    // stay with midi.
    if (x->mapped && parameter_map_ismapping(x->mapped, &mapping) && mapping)
        x->filter = mapping;
    else if (x->mapped && parameter_map_mapcount_forsource(x->mapped, S("midi")) == 0 &&
             parameter_map_mapcount_forsource(x->mapped, S("key")) > 0)
        x->filter = S("key");
    parameter_map_window_make(x);
    attach(x, x->mapped);
    return x;
}

// Detaches from a part before freeing it, so its free message doesn't come back to a window that
// is going away. The grid box, tab and line are just forgotten here, as they go with the patcher.
void parameter_map_window_free(t_parameter_map_window *x)
{
    for (t_object *part : {x->gridbox, x->tab, x->line, x->mapped})
        detach(x, part);
    x->gridbox = x->tab = x->line = nullptr;
    if (x->view && object_attr_getobj(x->view, S("owner")) == &x->ob)
        object_attr_setobj(x->view, S("owner"), nullptr);
    detach(x, x->view);
    x->view = nullptr;
    if (t_object *p = x->patcher) {
        x->patcher = nullptr;
        detach(x, p);
        object_free(p);
    }
    // Comes after the patcher, because the grid inside it still points at these copies.
    if (x->rows)
        object_free(x->rows);
    x->rows = nullptr;
}

t_symbol *attr_name(void *data)
{
    return data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
}

// Tab 0 is midi and tab 1 key, in the order of the labels given to @tabs. The grid is refilled
// from the copies already held, without asking the store. If mapping is switched on, it moves to
// the newly chosen source type.
void tab_changed(t_parameter_map_window *x)
{
    const t_atom_long index = object_attr_getlong(x->tab, S("activetab"));
    x->filter = index == 0 ? S("midi") : index == 1 ? S("key") : object_attr_getsym(x->tab, S("activetabname"));
    fill(x, x->rows);
    if (x->mapped && parameter_map_ismapping(x->mapped, nullptr))
        parameter_map_mappingenabled(x->mapped, x->filter, 1);
}

void *window_notify(t_parameter_map_window *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Handled ahead of the sender test, so it also works when no sender is given.
    if (msg == S("updatefilter")) {
        parameter_map_window_updatefilter(x, static_cast<t_symbol *>(data));
        return nullptr;
    }
    if (!sender)
        return nullptr;
    auto *from = static_cast<t_object *>(sender);
    if (msg == _sym_free) {
        for (t_object **part : {&x->mapped, &x->patcher, &x->view, &x->gridbox, &x->tab, &x->line})
            if (*part == from) {
                detach(x, from);
                *part = nullptr;
            }
        // With the patcher gone its boxes and view can't be used, so their pointers are dropped
        // too. The window stays alive and can make a new patcher.
        if (!x->patcher)
            x->gridbox = x->tab = x->line = x->view = nullptr;
        return nullptr;
    }
    if (msg == S("selectedrow") && from == x->gridbox) {
        // Selecting a row makes its target the parameter to learn for; a null name is skipped.
        if (data && x->mapped)
            parameter_map_setlearning_forparameter(x->mapped, static_cast<t_symbol *>(data));
    } else if (msg == S("updatewindow")) {
        object_method(from, S("updatewindow"), x);
    } else if (msg == _sym_attr_modified && from == x->view && attr_name(data) == S("rect")) {
        t_rect r{};
        if (patcherview_get_rect(x->view, &r) == 0)
            parameter_map_window_resized(x, r.width, r.height);
    } else if (msg == _sym_attr_modified && from == x->tab && attr_name(data) == S("activetab")) {
        tab_changed(x);
    }
    return nullptr;
}

// Commands.

t_object *controller_of(t_parameter_map_window *x)
{
    return x->mapped ? jpatcher_get_controller(x->mapped) : nullptr;
}

long always(t_parameter_map_window *, t_symbol *)
{
    return 1;
}

// Collects the selected records in a list and hands it to the store. The list holds references, so
// freeing it leaves the records alone.
long removemap(t_parameter_map_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_jdataview *dv = grid_of(x);
    const long n = dv ? jdataview_selectedrowcount(dv) : 0;
    if (!x->mapped || n <= 0)
        return 0;
    t_rowref *rows = jdataview_getselectedrows(dv);
    t_linklist *list = linklist_new();
    // Without a list nothing is deleted: passing null instead would remove all mappings, as
    // removeallmaps does.
    if (list) {
        linklist_flags(list, CONTAINER_FLAG_REF);
        for (long i = 0; rows && i < n; ++i)
            linklist_append(list, rows[i]);
        parameter_map_deletemaps(x->mapped, &list->l_ob);
        object_free(list);
    }
    sysmem_freeptr(rows);
    return 0;
}

long removeallmaps(t_parameter_map_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (x->mapped)
        parameter_map_deletemaps(x->mapped, nullptr);
    return 0;
}

// The command's label and the step's name, as the Edit menu shows them.
void parameter_map_window_setundotext(t_symbol *cmd, const char *step)
{
    // Falls back to the command's own name when it has no label. A label Undo with the step Paste
    // gives Undo Paste; without a step it is just Undo.
    t_symbol *label = zov_editing::editing_services_get().command_label(cmd);
    char text[256];
    if (step && *step)
        std::snprintf(text, sizeof text, "%s %s", label ? label->s_name : cmd->s_name, step);
    else
        std::snprintf(text, sizeof text, "%s", label ? label->s_name : cmd->s_name);
    jmenu_command_settext(cmd, S(text));
}

// Undo is offered only while the top step of the mapped patcher belongs to the mappings, so that
// undoing here doesn't take back some other edit of that patcher. The menu text is set on the way.
long undo_enabled(t_parameter_map_window *x, t_symbol *cmd)
{
    t_object *c = controller_of(x);
    if (!c || !object_method(c, S("canundo")) || object_method(c, S("topundocategory")) != S("parameter_map"))
        return 0;
    parameter_map_window_setundotext(cmd ? cmd : S("undo"), static_cast<const char *>(object_method(c, S("topundoname"))));
    return 1;
}

long redo_enabled(t_parameter_map_window *x, t_symbol *cmd)
{
    t_object *c = controller_of(x);
    if (!c || !object_method(c, S("canredo")))
        return 0;
    if (object_method(c, S("topredocategory")) == S("parameter_map"))
        parameter_map_window_setundotext(cmd ? cmd : S("redo"),
                                         static_cast<const char *>(object_method(c, S("topredoname"))));
    return 1;
}

// Serves both undo and redo by sending the command's own name to the controller, so those names in
// the command table must be messages the controller has.
long to_controller(t_parameter_map_window *x, t_symbol *cmd, long, t_atom *, t_atom *)
{
    if (t_object *c = controller_of(x))
        object_method(c, cmd);
    return 0;
}

long savemappings(t_parameter_map_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (x->mapped)
        parameter_map_savemappings(x->mapped, nullptr);
    return 0;
}

long loadmappings(t_parameter_map_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (x->mapped)
        parameter_map_loadmappings(x->mapped, nullptr);
    return 0;
}

long closesidebar(t_parameter_map_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (t_object *v = x->mapped ? jpatcher_get_firstview(x->mapped) : nullptr)
        object_method(v, S("closesidebar"));
    return 0;
}

long nothing(t_parameter_map_window *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

// Available at all times; what changes is the menu state, which is 1 while the window's view has
// the focus.
long title_enabled(t_parameter_map_window *x, t_symbol *cmd)
{
    const bool focused = x->view && object_method(x->view, S("hasfocus")) != nullptr;
    jmenu_command_setstate(cmd ? cmd : S("titleenabler"), focused);
    return 1;
}

} // namespace

extern "C" {

// The grid box class comes first, because parameter_map_window_make creates a
// parameter_map_windata by name. s_window_class is set at the very end and is what keeps a second
// call from registering again.
void parameter_map_window_initclass(void)
{
    using messages_of = param_window_gui::window_messages<t_parameter_map_window>;
    using viewer = table_window::viewer_methods<t_parameter_map_windata>;
    if (s_window_class)
        return;
    t_class *g = class_new("parameter_map_windata", fn_cast<method>(windata_new), fn_cast<method>(windata_free),
                           sizeof(t_parameter_map_windata), nullptr, ATOM_VARARGS, 0);
    g->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(g, 8192);
    const struct {
        method m;
        const char *name;
    } grid_messages[] = {
        {fn_cast<method>(&viewer::newpatcherview), "newpatcherview"},
        {fn_cast<method>(&viewer::freepatcherview), "freepatcherview"},
        {fn_cast<method>(&viewer::containersizechange), "containersizechange"},
        {fn_cast<method>(windata_notify), "notify"},
        {fn_cast<method>(&viewer::paint), "paint"},
        {fn_cast<method>(windata_getcelltext), "getcelltext"},
        {fn_cast<method>(windata_getcellmenu), "getcellmenu"},
        {fn_cast<method>(windata_getcellvalue), "getcellvalue"},
        {fn_cast<method>(windata_getcelleditable), "getcelleditable"},
        {fn_cast<method>(windata_getcelltextcolor), "getcelltextcolor"},
        {fn_cast<method>(windata_getrowobject), "getrowobject"},
        {fn_cast<method>(windata_rowcomponent), "map_rowcomponent"},
        {fn_cast<method>(windata_setvalue), "map_setvalue"},
        {fn_cast<method>(windata_selectedrow), "selectedrow"},
        {fn_cast<method>(windata_unselected), "unselected"},
    };
    for (const auto &m : grid_messages)
        class_addmethod(g, m.m, m.name, ATOM_PRIVATE, 0);
    param_window_gui::add_grid_attributes<t_parameter_map_windata>(g);
    class_register(_sym_box, g);
    s_grid_class = g;

    t_class *c = class_new("parameter_map_window", fn_cast<method>(parameter_map_window_new),
                           fn_cast<method>(parameter_map_window_free), sizeof(t_parameter_map_window), nullptr,
                           ATOM_VARARGS, 0);
    const struct {
        method m;
        const char *name;
    } messages[] = {
        {fn_cast<method>(window_addsomerows), "addsomerows"},
        {fn_cast<method>(window_clear), "clear"},
        {fn_cast<method>(window_makepatcherview), "makepatcherview"},
        {fn_cast<method>(window_notify), "notify"},
        {fn_cast<method>(&messages_of::getviewer), "getviewer"},
        {fn_cast<method>(&messages_of::getpatcherview), "getpatcherview"},
        {fn_cast<method>(&messages_of::updatecommand), "updatecommand"},
    };
    for (const auto &m : messages)
        class_addmethod(c, m.m, m.name, ATOM_PRIVATE, 0);
    const struct {
        const char *name;
        // Typed pointers let the compiler check the signatures before fn_cast hides them.
        long (*command)(t_parameter_map_window *, t_symbol *, long, t_atom *, t_atom *);
        long (*enabler)(t_parameter_map_window *, t_symbol *);
    } commands[] = {
        {"removemap", removemap, always},         {"removeallmaps", removeallmaps, always},
        {"undo", to_controller, undo_enabled},    {"redo", to_controller, redo_enabled},
        {"savemappings", savemappings, always},   {"loadmappings", loadmappings, always},
        {"closesidebar", closesidebar, always},   {"titleenabler", nothing, title_enabled},
    };
    for (const auto &k : commands)
        class_addcommand(c, fn_cast<method>(k.command), fn_cast<method>(k.enabler), nullptr, k.name);
    class_register(_sym_nobox, c);
    s_window_class = c;
}

}
