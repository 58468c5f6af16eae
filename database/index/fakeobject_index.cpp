#include "database/index/fakeobject_index.h"

#include "database/index/zovdb.h"
#include "ui/newobj/substitute.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

t_fakeobject record_of(t_symbol *name, const char *package, const char *tags)
{
    t_fakeobject r{};
    std::snprintf(r.name, sizeof r.name, "%s", name ? name->s_name : "");
    std::snprintf(r.package, sizeof r.package, "%s", package ? package : "");
    std::snprintf(r.tags, sizeof r.tags, "%s", tags ? tags : "");
    return r;
}

} // namespace

extern "C" {

void fakeobject_query(const t_fakeobject *record)
{
    if (!zovdb_gate() || !record || !zovdb_flags().zovdb_canwrite)
        return;
    const char *name[] = {record->name};
    t_db_result *found = nullptr;
    zovdb_query_bound_nofb(&found, "SELECT _id FROM _things WHERE _name = ? AND _kind = 'fakeobject'", 1, name);
    const char *first = db_result_numrecords(found) > 0 ? db_result_string(found, 0, 0) : nullptr;
    const std::string id = first ? first : "";
    if (found)
        object_free(found);
    // A row the configuration pass marked "stub" becomes current again.
    if (!id.empty() && std::strtoll(id.c_str(), nullptr, 10) != 0) {
        const char *which[] = {id.c_str()};
        zovdb_query_bound_nofb(nullptr, "UPDATE _things SET _status = '' WHERE _id = ?", 1, which);
        return;
    }
    const char *row[] = {record->name, record->name, record->tags, record->package};
    if (zovdb_query_bound_nofb(nullptr,
                               "INSERT OR REPLACE INTO _things (_name, _filename, _kind, _typedesc, _status, _meta, "
                               "_tags, _package) VALUES (?, ?, 'fakeobject', 'Object', '', '', ?, ?)",
                               4, row) != 0)
        return;
    zovdb_query_bound_nofb(nullptr,
                           "INSERT OR REPLACE INTO _search (docid, _name, _kind) SELECT _id, _name, _kind FROM "
                           "_things WHERE _name = ? AND _kind = 'fakeobject'",
                           1, name);
}

void fakeobject_zovdb_add(void)
{
    if (!zovdb_gate())
        return;
    bool any = false;
    fakeobject_foreach([](t_symbol *, const char *, const char *, void *arg) { *static_cast<bool *>(arg) = true; },
                       &any);
    if (!any)
        return;
    zovdb_transaction_start();
    fakeobject_foreach(
        [](t_symbol *name, const char *package, const char *tags, void *) {
            const t_fakeobject r = record_of(name, package, tags);
            fakeobject_query(&r);
        },
        nullptr);
    zovdb_transaction_end();
}

void fakeobject_index_enter(t_symbol *name, const char *package, const char *tags)
{
    if (!zovdb_gate() || !name || !zovdb_getready())
        return;
    const t_fakeobject r = record_of(name, package, tags);
    fakeobject_query(&r);
}

}
