// The chooser box: its item list, selection by message and by the grid,
// output and the list messages. Every read or change of the item list
// holds the box's mutex; grid rows are rebuilt later on the main thread.
#include "browsers/chooser/chooser.h"

#include "core/object/messages/dispatch.h"
#include "parameters/preset/preset_slots.h"
#include "patcher/styles/style_attr.h"
#include "platform/uiboxes/uiboxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/style.h"
#include "zov/scheduler.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace zov_chooser {

namespace {

// Keeps a list of items in a vector and shows it through a data view grid that knows the rows only
// by number. List messages change the vector and schedule update_views, which refills the grid. A
// selection comes either from messages, through chooser_doset, which sets the selecting flag while
// it drives the grid, or from grid events, through user_selected. Both store the indices, and
// output ends in chooser_out, which sends the item before the index. The mutex is not recursive,
// so it has to be released before calling outlets or helpers that lock it.
constexpr long box_flags = JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH | JBOX_HILITE;
// Sizes the two stack arrays in out_multi, where the count is also held in a short, so it has to
// stay below 32768.
constexpr long max_multi = 1024;

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Row references are the index plus one, so that item 0 is not a null pointer: index 0 becomes 1
// and index 4 becomes 5. The grid's lists of selected rows end with a null reference and depend on
// this.
t_rowref row_ref(long index)
{
    return reinterpret_cast<t_rowref>(static_cast<t_atom_long>(index + 1));
}

// Undoes row_ref; a null reference gives -1, which the range checks of the callers turn away.
long index_of(t_rowref rr)
{
    return static_cast<long>(reinterpret_cast<t_atom_long>(rr)) - 1;
}

// The lock ends with the return, so the number can be out of date when it is used. out_single
// therefore checks its index again.
long item_count(t_chooser *x)
{
    std::lock_guard<std::mutex> hold(*x->mutex);
    return static_cast<long>(x->itemlist->size());
}

// The atoms' text: symbols unquoted, single blanks between atoms.
std::string atoms_text(long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return {};
    // Given a null pointer and a size of zero, atom_gettext allocates the text, which is why it is
    // copied and then freed here.
    char *text = nullptr;
    long size = 0;
    if (atom_gettext(ac, av, &size, &text, TEXTFLAG_SYMBOL_PLAIN) != ERR_NONE || !text)
        return {};
    std::string out(text);
    sysmem_freeptr(text);
    return out;
}

// Runs later through defer_low, whose call form explains the unused parameters. It rebuilds all
// grid rows from the number of items at that moment.
void update_views(t_chooser *x, t_symbol *, short, t_atom *)
{
    // Cleared before the list is read: a change that arrives during the rebuild then schedules
    // another one and is not lost.
    x->updatepending->store(false);
    std::vector<t_rowref> rows;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        rows.reserve(x->itemlist->size());
        for (size_t i = 0; i < x->itemlist->size(); ++i)
            rows.push_back(row_ref(static_cast<long>(i)));
    }
    // The grid is called with the mutex released, because its requests for cell text come back to
    // chooser_getcelltext, which locks it.
    jdataview_clear(x->dataview);
    if (!rows.empty())
        jdataview_addrows(x->dataview, static_cast<long>(rows.size()), rows.data());
    jdataview_redrawcolumn(x->dataview, S("list"));
}

void schedule_update(t_chooser *x)
{
    // exchange returns the former value, so of several changes in a row only the first queues a
    // rebuild, and that one sees them all.
    if (x->updatepending->exchange(true))
        return;
    defer_low(x, fn_cast<method>(update_views), nullptr, 0, nullptr);
}

void redraw_list(t_chooser *x, t_symbol *, short, t_atom *)
{
    jdataview_redrawcolumn(x->dataview, S("list"));
}

// Repaints without rebuilding rows; meant for changes that leave the number of items as it is,
// such as a new text or a disabled item.
void schedule_redraw(t_chooser *x)
{
    defer(x, fn_cast<method>(redraw_list), nullptr, 0, nullptr);
}

// Listener methods are looked up by name; a missing one is skipped.
method listener_method(t_chooser *x, const char *name, t_object **target)
{
    // Without a listener the target is left untouched, so callers use it only when the returned
    // method is not null.
    if (!x->listener)
        return nullptr;
    *target = static_cast<t_object *>(object_method_direct_getobject(x->listener, S(name)));
    return object_method_direct_getmethod(x->listener, S(name));
}

void out_single(t_chooser *x, long index, bool dbl)
{
    void *itemout = dbl ? x->dblitemoutlet : x->itemoutlet;
    void *indexout = dbl ? x->dblindexoutlet : x->indexoutlet;
    item it;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        if (index < 0 || index >= static_cast<long>(x->itemlist->size()))
            return;
        // The item is copied so that the lock can end before the outlets fire. A patch may answer
        // the output with a message to this box, and that message would lock the mutex again.
        it = (*x->itemlist)[static_cast<size_t>(index)];
    }
    t_symbol *selector = nullptr;
    t_atom arg;
    short argc = 0;
    chooser_item_message(x, it, &selector, &arg, &argc);
    // The item goes out first and the index last, so the item has already arrived downstream when
    // the index triggers something.
    outlet_anything(itemout, selector, argc, &arg);
    outlet_int(indexout, index);
}

// The selected indices in the grid's order: a shown grid's own selection,
// else the one the chooser last made (a patcher without a view has no grid
// selection to read).
std::vector<long> selected_indices(t_chooser *x)
{
    std::vector<long> out;
    // The array ends with a null reference and belongs to the caller, hence the free. Null instead
    // of an array means that the grid has no selection to give.
    if (t_rowref *rows = jdataview_getselectedrows(x->dataview)) {
        for (long n = 0; rows[n]; ++n)
            out.push_back(index_of(rows[n]));
        sysmem_freeptr(rows);
        return out;
    }
    std::lock_guard<std::mutex> hold(*x->mutex);
    return *x->selected;
}

void remember_selection(t_chooser *x, std::vector<long> indices)
{
    std::lock_guard<std::mutex> hold(*x->mutex);
    *x->selected = std::move(indices);
}

