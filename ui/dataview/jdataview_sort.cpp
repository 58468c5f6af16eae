// Data-grid sorting, type-ahead search, copying rows as text and keeping
// column widths.
#include "ui/dataview/jdataview_record.h"
#include "ui/editing/fontpanel_least.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <string>

namespace {

// One sort runs at a time: the comparisons read this record.
t_jdv_sortrecord s_sort;

// The client's cell functions, looked up once a sort; the comparisons then
// send each question without a lookup (null: the ordinary send).
using celltext_fn = void *(*)(t_object *, t_symbol *, void *, char *, long);
using cellvalue_fn = void *(*)(t_object *, t_symbol *, void *, long *, t_atom *);
// Set afresh at the start of each jdataview_sort, so a function found for one client is not used
// for the next.
celltext_fn s_celltext = nullptr;
cellvalue_fn s_cellvalue = nullptr;

// Finds the client's own function for a message and returns it as a typed pointer. A null client,
// an invalid or non-obex object, a missing entry, the _mess_nonmethod placeholder or an entry with
// no function all give null, and the callers then go through the grid's ordinary call.
template <typename Fn>
Fn class_function(t_object *client, const char *name)
{
    // The entry the ordinary send would call; anything else takes that send.
    if (!client || !object_valid(client) || !dispatch_is_obex_object(client))
        return nullptr;
    messlist *m = object_mess(client, gensym(name));
    return m && m != &_mess_nonmethod && m->m_fun ? fn_cast<Fn>(m->m_fun) : nullptr;
}

// Fetches one cell's text for compare_text. The buffer must hold 512 bytes, the size passed on
// both paths.
void sort_text(void *row, char *text)
{
    // The direct call empties the buffer first, so a client that writes nothing leaves an empty
    // text and not the bytes of an earlier comparison.
    if (s_celltext) {
        *text = 0;
        s_celltext(s_sort.client, s_sort.column->name, row, text, 512);
    } else
        jdataview_getcelltext(s_sort.grid, s_sort.column->name, row, text, 512);
}

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Nonzero when a may stand before b in the chosen direction. "apple" against "pear" gives a
// negative c, so the answer is 1 with direction 1 and 0 with direction 0. Equal texts answer 1
// both ways.
long compare_text(void *a, void *b)
{
    char ta[512];
    char tb[512];
    sort_text(a, ta);
    sort_text(b, tb);
    const int c = s_sort.column->casesensitive ? std::strcmp(ta, tb) : strcasecmp(ta, tb);
    return s_sort.direction ? c <= 0 : c >= 0;
}

// Reads a cell as a number for compare_number. The value starts as 0 with a count of 1, so a
// client that leaves both alone yields 0.0, as does one that sets the count to 0. Only the first
// atom is read.
double cell_number(void *row)
{
    long count = 1;
    t_atom value;
    atom_setlong(&value, 0);
    if (s_cellvalue)
        s_cellvalue(s_sort.client, s_sort.column->name, row, &count, &value);
    else
        jdataview_getcellvalue(s_sort.grid, s_sort.column->name, row, &count, &value);
    return count > 0 ? atom_getfloat(&value) : 0.0;
}

// With direction 1 the answer is nonzero only when b is strictly greater: 2 against 5 gives 1, and
// 5 against 5 gives 0. With direction 0 equal numbers give 1.
long compare_number(void *a, void *b)
{
    const double va = cell_number(a);
    const double vb = cell_number(b);
    return s_sort.direction ? vb > va : vb <= va;
}

// Upper-cases in place. The cast to unsigned char is needed because toupper is undefined for
// negative values, which bytes above 127 would be where char is signed.
void upper(char *s)
{
    for (; *s; ++s)
        *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

// The typed text against the sorted entries (see keynavigate).
const jdataview_navigation_entry *navigation_search(const std::vector<jdataview_navigation_entry> &entries,
                                                    const char *typed)
{
    if (entries.empty())
        return nullptr;
    // strncpy adds no zero when the source fills the limit, so the last byte is set by hand. Typed
    // text past 63 bytes is ignored.
    char text[64];
    std::strncpy(text, typed, 63);
    text[63] = 0;
    upper(text);
    const size_t len = std::strlen(text);
    const auto first_of = [](const char *s) { return static_cast<signed char>(s[0]); };
    const signed char typed_first = first_of(text);

    // best is the entry sharing the longest prefix with the typed text so far, and best_len is the
    // length of that prefix. Typing "bi" over ALPHA, BETA, BIRD takes BETA with length 1, then
    // BIRD with length 2. A later entry must match further to replace it, so the first of several
    // equal matches wins.
    const jdataview_navigation_entry *best = nullptr;
    size_t best_len = 0;
    signed char previous_first = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const jdataview_navigation_entry &e = entries[i];
        bool differs = false;
        bool stop = false;
        // An entry's text ends in a zero byte, which no typed character equals, so the scan leaves
        // an entry there at the latest, even when more was typed.
        for (size_t pos = 0; pos < len; ++pos) {
            if (text[pos] == e.text[pos]) {
                if (pos >= best_len) {
                    best = &e;
                    best_len = pos + 1;
                }
                continue;
            }
            differs = true;
            // This entry fails inside a prefix that an earlier one matched. The entries are
            // sorted, so those sharing that prefix stand together and the search can end: after
            // BIRD matched "BI", CAT stops it.
            if (pos < best_len && best && best != &e)
                stop = true;
            break;
        }
        if (stop)
            break;
        // Nothing matches yet and the typed first character falls between those of the previous
        // entry and this one, so this one is the nearest following. Typing "c" over ALPHA, BETA,
        // DELTA picks DELTA. best_len stays 0, which lets a real match further on still replace
        // it.
        if (differs && i > 0 && !best && typed_first <= first_of(e.text) && previous_first <= typed_first) {
            best = &e;
            best_len = 0;
        }
        previous_first = first_of(e.text);
    }
    if (best)
        return best;
    // Without a match or a gap to fall into, text before the first entry goes to the first and
    // text after the last goes to the last.
    if (typed_first <= first_of(entries.front().text))
        return &entries.front();
    if (typed_first >= first_of(entries.back().text))
        return &entries.back();
    return nullptr;
}

// Takes a snapshot of the rows in open sections with their search-column text. The search column
// must be set, which jdataview_keynavigate checks before calling.
void build_navigation(t_jdataview *x)
{
    auto &entries = x->state->navigation;
    entries.clear();
    t_symbol *name = x->searchcolumn->name;
    const bool named = name && name->s_name[0];
    for (t_jsection *s : x->state->sections) {
        if (!s->open)
            continue;
        const long n = indexmap_getsize(s->rows);
        for (long i = 0; i < n; ++i) {
            // Zero-filled, so the text stays terminated after the copy of at most 31 bytes below,
            // and is empty when the search column has no name.
            jdataview_navigation_entry e{};
            e.row = indexmap_datafromindex(s->rows, i);
            if (named) {
                char text[512];
                jdataview_getcelltext(x, name, e.row, text, sizeof text);
                std::memcpy(e.text, text, std::min<size_t>(std::strlen(text), 31));
                upper(e.text);
            }
            entries.push_back(e);
        }
    }
    // Stable with a strict comparison: equal texts keep their row order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return strcasecmp(a.text, b.text) < 0; });
    // Set even when no row was found, so an empty list is not gathered again on each key.
    x->state->has_navigation = true;
}

}

