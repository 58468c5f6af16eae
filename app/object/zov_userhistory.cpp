// The user history and its file. Each category's entries are kept oldest
// first, so that moving a text to the front is an append; readers walk them
// from the back.
#include "app/object/zov_userhistory.h"

#include "app/prefs/prefs_files.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char *kFileName = "userhistory.zovpref";

struct historyentry {
    // Must stay first: entries are allocated and freed as objects through a pointer to this
    // header.
    t_object ob;
    t_symbol *text;
    t_symbol *kind;
    t_symbol *othertext;
    t_atom_long rank;
};

struct category {
    t_symbol *name;
    std::vector<historyentry *> entries; // oldest first; owned
    t_atom_long counter;                 // the last rank given
};

t_class *s_entry_class = nullptr;
// In first-use order, which is also the file's key order.
std::vector<category> *s_categories = nullptr;
bool s_restored = false;

t_symbol *or_empty(t_symbol *s)
{
    return s ? s : gensym("");
}

historyentry *entry_new(t_symbol *text, t_symbol *kind, t_symbol *othertext, t_atom_long rank)
{
    auto *e = static_cast<historyentry *>(object_alloc(s_entry_class));
    if (!e)
        return nullptr;
    // The text has to be non-null, as searching reads its characters unchecked; the other two are
    // normalised so that readers need no null test.
    e->text = text;
    e->kind = or_empty(kind);
    e->othertext = or_empty(othertext);
    e->rank = rank;
    return e;
}

// The pointer leads into the vector, so it is valid only until a new category is added.
category *find(t_symbol *name)
{
    for (category &c : *s_categories)
        if (c.name == name)
            return &c;
    return nullptr;
}

category &find_or_make(t_symbol *name)
{
    if (category *c = find(name))
        return *c;
    // A counter of 0 gives the first entry added rank 1.
    s_categories->push_back({name, {}, 0});
    return s_categories->back();
}

// The element as an entry's fields; false when it is no dictionary or has
// no symbol under "text" (such an element would make an entry without text).
bool read_element(const t_atom &a, t_symbol **text, t_symbol **kind, t_symbol **othertext)
{
    if (atom_gettype(&a) != ATOM_OBJECT)
        return false;
    auto *o = static_cast<t_object *>(atom_getobj(&a));
    if (!o || object_classname(o) != _sym_dictionary)
        return false;
    auto *d = reinterpret_cast<t_dictionary *>(o);
    if (dictionary_getsym(d, gensym("text"), text) != ERR_NONE || !*text)
        return false;
    dictionary_getsym(d, gensym("kind"), kind);
    dictionary_getsym(d, gensym("othertext"), othertext);
    return true;
}

void restore()
{
    short path = 0;
    t_dictionary *d = nullptr;
    if (preferences_path("", 1, &path) != 0 || dictionary_read(kFileName, path, &d) != ERR_NONE || !d)
        return;
    long nkeys = 0;
    t_symbol **keys = nullptr;
    // Keys come in file order, so the categories keep their order over a restore and the next
    // save.
    dictionary_getkeys_ordered(d, &nkeys, &keys);
    for (long k = 0; k < nkeys; ++k) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(d, keys[k], &ac, &av) != ERR_NONE || ac <= 0 || !av || find(keys[k]))
            continue;
        struct fields {
            t_symbol *text, *kind, *othertext;
        };
        // Fields are gathered first because the ranks need the number of usable elements, not the
        // raw count.
        std::vector<fields> kept;
        for (long j = 0; j < ac; ++j) {
            fields f{nullptr, nullptr, nullptr};
            if (read_element(av[j], &f.text, &f.kind, &f.othertext))
                kept.push_back(f);
        }
        if (kept.empty())
            continue;
        // The file's "date" is not trusted: ranks follow the order, the most
        // recent (first) getting n.
        const auto n = static_cast<t_atom_long>(kept.size());
        category &c = find_or_make(keys[k]);
        // The file lists the newest first, so walking it backwards appends the oldest first. With
        // three kept elements, rend minus it runs 3, 2, 1, giving ranks 1, 2, 3; the counter then
        // stands at 3 and the next addition gets 4.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it)
            if (historyentry *e = entry_new(it->text, it->kind, it->othertext, n - (kept.rend() - it - 1)))
                c.entries.push_back(e);
        c.counter = n;
    }
    if (keys)
        sysmem_freeptr(keys);
    // Freed only after the loop; the entries hold symbols, which outlive the dictionary.
    object_free(d);
}

