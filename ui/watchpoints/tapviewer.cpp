// The "tapviewer" box: the grid of the Watchpoints window, one row per
// watchpoint. The viewer made last takes the rows of new watchpoints.
#include "ui/watchpoints/tapwindow.h"
#include "ui/inspector/gui/tables/table_window.h"

#include "core/object/messages/dispatch.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstddef>

namespace {

// Set as the last step of tapviewer_initclass, where a non-null value also means that the class is
// already registered; tapviewer_new allocates from it.
t_class *s_class = nullptr;
// Not an owner. Each new viewer overwrites it, and freeing the viewer it points to leaves it null,
// even if an older viewer is still alive.
t_tapviewer *s_tapviewer_instance = nullptr;

constexpr long box_flags = 71;

// Widths are in the order given to the setters in add_columns; minwidth equal to maxwidth, as for
// "number" at 22, fixes the width.
struct column_spec {
    const char *name;
    const char *label;
    long width, minwidth, maxwidth;
    bool hideable;
};

// The number column draws itself and holds the row menu; the action column is a menu.
constexpr column_spec columns[] = {
    {"number", "", 22, 22, 22, false},          {"action", "Action", 50, 40, 100, true},
    {"classname", "Sender", 75, 50, 150, true}, {"patchername", "Patcher", 75, 50, 150, true},
    {"value", "Value", 75, 50, 250, false},     {"count", "Count", 60, 30, 100, true},
    {"history", "History", 100, 30, 350, true},
};

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Creates the columns in table order, then attaches messages by name. A column that could not be
// made is skipped, and the later lookups by name test for null for the same reason.
void add_columns(t_jdataview *dv)
{
    for (const column_spec &spec : columns) {
        t_jcolumn *col = jdataview_addcolumn(dv, S(spec.name), nullptr, 1);
        if (!col)
            continue;
        // The test looks at the label's first character, so an empty label becomes the empty
        // symbol and is not sent through the translation lookup.
        jcolumn_setlabel(col, *spec.label ? gensym_tr(spec.label) : S(""));
        jcolumn_setwidth(col, spec.width);
        jcolumn_setminwidth(col, spec.minwidth);
        jcolumn_setmaxwidth(col, spec.maxwidth);
        jcolumn_sethideable(col, spec.hideable ? 1 : 0);
    }
    // These message names must match the ones that tapviewer_addcellmethods and
    // tapviewer_addactionmethods add to the viewer class; a name changed in one place must be
    // changed in the other.
    if (t_jcolumn *number = jdataview_getnamedcolumn(dv, S("number"))) {
        jcolumn_setcustompaint(number, S("number_paint"));
        jcolumn_setrowcomponentmsg(number, S("number_rowcomponent"));
        jcolumn_setvaluemsg(number, S("number_setvalue"), nullptr, nullptr);
    }
    if (t_jcolumn *action = jdataview_getnamedcolumn(dv, S("action"))) {
        jcolumn_setrowcomponentmsg(action, S("action_rowcomponent"));
        jcolumn_setvaluemsg(action, S("action_setvalue"), nullptr, nullptr);
    }
}

// Builds a viewer in a fixed order: defaults, row list, saved attributes, grid, then rows. Each
// step uses what the one before it has set.
void *tapviewer_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = static_cast<t_tapviewer *>(zov_uiboxes::box_alloc(s_class, box_flags, argc, argv));
    if (!x)
        return nullptr;
    // Stays null until the grid is made, and remains so if that fails; the viewer then still
    // collects rows, and the users of dv test it first.
    x->dv = nullptr;
    // The same values as the class defaults in tapviewer_initclass. They are set before the
    // dictionary is processed, so that saved attributes replace them and not the other way round.
    x->brgba = {1, 1, 1, 1};
    x->frgba = {0.95, 0.95, 0.95, 1};
    x->frgba2 = {0.65, 0.67, 0.75, 1};
    x->rowheight = 18;
    // Must exist before the loop below, because tapviewer_addwiretap returns without a row when
    // the list is null.
    x->rows = linklist_new();
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    // Comes after the attributes, since the grid is given the row height and a saved "rowheight"
    // would otherwise be missed.
    x->dv = table_window::new_grid(&x->box.b_ob, x->rowheight);
    if (x->dv) {
        jdataview_setcolumnheadercluemsg(x->dv, S("columnclue"));
        add_columns(x->dv);
    }
    s_tapviewer_instance = x;
    // Watchpoints may be older than the window, so each one already in the global list gets its
    // row here. The viewer is passed explicitly.
    if (s_wiretap_list)
        for (linklistelem *e = s_wiretap_list->l_head; e; e = e->le_next)
            tapviewer_addwiretap(static_cast<t_wiretap *>(e->le_item), &x->box.b_ob);
    jbox_ready(&x->box);
    return x;
}

