// The inspector box: made from a box dictionary naming its inspectees, it
// builds one row per common attribute and shows them in a data view.
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_controller.h"
#include "ui/inspector/gui/inspector_model.h"
#include "ui/editing/fontpanel_least.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/symobject.h"
#include "zov/sysmem.h"
#include "zov/systemfont.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Set at the end of jinspector_initclass, and also its sign that the classes have been made.
t_class *s_class = nullptr;
// The class of the rows, needed by attreditor_new and so registered before the inspector's own.
t_class *s_rowclass = nullptr;

constexpr long kBoxFlags = 327;

void jinspector_updatefonttarget(t_jinspector *x);

t_symbol *S(const char *s)
{
    return gensym(s);
}

/* Rows. */

void attreditor_free(t_attreditor *r)
{
    // The row listens to its attribute record from creation on; attr is null when the record was
    // deleted first and the row has already let go.
    if (r->attr)
        object_detach_byptr(r, r->attr);
    // The value read from the object when the row was made; the row owns the block.
    sysmem_freeptr(r->revert);
}

t_zov_err setinspectees(t_jinspector *x, t_object *, long ac, t_atom *av)
{
    // The old list is detached before it is freed, so that the box no longer listens through it.
    // The new list is only stored here: jinspector_initialize attaches it and makes the rows.
    if (x->inspectees) {
        objectlist_detach(x->inspectees, &x->box.b_ob);
        objectlist_free(x->inspectees);
    }
    x->inspectees = objectlist_new_fromatoms(ac, av, 1);
    return ERR_NONE;
}

t_zov_err getinspectees(t_jinspector *x, t_object *, long *ac, t_atom **av)
{
    if (!x->inspectees)
        return ERR_NONE;
    return objectlist_toatoms(x->inspectees, ac, av);
}

t_zov_err setinsets(t_jinspector *x, t_object *attr, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    const auto v = static_cast<int32_t>(atom_getlong(av));
    // One setter serves both insets and tells them apart by the attribute's name; anything other
    // than "top_inset" is taken as the bottom one.
    if (static_cast<t_symbol *>(object_method(attr, _sym_getname)) == S("top_inset"))
        x->top_inset = v;
    else
        x->bottom_inset = v;
    // While the box is being created there is no data view yet; jinspector_makedataview then picks
    // up the stored values.
    if (x->dv)
        jdataview_setrowinset(x->dv, x->top_inset, x->bottom_inset);
    return ERR_NONE;
}

// Rows for every name, in the order given.
void make_rows(t_jinspector *x, t_objectlist *objects, long count, t_symbol **names, long contained)
{
    for (long i = 0; i < count; ++i)
        attreditor_new(x, objects, names[i], 1, contained);
}

void detach_rows_lists(t_jinspector *x)
{
    for (t_objectlist *l : {x->inspectees, x->contained})
        if (l)
            objectlist_detach(l, &x->box.b_ob);
}

// Tells whether the inspector still deals with o, looking at the inspectees before the contained
// objects. Null means neither list has it, and callers then leave the object alone.
t_objectlist *list_holding(t_jinspector *x, t_object *o)
{
    for (t_objectlist *l : {x->inspectees, x->contained})
        if (l && objectlist_contains(l, o))
            return l;
    return nullptr;
}

// Null before the table exists or when no row has that name.
t_attreditor *row_named(t_jinspector *x, t_symbol *name)
{
    void *found = nullptr;
    if (!x->rows || hashtab_lookup(x->rows, name, &found) != ERR_NONE)
        return nullptr;
    return static_cast<t_attreditor *>(found);
}

// The controller checks its selection again, from the low-priority queue.
void recheck_later(t_jinspector *x)
{
    // The cast below is valid only for this class, so another kind of controller is not asked.
    if (x->controller && object_classname_compare(x->controller, S("inspectorcontroller")))
        inspectorcontroller_deferforcecheck(reinterpret_cast<t_inspectorcontroller *>(x->controller));
}

void setinvisible_deferred(t_jinspector *x, t_symbol *name, short ac, t_atom *av)
{
    // Runs later from the queue, when the inspector may have been freed or the object may have
    // left its lists. Both are checked before either is used.
    if (!jinspector_alive(x) || ac < 1 || !av)
        return;
    auto *o = static_cast<t_object *>(atom_getobj(av));
    if (list_holding(x, o))
        jinspector_setinvisibleattr(x, name, o);
}

