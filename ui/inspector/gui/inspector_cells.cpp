// What the inspector's data view asks of it for every cell, and the edits
// it hands back: texts, values, editors, colours, renames and value changes.
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_controller.h"
#include "ui/editing/undo_records.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "zov/eventcontext.h"
#include "zov/fileformat.h"
#include "ui/inspector/gui/inspector_model.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Inspectors alive: a value set may free the one that made it.
std::set<const t_jinspector *> s_live;

// Answers what the data view asks about each cell and carries its edits back to the inspected
// objects, through methods that jinspector_addcellmethods binds by name. Values and menus are read
// from the row's first object, while edits go to all objects of the row. A value edit runs between
// value_beginchange and value_endchange, which open and close a transaction on the patcher's
// controller when there is one. Because setting a value may free the inspector, s_live is
// consulted before the inspector is used again.
t_symbol *S(const char *s)
{
    return gensym(s);
}

t_object *first_object(t_attreditor *row)
{
    return row ? objectlist_getfirst(row->objects) : nullptr;
}

// One frozen object is enough for the whole row to count as frozen, even when the first object is
// not.
bool any_frozen(t_attreditor *row)
{
    for (t_object *o : inspector_objects(row->objects))
        if (object_attr_frozen(o, row->name))
            return true;
    return false;
}

// With frozen at 1 this reads the frozen value, with 0 the current one. The text is copied into a
// string so that the block can be freed here, and a null text becomes an empty string.
std::string value_text(t_object *o, t_symbol *name, long frozen)
{
    long size = 0;
    char *text = nullptr;
    object_attr_gettext_frozen(o, name, frozen, &size, &text);
    std::string s = text ? text : "";
    sysmem_freeptr(text);
    return s;
}

// Both getcelltextlength and getcelltext build the text here, so the length and the text follow
// the same rules. A row without objects or an unknown column gives an empty string.
std::string cell_text(t_attreditor *row, t_symbol *col)
{
    t_object *first = first_object(row);
    if (!first)
        return "";
    if (col == S("attrname"))
        return row->name->s_name[0] == '_' ? str_tr("(hidden)") : row->name->s_name;
    if (col == S("name")) {
        std::string label = jinspector_attrlabel(first, row->name)->s_name;
        // The first frozen object found supplies the value in braces, so a label "Size" frozen at
        // 12 reads "Size {12}".
        for (t_object *o : inspector_objects(row->objects))
            if (object_attr_frozen(o, row->name))
                return label + " {" + value_text(o, row->name, 1) + "}";
        return label;
    }
    if (col == S("value"))
        return value_text(first, row->name, 0);
    return "";
}

void getcelltextlength(t_jinspector *, t_symbol *col, t_attreditor *row, long *length)
{
    if (length)
        *length = static_cast<long>(cell_text(row, col).size());
}

void getcelltext(t_jinspector *, t_symbol *col, t_attreditor *row, char *text, long maxlen)
{
    if (!text || maxlen < 1)
        return;
    const std::string s = cell_text(row, col);
    // One byte of maxlen is kept for the terminator: with maxlen 4, "abcdef" is cut to "abc".
    // getcelltextlength does not count that byte.
    const size_t n = std::min(s.size(), static_cast<size_t>(maxlen - 1));
    std::memcpy(text, s.data(), n);
    text[n] = '\0';
}

// A colour as the colour cell takes it: a fill's dictionary (with its theme
// colour), else the theme colour's name or the plain colour.
void colour_value(t_object *o, t_symbol *name, long *ac, t_atom **av)
{
    if (!object_attr_getfill(o, name)) {
        object_attr_dynamiccolor_getatomsforinspector(o, name, ac, av);
        return;
    }
    object_attr_getvalueof(o, name, ac, av);
    // Anything but a single dictionary is handed on just as the attribute gave it.
    if (*ac != 1 || atom_gettype(*av) != ATOM_OBJECT || !object_classname_compare(atom_getobj(*av), S("dictionary")))
        return;
    auto *d = static_cast<t_dictionary *>(atom_getobj(*av));
    long dc = 0;
    t_atom *dv = nullptr;
    object_attr_dynamiccolor_getatomsforinspector(o, name, &dc, &dv);
    // A theme colour's name travels beside the dictionary, so the result grows to two atoms. The
    // dictionary atom is copied into the new block before the old block is freed.
    if (dc == 1 && atom_gettype(dv) == ATOM_SYMBOL) {
        t_atom *two = static_cast<t_atom *>(sysmem_newptr(2 * static_cast<long>(sizeof(t_atom))));
        two[0] = **av;
        atom_setsym(two + 1, atom_getsym(dv));
        sysmem_freeptr(*av);
        *av = two;
        *ac = 2;
    } else if (dc > 0) {
        // A plain colour goes into the dictionary itself, so the result stays at one atom.
        dictionary_appendatoms(d, S("dynamiccolor"), dc, dv);
    }
    sysmem_freeptr(dv);
}

