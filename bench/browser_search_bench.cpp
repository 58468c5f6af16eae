// A three-word search with a kind term over 20,000 rows of the file index
// answering 100 rows: unibrowser_search_dosearch against preparing,
// binding, stepping and copying the same statement with sqlite3 directly
// on the index file. Each side is its own callgrind dump:
//   valgrind --tool=callgrind --instr-atstart=no bench/browser_search_bench
// and their totals compare (the ratio holds at most 1.3).
#include "app/interfaces/interfaces.h"
#include "bench_timing.h"
#include "browsers/search/search_run.h"
#include "core/sched/timing/sched_poll.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "platform/sqlite/sqlite_engine.h"
#include "zov/browsersearch.h"
#include "zov/db.h"
#include "zov/dictionary.h"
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
constexpr const char *kSearch = "kind:audio drum loop";

// Rows answered by the latest run of either side. Both phases write it, so main copies the first
// figure before the second phase starts.
size_t s_answered = 0;

void serve_until_ready()
{
    // Both conditions have to clear: no update in progress and the symbol bound to something. The
    // two queues are drained by hand on each pass so that work posted to them can run while this
    // thread waits, and the short sleep keeps the loop from spinning.
    while (zovdb_update_running() || !gensym("###ZOV_DB_READY###")->s_thing) {
        sched_dequeue();
        sysqelem_dequeue();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void fill_index()
{
    // Names and kinds are set apart so that neither term alone gives the answer. Multiples of 100
    // are named "drum loop", 200 rows in all, and of those the multiples of 200 are audiofile: row
    // 200 matches, row 100 is a patcher. The odd rows are audiofile too, but named "other". That
    // leaves 100 matches.
    zovdb_query_direct(nullptr,
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO _things (_filename, _name, _kind, _desc, _status, _tags, _path) SELECT CASE WHEN "
                       "i % 100 = 0 THEN 'drum loop ' || i || '.wav' ELSE 'other ' || i || '.wav' END, 'thing ' || i, "
                       "CASE WHEN i % 200 = 0 OR i % 2 = 1 THEN 'audiofile' ELSE 'patcher' END, "
                       "'a description of thing ' || i, '', 'tag', '/u/audio' FROM n");
    // The direct side reads through a connection of its own, which sees just committed rows, so
    // the inserts must be flushed before it opens.
    zovdb_transaction_flush();
}

// The statement the search runs, made as the search makes it.
t_unibrowser_queryinfo statement_of(const char *text)
{
    t_unibrowser_queryinfo info;
    t_dictionary *scratch = dictionary_new();
    linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text);
    t_string *display = string_new("");
    unibrowser_search_optimize(tokens, display, scratch, nullptr);
    info.prefix = "SELECT DISTINCT _filename, _kind, _type, _typedesc, _added, _created, _modified, _tags, _path, "
                  "_name, _desc, _package, _icon, _meta FROM _things WHERE ";
    unibrowser_search_addprojectstatus(info);
    info.prefix += " AND ";
    info.tokens = tokens;
    unibrowser_search_parse(&info, nullptr);
    // The returned structure outlives the token list, which is freed below, so the borrowed
    // pointer is cleared first. The parsed text and parameters stay in info.
    info.tokens = nullptr;
    object_free(display);
    object_free(tokens);
    object_free(scratch);
    return info;
}

// Kept out of line so that callgrind charges the work to a function of its own. Freeing each
// result is part of the measured cost, as the direct side also destroys its rows in every run.
__attribute__((noinline)) void run_search()
{
    for (int i = 0; i < kRuns; ++i) {
        t_dictionary *result = dictionary_new();
        unibrowser_search_dosearch(kSearch, result);
        long n = 0;
        t_atom *av = nullptr;
        dictionary_getatoms(result, gensym("sqlresult"), &n, &av);
        s_answered = static_cast<size_t>(n);
        object_free(result);
    }
}

__attribute__((noinline)) void run_direct(sqlite3 *db, const t_unibrowser_queryinfo &info)
{
    // The text is built once, ahead of the loop; preparing, binding and finalizing are repeated in
    // every run.
    const std::string sql = info.querystring();
    for (int i = 0; i < kRuns; ++i) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return;
        // SQLite numbers its parameters from 1, hence v + 1 for the vector's index v.
        for (size_t v = 0; v < info.parameters.size(); ++v)
            sqlite3_bind_text(st, static_cast<int>(v + 1), info.parameters[v].c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::vector<std::pair<std::string, std::string>>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::pair<std::string, std::string>> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // A NULL column gives a null pointer, which std::string can't be built from, so it
                // becomes empty text. The pointer holds just until the next step, so the text is
                // copied here.
                const unsigned char *t = sqlite3_column_text(st, c);
                row.emplace_back(sqlite3_column_name(st, c), t ? reinterpret_cast<const char *>(t) : "");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        s_answered = rows.size();
    }
}

// Zeroing first and stopping before the dump confines each dump to fn alone, leaving setup and the
// other phase out. Outside valgrind the macros have no effect and the returned milliseconds are
// still usable.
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
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/browser-search-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    // Set before any initialisation, so that paths derived from these variables fall inside the
    // temporary directory.
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
    zov_core_init(0x01);
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    zovdb_startup();
    zovdb_new();
    zovdb_update_setready(1);
    serve_until_ready();
    unibrowser_search_initclass();
    fill_index();

    const double searched = phase("browser_search", run_search);
    const size_t by_search = s_answered;
    // Built between the phases, so neither dump includes its cost.
    const t_unibrowser_queryinfo info = statement_of(kSearch);
    const std::string native = zovdb_getfilepath();
    sqlite3 *db = nullptr;
    // Drops whatever stands before the first slash that follows a colon: "vol:/tmp/x" becomes
    // "/tmp/x". Without ":/" the find gives npos, npos + 1 wraps to 0 and the whole path is kept.
    sqlite3_open_v2(native.substr(native.find(":/") + 1).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const double direct = phase("sqlite_direct", [&] { run_direct(db, info); });
    sqlite3_close(db);
    std::printf("%d searches answering %zu rows: %.2f ms; sqlite3 directly (%zu rows) %.2f ms (%.2fx)\n", kRuns,
                by_search, searched, s_answered, direct, searched / direct);
    zovdb_free();
    // The error_code form reports a failed removal without throwing, so cleanup can't end the run
    // with an exception.
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
