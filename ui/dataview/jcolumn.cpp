// Data-grid columns and the client protocol: every message the grid sends
// its client, with the defaults for a client that does not answer.
#include "ui/clue/jclue.h"
#include "ui/dataview/jdataview_record.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

namespace {

t_class *s_column_class = nullptr;
// Counting starts at 1, so 0 is never a column's id and can stand for no column, as it does in the
// header caption tracker.
long s_next_column_id = 1; // shared by all grids; ids are never reused

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Tells the grid's views about a change to a column. A column without an owner changes silently.
void column_notify(t_jcolumn *col, const char *s)
{
    if (col && col->owner)
        jdataview_notifycomponents(col->owner, S(s), col);
}

template <typename T>
void erase_value(std::vector<T> &v, T value)
{
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

// Leaves every list of its grid: a freed column is never reached again.
void column_free(t_jcolumn *col)
{
    // Runs before the owner is looked at, so it also happens for a column that has no grid or
    // whose grid has lost its state.
    jdataview_forgetsortcolumn(col);
    t_jdataview *x = col->owner;
    if (!x || !x->state)
        return;
    jdataview_state &st = *x->state;
    // jdataview_deletecolumn already takes a column out of the order and lowers the count.
    // Counting down only when it is still listed keeps a deleted and then freed column from being
    // counted twice.
    if (std::find(st.column_order.begin(), st.column_order.end(), col) != st.column_order.end()) {
        erase_value(st.column_order, col);
        --x->numcolumns;
    }
    erase_value(st.deleted_columns, col);
    // A newer column may have taken over this name, so the entry goes only if it still points at
    // the column being freed.
    auto byname = st.columns_by_name.find(col->name);
    if (byname != st.columns_by_name.end() && byname->second == col)
        st.columns_by_name.erase(byname);
    auto byid = st.columns_by_id.find(col->id);
    if (byid != st.columns_by_id.end() && byid->second == col)
        st.columns_by_id.erase(byid);
    // The grid keeps bare pointers to columns in these fields, and they would dangle after the
    // free.
    for (t_jcolumn **field : {&x->searchcolumn, &x->returnkeycolumn, &x->pendingsortcolumn})
        if (*field == col)
            *field = nullptr;
}

// Makes a column and enters it in the order and in both lookup tables. A second column of the same
// name takes over the name entry, while the earlier one stays in the order and can still be found
// by its id.
t_jcolumn *column_add(t_jdataview *x, t_symbol *name, t_symbol *before, bool hidden)
{
    if (!x || !name)
        return nullptr;
    t_jcolumn *col = jcolumn_new(x, name, before);
    if (!col)
        return nullptr;
    jdataview_state &st = *x->state;
    // No before name, or one that isn't found, puts the column at the end. With a, b, c and before
    // set to b, the order becomes a, new, b, c.
    auto at = st.column_order.end();
    if (before) {
        auto found = st.columns_by_name.find(before);
        if (found != st.columns_by_name.end())
            at = std::find(st.column_order.begin(), st.column_order.end(), found->second);
    }
    st.column_order.insert(at, col);
    st.columns_by_name[name] = col;
    st.columns_by_id[col->id] = col;
    // Set ahead of the notice, so a view that looks at the record already finds the column hidden.
    if (hidden)
        col->hidden = 1;
    // The column can be looked up by now, but numcolumns still holds the old count while the
    // listeners run.
    jdataview_notifycomponents(x, S(hidden ? "columnadded_hidden" : "columnadded"), col);
    ++x->numcolumns;
    return col;
}

// Flag setters answer the previous flag; a value already held sends nothing.
long set_column_flag(t_jcolumn *col, char &field, long way, const char *note)
{
    const long previous = field;
    // Reduced to 0 or 1 before the comparison, so passing 5 to a flag that is already on counts as
    // no change.
    const char value = way ? 1 : 0;
    if (field == value)
        return previous;
    field = value;
    column_notify(col, note);
    return previous;
}

// Shared by the width, minimum and maximum setters. It always answers 0 and doesn't check the
// three against each other, so callers must keep them consistent.
long set_column_width(t_jcolumn *col, long &field, long value, const char *note)
{
    if (field == value)
        return 0;
    field = value;
    column_notify(col, note);
    return 0;
}

// The guard in front of most cell messages: it needs a grid, a client, a column name and a row
// handle. It doesn't check that the grid has such a column.
bool cell_asked(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    return x && x->client && colname && rr;
}

// A column's own message, when set and answered by the client.
method column_direct(t_jdataview *x, t_symbol *msg)
{
    return jdataview_client_direct(x, msg);
}

using cell_xy_fn = void (*)(t_object *, t_symbol *, t_rowref, double, double);

// Called through its exact signature because the coordinates are doubles, while object_method in
// this file carries only pointers and integers cast to pointers. If the client has no such method,
// nothing is sent.
void cell_xy(t_jdataview *x, t_symbol *msg, t_symbol *colname, t_rowref rr, int px, int py)
{
    if (method m = column_direct(x, msg))
        fn_cast<cell_xy_fn>(m)(static_cast<t_object *>(object_method_direct_getobject(x->client, msg)), colname, rr,
                               static_cast<double>(px), static_cast<double>(py));
}

}

void jcolumn_initclass(void)
{
    // May be called any number of times; jcolumn_new does so before each allocation, so the class
    // exists by the time the first column is made.
    if (s_column_class)
        return;
    s_column_class = class_new("jcolumn", nullptr, fn_cast<method>(column_free), sizeof(t_jcolumn), nullptr, 0, 0);
    class_register(S("nobox"), s_column_class);
}

// Allocates a column with its defaults but enters it in no list of the grid; column_add does that.
// Answers null when the allocation fails.
t_jcolumn *jcolumn_new(t_jdataview *owner, t_symbol *name, t_symbol *before)
{
    jcolumn_initclass();
    auto *col = static_cast<t_jcolumn *>(object_alloc(s_column_class));
    if (!col)
        return nullptr;
    // Text fields start as the empty symbol, not null, so code may read their s_name without a
    // check. The message fields are not set here.
    t_symbol *empty = S("");
    col->name = name ? name : empty;
    col->owner = owner;
    col->id = s_next_column_id++;
    col->width = 50;
    col->maxwidth = 100;
    col->minwidth = 50;
    col->alignmenu = 1;
    col->font = empty;
    col->fontsize = 10;
    col->headerstyle = empty;
    col->label = empty;
    col->sortable = 1;
    col->editflags = 1 << 8;
    col->sortdirection = 1;
    col->draggable = 1;
    col->justification = 1;
    // Keeps the requested neighbour's name even if no such column exists.
    col->insertbefore = before;
    return col;
}

extern "C" {

// Adding, finding and removing columns.

t_jcolumn *jdataview_addcolumn(t_jdataview *x, t_symbol *name, t_symbol *before, short)
{
    return column_add(x, name, before, false);
}

t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *x, t_symbol *name, t_symbol *before, short)
{
    return column_add(x, name, before, true);
}

// Takes a column out of use without freeing it. It moves to deleted_columns, where the pointer
// stays valid until object_free runs column_free. A column of another grid is refused.
void jdataview_deletecolumn(t_jdataview *x, t_jcolumn *col)
{
    if (!x || !col || col->owner != x)
        return;
    jdataview_state &st = *x->state;
    // A column that was already deleted is no longer in the order, so a second call does nothing.
    if (std::find(st.column_order.begin(), st.column_order.end(), col) == st.column_order.end())
        return;
    // Sent first, while the column can still be found by name and id, so listeners can look it up.
    jdataview_notifycomponents(x, S("columndeleted"), col);
    erase_value(st.column_order, col);
    st.columns_by_name.erase(col->name);
    st.columns_by_id.erase(col->id);
    --x->numcolumns;
    for (t_jcolumn **field : {&x->searchcolumn, &x->returnkeycolumn, &x->pendingsortcolumn})
        if (*field == col)
            *field = nullptr;
    st.deleted_columns.push_back(col);
}

void jdataview_colname_delete(t_jdataview *x, t_symbol *name)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, name);
    if (!col) {
        object_error(x, "jdataview: no column %s to delete", name ? name->s_name : "");
        return;
    }
    // Deleting first lets the views hear of it. The free that follows then only has to take the
    // column out of deleted_columns, and leaves numcolumns as it is.
    jdataview_deletecolumn(x, col);
    // Nobody else holds a column deleted by name.
    object_free(col);
}

