// The "deviceviewer" box: the grid of the MIDI setup window. Every edit goes
// straight into the port's record, then the manager tells the MIDI objects.
#include "ui/inspector/gui/midisetup/midisetup.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

// Both class pointers are filled by deviceviewer_initclass. Rows are allocated from the first and
// boxes from the second, so neither can be created before that call has run.
t_class *s_row_class = nullptr;
t_class *s_class = nullptr;
// The viewer created last, or null once that one is freed. add_device falls back to it when it is
// handed no viewer.
t_deviceviewer *s_current = nullptr;

constexpr long box_flags = 71;
// Letters are stored as 1 to 26, with 0 meaning none, so the letter menu has one item more than
// this count.
constexpr long letters = 26;
// Number of entries in the offset menu. Entry i stands for offset 16 * i, so the range runs from 0
// to 304.
constexpr long offsets = 20;

// gensym returns the same pointer for equal strings, which is why the cell methods can compare a
// column name with == instead of comparing text.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Builds one grid row for a port. add_device calls it directly with these typed arguments. The row
// borrows the port record, so the record has to stay valid for as long as the row is shown.
void *devdisplay_new(t_object *viewer, t_midiportinfo *port, long input)
{
    auto *x = static_cast<t_devdisplay *>(object_alloc(s_row_class));
    if (!x)
        return nullptr;
    x->port = port;
    x->viewer = viewer;
    // Any nonzero direction becomes 1. The cell methods later pass this flag on to the sysmidi
    // calls to say which side the port is on.
    x->input = input ? 1 : 0;
    // Ports made by "createinport"/"createoutport" show in italic.
    x->italic = port && port->usercreated ? 1 : 0;
    return x;
}

// Nothing to release: the port and the viewer are borrowed pointers, not property of the row.
void devdisplay_free(t_devdisplay *) {}

void *devdisplay_notify(t_devdisplay *, t_symbol *, t_symbol *, void *, void *)
{
    return nullptr;
}

// The grid's row reference is the row object's own pointer, as given to jdataview_addrowtosection,
// so a cast is enough to get it back.
t_devdisplay *row_of(t_rowref rr)
{
    return static_cast<t_devdisplay *>(rr);
}

linklist *owned_list()
{
    return linklist_new(); // frees its rows as objects
}

// Adds a row for one port to both the list that owns it and the matching grid section. Ports whose
// driver is hidden, or that are marked deleted, get no row.
void add_device(t_deviceviewer *viewer, t_midiportinfo *port, bool input)
{
    if (!port || !sysmidi_isdrivervisible(reinterpret_cast<t_object *>(port->driver)))
        return;
    t_deviceviewer *x = viewer ? viewer : s_current;
    if (!x || port->deleted)
        return;
    auto *row = static_cast<t_object *>(devdisplay_new(&x->box.b_ob, port, input));
    if (!row)
        return;
    // Each row gets a unique name, so several viewers can hold rows for the same port without
    // clashing.
    object_register(_sym_nobox, symbol_unique(), row);
    // From here the list owns the row; the grid section just refers to the same object.
    linklist_append(input ? x->inrows : x->outrows, row);
    jdataview_addrowtosection(x->dv, input ? x->inputs : x->outputs, row);
}

// Makes fresh row lists and fills them from the manager's current ports. It overwrites inrows and
// outrows without freeing them, so on a viewer already filled clear_direction must run first for
// both directions. The port lists come from the manager and are not freed here. Without a manager
// the grid simply stays empty.
void fill(t_deviceviewer *x)
{
    x->inrows = owned_list();
    x->outrows = owned_list();
    x->inports = x->manager ? static_cast<linklist *>(object_method(x->manager, S("getinports"))) : nullptr;
    x->outports = x->manager ? static_cast<linklist *>(object_method(x->manager, S("getoutports"))) : nullptr;
    // Two passes: 1 handles the inputs, then 0 the outputs.
    for (int input = 1; input >= 0; --input) {
        linklist *ports = input ? x->inports : x->outports;
        const t_atom_long n = ports ? linklist_getsize(ports) : 0;
        for (t_atom_long i = 0; i < n; ++i)
            add_device(x, static_cast<t_midiportinfo *>(linklist_getindex(ports, i)), input != 0);
    }
}

