// Sorting a patcher dictionary so saved files compare stably: every box and
// cord dictionary gets its keys in order, and "lines" is put into cord
// order. "boxes" keeps its order, which is the box layering.
#include "patcher/documents/jpatcher_dictionary.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/cords/jpatchline.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// gensym gives one pointer per distinct text, so the results can be compared as pointers, as in
// key == sym("lines").
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Bytes compared as signed values, a prefix first: "obj-10" before "obj-9".
bool text_before(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        auto ca = static_cast<signed char>(*a), cb = static_cast<signed char>(*b);
        // The end of a text is tested before the byte values. Bytes from 0x80 up are negative here
        // and sort ahead of ASCII, but a shorter prefix still comes before them.
        if (ca != cb)
            return !*a || (*b && ca < cb);
        if (!*a)
            return false;
    }
}

// The merge takes the earlier candidate exactly when it belongs before the
// later one, so an element that never compares as before goes after.
template <typename T, typename Before>
void merge_sort(std::vector<T> &v, Before before)
{
    if (v.size() < 2)
        return;
    std::vector<T> scratch(v.size());
    // Runs double in width until one covers the vector: 3, 1, 2 becomes 1, 3 and 2 at width 1,
    // then 1, 2, 3 at width 2. On a tie the element of the later run is taken first.
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                scratch[k++] = before(v[i], v[j]) ? v[i++] : v[j++];
            while (i < mid)
                scratch[k++] = v[i++];
            while (j < hi)
                scratch[k++] = v[j++];
        }
        v.swap(scratch);
    }
}

// Reorders the entries in the dictionary's own list: they are detached without being freed, then
// the same entries are appended in key order, so no value is copied.
void sort_keys(t_dictionary *d)
{
    linklist *list = d->d_linklist;
    long n = static_cast<long>(linklist_getsize(list));
    std::vector<t_dictionary_entry *> entries;
    entries.reserve(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        entries.push_back(static_cast<t_dictionary_entry *>(linklist_getindex(list, i)));
    merge_sort(entries, [](t_dictionary_entry *a, t_dictionary_entry *b) {
        return text_before(a->de_key->s_name, b->de_key->s_name);
    });
    for (long i = 0; i < n; ++i)
        linklist_chuckindex(list, 0);
    for (t_dictionary_entry *e : entries)
        linklist_append(list, e);
}

struct cord_ends {
    t_dictionary *d;
    t_symbol *src = nullptr, *dst = nullptr;
    t_atom_long outlet = 0, inlet = 0;
};

// An end is stored as a box symbol followed by a port number. On a missing key, a short array or a
// non-symbol first atom the outputs stay untouched.
bool read_end(t_dictionary *d, const char *key, t_symbol **box, t_atom_long *port)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sym(key), &ac, &av) != ERR_NONE || ac < 2 || atom_gettype(av) != ATOM_SYMBOL)
        return false;
    *box = atom_getsym(av);
    *port = atom_getlong(av + 1);
    return true;
}

cord_ends ends_of(t_dictionary *d)
{
    cord_ends e{d};
    // Both ends are dropped when either is unreadable, so cord_before can recognise such a cord by
    // testing src alone.
    if (!read_end(d, "source", &e.src, &e.outlet) || !read_end(d, "destination", &e.dst, &e.inlet))
        e.src = e.dst = nullptr;
    return e;
}

// Order is source box, destination box, outlet, inlet, with higher ports first: cords from outlets
// 0 and 2 between the same two boxes come out as 2, 0.
bool cord_before(const cord_ends &a, const cord_ends &b)
{
    if (!a.src || !b.src)
        return false;
    if (a.src != b.src)
        return text_before(a.src->s_name, b.src->s_name);
    if (a.dst != b.dst)
        return text_before(a.dst->s_name, b.dst->s_name);
    if (a.outlet != b.outlet)
        return a.outlet > b.outlet;
    return a.inlet > b.inlet;
}

void sort_settings(t_dictionary *settings, t_symbol *key);