// Moves a column within the order and tells the views. A column that isn't in the order, such as a
// deleted one, is left alone.
void jdataview_movecolumn(t_jdataview *x, t_jcolumn *col, long index)
{
    if (!x || !col)
        return;
    auto &order = x->state->column_order;
    auto current = std::find(order.begin(), order.end(), col);
    if (current == order.end())
        return;
    col->insertbefore = index >= 0 && index < static_cast<long>(order.size()) ? order[index]->name : nullptr;
    order.erase(current);
    // The index counts places with the column already taken out. In a, b, c, d, moving a to 2
    // gives b, c, a, d. A negative index goes to the front, and one past the end goes last.
    order.insert(order.begin() + std::clamp(index, 0L, static_cast<long>(order.size())), col);
    jdataview_notifycomponents(x, S("columnmoved"), col);
}

t_jcolumn *jdataview_getnamedcolumn(t_jdataview *x, t_symbol *name)
{
    if (!x || !name)
        return nullptr;
    auto found = x->state->columns_by_name.find(name);
    return found == x->state->columns_by_name.end() ? nullptr : found->second;
}

// Finds hidden columns as well as shown ones; deleted ones are gone from the table.
t_jcolumn *jdataview_id2column(t_jdataview *x, long id)
{
    if (!x)
        return nullptr;
    auto found = x->state->columns_by_id.find(id);
    return found == x->state->columns_by_id.end() ? nullptr : found->second;
}

