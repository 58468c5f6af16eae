// "param_hub_windata": the grid box of a Parameters window. Its rows are the
// hub's parameter records; cells are asked of the record and edits go to
// the editing controller of the record's patcher, undoable.
#include "parameters/window/gui/param_hub_window.h"
#include "parameters/window/param_window_cells.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "core/object/messages/dispatch.h"
#include "parameters/record/param_object.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Null until windata_initclass has registered the class. It doubles as the "already registered"
// guard there and as the class that windata_new allocates from.
t_class *s_class = nullptr;
constexpr long box_flags = 71;
// The direction of the sort in progress, handed over by "sortdata".
char s_sort_direction = 1;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A row reference is the record's own address, so no lookup table is needed. The grid therefore
// holds raw record pointers, and a row has to leave the grid ("param_remove" or windata_setrows)
// before its record goes away.
t_param_object *record_of(t_rowref rr)
{
    return static_cast<t_param_object *>(rr);
}

// The single test behind editing, text colour and the grid's own enabled state, so the three
// agree. A missing record or column counts as disabled, and the box-wide flag overrides whatever
// the record says.
bool cell_enabled(t_param_hub_windata *x, t_param_object *r, t_symbol *col)
{
    return !x->disabled && r && col && param_object_display_enabled(r, col);
}

// Builds the grid with one column per entry of param_window::columns(). If the view cannot be
// created, dv stays null, which is why the other methods test it before use.
void make_grid(t_param_hub_windata *x)
{
    t_jdataview *dv = jdataview_new();
    x->dv = dv;
    if (!dv)
        return;
    // The grid sends its cell messages to this box, so every message name set below needs a method
    // of the same name in windata_initclass.
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setheight(dv, static_cast<long>(x->rowheight));
    jdataview_setcolumnheadercluemsg(dv, S("columnclue"));
    jdataview_setshowcolumnheadercaptions(dv, 1);
    jdataview_setautosizerightcolumn(dv, 1);
    table_window::link_theme(dv);
    for (const param_window::column_spec &c : param_window::columns()) {
        t_jcolumn *col = jdataview_addcolumn(dv, S(c.name), nullptr, 1);
        if (!col)
            continue;
        jcolumn_setlabel(col, S(*c.header ? str_tr(c.header) : ""));
        // A width of zero in the table means "not specified" and leaves the grid's own value in
        // place; the same holds for the two limits.
        if (c.width)
            jcolumn_setwidth(col, c.width);
        if (c.minwidth)
            jcolumn_setminwidth(col, c.minwidth);
        if (c.maxwidth)
            jcolumn_setmaxwidth(col, c.maxwidth);
        jcolumn_setsortable(col, c.sortable);
        jcolumn_sethideable(col, c.hideable);
        jcolumn_setnumeric(col, c.numeric);
        jcolumn_setdraggable(col, c.draggable);
        jcolumn_setautosize(col, c.autosize);
        jcolumn_setcellcluemsg(col, S("cellclue"));
        if (c.colour)
            jcolumn_setcelltextcolormsg(col, S("getcelltextcolor"));
        const std::string shortname = c.shortname;
        // Message names are built from the short name: "tool" gives "tool_rowcomponent" and
        // "tool_setvalue". windata_initclass joins the same pieces over the same table, so the two
        // suffixes must be changed in both places together.
        jcolumn_setrowcomponentmsg(col, S((shortname + "_rowcomponent").c_str()));
        jcolumn_setvaluemsg(col, S((shortname + "_setvalue").c_str()), nullptr, nullptr);
        if (shortname == "tool")
            jcolumn_setcustompaint(col, S("tool_paint"));
        if (shortname == "order")
            jcolumn_setcustomsort(col, S("order_sort"));
        if (!c.shown)
            jcolumn_setvisible(col, 0);
    }
    // Attaching makes the grid's notifications arrive in windata_notify; windata_free undoes it.
    object_attach_byptr_register(&x->box.b_ob, reinterpret_cast<t_object *>(dv), _sym_nobox);
}

