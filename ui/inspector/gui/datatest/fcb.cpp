// "fcb": a grid of numbers, rows by columns, one cell selected at most,
// driven by messages: "setcell"/"list" store values, "list" with a row and
// a column reads one out and selects it.
#include "ui/inspector/gui/datatest/datatest.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The box must stay the first member, because the same pointer is used as a t_fcb, a t_jbox and an
// object. The arrays are pointers since this memory comes from the box allocator, which runs no
// constructor for a t_fcb. Both hold rows times columns elements at all times after creation.
struct t_fcb {
    t_jbox box;
    void *outlet;
    // Owned by the box and freed in fcb_free.
    t_jdataview *dv;
    int32_t rows;
    int32_t columns;
    std::vector<double> *values;   // row-major
    std::vector<char> *selected;   // row-major
};

constexpr long box_flags = 71;
constexpr long class_box_flags = 0x102000;

// Set once the class is registered; until then fcb_grid_of knows no box.
t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Takes a row number counted from 1, so a real row is never the null reference. Callers holding an
// index from 0 add 1.
t_rowref row_ref(long row)
{
    return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(row));
}

// Rows are 1 to the row count; cells count rows from 0.
long row_index(t_rowref rr)
{
    return static_cast<long>(reinterpret_cast<t_atom_long>(rr)) - 1;
}

// Column 3 is named "c 3"; column_index reads the number back, so the two must change together.
t_symbol *column_name(long column)
{
    char name[32];
    std::snprintf(name, sizeof name, "c %ld", column);
    return gensym(name);
}

// The column number follows the first character of the name.
long column_index(t_symbol *colname)
{
    if (!colname || !colname->s_name[0])
        return -1;
    char *end = nullptr;
    const long c = std::strtol(colname->s_name + 1, &end, 10);
    // strtol skips the blank, so "c 3" gives 3. With no digits it does not move, and -1 is
    // returned, which in_grid refuses.
    return end == colname->s_name + 1 ? -1 : c;
}

// Must be passed before cell is used, as cell checks nothing.
bool in_grid(const t_fcb *x, long row, long column)
{
    return row >= 0 && row < x->rows && column >= 0 && column < x->columns;
}

// Row 2, column 3 of a grid ten columns wide is element 23. The width is the present one, so an
// index is out of date after a column is added.
size_t cell(const t_fcb *x, long row, long column)
{
    return static_cast<size_t>(row) * static_cast<size_t>(x->columns) + static_cast<size_t>(column);
}

// Sorting, hiding and dragging are switched off for the column. Edits reach the box by the
// "setcellvalue" message.
void add_column(t_fcb *x, long column)
{
    t_jcolumn *col = jdataview_addcolumn(x->dv, column_name(column), nullptr, 1);
    if (!col)
        return;
    jcolumn_setsortable(col, 0);
    jcolumn_sethideable(col, 0);
    jcolumn_setdraggable(col, 0);
    jcolumn_setvaluemsg(col, S("setcellvalue"), nullptr, nullptr);
}

// New arrays keep each old cell at its row and column; the new ones are 0.
void regrow(t_fcb *x, int32_t rows, int32_t columns)
{
    auto *values = new std::vector<double>(static_cast<size_t>(rows) * static_cast<size_t>(columns), 0.0);
    auto *selected = new std::vector<char>(values->size(), 0);
    // Source and target positions use different widths: going from 10 to 11 columns, row 1, column
    // 0 moves from element 10 to element 11. rows and columns are changed last because cell still
    // needs the old width here.
    for (long r = 0; r < x->rows && r < rows; ++r)
        for (long c = 0; c < x->columns && c < columns; ++c) {
            const size_t to = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c);
            (*values)[to] = (*x->values)[cell(x, r, c)];
            (*selected)[to] = (*x->selected)[cell(x, r, c)];
        }
    delete x->values;
    delete x->selected;
    x->values = values;
    x->selected = selected;
    x->rows = rows;
    x->columns = columns;
}