t_symbol *jdataview_id2colname(t_jdataview *x, long id)
{
    t_jcolumn *col = jdataview_id2column(x, id);
    return col ? col->name : nullptr;
}

// Answers -1 for an unknown name, which is no column's id since ids start at 1.
long jdataview_colname2id(t_jdataview *x, t_symbol *name)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, name);
    return col ? col->id : -1;
}

long jdataview_colname2index(t_jdataview *x, t_symbol *name)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, name);
    if (!col)
        return -1;
    const auto &order = x->state->column_order;
    // Hidden columns count here too, so this is not the place on the screen;
    // jdataview_column2visibleindex asks a view for that.
    return static_cast<long>(std::find(order.begin(), order.end(), col) - order.begin());
}

long jdataview_getnumcolumns(t_jdataview *x)
{
    return x ? static_cast<long>(x->numcolumns) : 0;
}

t_jcolumn *jdataview_getnthcolumn(t_jdataview *x, long index)
{
    return jdataview_headercolumn(x, index);
}

// The record doesn't know what is on screen, so the first view answers for all of them. Without a
// view the answer is -1.
long jdataview_column2visibleindex(t_jdataview *x, t_jcolumn *col)
{
    DataViewTarget *v = jdataview_firstview(x);
    return v ? v->getVisibleIndexOfColumn(col) : -1;
}

void jdataview_colname_setvisible(t_jdataview *x, t_symbol *name, long way)
{
    if (t_jcolumn *col = jdataview_getnamedcolumn(x, name))
        jcolumn_setvisible(col, way);
}

// An unknown name answers 0, just as a hidden column does.
long jdataview_colname_getvisible(t_jdataview *x, t_symbol *name)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, name);
    return col ? jcolumn_getvisible(col) : 0;
}

// Only sends the request to the views; the hidden flags in the records are not changed here.
void jdataview_show_hidden_columns(t_jdataview *x)
{
    jdataview_notifycomponents(x, S("showallcolumns"), nullptr);
}

// Column fields.

void jcolumn_update(t_jcolumn *col, t_symbol *msg)
{
    // Sends the views a message of the caller's choice about this column, for changes whose setter
    // sends none.
    if (col && col->owner && msg)
        jdataview_notifycomponents(col->owner, msg, col);
}

long jcolumn_setwidth(t_jcolumn *col, long width)
{
    return set_column_width(col, col->width, width, "columnwidthchanged");
}

long jcolumn_getwidth(t_jcolumn *col)
{
    return col->width;
}

long jcolumn_setmaxwidth(t_jcolumn *col, long width)
{
    return set_column_width(col, col->maxwidth, width, "columnminmaxchanged");
}

long jcolumn_getmaxwidth(t_jcolumn *col)
{
    return col->maxwidth;
}

