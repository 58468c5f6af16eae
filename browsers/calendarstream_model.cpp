/*
 * Groups the calendar's events into range buckets and answers a view's questions about them by
 * range key and index. calendarstream_datamodel_new finds the calendar, attaches to it and fills
 * the buckets. After that a "modified" from the calendar refills them and then tells the owner to
 * refresh. The category methods and calendarstream_datamodel_event read the same buckets, which
 * hold data once calendarstream_datamodel_new has run its first update.
 */
#include "browsers/calendarstream_model.h"

#include "patcher/documents/localize.h"
#include "projects/calendar/calendar.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <array>
#include <set>
#include <vector>

namespace {

// The order carries meaning: the update walks the ranges from index 0, and the first one to yield
// an event keeps it. The names also serve as keys for the calendar and for the "datenames" lookup.
constexpr const char *k_ranges[] = {"today",    "yesterday", "2daysago",   "3daysago",   "4daysago",      "5daysago",
                                    "6daysago", "7daysago",  "last2weeks", "last30days", "morethan30days"};
// Has to match the number of names above, since model_new_object reads k_ranges by this count.
constexpr long k_rangecount = 11;

struct t_calendarstream_datamodel {
    t_object ob;
    t_object *calendar;
    // Told to refresh after a regrouping that a notification sets off; may be null.
    t_object *owner;
    t_symbol *rangekeys[k_rangecount];
    // On the heap because object_alloc hands out raw memory and runs no constructors. The events
    // are borrowed: clearing or deleting the lists frees none of them.
    std::array<std::vector<t_datedevent *>, k_rangecount> *rangeitems;
};

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

t_calendarstream_datamodel *as_model(t_object *x)
{
    return reinterpret_cast<t_calendarstream_datamodel *>(x);
}

// A key that is no range key counts as "today".
long range_index(t_calendarstream_datamodel *x, t_symbol *key)
{
    // Symbols are interned, so comparing the pointers compares the names.
    for (long i = 0; i < k_rangecount; ++i)
        if (x->rangekeys[i] == key)
            return i;
    return 0;
}

void *model_new_object()
{
    auto *x = static_cast<t_calendarstream_datamodel *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    for (long i = 0; i < k_rangecount; ++i)
        x->rangekeys[i] = S(k_ranges[i]);
    x->rangeitems = new std::array<std::vector<t_datedevent *>, k_rangecount>;
    // A null calendar tells model_free that there is nothing to detach from.
    x->calendar = x->owner = nullptr;
    return x;
}

void model_free(t_calendarstream_datamodel *x)
{
    if (x->calendar)
        object_detach_byptr(x, x->calendar);
    delete x->rangeitems;
    x->rangeitems = nullptr;
}

long model_getnumcategories(t_calendarstream_datamodel *)
{
    return k_rangecount;
}

t_symbol *model_getcategoryreference(t_calendarstream_datamodel *x, long index)
{
    // Indexes run from 0 to 10; others give null.
    return index >= 0 && index < k_rangecount ? x->rangekeys[index] : nullptr;
}

long model_getnumitemsforcategory(t_calendarstream_datamodel *x, t_symbol *key)
{
    return static_cast<long>((*x->rangeitems)[static_cast<size_t>(range_index(x, key))].size());
}

void model_getitemincategory(t_calendarstream_datamodel *x, t_symbol *key, long index, t_symbol **name,
                             t_symbol **kind)
{
    // An index outside the range's list gives a null event, and then both outputs are set to null.
    t_datedevent *e = calendarstream_datamodel_event(&x->ob, key, index);
    if (name)
        *name = e ? S(e->name.c_str()) : nullptr;
    if (kind)
        *kind = e ? e->filekind : nullptr;
}

void model_getcategoryheadername(t_calendarstream_datamodel *, t_symbol *key, t_symbol **text)
{
    if (!text)
        return;
    // A nonzero result or a null string counts as no translation, and a key such as "2daysago" is
    // then shown as it is.
    if (localize_lookupstring(S("datenames"), key, text) != 0 || !*text)
        *text = key;
}

void model_getcategoryheadericon(t_calendarstream_datamodel *, t_symbol **text)
{
    if (text)
        *text = S("");
}

void model_nothing(t_calendarstream_datamodel *)
{
}

void model_categoryitemdoubleclicked(t_calendarstream_datamodel *x, t_symbol *key, long index)
{
    // A path that no longer resolves opens nothing.
    calendar_openevent(calendarstream_datamodel_event(&x->ob, key, index));
}

long model_getdragdescription(t_calendarstream_datamodel *)
{
    return 0;
}

void model_notify(t_calendarstream_datamodel *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg == S("modified") && sender == x->calendar) {
        // Regroup first, so that the lists are already new when the owner is told to refresh.
        calendarstream_datamodel_update(&x->ob);
        if (x->owner)
            object_method(x->owner, S("refresh"));
    }
}

} // namespace

extern "C" {

void calendarstream_datamodel_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("calendarstream_datamodel", M(model_new_object), M(model_free),
                           sizeof(t_calendarstream_datamodel), nullptr, 0);
    const struct {
        method fn;
        const char *name;
    } methods[] = {
        {M(model_getnumcategories), "getnumcategories"},
        {M(model_getcategoryreference), "getcategoryreference"},
        {M(model_getnumitemsforcategory), "getnumitemsforcategory"},
        {M(model_getitemincategory), "getitemincategory"},
        {M(model_getcategoryheadername), "getcategoryheadername"},
        {M(model_getcategoryheadericon), "getcategoryheadericon"},
        {M(model_nothing), "categoryitemclicked"},
        {M(model_categoryitemdoubleclicked), "categoryitemdoubleclicked"},
        {M(model_getdragdescription), "getdragdescription"},
        {M(model_notify), "notify"},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

t_object *calendarstream_datamodel_new(t_object *owner)
{
    // Looked up before anything is allocated, so a missing calendar leaves nothing to undo.
    auto *calendar = static_cast<t_object *>(S("##calhack##")->s_thing);
    if (!calendar)
        return nullptr;
    calendarstream_datamodel_initclass();
    auto *x = static_cast<t_calendarstream_datamodel *>(object_new(_sym_nobox, S("calendarstream_datamodel")));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->calendar = calendar;
    object_attach_byptr(x, calendar);
    // Fills the lists directly and not through model_notify, so the owner gets no "refresh" from
    // this first pass.
    calendarstream_datamodel_update(&x->ob);
    return &x->ob;
}

void calendarstream_datamodel_update(t_object *model)
{
    t_calendarstream_datamodel *x = as_model(model);
    // The times already placed, shared by all ranges of one pass. If both "7daysago" and
    // "last2weeks" yield an event, the second insert fails and the event stays under "7daysago".
    std::set<int64_t> seen;
    for (long r = 0; r < k_rangecount; ++r) {
        auto &items = (*x->rangeitems)[static_cast<size_t>(r)];
        items.clear();
        const long n = calendar_numitemsinrange(x->calendar, x->rangekeys[r]);
        for (long i = 0; i < n; ++i) {
            t_datedevent *e = nullptr;
            calendar_getnthiteminrange(x->calendar, x->rangekeys[r], i, &e);
            if (e && seen.insert(e->time).second)
                items.push_back(e);
        }
    }
}

t_datedevent *calendarstream_datamodel_event(t_object *model, t_symbol *range, long index)
{
    t_calendarstream_datamodel *x = as_model(model);
    const auto &items = (*x->rangeitems)[static_cast<size_t>(range_index(x, range))];
    return index >= 0 && index < static_cast<long>(items.size()) ? items[static_cast<size_t>(index)] : nullptr;
}

}
