// The "rcviewer" box: the grid of a resolve-conflicts window. Rows are
// positions among the current conflicts, found again for every cell.
#include "ui/inspector/gui/resolveconflicts/resolveconflicts.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "app/services/recent_items.h"
#include "core/object/messages/dispatch.h"
#include "core/path/collectives/xpcoll.h"
#include "ui/editing/patchermessages/patcher_editor.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

namespace {

t_class *s_class = nullptr;
constexpr long box_flags = 71;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Turns a row reference back into its conflict, from 1 up. The result may be null, when the window
// is not set yet or the collective now has fewer conflicts than the grid has rows, so each caller
// tests it.
t_xpcentry *entry_of(t_rcviewer *x, t_rowref rr)
{
    auto *w = reinterpret_cast<t_resolveconflicts *>(x->window);
    return w ? rc_gui::conflict_at(w->collective, static_cast<long>(reinterpret_cast<t_atom_long>(rr))) : nullptr;
}

// Builds the grid with its four columns. The column names are also the keys that the cell methods
// compare against, so a rename here must be made there too.
void make_dataview(t_rcviewer *x)
{
    t_jdataview *dv = table_window::new_grid(&x->box.b_ob, x->rowheight);
    x->dv = dv;
    if (!dv)
        return;
    jdataview_setcanselectmultiple(dv, 1);
    const struct {
        const char *name, *label;
        long width, minw, maxw;
    } columns[] = {{"name", "Name", 200, 35, 450},
                   {"device", "Device Version", 160, 35, 250},
                   {"action", "Action", 140, 35, 250},
                   {"disk", "Disk Version", 160, 35, 250}};
    for (const auto &c : columns) {
        t_jcolumn *col = jdataview_addcolumn(dv, S(c.name), nullptr, 1);
        // A column that cannot be made is left out and the others are still added.
        if (!col)
            continue;
        jcolumn_setlabel(col, S(c.label));
        jcolumn_setwidth(col, c.width);
        jcolumn_setminwidth(col, c.minw);
        jcolumn_setmaxwidth(col, c.maxw);
        jcolumn_sethideable(col, 1);
    }
    // Only this column is a menu with its own colour and style. The message names given here must
    // match the names registered in rcviewer_initclass, or the grid will not reach the methods.
    if (t_jcolumn *action = jdataview_getnamedcolumn(dv, S("action"))) {
        jcolumn_setrowcomponentmsg(action, S("action_rowcomponent"));
        jcolumn_setvaluemsg(action, S("action_setvalue"), nullptr, nullptr);
        jcolumn_setcelltextcolormsg(action, S("getcelltextcolor"));
        jcolumn_setcelltextstylemsg(action, S("getcelltextstyle"));
    }
    jdataview_setautosizerightcolumn(dv, 1);
}

void *rcviewer_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_rcviewer *>(zov_uiboxes::box_alloc(s_class, box_flags, argc, argv));
    if (!x)
        return nullptr;
    // Defaults come before attr_dictionary_process, so that attributes given with the box replace
    // them.
    x->rowcolor = {1, 1, 1, 1};
    x->altcolor = {0.96, 0.96, 0.96, 1};
    x->thirdcolor = {0.65, 0.67, 0.75, 1};
    x->rowheight = 14;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    // Comes after the attributes because the grid is made with rowheight: the conflicts window
    // passes 22, and the grid would otherwise get the default 14.
    make_dataview(x);
    jbox_ready(&x->box);
    return x;
}

void rcviewer_free(t_rcviewer *x)
{
    // The box owns its grid and frees it before the jbox part that the grid was made on.
    object_free(x->dv);
    x->dv = nullptr;
    jbox_free(&x->box);
}