void jinspector_notify(t_jinspector *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // The box listens to itself, as set up at the end of jinspector_new, so its own attribute
    // changes arrive here. The data view copies the font instead of reading it from the box, so a
    // new font name or size must be passed on.
    if (sender == x) {
        if (x->boxtarget)
            jbox_notify(&x->box, s, msg, sender, data);
        if (msg == _sym_attr_modified && x->dv) {
            t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
            if (name == _sym_fontname)
                jdataview_setfontname(x->dv, jbox_get_fontname(&x->box.b_ob));
            else if (name == _sym_fontsize)
                jdataview_setfontsize(x->dv, jbox_get_fontsize(&x->box.b_ob));
        }
        return;
    }
    auto *o = static_cast<t_object *>(sender);
    t_objectlist *list = list_holding(x, o);
    // Notifications from objects in neither list are ignored.
    if (!list)
        return;
    if (msg == _sym_free) {
        // The rows' first object may be another one now.
        for (t_attreditor *r : jinspector_rows(x))
            attreditor_forgetkey(r);
        // The data view lets go of its rows before the object leaves the list, as drawing a row
        // would ask its first object for a value.
        if (x->dv)
            jdataview_clear(x->dv);
        object_detach_byptr(x, o);
        // Detached first, then removed: while it was in the list the box was still listening to
        // it. The other objects and the rows stay.
        objectlist_remove(list, o);
        return;
    }
    // For the attribute messages data is the attribute record, which is asked for its name;
    // without one there is no row to look for.
    t_symbol *name = data ? static_cast<t_symbol *>(object_method(data, _sym_getname)) : nullptr;
    if (!name)
        return;
    if (msg == _sym_attr_modified) {
        t_attreditor *row = row_named(x, name);
        // A row the current view filters out has no cell to redraw.
        if (row && row->shown && x->dv)
            jdataview_redrawcell(x->dv, S("value"), row);
        if (name == _sym_fontname || name == _sym_fontsize)
            jinspector_updatefonttarget(x);
        if (name == S("parameter_enable"))
            recheck_later(x);
        // Only an inspector with a controller feeds the recent list, which
        // jinspector_recent_filter later reads by class, name and box flag.
        if (x->controller)
            jinspector_addrecent(o, name, object_attr_jboxattr(o, name));
    } else if (msg == S("attr_setdisabled")) {
        if (t_attreditor *row = row_named(x, name); row && row->shown && x->dv)
            jdataview_enablerow(x->dv, row, object_attr_getdisabled(o, name) ? 0 : 1);
    } else if (msg == S("attr_setinvisible")) {
        // Hiding an attribute can remove the very row whose value is being changed. While a change
        // is open the work is therefore put on the low-priority queue, with the object carried in
        // an atom; otherwise it is done at once.
        if (!x->changing) {
            jinspector_setinvisibleattr(x, name, o);
        } else {
            t_atom a;
            atom_setobj(&a, o);
            defer_low(x, fn_cast<method>(setinvisible_deferred), name, 1, &a);
        }
    } else if (msg == S("attr_added") || msg == S("attr_deleted")) {
        t_attreditor *row = row_named(x, name);
        // The order, label and category may differ once the record does, so they are read afresh
        // at the next sort.
        attreditor_forgetkey(row);
        // The row lets go of an attribute record about to be freed.
        if (msg == S("attr_deleted") && row && row->attr == data) {
            object_detach_byptr(row, row->attr);
            // Cleared so that attreditor_free does not detach from a record that is gone.
            row->attr = nullptr;
        }
        // A record of its own replaces the class's (its attributes are about
        // to change): the row follows the one its first object now answers.
        if (msg == S("attr_added") && row && data && row->attr != data && o == objectlist_getfirst(row->objects) &&
            object_attr_get(o, name) == data) {
            if (row->attr)
                object_detach_byptr(row, row->attr);
            row->attr = static_cast<t_object *>(data);
            object_attach_byptr_register(row, row->attr, _sym_nobox);
        }
        // An instance attribute came or went: the rows are rebuilt.
        if (object_attr_inspectable(o, name) && !object_classname_compare(o, S("newobj")) &&
            !class_attr_get(object_class(o), name))
            recheck_later(x);
    }
}

