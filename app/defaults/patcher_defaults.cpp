// Patcher-scoped defaults: key -> patcher -> a private copy of an atom list.
#include "zov/patcher_defaults.h"

#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

using values_by_patcher = std::unordered_map<t_object *, std::vector<t_atom>>;

// The lock guards the whole nested map. Keys are compared by symbol address, so equal names match
// only as the same symbol.
struct defaults_table {
    std::mutex lock;
    std::unordered_map<t_symbol *, values_by_patcher> keys;
};

defaults_table &table()
{
    static defaults_table t;
    return t;
}

// A marker used only as a map key and in comparisons; it is never dereferenced.
t_object *all_patchers()
{
    return reinterpret_cast<t_object *>(-1);
}

} // namespace

extern "C" {

long patcher_setdefault(t_object *patcher, t_symbol *key, long argc, t_atom *argv)
{
    // The copy is made before the lock is taken. An argc of 0 or a null argv stores an empty list,
    // which still counts as a default: reading it succeeds with a count of 0.
    std::vector<t_atom> copy;
    if (argc > 0 && argv)
        copy.assign(argv, argv + argc);
    defaults_table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    t.keys[key][patcher] = std::move(copy);
    return 0;
}

long patcher_getdefault(t_object *patcher, t_symbol *key, long *argc, t_atom *argv)
{
    defaults_table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto k = t.keys.find(key);
    if (k == t.keys.end())
        return -1;
    const std::vector<t_atom> *found = nullptr;
    // The nearest patcher wins. With a value on the outer patcher only, a query for the inner one
    // misses, moves to its parent and finds it there. The marker for all patchers skips the climb.
    for (t_object *p = patcher; p && p != all_patchers() && !found;) {
        if (auto v = k->second.find(p); v != k->second.end())
            found = &v->second;
        else
            p = object_attr_getobj(p, gensym("parentpatcher"));
    }
    if (!found) {
        auto v = k->second.find(all_patchers());
        if (v == k->second.end())
            return -1;
        found = &v->second;
    }
    if (argc)
        *argc = static_cast<long>(found->size());
    // The caller's array must have room for the whole list; a call with a null argv gives just the
    // count.
    if (argv)
        std::copy(found->begin(), found->end(), argv);
    return 0;
}

// Removes only the entry of this very patcher; one inherited from a parent gives -1 and stays.
long patcher_removedefault(t_object *patcher, t_symbol *key)
{
    defaults_table &t = table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto k = t.keys.find(key);
    if (k == t.keys.end() || k->second.erase(patcher) == 0)
        return -1;
    return 0;
}

}