// Creates the box from its dictionary and gives up without one. The order of steps matters: plain
// defaults, then saved attributes, then the grid, then jbox_ready.
void *windata_new(t_symbol *, long argc, t_atom *argv)
{
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = static_cast<t_param_hub_windata *>(zov_uiboxes::box_alloc(s_class, box_flags, argc, argv));
    if (!x)
        return nullptr;
    // These must be set before the attributes are read. The "disabled" setter looks at dv, and
    // with a null dv it just stores the flag.
    x->dv = nullptr;
    x->rowheight = 18;
    x->tool_layout = nullptr;
    x->disabled = 0;
    x->restoring = 0;
    x->floatprecision = 0;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    // Comes after the attributes because it reads rowheight: 18 unless the dictionary gave another
    // value.
    make_grid(x);
    jbox_ready(&x->box);
    return x;
}

void windata_free(t_param_hub_windata *x)
{
    if (x->dv) {
        // Detaching first keeps the grid's own free notification from reaching a box that is being
        // torn down.
        object_detach_byptr(x, x->dv);
        object_free(x->dv);
        x->dv = nullptr;
    }
    if (x->tool_layout)
        jtextlayout_destroy(x->tool_layout);
    x->tool_layout = nullptr;
    jbox_free(&x->box);
}

void windata_getcelltext(t_param_hub_windata *x, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    if (!text || maxlen <= 0 || !col)
        return;
    const std::string s = param_window::cell_text(record_of(rr), col->s_name, x->floatprecision != 0);
    // Text that does not fit is cut and still terminated: with maxlen 8, a 12-character text
    // yields 7 characters and the closing zero.
    std::snprintf(text, static_cast<size_t>(maxlen), "%s", s.c_str());
}

// On entry argc holds the room in argv; on return it holds the result of param_window::cell_value.
void windata_getcellvalue(t_param_hub_windata *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    if (!argc || !argv || !col)
        return;
    *argc = param_window::cell_value(record_of(rr), col->s_name, *argc, argv);
}

// Fills argv with the menu labels and, when asked, allocates a parallel array of enabled flags. If
// that allocation fails the labels are still returned.
void windata_getcellmenu(t_param_hub_windata *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv,
                         char **enabled, long *)
{
    if (!argc || !col)
        return;
    const std::vector<param_window::menu_item> items = param_window::cell_menu(record_of(rr), col->s_name);
    // Without an argv the room is 0, so no labels are written and argc comes back as 0. With room
    // for 3 and 5 items, the first 3 labels and 3 flags are returned.
    const long room = argv ? *argc : 0;
    const long n = static_cast<long>(items.size());
    for (long i = 0; i < n && i < room; ++i)
        atom_setsym(argv + i, S(items[static_cast<size_t>(i)].label.c_str()));
    *argc = n < room ? n : room;
    // The caller frees the flags.
    if (enabled && *argc > 0 && (*enabled = static_cast<char *>(sysmem_newptr(*argc))))
        for (long i = 0; i < *argc; ++i)
            (*enabled)[i] = items[static_cast<size_t>(i)].enabled ? 1 : 0;
}

long windata_getcelleditable(t_param_hub_windata *x, t_symbol *col, t_rowref rr)
{
    return cell_enabled(x, record_of(rr), col) ? 1 : 0;
}

// Writes the colour only for a disabled cell; otherwise the caller's colour is left as it came.
void windata_getcelltextcolor(t_param_hub_windata *x, t_symbol *col, t_rowref rr, t_jrgba *c)
{
    if (c && !cell_enabled(x, record_of(rr), col))
        jcolor_getcolor(S("inspector_disabled_text"), c, nullptr);
}

void *windata_getrowobject(t_param_hub_windata *, t_rowref rr)
{
    return rr;
}

