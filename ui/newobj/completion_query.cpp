// The candidates offered while a class name is typed: from the package
// database, the class-name alias table and the typing history, or, in a
// patcher of another domain, from the classes of its name space.
#include "ui/newobj/completion.h"

#include "database/help_open.h"
#include "database/refpage.h"
#include "database/zovdb_search.h"
#include "ui/editing/editing_services.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

enum class form { begins, dotted, anywhere, abstraction };

struct comparison {
    const char *column;
    form pattern;
};

struct query {
    const char *kind;
    std::vector<comparison> match;
};

const std::vector<query> k_mode0{
    {"object", {{"_name", form::begins}}},
    {"patcher", {{"_name", form::begins}, {"_tags", form::abstraction}}},
    {"fakeobject", {{"_name", form::begins}}},
};

const std::vector<query> k_mode1{
    {"object", {{"_name", form::dotted}}},
    {"fakeobject", {{"_name", form::dotted}}},
};

const std::vector<query> k_mode2{
    {"object", {{"_name", form::dotted}}},
    {"object", {{"_name", form::anywhere}}},
    {"object", {{"_desc", form::anywhere}}},
    {"patcher", {{"_desc", form::anywhere}, {"_tags", form::abstraction}}},
    {"object", {{"_tags", form::anywhere}}},
    {"patcher", {{"_tags", form::anywhere}, {"_tags", form::abstraction}}},
    {"fakeobject", {{"_name", form::dotted}}},
    {"fakeobject", {{"_name", form::anywhere}}},
    {"fakeobject", {{"_desc", form::anywhere}}},
    {"fakeobject", {{"_tags", form::anywhere}}},
};

std::vector<query> mode3_queries(size_t typed_length)
{
    form name = typed_length == 1 ? form::begins : form::anywhere;
    std::vector<query> out{
        {"object", {{"_name", name}}},
        {"patcher", {{"_name", name}, {"_tags", form::abstraction}}},
    };
    if (typed_length >= 3) {
        out.push_back({"object", {{"_tags", form::anywhere}}});
        out.push_back({"patcher", {{"_tags", form::anywhere}, {"_tags", form::abstraction}}});
        out.push_back({"object", {{"_desc", form::anywhere}}});
        out.push_back({"patcher", {{"_desc", form::anywhere}, {"_tags", form::abstraction}}});
    }
    return out;
}

// The typed text as a literal part of a LIKE pattern whose escape character
// is the backslash.
std::string like_literal(const char *text)
{
    std::string out;
    for (const char *p = text; *p; ++p) {
        if (*p == '%' || *p == '_' || *p == '\\')
            out += '\\';
        out += *p;
    }
    return out;
}

std::string pattern_of(form f, const std::string &t)
{
    switch (f) {
    case form::begins:
        return t + "%";
    case form::dotted:
        return "%." + t + "%";
    case form::anywhere:
        return "%" + t + "%";
    case form::abstraction:
        break;
    }
    return "%abstraction%";
}

void append_sym(t_dictionary *d, const char *key, const char *value)
{
    dictionary_appendsym(d, gensym(key), gensym(value));
}

std::vector<t_dictionary *> query_dictionaries(const std::vector<query> &queries, const std::string &t)
{
    std::vector<t_dictionary *> out;
    for (const query &q : queries) {
        t_dictionary *d = dictionary_new();
        std::vector<std::pair<t_symbol *, std::vector<t_atom>>> keys;
        for (const comparison &c : q.match) {
            t_atom a;
            atom_setsym(&a, gensym(pattern_of(c.pattern, t).c_str()));
            t_symbol *key = gensym(c.column);
            auto it = keys.begin();
            while (it != keys.end() && it->first != key)
                ++it;
            if (it == keys.end())
                keys.push_back({key, {a}});
            else
                it->second.push_back(a);
        }
        for (auto &k : keys)
            dictionary_appendatoms(d, k.first, static_cast<long>(k.second.size()), k.second.data());
        append_sym(d, "_kind", q.kind);
        append_sym(d, "_status", "");
        if (out.empty()) {
            t_atom select[2];
            atom_setsym(select, gensym("_name"));
            atom_setsym(select + 1, gensym("_kind"));
            dictionary_appendatoms(d, gensym("select"), 2, select);
            dictionary_appendlong(d, gensym("distinct"), 1);
        }
        out.push_back(d);
    }
    return out;
}