// Turns a header position into a column, asking the first view so that the answer follows the
// order on screen. With no view, or an id that matches no column, the stored column order decides;
// a position past its end gives null.
t_jcolumn *jdataview_headercolumn(t_jdataview *x, long index)
{
    if (!x || index < 0)
        return nullptr;
    if (DataViewTarget *v = jdataview_firstview(x)) {
        const long id = v->getColumnIdOfIndex(index, false);
        if (id > 0)
            if (t_jcolumn *col = jdataview_id2column(x, id))
                return col;
    }
    const auto &order = x->state->column_order;
    return index < static_cast<long>(order.size()) ? order[index] : nullptr;
}

// Drops the snapshot and its memory. The next non-empty key text then builds a new one from the
// rows as they are at that time.
void jdataview_freenavigation(t_jdataview *x)
{
    x->state->navigation.clear();
    x->state->navigation.shrink_to_fit();
    x->state->has_navigation = false;
}

// The record keeps its pointers after a sort ends, so a column that goes away must be cleared from
// it. The whole record is reset, client and grid included.
void jdataview_forgetsortcolumn(t_jcolumn *col)
{
    if (s_sort.column == col)
        s_sort = {};
}

extern "C" {

t_jdv_sortrecord *jdataview_getsortrecord(void)
{
    return &s_sort;
}

// Sorts each section by itself, so rows never move from one section to another. fwd comes back
// unchanged in every case, also when the column is unknown or not sortable.
long jdataview_sort(t_jdataview *x, t_symbol *colname, long fwd)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col || !col->sortable)
        return fwd;
    // The record must be complete before the first comparison, since the comparisons get only two
    // rows and take column, direction and client from here.
    s_sort.column = col;
    s_sort.direction = fwd ? 1 : 0;
    s_sort.client = x->client;
    s_sort.grid = x;
    s_celltext = class_function<celltext_fn>(x->client, "getcelltext");
    s_cellvalue = class_function<cellvalue_fn>(x->client, "getcellvalue");
    for (t_jsection *s : x->state->sections) {
        // A column with its own sort message is compared by the client's method for it. If the
        // client does not answer that message, the section keeps its order.
        if (col->sortmsg) {
            if (!jdataview_client_answers(x, col->sortmsg))
                continue;
            // The client gets the record before the sort and null after it, once for each section,
            // and may use it only in between. With overridesort set, this pair of messages is all
            // that happens here and the rows are not sorted by the grid.
            object_method(x->client, S("sortdata"), colname, &s_sort);
            if (!col->overridesort)
                indexmap_sort(s->rows, object_method_direct_getmethod(x->client, col->sortmsg));
            object_method(x->client, S("sortdata"), colname, nullptr);
            continue;
        }
        indexmap_sort(s->rows, fn_cast<method>(col->numeric ? compare_number : compare_text));
    }
    col->sortdirection = fwd ? 1 : 0;
    return fwd;
}