// The inspectees as object atoms in a new block the caller frees.
long inspectee_atoms(t_jinspector *x, t_atom **av)
{
    // Both outputs are safe to pass on after a failure: the count is 0 and the caller frees
    // whatever *av holds.
    long ac = 0;
    *av = nullptr;
    if (x->inspectees && objectlist_toatoms(x->inspectees, &ac, av) != ERR_NONE)
        ac = 0;
    return ac;
}

// The controller chooses the view from the atoms; without a controller there is none.
t_object *font_view(t_jinspector *x, long ac, t_atom *av)
{
    return x->controller ? static_cast<t_object *>(object_method(x->controller, S("getfontview"),
                                                                 reinterpret_cast<void *>(ac), av))
                         : nullptr;
}

// The font panel edits the inspectees, with the controller's view as client.
void jinspector_updatefonttarget(t_jinspector *x)
{
    t_atom *av = nullptr;
    const long ac = inspectee_atoms(x, &av);
    t_object *view = font_view(x, ac, av);
    // With no inspectees the font panel keeps its present target.
    if (ac > 0)
        object_method(fontpanel_getinstance(), S("set"), reinterpret_cast<void *>(ac), av, view);
    sysmem_freeptr(av);
}

// Asked by the data view as (out view, out atoms, out count).
void getfonttarget(t_jinspector *x, t_object **view, t_atom **av, long *ac)
{
    // On return the atom block belongs to the asker; nothing is written if an output is missing.
    if (!view || !av || !ac)
        return;
    *ac = inspectee_atoms(x, av);
    *view = font_view(x, *ac, *av);
}

void newpatcherview(t_jinspector *x, t_object *view)
{
    if (x->dv)
        jdataview_patchervis(x->dv, view, &x->box.b_ob);
}

void freepatcherview(t_jinspector *x, t_object *view)
{
    if (x->dv)
        jdataview_patcherinvis(x->dv, view);
}

void *jinspector_new(t_symbol *, long argc, t_atom *argv)
{
    // The box can only be made from a dictionary that names its inspectees; without that entry
    // creation ends before anything is allocated.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d || !dictionary_hasentry(d, S("inspectees")))
        return nullptr;
    auto *x = static_cast<t_jinspector *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // These are starting values. attr_dictionary_process comes later, so a width, row height or
    // clue class in the box dictionary replaces them.
    x->untitled = 1;
    x->filtertext = S("");
    x->currentview = S("");
    x->clueclass = S("inspector");
    x->name_width = 160, x->name_minwidth = 100, x->name_maxwidth = 550;
    x->attrname_width = 120, x->attrname_minwidth = 60, x->attrname_maxwidth = 450;
    x->value_width = 180, x->value_minwidth = 100, x->value_maxwidth = 450;
    x->rowheight = 24;
    x->rows = hashtab_new(0);
    // Paired with the call passing false at the start of jinspector_free.
    jinspector_cells_register(x, true);
    if (jbox_new(&x->box, kBoxFlags, argc, argv) != ERR_NONE) {
        object_free(x->rows);
        // Cleared because jinspector_free frees x->rows if it is set, and freeing x must not free
        // the table twice.
        x->rows = nullptr;
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    // Runs the attribute setters, setinspectees among them, so before this line there is no
    // inspectee list to look at.
    attr_dictionary_process(x, d);
    // The first inspectee may adjust the inspector here, before the data view is made, so that
    // changed widths or insets still reach the columns.
    if (t_object *first = x->inspectees ? objectlist_getfirst(x->inspectees) : nullptr)
        object_method(first, S("inspector_customize"), x);
    // The order matters: the data view must exist before it can be shown or sorted, and
    // jinspector_initialize needs the list read from the dictionary. Columns are added hidden and
    // become visible in jinspector_show.
    jinspector_makedataview(x);
    jinspector_initialize(x);
    jinspector_show(x);
    jdataview_sort(x->dv, S("name"), 1);
    jbox_ready(&x->box);
    // From here on the box hears its own changes, which jinspector_notify handles in its first
    // branch. The attributes read from the dictionary above were set before this.
    object_attach_byptr_register(x, x, _sym_box);
    return x;
}

void jinspector_free(t_jinspector *x)
{
    jinspector_cells_register(x, false);
    // A value change still open is closed while the rows, lists and data view exist, because the
    // method may need them.
    if (x->changing)
        object_method(x, S("value_endchange"), S("value"), nullptr);
    object_detach_byptr(x, x);
    jbox_free(&x->box);
    // The lists are detached while both still exist; after this no inspected object notifies a box
    // that is going away.
    detach_rows_lists(x);
    if (x->dv)
        object_free(x->dv);
    if (x->inspectees)
        objectlist_free(x->inspectees);
    if (x->contained)
        objectlist_free(x->contained);
    // The rows go after the lists they point to. That works because attreditor_free touches only
    // the attribute record and the revert value, never the objects.
    if (x->rows)
        object_free(x->rows);
    if (x->disclosure)
        object_free(x->disclosure);
    if (x->categories)
        object_free(x->categories);
}

void jinspector_selectview_msg(t_jinspector *x, long index, t_symbol *name)
{
    jinspector_selectview(x, index, name);
}

void add_double(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_new(name, _sym_float64, 0, nullptr, nullptr, static_cast<long>(offset)));
}