char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(const char *text)
{
    std::string out(text);
    for (char &c : out)
        c = fold(c);
    return out;
}

bool begins_folded(const char *name, const char *prefix)
{
    for (; *prefix; ++name, ++prefix)
        if (!*name || fold(*name) != fold(*prefix))
            return false;
    return true;
}

t_symbol **copied(const std::vector<t_symbol *> &v)
{
    auto *block = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(v.size() * sizeof(t_symbol *))));
    if (block)
        std::memcpy(block, v.data(), v.size() * sizeof(t_symbol *));
    return block;
}

// The caller's arrays; none for no names.
void give(const std::vector<t_symbol *> &names, const std::vector<t_symbol *> &kinds, long *count,
          t_symbol ***names_out, t_symbol ***kinds_out)
{
    *count = static_cast<long>(names.size());
    if (names.empty())
        return;
    *names_out = copied(names);
    *kinds_out = copied(kinds);
}

// Candidates in order, each name once regardless of case.
class candidates {
public:
    void add(t_symbol *name, t_symbol *kind)
    {
        if (seen_.insert(folded(name->s_name)).second) {
            names_.push_back(name);
            kinds_.push_back(kind);
        }
    }
    void give(long *count, t_symbol ***names, t_symbol ***kinds) const { ::give(names_, kinds_, count, names, kinds); }

private:
    std::unordered_set<std::string> seen_;
    std::vector<t_symbol *> names_, kinds_;
};

// The column's value as a symbol (the search gives symbols, rows may hold
// strings), or null.
t_symbol *symbol_of(t_dictionary *record, t_symbol *key)
{
    t_atom a;
    if (dictionary_getatom(record, key, &a) != ERR_NONE)
        return nullptr;
    if (atom_gettype(&a) == ATOM_SYMBOL)
        return atom_getsym(&a);
    const char *text = nullptr;
    return dictionary_getstring(record, key, &text) == ERR_NONE ? gensym(text) : nullptr;
}

void collect_records(t_dictionary *found, const char *text, long mode, candidates &out)
{
    static t_symbol *const name_key = gensym("_name");
    static t_symbol *const kind_key = gensym("_kind");
    static t_symbol *const dictionary_class = gensym("dictionary");
    long ac = 0;
    t_atom *av = nullptr;
    if (!found || dictionary_getatoms(found, gensym("results"), &ac, &av) != ERR_NONE)
        return;
    for (long i = 0; i < ac; ++i) {
        auto *record = static_cast<t_dictionary *>(atom_getobjclass(av + i, dictionary_class));
        t_symbol *name = record ? symbol_of(record, name_key) : nullptr;
        t_symbol *kind = name ? symbol_of(record, kind_key) : nullptr;
        if (!kind)
            continue;
        // Mode 0 has offered these already.
        if (mode != 0 && begins_folded(name->s_name, text))
            continue;
        out.add(name, kind);
    }
}

void collect_aliases(long mode, long n, t_symbol **names, candidates &out)
{
    if (mode != 0 && mode != 1)
        return;
    static t_symbol *const object = gensym("object");
    for (long i = 0; names && i < n; ++i)
        out.add(names[i], object);
}

void database_records(const char *text, long mode, candidates &out)
{
    std::vector<query> table = mode == 0   ? k_mode0
                               : mode == 1 ? k_mode1
                               : mode == 2 ? k_mode2
                                           : mode3_queries(std::strlen(text));
    std::vector<t_dictionary *> queries = query_dictionaries(table, like_literal(text));
    t_dictionary *result = dictionary_new();
    if (zovdb_search_or(result, static_cast<long>(queries.size()), queries.data()) == 0)
        collect_records(result, text, mode, out);
    object_free(result);
    for (t_dictionary *q : queries)
        object_free(q);
}