long jcolumn_setminwidth(t_jcolumn *col, long width)
{
    return set_column_width(col, col->minwidth, width, "columnminmaxchanged");
}

long jcolumn_getminwidth(t_jcolumn *col)
{
    return col->minwidth;
}

long jcolumn_setlabel(t_jcolumn *col, t_symbol *label)
{
    // Comparing pointers is enough, because gensym gives the same symbol for the same string.
    if (col->label == label)
        return 0;
    col->label = label;
    column_notify(col, "columnnamechanged");
    return 0;
}

t_symbol *jcolumn_getlabel(t_jcolumn *col)
{
    return col->label;
}

long jcolumn_setsortable(t_jcolumn *col, long way)
{
    return set_column_flag(col, col->sortable, way, "sortablechanged");
}

long jcolumn_getsortable(t_jcolumn *col)
{
    return col->sortable;
}

long jcolumn_setdraggable(t_jcolumn *col, long way)
{
    return set_column_flag(col, col->draggable, way, "draggablechanged");
}

long jcolumn_getdraggable(t_jcolumn *col)
{
    return col->draggable;
}

long jcolumn_sethideable(t_jcolumn *col, long way)
{
    return set_column_flag(col, col->hideable, way, "hideablechanged");
}

long jcolumn_gethideable(t_jcolumn *col)
{
    return col->hideable;
}

long jcolumn_setvisible(t_jcolumn *col, long way)
{
    // The record keeps the hidden flag: the answer is the previous visibility.
    const long previous = !col->hidden;
    // Stored the other way round: way 1 becomes hidden 0. Setting the state it already has sends
    // neither notice.
    const char hidden = way ? 0 : 1;
    if (col->hidden != hidden) {
        col->hidden = hidden;
        column_notify(col, "visibilitychanged");
        // The grid's client keeps the column state: it listens to the grid.
        if (col->owner)
            object_notify(col->owner, S("visibilitychanged"), col);
    }
    return previous;
}

long jcolumn_getvisible(t_jcolumn *col)
{
    return !col->hidden;
}

// Makes a setter and a getter for a plain flag. Unlike set_column_flag, the setter answers nothing
// and sends no notice, so open views don't hear of the change.
#define ZOV_COLUMN_FLAG(name, field)                                                                               \
    void jcolumn_set##name(t_jcolumn *col, long way)                                                             \
    {                                                                                                            \
        col->field = way ? 1 : 0;                                                                                \
    }                                                                                                            \
    long jcolumn_get##name(t_jcolumn *col)                                                                       \
    {                                                                                                            \
        return col->field;                                                                                       \
    }

ZOV_COLUMN_FLAG(autosize, autosize)
ZOV_COLUMN_FLAG(numeric, numeric)
ZOV_COLUMN_FLAG(showinfobutton, showinfobutton)

#undef ZOV_COLUMN_FLAG

void jcolumn_setinitiallysorted(t_jcolumn *col, long way)
{
    col->initiallysorted = way ? 1 : 0;
}

long jcolumn_getinitiallysorted(t_jcolumn *col)
{
    return static_cast<long>(col->initiallysorted);
}

long jcolumn_getsortdirection(t_jcolumn *col)
{
    return static_cast<long>(col->sortdirection);
}

void jcolumn_setcasesensitive(t_jcolumn *col, long way)
{
    col->casesensitive = way ? 1 : 0;
}

void jcolumn_setcustomsort(t_jcolumn *col, t_symbol *msg)
{
    col->sortmsg = msg;
}

void jcolumn_setoverridesort(t_jcolumn *col, char way)
{
    col->overridesort = way ? 1 : 0;
}

void jcolumn_setcustompaint(t_jcolumn *col, t_symbol *msg)
{
    col->paintmsg = msg;
}

t_symbol *jcolumn_getcustompaint(t_jcolumn *col)
{
    return col->paintmsg;
}

void jcolumn_setreference(t_jcolumn *col, void *ref)
{
    col->reference = ref;
}

void *jcolumn_getreference(t_jcolumn *col)
{
    return col->reference;
}

// The cell painter tests only for right justification; it draws a column with any other value from
// the left.
void jcolumn_setjustification(t_jcolumn *col, long just)
{
    col->justification = static_cast<int>(just);
}

long jcolumn_getjustification(t_jcolumn *col)
{
    return col->justification;
}

