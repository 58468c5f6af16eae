// The file database's crawl over 100 generated folders of 20 patchers: the
// initial build (a fresh index, every file inserted) and a second update
// over the unchanged tree (one look-up per folder, nothing walked). Plain
// runs with their own main, for callgrind in the same run:
// --toggle-collect='run_*'.
#include "app/interfaces/interfaces.h"
#include "core/sched/timing/sched_poll.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "platform/sqlite/sqlite_engine.h"
#include "zov/kernel.h"
#include "zov/path.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

void initial_build(benchmark::State &state)
{
    for (auto _ : state)
        run_initial_build();
}
BENCHMARK(initial_build)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void unchanged_update(benchmark::State &state)
{
    for (auto _ : state)
        run_unchanged_update();
}
BENCHMARK(unchanged_update)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}

int main(int argc, char **argv)
{
    make_tree();
    zov_core_init(0x01);
    register_zovcore_interface();
    sqlite_initclass();
    zovdb_listener_init();
    db_init();
    zovdb_startup();
    set_search_list();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    zovdb_free();
    std::error_code ec;
    fs::remove_all(s_root, ec);
    return 0;
}
