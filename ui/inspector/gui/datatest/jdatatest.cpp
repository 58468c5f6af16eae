// "jdatatest": a five-column grid in two sections whose cells show each kind
// of answer a grid client can give: texts, numbers, check boxes, a painted
// column, per-row editors and colours.
#include "ui/inspector/gui/datatest/datatest.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jdataview.h"
#include "zov/jgraphics.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds a test box around a data grid and answers the grid's questions about its cells.
// jdatatest_new makes the grid, names the box as its client and then adds columns and rows; after
// that the grid reaches the cell methods by message name, some of them chosen per column in
// make_columns. Row references are plain row numbers, and columns are told apart by their symbols.
// Answers that can change, such as the check marks and the numbers of column "five", sit in
// s_shared and so are common to all boxes. jdatatest_initclass has to run before a box is made,
// because it fills that state and creates the class.
struct t_jdatatest {
    // Has to stay the first member: the same pointer is used as the box, as a t_object and as a
    // t_jdatatest, and the casts between them rely on a shared address.
    t_jbox box;
    void *outlet;
    // Owned by the box: made in jdatatest_new, freed in jdatatest_free.
    t_jdataview *dv;
    linklist *list; // made and kept for later use
    // Highest row number handed out so far. jdatatest_addrow raises it before use, so a number is
    // not given out twice within one box.
    long lastrow;
};

constexpr long box_flags = 327;
// Size of the check mark table. Row numbers index it directly, so rows 0 to 51 have a mark, and
// the methods that touch the table test the range first.
constexpr long check_rows = 52;

// Shared by every instance.
struct shared_state {
    // One mark per row number, written by jdatatest_check4 and read back by jdatatest_getcellvalue
    // for column "four".
    unsigned char checks[check_rows];
    // The numbers behind column "five" in rows 1 and 3, set through jdatatest_value5.
    int32_t rowone;
    int32_t rowthree;
    // The record last passed to jdatatest_sortdata, or null before any sort. It is kept here and
    // not in the box because jdatatest_sort3 gets two rows and no box.
    t_jdv_sortrecord *sort;
    // Flipped by each query about row 2 in jdatatest_getcelleditable.
    bool row2editable;
};

shared_state s_shared;
t_class *s_class = nullptr;

// gensym returns the same pointer for equal strings, which is why the methods below can compare
// column names with ==.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// A row reference here is the row number itself stored in a pointer-sized value. It points at
// nothing, so it must never be dereferenced or freed.
long row_of(t_rowref rr)
{
    return static_cast<long>(reinterpret_cast<t_atom_long>(rr));
}

// Inverse of row_of. Widening to t_atom_long first gives the integer the size of a pointer before
// the cast.
t_rowref row_ref(long row)
{
    return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(row));
}

// Rows 1 to 4 have texts of their own; any other reads as 0.
long text_row(t_rowref rr)
{
    const long r = row_of(rr);
    return r >= 1 && r <= 4 ? r : 0;
}

// The first symbol given to each column is its identity and is what the cell methods compare
// against; the label is just the heading. Column "four" shows this, as its heading reads
// "checked?". The messages named here ("paint3", "check4", "rowcomp5", "value5") must match names
// registered in jdatatest_initclass, or the grid finds no method for them.
void make_columns(t_jdataview *dv)
{
    jdataview_setcolumnheaderheight(dv, 40);
    t_jcolumn *col = jdataview_addcolumn(dv, S("one"), nullptr, 1);
    jcolumn_setlabel(col, S("one"));
    col = jdataview_addcolumn(dv, S("two"), nullptr, 1);
    jcolumn_setlabel(col, S("two"));
    jcolumn_setnumeric(col, 1);
    jcolumn_setinitiallysorted(col, 1);
    col = jdataview_addcolumn(dv, S("three"), nullptr, 1);
    jcolumn_setlabel(col, S("three"));
    jcolumn_setcustompaint(col, S("paint3"));
    jcolumn_setsortable(col, 0);
    jcolumn_sethideable(col, 1);
    col = jdataview_addcolumn(dv, S("four"), nullptr, 1);
    jcolumn_setlabel(col, S("checked?"));
    jcolumn_setcheckbox(col, S("check4"));
    col = jdataview_addcolumn(dv, S("five"), nullptr, 1);
    jcolumn_setlabel(col, S("five"));
    jcolumn_setrowcomponentmsg(col, S("rowcomp5"));
    jcolumn_setvaluemsg(col, S("value5"), nullptr, nullptr);
    jcolumn_setdraggable(col, 0);
}

