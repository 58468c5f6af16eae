/*
 * Holds the current file-database table and forwards the exported C functions to it. A forwarding
 * function asks table() for the table at the moment of its call, so a newly registered table takes
 * effect at the next call and nothing here keeps an old pointer. The built-in object is current
 * from the start and its answers need no setup. Results pass back to the caller unchanged.
 */
#include "core/object/interfaces/zovdb_interface.h"

#include "core/object/interfaces/interface_table.h"
#include "zov/path.h"

#include <cstdio>

namespace {

// Without the database nothing is recorded or found.
class zovdb_builtin final : public interface_zovdb {
public:
    // Answers 0, the value for an added file, but never writes the id: a caller that reads it must
    // give it a value first.
    long zovdb_addfile(const char *, t_atom_long *) override { return 0; }
    void *zovdb_addfolder(short) override { return nullptr; }
    void zovdb_enablenotifications(long) override {}
    char *zovdb_pathname_conform(const char *pathname, char *out) override
    {
        // The copy ends at MAX_PATH_CHARS bytes with its terminator, so out must have that much
        // room. A null pathname gives an empty string; a null out writes nothing and is answered
        // as null.
        if (out)
            std::snprintf(out, MAX_PATH_CHARS, "%s", pathname ? pathname : "");
        return out;
    }
    long zovdb_removefile(const char *) override { return 1; } // nothing is there to remove
    void zovdb_removefolder(short) override {}
    void zovdb_transaction_start() override {}
    void zovdb_transaction_end() override {}
    void zovdb_update_setready(long) override {}
    long zovdb_user_singleton_import(atomarray *) override { return 0; }
    void zovdb_user_singleton_add(const char *) override {}
    void zovdb_user_singleton_remove(const char *) override {}
    bool zovdb_user_singleton_exists(const char *) override { return false; }
    atomarray *zovdb_user_singleton_getall() override { return nullptr; }
    t_object *zovdb_getlistener() override { return nullptr; }
    // The result dictionary stays as the caller passed it, so the -1 has to be checked before
    // reading it.
    long zovdb_search(dictionary *, dictionary *) override { return -1; }
};

zovdb_builtin s_builtin;
interface_table<interface_zovdb> s_table{&s_builtin};

interface_zovdb *table()
{
    return s_table.get();
}

}

extern "C" {

void set_zovdb_interface(interface_zovdb *t) { s_table.set(t); }
interface_zovdb *get_zovdb_interface(void) { return table(); }
// Gives the built-in object even while another table is registered, so that table can hand an
// operation on without calling itself.
interface_zovdb *zovdb_builtin_interface(void) { return s_table.builtin(); }

long interface_zovdb_addfile(const char *pathname, t_atom_long *id) { return table()->zovdb_addfile(pathname, id); }
void *interface_zovdb_addfolder(short path) { return table()->zovdb_addfolder(path); }
void interface_zovdb_enablenotifications(long on) { table()->zovdb_enablenotifications(on); }
char *interface_zovdb_pathname_conform(const char *pathname, char *out)
{
    return table()->zovdb_pathname_conform(pathname, out);
}
long interface_zovdb_removefile(const char *pathname) { return table()->zovdb_removefile(pathname); }
void interface_zovdb_removefolder(short path) { table()->zovdb_removefolder(path); }
void interface_zovdb_transaction_start(void) { table()->zovdb_transaction_start(); }
void interface_zovdb_transaction_end(void) { table()->zovdb_transaction_end(); }
void interface_zovdb_update_setready(long ready) { table()->zovdb_update_setready(ready); }
long interface_zovdb_user_singleton_import(atomarray *paths) { return table()->zovdb_user_singleton_import(paths); }
void interface_zovdb_user_singleton_add(const char *pathname) { table()->zovdb_user_singleton_add(pathname); }
void interface_zovdb_user_singleton_remove(const char *pathname) { table()->zovdb_user_singleton_remove(pathname); }
bool interface_zovdb_user_singleton_exists(const char *pathname)
{
    return table()->zovdb_user_singleton_exists(pathname);
}
atomarray *interface_zovdb_user_singleton_getall(void) { return table()->zovdb_user_singleton_getall(); }
t_object *interface_zovdb_getlistener(void) { return table()->zovdb_getlistener(); }
long interface_zovdb_search(dictionary *query, dictionary *result) { return table()->zovdb_search(query, result); }

}
