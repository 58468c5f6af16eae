/*
 * Forwards each exported database call through the table current at that moment, so callers need
 * no direct tie to the database. The table pointer starts at the built-in table and
 * zovdb_set_interface never stores null, so the forwarders call without a check.
 */
#include "core/path/files/zovdb_interface.h"

#include <atomic>
#include <cstdio>

namespace {

long none_path(const char *) { return 0; }

// Entries are matched to members by position; neighbours share signatures, so a swapped pair would
// still compile.
const zovdb_interface s_builtin = {
    [](const char *, long) -> long { return 0; },
    [](const char *) -> long { return 1; }, // nothing is there to remove
    [](short) -> long { return 0; },
    [](short) -> long { return 0; },
    [](long) -> long { return 0; },
    [](const char *src, char *dst) { std::snprintf(dst, 2048, "%s", src); },
    [](long) -> long { return 0; },
    none_path,
    none_path,
    none_path,
    [](t_object *) -> long { return 0; },
    []() -> t_object * { return nullptr; },
    []() -> long { return 0; },
    []() -> long { return 0; },
};

std::atomic<const zovdb_interface *> s_table{&s_builtin};

const zovdb_interface *table()
{
    return s_table.load(std::memory_order_acquire);
}

} // namespace

extern "C" {

// Only the pointer is kept: the table must outlive its registration and fill every slot that gets
// called.
void zovdb_set_interface(const zovdb_interface *t)
{
    // Release pairs with the acquire in table(), so a thread that sees the new pointer also sees
    // the entries written before it.
    s_table.store(t ? t : &s_builtin, std::memory_order_release);
}

long interface_zovdb_addfile(const char *p, long flags) { return table()->addfile(p, flags); }
long interface_zovdb_removefile(const char *p) { return table()->removefile(p); }
long interface_zovdb_addfolder(short path) { return table()->addfolder(path); }
long interface_zovdb_removefolder(short path) { return table()->removefolder(path); }
long interface_zovdb_enablenotifications(long on) { return table()->enablenotifications(on); }
// Under the built-in table dst needs 2048 bytes; a 3000-byte src is cut to 2047 plus the
// terminator.
void interface_zovdb_pathname_conform(const char *src, char *dst) { table()->pathname_conform(src, dst); }
long interface_zovdb_update_setready(long ready) { return table()->update_setready(ready); }
long interface_zovdb_user_singleton_add(const char *p) { return table()->user_singleton_add(p); }
long interface_zovdb_user_singleton_remove(const char *p) { return table()->user_singleton_remove(p); }
long interface_zovdb_user_singleton_exists(const char *p) { return table()->user_singleton_exists(p); }
long interface_zovdb_user_singleton_import(t_object *paths) { return table()->user_singleton_import(paths); }
t_object *interface_zovdb_user_singleton_getall(void) { return table()->user_singleton_getall(); }
long interface_zovdb_transaction_start(void) { return table()->transaction_start(); }
long interface_zovdb_transaction_end(void) { return table()->transaction_end(); }

}