// Rows 1 and 2 go in the first section, 3 and 4 in the second. The numbers matter beyond display:
// text_row, jdatatest_rowcomp5 and the starting value of lastrow all count on rows 1 to 4.
void make_sections(t_jdataview *dv)
{
    t_jsection *one = jdataview_newsection(dv, "section one", nullptr, nullptr, 1, 1);
    jdataview_addrowtosection(dv, one, row_ref(1));
    jdataview_addrowtosection(dv, one, row_ref(2));
    t_jsection *two = jdataview_newsection(dv, "section two", nullptr, nullptr, 1, 1);
    jdataview_addrowtosection(dv, two, row_ref(3));
    jdataview_addrowtosection(dv, two, row_ref(4));
}

// Makes the box and its grid, or returns null with nothing left allocated by this method.
void *jdatatest_new(t_symbol *, long argc, t_atom *argv)
{
    // Tested before anything is allocated, so a call without a dictionary needs no clean-up.
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    // The grid comes before the box, so if the box can't be made there is just the grid to free.
    t_jdataview *dv = jdataview_new();
    if (!dv)
        return nullptr;
    auto *x = reinterpret_cast<t_jdatatest *>(zov_datatest::box_make(s_class, box_flags, argc, argv));
    if (!x) {
        object_free(dv);
        return nullptr;
    }
    x->dv = dv;
    // The client has to be set for the grid to send its cell questions to this box.
    jdataview_setclient(dv, &x->box.b_ob);
    make_columns(dv);
    jdataview_setoverridefocus(dv, 1);
    make_sections(dv);
    x->outlet = outlet_new(x, nullptr);
    x->list = linklist_new();
    // Matches the last row added by make_sections; the first "addrow" message therefore adds row
    // 5.
    x->lastrow = 4;
    // Saved attributes are applied once the grid and the other fields exist, and before jbox_ready
    // declares the box complete.
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    jbox_ready(&x->box);
    zov_datatest::box_listen(&x->box, true);
    return x;
}

// Undoes jdatatest_new. Listening stops first, and the grid is freed while its client, the box,
// still exists; jbox_free comes last because it takes down the box part itself.
void jdatatest_free(t_jdatatest *x)
{
    zov_datatest::box_listen(&x->box, false);
    object_free(x->dv);
    object_free(x->list);
    jbox_free(&x->box);
}

// Passes the new patcher view on to the grid, which has to be told of each view it is to appear
// in. jdatatest_freepatcherview is the counterpart and takes the grid out of that view again.
void jdatatest_newpatcherview(t_jdatatest *x, t_object *pv)
{
    jdataview_patchervis(x->dv, pv, &x->box.b_ob);
}

void jdatatest_freepatcherview(t_jdatatest *x, t_object *pv)
{
    jdataview_patcherinvis(x->dv, pv);
}

// Draws nothing of its own, as the visible content comes from the grid.
void jdatatest_paint(t_jdatatest *, t_object *) {}

// Messages.

t_symbol *arg_sym(long ac, t_atom *av, long i)
{
    return i < ac && atom_gettype(av + i) == ATOM_SYMBOL ? atom_getsym(av + i) : nullptr;
}

// Takes integers and floats; a missing argument or a symbol gives the fallback. An explicit 0
// counts as given and is returned as 0.
long arg_long(long ac, t_atom *av, long i, long fallback)
{
    return i < ac && (atom_gettype(av + i) == ATOM_LONG || atom_gettype(av + i) == ATOM_FLOAT)
               ? static_cast<long>(atom_getlong(av + i))
               : fallback;
}