void getcellvalue(t_jinspector *, t_symbol *col, t_attreditor *row, long *argc, t_atom *argv)
{
    t_object *first = first_object(row);
    if (!argc || !argv || !first)
        return;
    // argc carries the room in argv on the way in and the number of atoms written on the way out,
    // so the room is saved before argc is cleared.
    const long room = *argc;
    *argc = 0;
    if (col == S("attrname") || col == S("name")) {
        if (room > 0) {
            atom_setsym(argv, col == S("name") ? jinspector_attrlabel(first, row->name) : row->name);
            *argc = 1;
        }
        return;
    }
    if (col != S("value"))
        return;
    long ac = 0;
    t_atom *av = nullptr;
    // Colour cells need the fill or theme form that colour_value builds; other types take the
    // attribute's value unchanged.
    if (object_attr_geteditortype(first, row->name) == S("rgba"))
        colour_value(first, row->name, &ac, &av);
    else
        object_attr_getvalueof(first, row->name, &ac, &av);
    *argc = std::min(ac, room);
    // Only what fits is copied: four atoms with room for two give two. The block that was read is
    // then freed, as the caller keeps just its own array.
    std::copy(av, av + *argc, argv);
    sysmem_freeptr(av);
}

bool same_atom(const t_atom *a, const t_atom *b)
{
    // Symbols are interned, so comparing pointers is enough, and a symbol never equals a number.
    // Numbers are compared as floats, so an integer 12 matches 12.0.
    if (atom_gettype(a) == ATOM_SYMBOL || atom_gettype(b) == ATOM_SYMBOL)
        return atom_gettype(a) == atom_gettype(b) && atom_getsym(a) == atom_getsym(b);
    return atom_getfloat(a) == atom_getfloat(b);
}

// The "enumvals" in the caller's room, an enabled byte per item when the
// attribute has an enabled list, and the current item.
void getcellmenu(t_jinspector *, t_symbol *col, t_attreditor *row, long *argc, t_atom *argv, char **enabled,
                 long *current)
{
    t_object *first = first_object(row);
    // The outputs are reset before the checks, so each early return leaves no current item and no
    // enabled list.
    if (current)
        *current = -1;
    if (enabled)
        *enabled = nullptr;
    if (!argc || !argv || col != S("value") || !first) {
        if (argc)
            *argc = 0;
        return;
    }
    const long room = *argc;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getenumvals(first, row->name, &ac, &av);
    *argc = std::min(ac, room);
    std::copy(av, av + *argc, argv);
    long ec = 0;
    t_atom *ev = nullptr;
    // The byte array is made only when there are items and the attribute has an enabled list;
    // otherwise it stays null. It is not freed here but handed to the caller.
    if (enabled && *argc > 0 && object_attr_getenumenabled(first, row->name, &ec, &ev) == ERR_NONE && ev) {
        *enabled = static_cast<char *>(sysmem_newptr(*argc));
        // Items past the end of the enabled list count as enabled: three items with the list 1 0
        // give 1 0 1.
        for (long i = 0; i < *argc; ++i)
            (*enabled)[i] = i < ec ? (atom_getlong(ev + i) != 0) : 1;
    }
    sysmem_freeptr(ev);
    long vc = 0;
    t_atom *vv = nullptr;
    object_attr_getvalueof(first, row->name, &vc, &vv);
    t_symbol *type = object_attr_geteditortype(first, row->name);
    if (current && vc > 0 && vv) {
        // These types hold the chosen value itself, so its position has to be searched for, and no
        // match leaves -1. An "enumindex" value is already the position.
        if (type == S("enum") || type == S("fontsize")) {
            for (long i = 0; i < ac; ++i)
                if (same_atom(av + i, vv)) {
                    *current = i;
                    break;
                }
        } else if (type == S("enumindex")) {
            *current = static_cast<long>(atom_getlong(vv));
        }
    }
    sysmem_freeptr(vv);
    sysmem_freeptr(av);
}

