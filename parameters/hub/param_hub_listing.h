// The records of one gathered list, asked by identity or by long name in
// constant time. Each name keeps its records in the list's order, so the
// first one a name lookup answers is the first the list holds. The hub
// changes it on the main thread wherever it changes the list; a lookup from
// another thread meets the change under the same light lock the list takes.
#pragma once

#include "core/containers/light_mutex.h"
#include "parameters/record/param_object.h"
#include "zov/linklist.h"
#include "zov/symbol.h"

#include <mutex>
#include <unordered_map>
#include <vector>

class param_hub_listing {
public:
    bool has(const t_param_object *r) const
    {
        std::lock_guard<zov_containers::light_mutex> hold(lock_);
        return names_.count(r) != 0;
    }
    // The list was made or reordered.
    void rebuild(t_linklist *records);
    // r is in records now, anywhere.
    void add(t_param_object *r, t_linklist *records);
    void remove(const t_param_object *r);
    // now took old's place in records (now was not listed).
    void replace(const t_param_object *old, t_param_object *now, t_linklist *records);
    // r's long name may differ from the one it is kept under.
    void rename(t_param_object *r, t_linklist *records);

    // The first listed record of that long name that passes the test.
    template <typename Test>
    t_param_object *first(t_symbol *name, Test test) const
    {
        std::lock_guard<zov_containers::light_mutex> hold(lock_);
        auto found = by_name_.find(name);
        if (found == by_name_.end())
            return nullptr;
        for (t_param_object *r : found->second)
            if (r->parameter_longname == name && test(r))
                return r;
        return nullptr;
    }

private:
    void place(t_param_object *r, t_linklist *records);
    void unplace(const t_param_object *r, t_symbol *name);

    mutable zov_containers::light_mutex lock_;
    std::unordered_map<const t_param_object *, t_symbol *> names_; // what each is kept under
    std::unordered_map<t_symbol *, std::vector<t_param_object *>> by_name_;
};