void alias_names(const char *text, long mode, candidates &out)
{
    if (mode != 0 && mode != 1)
        return;
    long n = 0;
    t_symbol **names = nullptr;
    nametab_getmatches(text, &n, &names, mode == 0 ? 1 : -1);
    collect_aliases(mode, n, names, out);
    if (names)
        sysmem_freeptr(names);
}

t_hashtab *history_table(const char *text)
{
    std::vector<zov_editing::history_match> found;
    zov_editing::editing_services_get().history_search(gensym("newobj"), text, found);
    if (found.empty())
        return nullptr;
    t_hashtab *table = hashtab_new(0);
    for (const auto &[name, rank] : found)
        if (name && !hashtab_hasentry(table, name))
            hashtab_storelong(table, name, rank);
    return table;
}

void class_query(const char *text, long mode, long *count, t_symbol ***names, t_symbol ***kinds, t_hashtab **history)
{
    candidates found;
    database_records(text, mode, found);
    alias_names(text, mode, found);
    found.give(count, names, kinds);
    *history = history_table(text);
}

bool contains(const char *text, const char *part)
{
    return text && std::strstr(text, part) != nullptr;
}

const char *digest_of(t_symbol *name_space, t_symbol *name)
{
    const char *digest = nullptr;
    t_dictionary *info = object_refpage_get_class_info_fromclassname_ex(name_space, name);
    return info && dictionary_getstring(info, gensym("digest"), &digest) == ERR_NONE ? digest : nullptr;
}

void domain_query(t_symbol *name_space, const char *typed, long mode, long *count, t_symbol ***names,
                  t_symbol ***kinds)
{
    std::string text(typed, std::min<size_t>(std::strlen(typed), 1023));
    hashtab *space = class_namespace_fromsym(name_space);
    long n = 0;
    t_symbol **keys = nullptr;
    if (!space || hashtab_getkeys(space, &n, &keys) != ERR_NONE || !keys)
        return;
    symbolarray_sort(n, keys);
    std::vector<t_symbol *> exact, other;
    for (long i = 0; i < n; ++i) {
        const char *name = keys[i]->s_name;
        if (begins_folded(name, text.c_str())) {
            if (mode == 0)
                (std::strncmp(name, text.c_str(), text.size()) == 0 ? exact : other).push_back(keys[i]);
        } else if (text.size() > 1) {
            if (mode == 1 && contains(name, text.c_str()))
                other.push_back(keys[i]);
            else if (mode == 2 && !contains(name, text.c_str()) && contains(digest_of(name_space, keys[i]), text.c_str()))
                other.push_back(keys[i]);
        }
    }
    sysmem_freeptr(keys);
    exact.insert(exact.end(), other.begin(), other.end());
    give(exact, std::vector<t_symbol *>(exact.size(), gensym("object")), count, names, kinds);
}

}

extern "C" {

void jnewobj_autocompletion_query(t_jbox *x, const char *text, long mode, long *count, t_symbol ***names,
                                  t_symbol ***kinds, t_hashtab **history, char *sortflag)
{
    if (sortflag)
        *sortflag = 1;
    long n = 0;
    t_symbol **got_names = nullptr, **got_kinds = nullptr;
    t_hashtab *got_history = nullptr;
    if (text && mode >= 0 && mode <= 3) {
        t_symbol *name_space = jnewobj_completion_namespace(x);
        if (name_space != gensym("box"))
            domain_query(name_space, text, mode, &n, &got_names, &got_kinds);
        else
            class_query(text, mode, &n, &got_names, &got_kinds, &got_history);
    }
    if (count)
        *count = n;
    if (names)
        *names = got_names;
    else if (got_names)
        sysmem_freeptr(got_names);
    if (kinds)
        *kinds = got_kinds;
    else if (got_kinds)
        sysmem_freeptr(got_kinds);
    if (history)
        *history = got_history;
    else if (got_history)
        object_free(got_history);
}

}

void jnewobj_completion_collect(t_dictionary *found, const char *text, long mode, long naliases, t_symbol **aliases,
                                long *count, t_symbol ***names, t_symbol ***kinds)
{
    candidates out;
    collect_records(found, text, mode, out);
    collect_aliases(mode, naliases, aliases, out);
    out.give(count, names, kinds);
}