// The width of one indent level. At 0 jdataview_getcellindent answers 0 without asking the client
// for a level.
void jcolumn_setindentspacing(t_jcolumn *col, double spacing)
{
    col->indentspacing = spacing;
}

// Once set, the client names the component for each cell and the column's checkbox flag is no
// longer used for it. Null goes back to the flag.
void jcolumn_setrowcomponentmsg(t_jcolumn *col, t_symbol *msg)
{
    col->rowcomponentmsg = msg;
}

t_symbol *jcolumn_getrowcomponentmsg(t_jcolumn *col)
{
    return col->rowcomponentmsg;
}

// One message serves two uses: the clue written when the mouse enters a cell and the text in the
// info button's bubble.
void jcolumn_setcellcluemsg(t_jcolumn *col, t_symbol *msg)
{
    col->cluemsg = msg;
}

void jcolumn_setcelltextcolormsg(t_jcolumn *col, t_symbol *msg)
{
    col->textcolormsg = msg;
}

void jcolumn_setcelltextstylemsg(t_jcolumn *col, t_symbol *msg)
{
    col->textstylemsg = msg;
}

void jcolumn_setcellentermsg(t_jcolumn *col, t_symbol *msg)
{
    col->entermsg = msg;
}

void jcolumn_setcellexitmsg(t_jcolumn *col, t_symbol *msg)
{
    col->exitmsg = msg;
}

void jcolumn_setcellmovedmsg(t_jcolumn *col, t_symbol *msg)
{
    col->movedmsg = msg;
}

void jcolumn_setcellclickmsg(t_jcolumn *col, t_symbol *msg)
{
    col->clickmsg = msg;
}

t_symbol *jcolumn_getcellclickmsg(t_jcolumn *col)
{
    return col->clickmsg;
}

// The value message carries the new value; the other two mark the start and end of a change.
// Without a value message jdataview_setcellvalue does nothing.
void jcolumn_setvaluemsg(t_jcolumn *col, t_symbol *msg, t_symbol *beginmsg, t_symbol *endmsg)
{
    col->valuemsg = msg;
    col->beginchangemsg = beginmsg;
    col->endchangemsg = endmsg;
}

// Replaces the column's value message, so it overwrites one set by jcolumn_setvaluemsg. Null turns
// the checkbox off and clears the value message and the numeric flag with it.
void jcolumn_setcheckbox(t_jcolumn *col, t_symbol *msg)
{
    col->checkbox = msg ? 1 : 0;
    col->valuemsg = msg;
    col->numeric = msg ? 1 : 0;
}

// The column's own setting only. jdataview_getcellcomponent gives the answer for one cell and may
// ask the client.
long jcolumn_getcomponent(t_jcolumn *col)
{
    return col->checkbox;
}

t_symbol *jcolumn_getcustommenu_setmsg(t_jcolumn *col)
{
    return col->custommenu_setmsg;
}

long jcolumn_getid(t_jcolumn *col)
{
    return col->id;
}

t_symbol *jcolumn_getname(t_jcolumn *col)
{
    return col->name;
}

t_symbol *jcolumn_getinsertbefore(t_jcolumn *col)
{
    return col->insertbefore;
}

// The client protocol.

long jdataview_getcelltext(t_jdataview *x, t_symbol *colname, t_rowref rr, char *text, long maxlen)
{
    // Emptied before the checks, so the caller has a valid string even when there is nobody to ask
    // or the client writes nothing.
    if (text && maxlen > 0)
        *text = 0;
    if (!cell_asked(x, colname, rr))
        return -1;
    object_method(x->client, S("getcelltext"), colname, rr, text, reinterpret_cast<void *>(maxlen));
    // Means that the client was asked, not that it gave any text.
    return 0;
}

long jdataview_getcelltextlength(t_jdataview *x, t_symbol *colname, t_rowref rr, long *length)
{
    if (length)
        *length = 0;
    // A client without this method gives -1 as well, so a length of 0 with result 0 came from a
    // client that was really asked.
    if (!cell_asked(x, colname, rr) || !jdataview_client_answers(x, S("getcelltextlength")))
        return -1;
    object_method(x->client, S("getcelltextlength"), colname, rr, length);
    return 0;
}