// Empties one direction while keeping its grid section, so that fill can add rows to it again.
void clear_direction(t_deviceviewer *x, bool input)
{
    // A reference to the member itself, so the reset at the end clears the viewer's field and a
    // second call returns early.
    linklist *&rows = input ? x->inrows : x->outrows;
    if (!rows)
        return;
    const t_atom_long n = linklist_getsize(rows);
    // The grid takes the rows to remove as one array, so the pointers are gathered while the list
    // still holds them.
    std::vector<t_rowref> refs;
    for (t_atom_long i = 0; i < n; ++i)
        refs.push_back(linklist_getindex(rows, i));
    if (!refs.empty())
        jdataview_deleterowsfromsection(x->dv, input ? x->inputs : x->outputs, static_cast<long>(refs.size()),
                                        refs.data());
    // Freeing the list also frees its rows, so this must come after the grid has let go of them.
    object_free(rows);
    rows = nullptr;
}

// Adds one column. The name is the untranslated key that the cell methods compare against, while
// the label is translated for display. The message names must match methods registered in
// deviceviewer_initclass; a null one leaves that feature unset, as for the "name" column, which
// has no editor.
void add_column(t_jdataview *dv, const char *name, const char *label, long width, long minw, long maxw,
                const char *valuemsg, const char *rowcomp, bool styled, bool hideable)
{
    t_jcolumn *col = jdataview_addcolumn(dv, S(name), nullptr, 1);
    if (!col)
        return;
    jcolumn_setlabel(col, S(str_tr(label)));
    jcolumn_setwidth(col, width);
    jcolumn_setminwidth(col, minw);
    jcolumn_setmaxwidth(col, maxw);
    if (valuemsg)
        jcolumn_setvaluemsg(col, S(valuemsg), nullptr, nullptr);
    if (rowcomp)
        jcolumn_setrowcomponentmsg(col, S(rowcomp));
    if (hideable)
        jcolumn_sethideable(col, 1);
    if (styled) {
        jcolumn_setcelltextstylemsg(col, S("textstyle"));
        jcolumn_setindentspacing(col, 5);
    }
}

// Creates the grid, its five columns and its two sections. It has to run before fill, which puts
// rows into those sections.
void make_dataview(t_deviceviewer *x)
{
    t_jdataview *dv = table_window::new_grid(&x->box.b_ob, x->rowheight);
    x->dv = dv;
    if (!dv)
        return;
    jdataview_setheadersolidcolor(dv, 1);
    add_column(dv, "enable", "On", 40, 21, 50, "enable_setvalue", "enable_rowcomponent", false, false);
    add_column(dv, "mappingenable", "Map", 40, 21, 50, "mapping_setvalue", "mapping_rowcomponent", false, false);
    add_column(dv, "name", "Name", 180, 50, 280, nullptr, nullptr, true, true);
    add_column(dv, "abbrev", "Abbrev", 60, 30, 140, "abbrev_setvalue", "abbrev_rowcomponent", true, true);
    add_column(dv, "offset", "Offset", 60, 30, 100, "offset_setvalue", "offset_rowcomponent", true, false);
    x->inputs = jdataview_newsection(dv, str_tr("Inputs"), nullptr, nullptr, 1, 1);
    x->outputs = jdataview_newsection(dv, str_tr("Outputs"), nullptr, nullptr, 1, 1);
}

void *deviceviewer_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_deviceviewer *>(zov_uiboxes::box_alloc(s_class, box_flags, argc, argv));
    if (!x)
        return nullptr;
    // The default is set before the attributes are read, so a rowheight in the box's dictionary
    // replaces it, and make_dataview then uses the final number.
    x->rowheight = 18;
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    x->manager = sysmidi_getinstance();
    make_dataview(x);
    fill(x);
    jbox_ready(&x->box);
    s_current = x;
    return x;
}

