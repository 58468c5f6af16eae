// "param_hub_window": the Parameters window of one hub. It ties the window
// patcher, its view and grid box to the hub and the hub's patcher, answers
// the window's commands and keeps the window's rectangle and column layout
// in "parameter_window.json" across runs.
#include "parameters/window/gui/param_hub_window.h"
#include "parameters/window/gui/param_window_common.h"
#include "parameters/window/param_window_cells.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "core/object/messages/dispatch.h"
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace {

// Null until param_hub_window_initclass has registered the class, which is also how that function
// knows it has already run.
t_class *s_class = nullptr;
const char *const k_state_file = "parameter_window.json";
// Shared by the hub windows of the process as x, y, width and height. The defaults hold until
// read_saved_rect finds a usable rectangle, and a closing window writes its own place here for the
// next one.
t_rect s_rect{50, 100, 1050, 300};
// Keeps the file from being read twice: a second read could put an older rectangle over the one a
// closed window has just left in s_rect.
bool s_rect_read = false;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_param_hub_windata *grid_box(t_param_hub_window *x)
{
    return reinterpret_cast<t_param_hub_windata *>(x->gridbox);
}

// Gives a dictionary the caller must free, or null when the preferences folder or the file can't
// be read.
t_dictionary *read_state()
{
    short path = 0;
    t_dictionary *d = nullptr;
    if (preferences_path(nullptr, 0, &path) != 0 || dictionary_read(k_state_file, path, &d) != ERR_NONE)
        return nullptr;
    return d;
}

// Accepts a null dictionary, so restore_state can pass on a failed read unchecked. The class name
// is compared before the cast because the stored value may be another kind of object.
t_dictionary *subdict(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    if (!d || dictionary_getdictionary(d, S(key), &o) != ERR_NONE || !o ||
        object_classname(o) != S("dictionary"))
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// Replaces s_rect only when the file holds four numbers with a positive width and height. A stored
// 50 100 0 300 fails on its width and the defaults stay.
void read_saved_rect()
{
    t_dictionary *d = read_state();
    if (!d)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, S("rect"), &ac, &av) == ERR_NONE && ac == 4) {
        bool numbers = true;
        for (long i = 0; i < 4; ++i)
            numbers = numbers && (atom_gettype(av + i) == ATOM_LONG || atom_gettype(av + i) == ATOM_FLOAT);
        if (numbers && atom_getfloat(av + 2) > 0 && atom_getfloat(av + 3) > 0)
            s_rect = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    }
    object_free(d);
}

// Hides all columns, then shows the listed ones from left to right. A column left out of the list
// stays hidden, which is how save_state records a hidden one. Without a columns entry the present
// layout is kept.
void restore_columns(t_param_hub_windata *g, t_dictionary *state)
{
    t_jdataview *dv = g->dv;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(state, S("columns"), &ac, &av) == ERR_NONE) {
        const long n = jdataview_getnumcolumns(dv);
        for (long i = 0; i < n; ++i)
            if (t_jcolumn *col = jdataview_getnthcolumn(dv, i))
                jcolumn_setvisible(col, 0);
        // Counts the columns placed so far, not the entries read, so a skipped entry leaves no
        // gap: with entries A, an unknown name and B, A goes to position 0 and B to 1.
        long position = 0;
        for (long i = 0; i < ac; ++i) {
            t_object *o = atom_gettype(av + i) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(av + i)) : nullptr;
            if (!o || object_classname(o) != S("dictionary"))
                continue;
            auto *entry = reinterpret_cast<t_dictionary *>(o);
            t_symbol *name = nullptr;
            t_atom_long width = 0;
            if (dictionary_getsym(entry, S("name"), &name) != ERR_NONE || !name ||
                dictionary_getlong(entry, S("width"), &width) != ERR_NONE)
                continue;
            t_jcolumn *col = jdataview_getnamedcolumn(dv, name);
            if (!col)
                continue;
            jcolumn_setwidth(col, static_cast<long>(width));
            jcolumn_setvisible(col, 1);
            if (jdataview_colname2index(dv, name) != position)
                jdataview_movecolumn(dv, col, position);
            jcolumn_setwidth(col, static_cast<long>(width));
            jcolumn_setvisible(col, 1);
            ++position;
        }
    }
    t_symbol *sortcolumn = nullptr;
    t_atom_long direction = 0;
    // Sorting needs the column name, the direction and a column of that name in this grid; if one
    // is missing, the grid's order is left alone.
    if (dictionary_getsym(state, S("sortcolumn"), &sortcolumn) == ERR_NONE && sortcolumn &&
        dictionary_getlong(state, S("sortdirection"), &direction) == ERR_NONE &&
        jdataview_getnamedcolumn(dv, sortcolumn))
        jdataview_sortcolumn(dv, sortcolumn, static_cast<long>(direction));
}