void *fcb_new(t_symbol *, long argc, t_atom *argv)
{
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    // Made before the box, so that a failed grid leaves nothing to undo and a failed box leaves
    // just the grid to free.
    t_jdataview *dv = jdataview_new();
    if (!dv)
        return nullptr;
    auto *x = reinterpret_cast<t_fcb *>(zov_datatest::box_make(s_class, box_flags, argc, argv));
    if (!x) {
        object_free(dv);
        return nullptr;
    }
    x->outlet = outlet_new(x, nullptr);
    x->dv = dv;
    // The size has to be set before cell and add_column are used below.
    x->rows = 10;
    x->columns = 10;
    x->values = new std::vector<double>(100);
    x->selected = new std::vector<char>(100, 0);
    // Start values to look at: row 3, column 4 holds 20 + 12 = 32.
    for (long r = 0; r < x->rows; ++r)
        for (long c = 0; c < x->columns; ++c)
            (*x->values)[cell(x, r, c)] = static_cast<double>(20 + r * c);
    // The box becomes the client that answers for the cells; its arrays are already filled by now.
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setcustomselectcolor(dv, 1);
    jdataview_setborderthickness(dv, 1);
    for (long c = 0; c < x->columns; ++c)
        add_column(x, c);
    for (long r = 1; r <= x->rows; ++r)
        jdataview_addrow(dv, row_ref(r));
    // Saved attributes are applied to a complete box, and jbox_ready comes last because it
    // declares the box finished.
    attr_dictionary_process(x, object_dictionaryarg(argc, argv));
    jbox_ready(&x->box);
    return x;
}

// The grid goes first, while the arrays that its cell methods read still exist; the box part goes
// last.
void fcb_free(t_fcb *x)
{
    object_free(x->dv);
    delete x->values;
    delete x->selected;
    jbox_free(&x->box);
}

void fcb_newpatcherview(t_fcb *x, t_object *pv)
{
    jdataview_patchervis(x->dv, pv, &x->box.b_ob);
}

void fcb_freepatcherview(t_fcb *x, t_object *pv)
{
    jdataview_patcherinvis(x->dv, pv);
}

// Empty because the box draws nothing of its own beneath the grid.
void fcb_paint(t_fcb *, t_object *) {}

void fcb_addrow(t_fcb *x)
{
    // The storage grows before the grid hears of the row, so that a question about the new row
    // finds its cells. x->rows is then the new row's number: 11 after the first call.
    regrow(x, x->rows + 1, x->columns);
    jdataview_addrow(x->dv, row_ref(x->rows));
}

void fcb_addcolumn(t_fcb *x)
{
    // The old count is the new column's index, since columns count from 0: the first added one is
    // "c 10".
    const long old = x->columns;
    regrow(x, x->rows, x->columns + 1);
    add_column(x, old);
}

bool is_number(const t_atom *a)
{
    return atom_gettype(a) == ATOM_LONG || atom_gettype(a) == ATOM_FLOAT;
}

// Two longs, then a long or a float.
void set_cell(t_fcb *x, long ac, t_atom *av)
{
    // A message of another shape, or a cell outside the grid, is ignored without a word.
    if (ac != 3 || atom_gettype(av) != ATOM_LONG || atom_gettype(av + 1) != ATOM_LONG || !is_number(av + 2))
        return;
    const long row = static_cast<long>(atom_getlong(av));
    const long column = static_cast<long>(atom_getlong(av + 1));
    if (!in_grid(x, row, column))
        return;
    (*x->values)[cell(x, row, column)] = atom_getfloat(av + 2);
    // The message counts rows from 0 and the grid from 1.
    jdataview_redrawrow(x->dv, row_ref(row + 1));
}

void fcb_setcell(t_fcb *x, t_symbol *, long ac, t_atom *av)
{
    set_cell(x, ac, av);
}

