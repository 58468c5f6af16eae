// The file database started as the application starts it, for tests that
// link the application library: the calls of the start-up in order, then a
// wait (serving the main thread's low-priority queue) until the index is
// ready. Rows are read back through SQLite itself.
#pragma once

#include "app/interfaces/interfaces.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "platform/sqlite/sqlite_engine.h"
#include "support/patcher_fixture.h"
#include "support/wait_until.h"
#include "zov/symbol.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace zov_test {

inline bool zovdb_ready()
{
    return gensym("###ZOV_DB_READY###")->s_thing != nullptr;
}

// Waits for a condition while serving the main thread's queue.
inline bool zovdb_wait(const std::function<bool()> &condition, int timeout_ms = 20000)
{
    return wait_until(
        [&] {
            pump_low_priority_queue();
            return condition();
        },
        timeout_ms, 2);
}

// The start-up's calls, with the file-database table already set.
inline void zovdb_start_calls()
{
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    zovdb_startup();
    zovdb_new();
    zovdb_update_setready(1);
}

inline bool zovdb_start_database()
{
    zovdb_start_calls();
    return zovdb_wait([] { return zovdb_ready() && !zovdb_update_running(); });
}

inline bool zovdb_start()
{
    register_zovcore_interface();
    return zovdb_start_database();
}

// Every row of a statement, its fields joined by "|" ("<null>" for null).
inline std::vector<std::string> sqlite_rows(const std::string &file, const std::string &sql)
{
    std::vector<std::string> out;
    sqlite3 *conn = nullptr;
    if (sqlite3_open_v2(file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(conn, 5000);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    if (i)
                        row += "|";
                    const unsigned char *t = sqlite3_column_text(st, i);
                    row += t ? reinterpret_cast<const char *>(t) : "<null>";
                }
                out.push_back(row);
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    return out;
}

}