// window_new calls this before it attaches to the grid box, so the column changes made here don't
// come back as visibilitychanged and make window_notify save a half-restored layout.
void restore_state(t_param_hub_window *x)
{
    t_param_hub_windata *g = grid_box(x);
    if (!g || !g->dv)
        return;
    t_dictionary *d = read_state();
    t_dictionary *state = subdict(d, "state");
    if (state) {
        g->restoring = 1;
        restore_columns(g, state);
        g->restoring = 0;
        param_hub_gui::windata_enable_all(g);
    }
    if (d)
        object_free(d);
}

// Writes rectangle and columns together. The rectangle comes from s_rect and not from the view,
// which is why patcher_closed updates s_rect before it calls here.
void save_state(t_param_hub_window *x)
{
    t_param_hub_windata *g = grid_box(x);
    short path = 0;
    if (!g || !g->dv || preferences_path(nullptr, 1, &path) != 0)
        return;
    t_dictionary *d = dictionary_new();
    t_atom rect[4];
    atom_setfloat(rect, s_rect.x);
    atom_setfloat(rect + 1, s_rect.y);
    atom_setfloat(rect + 2, s_rect.width);
    atom_setfloat(rect + 3, s_rect.height);
    dictionary_appendatoms(d, S("rect"), 4, rect);
    t_dictionary *state = dictionary_new();
    std::vector<t_atom> columns;
    const long n = jdataview_getnumcolumns(g->dv);
    for (long i = 0; i < n; ++i) {
        t_jcolumn *col = jdataview_getnthcolumn(g->dv, i);
        // Hidden columns are left out, since restore_columns takes absence from the list as
        // hidden. The order of the list is the order of the columns.
        if (!col || !jcolumn_getvisible(col))
            continue;
        t_dictionary *entry = dictionary_new();
        dictionary_appendsym(entry, S("name"), jcolumn_getname(col));
        dictionary_appendlong(entry, S("width"), jcolumn_getwidth(col));
        t_atom a;
        atom_setobj(&a, entry);
        columns.push_back(a);
    }
    dictionary_appendatoms(state, S("columns"), static_cast<long>(columns.size()), columns.data());
    if (t_jcolumn *sorted = jdataview_getsortcolumn(g->dv)) {
        dictionary_appendsym(state, S("sortcolumn"), jcolumn_getname(sorted));
        dictionary_appendlong(state, S("sortdirection"), jcolumn_getsortdirection(sorted));
    }
    dictionary_appenddictionary(d, S("state"), reinterpret_cast<t_object *>(state));
    dictionary_write(d, k_state_file, path);
    // The state dictionary and the column entries were put into d, so d is the one object freed
    // here.
    object_free(d);
}

// The hub patcher holds its own hub.
bool holds_hub(t_param_hub_window *x)
{
    // The null test comes first because the hub patcher may be missing from the start, or cleared
    // by window_notify when it is freed.
    return x->hubpatcher && jpatcher_get_hubholder(x->hubpatcher) == x->hubpatcher;
}

