// The file database's crawl over 100 generated folders of 20 patchers: the
// initial build (a fresh index, every file inserted) and a second update
// over the unchanged tree (one look-up per folder, nothing walked). The
// engine hands every statement it runs on the index to a trace, which
// counts the second update's folder statements and is replayed through
// sqlite3_exec: the initial build's on a fresh file, the second update's on
// a copy of the index it ran on. Each phase is its own callgrind dump:
//   valgrind --tool=callgrind --instr-atstart=no bench/zovdb_crawl_bench
// and the phases' totals compare (the ratios hold at most 2.5 and 1.5).
#include "app/interfaces/interfaces.h"
#include "core/sched/timing/sched_poll.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "platform/sqlite/sqlite_engine.h"
#include "zov/db.h"
#include "zov/kernel.h"
#include "zov/path.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <sqlite3.h>
#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 100;
constexpr int kPatchers = 20;

fs::path s_root;

void make_tree()
{
    char pattern[] = "/tmp/zovdb-bench-XXXXXX";
    s_root = mkdtemp(pattern);
    setenv("HOME", s_root.c_str(), 1);
    setenv("XDG_DATA_HOME", (s_root / ".local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (s_root / "Documents").c_str(), 1);
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = s_root / "tree" / ("folder" + std::to_string(f));
        fs::create_directories(folder);
        for (int p = 0; p < kPatchers; ++p)
            std::ofstream(folder / ("patcher" + std::to_string(p) + ".zovpat")) << "{\"patcher\": {}}";
    }
}

void set_search_list()
{
    path_freelist(path_searchlist);
    path_searchlist = nullptr;
    for (int f = 0; f < kFolders; ++f) {
        short id = 0;
        char name[MAX_PATH_CHARS];
        const fs::path folder = s_root / "tree" / ("folder" + std::to_string(f));
        if (path_frompathname(folder.c_str(), &id, name) == 0)
            path_build(&path_searchlist, id, 0);
    }
    path_buildcache();
}

void serve_until_done()
{
    while (zovdb_update_running() || !gensym("###ZOV_DB_READY###")->s_thing) {
        sched_dequeue();
        sysqelem_dequeue();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

__attribute__((noinline)) void run_initial_build()
{
    zovdb_new();
    zovdb_update_setready(1);
    serve_until_done();
}

__attribute__((noinline)) void run_unchanged_update()
{
    zovdb_update(nullptr);
    serve_until_done();
}

std::mutex s_trace_mutex;
std::vector<std::string> s_statements;
std::string s_index_file;

void trace(void *, const char *file, const char *sql)
{
    // The index (the user database and the lock probes have other names).
    const size_t n = file ? std::strlen(file) : 0;
    if (n < 10 || std::strcmp(file + n - 10, ".x64.zovdb") != 0)
        return;
    std::lock_guard<std::mutex> l(s_trace_mutex);
    s_statements.emplace_back(sql);
}

std::vector<std::string> take_statements()
{
    std::lock_guard<std::mutex> l(s_trace_mutex);
    return std::move(s_statements);
}

long count_prefix(const std::vector<std::string> &statements, const char *prefix)
{
    long n = 0;
    for (const std::string &s : statements)
        n += s.compare(0, std::strlen(prefix), prefix) == 0;
    return n;
}

__attribute__((noinline)) void run_replay(const std::string &file, const std::vector<std::string> &statements)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return;
    for (const std::string &s : statements)
        sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// An online copy of the index as the second update finds it.
void copy_index(const std::string &to)
{
    sqlite3 *from = nullptr, *copy = nullptr;
    if (sqlite3_open_v2(s_index_file.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_open(to.c_str(), &copy) == SQLITE_OK) {
        if (sqlite3_backup *b = sqlite3_backup_init(copy, "main", from, "main")) {
            sqlite3_backup_step(b, -1);
            sqlite3_backup_finish(b);
        }
    }
    sqlite3_close(copy);
    sqlite3_close(from);
}

template <typename F>
double phase(const char *name, F fn)
{
    const auto start = std::chrono::steady_clock::now();
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    fn();
    CALLGRIND_STOP_INSTRUMENTATION;
    CALLGRIND_DUMP_STATS_AT(name);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}

int main()
{
    make_tree();
    zov_core_init(0x01);
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    zovdb_startup();
    set_search_list();
    sqlite_engine_set_trace(trace, nullptr);
    const double initial = phase("initial_build", run_initial_build);
    zovdb_transaction_flush();
    const std::vector<std::string> built = take_statements();
    const std::string copy = (s_root / "second.zovdb").string();
    const std::string native = zovdb_getfilepath();
    s_index_file = native.substr(native.find(":/") + 1);
    copy_index(copy);
    const double unchanged = phase("unchanged_update", run_unchanged_update);
    zovdb_transaction_flush();
    const std::vector<std::string> second = take_statements();
    sqlite_engine_set_trace(nullptr, nullptr);
    const std::string fresh = (s_root / "fresh.zovdb").string();
    const double replay_initial = phase("replay_initial_build", [&] { run_replay(fresh, built); });
    const double replay_unchanged = phase("replay_unchanged_update", [&] { run_replay(copy, second); });
    std::printf("initial build: %zu statements, %.1f ms; replayed %.1f ms (%.2fx)\n", built.size(), initial,
                replay_initial, initial / replay_initial);
    std::printf("unchanged update: %zu statements (%ld _paths look-ups, %ld _paths updates for %d folders), %.1f ms; "
                "replayed %.1f ms (%.2fx)\n",
                second.size(), count_prefix(second, "SELECT _id, _signature FROM _paths"),
                count_prefix(second, "UPDATE _paths SET _signature"), kFolders, unchanged, replay_unchanged,
                unchanged / replay_unchanged);
    zovdb_free();
    std::error_code ec;
    fs::remove_all(s_root, ec);
    return 0;
}