void windata_selectedrow(t_param_hub_windata *, t_rowref rr)
{
    t_param_object *r = record_of(rr);
    if (r && r->owner) {
        t_object *objs[1] = {r->owner};
        object_show_ifvisible(1, objs, nullptr);
    }
}

// The compare function receives two rows and no box, so the direction has to be left in a
// file-level variable before the sort starts. That variable is shared by all grids of this class.
// A missing record counts as direction 1.
void windata_sortdata(t_param_hub_windata *, t_symbol *, t_jdv_sortrecord *record)
{
    s_sort_direction = record ? record->direction : 1;
}

// Registered as a method, yet its first argument is a row and not the box. It answers whether a
// may stand before b: a comparison of -1 gives 1 with direction 1 and 0 with direction 0. Equal
// rows give 1 either way.
long windata_order_sort(void *a, void *b)
{
    const int c = param_window::order_compare(record_of(a), record_of(b));
    return s_sort_direction ? c <= 0 : c >= 0;
}

// The strings handed out belong to symbols, so the caller must neither change nor free them.
void windata_columnclue(t_param_hub_windata *, t_jcolumn *col, void *, char **headline, char **text,
                        char *ismessage)
{
    if (!col || !headline || !text)
        return;
    *headline = const_cast<char *>(S("paramswindow")->s_name);
    *text = const_cast<char *>(jcolumn_getname(col)->s_name);
    if (ismessage)
        *ismessage = 1;
}

void windata_cellclue(t_param_hub_windata *, t_symbol *col, t_rowref, char **headline, char **text,
                      char *ismessage, char *)
{
    if (!col || !headline || !text)
        return;
    *headline = const_cast<char *>(S("paramswindow")->s_name);
    *text = const_cast<char *>(col->s_name);
    if (ismessage)
        *ismessage = 1;
}

void windata_tool_paint(t_param_hub_windata *x, t_object *pv, t_symbol *, t_rowref rr, long, long, double width,
                        double)
{
    auto *g = pv ? static_cast<t_jgraphics *>(object_method(pv, _sym_jgraphics)) : nullptr;
    t_param_object *r = record_of(rr);
    if (!g || !r)
        return;
    // The disc is placed from the column width alone, in both directions: a width of 26 gives half
    // = 13 and a 13 by 13 disc whose corner is at 5, 5.
    const double half = width / 2;
    if (r->parameter_bogus)
        jgraphics_set_source_rgba(g, 0.5, 0.5, 0.5, 1);
    else
        jgraphics_set_source_rgba(g, 0.23921568627450981, 0.6431372549019608, 0.7098039215686275, 1);
    jgraphics_ellipse(g, half - 8, half - 8, 13, 13);
    jgraphics_fill(g);
    // The letter's layout is built on the first paint and kept for later ones; windata_free
    // destroys it.
    if (!x->tool_layout) {
        x->tool_layout = jtextlayout_create();
        t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_ITALIC, JGRAPHICS_FONT_WEIGHT_BOLD, 10);
        jtextlayout_set(x->tool_layout, "p", font, half - 5, half - 10, 20, 20,
                        static_cast<t_jgraphics_text_justification>(9), JGRAPHICS_TEXTLAYOUT_NOWRAP);
        const t_jrgba white{1, 1, 1, 1};
        jtextlayout_settextcolor(x->tool_layout, &white);
        jfont_destroy(font);
    }
    jtextlayout_draw(x->tool_layout, g);
}

// One handler serves every column and finds the right one by name. For an unknown column the
// outputs are left untouched.
void windata_rowcomponent(t_param_hub_windata *, t_symbol *col, t_rowref, long *kind, long *options, t_symbol **)
{
    const param_window::column_spec *c = col ? param_window::column_named(col->s_name) : nullptr;
    if (!c)
        return;
    if (kind)
        *kind = static_cast<long>(c->kind);
    if (options)
        *options = std::strcmp(c->shortname, "tool") == 0 ? 13 : 0;
}