void out_multi(t_chooser *x, bool dbl)
{
    std::vector<long> rows = selected_indices(x);
    // Selections beyond 1024 rows are cut to the first 1024, the size of the arrays below.
    if (rows.size() > static_cast<size_t>(max_multi))
        rows.resize(static_cast<size_t>(max_multi));
    const auto n = static_cast<short>(rows.size());
    t_atom items[max_multi], indices[max_multi];
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        for (short i = 0; i < n; ++i) {
            const long index = rows[static_cast<size_t>(i)];
            const bool known = index >= 0 && index < static_cast<long>(x->itemlist->size());
            // An index that no longer exists gives an empty symbol instead of being dropped, so
            // the item list and the index list keep the same length and order.
            atom_setsym(items + i,
                        known ? chooser_item_symbol(x, (*x->itemlist)[static_cast<size_t>(index)]) : _sym_nothing);
            atom_setlong(indices + i, index);
        }
    }
    outlet_anything(dbl ? x->dblitemoutlet : x->itemoutlet, S("selecteditems"), n, items);
    outlet_anything(dbl ? x->dblindexoutlet : x->indexoutlet, S("selectedindices"), n, indices);
}

// With multiple selection the index is not used: the whole stored or shown selection goes out as
// two lists.
void chooser_out(t_chooser *x, long index, bool dbl)
{
    if (x->multiselect)
        out_multi(x, dbl);
    else
        out_single(x, index, dbl);
}

// Selects the given indices without output; false when none was taken.
bool chooser_doset(t_chooser *x, const std::vector<long> &wanted)
{
    // An empty request is a deselect. It differs from a request with only invalid indices, which
    // changes nothing.
    if (wanted.empty()) {
        remember_selection(x, {});
        jdataview_selectnone(x->dataview);
        return false;
    }
    std::vector<t_rowref> taken;
    std::vector<long> indices;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        const long n = static_cast<long>(x->itemlist->size());
        // In single mode only the first wanted index counts; the others are ignored.
        const size_t use = x->multiselect ? wanted.size() : 1;
        for (size_t i = 0; i < use; ++i) {
            if (wanted[i] < 0 || wanted[i] >= n)
                continue;
            // The first wanted index becomes the current one, from which next and prev count.
            if (i == 0)
                x->currentindex = wanted[0];
            taken.push_back(row_ref(wanted[i]));
            indices.push_back(wanted[i]);
        }
    }
    // Returning false here keeps select_and_out from sending anything. With three items, an index
    // of 3 leaves the old selection in place.
    if (taken.empty())
        return false;
    remember_selection(x, std::move(indices));
    object_notify(x, S("modified"), nullptr);
    // While this flag is set, chooser_selectedrow ignores the grid's own selection event. Without
    // it, a set message would send output and select_and_out would send it twice.
    x->selecting = 1;
    if (taken.size() == 1)
        jdataview_selectcell(x->dataview, S("list"), taken[0]);
    else
        jdataview_selectmulti(x->dataview, S("list"), static_cast<long>(taken.size()), taken.data());
    x->selecting = 0;
    schedule_redraw(x);
    return true;
}

// Output happens only if the selection was accepted, and it uses currentindex, which chooser_doset
// has just updated.
void select_and_out(t_chooser *x, long index)
{
    if (chooser_doset(x, {index}))
        chooser_out(x, x->currentindex, false);
}

// chooser_additem takes the mutex itself, so callers must not hold it.
void append_text(t_chooser *x, std::string text)
{
    chooser_additem(x, item{std::move(text), 0, false});
}

// Messages.

void chooser_bang(t_chooser *x)
{
    // The current index can lie past the end after items were removed; then nothing is sent.
    if (x->currentindex < item_count(x))
        chooser_out(x, x->currentindex, false);
}

void chooser_int(t_chooser *x, t_atom_long n)
{
    select_and_out(x, static_cast<long>(n));
}

// The fraction is cut off, so 2.9 selects item 2.
void chooser_float(t_chooser *x, double f)
{
    select_and_out(x, static_cast<long>(f));
}

std::vector<long> indices_of(long ac, t_atom *av)
{
    std::vector<long> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(static_cast<long>(atom_getlong(av + i)));
    return out;
}

// Selects without output. With no arguments the index list is empty, which clears the selection.
void chooser_set(t_chooser *x, t_symbol *, long ac, t_atom *av)
{
    chooser_doset(x, indices_of(ac, av));
}

// Does not wrap: after the last item, chooser_doset refuses the index, so the selection stays and
// nothing is sent.
void chooser_next(t_chooser *x)
{
    select_and_out(x, x->currentindex + 1);
}

void chooser_prev(t_chooser *x)
{
    // Stops at item 0 rather than asking for -1.
    if (x->currentindex > 0)
        select_and_out(x, x->currentindex - 1);
}

void chooser_setnext(t_chooser *x)
{
    chooser_doset(x, {x->currentindex + 1});
}

void chooser_setprev(t_chooser *x)
{
    if (x->currentindex > 0)
        chooser_doset(x, {x->currentindex - 1});
}

// Selects an item by its text. The message "grand piano" arrives as the selector "grand" and one
// atom, and is joined again to "grand piano". The comparison is exact, case included, and the
// first of several equal items wins.
void chooser_anything(t_chooser *x, t_symbol *s, long ac, t_atom *av)
{
    std::string text = s->s_name;
    if (ac > 0)
        text += " " + atoms_text(ac, av);
    long found = -1;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        for (size_t i = 0; i < x->itemlist->size(); ++i) {
            if ((*x->itemlist)[i].text == text) {
                found = static_cast<long>(i);
                break;
            }
        }
    }
    // The search lock has ended by now; select_and_out takes it again.
    if (found >= 0)
        select_and_out(x, found);
}

// The empty symbol is an item of its own (a menu's blank first row); only
// an append without atoms adds nothing.
void chooser_append(t_chooser *x, t_symbol *, long ac, t_atom *av)
{
    if (ac <= 0 || !av)
        return;
    append_text(x, atoms_text(ac, av));
    schedule_update(x);
}