// Elements without the wrapped dictionary are skipped and keep their place in the array. For the
// others, holders and cords grow in step, so index i means the same element in both until the
// cords are sorted.
void sort_elements(t_dictionary *settings, t_symbol *key, t_symbol *wrap)
{
    long n = 0;
    t_atom *elements = nullptr;
    if (dictionary_getatoms(settings, key, &n, &elements) != ERR_NONE)
        return;
    std::vector<t_dictionary *> holders;
    std::vector<cord_ends> cords;
    for (long i = 0; i < n; ++i) {
        t_dictionary *holder = atom_gettype(elements + i) == ATOM_OBJECT ? object_dictionaryarg(1, elements + i)
                                                                          : nullptr;
        t_dictionary *inner = jpatcher_subdictionary(holder, wrap);
        if (!inner)
            continue;
        // A box holding a patcher is sorted from the inside, which brings both lists of each
        // nested patcher into order by recursion.
        if (t_dictionary *nested = jpatcher_subdictionary(inner, sym("patcher"))) {
            sort_settings(nested, sym("boxes"));
            sort_settings(nested, sym("lines"));
        }
        sort_keys(inner);
        holders.push_back(holder);
        cords.push_back(ends_of(inner));
    }
    if (key != sym("lines"))
        return;
    // Just the cords move; the holders stay in array order, and holder i then receives the i-th
    // cord dictionary.
    merge_sort(cords, cord_before);
    // The moved dictionaries change holders: each is taken out unfreed first.
    for (t_dictionary *holder : holders)
        dictionary_chuckentry(holder, wrap);
    for (size_t i = 0; i < holders.size(); ++i)
        dictionary_appenddictionary(holders[i], wrap, reinterpret_cast<t_object *>(cords[i].d));
}

void sort_settings(t_dictionary *settings, t_symbol *key)
{
    sort_elements(settings, key, key == sym("lines") ? sym("patchline") : _sym_box);
}

}

extern "C" {

t_zov_err jpatcher_sortnameddictionary(t_dictionary *d, t_symbol *key)
{
    if (key != sym("boxes") && key != sym("lines"))
        return ERR_FAILED;
    t_dictionary *settings = jpatcher_subdictionary(d, sym("patcher"));
    if (!settings)
        return ERR_FAILED;
    sort_settings(settings, key);
    return ERR_NONE;
}

t_zov_err jpatcher_sortdictionary(t_dictionary *d)
{
    // Both lists are attempted even if the first fails, and the first error is the one returned.
    t_zov_err a = jpatcher_sortnameddictionary(d, sym("boxes"));
    t_zov_err b = jpatcher_sortnameddictionary(d, sym("lines"));
    return a != ERR_NONE ? a : b;
}

t_zov_err jpatcher_sortlines(t_object *, long count, t_atom *cords)
{
    if (count <= 0 || !cords)
        return ERR_NONE;
    // A cord starts at its outlet and ends at its inlet, both placed on their boxes.
    auto port_x = [](t_object *box, t_atom_long index, long isoutlet) {
        auto *b = reinterpret_cast<t_jbox *>(box);
        t_rect r{};
        // When the port has no placement the box's left edge stands in for it.
        if (!b || jbox_ioplacement(b, nullptr, static_cast<long>(index), &r, nullptr, isoutlet) != 0)
            return b ? b->b_patching_rect.x : 0.0;
        return b->b_patching_rect.x + r.x;
    };
    // A cord with its outlet at x 120 and its inlet at x 80 sorts by 80; an atom that is not a
    // cord sorts by 0.
    auto leftmost = [&](const t_atom &a) {
        t_jpatchline *l = jpatchline_cast(static_cast<t_object *>(atom_getobj(&a)));
        return l ? std::min(port_x(l->l_box1, l->l_outletnum, 1), port_x(l->l_box2, l->l_inletnum, 0)) : 0.0;
    };
    std::sort(cords, cords + count, [&](const t_atom &a, const t_atom &b) { return leftmost(a) < leftmost(b); });
    return ERR_NONE;
}

}