void add_char(t_class *c, const char *name, size_t offset)
{
    class_addattr(c, attr_offset_new(name, _sym_char, 0, nullptr, nullptr, static_cast<long>(offset)));
}

void register_rows()
{
    t_class *c = class_new("attreditor", nullptr, fn_cast<method>(attreditor_free), sizeof(t_attreditor),
                           nullptr, 0, 0);
    class_addattr(c, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_attreditor, dragrole))));
    attreditor_addmethods(c);
    // Rows live outside any patcher, hence the nobox name space, the same one attreditor_new
    // registers them in.
    class_register(_sym_nobox, c);
    s_rowclass = c;
}

}

// A snapshot of the list, so the list may change while a caller works through it. A null list or a
// failed read gives an empty vector; the atom block is freed either way.
std::vector<t_object *> inspector_objects(t_objectlist *list)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_object *> out;
    if (list && objectlist_toatoms(list, &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    sysmem_freeptr(av);
    return out;
}

// Makes a row and stores it in x->rows under the attribute's name, by which it is found later. The
// row borrows the object list, so that list must live as long as the row is used. An empty list
// gives null and stores nothing.
t_attreditor *attreditor_new(t_jinspector *x, t_objectlist *objects, t_symbol *name, long shown, long contained)
{
    // Made once: a row is made for every attribute shown.
    static t_symbol *const ps_nobox = S("nobox"), *const ps_attribute = S("attribute");
    static t_symbol *const ps_basic = S("basic"), *const ps_varname = S("varname");
    t_object *first = objectlist_getfirst(objects);
    if (!first)
        return nullptr;
    auto *r = static_cast<t_attreditor *>(object_alloc(s_rowclass));
    r->inspector = x;
    r->objects = objects;
    r->name = name;
    // The first object stands for all of them where a single attribute record is needed.
    r->attr = object_attr_get(first, name);
    // The row gets a unique name in the name space, so that it can be an object other code
    // attaches to.
    object_register(ps_nobox, symbol_unique(), r);
    // Attribute records are not registered until something listens to one.
    if (r->attr)
        object_attach_byptr_register(r, r->attr, ps_nobox);
    r->dragrole = ps_attribute;
    r->shown = shown ? 1 : 0;
    r->fromcontained = contained ? 1 : 0;
    const long count = objectlist_count(objects);
    // A value to go back to and a class default make sense for one object only. With several
    // inspectees both stay unset, and jinspector_tool_default then depends on styles.
    if (count == 1) {
        object_attr_getvalueof(first, name, &r->revertcount, &r->revert);
        t_class *c = object_class(first);
        t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
        r->hasclassdefault = proto && dictionary_hasentry(proto, name) ? 1 : 0;
    }
    // Both flags need every object to agree: with three objects of which two mark the attribute as
    // basic, basic ends as 0. Box starts as false for an empty count.
    bool basic = true, box = count > 0;
    for (t_object *o : inspector_objects(objects)) {
        basic = basic && object_attr_attr_getlong(o, name, ps_basic) != 0;
        box = box && object_attr_jboxattr(o, name);
    }
    // "varname" counts as basic even where the attribute is not marked so.
    r->basic = basic || name == ps_varname;
    r->boxattr = box ? 1 : 0;
    hashtab_store(x->rows, name, r);
    return r;
}

// Sets up the data view and its three columns but no rows. The column messages named here are sent
// to the client, the inspector box, which has methods under those names.
void jinspector_makedataview(t_jinspector *x)
{
    t_jdataview *dv = jdataview_new();
    x->dv = dv;
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 0);
    jdataview_setheight(dv, static_cast<long>(x->rowheight));
    jdataview_setfontname(dv, jbox_get_fontname(&x->box.b_ob));
    jdataview_setfontsize(dv, jbox_get_fontsize(&x->box.b_ob));
    jdataview_setdragenabled(dv, 1);
    jdataview_setcolumnheadercluemsg(dv, S("columnheaderclue"));
    // The same 24 or 0 as in inspector_state.cpp, where restoring an object's state writes this
    // preference.
    jdataview_setcolumnheaderheight(dv, inspector_prefs().showheader ? 24 : 0);
    jdataview_setrowinset(dv, x->top_inset, x->bottom_inset);
    jdataview_setpaintcellseparator(dv, 0);
    jdataview_setdrawheadertopline(dv, 1);
    jdataview_setdrawheaderbottomline(dv, 0);
    jdataview_setdrawgrid(dv, 0);
    jdataview_setheadersolidcolor(dv, 1);
    const struct {
        const char *theme, *attr;
    } links[] = {{"inspector_selectedrow", "selectcolor"},        {"inspector_background", "rowcolor1"},
                 {"refbar_stripe2", "rowcolor2"},                {"zovwindow_posttext", "headertextcolor"},
                 {"inspector_header_background", "headerbgcolor"}, {"inspector_headerline", "headerlinecolor"}};
    // Links each theme colour to an attribute of the data view.
    for (const auto &l : links)
        jcolor_linkcolor(reinterpret_cast<t_object *>(dv), S(l.theme), S(l.attr));
    jdataview_setrowcolor1(dv, &x->brgba);
    jdataview_setrowcolor2(dv, &x->frgba);
    jcolor_getcolor(S("inspector_selectedrow"), &x->selectcolor, nullptr);
    jdataview_setselectcolor(dv, &x->selectcolor);

    const struct {
        const char *name, *label;
        double width, minwidth, maxwidth;
    } columns[] = {{"attrname", "Attribute", x->attrname_width, x->attrname_minwidth, x->attrname_maxwidth},
                   {"name", "Setting", x->name_width, x->name_minwidth, x->name_maxwidth},
                   {"value", "Value", x->value_width, x->value_minwidth, x->value_maxwidth}};
    // The widths come from the inspector's own fields, so they must be final by now. The labels
    // are translated, while the column names stay fixed because messages and stored states use
    // them.
    for (const auto &c : columns) {
        t_jcolumn *col = jdataview_addcolumn_hidden(dv, S(c.name), nullptr, 1);
        jcolumn_setlabel(col, gensym_tr(c.label));
        jcolumn_setwidth(col, static_cast<long>(c.width));
        jcolumn_setminwidth(col, static_cast<long>(c.minwidth));
        jcolumn_setmaxwidth(col, static_cast<long>(c.maxwidth));
        jcolumn_setdraggable(col, 0);
        jcolumn_setcellcluemsg(col, S("cell_clue"));
        jcolumn_setcelltextcolormsg(col, S("name_textcolor"));
        // The first letter tells the columns apart: v for value, a for attrname, and anything else
        // is the name column. A new column starting with one of these letters would get that one's
        // treatment.
        if (c.name[0] == 'v') {
            jcolumn_setrowcomponentmsg(col, S("value_rowcomponent"));
            // Set, begin and end: the same messages jinspector_setrowvalue sends, so typing in a
            // cell and using a tool take one path.
            jcolumn_setvaluemsg(col, S("value_setvalue"), S("value_beginchange"), S("value_endchange"));
            jdataview_setreturnkeycolumn(dv, col);
            continue;
        }
        jcolumn_setrowcomponentmsg(col, S("name_rowcomponent"));
        jcolumn_setvaluemsg(col, S("name_setvalue"), nullptr, nullptr);
        jcolumn_setcelltextstylemsg(col, S("name_textstyle"));
        jcolumn_setindentspacing(col, 20);
        // Both name columns share this method, which looks at the sorted column's name to choose
        // between attribute name and label.
        jcolumn_setcustomsort(col, S("name_sort"));
        if (c.name[0] == 'a') {
            // Of the three columns only the attribute name is marked as hideable, in step with
            // attrvisible in jinspector_show.
            jcolumn_sethideable(col, 1);
        } else {
            jdataview_setsearchcolumn(dv, col);
            jcolumn_setshowinfobutton(col, 1);
            // The justify attribute is read once, when the column is made.
            jcolumn_setjustification(col, x->justify ? 2 : 1);
        }
    }
    jdataview_setautosizerightcolumn(dv, 1);
    if (x->inspectees)
        jdataview_setcontext(dv, objectlist_getfirst(x->inspectees));
}