// The types a file cell accepts; the flag says the caller frees them.
void getcellfiletypes(t_jinspector *, t_symbol *, t_attreditor *row, long *count, unsigned int **types, char *alloc)
{
    if (!count || !types || !alloc)
        return;
    *count = 0;
    *types = nullptr;
    *alloc = 0;
    t_object *first = first_object(row);
    // The kind is recorded in the row by jinspector_editorchoice, so that must have run for this
    // row first; until then no types are given.
    t_symbol *kind = row->fileeditortype;
    if (!first || !kind || kind == S(""))
        return;
    if (kind == S("file")) {
        // For a plain "file" the object itself supplies the types, through the message its
        // attribute names. That message also fills in the alloc flag, and without one the outputs
        // stay empty.
        t_symbol *msg = object_attr_attr_getsym(first, row->name, S("filetypemessage"));
        if (msg && *msg->s_name)
            object_method(first, msg, count, types, alloc);
        return;
    }
    if (kind == S("filefolder")) {
        *types = static_cast<unsigned int *>(sysmem_newptr(sizeof(unsigned int)));
        **types = 0x666f6c64; // 'fold'
        *count = 1;
        *alloc = 1;
        return;
    }
    long n = 0, found = 0;
    uint32_t *kinds = nullptr;
    // A failed or empty lookup frees the list and leaves the outputs at zero. On success the block
    // passes to the caller, which alloc at 1 tells it to free.
    if (filekind_getfiletypes(kind, &n, &kinds, &found) != 0 || !found || n <= 0) {
        sysmem_freeptr(kinds);
        return;
    }
    *types = reinterpret_cast<unsigned int *>(kinds);
    *count = n;
    *alloc = 1;
}

void getcellcolor(t_jinspector *x, t_symbol *, t_attreditor *, long odd, t_jrgba *c)
{
    if (c)
        *c = odd ? x->frgba : x->brgba;
}

t_atom_long getcellindentlevel(t_jinspector *x, t_symbol *col, t_attreditor *)
{
    if (col == S("attrname"))
        return 1;
    // The label column is indented only while the "attrname" column is hidden, so one of the two
    // takes the indent when both could show.
    return col == S("name") && !jdataview_colname_getvisible(x->dv, S("attrname")) ? 1 : 0;
}

void getcelldescription(t_jinspector *, t_symbol *, t_attreditor *row, char *text)
{
    if (text && first_object(row))
        std::strcpy(text, jinspector_attrlabel(first_object(row), row->name)->s_name);
}

void *getcellfilterval(t_jinspector *, t_symbol *, t_attreditor *row)
{
    return first_object(row) ? object_attr_attr_getsym(first_object(row), row->name, S("filterval")) : nullptr;
}

void *getrowobject(t_jinspector *, t_attreditor *row)
{
    // The row record is itself the object, so messages for the row go to the t_attreditor and not
    // to an inspected object.
    return row;
}

void name_rowcomponent(t_jinspector *, t_symbol *, t_attreditor *row, long *kind, long *, t_symbol **label)
{
    if (kind)
        *kind = JCOLUMN_COMPONENT_NONE;
    if (label)
        *label = row->name;
}

void value_rowcomponent(t_jinspector *, t_symbol *, t_attreditor *row, long *kind, long *options, t_symbol **label)
{
    // The caller's options are the starting value, so a kind that assigns none of its own, such as
    // a checkbox or a colour, keeps them.
    long k = 0, o = options ? *options : 0;
    k = jinspector_editorchoice(row, &o);
    if (kind)
        *kind = k;
    if (options)
        *options = o;
    if (label)
        *label = row->name;
}