void chooser_insert(t_chooser *x, t_symbol *, long ac, t_atom *av)
{
    // Needs a position and at least one atom of text.
    if (ac < 2)
        return;
    std::string text = atoms_text(ac - 1, av + 1);
    if (text.empty())
        return;
    const long at = static_cast<long>(atom_getlong(av));
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        const long n = static_cast<long>(x->itemlist->size());
        // Positions outside the list move to its nearest end: in a list of three, 10 appends at 3
        // and -5 inserts at 0.
        const long pos = std::clamp(at, 0L, n);
        x->itemlist->insert(x->itemlist->begin() + pos, item{std::move(text), 0, false});
    }
    schedule_update(x);
}

void chooser_delete(t_chooser *x, t_symbol *, long ac, t_atom *av)
{
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        // Marks first and removes afterwards, so the order of the arguments does not matter and an
        // index given twice counts once.
        std::vector<char> drop(x->itemlist->size(), 0);
        for (long i = 0; i < ac; ++i) {
            const t_atom_long k = atom_getlong(av + i);
            if (k >= 0 && static_cast<size_t>(k) < drop.size())
                drop[static_cast<size_t>(k)] = 1;
        }
        // Indices name the list as it was before the message.
        size_t keep = 0;
        // Moves the kept items forward over the dropped ones in one pass. "delete 0 2" on a, b, c,
        // d moves b and d to the front, and the resize to 2 cuts off the rest.
        for (size_t i = 0; i < x->itemlist->size(); ++i) {
            if (!drop[i])
                (*x->itemlist)[keep++] = std::move((*x->itemlist)[i]);
        }
        x->itemlist->resize(keep);
    }
    schedule_update(x);
}

void chooser_clear(t_chooser *x)
{
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        x->itemlist->clear();
    }
    schedule_update(x);
}

// Positive numbers sort ascending; zero and negative numbers sort descending. Upper and lower case
// count as equal.
void chooser_sort(t_chooser *x, t_atom_long direction)
{
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        // Stable: equal texts keep their order.
        if (direction > 0)
            std::stable_sort(x->itemlist->begin(), x->itemlist->end(), [](const item &a, const item &b) {
                return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
            });
        else
            std::stable_sort(x->itemlist->begin(), x->itemlist->end(), [](const item &a, const item &b) {
                return strcasecmp(a.text.c_str(), b.text.c_str()) > 0;
            });
    }
    schedule_update(x);
}

void chooser_count(t_chooser *x)
{
    t_atom a;
    atom_setlong(&a, item_count(x));
    outlet_anything(x->dumpoutlet, S("count"), 1, &a);
}

void chooser_deselect(t_chooser *x)
{
    // currentindex stays, so a later next still counts from the item chosen last.
    remember_selection(x, {});
    jdataview_selectnone(x->dataview);
}

void chooser_enableitem(t_chooser *x, t_atom_long index, t_atom_long flag)
{
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        // The guard releases the lock on this early return too.
        if (index < 0 || static_cast<size_t>(index) >= x->itemlist->size())
            return;
        (*x->itemlist)[static_cast<size_t>(index)].disabled = flag == 0;
    }
    schedule_redraw(x);
}

void chooser_dictionary(t_chooser *x, t_symbol *name)
{
    // The retained dictionary has to be released again, which is why the code below has no early
    // return.
    t_dictionary *d = name ? dictobj_findregistered_retain(name) : nullptr;
    if (!d)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, S("items"), &ac, &av) == ERR_NONE && ac > 0 && av) {
        {
            std::lock_guard<std::mutex> hold(*x->mutex);
            x->itemlist->clear();
            // Each atom becomes one item, so no commas are needed here, unlike in items_set. A
            // symbol with blanks stays a single item.
            for (long i = 0; i < ac; ++i)
                x->itemlist->push_back(item{atoms_text(1, av + i), 0, false});
        }
        // Sent after the lock has ended, because reading the items attribute goes through
        // items_get, which locks the mutex.
        object_notify(x, S("attr_modified"), object_attr_get(x, S("items")));
    }
    dictobj_release(d);
    schedule_update(x);
}

// Texts handed over as string objects, whole: no splitting or parsing.
void chooser_appendstring(t_chooser *x, t_string *text)
{
    const char *t = text ? string_getptr(text) : nullptr;
    // Only a missing text is refused; an empty string still becomes an item.
    if (!t)
        return;
    append_text(x, t);
    schedule_update(x);
}

void chooser_setstring(t_chooser *x, long index, t_string *text)
{
    const char *t = text ? string_getptr(text) : nullptr;
    if (!t)
        return;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        // The index has to name an existing item. Only its text is replaced, so a disabled item
        // stays disabled.
        if (index < 0 || index >= static_cast<long>(x->itemlist->size()))
            return;
        (*x->itemlist)[static_cast<size_t>(index)].text = t;
    }
    schedule_redraw(x);
}

void chooser_getvalueof(t_chooser *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return;
    atom_setlong(*av, x->currentindex);
    *ac = 1;
}

// Restoring a value goes through select_and_out, so it also sends output; an index outside the
// list is ignored.
void chooser_setvalueof(t_chooser *x, long ac, t_atom *av)
{
    if (ac >= 1 && av)
        select_and_out(x, static_cast<long>(atom_getlong(av)));
}

void chooser_preset(t_chooser *x)
{
    preset_int(&x->box.b_ob, x->currentindex);
}

void chooser_getselection(t_chooser *x, long *ac, t_atom **av)
{
    if (!ac || !av)
        return;
    // Single mode answers with the current index, multiple mode with all selected indices.
    if (!x->multiselect) {
        char alloc = 0;
        if (atom_alloc(ac, av, &alloc) != ERR_NONE)
            return;
        atom_setlong(*av, x->currentindex);
        *ac = 1;
        return;
    }
    *ac = 0;
    const std::vector<long> rows = selected_indices(x);
    const auto n = static_cast<long>(rows.size());
    char alloc = 0;
    if (n > 0 && atom_alloc_array(n, ac, av, &alloc) == ERR_NONE) {
        for (long i = 0; i < n; ++i)
            atom_setlong(*av + i, rows[static_cast<size_t>(i)]);
        *ac = n;
    }
}

