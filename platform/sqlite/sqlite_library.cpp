/*
 * Loads SQLite at run time with dlopen and dlsym, and hands its entry points out as one table of
 * typed function pointers. The first call of sqlite_library() runs open_library(), which fills the
 * table through bind(); later calls return the same answer, a failure included.
 */
#include "platform/sqlite/sqlite_library.h"

#include <dlfcn.h>

namespace {

// F is deduced from the table's member, so the untyped address from dlsym takes the signature that
// sqlite3.h declares.
template <typename F>
bool bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

const sqlite_calls *open_library()
{
    void *library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    // Static, because the pointer returned below outlives this call.
    static sqlite_calls c{};
    // The chain stops at the first name not found. The table is handed out complete or not at all,
    // so a caller tests one pointer for null, not each entry.
    const bool all = bind(library, c.open_v2, "sqlite3_open_v2") && bind(library, c.close_v2, "sqlite3_close_v2") &&
                     bind(library, c.prepare_v2, "sqlite3_prepare_v2") && bind(library, c.step, "sqlite3_step") &&
                     bind(library, c.finalize, "sqlite3_finalize") &&
                     bind(library, c.column_count, "sqlite3_column_count") &&
                     bind(library, c.column_name, "sqlite3_column_name") &&
                     bind(library, c.column_text, "sqlite3_column_text") &&
                     bind(library, c.column_type, "sqlite3_column_type") &&
                     bind(library, c.bind_text, "sqlite3_bind_text") &&
                     bind(library, c.bind_parameter_count, "sqlite3_bind_parameter_count") &&
                     bind(library, c.errmsg, "sqlite3_errmsg") &&
                     bind(library, c.last_insert_rowid, "sqlite3_last_insert_rowid") &&
                     bind(library, c.total_changes, "sqlite3_total_changes") &&
                     bind(library, c.busy_timeout, "sqlite3_busy_timeout") &&
                     bind(library, c.backup_init, "sqlite3_backup_init") &&
                     bind(library, c.backup_step, "sqlite3_backup_step") &&
                     bind(library, c.backup_finish, "sqlite3_backup_finish") &&
                     bind(library, c.get_autocommit, "sqlite3_get_autocommit") &&
                     bind(library, c.expanded_sql, "sqlite3_expanded_sql") && bind(library, c.free, "sqlite3_free");
    return all ? &c : nullptr;
}

} // namespace

// Opened once, by the first handle, and kept.
const sqlite_calls *sqlite_library(void)
{
    // Initialising a local static is thread-safe: when several threads make the first call, one
    // opens the library and the others wait.
    static const sqlite_calls *const calls = open_library();
    return calls;
}