void set_theme_colour(const char *name, t_jrgba *c)
{
    jcolor_getcolor(S(name), c, nullptr);
}

void name_textcolor(t_jinspector *, t_symbol *, t_attreditor *row, t_jrgba *c)
{
    t_object *first = first_object(row);
    if (!c || !first)
        return;
    // Disabled is tested before frozen, so an attribute that is both takes the disabled colour.
    if (object_attr_getdisabled(first, row->name))
        set_theme_colour("inspector_disabled_text", c);
    else if (any_frozen(row))
        set_theme_colour("iceice", c);
    else
        set_theme_colour("zovwindow_posttext", c);
}

void value_textcolor(t_jinspector *, t_symbol *, t_attreditor *row, t_jrgba *c)
{
    // The colour is written only for a disabled attribute; otherwise the caller's colour stands.
    if (c && first_object(row) && object_attr_getdisabled(first_object(row), row->name))
        set_theme_colour("inspector_disabled_text", c);
}

// Names each object of the row was made with carry no saving flag.
bool unsaved(t_object *o, t_symbol *name)
{
    // Any one of the three flags is enough for the attribute to count as saved.
    for (const char *flag : {"save", "jboxattr", "selfsave"})
        if (object_attr_attr_getlong(o, name, S(flag)))
            return false;
    return true;
}

void name_textstyle(t_jinspector *x, t_symbol *, t_attreditor *row, long *style, long *)
{
    if (!style || !x->showsaveable || any_frozen(row))
        return;
    bool some = false;
    // One object that does not save the attribute is enough to mark the row.
    for (t_object *o : inspector_objects(row->objects))
        some = some || unsaved(o, row->name);
    if (!some)
        return;
    t_linklist *list = linklist_new();
    // The list only refers to the object, so freeing the list below must not free the object with
    // it. This flag is what ensures that.
    linklist_flags(list, CONTAINER_FLAG_REF);
    linklist_append(list, first_object(row));
    if (!objectlist_attr_isparam(list, row->name))
        *style = 2;
    object_free(list);
}

t_attreditor *row_named(t_jinspector *x, t_symbol *name)
{
    void *found = nullptr;
    // Null covers both an inspector without a row table and a name that has no row.
    if (!x->rows || hashtab_lookup(x->rows, name, &found) != ERR_NONE)
        return nullptr;
    return static_cast<t_attreditor *>(found);
}

bool any_has(t_objectlist *list, t_symbol *name)
{
    for (t_object *o : inspector_objects(list))
        if (object_attr_get(o, name))
            return true;
    return false;
}

// Renames an instance attribute on every object of the row; a name the
// objects already have is refused, so no second attribute of that name
// comes and no row is stored over another.
void name_setvalue(t_jinspector *x, t_symbol *, t_attreditor *row, long argc, t_atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_SYMBOL)
        return;
    t_symbol *renamed = atom_getsym(argv);
    t_symbol *old = row->name;
    if (renamed == old || renamed == S(""))
        return;
    if (any_has(row->objects, renamed) || any_has(x->inspectees, renamed) || row_named(x, renamed))
        return;
    t_symbol *names[2] = {old, renamed};
    // The objects are told of both names while the old attribute still exists, before its value is
    // moved and it is deleted.
    for (t_object *o : inspector_objects(row->objects))
        object_notify(o, S("attr_renamed"), names);
    long ac = 0;
    t_atom *av = nullptr;
    // The old value is read before the attribute is deleted and becomes the starting value of the
    // new one. It comes from the first object and is given to all of them.
    object_attr_getvalueof(first_object(row), old, &ac, &av);
    // The row lets go of the old attribute record before object_deleteattr removes it, and
    // attaches to the new record further down.
    if (row->attr)
        object_detach_byptr(row, row->attr);
    row->attr = objectlist_addattr(x->inspectees, renamed, _sym_atom, 0, ac, av);
    sysmem_freeptr(av);
    for (t_object *o : inspector_objects(row->objects))
        object_deleteattr(o, old);
    if (row->attr)
        object_attach_byptr_register(row, row->attr, S("nobox"));
    // The key is taken out without freeing the row, because the same row is stored again under its
    // new name. The hashtab_delete used in jinspector_removerow would free it.
    hashtab_chuckkey(x->rows, old);
    row->name = renamed;
    hashtab_store(x->rows, renamed, row);
    if (x->dv)
        jdataview_redrawrow(x->dv, row);
}