// Leaves text untouched when the row has no conflict or the column is unknown. snprintf cuts a
// long text to maxlen, including the closing zero.
void rcviewer_getcelltext(t_rcviewer *x, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    t_xpcentry *e = entry_of(x, rr);
    if (!e || !text || maxlen <= 0)
        return;
    const auto size = static_cast<size_t>(maxlen);
    if (col == S("name"))
        std::snprintf(text, size, "%s", e->e_name ? e->e_name->s_name : "");
    else if (col == S("device"))
        std::snprintf(text, size, "%s", rc_gui::infostr(e->e_type, e->e_moddate, e->e_size).c_str());
    else if (col == S("disk"))
        std::snprintf(text, size, "%s", rc_gui::infostr(e->e_type, e->e_diskdate, e->e_disksize).c_str());
    else if (col == S("action"))
        std::snprintf(text, size, "%s", rc_gui::action_text(e->e_mergeaction));
}

// "Newer" or "Older" for each copy; equal times make both "Older".
void rcviewer_getcellmenu(t_rcviewer *x, t_symbol *col, t_rowref rr, long *argc, t_atom *argv, char **enabled,
                          long *current)
{
    static std::string items[3];
    t_xpcentry *e = entry_of(x, rr);
    if (!e || col != S("action") || !argc || !argv)
        return;
    const char *newer = str_tr("Newer"), *older = str_tr("Older");
    char device[256], disk[256], usedevice[128], usedisk[128];
    // The arrow and the age are added in two steps. With a device time of 100 and a disk time of
    // 200, the device item says "Older" and the disk item "Newer".
    std::snprintf(usedevice, sizeof usedevice, str_tr("Use (%s) Device Version"),
                  e->e_diskdate < e->e_moddate ? newer : older);
    std::snprintf(usedisk, sizeof usedisk, str_tr("Use (%s) Disk Version"),
                  e->e_moddate < e->e_diskdate ? newer : older);
    std::snprintf(device, sizeof device, "\xe2\x86\x90 %s", usedevice);
    std::snprintf(disk, sizeof disk, "%s \xe2\x86\x92", usedisk);
    items[0] = str_tr("No Action");
    items[1] = device;
    items[2] = disk;
    const long room = *argc;
    for (long i = 0; i < 3 && i < room; ++i)
        atom_setsym(argv + i, S(items[i].c_str()));
    *argc = 3;
    // The caller frees the flags.
    if (enabled && (*enabled = static_cast<char *>(sysmem_newptr(3))))
        std::fill(*enabled, *enabled + 3, 1);
    // Menu positions differ from the stored actions: action 2 (device) is item 1, action 3 (disk)
    // is item 2, and anything else is item 0, "No Action".
    if (current)
        *current = e->e_mergeaction == 2 ? 1 : e->e_mergeaction == 3 ? 2 : 0;
}

// argc carries the room on entry and the number of atoms on return. A column other than "action",
// or a row without a conflict, returns 0 atoms.
void rcviewer_getcellvalue(t_rcviewer *x, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    t_xpcentry *e = entry_of(x, rr);
    if (!argc || !argv || *argc < 1)
        return;
    if (!e || col != S("action")) {
        *argc = 0;
        return;
    }
    // Uses the same numbering as the menu, so the value names the item to show: a stored 3 gives
    // 2.
    atom_setlong(argv, e->e_mergeaction == 2 ? 1 : e->e_mergeaction == 3 ? 2 : 0);
    *argc = 1;
}

void rcviewer_action_rowcomponent(t_rcviewer *, t_symbol *, t_rowref, long *kind, long *options, t_symbol **)
{
    if (kind)
        *kind = JCOLUMN_COMPONENT_MENU;
    if (options)
        *options = 5;
}

// The reverse of rcviewer_getcellvalue: items 0, 1 and 2 are stored as actions 0, 2 and 3. The
// three mappings in this class must change together.
void rcviewer_action_setvalue(t_rcviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    t_xpcentry *e = entry_of(x, rr);
    if (!e || argc < 1 || !argv)
        return;
    const t_atom_long v = atom_getlong(argv);
    // Any other number is dropped and the entry keeps its action.
    if (v < 0 || v > 2)
        return;
    xpcentry_setmergeaction(e, v == 0 ? 0 : v == 1 ? 2 : 3);
}

// True for an "action" cell whose conflict has neither the device nor the disk copy chosen, which
// are the rows that action_text shows as "Choose...". Other columns skip the search for the entry.
bool undecided(t_rcviewer *x, t_symbol *col, t_rowref rr)
{
    t_xpcentry *e = col == S("action") ? entry_of(x, rr) : nullptr;
    return e && e->e_mergeaction != 2 && e->e_mergeaction != 3;
}

