// Organising a project folder of 2,000 files in 50 folders that has
// nothing to move, against a plain walk that lists the same entries and
// reads each file's kind: within 1.5 times.
#include "projects/project/project.h"
#include "projects/project/project_record.h"

#include "zov/fileformat.h"
#include "zov/kernel.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct bench_project {
    fs::path root;
    short folder = 0;
    t_project *project = nullptr;

    bench_project()
    {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        project_init();
        char pattern[] = "/tmp/zov-organize-bench-XXXXXX";
        root = fs::path(mkdtemp(pattern)) / "Bench Project";
        // 50 folders named like the categories their files belong to, so
        // that nothing moves: 40 files each.
        const char *kinds[][2] = {{"patchers", ".zovpat"}, {"data", ".txt"}, {"data", ".json"}};
        for (int f = 0; f < 50; ++f) {
            const auto &k = kinds[f % 3];
            const fs::path dir = root / ("group" + std::to_string(f)) / k[0];
            fs::create_directories(dir);
            for (int i = 0; i < 40; ++i)
                std::ofstream(dir / ("file" + std::to_string(i) + k[1])) << "{}";
        }
        std::ofstream(root / "Bench.zovproj") << "{\"autoorganize\": 0}";
        char name[MAX_PATH_CHARS];
        path_frompathname(root.c_str(), &folder, name);
        project = project_new(gensym("Bench"), folder, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
    }
    ~bench_project()
    {
        object_free(project);
        fs::remove_all(root.parent_path());
    }
};

bench_project &fixture()
{
    static bench_project b;
    return b;
}

// The least walk: every entry listed, each file's kind read.
long plain_walk(short folder)
{
    long files = 0;
    for (const auto &[name, type] : project_folder_entries(folder)) {
        if (project_is_folder_type(type)) {
            short sub = 0;
            if (path_getpath(folder, name.c_str(), &sub) == 0)
                files += plain_walk(sub);
            continue;
        }
        t_symbol *kind = nullptr;
        filekind_getname(name.c_str(), folder, &kind);
        files += kind != nullptr;
    }
    return files;
}

void BM_organize_nothing_to_move(benchmark::State &state)
{
    bench_project &b = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(project_organize(b.project, 1));
}

void BM_plain_walk_with_kinds(benchmark::State &state)
{
    bench_project &b = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_walk(b.folder));
}

BENCHMARK(BM_organize_nothing_to_move)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_walk_with_kinds)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