t_object *controller_of(t_object *o)
{
    if (!o)
        return nullptr;
    // A patcher gives its own controller and a box that of the patcher it sits in. Anything else,
    // or a box without a patcher, gives null.
    if (object_classname_compare(o, S("jpatcher")))
        return jpatcher_get_controller(o);
    t_object *patcher = object_namespace(o) == _sym_box ? jbox_get_patcher(o) : nullptr;
    return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

t_object *edit_controller(t_jinspector *x)
{
    t_object *first = x->inspectees ? objectlist_getfirst(x->inspectees) : nullptr;
    if (!first)
        return nullptr;
    // For a box the edit belongs to the patcher around it; otherwise only an inspected patcher has
    // a controller. Null means that the edit runs without a transaction.
    if (x->boxtarget)
        return controller_of(first);
    return object_classname_compare(first, S("jpatcher")) ? jpatcher_get_controller(first) : nullptr;
}

void value_beginchange(t_jinspector *x, t_symbol *, t_attreditor *row)
{
    x->changing = 1;
    // The value is kept once, before the first change, and later edits leave it alone as revert is
    // then set. It is kept only for a row with one object, since several objects may hold
    // different values.
    if (row && !row->revert && objectlist_count(row->objects) == 1)
        object_attr_getvalueof(first_object(row), row->name, &row->revertcount, &row->revert);
    if (t_object *controller = edit_controller(x))
        jpatchercontroller_begintransaction_localized(controller, S(x->boxtarget ? "attrchange" : "patcherattrchange"));
}

void value_setvalue(t_jinspector *x, t_symbol *, t_attreditor *row, long argc, t_atom *argv)
{
    long options = 0;
    jinspector_editorchoice(row, &options);
    // The name is copied out of the row because setting the value may free the inspector and its
    // rows, and the name is still needed for the notice below.
    t_symbol *name = row->name;
    if (x->boxtarget) {
        t_object *first = first_object(row);
        t_object *patcher = first && object_namespace(first) == _sym_box ? jbox_get_patcher(first) : nullptr;
        t_object *top = patcher ? jpatcher_get_toppatcher(patcher) : nullptr;
        // The context is ended only if it was really begun, so the two calls stay paired.
        const bool context = eventcontext_begin(EVENTCONTEXT_CLASS_UI, 0, 0, top) != nullptr;
        objectlist_setattr(row->objects, name, controller_of(first), argc, argv);
        if (context)
            eventcontext_end();
        // This path leaves without touching the inspector, which may be gone by now.
        return;
    }
    objectlist_attr_setvalueof(row->objects, name, argc, argv);
    // The test for a live inspector has to come first, as reading changelistener from a freed one
    // would be invalid.
    if (s_live.count(x) && x->changelistener)
        object_method(x->changelistener, S("inspectorchange"), name);
}

// Whether the controller's open transaction holds a change.
bool transaction_changed(t_object *controller)
{
    t_jpatchercontroller *c = zov_editing::controller_cast(controller);
    return c && c->open && c->open->dolist && !c->open->dolist->items.empty();
}

// The inspector its controller shows now.
bool current_of_controller(t_jinspector *x)
{
    // The controller's class is checked before the cast, since only an inspector controller has
    // the inspector field that is compared.
    return x->controller && object_classname_compare(x->controller, S("inspectorcontroller")) &&
           reinterpret_cast<t_inspectorcontroller *>(x->controller)->inspector == x;
}

void value_endchange(t_jinspector *x, t_symbol *, t_attreditor *)
{
    // An end without a matching begin does nothing. The flag is cleared before the transaction
    // ends, so a second call that arrives meanwhile returns here.
    if (!x->changing)
        return;
    x->changing = 0;
    t_object *controller = edit_controller(x);
    if (!controller)
        return;
    // This must be read before the transaction is ended, while the controller still has it open.
    const bool changed = x->boxtarget && transaction_changed(controller);
    jpatchercontroller_endtransaction(controller);
    // Ending the transaction can run other code, so the inspector is checked for being alive
    // before its fields are read. The boxes are redrawn only if something changed and the
    // controller still shows this inspector.
    if (changed && s_live.count(x) && current_of_controller(x))
        for (t_object *o : inspector_objects(x->inspectees))
            if (object_namespace(o) == _sym_box)
                jbox_redraw(reinterpret_cast<t_jbox *>(o));
}

void selected(t_jinspector *x, t_symbol *, t_attreditor *row)
{
    object_notify(x, S("selectedrow"), row);
}

void unselected(t_jinspector *x)
{
    object_notify(x, S("unselected"), nullptr);
}

void getcellunits(t_jinspector *, t_symbol *col, t_attreditor *row, void *a, void *b)
{
    if (col == S("value") && first_object(row))
        object_method(first_object(row), S("getunitstext"), row->name, a, b);
}

void setcellunits(t_jinspector *, t_symbol *col, t_attreditor *row, t_symbol *unit)
{
    if (col != S("value"))
        return;
    for (t_object *o : inspector_objects(row->objects))
        object_method(o, S("setunitsym"), row->name, unit);
}

void getcellunitsyms(t_jinspector *, t_symbol *col, t_attreditor *row, long *ac, t_atom **av)
{
    if (!ac || !av)
        return;
    *ac = 0;
    *av = nullptr;
    if (col == S("value") && first_object(row))
        object_attr_attr_getvalueof(first_object(row), row->name, S("units"), ac, av);
}

void cut(t_jinspector *x)
{
    if (x->dv)
        jdataview_cellcut(x->dv);
}

void copy(t_jinspector *x)
{
    if (x->dv)
        jdataview_cellcopy(x->dv);
}

void paste(t_jinspector *x)
{
    if (x->dv)
        jdataview_cellpaste(x->dv);
}

long textselected(t_jinspector *x)
{
    return x->dv ? jdataview_iscelltextselected(x->dv, 0) : 0;
}

void fontmenu_row(t_jinspector *x, t_attreditor *row)
{
    if (x->controller && row)
        object_method(x->controller, S("fontmenu_attrname"), row->name);
}

void attr_added(t_jinspector *x, t_symbol *name)
{
    // attreditor_new already stores the row under its name, so only the data view remains to be
    // told, and nothing is added when no row was made.
    if (t_attreditor *row = attreditor_new(x, x->inspectees, name, 1, 0); row && x->dv)
        jdataview_addrow(x->dv, row);
}

void attr_deleted(t_jinspector *x, t_symbol *name)
{
    if (t_attreditor *row = row_named(x, name))
        jinspector_removerow(x, row);
}

void getselected(t_jinspector *x, t_attreditor **out)
{
    if (!out)
        return;
    // Only the first selected row is reported. With no selection or no data view the result is -1
    // cast to a pointer, not null, so callers must test for that. The array is freed, while the
    // rows stay with the inspector.
    t_rowref *rows = x->dv ? jdataview_getselectedrows(x->dv) : nullptr;
    *out = rows && rows[0] ? static_cast<t_attreditor *>(rows[0])
                           : reinterpret_cast<t_attreditor *>(static_cast<t_ptr_int>(-1));
    sysmem_freeptr(rows);
}

void doubleclick(t_jinspector *x, t_symbol *col, t_attreditor *row)
{
    // A double click on the label opens the editor in the value cell of the same row.
    if (col == S("name") && x->dv)
        jdataview_editcell(x->dv, S("value"), row);
}

void editattr(t_jinspector *x, t_symbol *name, long)
{
    if (t_attreditor *row = row_named(x, name); row && x->dv)
        jdataview_editcell(x->dv, S("value"), row);
}

t_object *first_inspectee(t_jinspector *x)
{
    return x->inspectees ? objectlist_getfirst(x->inspectees) : nullptr;
}

void clientfontname(t_jinspector *x, t_symbol **out)
{
    // Without an inspectee the caller's variable is left as it was, and the size and face answers
    // below behave the same way.
    if (out && first_inspectee(x))
        *out = object_attr_getsym(first_inspectee(x), _sym_fontname);
}

void clientfontsize(t_jinspector *x, double *out)
{
    if (out && first_inspectee(x))
        *out = object_attr_getfloat(first_inspectee(x), _sym_fontsize);
}

void clientfontface(t_jinspector *x, long *out)
{
    if (out && first_inspectee(x))
        *out = static_cast<long>(object_attr_getlong(first_inspectee(x), S("fontface")));
}

}

