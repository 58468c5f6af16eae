// The file-database table: the index's own calls. The search is the
// index's where it runs, else the snapshot files of the snapshot folder.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_crawl.h"
#include "database/index/zovdb_things.h"
#include "database/index/zovdb_user.h"
#include "database/snapshot_search.h"

namespace {

// The class has no state of its own: the entries forward to global functions, nearly all of the
// same name. The :: keeps such an entry from calling itself, since the member hides the global
// function inside the class.
class zovapp_zovdb final : public interface_zovdb {
public:
    long zovdb_addfile(const char *pathname, t_atom_long *id) override { return ::zovdb_addfile(pathname, id); }
    void *zovdb_addfolder(short path) override { return ::zovdb_addfolder(path); }
    void zovdb_enablenotifications(long on) override { ::zovdb_enablenotifications(on); }
    char *zovdb_pathname_conform(const char *pathname, char *out) override
    {
        return ::zovdb_pathname_conform(pathname, out);
    }
    long zovdb_removefile(const char *pathname) override { return ::zovdb_removefile(pathname); }
    void zovdb_removefolder(short path) override { ::zovdb_removefolder(path); }
    void zovdb_transaction_start() override { ::zovdb_transaction_start(); }
    void zovdb_transaction_end() override { ::zovdb_transaction_end(); }
    void zovdb_update_setready(long ready) override { ::zovdb_update_setready(ready); }
    long zovdb_user_singleton_import(atomarray *paths) override { return ::zovdb_user_singleton_import(paths); }
    void zovdb_user_singleton_add(const char *pathname) override { ::zovdb_user_singleton_add(pathname); }
    void zovdb_user_singleton_remove(const char *pathname) override { ::zovdb_user_singleton_remove(pathname); }
    bool zovdb_user_singleton_exists(const char *pathname) override
    {
        // The index answers with a number, and the comparison turns whatever is not zero into
        // true.
        return ::zovdb_user_singleton_exists(pathname) != 0;
    }
    atomarray *zovdb_user_singleton_getall() override { return ::zovdb_user_singleton_getall(); }
    t_object *zovdb_getlistener() override { return ::zovdb_getlistener(); }
    // The index answers where it runs; elsewhere the snapshot folder's files.
    long zovdb_search(dictionary *query, dictionary *result) override
    {
        // Mind the argument order: the index takes the result first, the snapshot search takes the
        // query first. Both are dictionary pointers, so the compiler would not notice a swap. The
        // gate is asked at each search, so the source can change from one search to the next.
        return zovdb_gate() ? ::zovdb_search(result, query) : snapshotdb_search(query, result);
    }
};

// One instance with static lifetime; zovapp_zovdb_table lends out its address and the caller does
// not own it.
zovapp_zovdb s_table;

}

interface_zovdb *zovapp_zovdb_table()
{
    return &s_table;
}