void tapviewer_free(t_tapviewer *x)
{
    // Freeing an older viewer must not take the current role from a newer one.
    if (s_tapviewer_instance == x)
        s_tapviewer_instance = nullptr;
    // The grid goes first: its rows are the list's objects.
    object_free(x->dv);
    x->dv = nullptr;
    object_free(x->rows);
    x->rows = nullptr;
    jbox_free(&x->box);
}

// The grid's row reference is the t_tapdisplay pointer that was handed to jdataview_addrow, so it
// is already the row's object.
void *tapviewer_getrowobject(t_tapviewer *, t_rowref rr)
{
    return rr;
}

// Registered for both "selected" and "unselected": a change of selection has no effect in this
// viewer.
void tapviewer_selected(t_tapviewer *) {}

// Answers with pointers into symbol names, which belong to the symbol table, so the caller must
// neither change nor free them.
void tapviewer_columnclue(t_tapviewer *, t_jcolumn *col, void *, char **headline, char **text, char *ismessage)
{
    if (!col || !headline || !text)
        return;
    *headline = const_cast<char *>(S("tapwindow")->s_name);
    *text = const_cast<char *>(jcolumn_getname(col)->s_name);
    if (ismessage)
        *ismessage = 1;
}

} // namespace

namespace tapwindow {

t_tapviewer *current_viewer()
{
    return s_tapviewer_instance;
}

void tapviewer_initclass()
{
    if (s_class)
        return;
    // The row class has to be registered before a viewer can make rows of it.
    tapdisplay_initclass();
    t_class *c = class_new("tapviewer", fn_cast<method>(tapviewer_new), fn_cast<method>(tapviewer_free),
                           sizeof(t_tapviewer), nullptr, ATOM_VARARGS, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x40000);
    table_window::viewer_methods<t_tapviewer>::add(c);
    class_addmethod(c, fn_cast<method>(tapviewer_getrowobject), "getrowobject", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tapviewer_selected), "selected", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tapviewer_selected), "unselected", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(tapviewer_columnclue), "columnclue", ATOM_PRIVATE, 0);
    tapviewer_addcellmethods(c);
    tapviewer_addactionmethods(c);
    // Lets other code read the grid as an attribute, while the two flags refuse any attempt to set
    // it.
    class_addattr(c, attr_offset_new("dv", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_tapviewer, dv))));
    // Each default is written as text and must agree with the numbers set in tapviewer_new.
    const struct {
        const char *name;
        size_t offset;
        const char *value;
    } colours[] = {{"brgba", offsetof(t_tapviewer, brgba), "1. 1. 1. 1."},
                   {"frgba", offsetof(t_tapviewer, frgba), "0.95 0.95 0.95 1."},
                   {"frgba2", offsetof(t_tapviewer, frgba2), "0.65 0.67 0.75 1."}};
    for (const auto &k : colours) {
        // Exposes a whole t_jrgba as an array of four float64 values at its offset, so the struct
        // has to stay four consecutive doubles.
        class_addattr(c, attr_offset_array_new(k.name, _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0,
                                               static_cast<long>(k.offset)));
        class_attr_addattr_parse(c, S(k.name), "style", _sym_symbol, 0, "rgba");
        class_attr_addattr_parse(c, S(k.name), "default", _sym_float64, 0, k.value);
    }
    class_addattr(c, attr_offset_new("rowheight", _sym_float64, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_tapviewer, rowheight))));
    class_attr_addattr_parse(c, S("rowheight"), "default", _sym_float64, 0, "18");
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    s_class = c;
}

}

// Makes the row for a watchpoint in the given viewer, or in the current one when viewer is null.
// With neither, nothing happens: a viewer made later picks the watchpoint up from the global list.
extern "C" void tapviewer_addwiretap(t_wiretap *tap, t_object *viewer)
{
    auto *x = viewer ? reinterpret_cast<t_tapviewer *>(viewer) : s_tapviewer_instance;
    if (!x || !tap || !x->rows)
        return;
    t_tapdisplay *row = tapwindow::tapdisplay_new(tap, x);
    if (!row)
        return;
    // The list owns the row, so the row goes in here first and is released with the viewer even
    // when there is no grid to show it.
    linklist_append(x->rows, row);
    if (x->dv)
        jdataview_addrow(x->dv, row);
}