// Arguments by position are name, label, width, minimum width, maximum width and a symbol handed
// to jdataview_addcolumn. Missing ones fall back one by one, so "addcolumn foo" makes a column
// named foo with a generated label and widths of 100, 50 and 200.
void jdatatest_addcolumn(t_jdatatest *x, t_symbol *, long ac, t_atom *av)
{
    char made[32];
    // Counts the columns before the new one is added: with the five built-in columns the generated
    // name is "col 6".
    std::snprintf(made, sizeof made, "col %d", static_cast<int>(jdataview_getnumcolumns(x->dv) + 1));
    t_symbol *name = arg_sym(ac, av, 0);
    t_symbol *label = arg_sym(ac, av, 1);
    t_jcolumn *col = jdataview_addcolumn(x->dv, name ? name : S(made), arg_sym(ac, av, 5), 1);
    if (!col)
        return;
    jcolumn_setlabel(col, label ? label : S(made));
    jcolumn_setwidth(col, arg_long(ac, av, 2, 100));
    jcolumn_setminwidth(col, arg_long(ac, av, 3, 50));
    jcolumn_setmaxwidth(col, arg_long(ac, av, 4, 200));
}

// The new row belongs to neither section. Its number is above 4, so its texts are built from 0:
// "1--0" in column "one" for row 5.
void jdatatest_addrow(t_jdatatest *x)
{
    jdataview_addrow(x->dv, row_ref(++x->lastrow));
}

void jdatatest_bang(t_jdatatest *)
{
    post("test");
}

// The symbol argument is ignored; the column changed is "three". Its label changes but its name
// does not, so a second message still finds it.
void jdatatest_colname(t_jdatatest *x, t_symbol *)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x->dv, S("three"));
    if (!col)
        return;
    jcolumn_setlabel(col, S("oof!"));
    // Tells the grid which property of the column changed.
    jcolumn_update(col, S("label"));
}

void jdatatest_deletecolumn(t_jdatatest *x, t_symbol *name)
{
    if (t_jcolumn *col = jdataview_getnamedcolumn(x->dv, name))
        jdataview_deletecolumn(x->dv, col);
}

using column_setter = long (*)(t_jcolumn *, long);

// Shared body of the column messages below: finds the column by name and applies one setter to it.
// An unknown name does nothing.
void set_column(t_jdatatest *x, t_symbol *name, long value, column_setter set)
{
    if (t_jcolumn *col = jdataview_getnamedcolumn(x->dv, name))
        set(col, value);
}

void jdatatest_setcolumnvisible(t_jdatatest *x, t_symbol *name, long v)
{
    set_column(x, name, v, jcolumn_setvisible);
}

void jdatatest_setcolumndraggable(t_jdatatest *x, t_symbol *name, long v)
{
    set_column(x, name, v, jcolumn_setdraggable);
}

void jdatatest_setcolumnsortable(t_jdatatest *x, t_symbol *name, long v)
{
    set_column(x, name, v, jcolumn_setsortable);
}

void jdatatest_setcolumnhideable(t_jdatatest *x, t_symbol *name, long v)
{
    set_column(x, name, v, jcolumn_sethideable);
}

void jdatatest_setcolumnwidth(t_jdatatest *x, t_symbol *name, long v)
{
    set_column(x, name, v, jcolumn_setwidth);
}

// Accepts the message and leaves the grid unchanged.
void jdatatest_setcolumnresizable(t_jdatatest *, t_symbol *, long) {}

void jdatatest_editcell(t_jdatatest *x, t_symbol *name, long row)
{
    jdataview_editcell(x->dv, name, row_ref(row));
}

// Posts the four values the grid reports for each scroll direction. The arrays start at zero, so
// defined numbers are printed even for entries the grid leaves alone.
void jdatatest_scrollstuff(t_jdatatest *x)
{
    double v[4] = {0, 0, 0, 0};
    jdataview_gethorizscrollvalues(x->dv, v, v + 1, v + 2, v + 3);
    post("horiz %.2f %.2f %.2f %.2f", v[0], v[1], v[2], v[3]);
    double w[4] = {0, 0, 0, 0};
    jdataview_getvertscrollvalues(x->dv, w, w + 1, w + 2, w + 3);
    post("vert %.2f %.2f %.2f %.2f", w[0], w[1], w[2], w[3]);
}