long jinspector_editorchoice(t_attreditor *row, long *options)
{
    t_object *first = first_object(row);
    if (!first)
        return JCOLUMN_COMPONENT_NONE;
    t_symbol *type = object_attr_geteditortype(first, row->name);
    long kind = JCOLUMN_COMPONENT_TEXTEDITOR;
    long o = options ? *options : 0;
    auto is = [type](const char *s) { return type && type == gensym(s); };
    // "is" wants the exact type while "has" accepts any type containing the text. The order of the
    // branches therefore matters: "fileclear" also contains "file" and must be tested first.
    auto has = [type](const char *s) { return type && std::strstr(type->s_name, s); };
    // An attribute the user cannot set is decided here, whatever its type. A switch keeps its
    // checkbox and an instance attribute its text editor, both disabled, and the rest get no
    // editor.
    if (!object_attr_usercanset(first, row->name)) {
        if (is("onoff"))
            kind = JCOLUMN_COMPONENT_CHECKBOX;
        else
            kind = object_attr_instanceattr(first, row->name) ? JCOLUMN_COMPONENT_TEXTEDITOR : JCOLUMN_COMPONENT_NONE;
        o = JCOLUMN_COMPONENT_FLAG_DISABLED;
    } else if (is("rgba")) {
        kind = JCOLUMN_COMPONENT_COLOR;
    } else if (is("onoff")) {
        kind = JCOLUMN_COMPONENT_CHECKBOX;
    } else if (is("enum")) {
        kind = JCOLUMN_COMPONENT_MENU, o = 8;
    } else if (is("enumindex")) {
        kind = JCOLUMN_COMPONENT_MENU, o = 9;
    } else if (is("font")) {
        kind = JCOLUMN_COMPONENT_MENU, o = 10;
        // The flags are added to 10 as separate bits: "nofontpanel" alone gives 26, and together
        // with "clearitem" it gives 58.
        if (object_attr_attr_getlong(first, row->name, S("nofontpanel")))
            o |= 16;
        if (object_attr_attr_getlong(first, row->name, S("clearitem")))
            o |= 32;
        if (object_attr_getlong(first, S("fontpanel_isfixedwidth")))
            o |= 128;
    } else if (is("fontsize")) {
        o = 2048;
    } else if (is("text_onesymbol")) {
        o = 1;
    } else if (has("fileclear")) {
        // Recording the type here is what lets getcellfiletypes know later which files the cell
        // accepts.
        o = 65545, row->fileeditortype = type;
    } else if (has("file") || has("patcher") || has("application")) {
        o = 25, row->fileeditortype = type;
    } else {
        static const struct {
            const char *type;
            long kind, options;
        } rest[] = {{"text_large", 2, 72},
                    {"text_large_stringobject", 2, 17480},
                    {"text_large_stringobject_editable", 2, 16456},
                    {"time", 2, 128},
                    {"filtertext", 2, 8192},
                    {"pitch", 2, 32768},
                    {"style", 5, 72},
                    {"text_large_onesymbol", 2, 73},
                    {"scanbutton", 2, 132104},
                    {"paramconnect", 5, 776}};
        // These types are matched by exact name. Only a type missing from the table is asked
        // whether it is numeric, and if it is not, the text editor keeps the caller's options.
        const auto *hit = std::find_if(std::begin(rest), std::end(rest), [&](const auto &r) { return is(r.type); });
        if (hit != std::end(rest)) {
            kind = hit->kind, o = hit->options;
        } else if (const long numeric = object_attr_numeric(first, row->name); numeric == 1) {
            o = 512;
        } else if (numeric == 2) {
            o = 256;
        }
    }
    // This comes after the branches because many of them assign the options outright and would
    // wipe the flag.
    if (object_attr_getdisabled(first, row->name))
        o |= JCOLUMN_COMPONENT_FLAG_DISABLED;
    if (options)
        *options = o;
    return kind;
}

