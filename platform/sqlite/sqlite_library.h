// libsqlite3, opened when the first database handle is made: a program that
// never indexes loads nothing more at start-up. Null when it cannot be
// opened; no handle can then be made.
#pragma once

#include <sqlite3.h>

struct sqlite_calls {
    decltype(&::sqlite3_open_v2) open_v2;
    decltype(&::sqlite3_close_v2) close_v2;
    decltype(&::sqlite3_prepare_v2) prepare_v2;
    decltype(&::sqlite3_step) step;
    decltype(&::sqlite3_finalize) finalize;
    decltype(&::sqlite3_column_count) column_count;
    decltype(&::sqlite3_column_name) column_name;
    decltype(&::sqlite3_column_text) column_text;
    decltype(&::sqlite3_column_type) column_type;
    decltype(&::sqlite3_bind_text) bind_text;
    decltype(&::sqlite3_bind_parameter_count) bind_parameter_count;
    decltype(&::sqlite3_errmsg) errmsg;
    decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
    decltype(&::sqlite3_total_changes) total_changes;
    decltype(&::sqlite3_busy_timeout) busy_timeout;
    decltype(&::sqlite3_backup_init) backup_init;
    decltype(&::sqlite3_backup_step) backup_step;
    decltype(&::sqlite3_backup_finish) backup_finish;
    decltype(&::sqlite3_get_autocommit) get_autocommit;
    decltype(&::sqlite3_expanded_sql) expanded_sql;
    decltype(&::sqlite3_free) free;
};

const sqlite_calls *sqlite_library(void);
