// Opening a project item whose patcher holds 500 boxes naming one missing
// abstraction against opening the same patcher whose boxes name a built-in
// class: within 1.5 times, since the project remembers its misses during
// one opening. The counters show the full searches and default-folder
// tests per opening.
#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/project_interface.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "objects/control/common/internals.h"
#include "patcher/record/jpatcher.h"
#include "projects/project/project.h"
#include "projects/project/project_record.h"

#include "zov/kernel.h"
#include "zov/loader.h"
#include "zov/object.h"
#include "zov/registration.h"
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

// Writes two patcher files of 500 boxes that differ in the text of the boxes, adds both to a
// project in a temporary folder, and times opening and closing each item, plus loading one file
// with no project involved. The benchmarks share one fixture, built at the first call and so
// before any timed loop. After each opening the fixture undoes it by hand, so that the next
// iteration meets a closed item again. The locate counters are read before and after the loop and
// reported per iteration.
std::string patcher_text(const char *boxtext)
{
    std::string boxes;
    for (int i = 0; i < 500; ++i) {
        // Boxes lie 20 to a row, and the comma goes before every box but the first. For i = 21 the
        // id is obj-22 at x = 20 + 1 * 60 = 80 and y = 20 + 1 * 30 = 50.
        boxes += std::string(i ? "," : "") + "{\"box\": {\"id\": \"obj-" + std::to_string(i + 1) +
                 "\", \"zovclass\": \"newobj\", \"text\": \"" + boxtext +
                 "\", \"numinlets\": 1, \"numoutlets\": 1, \"patching_rect\": [" + std::to_string(20 + (i % 20) * 60) +
                 ".0, " + std::to_string(20 + (i / 20) * 30) + ".0, 50.0, 22.0]}}";
    }
    return "{\"patcher\": {\"fileversion\": 1, \"rect\": [0.0, 0.0, 1400.0, 800.0], \"boxes\": [" + boxes +
           "], \"lines\": []}}";
}

// Owns the project and the temporary folder. The constructor starts the kernel and installs the
// interface tables before it makes the project, and one instance serves the whole run.
struct bench_project {
    fs::path root;
    t_project *project = nullptr;
    t_dataspec *missing = nullptr, *builtin = nullptr;

    bench_project()
    {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
        zovcore_set_interface(zovapp_zovcore_interface_table());
        set_project_interface(zovapp_project_table());
        project_init();
        char pattern[] = "/tmp/zov-project-bench-XXXXXX";
        // The project sits one level below the temporary folder, so the default folder can be made
        // beside it and removing the parent clears both.
        root = fs::path(mkdtemp(pattern)) / "Bench Project";
        fs::create_directories(root);
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the project adds the file.
        std::ofstream(root / "missing.zovpat") << patcher_text("nosuchabstraction");
        std::ofstream(root / "builtin.zovpat") << patcher_text("loadbang");
        short folder = 0;
        char name[MAX_PATH_CHARS];
        path_frompathname(root.c_str(), &folder, name);
        // A default folder of no project: tested once per opening.
        fs::create_directories(root.parent_path() / "work/Default");
        short deflt = 0;
        path_frompathname((root.parent_path() / "work/Default").c_str(), &deflt, name);
        path_setdefault(deflt, 0);
        project = project_new(gensym("Bench"), folder, PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE);
        missing = add("missing.zovpat");
        builtin = add("builtin.zovpat");
    }
    ~bench_project()
    {
        // The project goes first, while its folder still exists.
        object_free(project);
        fs::remove_all(root.parent_path());
    }
    t_dataspec *add(const char *name)
    {
        t_dataspec *d = project_create_dataspec(project, gensym(name), nullptr, 1, 1, 1, 0);
        project_add_dataspec(project, d);
        return d;
    }
    // Opens the item and closes its document again.
    void open_close(t_dataspec *d)
    {
        project_open_dataspec_vis(project, d, 0);
        // With no document left open there is nothing to undo, and the count below must not be
        // lowered.
        if (t_object *doc = d->openobject) {
            // The document is detached while it is still alive, then the item's pointer is cleared
            // and the count lowered, and only then is it freed. Neither the item nor the project
            // is left pointing at a freed document.
            object_detach_byptr(project, doc);
            d->openobject = nullptr;
            --project->openitemcount;
            object_free(doc);
        }
    }
};

bench_project &fixture()
{
    // Built at the first call and destroyed at exit, which is when the temporary folder is
    // removed.
    static bench_project b;
    return b;
}

void run(benchmark::State &state, bool missing)
{
    bench_project &b = fixture();
    // The counts are running totals shared by the benchmarks, so only the difference across the
    // loop belongs to this one. Going from 10 to 30 over 20 iterations reports 1 per opening.
    long searches0 = 0, tests0 = 0;
    project_locate_counts(&searches0, &tests0);
    for (auto _ : state)
        b.open_close(missing ? b.missing : b.builtin);
    long searches = 0, tests = 0;
    project_locate_counts(&searches, &tests);
    const double n = static_cast<double>(state.iterations());
    state.counters["full_searches_per_opening"] = static_cast<double>(searches - searches0) / n;
    state.counters["default_tests_per_opening"] = static_cast<double>(tests - tests0) / n;
}

void BM_open_item_missing_abstraction(benchmark::State &state)
{
    run(state, true);
}

void BM_open_item_builtin_class(benchmark::State &state)
{
    run(state, false);
}

// The same patcher loaded outside any project: what the missing boxes cost
// the loader itself.
void BM_load_missing_without_project(benchmark::State &state)
{
    bench_project &b = fixture();
    short folder = 0;
    char name[MAX_PATH_CHARS];
    // The folder is resolved before the loop, so the timing covers the load and the free alone.
    path_frompathname(b.root.c_str(), &folder, name);
    for (auto _ : state)
        if (void *p = fileload_type("missing.zovpat", folder, 0))
            object_free(p);
}

BENCHMARK(BM_open_item_missing_abstraction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_missing_without_project)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_open_item_builtin_class)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