long jdataview_getcellvalue(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc, t_atom *argv)
{
    // Nothing is written to argc or argv on this path, so the caller must give them starting
    // values or check the result.
    if (!cell_asked(x, colname, rr))
        return -1;
    object_method(x->client, S("getcellvalue"), colname, rr, argc, argv);
    return 0;
}

long jdataview_getcelldefaultvalue(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc, t_atom *argv)
{
    if (!cell_asked(x, colname, rr))
        return -1;
    object_method(x->client, S("getcelldefaultvalue"), colname, rr, argc, argv);
    return 0;
}

long jdataview_getcellunitsyms(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc, t_atom **argv)
{
    if (!cell_asked(x, colname, rr))
        return -1;
    object_method(x->client, S("getcellunitsyms"), colname, rr, argc, argv);
    return 0;
}

long jdataview_getcellmenu(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc, t_atom *argv,
                           char **enabled, long *currentitemindex)
{
    if (!cell_asked(x, colname, rr))
        return -1;
    object_method(x->client, S("getcellmenu"), colname, rr, argc, argv, enabled, currentitemindex);
    return 0;
}

long jdataview_getcelltooltip(t_jdataview *x, t_symbol *colname, t_rowref rr, t_rect *cellrect, char *text,
                              long maxlen)
{
    if (text && maxlen > 0)
        *text = 0;
    if (!cell_asked(x, colname, rr))
        return -1;
    object_method(x->client, S("getcelltooltip"), colname, rr, cellrect, text, reinterpret_cast<void *>(maxlen));
    return 0;
}

long jdataview_getbackgroundtooltip(t_jdataview *x, char *text, long maxlen)
{
    if (text && maxlen > 0)
        *text = 0;
    if (!x || !x->client)
        return -1;
    object_method(x->client, S("getbackgroundtooltip"), text, reinterpret_cast<void *>(maxlen));
    return 0;
}

void jdataview_getcellicon(t_jdataview *x, t_symbol *colname, t_rowref rr, t_jsurface **surf)
{
    if (cell_asked(x, colname, rr))
        object_method(x->client, S("getcellicon"), colname, rr, surf);
}

long jdataview_getcellfiletypes(t_jdataview *x, t_symbol *colname, t_rowref rr, long *count, unsigned int **types,
                                char *alloc)
{
    if (cell_asked(x, colname, rr))
        object_method(x->client, S("getcellfiletypes"), colname, rr, count, types, alloc);
    // Zero even when nobody was asked, so the result tells nothing; the caller has to set count
    // and types beforehand.
    return 0;
}

void *jdataview_getcellfilterval(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!cell_asked(x, colname, rr))
        return nullptr;
    return object_method(x->client, S("getcellfilterval"), colname, rr);
}

long jdataview_getcelldescription(t_jdataview *x, t_symbol *colname, t_rowref rr, char *text)
{
    if (cell_asked(x, colname, rr))
        object_method(x->client, S("getcelldescription"), colname, rr, text);
    return 0;
}

long jdataview_getcelleditable(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    // Cells can be edited unless the client says otherwise, so both an incomplete request and a
    // client without the method answer 1.
    if (!cell_asked(x, colname, rr))
        return 1;
    method m = jdataview_client_direct(x, S("getcelleditable"));
    if (!m)
        return 1;
    using fn = long (*)(t_object *, t_symbol *, t_rowref);
    return fn_cast<fn>(m)(static_cast<t_object *>(object_method_direct_getobject(x->client, S("getcelleditable"))),
                          colname, rr);
}

// Having the method at all is what switches the grid to colouring by cell; no flag is kept for it.
long jdataview_colorbycell(t_jdataview *x)
{
    return jdataview_client_answers(x, S("getcellcolor")) ? 1 : 0;
}

void jdataview_getcellcolor(t_jdataview *x, t_symbol *colname, t_rowref rr, long odd, t_jrgba *c)
{
    if (cell_asked(x, colname, rr))
        object_method(x->client, S("getcellcolor"), colname, rr, reinterpret_cast<void *>(odd), c);
}