// Moves both scroll positions while keeping the fourth value the grid reports for each direction.
// Since m is reused, the horizontal values must be set before the vertical ones are read over
// them.
void jdatatest_setscroll(t_jdatatest *x, double h, double v)
{
    double m[4] = {0, 0, 0, 0};
    jdataview_gethorizscrollvalues(x->dv, m, m + 1, m + 2, m + 3);
    jdataview_sethorizscrollvalues(x->dv, h, m[3]);
    jdataview_getvertscrollvalues(x->dv, m, m + 1, m + 2, m + 3);
    jdataview_setvertscrollvalues(x->dv, v, m[3]);
}

void jdatatest_key(t_jdatatest *)
{
    post("key!");
}

void jdatatest_boxmouseenter(t_jdatatest *, t_object *box)
{
    post("boxmouseenter %lx", reinterpret_cast<unsigned long>(box));
}

void jdatatest_boxmousemove(t_jdatatest *, t_object *box)
{
    post("boxmousemove %lx", reinterpret_cast<unsigned long>(box));
}

void jdatatest_boxmouseleave(t_jdatatest *, t_object *box)
{
    post("boxmouseleave %lx", reinterpret_cast<unsigned long>(box));
}

// Cell answers.

void jdatatest_getcelltext(t_jdatatest *, t_symbol *col, t_rowref rr, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    const long r = text_row(rr);
    const auto size = static_cast<size_t>(maxlen);
    if (col == S("two")) {
        std::snprintf(text, size, "%d", static_cast<int>(2 * r));
        return;
    }
    // Columns other than "one" and "three", including those made by jdatatest_addcolumn, get 0 as
    // their first number.
    const int first = col == S("one") ? 1 : col == S("three") ? 3 : 0;
    std::snprintf(text, size, "%d--%d", first, static_cast<int>(r));
}

// Column "five" has values in rows 1 and 3 only; the others answer none.
void jdatatest_getcellvalue(t_jdatatest *, t_symbol *col, t_rowref rr, long *argc, t_atom *argv)
{
    if (!argc || !argv || *argc < 1)
        return;
    const long row = row_of(rr);
    *argc = 0;
    if (col == S("two")) {
        // Uses the real row number and not text_row, so row 5 has the value 10 although its text
        // reads "0".
        atom_setlong(argv, 2 * row);
        *argc = 1;
    } else if (col == S("four")) {
        // Rows past the table have no check value at all, which differs from a value of 0.
        if (row < 0 || row >= check_rows)
            return;
        atom_setlong(argv, s_shared.checks[row]);
        *argc = 1;
    } else if (col == S("five") && (row == 1 || row == 3)) {
        atom_setlong(argv, row == 1 ? s_shared.rowone : s_shared.rowthree);
        *argc = 1;
    }
}

// Called by the grid when a box in column "four" is clicked. The row is checked against the table
// before the write, and the low eight bits of the value are stored.
void jdatatest_check4(t_jdatatest *, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    const long row = row_of(rr);
    if (argc < 1 || !argv || row < 0 || row >= check_rows)
        return;
    s_shared.checks[row] = static_cast<unsigned char>(atom_getlong(argv) & 0xff);
}

// Chooses the editor for each cell of column "five". The row number itself serves as the component
// kind, so rows 1 to 4 each show a different one, and other rows show none.
void jdatatest_rowcomp5(t_jdatatest *, t_symbol *, t_rowref rr, long *kind, long *options, t_symbol **)
{
    const long row = row_of(rr);
    if (kind)
        *kind = row >= 1 && row <= 4 ? row : static_cast<long>(JCOLUMN_COMPONENT_NONE);
    if (options)
        *options = 0;
}

// Receives edits in column "five". Rows 1 and 3 store the number, which jdatatest_getcellvalue
// then returns; other rows just post their number in hexadecimal. A message without arguments
// counts as 0.
void jdatatest_value5(t_jdatatest *, t_symbol *, t_rowref rr, long argc, t_atom *argv)
{
    const long row = row_of(rr);
    const auto value = static_cast<int32_t>(argc > 0 && argv ? atom_getlong(argv) : 0);
    if (row == 1) {
        post("row one value5");
        s_shared.rowone = value;
    } else if (row == 3) {
        post("row three value5");
        s_shared.rowthree = value;
    } else {
        post("some other value row %lx", static_cast<unsigned long>(row));
    }
}