void deviceviewer_free(t_deviceviewer *x)
{
    // A newer viewer may have taken over s_current, so it is cleared only when it still points to
    // this one.
    if (s_current == x)
        s_current = nullptr;
    // The grid goes first: its rows are the lists' objects.
    object_free(x->dv);
    // Cleared at once, so nothing that runs during the remaining teardown finds a freed grid
    // through this field.
    x->dv = nullptr;
    object_free(x->inrows);
    object_free(x->outrows);
    jbox_free(&x->box);
}





// Cell answers.

void deviceviewer_getcelltext(t_deviceviewer *, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    // Text is written for the name, abbrev and offset columns; for other columns the buffer is
    // left as it was.
    t_devdisplay *row = row_of(rr);
    if (!row || !row->port || !text || maxlen <= 0)
        return;
    const auto size = static_cast<size_t>(maxlen);
    if (col == S("name"))
        std::snprintf(text, size, "%s", row->port->name ? row->port->name->s_name : "");
    else if (col == S("abbrev")) {
        // Letter 3 gives 'a' + 3 - 1, which is "c". Zero or anything above 26 shows as "-".
        const long a = row->port->abbrev;
        if (a >= 1 && a <= letters)
            std::snprintf(text, size, "%c", static_cast<char>('a' + a - 1));
        else
            std::snprintf(text, size, "-");
    } else if (col == S("offset"))
        std::snprintf(text, size, "%d", static_cast<int>(row->port->offset));
}

// Gives a cell's value in the same form the setvalue methods accept. On entry *argc is the room in
// argv; on return it is the number of atoms written, which is 0 for a column without a value.
void deviceviewer_getcellvalue(t_deviceviewer *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    t_devdisplay *row = row_of(rr);
    if (!argc || !argv || *argc < 1 || !row || !row->port)
        return;
    const t_midiportinfo *p = row->port;
    long value = 0;
    // The menu works with item indexes, not offsets: a stored offset of 32 gives 2, the third
    // entry, and deviceviewer_offset_setvalue turns 2 back into 32.
    if (col == S("offset"))
        value = p->offset / 16;
    else if (col == S("abbrev"))
        value = p->abbrev;
    else if (col == S("enable"))
        value = p->enabled;
    else if (col == S("mappingenable"))
        value = p->mapping;
    else {
        *argc = 0;
        return;
    }
    atom_setlong(argv, value);
    *argc = 1;
}

// The menus of the letters and the offsets; the block of enabled flags is
// the caller's (sysmem_freeptr).
void deviceviewer_getcellmenu(t_deviceviewer *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv,
                              char **enabled, long *current)
{
    t_devdisplay *row = row_of(rr);
    if (!argc || !argv || !row || !row->port)
        return;
    if (col == S("abbrev")) {
        const long room = *argc;
        // Item 0 is "_" for no letter, item 1 is "a" and item 26 is "z", so the item index equals
        // the stored abbrev. The loop stops early if the caller has less room.
        for (long i = 0; i <= letters && i < room; ++i) {
            char name[2] = {i ? static_cast<char>('a' + i - 1) : '_', 0};
            atom_setsym(argv + i, S(name));
        }
        *argc = letters + 1;
        if (enabled && (*enabled = static_cast<char *>(sysmem_newptr(letters + 1)))) {
            (*enabled)[0] = 1;
            // A letter that already leads to a port in the same direction is flagged 0, which
            // makes it unavailable. Item 0 stays available, so a letter can always be taken away.
            for (long i = 1; i <= letters; ++i)
                (*enabled)[i] = sysmidi_abbrevtoport(i, row->input) ? 0 : 1;
        }
        if (current)
            *current = row->port->abbrev;
    } else if (col == S("offset")) {
        const long room = *argc;
        for (long i = 0; i < offsets && i < room; ++i)
            atom_setlong(argv + i, 16 * i);
        *argc = offsets;
        // Ports may share an offset, so every entry is available.
        if (enabled && (*enabled = static_cast<char *>(sysmem_newptr(offsets))))
            std::fill(*enabled, *enabled + offsets, 1);
        if (current)
            *current = row->port->offset / 16;
    }
}

// Shared by the "enable" and "mappingenable" columns, whose cells are both plain checkboxes.
void check_component(t_deviceviewer *, t_symbol *, t_rowref, long *kind, long *options, t_symbol **)
{
    if (kind)
        *kind = JCOLUMN_COMPONENT_CHECKBOX;
    if (options)
        *options = 0;
}