// The only selected cell from now on; the rows that change are redrawn.
void select_only(t_fcb *x, long row, long column)
{
    // Passes over the whole grid, clearing and setting marks in one go, so no separate record of
    // the old selection is needed.
    for (long r = 0; r < x->rows; ++r) {
        bool changed = false;
        for (long c = 0; c < x->columns; ++c) {
            char &s = (*x->selected)[cell(x, r, c)];
            const char want = r == row && c == column;
            changed = changed || s != want;
            s = want;
        }
        // The chosen row is left to the caller. Moving from row 2 to row 5 redraws row 2 here, by
        // its reference 3.
        if (changed && r != row)
            jdataview_redrawrow(x->dv, row_ref(r + 1));
    }
}

void fcb_list(t_fcb *x, t_symbol *, long ac, t_atom *av)
{
    // Three atoms store a value exactly as "setcell" does; two read one.
    if (ac == 3) {
        set_cell(x, ac, av);
        return;
    }
    if (ac != 2 || atom_gettype(av) != ATOM_LONG || atom_gettype(av + 1) != ATOM_LONG)
        return;
    const long row = static_cast<long>(atom_getlong(av));
    const long column = static_cast<long>(atom_getlong(av + 1));
    if (!in_grid(x, row, column))
        return;
    t_atom out[3];
    atom_setlong(out, row);
    atom_setlong(out + 1, column);
    atom_setfloat(out + 2, (*x->values)[cell(x, row, column)]);
    // The value goes out before the selection moves. In a new grid "2 3" sends 2 3 26. Objects
    // that receive it may send messages back, and select_only then works on the arrays as they are
    // afterwards.
    outlet_list(x->outlet, nullptr, 3, out);
    select_only(x, row, column);
    // Needed because select_only skips this row; done even if the cell was already selected.
    jdataview_redrawrow(x->dv, row_ref(row + 1));
}

void fcb_setscroll(t_fcb *x, long horizontal, long vertical)
{
    if (!x->dv) {
        post("scroller call problematic");
        return;
    }
    jdataview_setscrollvisible(x->dv, vertical, horizontal);
    post("scroller call succeeded");
}

void fcb_nothing_long(t_fcb *, long) {}

void fcb_bang(t_fcb *) {}

// Cell answers.

bool cell_of(const t_fcb *x, t_symbol *colname, t_rowref rr, long *row, long *column)
{
    *row = row_index(rr);
    *column = column_index(colname);
    // Row and column are written even when the answer is false, so callers may use them just after
    // a true one.
    return in_grid(x, *row, *column);
}

void fcb_getcelltext(t_fcb *x, t_symbol *colname, t_rowref rr, char *text, long maxlen)
{
    long row = 0, column = 0;
    if (!text || maxlen <= 0 || !cell_of(x, colname, rr, &row, &column))
        return;
    // Two decimals, so 26 shows as 26.00. Text longer than the room is cut and still ended with a
    // zero.
    std::snprintf(text, static_cast<size_t>(maxlen), "%.2f", (*x->values)[cell(x, row, column)]);
}

void fcb_getcellvalue(t_fcb *, t_symbol *, t_rowref, long *argc, t_atom *argv)
{
    // *argc comes in as the room in argv and goes out as the number of atoms written.
    if (!argc || !argv || *argc < 1)
        return;
    atom_setlong(argv, 0);
    *argc = 1;
}

void fcb_setcellvalue(t_fcb *x, t_symbol *colname, t_rowref rr, long argc, t_atom *argv)
{
    long row = 0, column = 0;
    // Takes a float alone; a long is ignored. The row is not redrawn from here.
    if (argc < 1 || !argv || atom_gettype(argv) != ATOM_FLOAT || !cell_of(x, colname, rr, &row, &column))
        return;
    (*x->values)[cell(x, row, column)] = atom_getfloat(argv);
}