void jinspector_show(t_jinspector *x)
{
    if (!x->dv)
        return;
    // The attribute name column depends on a setting; the other two are always shown.
    jdataview_colname_setvisible(x->dv, S("attrname"), x->attrvisible ? 1 : 0);
    jdataview_colname_setvisible(x->dv, S("name"), 1);
    jdataview_colname_setvisible(x->dv, S("value"), 1);
}

// Makes the rows for the common attributes of the inspectees, then the category records, and only
// then starts to listen to the objects. With no inspectees it leaves everything as it was.
void jinspector_initialize(t_jinspector *x)
{
    if (!x->inspectees || !objectlist_count(x->inspectees))
        return;
    // A contained list from an earlier run is detached and freed before a new one can take its
    // place.
    if (x->contained) {
        objectlist_detach(x->contained, &x->box.b_ob);
        objectlist_free(x->contained);
        x->contained = nullptr;
    }
    t_object *first = objectlist_getfirst(x->inspectees);
    t_objectlist *inside = nullptr;
    bool contained_rows = false;
    t_class *c = object_class(first);
    // Only boxes are asked for objects inside them. The cast to t_jbox is valid because the name
    // space has been tested first.
    if (c && object_namespace(first) == _sym_box && !reinterpret_cast<t_jbox *>(first)->b_classbit17) {
        inside = objectlist_fromboxobjectlist(x->inspectees);
        // The contained objects get rows only if they are really other objects than the boxes and
        // all of one class; otherwise the inner list is freed at the end.
        if (inside && !objectlist_same(inside, x->inspectees) && objectlist_sameclass(inside)) {
            long n = 0;
            t_symbol **names = nullptr;
            objectlist_getcommonobjattributes(inside, &n, &names);
            make_rows(x, inside, n, names, 1);
            contained_rows = n > 0;
            sysmem_freeptr(names);
        }
    }
    long n = 0;
    t_symbol **names = nullptr;
    objectlist_getcommonboxattributes(x->inspectees, &n, &names);
    // The box rows come second, over the inspectee list itself; contained is 0 here and 1 above,
    // so a row knows which kind it is.
    make_rows(x, x->inspectees, n, names, 0);
    sysmem_freeptr(names);
    if (n > 0) {
        if (x->categories)
            object_free(x->categories);
        x->categories = hashtab_new(0);
        // The records are plain memory blocks from sysmem_newptrclear, so the table must free them
        // as memory and not as objects.
        hashtab_flags(x->categories, CONTAINER_FLAG_MEMORY);
        long count = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(x->rows, &count, &keys);
        for (long i = 0; i < count; ++i) {
            t_symbol *category = attreditor_category(row_named(x, keys[i]));
            // Many rows share a category, and one record serves them all. It starts zeroed:
            // unmarked and without a section until the first rebuild.
            if (!hashtab_hasentry(x->categories, category))
                hashtab_store(x->categories, category, sysmem_newptrclear(sizeof(t_jinspector_category)));
        }
        sysmem_freeptr(keys);
        // Needs the full set of rows, from the boxes and from the contained objects, so it follows
        // both make_rows calls.
        jinspector_analyzeattributes(x);
        objectlist_attach(x->inspectees, &x->box.b_ob);
        if (contained_rows) {
            x->contained = inside;
            objectlist_attach(inside, &x->box.b_ob);
            // The list now belongs to x->contained; clearing the local pointer keeps the code
            // below from freeing it.
            inside = nullptr;
        }
    }
    // Here inside is still set only if it was not handed over. With no rows made from it nobody
    // refers to it and it is freed; with rows made it has to be kept.
    if (inside && !contained_rows)
        objectlist_free(inside);
    else if (inside && contained_rows && !x->contained)
        x->contained = inside;  // rows refer to it
}