void menu_component(t_deviceviewer *, t_symbol *, t_rowref, long *kind, long *options, t_symbol **)
{
    if (kind)
        *kind = JCOLUMN_COMPONENT_MENU;
    if (options)
        *options = 9; // the value is the item index
}

// Reads the first atom as an integer. It returns 0 and leaves *value alone when there is none, so
// the setters ignore an empty message.
long first_value(long argc, t_atom *argv, long *value)
{
    if (argc < 1 || !argv)
        return 0;
    *value = static_cast<long>(atom_getlong(argv));
    return 1;
}

void deviceviewer_enable_setvalue(t_deviceviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    t_devdisplay *row = row_of(rr);
    long v = 0;
    if (!row || !row->port || !first_value(argc, argv, &v))
        return;
    // Same order in each setter: change the port, let the MIDI objects catch up, then redraw the
    // row so that it shows the new state.
    sysmidi_doportenable(row->port, v != 0);
    sysmidi_updateobjects(row->port, row->input);
    jdataview_redrawrow(x->dv, rr);
}

void deviceviewer_mapping_setvalue(t_deviceviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    t_devdisplay *row = row_of(rr);
    long v = 0;
    if (!row || !row->port || !first_value(argc, argv, &v))
        return;
    // Unlike the enable call, this one also needs the direction of the port.
    sysmidi_domappingenable(row->port, v != 0, row->input);
    sysmidi_updateobjects(row->port, row->input);
    jdataview_redrawrow(x->dv, rr);
}

// Menu indexes past the menu are ignored.
void deviceviewer_abbrev_setvalue(t_deviceviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    t_devdisplay *row = row_of(rr);
    long v = 0;
    // 0 to 26 are all valid here, since 0 removes the letter. The menu index is stored unchanged.
    if (!row || !row->port || !first_value(argc, argv, &v) || v < 0 || v > letters)
        return;
    row->port->abbrev = static_cast<int16_t>(v);
    sysmidi_updateobjects(row->port, row->input);
    jdataview_redrawrow(x->dv, rr);
}

void deviceviewer_offset_setvalue(t_deviceviewer *x, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    t_devdisplay *row = row_of(rr);
    long v = 0;
    // The upper bound is exclusive, unlike the one for letters, because this menu has no extra
    // "none" item: 19 is the last index and stores 304.
    if (!row || !row->port || !first_value(argc, argv, &v) || v < 0 || v >= offsets)
        return;
    row->port->offset = static_cast<int16_t>(v * 16);
    sysmidi_updateobjects(row->port, row->input);
    jdataview_redrawrow(x->dv, rr);
}

void deviceviewer_textstyle(t_deviceviewer *, t_symbol *, t_rowref rr, long *style, long *)
{
    t_devdisplay *row = row_of(rr);
    // The style is written only for italic rows; others keep whatever the caller put there.
    if (style && row && row->italic)
        *style = 2;
}

long deviceviewer_getcellindentlevel(t_deviceviewer *, t_symbol *, t_rowref)
{
    return 1;
}

// The row of the port leaves the grid, then its list, which frees it.
void port_deleted(t_deviceviewer *x, t_midiportinfo *port, bool input)
{
    linklist *rows = input ? x->inrows : x->outrows;
    const t_atom_long n = rows ? linklist_getsize(rows) : 0;
    for (t_atom_long i = 0; i < n; ++i) {
        auto *row = static_cast<t_devdisplay *>(linklist_getindex(rows, i));
        // Matches on the record's address. Rows are never made for a null port, so a null argument
        // finds nothing.
        if (row->port != port)
            continue;
        jdataview_deleterowfromsection(x->dv, input ? x->inputs : x->outputs, row);
        linklist_deleteindex(rows, i);
        // Stops at the first match; after the deletion the count in n and the later indexes no
        // longer fit the list.
        return;
    }
}

