/*
 * Keeps two maps over a hub's record list in step: each record with the name it is filed under,
 * and each name with its records in list order. The single-record changes take the lock and refile
 * through place and unplace, which do not lock themselves and so must be called with it held. A
 * record's long name can change before the listing hears of it, so removal goes by the filed name
 * and not by the record's present one.
 */
#include "parameters/hub/param_hub_listing.h"

#include "parameters/hub/param_hub.h"

#include <algorithm>

void param_hub_listing::rebuild(t_linklist *records)
{
    std::vector<t_param_object *> listed = param_hub_records(records);
    std::lock_guard<zov_containers::light_mutex> hold(lock_);
    names_.clear();
    by_name_.clear();
    // A record listed twice is filed once, at its first position.
    for (t_param_object *r : listed)
        if (names_.emplace(r, r->parameter_longname).second)
            by_name_[r->parameter_longname].push_back(r);
}

void param_hub_listing::place(t_param_object *r, t_linklist *records)
{
    names_[r] = r->parameter_longname;
    std::vector<t_param_object *> &same = by_name_[r->parameter_longname];
    if (same.empty()) {
        same.push_back(r);
        return;
    }
    // Records sharing a name are few: their places in the list decide.
    t_atom_long at = linklist_objptr2index(records, r);
    // With list places 1 and 5 already filed, a record at 3 goes in before 5; with no later one it
    // goes last.
    auto before = std::find_if(same.begin(), same.end(), [&](t_param_object *o) {
        return linklist_objptr2index(records, o) > at;
    });
    same.insert(before, r);
}

void param_hub_listing::unplace(const t_param_object *r, t_symbol *name)
{
    auto found = by_name_.find(name);
    if (found == by_name_.end())
        return;
    std::vector<t_param_object *> &same = found->second;
    same.erase(std::remove(same.begin(), same.end(), r), same.end());
    if (same.empty())
        by_name_.erase(found);
}

void param_hub_listing::add(t_param_object *r, t_linklist *records)
{
    std::lock_guard<zov_containers::light_mutex> hold(lock_);
    auto kept = names_.find(r);
    if (kept != names_.end()) {
        unplace(r, kept->second);
        names_.erase(kept);
    }
    place(r, records);
}

// r is used as a key and never read. Its filed name has to be used before the entry holding it is
// erased.
void param_hub_listing::remove(const t_param_object *r)
{
    std::lock_guard<zov_containers::light_mutex> hold(lock_);
    auto kept = names_.find(r);
    if (kept == names_.end())
        return;
    unplace(r, kept->second);
    names_.erase(kept);
}

void param_hub_listing::replace(const t_param_object *old, t_param_object *now, t_linklist *records)
{
    std::lock_guard<zov_containers::light_mutex> hold(lock_);
    auto kept = names_.find(old);
    if (kept == names_.end())
        return;
    t_symbol *name = kept->second;
    names_.erase(kept);
    std::vector<t_param_object *> &same = by_name_[name];
    auto slot = std::find(same.begin(), same.end(), old);
    if (name == now->parameter_longname && slot != same.end()) {
        *slot = now;
        names_[now] = name;
        return;
    }
    // Under another name: it leaves the old one's group and joins its own.
    unplace(old, name);
    place(now, records);
}

void param_hub_listing::rename(t_param_object *r, t_linklist *records)
{
    std::lock_guard<zov_containers::light_mutex> hold(lock_);
    auto kept = names_.find(r);
    if (kept == names_.end() || kept->second == r->parameter_longname)
        return;
    unplace(r, kept->second);
    // place overwrites the filed name, so no entry needs erasing first.
    place(r, records);
}