// Builds the patcher at s_rect, then the line and grid box inside it. If the patcher can't be
// made, line and gridbox keep the nulls window_new gave them.
void make_patcher(t_param_hub_window *x)
{
    t_symbol *name = x->hubpatcher ? object_attr_getsym(x->hubpatcher, S("name")) : nullptr;
    char title[256];
    std::snprintf(title, sizeof title, mayquote(str_tr("Parameter Objects in %s")), name ? name->s_name : "");
    char text[512];
    std::snprintf(text, sizeof text,
                  "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor 1 1 1 1 @presentation 0 @noedit 1 "
                  "@toolbarid %s",
                  s_rect.x, s_rect.y, s_rect.width, s_rect.height, title, mayquote("parameterwindow"));
    x->patcher = param_window_gui::make_patcher(text);
    if (!x->patcher)
        return;
    jcolor_linkcolor(x->patcher, S("inspector_background"), S("locked_bgcolor"));
    x->line = newobject_sprintf(x->patcher, "@zovclass dova.line @patching_rect 0. 0. %.2f 1.", s_rect.width);
    if (x->line)
        jcolor_linkcolor(x->line, S("toolbar_disabled_active"), S("linecolor"));
    // The grid starts below the line and gives up its height: at the default 1050 by 300 the line
    // is 1050 by 1 and the grid 1050 by 299 at y 1.
    x->gridbox = newobject_sprintf(x->patcher,
                                   "@zovclass param_hub_windata @patching_rect 0. 1. %.6f %.6f @fontname %s "
                                   "@fontsize 12 @rowheight 18",
                                   s_rect.width, s_rect.height - 1, table_window::word(systemfontname()).c_str());
    if (x->gridbox) {
        jcolor_linkcolor(x->gridbox, S("inspector_background"), S("frgba"));
        jcolor_linkcolor(x->gridbox, S("refbar_stripe2"), S("brgba"));
    }
}

// The order matters: pointers are cleared first, the patcher is shown before its view is fetched,
// and the stored columns are restored before the window listens to the box. A window is returned
// even when its patcher couldn't be made.
void *window_new(t_object *hub)
{
    if (!s_rect_read) {
        s_rect_read = true;
        read_saved_rect();
    }
    auto *x = static_cast<t_param_hub_window *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->patcher = x->view = x->gridbox = x->line = nullptr;
    x->hub = hub;
    x->hubpatcher = hub ? static_cast<t_object *>(object_method(hub, S("getowner"))) : nullptr;
    make_patcher(x);
    if (x->patcher) {
        object_attach_byptr_register(&x->ob, x->patcher, _sym_nobox);
        object_method(x->patcher, _sym_vis);
        x->view = jpatcher_get_firstview(x->patcher);
        if (x->view)
            object_attr_setobj(x->view, S("owner"), &x->ob);
    }
    if (x->gridbox) {
        restore_state(x);
        object_attach_byptr_register(&x->ob, x->gridbox, _sym_nobox);
    }
    if (x->hubpatcher)
        object_attach_byptr_register(&x->ob, x->hubpatcher, _sym_nobox);
    // The box itself listens to the hub, so this tie must be cut while the box still exists, as
    // window_free and patcher_closed do.
    if (x->gridbox && hub)
        object_attach_byptr_register(x->gridbox, hub, _sym_nobox);
    if (x->view)
        object_attach_byptr_register(&x->ob, x->view, _sym_nobox);
    // The setting starts from the hub's copy, and the floatprecision command writes it back there,
    // so it outlives the window.
    if (x->gridbox && hub)
        grid_box(x)->floatprecision = reinterpret_cast<t_param_hub *>(hub)->floatprecision;
    return x;
}