void jinspector_analyzeattributes(t_jinspector *x)
{
    std::vector<t_attreditor *> rows = jinspector_rows(x);
    // The marks are built in sorted order, and jinspector_analyzerows judges the rows as one list.
    // Its results are copied back by index, so rows and marks must keep the same order until the
    // last loop is done.
    attreditor_sortrows(rows);
    std::vector<jinspector_basicrow> marks;
    for (t_attreditor *r : rows)
        marks.push_back({r->name, r->boxattr != 0, r->basic != 0});
    jinspector_analyzerows(marks);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->basic = marks[i].basic ? 1 : 0;
}

void jinspector_setinvisibleattr(t_jinspector *x, t_symbol *name, t_object *o)
{
    // Works for an inspectee or a contained object; an object the inspector does not hold is
    // ignored.
    t_objectlist *list = list_holding(x, o);
    if (!list || !name)
        return;
    t_attreditor *row = row_named(x, name);
    // The attribute's present state decides, not the message that led here, so a call put off to
    // the queue acts on what is true when it runs.
    const bool showable = object_attr_inspectable(o, name) != 0;
    if (!row && showable) {
        // The new row covers the whole list that holds o, not o alone, and is marked as contained
        // when that is the second list.
        row = attreditor_new(x, list, name, 1, list == x->contained);
        if (row && x->dv)
            jdataview_addrow(x->dv, row);
    } else if (row && !showable) {
        jinspector_removerow(x, row);
    }
}