void chooser_assist(t_chooser *x, void *, long m, long a, char *s)
{
    static const char *const single[] = {"Index (Message or Single-Click)", "Item (Message or Single-Click)",
                                         "Index (Double-Click)", "Item (Double-Click)"};
    static const char *const multi[] = {"selectedindices Message (Message or Single-Click)",
                                        "selecteditems Message (Message or Single-Click)",
                                        "selectedindices Message (Double-Click)",
                                        "selecteditems Message (Double-Click)"};
    const char *text = "Messages";
    // The value 2 stands for an outlet, and outlets count from the left. The texts follow the
    // order in chooser_new, where the rightmost outlet is made first: 0 to 3 are indices and
    // items, 4 is the preview, 5 the dump.
    if (m == 2) {
        if (a >= 0 && a < 4)
            text = x->multiselect ? multi[a] : single[a];
        else
            text = a == 4 ? "Preview Control" : "Dump Outlet";
    }
    // The buffer has to hold 512 bytes: strncpy fills the rest of its 511 with zeros, and the last
    // byte is set below.
    std::strncpy(s, text, 511);
    s[511] = 0;
}

// Grid client answers and events.

void chooser_getcelltext(t_chooser *x, t_symbol *, t_rowref rr, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // Emptied first, so a row that has vanished since the last rebuild shows a blank cell.
    text[0] = 0;
    std::lock_guard<std::mutex> hold(*x->mutex);
    const long index = index_of(rr);
    if (index < 0 || index >= static_cast<long>(x->itemlist->size()))
        return;
    const std::string &t = (*x->itemlist)[static_cast<size_t>(index)].text;
    // maxlen includes the closing zero: with maxlen 5, "hello" is copied as "hell".
    const size_t n = std::min(t.size(), static_cast<size_t>(maxlen - 1));
    std::memcpy(text, t.data(), n);
    text[n] = 0;
}

void chooser_getrowcolor(t_chooser *x, t_rowref, long odd, t_jrgba *c)
{
    if (c)
        *c = chooser_colour(x, odd ? "bgcolor" : "stripecolor");
}

// Handles a selection made in the grid, not by message. The row is one-based, so both callers add
// one to the index and it is taken off again here.
void user_selected(t_chooser *x, long row, bool dbl)
{
    // chooser_click measures from this time to tell the selecting click from a later click on the
    // same row.
    x->lastselecttime = static_cast<double>(gettime());
    x->currentindex = row - 1;
    if (t_rowref *rows = jdataview_getselectedrows(x->dataview)) {
        std::vector<long> indices;
        for (long n = 0; rows[n]; ++n)
            indices.push_back(index_of(rows[n]));
        sysmem_freeptr(rows);
        remember_selection(x, std::move(indices));
    } else {
        // A grid without a readable selection still leaves the clicked row as the stored one.
        remember_selection(x, {x->currentindex});
    }
    object_notify(x, S("modified"), nullptr);
    chooser_out(x, x->currentindex, dbl);
}

void chooser_selectedrow(t_chooser *x, t_rowref rr)
{
    // Selections that chooser_doset makes itself are skipped; it notifies and leaves output to its
    // caller.
    if (!x->selecting)
        user_selected(x, index_of(rr) + 1, false);
}

// The grid's cell events give the cell rectangle and the point in it.
void chooser_doubleclick(t_chooser *x, t_symbol *col, t_rowref rr, t_rect *rect, double px, double py)
{
    const t_pt pt{px, py};
    if (x->selecting)
        return;
    // Output from the double-click outlets comes before the listener is told.
    user_selected(x, index_of(rr) + 1, true);
    t_object *target = nullptr;
    if (method m = listener_method(x, "chooser_celldoubleclick", &target))
        fn_cast<void (*)(t_object *, t_symbol *, t_rowref, t_pt, t_rect *)>(m)(target, col, rr, pt, rect);
}

constexpr double double_click_ms = 400.0;

void chooser_click(t_chooser *x, t_symbol *col, t_rowref rr, t_rect *rect, double px, double py)
{
    const t_pt pt{px, py};
    const double now = static_cast<double>(gettime());
    // Reports another click on the item already selected. A row selected at 1000 ms and clicked at
    // 1010 ms is still the selecting click, since 10 is not above 400; a click at 1500 ms sends
    // the item again and restarts the time.
    if (x->selectedclick && index_of(rr) == x->currentindex && !x->selecting &&
        now - x->lastselecttime > double_click_ms) {
        x->lastselecttime = now;
        object_notify(x, S("modified"), nullptr);
        chooser_out(x, x->currentindex, false);
    }
    // A click taken by the preview is not passed on to the listener.
    if (chooser_preview_click(x, index_of(rr), pt))
        return;
    t_object *target = nullptr;
    if (method m = listener_method(x, "chooser_cellclick", &target))
        fn_cast<void (*)(t_object *, t_symbol *, t_rowref, t_pt, t_rect *)>(m)(target, col, rr, pt, rect);
}

// Shared by enter, exit and move events. The listener gets no cell rectangle here, unlike for
// clicks, so its method must have the shorter parameter list. The column is repainted even without
// a listener.
void cell_event(t_chooser *x, const char *name, t_symbol *col, t_rowref rr, t_pt pt)
{
    t_object *target = nullptr;
    if (method m = listener_method(x, name, &target))
        fn_cast<void (*)(t_object *, t_symbol *, t_rowref, t_pt)>(m)(target, col, rr, pt);
    jdataview_redrawcolumn(x->dataview, S("list"));
}

void chooser_cellenter(t_chooser *x, t_symbol *col, t_rowref rr, double px, double py)
{
    const t_pt pt{px, py};
    cell_event(x, "chooser_cellenter", col, rr, pt);
}