// A client with a getrowcolor method decides for each row; otherwise odd rows take rowcolor1 and
// even ones rowcolor2. The row may be null, as it is for filler rows and gradients, so the client
// must be ready for a request by parity alone.
void jdataview_getrowcolor(t_jdataview *x, t_rowref rr, long odd, t_jrgba *c)
{
    if (!x || !c)
        return;
    if (jdataview_client_answers(x, S("getrowcolor"))) {
        object_method(x->client, S("getrowcolor"), rr, reinterpret_cast<void *>(odd), c);
        return;
    }
    *c = odd ? x->rowcolor1 : x->rowcolor2;
}

double jdataview_getcellindent(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    // A column without indent spacing is settled here, which spares a client call for each painted
    // cell.
    if (!col || col->indentspacing == 0 || !cell_asked(x, colname, rr))
        return 0;
    const auto level = reinterpret_cast<t_atom_long>(object_method(x->client, S("getcellindentlevel"), colname, rr));
    // A spacing of 12 at level 2 indents the cell by 24.
    return col->indentspacing * static_cast<double>(level);
}

void jdataview_getcelltextcolor(t_jdataview *x, t_symbol *colname, t_rowref rr, t_jrgba *c)
{
    if (!c)
        return;
    // Black holds if the theme lookup sets nothing. The default is copied out before the client is
    // asked, so a client that leaves the colour alone gets the theme's text colour.
    t_jrgba fallback{0, 0, 0, 1};
    jcolor_getcolor(S("zovwindow_posttext"), &fallback, nullptr);
    *c = fallback;
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (col && col->textcolormsg && rr && jdataview_client_answers(x, col->textcolormsg))
        object_method(x->client, col->textcolormsg, colname, rr, c);
}

void jdataview_getcelltextstyle(t_jdataview *x, t_symbol *colname, t_rowref rr, long *style, long *align)
{
    if (style)
        *style = 0;
    if (align)
        *align = 0;
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (col && col->textstylemsg && cell_asked(x, colname, rr))
        object_method(x->client, col->textstylemsg, colname, rr, style, align);
}

// With no row component message the column's checkbox flag is the answer, and options and label
// are left untouched. Otherwise the client fills in the kind, which may carry more than its low
// byte, so mask it before comparing.
long jdataview_getcellcomponent(t_jdataview *x, t_symbol *colname, t_rowref rr, long *options, t_symbol **label)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col)
        return JCOLUMN_COMPONENT_NONE;
    if (!col->rowcomponentmsg)
        return col->checkbox;
    long kind = 0;
    if (cell_asked(x, colname, rr))
        object_method(x->client, col->rowcomponentmsg, colname, rr, &kind, options, label);
    return kind;
}

void jdataview_setcellvalue(t_jdataview *x, t_symbol *colname, t_rowref rr, long argc, t_atom *argv)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col || !col->valuemsg || !cell_asked(x, colname, rr))
        return;
    // The client stores the value and the grid keeps no copy, so the cell has to be redrawn
    // afterwards to show what the client now holds.
    object_method(x->client, col->valuemsg, colname, rr, reinterpret_cast<void *>(argc), argv);
    jdataview_redrawcell(x, colname, rr);
}

void jdataview_begincellchange(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!x)
        return;
    // Set before the client hears of the start and cleared after it hears of the end, so the flag
    // is on during both messages. It is no counter: one end closes any number of starts.
    x->inchange = 1;
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (col && col->beginchangemsg && cell_asked(x, colname, rr))
        object_method(x->client, col->beginchangemsg, colname, rr);
}

void jdataview_endcellchange(t_jdataview *x, t_symbol *colname, t_rowref rr)
{
    if (!x)
        return;
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (col && col->endchangemsg && cell_asked(x, colname, rr))
        object_method(x->client, col->endchangemsg, colname, rr);
    x->inchange = 0;
}

void jdataview_clientpaintcell(t_jdataview *x, t_symbol *msg, t_object *pv, t_symbol *colname, t_rowref rr,
                               int width, int height, long rowIndex, long selected)
{
    // Without such a method in the client the cell is left unpainted.
    method m = column_direct(x, msg);
    if (!m)
        return;
    using fn = void (*)(t_object *, t_object *, t_symbol *, t_rowref, long, long, double, double);
    // The client gets selected before the row index, the reverse of this function's own
    // parameters. The size goes as doubles, so the signature above must match the client's method
    // exactly.
    fn_cast<fn>(m)(static_cast<t_object *>(object_method_direct_getobject(x->client, msg)), pv, colname, rr, selected,
                   rowIndex, static_cast<double>(width), static_cast<double>(height));
}