void jdataview_sortcolumn(t_jdataview *x, t_symbol *colname, long fwd)
{
    t_jcolumn *col = jdataview_getnamedcolumn(x, colname);
    if (!col)
        return;
    col->sortdirection = fwd ? 1 : 0;
    // The views are told to sort. Without a view there is nobody to tell, so the column is kept as
    // pending.
    if (jdataview_firstview(x))
        jdataview_notifycomponents(x, S("sortcolumn"), col);
    else
        x->pendingsortcolumn = col;
}

void jdataview_resort(t_jdataview *x)
{
    jdataview_notifycomponents(x, S("resort"), nullptr);
}

// Null when there is no view, even if a sort column is pending.
t_jcolumn *jdataview_getsortcolumn(t_jdataview *x)
{
    DataViewTarget *v = jdataview_firstview(x);
    return v ? v->getSortColumn() : nullptr;
}

// Joins the cells of a null-terminated row list in header order. Empty cells are left out together
// with their separator, so "a", "" and "c" with a comma give "a,c" and a carriage return. A row
// with no text at all adds no line.
void jdataview_gettextinrows(t_jdataview *x, t_rowref *rows, char *separator, char **text)
{
    if (!x || !rows || !text)
        return;
    std::string out;
    const char *sep = separator ? separator : "";
    for (long r = 0; rows[r]; ++r) {
        bool any = false;
        for (long c = 0; c < x->numcolumns; ++c) {
            t_jcolumn *col = jdataview_headercolumn(x, c);
            if (!col)
                continue;
            char cell[512];
            jdataview_getcelltext(x, col->name, rows[r], cell, sizeof cell);
            if (!cell[0])
                continue;
            if (any)
                out += sep;
            out += cell;
            any = true;
        }
        if (any)
            out += '\r';
    }
    // *text is left as it was when there is nothing to copy, so the caller should set it to null
    // beforehand. Otherwise it receives a new sysmem block that the caller must free.
    if (out.empty())
        return;
    *text = static_cast<char *>(sysmem_newptr(static_cast<long>(out.size() + 1)));
    std::memcpy(*text, out.c_str(), out.size() + 1);
}