void port_update(t_deviceviewer *x, t_midiportinfo *port, bool input)
{
    linklist *rows = input ? x->inrows : x->outrows;
    const t_atom_long n = rows && port ? linklist_getsize(rows) : 0;
    for (t_atom_long i = 0; i < n; ++i) {
        auto *row = static_cast<t_devdisplay *>(linklist_getindex(rows, i));
        // Compares id and name instead of the address, so another record describing the same port
        // still finds its row. Names are symbols, so comparing pointers is enough. A port without
        // a row is ignored.
        if (row->port && row->port->id == port->id && row->port->name == port->name) {
            jdataview_redrawrow(x->dv, row);
            return;
        }
    }
}

void deviceviewer_inportdeleted(t_deviceviewer *x, t_midiportinfo *p)
{
    port_deleted(x, p, true);
}

void deviceviewer_outportdeleted(t_deviceviewer *x, t_midiportinfo *p)
{
    port_deleted(x, p, false);
}

void deviceviewer_inportupdate(t_deviceviewer *x, t_midiportinfo *p)
{
    port_update(x, p, true);
}

void deviceviewer_outportupdate(t_deviceviewer *x, t_midiportinfo *p)
{
    port_update(x, p, false);
}


}

namespace midisetup_gui {

// Rebuilds all rows from the manager's current ports. Both directions are cleared first because
// fill replaces the list pointers. The grid, columns and sections are kept.
void deviceviewer_refill(t_deviceviewer *x)
{
    if (!x)
        return;
    clear_direction(x, true);
    clear_direction(x, false);
    fill(x);
}

void deviceviewer_initclass()
{
    // s_class is set last, so it doubles as the mark that registration is complete and repeated
    // calls do nothing.
    if (s_class)
        return;
    t_class *r = class_new("devdisplay", fn_cast<method>(devdisplay_new), fn_cast<method>(devdisplay_free),
                           sizeof(t_devdisplay), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(r, fn_cast<method>(devdisplay_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, r);
    s_row_class = r;

    t_class *c = class_new("deviceviewer", fn_cast<method>(deviceviewer_new), fn_cast<method>(deviceviewer_free),
                           sizeof(t_deviceviewer), nullptr, ATOM_VARARGS, 0);
    // Goes with the constructor, which reads its saved attributes from a dictionary found in its
    // arguments.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x40000);
    // The rowcomponent, setvalue and textstyle names are the strings given to add_column, so a
    // rename must be made in both places. One function may serve several names, as the checkbox
    // and menu ones do.
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(deviceviewer_getcelltext), "getcelltext"},
        {fn_cast<method>(deviceviewer_getcellvalue), "getcellvalue"},
        {fn_cast<method>(deviceviewer_getcellmenu), "getcellmenu"},
        {fn_cast<method>(check_component), "enable_rowcomponent"},
        {fn_cast<method>(check_component), "mapping_rowcomponent"},
        {fn_cast<method>(menu_component), "abbrev_rowcomponent"},
        {fn_cast<method>(menu_component), "offset_rowcomponent"},
        {fn_cast<method>(deviceviewer_enable_setvalue), "enable_setvalue"},
        {fn_cast<method>(deviceviewer_mapping_setvalue), "mapping_setvalue"},
        {fn_cast<method>(deviceviewer_abbrev_setvalue), "abbrev_setvalue"},
        {fn_cast<method>(deviceviewer_offset_setvalue), "offset_setvalue"},
        {fn_cast<method>(deviceviewer_textstyle), "textstyle"},
        {fn_cast<method>(deviceviewer_getcellindentlevel), "getcellindentlevel"},
        {fn_cast<method>(deviceviewer_inportdeleted), "inportdeleted"},
        {fn_cast<method>(deviceviewer_outportdeleted), "outportdeleted"},
        {fn_cast<method>(deviceviewer_inportupdate), "inportupdate"},
        {fn_cast<method>(deviceviewer_outportupdate), "outportupdate"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
    table_window::viewer_methods<t_deviceviewer>::add(c);
    // Lets other code read the grid object but not replace it, since the viewer creates and frees
    // it itself.
    class_addattr(c, attr_offset_new("dv", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_deviceviewer, dv))));
    class_addattr(c, attr_offset_new("rowheight", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_deviceviewer, rowheight))));
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_class = c;
}

}