void chooser_cellexit(t_chooser *x, t_symbol *col, t_rowref rr, double px, double py)
{
    const t_pt pt{px, py};
    cell_event(x, "chooser_cellexit", col, rr, pt);
}

void chooser_cellmoved(t_chooser *x, t_symbol *col, t_rowref rr, double px, double py)
{
    const t_pt pt{px, py};
    cell_event(x, "chooser_cellmoved", col, rr, pt);
}

void chooser_cellreturn(t_chooser *x, t_rowref rr)
{
    // Sent as a typed message, so the method is looked up first and the send is skipped if it does
    // not exist.
    if (!x->listener || !object_method_direct_getmethod(x->listener, S("chooser_cellreturn")))
        return;
    t_atom a;
    // The listener receives the row reference, not the index: the first row arrives as 1.
    atom_setlong(&a, static_cast<t_atom_long>(reinterpret_cast<t_atom_long>(rr)));
    object_method_typed(x->listener, S("chooser_cellreturn"), 1, &a, nullptr);
}

void chooser_newpatcherview(t_chooser *x, t_object *pv)
{
    jdataview_patchervis(x->dataview, pv, &x->box.b_ob);
}

void chooser_freepatcherview(t_chooser *x, t_object *pv)
{
    jdataview_patcherinvis(x->dataview, pv);
}

// Fills only the background; the grid draws the rows through chooser_paintitem_method.
void chooser_paint(t_chooser *x, t_object *pv)
{
    auto *g = pv ? static_cast<t_jgraphics *>(object_method(pv, gensym("jgraphics"))) : nullptr;
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->box.b_ob, pv, &r);
    const t_jrgba back = chooser_colour(x, "bgcolor");
    jgraphics_set_source_jrgba(g, &back);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
}

// The grid's custom paint call: selection and row index, then the cell's size.
void chooser_paintitem_method(t_chooser *x, t_object *pv, t_symbol *col, t_rowref rr, long selected, long,
                              double width, double height)
{
    chooser_paintitem(x, pv, col, rr, static_cast<long>(width), static_cast<long>(height), selected);
}

// Keeps the single column as wide as the box when the box is resized.
long chooser_oksize(t_chooser *x, t_rect *r)
{
    if (t_jcolumn *col = jdataview_getnamedcolumn(x->dataview, S("list")))
        jcolumn_setwidth(col, static_cast<long>(r->width));
    return 0;
}

void measure_rows(t_chooser *x)
{
    const double h = chooser_lineheight(x);
    jdataview_setheight(x->dataview, static_cast<long>(1.6 * h));
    x->textmargin = x->margin ? x->margin : static_cast<long>(0.8 * h);
}