// After patcher_closed the patcher pointer is null, so the last part is skipped and the patcher
// isn't freed twice.
void window_free(t_param_hub_window *x)
{
    if (x->gridbox)
        object_detach_byptr(x, x->gridbox);
    if (x->view) {
        object_detach_byptr(x, x->view);
        if (object_attr_getobj(x->view, S("owner")) == &x->ob)
            object_attr_setobj(x->view, S("owner"), nullptr);
    }
    if (x->hubpatcher)
        object_detach_byptr(x, x->hubpatcher);
    if (t_object *p = x->patcher) {
        if (x->gridbox && x->hub)
            object_detach_byptr(x->gridbox, x->hub);
        // Clearing and detaching come before the free. Otherwise the patcher's free message would
        // reach window_notify, which would call patcher_closed and free this window while it is
        // already being freed.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

// Handles a patcher that is being freed from outside. The rectangle is read and saved with the
// columns before the ties are cut, because both need the view and grid. It ends by freeing x, so
// the caller must not touch x afterwards.
void patcher_closed(t_param_hub_window *x)
{
    if (x->view)
        patcherview_get_rect(x->view, &s_rect);
    save_state(x);
    if (x->gridbox && x->hub)
        object_detach_byptr(x->gridbox, x->hub);
    object_detach_byptr(x, x->patcher);
    x->patcher = nullptr;
    object_free(x);
}

void *window_notify(t_param_hub_window *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (!sender)
        return nullptr;
    if (msg == _sym_free) {
        if (sender == x->patcher) {
            patcher_closed(x);
        } else if (sender == x->view) {
            object_detach_byptr(x, x->view);
            x->view = nullptr;
        } else if (sender == x->hubpatcher) {
            object_detach_byptr(x, x->hubpatcher);
            x->hubpatcher = nullptr;
        } else if (sender == x->gridbox) {
            x->gridbox = nullptr;
        }
        return nullptr;
    }
    if (msg == _sym_attr_modified) {
        t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
        if (sender == x->view && name == _sym_rect) {
            t_rect r{};
            patcherview_get_rect(x->view, &r);
            // Both rectangles start at the view's top left corner: a view of 800 by 400 gives a
            // grid of 800 by 400 and a line of 800 by 1.
            const t_rect grid{0, 0, r.width, r.height};
            const t_rect line{0, 0, r.width, 1};
            if (x->gridbox)
                jbox_set_rect_for_view(x->gridbox, x->view, &grid);
            if (x->line)
                jbox_set_patching_rect(x->line, &line);
        } else if (sender == x->hubpatcher && name == S("autosavesnapshot")) {
            object_notify(x, S("updateautosavesnapshotstate"), nullptr);
        } else if (sender == x->hubpatcher && name == S("cansave") && x->gridbox) {
            param_hub_gui::windata_setdisabled(grid_box(x), !object_attr_getlong(x->hubpatcher, S("cansave")));
        }
        return nullptr;
    }
    // Column changes are saved at once, so they don't depend on the window being closed in order.
    if (msg == S("visibilitychanged") && sender == x->gridbox)
        save_state(x);
    return nullptr;
}

std::vector<t_param_object *> hub_records(t_param_hub_window *x)
{
    auto *hub = reinterpret_cast<t_param_hub *>(x->hub);
    if (!hub || !param_hub_ensure_current(hub) || !hub->current)
        return {};
    return param_hub_records(hub->current->records);
}

// Filters the hub's full list on each search and not the rows now shown, so rows dropped by an
// earlier text can come back.
void window_performsearch(t_param_hub_window *x, const char *text)
{
    if (t_param_hub_windata *g = grid_box(x))
        param_hub_gui::windata_setrows(g, x->hubpatcher, param_window::filter(hub_records(x), text));
}

long window_getautosavesnapshotstate(t_param_hub_window *x)
{
    return holds_hub(x) ? static_cast<long>(object_attr_getlong(x->hubpatcher, S("autosavesnapshot"))) : 0;
}

void window_setautosavesnapshotstate(t_param_hub_window *x, long v)
{
    if (holds_hub(x))
        object_attr_setlong(x->hubpatcher, S("autosavesnapshot"), v);
}

// Commands.

long always(t_param_hub_window *, t_symbol *)
{
    return 1;
}

long holds_hub_enabled(t_param_hub_window *x, t_symbol *)
{
    return holds_hub(x) ? 1 : 0;
}

long restore_enabled(t_param_hub_window *x, t_symbol *)
{
    return holds_hub(x) && object_method(x->hubpatcher, S("restoreenabled")) ? 1 : 0;
}

// The command is available at any time; the enabler's real work is to set the menu item's state to
// match the grid box.
long floatprecision_enabled(t_param_hub_window *x, t_symbol *)
{
    t_param_hub_windata *g = grid_box(x);
    jmenu_command_setstate(S("floatprecision"), g && g->floatprecision ? 1 : 0);
    return 1;
}

long nothing(t_param_hub_window *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

long snapshotpatcher(t_param_hub_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (holds_hub(x))
        object_method(x->hubpatcher, S("snapshot"));
    return 0;
}

long restorepatchersnapshot(t_param_hub_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (holds_hub(x) && object_method(x->hubpatcher, S("restoreenabled")))
        object_method(x->hubpatcher, S("restore"));
    return 0;
}

long backtodefault(t_param_hub_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (holds_hub(x))
        object_method(x->hubpatcher, S("backtodefault"));
    return 0;
}

// Flips the setting in the box first, then redraws two columns so they can use the new value, and
// last copies it to the hub for the next window.
long floatprecision(t_param_hub_window *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_param_hub_windata *g = grid_box(x);
    if (!g)
        return 0;
    g->floatprecision = g->floatprecision ? 0 : 1;
    if (g->dv) {
        jdataview_redrawcolumn(g->dv, S("parameter_dovaval"));
        jdataview_redrawcolumn(g->dv, S("parameter_zovval"));
    }
    if (x->hub)
        object_attr_setchar(x->hub, S("floatprecision"), g->floatprecision);
    return 0;
}

void bring_forward(t_object *view, t_symbol *, long, t_atom *)
{
    object_method(view, _sym_vis);
}

void hub_show_window(t_object *hub)
{
    param_hub_show_window(hub);
}

} // namespace

namespace param_hub_gui {

// The file is read by window_new, so before the first window is opened this gives the built-in
// default.
t_rect saved_rect()
{
    return s_rect;
}

}

extern "C" {

// Reuses the hub's window when there is one: a visible view is brought forward through a deferred
// call, a hidden one is made visible, and a window without a view is left as it is.
void param_hub_show_window(t_object *hub)
{
    auto *h = reinterpret_cast<t_param_hub *>(hub);
    if (!h)
        return;
    param_hub_window_initclass();
    if (auto *w = reinterpret_cast<t_param_hub_window *>(h->window)) {
        if (!w->view)
            return;
        if (patcherview_get_visible(w->view))
            defer(w->view, fn_cast<method>(bring_forward), nullptr, 0, nullptr);
        else
            object_attr_setchar(w->view, _sym_visible, 1);
        return;
    }
    auto *w = static_cast<t_param_hub_window *>(window_new(hub));
    if (!w)
        return;
    h->window = &w->ob;
    object_attach_byptr_register(hub, &w->ob, _sym_nobox);
    // Rows come last, when the columns, the float setting and the ties to the hub are in place.
    if (t_param_hub_windata *g = grid_box(w))
        param_hub_gui::windata_setrows(g, w->hubpatcher, hub_records(w));
}

// Returns at once when called again, as param_hub_show_window does on every opening. The grid box
// class is registered first because make_patcher creates a param_hub_windata by name.
void param_hub_window_initclass(void)
{
    if (s_class)
        return;
    param_hub_gui::windata_initclass();
    t_class *c = class_new("param_hub_window", fn_cast<method>(window_new), fn_cast<method>(window_free),
                           sizeof(t_param_hub_window), nullptr, ATOM_PRIVATE, 0);
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(window_notify), "notify"},
        {fn_cast<method>(&param_window_gui::window_messages<t_param_hub_window>::getviewer), "getviewer"},
        {fn_cast<method>(&param_window_gui::window_messages<t_param_hub_window>::getpatcherview), "getpatcherview"},
        {fn_cast<method>(&param_window_gui::window_messages<t_param_hub_window>::updatecommand), "updatecommand"},
        {fn_cast<method>(window_performsearch), "performsearch"},
        {fn_cast<method>(window_getautosavesnapshotstate), "getautosavesnapshotstate"},
        {fn_cast<method>(window_setautosavesnapshotstate), "setautosavesnapshotstate"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
    const struct {
        method cmd, enabler;
        const char *name;
    } commands[] = {
        {fn_cast<method>(snapshotpatcher), fn_cast<method>(holds_hub_enabled), "snapshotpatcher"},
        {fn_cast<method>(restorepatchersnapshot), fn_cast<method>(restore_enabled), "restorepatchersnapshot"},
        {fn_cast<method>(backtodefault), fn_cast<method>(holds_hub_enabled), "backtodefault"},
        {fn_cast<method>(nothing), fn_cast<method>(always), "sidebarsearchbarenabler"},
        {fn_cast<method>(nothing), fn_cast<method>(always), "autosavesnapshotenabler"},
        {fn_cast<method>(floatprecision), fn_cast<method>(floatprecision_enabled), "floatprecision"},
    };
    for (const auto &k : commands)
        class_addcommand(c, k.cmd, k.enabler, nullptr, k.name);
    class_register(_sym_nobox, c);
    s_class = c;
}

void param_hub_register_window(t_class *c)
{
    if (c)
        class_addmethod(c, fn_cast<method>(hub_show_window), "show_window", ATOM_PRIVATE, 0);
}

}