void jdataview_getcolumnmenuforcell(t_jdataview *x, t_symbol *colname, t_rowref rr, long *argc, t_atom **argv,
                                    char **enabled)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (col && col->custommenu_setmsg && cell_asked(x, colname, rr))
        object_method(x->client, col->custommenu_setmsg, colname, rr, argc, argv, enabled);
}

// The second half of the column menu: jdataview_getcolumnmenuforcell has the client fill it, and
// the chosen result comes back through here.
void jdataview_cellcolumnmenuresult(t_jdataview *x, t_symbol *colname, t_rowref rr, long result)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (col && col->custommenu_resultmsg && cell_asked(x, colname, rr))
        object_method(x->client, col->custommenu_resultmsg, colname, rr, reinterpret_cast<void *>(result));
}

void jdataview_cellenter(t_jdataview *x, t_symbol *colname, t_rowref rr, int px, int py)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col)
        return;
    // Asks for a clue only if the column has a message for it, but the enter message below goes
    // out either way.
    if (col->cluemsg && x->client && rr) {
        char *headline = nullptr;
        char *text = nullptr;
        char ismessage = 0;
        char textflag = 0;
        object_method(x->client, col->cluemsg, colname, rr, &headline, &text, &ismessage, &textflag);
        // A clue needs both parts; with either missing the previous clue stays. When ismessage is
        // set, the two strings are looked up as a message instead of being shown as they are.
        if (headline && text) {
            if (ismessage)
                jclue_writemessage(S(headline), S(text));
            else
                jclue_writetext(textflag, nullptr, headline, text);
        }
    }
    cell_xy(x, col->entermsg, colname, rr, px, py);
}

void jdataview_cellexit(t_jdataview *x, t_symbol *colname, t_rowref rr, int px, int py)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col)
        return;
    // Cleared for any known column, even one without a clue message, and before the client hears
    // of the exit.
    jclue_clear(0, 0);
    cell_xy(x, col->exitmsg, colname, rr, px, py);
}

void jdataview_cellmove(t_jdataview *x, t_symbol *colname, t_rowref rr, int px, int py)
{
    if (t_jcolumn *col = jdataview_getnamedcolumn(x, colname))
        cell_xy(x, col->movedmsg, colname, rr, px, py);
}

void jdataview_cellclick(t_jdataview *x, t_symbol *colname, t_rowref rr, t_rect *cellrect, int px, int py)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col)
        return;
    using fn = void (*)(t_object *, t_symbol *, t_rowref, t_rect *, double, double);
    if (method m = column_direct(x, col->clickmsg))
        fn_cast<fn>(m)(static_cast<t_object *>(object_method_direct_getobject(x->client, col->clickmsg)), colname, rr,
                       cellrect, static_cast<double>(px), static_cast<double>(py));
}

// Leaves text untouched when the column has no clue message, so the caller must start with null,
// as the info button does. The client owns the cell's headline too, but it is dropped here.
void jdataview_getcellclue(t_jdataview *x, t_symbol *colname, t_rowref rr, char **text)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col || !col->cluemsg || !x->client || !rr)
        return;
    char *headline = nullptr;
    char ismessage = 0;
    char textflag = 0;
    object_method(x->client, col->cluemsg, colname, rr, &headline, text, &ismessage, &textflag);
}

void jdataview_getcolumnheaderclue(t_jdataview *x, t_jcolumn *col, char **headline, char **text)
{
    // Both results are cleared before any check, so the caller can test them without looking at
    // why no clue came.
    if (headline)
        *headline = nullptr;
    if (text)
        *text = nullptr;
    // With captions switched off the client isn't asked at all.
    if (!x || !x->client || !x->columnheadercluemsg || !x->showcolumnheadercaptions)
        return;
    char ismessage = 0;
    object_method(x->client, x->columnheadercluemsg, col, nullptr, headline, text, &ismessage);
    // The client may name a message instead of giving text. The two strings are then the keys of
    // the lookup, and what it finds is written over them.
    if (headline && text && *headline && *text && ismessage)
        jclue_getmessage(S(*headline), S(*text), headline, text);
}

}
