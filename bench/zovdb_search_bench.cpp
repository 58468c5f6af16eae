// A two-pattern search over 20,000 rows of the file index answering 200
// (no box class matches): zovdb_search_or against preparing, binding,
// stepping and copying the same SELECT with sqlite3 directly on the index
// file. Each side is its own callgrind dump:
//   valgrind --tool=callgrind --instr-atstart=no bench/zovdb_search_bench
// and their totals compare (the ratio holds at most 1.5).
#include "app/interfaces/interfaces.h"
#include "bench_timing.h"
#include "core/sched/timing/sched_poll.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "database/zovdb_search.h"
#include "platform/sqlite/sqlite_engine.h"
#include "zov/db.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <sqlite3.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 50;
// Has to ask for the same columns and patterns as the dictionary query built in main, or the two
// sides would no longer do comparable work.
constexpr const char *kSelect =
    "SELECT _name, _desc FROM _things WHERE (_name LIKE ? ESCAPE '\\' AND _kind LIKE ? ESCAPE '\\')";

fs::path s_root;
// Both sides overwrite this with the row count of their latest run, so main copies the search's
// count before the direct phase starts.
size_t s_answered = 0;

// Serves the scheduler and the queue on this thread while it waits. It returns once no update is
// running and the ready symbol has an object bound to it; the short sleep leaves time to other
// threads.
void serve_until_ready()
{
    while (zovdb_update_running() || !gensym("###ZOV_DB_READY###")->s_thing) {
        sched_dequeue();
        sysqelem_dequeue();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Every hundredth row is named "bxmatch", giving 20000 / 100 = 200 answers. Those numbers are all
// even, so their kind is always "patcher" and the second pattern drops none of them: row 300 is
// "bxmatch300", a patcher, and row 301 is "other301", an object.
void fill_index()
{
    zovdb_query_direct(nullptr,
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO _things (_name, _kind, _desc, _status, _tags) SELECT CASE WHEN i % 100 = 0 THEN "
                       "'bxmatch' || i ELSE 'other' || i END, CASE WHEN i % 2 = 0 THEN 'patcher' ELSE 'object' END, "
                       "'a description of thing ' || i, '', 'tag' FROM n");
    // Needed before main opens its own connection to the file: SQLite does not show one
    // connection's uncommitted rows to another.
    zovdb_transaction_flush();
}

// Kept out of line so that it stays a function of its own in the profile. Making and freeing the
// result dictionary is part of the measured work.
__attribute__((noinline)) void run_search(t_dictionary *query)
{
    for (int i = 0; i < kRuns; ++i) {
        t_dictionary *result = dictionary_new();
        zovdb_search_or(result, 1, &query);
        long n = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(result, gensym("results"), &n, &av);
        s_answered = static_cast<size_t>(n);
        object_free(result);
    }
}

__attribute__((noinline)) void run_direct(sqlite3 *db)
{
    // Preparing and finalising are repeated on each run, so the direct side does not gain from a
    // statement kept between runs.
    for (int i = 0; i < kRuns; ++i) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr) != SQLITE_OK)
            return;
        sqlite3_bind_text(st, 1, "bx%", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, "patcher", -1, SQLITE_TRANSIENT);
        std::vector<std::vector<std::pair<std::string, std::string>>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::pair<std::string, std::string>> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // A NULL column comes back as a null pointer and is stored as an empty string.
                const unsigned char *t = sqlite3_column_text(st, c);
                row.emplace_back(sqlite3_column_name(st, c), t ? reinterpret_cast<const char *>(t) : "");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        s_answered = rows.size();
    }
}

// Clears the counters, instruments fn alone and dumps the result under the given name. Outside
// Valgrind the macros do nothing, and the returned milliseconds are still valid.
template <typename F> double phase(const char *name, F fn)
{
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    const double s = bench_timing::seconds(fn);
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(name);
    return s * 1000.0;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/zovdb-search-bench-XXXXXX";
    s_root = mkdtemp(pattern);
    // The environment is set before anything is started, so start-up code that reads these
    // variables gets the temporary folder, which is removed at the end.
    setenv("HOME", s_root.c_str(), 1);
    setenv("XDG_DATA_HOME", (s_root / ".local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (s_root / "Documents").c_str(), 1);
    zov_core_init(0x01);
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    zovdb_startup();
    zovdb_new();
    zovdb_update_setready(1);
    serve_until_ready();
    fill_index();

    // The doubled percent sign is printf escaping; the pattern that arrives is "bx%".
    t_dictionary *query = dictionary_sprintf("@_name bx%% @_kind patcher @select _name _desc");
    const double searched = phase("zovdb_search", [&] { run_search(query); });
    const size_t by_search = s_answered;
    const std::string native = zovdb_getfilepath();
    sqlite3 *db = nullptr;
    // Cuts the volume name off the path: "Disk:/tmp/a" becomes "/tmp/a". Without a ":/" find
    // returns npos, adding 1 wraps to 0, and the whole string is used.
    sqlite3_open_v2(native.substr(native.find(":/") + 1).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const double direct = phase("sqlite_direct", [&] { run_direct(db); });
    sqlite3_close(db);
    std::printf("%d searches answering %zu rows: %.2f ms; sqlite3 directly (%zu rows) %.2f ms (%.2fx)\n", kRuns,
                by_search, searched, s_answered, direct, searched / direct);
    object_free(query);
    zovdb_free();
    std::error_code ec;
    fs::remove_all(s_root, ec);
    return 0;
}
