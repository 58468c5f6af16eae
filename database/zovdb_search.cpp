/*
 * Answers ORed LIKE queries over a table that is rebuilt for each search from the box classes, the
 * pseudo-objects and the rows added by hand, in that order. zovdb_search_or turns the query
 * dictionaries into lists of comparisons, lets the file index answer first where it runs, then
 * walks the table and collects one dictionary per matching row. The two static vectors are what
 * lasts between searches: zovdb_fakeobject_add and zovdb_rows_add fill them, zovdb_rows_clear
 * empties both.
 */
#include "database/zovdb_search.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using column = std::pair<std::string, std::string>;
using row = std::vector<column>;

// The name is compared by pointer, which works because gensym gives one symbol per text; package
// and tags are copies.
struct pseudo_object {
    t_symbol *name;
    std::string package, tags;
};

// Entry order is table order; a repeated name keeps its place.
std::vector<pseudo_object> s_pseudo_objects;
std::vector<row> s_added_rows;

bool database_available()
{
    // A runtime without the editor passes here but not in index_mode, so its searches use the
    // in-memory table alone.
    unsigned int flags = zov_target_flags_get();
    return (flags & (ZOV_TARGET_EDITOR | ZOV_TARGET_RUNTIME)) && !(flags & ZOV_TARGET_EDITOR_NODB);
}

// The file index runs in the editor without its database switched off.
bool index_mode()
{
    unsigned int flags = zov_target_flags_get();
    return (flags & ZOV_TARGET_EDITOR) && !(flags & ZOV_TARGET_EDITOR_NODB);
}

// Limits what a query may name or select in index mode only; rows added by hand may carry other
// columns.
constexpr const char *k_things_columns[] = {"_id",      "_name",    "_filename", "_path",  "_kind",   "_type",
                                            "_typedesc", "_package", "_desc",     "_tags",  "_text",   "_used",
                                            "_created", "_modified", "_added",    "_status", "_aliasof", "_refs",
                                            "_filtertext", "_meta", "_icon"};

