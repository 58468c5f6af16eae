// The file-database table. The database exists in its least form: it finds
// the snapshot files of the snapshot folder and keeps the files added to it
// in memory; every other slot gives the kernel's built-in answer.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "database/snapshot_search.h"
#include "database/zovdb_files.h"

namespace {

interface_zovdb *builtin()
{
    return zovdb_builtin_interface();
}

class zovapp_zovdb final : public interface_zovdb {
public:
    long zovdb_addfile(const char *pathname, t_atom_long *id) override { return zovdb_files_add(pathname, id); }
    void *zovdb_addfolder(short path) override { return builtin()->zovdb_addfolder(path); }
    void zovdb_enablenotifications(long on) override { builtin()->zovdb_enablenotifications(on); }
    char *zovdb_pathname_conform(const char *pathname, char *out) override
    {
        return builtin()->zovdb_pathname_conform(pathname, out);
    }
    // Removing answers 0 as before: search-path files count as removed
    // whether or not they were entered.
    long zovdb_removefile(const char *pathname) override
    {
        zovdb_files_remove(pathname);
        return 0;
    }
    void zovdb_removefolder(short path) override { builtin()->zovdb_removefolder(path); }
    void zovdb_transaction_start() override { builtin()->zovdb_transaction_start(); }
    void zovdb_transaction_end() override { builtin()->zovdb_transaction_end(); }
    void zovdb_update_setready(long ready) override { builtin()->zovdb_update_setready(ready); }
    long zovdb_user_singleton_import(atomarray *paths) override { return builtin()->zovdb_user_singleton_import(paths); }
    void zovdb_user_singleton_add(const char *pathname) override { builtin()->zovdb_user_singleton_add(pathname); }
    void zovdb_user_singleton_remove(const char *pathname) override { builtin()->zovdb_user_singleton_remove(pathname); }
    bool zovdb_user_singleton_exists(const char *pathname) override
    {
        return builtin()->zovdb_user_singleton_exists(pathname);
    }
    atomarray *zovdb_user_singleton_getall() override { return builtin()->zovdb_user_singleton_getall(); }
    t_object *zovdb_getlistener() override { return builtin()->zovdb_getlistener(); }
    long zovdb_search(dictionary *query, dictionary *result) override { return snapshotdb_search(query, result); }
};

zovapp_zovdb s_table;

}

interface_zovdb *zovapp_zovdb_table()
{
    return &s_table;
}