// Carries out a choice from the tool cell, where item is the index chosen. Item 1 and any index
// not handled below do nothing.
void tool_choice(t_param_object *r, long item)
{
    t_object *owner = r->owner;
    if (!owner)
        return;
    if (item == 0) {
        // Both the box and its patcher are looked up from the owner, and the message goes to the
        // patcher's first view. If any of them is missing, nothing happens.
        t_object *box = nullptr, *patcher = nullptr;
        object_obex_lookup(owner, S("#B"), &box);
        object_obex_lookup(owner, S("#P"), &patcher);
        if (t_object *view = box && patcher ? jpatcher_get_firstview(patcher) : nullptr)
            object_method(view, S("tinge"), box);
    } else if (item == 2) {
        // Going back to the initial value needs both the enable flag and a stored value.
        if (!r->parameter_initial_enable || !r->initial_value)
            return;
        long ac = 0;
        t_atom *av = nullptr;
        // av points at the array's own atoms, so it is not freed here.
        atomarray_getatoms(r->initial_value, &ac, &av);
        object_attr_setvalueof(owner, S("valueof"), ac, av);
    } else if (item == 3) {
        // With the flag off, this choice only turns it on; the current value is stored as the
        // initial one when the item is chosen with the flag already set.
        if (r->parameter_initial_enable)
            object_parameter_current_to_initial(owner);
        else
            r->parameter_initial_enable = 1;
    }
}

// Shared by the "_setvalue" message of every column. It does not write the record or redraw the
// cell itself: the edit goes to the patcher's controller, and redrawing is done when
// "param_modify" reaches windata_notify.
void windata_setvalue(t_param_hub_windata *, t_symbol *col, t_rowref rr, long argc, t_atom *argv)
{
    t_param_object *r = record_of(rr);
    const param_window::column_spec *c = col ? param_window::column_named(col->s_name) : nullptr;
    if (!r || !c)
        return;
    // The tool column holds commands rather than an attribute, so it must branch off before the
    // controller is involved.
    if (std::strcmp(c->shortname, "tool") == 0) {
        if (argc > 0 && argv)
            tool_choice(r, static_cast<long>(atom_getlong(argv)));
        return;
    }
    std::vector<t_atom> atoms = param_window::edit_atoms(c->shortname, argc, argv);
    t_object *patcher = nullptr;
    // object_obex_lookup returns 0 on success, so a nonzero result means the owner has no patcher
    // to edit through.
    if (!r->owner || object_obex_lookup(r->owner, S("#P"), &patcher) != 0 || !patcher)
        return;
    t_object *controller = jpatcher_get_controller(patcher);
    if (!controller || !r->parameter_longname)
        return;
    // The controller finds the parameter by its long name, and the column's name serves as the
    // attribute name.
    jpatchercontroller_setparameterattr(controller, r->parameter_longname, col, static_cast<long>(atoms.size()),
                                        atoms.data());
}

// Goes through windata_setdisabled so that setting the attribute also refreshes the rows. No
// arguments counts as 0.
t_zov_err windata_disabled_set(t_param_hub_windata *x, void *, long ac, t_atom *av)
{
    param_hub_gui::windata_setdisabled(x, ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0);
    return ERR_NONE;
}

// Sorts again only if the change can affect the order. A null attr means any sorted column
// qualifies, as when a row is added. With the grid sorted on "parameter_longname", a change of
// "parameter_type" leaves the order alone. Symbols are unique, so comparing pointers is enough.
void resort_if(t_param_hub_windata *x, t_symbol *attr)
{
    t_jcolumn *sorted = x->dv ? jdataview_getsortcolumn(x->dv) : nullptr;
    if (sorted && (!attr || jcolumn_getname(sorted) == attr))
        jdataview_resort(x->dv);
}