// Overwrites *d with a new dictionary that then belongs to the caller. It stays empty when the
// grid has no view.
void jdataview_savecolumnwidths(t_jdataview *x, t_dictionary **d)
{
    if (!x || !d)
        return;
    *d = dictionary_new();
    if (DataViewTarget *v = jdataview_firstview(x))
        v->appendColumnInfo(*d);
}

// Reads a dictionary keyed by column name, where a width of 0 stands for a hidden column. Keys
// that name no column, or whose value can't be read as a long, are skipped.
void jdataview_restorecolumnwidths(t_jdataview *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &count, &keys);
    for (long i = 0; i < count; ++i) {
        t_jcolumn *col = jdataview_getnamedcolumn(x, keys[i]);
        t_atom_long width = 0;
        if (!col || dictionary_getlong(d, keys[i], &width) != 0)
            continue;
        // A zero only hides the column and leaves its stored width alone. A stored 80 for a hidden
        // column of width 100 first shows it, then sets it to 80. Both setters are called only on
        // a change.
        if (width == 0) {
            if (!col->hidden)
                jcolumn_setvisible(col, 0);
            continue;
        }
        if (col->hidden)
            jcolumn_setvisible(col, 1);
        if (width != col->width)
            jcolumn_setwidth(col, static_cast<long>(width));
    }
    if (keys)
        dictionary_freekeys(d, count, keys);
}

void jdataview_handlereturnkey(t_jdataview *x, t_rowref rr)
{
    if (x && x->client && x->returnkeymsg)
        object_method(x->client, x->returnkeymsg, rr);
}

// Takes all the text typed so far, not just the last key. Empty text ends the search and drops the
// snapshot; until then each call searches the same snapshot, so rows added meanwhile are not
// found. The answer is 0 on every path.
long jdataview_keynavigate(t_jdataview *x, char *buffer)
{
    if (!x || !x->searchcolumn)
        return 0;
    if (!buffer || !buffer[0]) {
        jdataview_freenavigation(x);
        return 0;
    }
    if (!x->state->has_navigation)
        build_navigation(x);
    const jdataview_navigation_entry *hit = navigation_search(x->state->navigation, buffer);
    if (!hit)
        return 0;
    // Copied out because hit points into the navigation list and would dangle if that list were
    // freed.
    t_rowref row = hit->row;
    t_jsection *section = nullptr;
    const long index = jdataview_row2id(x, row, &section);
    // Loops over a copy of the view list, so a view added or removed during a call can't upset the
    // iteration.
    for (DataViewTarget *v : std::vector<DataViewTarget *>(x->state->views))
        v->forceCellVisible(section, index, x->searchcolumn->id, x->numcolumns > 1);
    jdataview_selectcell(x, x->searchcolumn->name, row);
    return 0;
}

// Asks the client which object and attribute names the font panel should edit, then passes them to
// the shared panel. Nothing happens unless the client supplies both.
void jdataview_updatefontpanelforclient(t_jdataview *x, long show)
{
    if (!x || !x->client)
        return;
    t_object *target = nullptr;
    t_atom *names = nullptr;
    long count = 0;
    object_method(x->client, S("getfonttarget"), &target, &names, &count);
    if (!target || !names)
        return;
    t_object *panel = fontpanel_getinstance();
    object_method(panel, S("set"), reinterpret_cast<void *>(count), names, target);
    if (show)
        object_method(panel, S("show"));
    // The name array belongs to this function once the client has filled it in, so the client must
    // allocate it with sysmem and not keep it.
    sysmem_freeptr(names);
}

}