// Folds ASCII alone and ignores the locale, so the bytes of multi-byte UTF-8 characters compare
// exactly.
unsigned char fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The length of the UTF-8 character at p (1 for a stray continuation byte).
size_t char_length(const char *p)
{
    // Starts at 1 so that a caller's loop moves on; p must not be at the terminator, since p[1] is
    // read. The bytes C3 A9 give 2.
    size_t n = 1;
    while (p[n] && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

// Recursion happens only after a "%"; everything else advances in the loop. For "%_b" against "ab"
// the run takes "a" for the "_", then "b" is tried at "b" and matches.
bool like_at(const char *p, const char *t, char escape)
{
    while (*p) {
        if (*p == '%') {
            while (*p == '%' || *p == '_') {
                // "_" among the run still takes one character each.
                if (*p == '_') {
                    if (!*t)
                        return false;
                    t += char_length(t);
                }
                ++p;
            }
            // A run that ends the pattern accepts whatever text is left, even none.
            if (!*p)
                return true;
            // The end of the text is not tried: what follows the run needs at least one more
            // character. Whole characters are stepped over, so a try does not begin in the middle
            // of one.
            for (; *t; t += char_length(t))
                if (like_at(p, t, escape))
                    return true;
            return false;
        }
        if (*p == '_') {
            if (!*t)
                return false;
            t += char_length(t);
            ++p;
            continue;
        }
        // The character after the escape falls through to the plain comparison, so "a\_b" matches
        // "a_b" but not "axb".
        if (escape && *p == escape) {
            ++p;
            if (!*p)
                return false;
        }
        if (!*t || fold(static_cast<unsigned char>(*p)) != fold(static_cast<unsigned char>(*t)))
            return false;
        ++p;
        ++t;
    }
    // The pattern must use up the text: "ab" does not match "abc".
    return !*t;
}

row class_row(t_symbol *name)
{
    // "_name" has to stay first, because zovdb_search_or reads a class's name with front().
    return {{"_name", name->s_name}, {"_kind", "object"}, {"_status", ""}, {"_desc", ""}, {"_tags", ""},
            {"_package", ""}};
}

// Built at every search: classes come and go while the program runs. The
// box classes come first; classes counts them.
std::vector<row> table_rows(size_t &classes)
{
    std::vector<row> rows;
    long n = 0;
    t_symbol **keys = nullptr;
    if (hashtab *space = class_namespace_fromsym(gensym("box")); space && hashtab_getkeys(space, &n, &keys) == ERR_NONE) {
        std::vector<t_symbol *> names(keys, keys + n);
        sysmem_freeptr(keys);
        // The keys of a hash table come in no useful order; sorting by bytes makes the results
        // repeatable.
        std::sort(names.begin(), names.end(),
                  [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
        for (t_symbol *name : names)
            rows.push_back(class_row(name));
    }
    // Must be taken before the other rows are appended: an index below it then means a class row.
    classes = rows.size();
    for (const pseudo_object &o : s_pseudo_objects)
        rows.push_back({{"_name", o.name->s_name}, {"_kind", "fakeobject"}, {"_status", ""}, {"_desc", ""},
                        {"_tags", o.tags}, {"_package", o.package}});
    rows.insert(rows.end(), s_added_rows.begin(), s_added_rows.end());
    return rows;
}

// Returns a pointer into the row, valid while the row is unchanged. Null means there is no such
// column, which differs from an empty text; the first of two equal names wins.
const std::string *column_of(const row &r, const std::string &name)
{
    for (const column &c : r)
        if (c.first == name)
            return &c.second;
    return nullptr;
}

struct comparison {
    std::string column;
    std::optional<std::string> pattern; // none: a value LIKE compares as NULL
};

// A key with several values yields one comparison for each, so "_name" holding "a%" and "%z" asks
// for both. Keys without the leading "_", such as "select", are options and are passed over.
std::vector<comparison> comparisons_of(t_dictionary *query)
{
    std::vector<comparison> out;
    long n = 0;
    t_symbol **keys = nullptr;
    if (!query || dictionary_getkeys_ordered(query, &n, &keys) != ERR_NONE)
        return out;
    for (long i = 0; i < n; ++i) {
        if (keys[i]->s_name[0] != '_')
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(query, keys[i], &ac, &av) != ERR_NONE)
            continue;
        for (long k = 0; k < ac; ++k)
            out.push_back({keys[i]->s_name, zovdb_atom_text(av[k])});
    }
    dictionary_freekeys(query, n, keys);
    return out;
}

bool matches(const row &r, const std::vector<comparison> &query)
{
    for (const comparison &c : query) {
        const std::string *value = column_of(r, c.column);
        // A row lacking the column fails even for "%", as NULL does in SQL, while an empty text
        // matches it.
        if (!value || !c.pattern || !zovdb_like(c.pattern->c_str(), value->c_str(), '\\'))
            return false;
    }
    return true;
}

std::vector<std::string> selected_columns(t_dictionary *first)
{
    std::vector<std::string> out;
    long ac = 0;
    t_atom *av = nullptr;
    if (first && dictionary_getatoms(first, gensym("select"), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            if (std::optional<std::string> name = zovdb_atom_text(av[i]))
                out.push_back(*name);
    return out;
}

// The index's rule: every query names columns, and only columns of things
// are named or selected.
bool index_query_valid(long count, t_dictionary **queries, const std::vector<std::string> &select)
{
    // An empty selection passes, since it stands for all columns.
    for (const std::string &name : select)
        if (!zovdb_things_column(name.c_str()))
            return false;
    for (long i = 0; i < count; ++i) {
        long n = 0;
        t_symbol **keys = nullptr;
        if (!queries[i] || dictionary_getkeys_ordered(queries[i], &n, &keys) != ERR_NONE)
            return false;
        bool columns = false, valid = true;
        for (long k = 0; k < n; ++k)
            if (keys[k]->s_name[0] == '_') {
                columns = true;
                // A bad column is only noted here, not returned on, so that the keys are freed in
                // one place. A query on "_name" and "_foo" ends with columns true and valid false,
                // and the whole search is refused.
                valid = valid && zovdb_things_column(keys[k]->s_name);
            }
        dictionary_freekeys(queries[i], n, keys);
        if (!columns || !valid)
            return false;
    }
    return true;
}

}

std::optional<std::string> zovdb_atom_text(const t_atom &a)
{
    char buf[64];
    switch (atom_gettype(&a)) {
    case ATOM_SYMBOL:
        return std::string(atom_getsym(&a)->s_name);
    case ATOM_LONG:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(atom_getlong(&a)));
        return std::string(buf);
    case ATOM_FLOAT:
        // Whole floats lose their point: 3.0 becomes "3", the same text as the integer 3, so
        // either matches the other.
        std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(atom_getfloat(&a)));
        return std::string(buf);
    case ATOM_OBJECT:
        // An object of another class gives null here and ends as no text.
        if (auto *s = static_cast<t_string *>(atom_getobjclass(&a, gensym("string"))))
            if (const char *p = string_getptr(s))
                return std::string(p);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool zovdb_things_column(const char *name)
{
    if (!name)
        return false;
    for (const char *c : k_things_columns)
        if (std::strcmp(c, name) == 0)
            return true;
    return false;
}

bool zovdb_like(const char *pattern, const char *text, char escape)
{
    return pattern && text && like_at(pattern, text, escape);
}

void zovdb_rows_add(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return;
    row r;
    for (long i = 0; i < n; ++i) {
        t_atom a;
        // A value without a text leaves its column out of the row, so comparisons on that column
        // fail.
        if (dictionary_getatom(d, keys[i], &a) == ERR_NONE)
            if (std::optional<std::string> value = zovdb_atom_text(a))
                r.emplace_back(keys[i]->s_name, *value);
    }
    dictionary_freekeys(d, n, keys);
    s_added_rows.push_back(std::move(r));
}

void zovdb_rows_clear(void)
{
    s_added_rows.clear();
    s_pseudo_objects.clear();
}

extern "C" {

long zovdb_search_or(t_dictionary *result, long count, t_dictionary **queries)
{
    if (!database_available())
        return -1;
    // No query, a missing one or one without keys is refused; a query
    // without columns only finds nothing.
    if (!queries || count <= 0)
        return -1;
    for (long i = 0; i < count; ++i)
        if (!queries[i] || dictionary_getentrycount(queries[i]) == 0)
            return -1;
    // Tested after the queries, so bad queries give -1 even without a result dictionary.
    if (!result)
        return 0;
    // Each query is read once here rather than again for each row.
    std::vector<std::vector<comparison>> ored;
    for (long i = 0; i < count; ++i)
        ored.push_back(comparisons_of(queries[i]));
    t_dictionary *first = queries[0];
    std::vector<std::string> select = selected_columns(first);
    t_atom_long distinct = 0;
    if (first)
        dictionary_getdeflong(first, gensym("distinct"), &distinct, 0);

    std::vector<t_atom> found;
    std::set<std::vector<std::optional<std::string>>> seen;
    // Turns the picked columns into a dictionary and queues it; nothing reaches the result before
    // the end of the search.
    auto answer = [&](const std::vector<column> &picked) {
        t_dictionary *one = dictionary_new();
        for (const column &c : picked)
            dictionary_appendsym(one, gensym(c.first.c_str()), gensym(c.second.c_str()));
        t_atom a;
        atom_setobj(&a, one);
        found.push_back(a);
    };
    // In the editor the index answers first; a class it holds as an object
    // row is not answered again from the classes.
    bool indexed = false;
    if (index_mode()) {
        // A refused query still returns 0, but this call then adds no "results" entry.
        if (!index_query_valid(count, queries, select))
            return 0;
        std::vector<zovdb_search_row> rows;
        // The function is a weak symbol, null in programs that do not link the index, so its
        // address is tested before the call.
        if (zovdb_index_search && zovdb_index_search(queries, count, select, distinct != 0, rows)) {
            indexed = true;
            for (const zovdb_search_row &r : rows) {
                std::vector<std::optional<std::string>> key;
                // Without a selection the column name is part of the key. The zero byte keeps "a"
                // with "bc" apart from "ab" with "c".
                for (const column &c : r)
                    key.emplace_back(select.empty() ? c.first + '\0' + c.second : c.second);
                // The index was already asked for distinct rows; its keys are recorded so that
                // equal table rows are dropped below.
                if (distinct)
                    seen.insert(key);
                answer(r);
            }
        }
    }
    size_t classes = 0;
    const std::vector<row> table = table_rows(classes);
    std::set<std::string> indexed_objects;
    bool names_read = false;
    for (size_t i = 0; i < table.size(); ++i) {
        const row &r = table[i];
        if (std::none_of(ored.begin(), ored.end(), [&](const auto &q) { return matches(r, q); }))
            continue;
        // Only class rows are checked against the index; pseudo-objects and added rows are
        // answered even under a name it holds.
        if (indexed && i < classes && zovdb_index_object_names) {
            // Read at the first matching class and kept for the rest, so a search that matches no
            // class never asks for the names.
            if (!names_read)
                zovdb_index_object_names(queries, count, indexed_objects);
            names_read = true;
            if (indexed_objects.count(r.front().second))
                continue;
        }
        std::vector<column> picked;
        std::vector<std::optional<std::string>> key;
        if (select.empty()) {
            picked = r;
            for (const column &c : r)
                key.emplace_back(c.first + '\0' + c.second);
        } else {
            for (const std::string &name : select) {
                const std::string *value = column_of(r, name);
                // A selected column the row lacks is left out of the answer but enters the key as
                // none, so it does not count as equal to an empty text.
                key.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
                if (value)
                    picked.emplace_back(name, *value);
            }
        }
        // Without distinct the key is never stored; with it, a failed insert means an equal row
        // was already answered.
        if (distinct && !seen.insert(key).second)
            continue;
        answer(picked);
    }
    dictionary_appendatoms(result, gensym("results"), static_cast<long>(found.size()), found.data());
    return 0;
}

void zovdb_fakeobject_add(t_symbol *name, const char *package, const char *tags)
{
    if (!name || !database_available())
        return;
    pseudo_object entry{name, package ? package : "", tags ? tags : ""};
    for (pseudo_object &o : s_pseudo_objects)
        if (o.name == name) {
            // Overwriting in place keeps the entry's position in the table and so in later
            // results.
            o = entry;
            return;
        }
    s_pseudo_objects.push_back(entry);
}

}
