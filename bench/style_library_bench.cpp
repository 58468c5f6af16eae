// Reading a style folder at start-up: 200 style files made into library
// styles may take up to 1.5 times reading their dictionaries alone. Both in
// one run.
#include "patcher/styles/style.h"
#include "patcher/styles/style_define.h"

#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Compares loading a folder of styles with only reading the same files as dictionaries.
// write_styles fills these three variables before any benchmark runs; afterwards they are only
// read, the load going by the path number and the dictionary read by that number plus each file
// name.
fs::path s_folder;
short s_path = 0;
std::vector<std::string> s_files;

// 200 styles of a few colours and a font each.
void write_styles()
{
    // The process id keeps two runs at the same time from writing into, or deleting, each other's
    // folder.
    s_folder = fs::temp_directory_path() / ("style_library_bench_" + std::to_string(getpid()));
    fs::create_directories(s_folder);
    for (int i = 0; i < 200; ++i) {
        const std::string name = "bench" + std::to_string(i);
        t_object *s = style_new(gensym(name.c_str()));
        for (const char *attr : {"bgcolor", "textcolor", "bordercolor", "elementcolor"}) {
            t_atom c[4];
            // Style 13, for example, gets 13 % 10 = 3, so its components are 0.3, 0.31, 0.32 and
            // 0.33; its font size below is 12 + 13 % 5 = 15.
            for (int k = 0; k < 4; ++k)
                atom_setfloat(c + k, (i % 10) / 10.0 + k * 0.01);
            style_setvalueof(s, gensym(attr), gensym("default"), 4, c);
            style_markdefined(s, gensym(attr));
        }
        t_atom size;
        atom_setfloat(&size, 12 + i % 5);
        style_setvalueof(s, gensym("fontsize"), gensym("default"), 1, &size);
        style_markdefined(s, gensym("fontsize"));
        t_dictionary *d = dictionary_new();
        style_appendtodictionary(s, d);
        s_files.push_back(name + ".zovstyle");
        dictionary_write(d, (s_folder / s_files.back()).c_str(), 0);
        object_free(d);
        object_free(s);
    }
    char leaf[MAX_FILENAME_CHARS] = "";
    // Only the path number is kept; leaf just receives the name part.
    path_frompathname(s_folder.c_str(), &s_path, leaf);
}

void BM_load_200_style_files(benchmark::State &state)
{
    for (auto _ : state) {
        style_loadstylesfromfolder(s_path, 0, 0);
        // Clearing up is not timed, but it has to happen so that the next pass makes all 200
        // styles afresh. Each style is looked up before its name is removed, because the pointer
        // is still needed to free it.
        state.PauseTiming();
        for (int i = 0; i < 200; ++i) {
            t_symbol *name = gensym(("bench" + std::to_string(i)).c_str());
            t_object *s = style_lookup(nullptr, name);
            style_remove(nullptr, name, 0);
            object_free(s);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_load_200_style_files)->Unit(benchmark::kMillisecond);

void BM_read_200_style_dictionaries(benchmark::State &state)
{
    for (auto _ : state)
        for (const std::string &file : s_files) {
            t_dictionary *d = nullptr;
            dictionary_read(file.c_str(), s_path, &d);
            // Freeing is timed here, unlike that of the styles above.
            object_free(d);
        }
}
BENCHMARK(BM_read_200_style_dictionaries)->Unit(benchmark::kMillisecond);

}

// The program has its own main because the files need the core and the style class to be written,
// and must exist before the first benchmark and be deleted after the last.
int main(int argc, char **argv)
{
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    style_initclass();
    write_styles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(s_folder);
    zov_core_deinit();
    return 0;
}