// block holds two pointers: the changed record, then the symbol of the changed attribute. How much
// is refreshed depends on what the attribute influences.
void param_modified(t_param_hub_windata *x, void **block)
{
    auto *r = static_cast<t_param_object *>(block[0]);
    auto *attr = static_cast<t_symbol *>(block[1]);
    if (!r || !attr || !x->dv)
        return;
    const char *n = attr->s_name;
    // This attribute decides whether the whole row is enabled, so the row and its cells are both
    // updated.
    if (!std::strcmp(n, "parameter_bogus"))
        param_hub_gui::windata_enable_row(x, r);
    else if (!std::strcmp(n, "parameter_linknames"))
        jdataview_redrawcell(x->dv, S("parameter_longname"), r);
    else if (!std::strcmp(n, "parameter_type") || !std::strcmp(n, "parameter_modmode") ||
             !std::strcmp(n, "parameter_initial_enable") || !std::strcmp(n, "parameter_unitstyle") ||
             !std::strcmp(n, "parameter_invisible"))
        param_hub_gui::windata_enable_cells(x, r);
    else
        jdataview_redrawcell(x->dv, attr, r);
    resort_if(x, attr);
}

// Takes messages from two directions: the grid, recognised by sender, and the parameter messages.
// The grid is tested first, and all its messages end there, including those not acted on.
void *windata_notify(t_param_hub_windata *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    if (x->dv && sender == x->dv) {
        // Enabled states are applied again after columns are shown or hidden, and the change is
        // passed on to whoever listens to this box. A nonzero restoring suppresses both.
        if (msg == S("visibilitychanged") && !x->restoring) {
            param_hub_gui::windata_enable_all(x);
            object_notify(x, S("visibilitychanged"), nullptr);
        } else if (msg == _sym_free) {
            object_detach_byptr(x, sender);
        }
        return nullptr;
    }
    if (msg == S("param_add") && data && x->dv) {
        auto *r = static_cast<t_param_object *>(data);
        // The row must exist before it can be enabled, and sorting comes last.
        jdataview_addrow(x->dv, r);
        param_hub_gui::windata_enable_row(x, r);
        resort_if(x, nullptr);
        return nullptr;
    }
    if (msg == S("param_remove") && data && x->dv) {
        jdataview_deleterow(x->dv, data);
        return nullptr;
    }
    if (msg == S("param_modify") && data) {
        param_modified(x, static_cast<void **>(data));
        return nullptr;
    }
    if (msg == S("param_valuechanged") && x->dv) {
        // The message's data is not used to find a record, so both value columns are redrawn for
        // all rows.
        jdataview_redrawcolumn(x->dv, S("parameter_dovaval"));
        jdataview_redrawcolumn(x->dv, S("parameter_zovval"));
        return nullptr;
    }
    // Lets go of any other attached object that is being freed. The box's own free message is
    // excluded and falls through to jbox_notify.
    if (msg == _sym_free && sender && sender != &x->box.b_ob) {
        object_detach_byptr(x, sender);
        return nullptr;
    }
    return jbox_notify(&x->box, s, msg, sender, data);
}

} // namespace