// Row 2 changes its answer with each query. From the reset state the first query gives 1, the
// second 0, the third 1. Asking therefore has a side effect, and the flag is shared, so queries
// from two boxes alternate together.
long jdatatest_getcelleditable(t_jdatatest *, t_symbol *, t_rowref rr)
{
    if (row_of(rr) != 2)
        return 1;
    s_shared.row2editable = !s_shared.row2editable;
    return s_shared.row2editable ? 1 : 0;
}

// Picks a base colour per column and darkens odd rows by a tenth. Column "one" has 198 in each
// channel, which gives 198 / 255 = 0.776 on even rows and 0.9 times that, 0.699, on odd ones.
// Opacity stays at 1.
void jdatatest_getcellcolor(t_jdatatest *, t_symbol *col, t_rowref, long odd, t_jrgba *c)
{
    if (!c)
        return;
    double r = 239, g = 211, b = 225;
    if (col == S("one"))
        r = g = b = 198;
    else if (col == S("two"))
        r = 215, g = 232, b = 137;
    else if (col == S("three"))
        r = 185, g = 206, b = 226;
    const double k = odd ? 0.9 : 1.0;
    *c = {k * r / 255.0, k * g / 255.0, k * b / 255.0, 1.0};
}

// Keeps the pointer and not a copy, so jdatatest_sort3 sees the direction the record holds when
// the comparison runs.
void jdatatest_sortdata(t_jdatatest *, t_symbol *, t_jdv_sortrecord *record)
{
    s_shared.sort = record;
}

// A comparison of two rows: called without the box.
long jdatatest_sort3(t_rowref a, t_rowref b)
{
    const bool below = row_of(a) < row_of(b);
    // A direction of 0 means descending; with no record yet the order is ascending. Comparing rows
    // 1 and 2 gives 1 when ascending and 0 when descending.
    const bool descending = s_shared.sort && s_shared.sort->direction == 0;
    return (descending ? !below : below) ? 1 : 0;
}

// Paints one cell of column "three": a grey panel inset by 5 on each side, then two crossing black
// diagonals. In a cell of 100 by 20 the panel is 90 by 10, and the lines run between corners 1
// unit inside the cell.
void jdatatest_paint3(t_jdatatest *, t_object *pv, t_symbol *, t_rowref, long, long, double width, double height)
{
    // The drawing context is asked of the view by message; without a view or a context nothing is
    // painted.
    auto *g = pv ? static_cast<t_jgraphics *>(object_method(pv, _sym_jgraphics)) : nullptr;
    if (!g)
        return;
    const t_jrgba grey{0.9, 0.9, 0.9, 1}, black{0, 0, 0, 1};
    jgraphics_set_source_jrgba(g, &grey);
    jgraphics_rectangle(g, 5, 5, width - 10, height - 10);
    jgraphics_fill(g);
    jgraphics_set_source_jrgba(g, &black);
    jgraphics_set_line_width(g, 1);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_SQUARE);
    jgraphics_move_to(g, 1, 1);
    jgraphics_line_to(g, width - 1, height - 1);
    jgraphics_move_to(g, width - 1, 1);
    jgraphics_line_to(g, 1, height - 1);
    // Both diagonals are subpaths of one path, so a single stroke draws them. The fill above has
    // already used up the rectangle, which is why it gets no outline.
    jgraphics_stroke(g);
}

}

namespace zov_datatest {

// Puts the shared answers back to their starting values for all boxes at once. Rows already shown
// are not redrawn from here.
void jdatatest_reset()
{
    static const unsigned char pattern[5] = {0, 1, 0, 1, 0};
    // The five marks repeat down the table: rows 1, 3, 6 and 8 start checked, and row 51 does too,
    // since 51 % 5 is 1.
    for (long i = 0; i < check_rows; ++i)
        s_shared.checks[i] = pattern[i % 5];
    s_shared.rowone = 1;
    s_shared.rowthree = 0;
    s_shared.sort = nullptr;
    s_shared.row2editable = false;
}

}