// Brings the row's enabled state up to date for an attribute of the given class. Without a shown
// row there is nothing to change.
void jinspector_checkattrdisabled(t_jinspector *x, t_symbol *classname, t_symbol *name)
{
    t_object *first = x->inspectees ? objectlist_getfirst(x->inspectees) : nullptr;
    t_object *box = nullptr;
    if (!first || !classname || !name)
        return;
    if (object_namespace(first) == _sym_box)
        box = first;
    else
        object_obex_lookup(first, S("#B"), &box);
    // The class asked about may be that of the box or of the object inside it; a request for any
    // other class is not for this inspector.
    if (!box || (classname != object_classname(box) && classname != object_classname(first)))
        return;
    if (t_attreditor *row = row_named(x, name); row && row->shown && x->dv)
        jdataview_enablerow(x->dv, row, object_attr_getdisabled(first, name) ? 0 : 1);
}

// Gives the description when asked for it. Otherwise the object's own help name comes first, if it
// has such a method, and the class name is the fallback.
t_symbol *jinspector_objectname(t_object *x, long description)
{
    if (description)
        return object_attr_getsym(x, S("description"));
    if (zgetfn(x, _sym_helpname)) {
        // The method writes its text into this buffer, so the name has to fit in 519 characters;
        // it starts empty in case nothing is written.
        char text[520] = "";
        object_method(x, _sym_helpname, text);
        return gensym(text);
    }
    return object_classname(x);
}