namespace param_hub_gui {

// Touches only the columns listed by param_window::enabled_columns(); the state of other cells is
// left as it is.
void windata_enable_cells(t_param_hub_windata *x, t_param_object *r)
{
    if (!x->dv || !r)
        return;
    for (const char *col : param_window::enabled_columns())
        jdataview_enablecell(x->dv, S(col), r, cell_enabled(x, r, S(col)) ? 1 : 0);
}

// The row is enabled only if the box is not disabled and the record is not bogus. Cells have their
// own state and are set afterwards.
void windata_enable_row(t_param_hub_windata *x, t_param_object *r)
{
    if (!x->dv || !r)
        return;
    jdataview_enablerow(x->dv, r, !x->disabled && r->parameter_bogus == 0 ? 1 : 0);
    windata_enable_cells(x, r);
}

void windata_enable_all(t_param_hub_windata *x)
{
    if (!x->dv)
        return;
    const long n = jdataview_getnumrows(x->dv);
    // The array of rows is allocated for the caller, so it is freed below. The rows in it are the
    // records themselves and are not.
    t_rowref *rows = n > 0 ? jdataview_getallrows(x->dv) : nullptr;
    for (long i = 0; rows && i < n; ++i)
        windata_enable_row(x, record_of(rows[i]));
    sysmem_freeptr(rows);
}

void windata_setdisabled(t_param_hub_windata *x, long v)
{
    // Reduced to 0 or 1 because the attribute is a char: 256 stored directly would lose its upper
    // bits and read as 0.
    x->disabled = v ? 1 : 0;
    if (x->dv) {
        windata_enable_all(x);
        // No column name redraws the whole grid.
        jdataview_redrawcolumn(x->dv, nullptr);
    }
}

// Replaces all rows. The old ones are cleared first so that no earlier record pointer stays in the
// grid.
void windata_setrows(t_param_hub_windata *x, t_object *hubpatcher, const std::vector<t_param_object *> &rows)
{
    if (!x->dv)
        return;
    // Set before the rows are enabled, since windata_enable_row reads it. A hub patcher that
    // cannot be saved disables the grid; without a patcher it stays enabled.
    x->disabled = hubpatcher && !object_attr_getlong(hubpatcher, S("cansave")) ? 1 : 0;
    jdataview_clear(x->dv);
    std::vector<t_rowref> refs(rows.begin(), rows.end());
    if (!refs.empty())
        jdataview_addrows(x->dv, static_cast<long>(refs.size()), refs.data());
    for (t_param_object *r : rows)
        windata_enable_row(x, r);
}

void windata_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("param_hub_windata", fn_cast<method>(windata_new), fn_cast<method>(windata_free),
                           sizeof(t_param_hub_windata), nullptr, ATOM_VARARGS, 0);
    // Makes the constructor receive a dictionary, which windata_new insists on.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 8192);
    using viewer = table_window::viewer_methods<t_param_hub_windata>;
    // These are called by name with fixed C signatures, and ATOM_PRIVATE means the arguments are
    // not type-checked. A changed parameter list must therefore match what the caller passes.
    const struct {
        method m;
        const char *name;
    } privates[] = {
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
        {fn_cast<method>(windata_selectedrow), "selectedrow"},
        {fn_cast<method>(windata_sortdata), "sortdata"},
        {fn_cast<method>(windata_order_sort), "order_sort"},
        {fn_cast<method>(windata_columnclue), "columnclue"},
        {fn_cast<method>(windata_cellclue), "cellclue"},
        {fn_cast<method>(windata_tool_paint), "tool_paint"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
    // Gives every column its two messages, all served by the same two functions, so a new entry in
    // the table needs no change here.
    for (const param_window::column_spec &col : param_window::columns()) {
        const std::string shortname = col.shortname;
        class_addmethod(c, fn_cast<method>(windata_rowcomponent), (shortname + "_rowcomponent").c_str(),
                        ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(windata_setvalue), (shortname + "_setvalue").c_str(), ATOM_PRIVATE, 0);
    }
    // Other objects can read the grid through this attribute but cannot replace it.
    class_addattr(c, attr_offset_new("dv", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_param_hub_windata, dv))));
    class_addattr(c, attr_offset_new("rowheight", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_param_hub_windata, rowheight))));
    // Has to agree with the 18 set in windata_new.
    class_attr_addattr_parse(c, S("rowheight"), "default", _sym_float64, 0, "18");
    class_addattr(c, attr_offset_new("disabled", _sym_char, 0, nullptr, fn_cast<method>(windata_disabled_set),
                                     static_cast<long>(offsetof(t_param_hub_windata, disabled))));
    class_addattr(c, attr_offset_new("floatprecision", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_param_hub_windata, floatprecision))));
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    // Set last, so the guard at the top holds only once the class is fully registered.
    s_class = c;
}

}