// A selected cell has one flat grey. Others are striped by row, with less red in odd columns: the
// first row is number 1, so column 0 is 1, 1, 1 and column 1 is 0.9, 1, 1.
void fcb_getcellcolor(t_fcb *x, t_symbol *colname, t_rowref rr, long, t_jrgba *c)
{
    long row = 0, column = 0;
    if (!c || !cell_of(x, colname, rr, &row, &column))
        return;
    if ((*x->selected)[cell(x, row, column)]) {
        *c = {0.67, 0.67, 0.67, 1};
        return;
    }
    // Odd and even by the row number the grid shows, counted from 1.
    const double grey = (row + 1) % 2 ? 1.0 : 0.8;
    *c = {column % 2 ? grey - 0.1 : grey, grey, grey, 1};
}

void fcb_selected(t_fcb *x, t_symbol *colname, t_rowref rr)
{
    long row = 0, column = 0;
    // A cell that is already selected needs no work.
    if (!cell_of(x, colname, rr, &row, &column) || (*x->selected)[cell(x, row, column)])
        return;
    bool sameRow = false;
    // Looked at before select_only, which clears the old mark. A move from column 3 to column 5 of
    // one row changes just that row, which select_only does not redraw, so it is done here.
    for (long c = 0; c < x->columns; ++c)
        sameRow = sameRow || (*x->selected)[cell(x, row, c)];
    select_only(x, row, column);
    if (sameRow)
        jdataview_redrawrow(x->dv, rr);
}

}

extern "C" {

void fcb_initclass(void)
{
    // A second call returns here, so the class is registered once.
    if (s_class)
        return;
    t_class *c = class_new("fcb", fn_cast<method>(fcb_new), fn_cast<method>(fcb_free), sizeof(t_fcb), nullptr,
                           ATOM_VARARGS, 0);
    // fcb_new expects its arguments as a dictionary and gives null without one; this flag marks
    // the class accordingly.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, class_box_flags);
    // The messages that the views and the grid send to the box. They are added as private, apart
    // from those meant for a patcher below.
    const struct {
        method m;
        const char *name;
    } privates[] = {
        {fn_cast<method>(fcb_paint), "paint"},
        {fn_cast<method>(fcb_newpatcherview), "newpatcherview"},
        {fn_cast<method>(fcb_freepatcherview), "freepatcherview"},
        {fn_cast<method>(fcb_getcelltext), "getcelltext"},
        {fn_cast<method>(fcb_getcellvalue), "getcellvalue"},
        {fn_cast<method>(fcb_setcellvalue), "setcellvalue"},
        {fn_cast<method>(fcb_getcellcolor), "getcellcolor"},
        {fn_cast<method>(fcb_selected), "selected"},
    };
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fcb_addrow), "addrow", 0);
    class_addmethod(c, fn_cast<method>(fcb_addcolumn), "addcolumn", 0);
    // With ATOM_VARARGS the handler gets the whole message as a count and atoms and checks the
    // types itself; the ATOM_LONG ones below get plain numbers.
    class_addmethod(c, fn_cast<method>(fcb_setcell), "setcell", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(fcb_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(fcb_setscroll), "setscroll", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(fcb_nothing_long), "deleterow", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(fcb_nothing_long), "deletecolumn", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(fcb_bang), "bang", 0);
    // A new box is 200 by 200 unless its dictionary says otherwise.
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 200. 200.");
    class_register(_sym_box, c);
    // Set last, so that it points to a class that is complete and registered.
    s_class = c;
}

}

namespace zov_datatest {

t_jdataview *fcb_grid_of(t_object *box)
{
    // The class is compared before the cast, as reading dv from another kind of box would read
    // foreign memory. Null is given for no box, for another class and before registration.
    return box && s_class && object_class(box) == s_class ? reinterpret_cast<t_fcb *>(box)->dv : nullptr;
}

}
