/*
 * Measures opening a collective file and finding a name inside one. Each benchmark calls init and
 * then make_collective, which writes the file into the scratch folder unless one of that name is
 * already there, so writing stays outside the timed loops. The first benchmark opens and frees the
 * collective on every pass; the second keeps one open and searches through its volume number.
 */
#include "bench_scratch.h"
#include "core/path/collectives/xpcoll.h"
#include "zov/kernel.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using zov_bench::init;
using zov_bench::scratch;

short scratch_path()
{
    short path = 0;
    char name[MAX_PATH_CHARS];
    // The call also wants room for a file name; only the path id is used here.
    path_frompathname(scratch().c_str(), &path, name);
    return path;
}

// A collective of 1,000 entries of the given size, written once.
std::string make_collective(size_t entry_size)
{
    std::string file = "c" + std::to_string(entry_size) + ".zvf";
    if (fs::exists(scratch() + "/" + file))
        return file;
    t_xpcoll *x = nullptr;
    xpcoll_beginwrite(file.c_str(), scratch_path(), &x);
    // One zeroed handle serves as the content of all 1,000 entries and is freed once the last has
    // been added.
    t_handle h = sysmem_newhandleclear(static_cast<t_ptr_size>(entry_size));
    for (int i = 0; i < 1000; ++i) {
        std::string name = "entry" + std::to_string(i) + ".txt";
        xpcoll_addhandle(x, h, name.c_str(), 0x54455854, 0, 0, 0, 0);
    }
    sysmem_freehandle(h);
    xpcoll_endwrite(x);
    xpcoll_free(x);
    return file;
}

// Opening reads the directory only: 64-byte and 64 KiB entries should cost
// the same.
void BM_xpcoll_open_1000_entries(benchmark::State &state)
{
    init();
    std::string file = make_collective(static_cast<size_t>(state.range(0)));
    short path = scratch_path();
    for (auto _ : state) {
        t_xpcoll *x = xpcoll_open(file.c_str(), path, 0x7a764063, 0, 0, nullptr);
        benchmark::DoNotOptimize(x);
        xpcoll_free(x);
    }
}
BENCHMARK(BM_xpcoll_open_1000_entries)->Arg(64)->Arg(65536);

// The last entry looked up by name: every entry before it is passed.
void BM_xpcoll_lookup_last_of_1000(benchmark::State &state)
{
    init();
    std::string file = make_collective(64);
    t_xpcoll *x = xpcoll_open(file.c_str(), scratch_path(), 0x7a764063, 0, 0, nullptr);
    short vol = xpcoll_getvol(x);
    char name[MAX_PATH_CHARS];
    short found = 0, low = 0;
    uint32_t type = 0;
    for (auto _ : state) {
        // The name is copied afresh on each pass, so whatever the search does to the buffer cannot
        // carry over. Its capital E differs from the stored "entry999.txt", so a match depends on
        // case being ignored.
        std::strcpy(name, "Entry999.txt");
        benchmark::DoNotOptimize(xpcoll_filesearch(name, vol, &found, &type, nullptr, 0, &low));
    }
    xpcoll_free(x);
}
BENCHMARK(BM_xpcoll_lookup_last_of_1000);

}