void rcviewer_getcelltextcolor(t_rcviewer *x, t_symbol *col, t_rowref rr, t_jrgba *c)
{
    // Opaque red marks a row still waiting for a choice. Otherwise the colour passed in is left as
    // it was.
    if (c && undecided(x, col, rr))
        *c = {1, 0, 0, 1};
}

void rcviewer_getcelltextstyle(t_rcviewer *x, t_symbol *col, t_rowref rr, long *style, long *)
{
    if (style && undecided(x, col, rr))
        *style = 1;
}

// Opens a copy; a copy that cannot be found or loaded does nothing.
void rcviewer_doubleclick(t_rcviewer *x, t_symbol *col, t_rowref rr)
{
    t_xpcentry *e = entry_of(x, rr);
    if (!e || !e->e_name || (col != S("device") && col != S("disk")))
        return;
    const bool disk = col == S("disk");
    // Both copies share a name and differ in their path: the disk copy uses the entry's own path,
    // the device copy that of the collective holding the entry.
    const short path = disk ? e->e_diskpath : e->e_coll->c_path;
    // A window already showing the copy comes forward rather than a second one.
    t_object *doc = jpatcher_windowalreadyopen(e->e_name->s_name, path);
    if (!doc)
        doc = static_cast<t_object *>(fileload_unique(e->e_name->s_name, path, e->e_type, 0));
    if (!doc)
        return;
    object_method(doc, _sym_vis);
    // Only the disk copy goes into the recent items, and only once it is open.
    if (disk)
        recent_add(e->e_name->s_name, path, e->e_type);
}

}

namespace rc_gui {

// Safe to call again: s_class is set at the end and later calls return at once. It must have run
// before a box is made, since rcviewer_new allocates from s_class.
void rcviewer_initclass()
{
    if (s_class)
        return;
    t_class *c = class_new("rcviewer", fn_cast<method>(rcviewer_new), fn_cast<method>(rcviewer_free),
                           sizeof(t_rcviewer), nullptr, ATOM_VARARGS, 0);
    // Goes with rcviewer_new, which takes its attributes from a dictionary found among its
    // arguments.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x42000);
    // The grid calls these by name, so each signature must fit what the grid passes for that
    // message; fn_cast hides a mismatch from the compiler.
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(rcviewer_getcelltext), "getcelltext"},
        {fn_cast<method>(rcviewer_getcellmenu), "getcellmenu"},
        {fn_cast<method>(rcviewer_getcellvalue), "getcellvalue"},
        {fn_cast<method>(rcviewer_action_rowcomponent), "action_rowcomponent"},
        {fn_cast<method>(rcviewer_action_setvalue), "action_setvalue"},
        {fn_cast<method>(rcviewer_getcelltextcolor), "getcelltextcolor"},
        {fn_cast<method>(rcviewer_getcelltextstyle), "getcelltextstyle"},
        {fn_cast<method>(rcviewer_doubleclick), "doubleclick"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
    table_window::viewer_methods<t_rcviewer>::add(c);
    // Readable but not settable: the box makes and frees the grid itself, so a pointer put in from
    // outside would break that ownership.
    class_addattr(c, attr_offset_new("dv", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_rcviewer, dv))));
    // Each colour is exposed as four float64 values starting at the field's offset, so these
    // fields must remain four doubles in a row.
    const struct {
        const char *name;
        size_t offset;
    } colours[] = {{"brgba", offsetof(t_rcviewer, rowcolor)},
                   {"frgba", offsetof(t_rcviewer, altcolor)},
                   {"frgba2", offsetof(t_rcviewer, thirdcolor)}};
    for (const auto &k : colours)
        class_addattr(c, attr_offset_array_new(k.name, _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               static_cast<long>(k.offset)));
    class_addattr(c, attr_offset_new("rowheight", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_rcviewer, rowheight))));
    // Only a fallback size: the conflicts window gives its own patching_rect when it makes the
    // box.
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_class = c;
}

}