t_dictionary *entry_dictionary(const historyentry *e)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("kind"), e->kind);
    if (e->othertext && e->othertext->s_name[0])
        dictionary_appendsym(d, gensym("othertext"), e->othertext);
    dictionary_appendlong(d, gensym("date"), e->rank);
    dictionary_appendsym(d, gensym("text"), e->text);
    return d;
}

} // namespace

extern "C" {

void userhistory_init(void)
{
    // The class outlives userhistory_reset, so a later init must not register it again.
    if (!s_entry_class) {
        t_class *c = class_new("historyentry", nullptr, nullptr, sizeof(historyentry), nullptr, 0, 0);
        class_register(_sym_nobox, c);
        s_entry_class = c;
    }
    if (!s_categories)
        s_categories = new std::vector<category>;
    if (!s_restored) {
        // Set before reading, so a missing or unreadable file is tried once and not again at each
        // search or addition.
        s_restored = true;
        restore();
    }
}

void userhistory_add(t_symbol *category_name, t_symbol *text, t_symbol *kind, t_symbol *othertext)
{
    if (!category_name || !text)
        return;
    userhistory_init();
    category &c = find_or_make(category_name);
    for (auto it = c.entries.begin(); it != c.entries.end(); ++it)
        if ((*it)->text == text) {
            // Erasing invalidates the iterator, so the loop must stop here. Adding A to A (1), B
            // (2) frees the old A and leaves B (2), A (3), with the kind and other text of the new
            // call.
            object_free(*it);
            c.entries.erase(it);
            break;
        }
    // The counter moves only when the entry was made, so a failed allocation uses up no rank.
    if (historyentry *e = entry_new(text, kind, othertext, c.counter + 1)) {
        c.counter = e->rank;
        c.entries.push_back(e);
    }
}

void userhistory_search(t_symbol *category_name, const char *text, long *count, t_userhistory_item **items)
{
    userhistory_init();
    const category *c = category_name ? find(category_name) : nullptr;
    if (!c || !count || !items)
        return;
    // Completion searches at every key: one pass marks the matches, the
    // copies go into one block.
    thread_local std::vector<const historyentry *> matches;
    // The vector keeps its capacity between calls, but its old pointers may belong to freed
    // entries, so it is emptied before use.
    matches.clear();
    // strstr finds the empty string in each text, so a null or empty needle returns the whole
    // category.
    const char *needle = text ? text : "";
    for (auto it = c->entries.rbegin(); it != c->entries.rend(); ++it)
        if (std::strstr((*it)->text->s_name, needle))
            matches.push_back(*it);
    *count = static_cast<long>(matches.size());
    if (matches.empty())
        return;
    auto *out = static_cast<t_userhistory_item *>(sysmem_newptr(matches.size() * sizeof(t_userhistory_item)));
    if (!out) {
        *count = 0;
        return;
    }
    for (size_t i = 0; i < matches.size(); ++i)
        out[i] = {matches[i]->text, matches[i]->kind, matches[i]->othertext, matches[i]->rank};
    *items = out;
}

void userhistory_save(void)
{
    // A history file already on disk stays as it is in this case.
    if (!s_categories || s_categories->empty())
        return;
    short path = 0;
    if (preferences_path("", 1, &path) != 0)
        return;
    t_dictionary *d = dictionary_new();
    for (const category &c : *s_categories) {
        std::vector<t_atom> atoms(c.entries.size());
        size_t i = 0;
        // Walked from the back to put the newest first, the order restore expects.
        for (auto it = c.entries.rbegin(); it != c.entries.rend(); ++it)
            atom_setobj(&atoms[i++], entry_dictionary(*it));
        // The entry dictionaries are handed over to the array and the array to d, so freeing d is
        // the only release made here.
        t_atomarray *aa =
            atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
        dictionary_appendatomarray(d, c.name, reinterpret_cast<t_object *>(aa));
    }
    prefs_write_dictionary(d, path, kFileName);
    object_free(d);
}

}

void userhistory_reset(void)
{
    if (s_categories) {
        // The vectors hold plain pointers, so deleting them would not free the entries.
        for (category &c : *s_categories)
            for (historyentry *e : c.entries)
                object_free(e);
        delete s_categories;
        s_categories = nullptr;
    }
    s_restored = false;
}
