// The path cache over 10,000 files in 100 search folders: building it, and
// lookups by full name and by the base name of one candidate, beside the
// one lstat a hit makes of its file.
#include "core/path/paths/pathcache.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kTEXT = 0x54455854;
constexpr uint32_t kJSON = 0x4a534f4e;

// 100 folders of 100 files, half ".txt" (TEXT), half ".zovpat" (JSON).
const std::vector<short> &folders()
{
    static std::string root;
    // Runs once, at the first call. The exit handler is registered after root is constructed, so
    // it runs before root is destroyed and can still read it.
    static std::vector<short> ids = [] {
        zov_core_init(ZOV_TARGET_RUNTIME);
        char templ[] = "/tmp/zov-pathcache-bench-XXXXXX";
        root = mkdtemp(templ) ? templ : "";
        std::atexit([] { fs::remove_all(root); });
        std::vector<short> made;
        for (int f = 0; f < 100; ++f) {
            std::string dir = root + "/d" + std::to_string(f);
            fs::create_directories(dir);
            // The temporary stream creates an empty file and closes it at the end of the
            // statement. Odd numbers get .zovpat, so folder 57 holds f57_42.txt and f57_43.zovpat.
            for (int i = 0; i < 100; ++i)
                std::ofstream(dir + "/f" + std::to_string(f) + "_" + std::to_string(i) + (i % 2 ? ".zovpat" : ".txt"));
            short id = 0;
            char name[MAX_PATH_CHARS];
            path_frompathname(dir.c_str(), &id, name);
            // Kept in order of creation, so index 57 is folder d57; the lstat benchmark relies on
            // this.
            made.push_back(id);
        }
        return made;
    }();
    return ids;
}

// The caller owns the cache returned. The build benchmark frees its caches; the two lookups keep
// theirs until the process ends.
t_pathcache_fast *built()
{
    t_pathcache_fast *x = pathcache_fast_new(997);
    for (short id : folders())
        pathcache_fast_addfolder(x, id);
    return x;
}

void BM_pathcache_build_10000_files_in_100_folders(benchmark::State &state)
{
    // Makes the files before timing starts; otherwise the first build would also pay for writing
    // them.
    folders();
    for (auto _ : state) {
        t_pathcache_fast *x = built();
        benchmark::DoNotOptimize(x);
        state.PauseTiming();
        pathcache_fast_free(x);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_pathcache_build_10000_files_in_100_folders)->Unit(benchmark::kMillisecond);

void BM_pathcache_lookup_full_name(benchmark::State &state)
{
    // Static, because the library may call this function several times with growing iteration
    // counts.
    static t_pathcache_fast *x = built();
    char name[MAX_PATH_CHARS];
    short path = 0;
    uint32_t type = 0;
    for (auto _ : state) {
        // The file on disk is f57_42.txt, so a hit needs a match that ignores case. A nonzero
        // return counts as a miss.
        std::snprintf(name, sizeof name, "F57_42.TXT");
        if (pathcache_fast_locatefile(x, name, &path, &type, nullptr, 0))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_pathcache_lookup_full_name);

void BM_pathcache_lookup_base_name_of_one_candidate(benchmark::State &state)
{
    static t_pathcache_fast *x = built();
    const uint32_t types[] = {kJSON, kTEXT};
    char name[MAX_PATH_CHARS];
    short path = 0;
    uint32_t type = 0;
    for (auto _ : state) {
        // 43 is odd, so the one file with this base name is f57_43.zovpat.
        std::snprintf(name, sizeof name, "f57_43");
        if (pathcache_fast_locatefile(x, name, &path, &type, types, 2))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_pathcache_lookup_base_name_of_one_candidate);

// What a hit must pay for in any case: one lstat of the file found.
void BM_lstat_of_the_file_found(benchmark::State &state)
{
    folders();
    char posix[MAX_PATH_CHARS];
    // Resolved outside the loop, so that the system call alone is timed.
    path_toabsolutesystempath(folders()[57], "f57_42.txt", posix);
    struct stat st;
    for (auto _ : state)
        benchmark::DoNotOptimize(::lstat(posix, &st));
}
BENCHMARK(BM_lstat_of_the_file_found);

}
