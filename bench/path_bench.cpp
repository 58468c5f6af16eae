#include "bench_scratch.h"
#include "zov/kernel.h"
#include "zov/path.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using zov_bench::init;
using zov_bench::scratch;

// 10,000 folders, each given its id and put on the search list; the folder
// looked up is the last one made, so the table is scanned to its end.
void BM_path_frompathname_among_10000_folders(benchmark::State &state)
{
    init();
    static std::string last;
    if (last.empty()) {
        for (int i = 0; i < 10000; ++i) {
            std::string f = scratch() + "/many/f" + std::to_string(i);
            fs::create_directories(f);
            short id = 0;
            char name[MAX_PATH_CHARS];
            if (path_frompathname(f.c_str(), &id, name) == 0)
                path_build(&path_searchlist, id, 0);
            last = f;
        }
    }
    for (auto _ : state) {
        short id = 0;
        char name[MAX_PATH_CHARS];
        benchmark::DoNotOptimize(path_frompathname(last.c_str(), &id, name));
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_path_frompathname_among_10000_folders);

void BM_path_nameconform(benchmark::State &state)
{
    init();
    const char *inputs[] = {"Disk:/Users/me/patches/a/b/c.zovpat", "/Volumes/Data/x/y", "Disk:/a/b/../c/./d"};
    const long forms[] = {pathform_boot, pathform_absolute, pathform_boot};
    char out[MAX_PATH_CHARS];
    for (auto _ : state)
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(path_nameconform(inputs[i], out, pathstyle_slash, forms[i]));
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_path_nameconform);

// 10 MB of text in lines ending CR LF.
const std::string &text_file()
{
    static const std::string file = [] {
        std::string f = scratch() + "/text.txt";
        std::ofstream out(f, std::ios::binary);
        std::string line = std::string(70, 'x') + "\r\n";
        for (size_t n = 0; n < 10u * 1024 * 1024; n += line.size())
            out << line;
        return f;
    }();
    return file;
}

// The 10 MB text file, opened.
t_filehandle open_text()
{
    init();
    text_file();
    static const short id = [] {
        short path = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(scratch().c_str(), &path, name);
        return path;
    }();
    t_filehandle f = nullptr;
    path_opensysfile("text.txt", id, &f, PATH_READ_PERM);
    return f;
}

// Both readers fill one handle kept across iterations, so that what is
// timed is the reading, not how the allocator serves 10 MB blocks.
void BM_raw_read_10MB(benchmark::State &state)
{
    t_handle h = sysmem_newhandle(0);
    for (auto _ : state) {
        t_filehandle f = open_text();
        t_ptr_uint n = 0;
        sysfile_geteof(f, &n);
        sysmem_resizehandle(h, static_cast<t_ptr_size>(n));
        sysfile_read(f, &n, *h);
        sysfile_close(f);
    }
    sysmem_freehandle(h);
    state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
BENCHMARK(BM_raw_read_10MB)->Unit(benchmark::kMillisecond);

// Native breaks and the encoding step, as readtohandle reads text.
void BM_text_read_10MB(benchmark::State &state)
{
    t_handle h = sysmem_newhandle(0);
    for (auto _ : state) {
        t_filehandle f = open_text();
        benchmark::DoNotOptimize(sysfile_readtextfile(f, h, 0, TEXT_LB_NATIVE));
        sysfile_close(f);
    }
    sysmem_freehandle(h);
    state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
}
BENCHMARK(BM_text_read_10MB)->Unit(benchmark::kMillisecond);

}