extern "C" {

// Creates the class on the first call; later calls skip the block and just reach fcb_initclass.
// The shared state is reset inside the block, so a repeated call doesn't wipe edits.
void jdatatest_initclass(void)
{
    if (!s_class) {
        zov_datatest::jdatatest_reset();
        t_class *c = class_new("jdatatest", fn_cast<method>(jdatatest_new), fn_cast<method>(jdatatest_free),
                               sizeof(t_jdatatest), nullptr, ATOM_VARARGS, 0);
        c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
        jbox_initclass(c, JBOX_COLOR);
        // Methods whose signature is described by a single type, so one loop can register them.
        // The names are what the grid and the box send, and must stay equal to those used in
        // make_columns.
        const struct {
            method m;
            const char *name;
            long type;
        } privates[] = {
            {fn_cast<method>(jdatatest_paint), "paint", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_newpatcherview), "newpatcherview", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_freepatcherview), "freepatcherview", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_getcelltext), "getcelltext", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_getcellvalue), "getcellvalue", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_check4), "check4", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_rowcomp5), "rowcomp5", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_value5), "value5", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_getcelleditable), "getcelleditable", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_getcellcolor), "getcellcolor", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_sortdata), "sortdata", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_sort3), "sort3", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_paint3), "paint3", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_key), "key", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_boxmouseenter), "boxmouseenter", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_boxmousemove), "boxmousemove", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_boxmouseleave), "boxmouseleave", ATOM_PRIVATE},
            {fn_cast<method>(jdatatest_addcolumn), "addcolumn", ATOM_VARARGS},
        };
        for (const auto &p : privates)
            class_addmethod(c, p.m, p.name, p.type, 0);
        class_addmethod(c, fn_cast<method>(jdatatest_addrow), "addrow", 0);
        class_addmethod(c, fn_cast<method>(jdatatest_bang), "bang", 0);
        class_addmethod(c, fn_cast<method>(jdatatest_colname), "colname", ATOM_SYMBOL, 0);
        class_addmethod(c, fn_cast<method>(jdatatest_deletecolumn), "deletecolumn", ATOM_SYMBOL, 0);
        const struct {
            method m;
            const char *name;
        } setters[] = {
            {fn_cast<method>(jdatatest_setcolumnvisible), "setcolumnvisible"},
            {fn_cast<method>(jdatatest_setcolumndraggable), "setcolumndraggable"},
            {fn_cast<method>(jdatatest_setcolumnsortable), "setcolumnsortable"},
            {fn_cast<method>(jdatatest_setcolumnhideable), "setcolumnhideable"},
            {fn_cast<method>(jdatatest_setcolumnwidth), "setcolumnwidth"},
            {fn_cast<method>(jdatatest_setcolumnresizable), "setcolumnresizable"},
        };
        // These share one signature, a column name and a number, and the trailing 0 ends the type
        // list.
        for (const auto &s : setters)
            class_addmethod(c, s.m, s.name, ATOM_SYMBOL, ATOM_LONG, 0);
        class_addmethod(c, fn_cast<method>(jdatatest_editcell), "editcell", ATOM_SYMBOL, ATOM_LONG, 0);
        class_addmethod(c, fn_cast<method>(jdatatest_scrollstuff), "scrollstuff", 0);
        class_addmethod(c, fn_cast<method>(jdatatest_setscroll), "setscroll", ATOM_FLOAT, ATOM_FLOAT, 0);
        class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 320. 240.");
        class_register(_sym_box, c);
        // Set after registration, so a non-null s_class means the class is complete.
        s_class = c;
    }
    fcb_initclass();
}

}

namespace zov_datatest {

// Compares the class before casting, so a null box or an object of another class gives null. The
// grid still belongs to the box; callers must not free it.
t_jdataview *jdatatest_grid_of(t_object *box)
{
    return box && s_class && object_class(box) == s_class ? reinterpret_cast<t_jdatatest *>(box)->dv : nullptr;
}

}