t_zov_err chooser_notify(t_chooser *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
{
    // The preview sees notifications first; those it takes go no further.
    if (chooser_preview_notify(x, msg, sender))
        return ERR_NONE;
    // Only the box's own attribute changes matter here; a new font changes the line height, so the
    // rows are measured again.
    if (msg == _sym_attr_modified && sender == x) {
        t_symbol *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (name == S("fontname") || name == S("fontsize") || name == S("fontface"))
            measure_rows(x);
    }
    // Notifications not taken by the preview still have to reach the box, even after the rows were
    // measured.
    return reinterpret_cast<t_zov_err>(jbox_notify(&x->box, s, msg, sender, data));
}

// Attributes.

t_zov_err items_get(t_chooser *x, void *, long *ac, t_atom **av)
{
    // Builds the attribute value in the form items_set reads: the items "a b" and "c" become a, b,
    // a comma atom and c.
    std::vector<t_atom> out;
    {
        std::lock_guard<std::mutex> hold(*x->mutex);
        for (const item &it : *x->itemlist) {
            long n = 0;
            t_atom *parsed = nullptr;
            if (atom_setparse(&n, &parsed, it.text.c_str()) != ERR_NONE || !parsed)
                continue;
            // The comma goes in front of an item and only after earlier output, so an item that
            // parses to no atoms leaves no stray comma.
            if (n > 0 && !out.empty()) {
                t_atom comma;
                atom_setsym(&comma, _sym_nothing);
                comma.a_type = ATOM_COMMA;
                out.push_back(comma);
            }
            out.insert(out.end(), parsed, parsed + n);
            sysmem_freeptr(parsed);
        }
    }
    // An empty list is written as the symbol "<empty>", which items_set turns back into no items.
    if (out.empty()) {
        t_atom empty;
        atom_setsym(&empty, S("<empty>"));
        out.push_back(empty);
    }
    char alloc = 0;
    if (atom_alloc_array(static_cast<long>(out.size()), ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    std::copy(out.begin(), out.end(), *av);
    *ac = static_cast<long>(out.size());
    return ERR_NONE;
}

t_zov_err items_set(t_chooser *x, void *, long ac, t_atom *av)
{
    {
        // The lock ends with this block because append_text locks again for each item below.
        std::lock_guard<std::mutex> hold(*x->mutex);
        x->itemlist->clear();
    }
    const bool empty = ac <= 0 || !av ||
                       (ac == 1 && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == S("<empty>"));
    if (!empty) {
        long start = 0;
        // Runs one step past the last atom, so that the final item, which has no comma after it,
        // is stored too.
        for (long i = 0; i <= ac; ++i) {
            if (i < ac && atom_gettype(av + i) != ATOM_COMMA)
                continue;
            // For a, b, comma, c the comma at 2 closes "a b" and sets start to 3; the end at 4
            // closes "c". Two commas in a row give an empty text, which is dropped.
            std::string text = atoms_text(i - start, av + start);
            if (!text.empty())
                append_text(x, std::move(text));
            start = i + 1;
        }
    }
    schedule_update(x);
    return ERR_NONE;
}

t_zov_err multiselect_set(t_chooser *x, void *, long ac, t_atom *av)
{
    x->multiselect = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    // Multiple selection and prefix mode 1 exclude each other. Turning on multiple selection
    // resets the mode to 0, while prefix_mode_set refuses mode 1 and keeps the old value.
    if (x->multiselect && x->prefix_mode == 1) {
        object_warn(x, "multiple selection disables prefix mode 1");
        x->prefix_mode = 0;
    }
    jdataview_setcanselectmultiple(x->dataview, x->multiselect);
    return ERR_NONE;
}

t_zov_err prefix_mode_set(t_chooser *x, void *, long ac, t_atom *av)
{
    // Values are held to 0 through 2, the three entries of the enum: 5 becomes 2 and -1 becomes 0.
    const long mode = std::clamp(ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0L, 0L, 2L);
    if (mode == 1 && x->multiselect) {
        object_error(x, "cannot use prefix mode 1 with multiple selection");
        return ERR_NONE;
    }
    x->prefix_mode = mode;
    return ERR_NONE;
}

t_zov_err headerheight_set(t_chooser *x, void *, long ac, t_atom *av)
{
    const long h = ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0;
    // Heights outside 0 to 99 are ignored and the old one stays.
    if (h < 0 || h > 99)
        return ERR_NONE;
    x->headerheight = h;
    jdataview_setcolumnheaderheight(x->dataview, static_cast<double>(h));
    jbox_redraw(&x->box);
    return ERR_NONE;
}

t_zov_err headerlabel_set(t_chooser *x, void *, long ac, t_atom *av)
{
    t_symbol *label = ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av) : _sym_nothing;
    // The column is updated only if the label symbol differs, as that needs a separate update
    // call.
    if (label != x->headerlabel) {
        x->headerlabel = label;
        if (t_jcolumn *col = jdataview_getnamedcolumn(x->dataview, S("list"))) {
            jcolumn_setlabel(col, label);
            jcolumn_update(col, S("label"));
        }
    }
    jbox_redraw(&x->box);
    return ERR_NONE;
}

t_zov_err margin_set(t_chooser *x, void *, long ac, t_atom *av)
{
    x->margin = ac > 0 && av ? static_cast<long>(atom_getlong(av)) : 0;
    // The effective text margin depends on this value, so it is worked out again before the
    // redraw.
    measure_rows(x);
    jbox_redraw(&x->box);
    return ERR_NONE;
}

// The custom selection colour is offered only while it is used.
t_zov_err useselectioncolor_set(t_chooser *x, void *, long ac, t_atom *av)
{
    x->useselectioncolor = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    object_attr_setdisabled(x, S("selectioncolor"), !x->useselectioncolor);
    return ERR_NONE;
}

t_zov_err enabledrag_set(t_chooser *x, void *, long ac, t_atom *av)
{
    x->enabledrag = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    jdataview_setdragenabled(x->dataview, x->enabledrag);
    return ERR_NONE;
}

t_zov_err keynavigate_set(t_chooser *x, void *, long ac, t_atom *av)
{
    x->keynavigate = ac > 0 && av && atom_getlong(av) != 0 ? 1 : 0;
    // The grid searches in the column it is given here; a null column turns key selection off.
    jdataview_setsearchcolumn(x->dataview, x->keynavigate ? jdataview_getnamedcolumn(x->dataview, S("list")) : nullptr);
    return ERR_NONE;
}

// Registers an attribute with its inspector details and marks it to be saved. Without a set or get
// method the value is read and written at the offset.
void add_attr(t_class *c, const char *name, t_symbol *type, long offset, method set, const char *label,
              const char *category, const char *style, method get = nullptr)
{
    class_addattr(c, attr_offset_new(name, type, 0, get, set, offset));
    t_symbol *attr = S(name);
    if (label) {
        // The label goes in as one symbol, because the parsing variant would split a text such as
        // "Text Margin" into two atoms.
        t_atom a;
        atom_setsym(&a, S(label));
        class_attr_addattr_atoms(c, attr, "label", _sym_symbol, 0, 1, &a);
    }
    class_attr_addattr_parse(c, attr, "category", _sym_symbol, 0, category);
    if (style)
        class_attr_addattr_parse(c, attr, "style", _sym_symbol, 0, style);
    class_attr_addattr_parse(c, attr, "save", _sym_long, 0, "1");
}

void add_attributes(t_class *c)
{
    const struct {
        const char *name;
        long offset;
        const char *label;
    } colours[] = {
        {"bgcolor", static_cast<long>(offsetof(t_chooser, bgcolor)), "Background Color"},
        {"stripecolor", static_cast<long>(offsetof(t_chooser, stripecolor)), "Background Color 2"},
        {"textcolor", static_cast<long>(offsetof(t_chooser, textcolor)), "Text Color"},
        {"selectioncolor", static_cast<long>(offsetof(t_chooser, selectioncolor)), "Selection Color"},
    };
    // Style attributes: their values come from the box's style and the theme.
    for (const auto &col : colours) {
        // Each colour is an array of four doubles at its field, so the struct members have to keep
        // that layout.
        class_addattr(c, attr_offset_array_new(col.name, _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0, col.offset));
        t_atom a;
        atom_setsym(&a, S(col.label));
        class_attr_addattr_atoms(c, S(col.name), "label", _sym_symbol, 0, 1, &a);
        class_attr_addattr_parse(c, S(col.name), "category", _sym_symbol, 0, "Color");
        class_attr_addattr_parse(c, S(col.name), "style", _sym_symbol, 0, "rgba");
        class_attr_addattr_parse(c, S(col.name), "save", _sym_long, 0, "1");
        class_attr_addattr_parse(c, S(col.name), "paint", _sym_long, 0, "1");
        class_attr_setstyle(c, S(col.name));
    }
    class_attr_stylemap(c, S("textcolor"), S("textcolor_inverse"));
#define OFS(f) static_cast<long>(offsetof(t_chooser, f))
    add_attr(c, "useselectioncolor", _sym_char, OFS(useselectioncolor), fn_cast<method>(useselectioncolor_set),
             "Use Custom Selection Color", "Color", "onoff");
    class_attr_addattr_parse(c, S("useselectioncolor"), "paint", _sym_long, 0, "1");
    add_attr(c, "margin", _sym_long, OFS(margin), fn_cast<method>(margin_set), "Text Margin",
             "Appearance", nullptr);
    add_attr(c, "headerheight", _sym_long, OFS(headerheight), fn_cast<method>(headerheight_set),
             "Header Height", "Appearance", nullptr);
    add_attr(c, "headerlabel", _sym_symbol, OFS(headerlabel), fn_cast<method>(headerlabel_set),
             "Header Label", "Appearance", "text_onesymbol");
    add_attr(c, "preview", _sym_char, OFS(preview), nullptr, "Show Preview", "Appearance", "onoff");
    class_attr_addattr_parse(c, S("preview"), "paint", _sym_long, 0, "1");
    add_attr(c, "enabledrag", _sym_char, OFS(enabledrag), fn_cast<method>(enabledrag_set), "Enable Drag", "Behavior", "onoff");
    add_attr(c, "selectedclick", _sym_char, OFS(selectedclick), nullptr, "Report Clicks on Selected Items",
             "Behavior", "onoff");
    add_attr(c, "multiselect", _sym_char, OFS(multiselect), fn_cast<method>(multiselect_set),
             "Multiple Selection", "Behavior", "onoff");
    add_attr(c, "keynavigate", _sym_char, OFS(keynavigate), fn_cast<method>(keynavigate_set),
             "Keys Select Matching Items", "Behavior", "onoff");
    // The offset is 0 because no field backs this attribute: items_set and items_get work on the
    // item vector.
    add_attr(c, "items", _sym_atom, 0, fn_cast<method>(items_set), "Items", "Items", "text_large",
             fn_cast<method>(items_get));
    class_attr_addattr_parse(c, S("items"), "basic", _sym_long, 0, "1");
    add_attr(c, "prefix_mode", _sym_long, OFS(prefix_mode), fn_cast<method>(prefix_mode_set),
             "Prefix Mode", "Files", "enumindex");
    t_atom modes[3];
    atom_setsym(modes, S("Concatenate"));
    atom_setsym(modes + 1, S("Prepend"));
    atom_setsym(modes + 2, S("Ignore"));
    class_attr_addattr_atoms(c, S("prefix_mode"), "enumvals", _sym_atom, 0, 3, modes);
    chooser_files_addattributes(c);
    // Added directly and not through add_attr, so the listener gets no save mark.
    class_addattr(c, attr_offset_new("listener", _sym_object, 0, nullptr, nullptr, OFS(listener)));
    class_attr_addattr_parse(c, S("listener"), "invisible", _sym_long, 0, "1");
#undef OFS
}

void *chooser_new(t_symbol *, long argc, t_atom *argv)
{
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    // The grid is made before the box, so a failed box only has the grid to free.
    t_jdataview *dv = jdataview_new();
    if (!dv)
        return nullptr;
    auto *x = static_cast<t_chooser *>(zov_uiboxes::box_alloc(s_class, box_flags, argc, argv));
    if (!x) {
        object_free(dv);
        return nullptr;
    }
    // Set at once, since the attribute setters below reach the grid through this field.
    x->dataview = dv;
    jdataview_setclient(dv, &x->box.b_ob);
    jdataview_setcolumnheaderheight(dv, 0);
    t_jcolumn *col = jdataview_addcolumn(dv, S("list"), nullptr, 1);
    jcolumn_setlabel(col, _sym_nothing);
    jdataview_setsearchcolumn(dv, col);
    jdataview_setreturnkeycolumn(dv, col);
    // The message names given to the grid from here on have to match the method names in
    // chooser_initclass; otherwise the event finds no method.
    jdataview_setreturnkeymessage(dv, S("cellreturn"));
    jcolumn_setcustompaint(col, S("paintitem"));
    jcolumn_setmaxwidth(col, 8000);
    jcolumn_setcellclickmsg(col, S("click"));
    jcolumn_setcellentermsg(col, S("cellenter"));
    jcolumn_setcellexitmsg(col, S("cellexit"));
    jcolumn_setcellmovedmsg(col, S("cellmoved"));
    jdataview_setautosizerightcolumn(dv, 1);
    x->headerlabel = _sym_nothing;
    chooser_files_init(x);
    x->keynavigate = 1;
    x->enabledrag = 1;
    jdataview_setdragenabled(dv, 1);
    x->measurepending = 1;
    // The box memory comes from the class system without running constructors, so the C++ members
    // are made here by hand and deleted in chooser_free.
    x->itemlist = new std::vector<item>();
    x->mutex = new std::mutex();
    x->selected = new std::vector<long>();
    x->updatepending = new std::atomic<bool>(false);
    chooser_preview_init(x);
    // Outlets are created from right to left, so the index outlet, made last, is the leftmost one.
    x->dumpoutlet = outlet_new(x, nullptr);
    x->previewoutlet = outlet_new(x, nullptr);
    x->dblitemoutlet = outlet_new(x, nullptr);
    x->dblindexoutlet = outlet_new(x, nullptr);
    x->itemoutlet = outlet_new(x, nullptr);
    x->indexoutlet = outlet_new(x, nullptr);
    // Runs the attribute setters on the saved values. items_set needs the vector, the mutex and
    // updatepending, so all of them have to exist by now.
    attr_dictionary_process(x, d);
    // Repeated here because a dictionary without useselectioncolor would not run its setter.
    object_attr_setdisabled(x, S("selectioncolor"), !x->useselectioncolor);
    measure_rows(x);
    x->measurepending = 0;
    jbox_ready(&x->box);
    return x;
}

void chooser_free(t_chooser *x)
{
    // The grid is freed before the list and the mutex, because its callbacks use both.
    chooser_preview_free(x);
    jbox_free(&x->box);
    object_free(x->dataview);
    delete x->itemlist;
    delete x->selected;
    delete x->updatepending;
    delete x->mutex;
}

}

// Locks by itself and does not schedule an update, so the caller has to do that once after its
// last item.
void chooser_additem(t_chooser *x, item it)
{
    std::lock_guard<std::mutex> hold(*x->mutex);
    x->itemlist->push_back(std::move(it));
}

void chooser_schedule_update(t_chooser *x)
{
    schedule_update(x);
}

void chooser_measure_rows(t_chooser *x)
{
    measure_rows(x);
}

// Returns a copy, so the caller can work on the texts without holding the lock. An object of
// another class, or a null one, gives an empty result.
std::vector<std::string> chooser_texts(t_object *box)
{
    std::vector<std::string> out;
    if (!box || !s_class || object_class(box) != s_class)
        return out;
    auto *x = reinterpret_cast<t_chooser *>(box);
    std::lock_guard<std::mutex> hold(*x->mutex);
    for (const item &it : *x->itemlist)
        out.push_back(it.text);
    return out;
}

t_jdataview *chooser_grid(t_object *box)
{
    // The class test has to come before the cast, as the box may be of another kind; null then
    // stands for no grid.
    return box && s_class && object_class(box) == s_class ? reinterpret_cast<t_chooser *>(box)->dataview : nullptr;
}

}