void jinspector_cells_register(t_jinspector *x, bool alive)
{
    // An inspector must be taken out when it goes away, or its old address would still count as
    // alive.
    if (alive)
        s_live.insert(x);
    else
        s_live.erase(x);
}

void jinspector_removerow(t_jinspector *x, t_attreditor *row)
{
    // Out of the section that shows it before the row is freed.
    if (x->dv) {
        // A row shown in a section has to be removed through that section; only a row outside them
        // is deleted from the view directly.
        if (t_jsection *section = jinspector_sectionfromattreditor(x, row))
            jdataview_deleterowfromsection(x->dv, section, row);
        else
            jdataview_deleterow(x->dv, row);
    }
    // The table owns the row, so this frees it, and the caller must not use the row afterwards.
    hashtab_delete(x->rows, row->name);
}

bool jinspector_alive(t_jinspector *x)
{
    // Only the address is compared and nothing is read through it, so the pointer may be to an
    // inspector that has already been freed.
    return s_live.count(x) != 0;
}

void jinspector_addcellmethods(t_class *c)
{
    // fn_cast drops each function's signature, so the compiler does not check it against the
    // sender. A changed parameter list must be changed on the calling side too.
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"getcelltextlength", fn_cast<method>(getcelltextlength)},
        {"getcelltext", fn_cast<method>(getcelltext)},
        {"getcellvalue", fn_cast<method>(getcellvalue)},
        {"getcellcolor", fn_cast<method>(getcellcolor)},
        {"getcellmenu", fn_cast<method>(getcellmenu)},
        {"getcellfiletypes", fn_cast<method>(getcellfiletypes)},
        {"getcellindentlevel", fn_cast<method>(getcellindentlevel)},
        {"getcelldescription", fn_cast<method>(getcelldescription)},
        {"getcellfilterval", fn_cast<method>(getcellfilterval)},
        {"getrowobject", fn_cast<method>(getrowobject)},
        {"name_rowcomponent", fn_cast<method>(name_rowcomponent)},
        {"value_rowcomponent", fn_cast<method>(value_rowcomponent)},
        {"name_textcolor", fn_cast<method>(name_textcolor)},
        {"value_textcolor", fn_cast<method>(value_textcolor)},
        {"name_textstyle", fn_cast<method>(name_textstyle)},
        {"name_setvalue", fn_cast<method>(name_setvalue)},
        {"value_beginchange", fn_cast<method>(value_beginchange)},
        {"value_setvalue", fn_cast<method>(value_setvalue)},
        {"value_endchange", fn_cast<method>(value_endchange)},
        {"attr_added", fn_cast<method>(attr_added)},
        {"attr_deleted", fn_cast<method>(attr_deleted)},
        {"getselected", fn_cast<method>(getselected)},
        {"doubleclick", fn_cast<method>(doubleclick)},
        {"clientfontname", fn_cast<method>(clientfontname)},
        {"clientfontsize", fn_cast<method>(clientfontsize)},
        {"clientfontface", fn_cast<method>(clientfontface)},
        {"selected", fn_cast<method>(selected)},
        {"unselected", fn_cast<method>(unselected)},
        {"getcellunits", fn_cast<method>(getcellunits)},
        {"setcellunits", fn_cast<method>(setcellunits)},
        {"getcellunitsyms", fn_cast<method>(getcellunitsyms)},
        {"cut", fn_cast<method>(cut)},
        {"copy", fn_cast<method>(copy)},
        {"paste", fn_cast<method>(paste)},
        {"textselected", fn_cast<method>(textselected)},
        {"fontmenu_row", fn_cast<method>(fontmenu_row)},
        {"cell_clue", fn_cast<method>(jinspector_cell_clue)},
        {"columnheaderclue", fn_cast<method>(jinspector_columnheaderclue)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    // Unlike the methods in the table, this one is declared with its argument types, a symbol and
    // a long, which match the function's parameters.
    class_addmethod(c, fn_cast<method>(editattr), "editattr", ATOM_SYMBOL, ATOM_LONG, 0);
}
