/*
 * Ranks the names a query found for a typed word, and loads the favoured and losing names from a
 * file. The ranking splits the names by how they match, pulls those with a time in the history out
 * of each group, claims one name for the top by a fixed precedence and then appends what is left.
 * The two getters share one pair of sets, filled at the first successful read and kept from then
 * on, so the pointers they return stay valid.
 */
#include "ui/textfield/autocompletion_ranking.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

bool starts_with(const char *name, const char *word, size_t n)
{
    return std::strncmp(name, word, n) == 0;
}

bool starts_with_ignoring_case(const char *name, const char *word, size_t n)
{
    return strncasecmp(name, word, n) == 0;
}

struct dated {
    t_symbol *name;
    t_atom_long time;
};

// The names of the group that are in the table leave it, latest first.
std::vector<dated> take_recent(autocompletion_names &group, t_hashtab *history)
{
    // Names without a time keep their relative order in the group. With a null history the group
    // is left whole and nothing counts as recent.
    std::vector<dated> recent;
    if (!history)
        return recent;
    autocompletion_names rest;
    for (t_symbol *name : group) {
        t_atom_long time = 0;
        if (hashtab_lookuplong(history, name, &time) == 0)
            recent.push_back({name, time});
        else
            rest.push_back(name);
    }
    group.swap(rest);
    std::stable_sort(recent.begin(), recent.end(), [](const dated &a, const dated &b) { return a.time > b.time; });
    return recent;
}

struct winner_sets {
    std::unordered_set<t_symbol *> winners, losers;
};

std::unique_ptr<winner_sets> s_sets;

}

autocompletion_names autocompletion_rank(const char *word, const autocompletion_names &names, t_hashtab *history,
                                         const std::unordered_set<t_symbol *> *favoured)
{
    // A null word counts as the empty one: n is then 0, so each non-empty name lands in same.
    const char *w = word ? word : "";
    const size_t n = std::strlen(w);
    t_symbol *exact = nullptr;
    autocompletion_names same, other, rest;
    for (t_symbol *name : names) {
        if (!name)
            continue;
        // Only the first exact match is held apart; a second equal name passes the prefix test and
        // goes to same. The case-sensitive test must come before the caseless one, which would
        // take its names as well.
        if (!exact && std::strcmp(name->s_name, w) == 0)
            exact = name;
        else if (starts_with(name->s_name, w, n))
            same.push_back(name);
        else if (starts_with_ignoring_case(name->s_name, w, n))
            other.push_back(name);
        else
            rest.push_back(name);
    }
    // The recent names of the first two groups, in that order, then sorted by time.
    std::vector<dated> recent = take_recent(same, history);
    std::vector<dated> recentOther = take_recent(other, history);
    recent.insert(recent.end(), recentOther.begin(), recentOther.end());
    // Both lists are sorted already, but joined they need one order by time; the stable sort lets
    // names in the typed case win ties.
    std::stable_sort(recent.begin(), recent.end(), [](const dated &a, const dated &b) { return a.time > b.time; });
    std::vector<dated> recentRest = take_recent(rest, history);

    auto is_favoured = [&](t_symbol *s) { return favoured && favoured->count(s) != 0; };
    auto take_first_favoured = [&](autocompletion_names &group) -> t_symbol * {
        auto it = std::find_if(group.begin(), group.end(), is_favoured);
        if (it == group.end())
            return nullptr;
        t_symbol *s = *it;
        group.erase(it);
        return s;
    };
    auto take_front = [](auto &group) -> t_symbol * {
        if (group.empty())
            return nullptr;
        t_symbol *s;
        if constexpr (std::is_same_v<std::decay_t<decltype(group)>, std::vector<dated>>)
            s = group.front().name;
        else
            s = group.front();
        group.erase(group.begin());
        return s;
    };
    // Names in rest wait behind every prefix match for the first place, even if used lately. For
    // "cy" with cycle~, Cyclone, bicycle and cyclops, where just bicycle has a time, the output is
    // cycle~, bicycle, cyclops, Cyclone. Were cyclops favoured, it would come first and cycle~
    // third.
    t_symbol *first = exact;
    if (!first)
        first = take_front(recent);
    if (!first)
        first = take_first_favoured(same);
    if (!first)
        first = take_front(same);
    if (!first)
        first = take_front(other);
    if (!first)
        first = take_front(recentRest);
    if (!first)
        first = take_first_favoured(rest);
    if (!first)
        first = take_front(rest);

    autocompletion_names out;
    out.reserve(names.size());
    if (first)
        out.push_back(first);
    for (const dated &d : recent)
        out.push_back(d.name);
    for (const dated &d : recentRest)
        out.push_back(d.name);
    out.insert(out.end(), same.begin(), same.end());
    out.insert(out.end(), other.begin(), other.end());
    out.insert(out.end(), rest.begin(), rest.end());
    // Each non-null name ends up in exactly one list, so a shortfall counts the null entries
    // skipped above.
    if (out.size() < names.size())
        cpost("we lost %d entries along the way\n", static_cast<int>(names.size() - out.size()));
    return out;
}

// Adds to the sets without clearing them, so the names of several entries merge and duplicates
// collapse. A null file or a failed key listing leaves both sets as they were.
void autocompletion_read_winners(t_dictionary *file, std::unordered_set<t_symbol *> &winners,
                                 std::unordered_set<t_symbol *> &losers)
{
    long count = 0;
    t_symbol **keys = nullptr;
    if (!file || dictionary_getkeys(file, &count, &keys) != 0)
        return;
    for (long i = 0; i < count; ++i) {
        t_dictionary *entry = nullptr;
        if (dictionary_getdictionary(file, keys[i], reinterpret_cast<t_object **>(&entry)) != 0 || !entry)
            continue;
        for (auto [key, set] : {std::pair{"winners", &winners}, std::pair{"losers", &losers}}) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(entry, gensym(key), &ac, &av) != 0)
                continue;
            for (long j = 0; j < ac; ++j)
                if (atom_gettype(av + j) == ATOM_SYMBOL)
                    set->insert(atom_getsym(av + j));
        }
    }
    if (keys)
        dictionary_freekeys(file, count, keys);
}

namespace {

// Tried again on the next popup while the folder or the file is missing.
void read_once()
{
    if (s_sets)
        return;
    short folder = 0;
    if (path_sysnameinpath("interfaces", &folder) || !folder)
        return;
    t_dictionary *file = nullptr;
    if (dictionary_read("winners.json", folder, &file) != 0 || !file)
        return;
    // Set only after the file was read, even if it lists no names, so a successful read is never
    // repeated.
    s_sets = std::make_unique<winner_sets>();
    autocompletion_read_winners(file, s_sets->winners, s_sets->losers);
    object_free(file);
}

}

const std::unordered_set<t_symbol *> *autocompletion_winners()
{
    read_once();
    return s_sets ? &s_sets->winners : nullptr;
}

const std::unordered_set<t_symbol *> *autocompletion_losers()
{
    read_once();
    return s_sets ? &s_sets->losers : nullptr;
}