extern "C" {

void chooser_initclass(void)
{
    using namespace zov_chooser;
    if (s_class)
        return;
    t_class *c = class_new("chooser", fn_cast<method>(chooser_new), fn_cast<method>(chooser_free),
                           sizeof(t_chooser), nullptr, ATOM_VARARGS, 0);
    // With this flag the object is created from a dictionary, which chooser_new requires and then
    // applies as attributes.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    // The font attributes added here are the ones chooser_notify watches in order to measure the
    // rows again.
    jbox_initclass(c, JBOX_FONTATTR | JBOX_TEXTJUSTIFICATIONATTR);
    const struct {
        method m;
        const char *name;
        long type;
    } privates[] = {
        {fn_cast<method>(chooser_paint), "paint", ATOM_PRIVATE},
        {fn_cast<method>(chooser_paintitem_method), "paintitem", ATOM_PRIVATE},
        {fn_cast<method>(chooser_newpatcherview), "newpatcherview", ATOM_PRIVATE},
        {fn_cast<method>(chooser_freepatcherview), "freepatcherview", ATOM_PRIVATE},
        {fn_cast<method>(chooser_getcelltext), "getcelltext", ATOM_PRIVATE},
        {fn_cast<method>(chooser_getrowcolor), "getrowcolor", ATOM_PRIVATE},
        {fn_cast<method>(chooser_selectedrow), "selectedrow", ATOM_PRIVATE},
        {fn_cast<method>(chooser_doubleclick), "doubleclick", ATOM_PRIVATE},
        {fn_cast<method>(chooser_click), "click", ATOM_PRIVATE},
        {fn_cast<method>(chooser_cellenter), "cellenter", ATOM_PRIVATE},
        {fn_cast<method>(chooser_cellexit), "cellexit", ATOM_PRIVATE},
        {fn_cast<method>(chooser_cellmoved), "cellmoved", ATOM_PRIVATE},
        {fn_cast<method>(chooser_cellreturn), "cellreturn", ATOM_PRIVATE},
        {fn_cast<method>(chooser_oksize), "oksize", ATOM_PRIVATE},
        {fn_cast<method>(chooser_notify), "notify", ATOM_PRIVATE},
        {fn_cast<method>(chooser_getselection), "getselection", ATOM_PRIVATE},
        {fn_cast<method>(chooser_getvalueof), "getvalueof", ATOM_PRIVATE},
        {fn_cast<method>(chooser_setvalueof), "setvalueof", ATOM_PRIVATE},
        {fn_cast<method>(chooser_assist), "assist", ATOM_PRIVATE},
        {fn_cast<method>(chooser_getrowobject), "getrowobject", ATOM_PRIVATE},
        {fn_cast<method>(chooser_appendstring), "appendstring", ATOM_PRIVATE},
        {fn_cast<method>(chooser_setstring), "setstring", ATOM_PRIVATE},
    };
    // These methods are called with the plain C arguments of their functions, so each signature
    // has to fit its caller.
    for (const auto &p : privates)
        class_addmethod(c, p.m, p.name, p.type, 0);
    const struct {
        method m;
        const char *name;
    } plain[] = {
        {fn_cast<method>(chooser_bang), "bang"},       {fn_cast<method>(chooser_next), "next"},
        {fn_cast<method>(chooser_prev), "prev"},       {fn_cast<method>(chooser_setnext), "setnext"},
        {fn_cast<method>(chooser_setprev), "setprev"}, {fn_cast<method>(chooser_clear), "clear"},
        {fn_cast<method>(chooser_count), "count"},     {fn_cast<method>(chooser_deselect), "deselect"},
        {fn_cast<method>(chooser_preset), "preset"},
    };
    for (const auto &p : plain)
        class_addmethod(c, p.m, p.name, 0);
    // Functions in this table take the selector, a count and an atom array, as ATOM_VARARGS passes
    // them.
    const struct {
        method m;
        const char *name;
    } varargs[] = {
        {fn_cast<method>(chooser_set), "set"},
        {fn_cast<method>(chooser_append), "append"},
        {fn_cast<method>(chooser_insert), "insert"},
        {fn_cast<method>(chooser_delete), "delete"},
        {fn_cast<method>(chooser_anything), "anything"},
    };
    for (const auto &p : varargs)
        class_addmethod(c, p.m, p.name, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(chooser_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(chooser_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(chooser_sort), "sort", ATOM_DEFAULT_LONG, 0);
    class_addmethod(c, fn_cast<method>(chooser_enableitem), "enableitem", ATOM_LONG, ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(chooser_dictionary), "dictionary", ATOM_SYMBOL, 0);
    add_attributes(c);
    chooser_preview_addmethods(c);
    chooser_view_addmethods(c);
    class_attr_addattr_parse(c, S("textjustification"), "style", _sym_long, 0, "1");
    class_attr_addattr_parse(c, S("patching_rect"), "default", _sym_float64, 0, "0. 0. 100. 100.");
    class_register(_sym_box, c);
    // Set last, so the guard at the top and the class tests see only a fully registered class.
    s_class = c;
}

}