// Can be called again without harm: once s_class is set it returns at once. The row class and the
// symbol objects come first, since making an inspector and remembering a view depend on them.
void jinspector_initclass(void)
{
    if (s_class)
        return;
    register_rows();
    symobject_initclass();
    t_class *c = class_new("inspector", fn_cast<method>(jinspector_new), fn_cast<method>(jinspector_free),
                           sizeof(t_jinspector), nullptr, ATOM_VARARGS, 0);
    // Has the box created from a dictionary, which is what jinspector_new expects to find in its
    // arguments.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    // The font attributes requested here are the ones jinspector_notify passes on to the data
    // view.
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(jinspector_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinspector_selectview_msg), "selectview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinspector_selectcategory), "selectcategory", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinspector_scrolltonamedcategory), "scrolltonamedcategory", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jinspector_checkattrdisabled), "checkattrdisabled", ATOM_PRIVATE, 0);
    jinspector_addviewmethods(c);
    jinspector_addcellmethods(c);
    class_addmethod(c, fn_cast<method>(getfonttarget), "getfonttarget", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jdataview_containersizechange), "containersizechange", ATOM_PRIVATE, 0);
    // Others may read the data view through this attribute but not replace it, as the inspector
    // creates and frees it.
    class_addattr(c, attr_offset_new("dv", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_jinspector, dv))));
    // Each field listed must be a single char, because add_char registers the bare offset with
    // that type and nothing checks the match.
    for (const auto &[name, offset] :
         std::initializer_list<std::pair<const char *, size_t>>{{"autosize", offsetof(t_jinspector, autosize)},
                                                               {"boxtarget", offsetof(t_jinspector, boxtarget)},
                                                               {"attrvisible", offsetof(t_jinspector, attrvisible)},
                                                               {"sectionheaders", offsetof(t_jinspector, sectionheaders)},
                                                               {"cluelookupattr", offsetof(t_jinspector, cluelookupattr)},
                                                               {"showsaveable", offsetof(t_jinspector, showsaveable)},
                                                               {"objtype", offsetof(t_jinspector, objtype)},
                                                               {"modal", offsetof(t_jinspector, modal)},
                                                               {"justify", offsetof(t_jinspector, justify)},
                                                               {"savelasttab", offsetof(t_jinspector, savelasttab)}})
        add_char(c, name, offset);
    // Goes through the two accessors since the value is a list object and not a plain field. The
    // setter is how the inspectees in the box dictionary reach the inspector.
    class_addattr(c, attribute_new("inspectees", _sym_atom, ATTR_FLAG_NO_USER_SET, fn_cast<method>(getinspectees),
                                   fn_cast<method>(setinspectees)));
    for (const auto &[name, offset] :
         std::initializer_list<std::pair<const char *, size_t>>{{"brgba", offsetof(t_jinspector, brgba)},
                                                               {"frgba", offsetof(t_jinspector, frgba)}}) {
        // Four doubles each, the components of a colour.
        class_addattr(c, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               static_cast<long>(offset)));
        class_attr_addattr_parse(c, S(name), "paint", _sym_long, 0, "1");
    }
    // The same rule as for the char fields above: add_double writes straight to the offset, so
    // each field must be a double.
    for (const auto &[name, offset] : std::initializer_list<std::pair<const char *, size_t>>{
             {"name_width", offsetof(t_jinspector, name_width)},
             {"name_minwidth", offsetof(t_jinspector, name_minwidth)},
             {"name_maxwidth", offsetof(t_jinspector, name_maxwidth)},
             {"attrname_width", offsetof(t_jinspector, attrname_width)},
             {"attrname_minwidth", offsetof(t_jinspector, attrname_minwidth)},
             {"attrname_maxwidth", offsetof(t_jinspector, attrname_maxwidth)},
             {"value_width", offsetof(t_jinspector, value_width)},
             {"value_minwidth", offsetof(t_jinspector, value_minwidth)},
             {"value_maxwidth", offsetof(t_jinspector, value_maxwidth)},
             {"rowheight", offsetof(t_jinspector, rowheight)}})
        add_double(c, name, offset);
    class_addattr(c, attr_offset_new("clueclass", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_jinspector, clueclass))));
    for (const auto &[name, offset] :
         std::initializer_list<std::pair<const char *, size_t>>{{"top_inset", offsetof(t_jinspector, top_inset)},
                                                               {"bottom_inset", offsetof(t_jinspector, bottom_inset)}})
        class_addattr(c, attr_offset_new(name, _sym_int32, 0, nullptr, fn_cast<method>(setinsets),
                                         static_cast<long>(offset)));
    class_addattr(c, attr_offset_new("controller", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_jinspector, controller))));
    class_attr_addattr_parse(c, _sym_patching_rect, "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_attr_addattr_parse(c, _sym_fontname, "default", _sym_symbol, 0, systemfontname());
    class_attr_addattr_parse(c, _sym_fontsize, "default", _sym_float64, 0, "10.");
    // The class is registered once all its methods and attributes are in place, and s_class is set
    // after that.
    class_register(_sym_box, c);
    s_class = c;
    inspectorcontroller_initclass();
}
