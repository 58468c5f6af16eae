// The preferences file: restoring it (the defaults and 100 keys nothing
// defines) against reading the same file as a dictionary, and saving it
// against writing that dictionary. Counted with callgrind:
// `prefs_bench --plain restore N` against `--plain read N` (at most 4 times),
// `--plain save N` against `--plain write N` (at most 3 times).
#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"

#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char *kFile = "zovpreferences.zovpref";
short s_folder = 0;
t_dictionary *s_saved = nullptr; // the file as a dictionary

// A fresh HOME whose preferences file holds every default and 100 unknown keys.
void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char home[] = "/tmp/prefs-bench-XXXXXX";
    setenv("HOME", mkdtemp(home), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    zov_core_init(0x06);
    m_obj_init();
    preferences_defaults();
    preferences_path("", 1, &s_folder);
    preferences_savenow();
    t_dictionary *d = nullptr;
    dictionary_read(kFile, s_folder, &d);
    t_object *section = nullptr;
    dictionary_getdictionary(d, gensym("preferences"), &section);
    for (int i = 0; i < 100; ++i)
        dictionary_appendlong(reinterpret_cast<t_dictionary *>(section), gensym(("unknown_" + std::to_string(i)).c_str()), i);
    dictionary_write(d, kFile, s_folder);
    s_saved = d;
    // As at start-up: the unknown keys exist and the watcher runs.
    preferences_startup();
}

void restore_once()
{
    preferences_restore(zov_instance(), kFile, gensym("preferences"), s_folder, nullptr, nullptr);
}

void read_once()
{
    t_dictionary *d = nullptr;
    dictionary_read(kFile, s_folder, &d);
    object_free(d);
}

void save_once()
{
    preferences_savenow();
}

void write_once()
{
    dictionary_write(s_saved, "written.json", s_folder);
}

void BM_Restore(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        restore_once();
}
BENCHMARK(BM_Restore);

void BM_DictionaryRead(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        read_once();
}
BENCHMARK(BM_DictionaryRead);

void BM_SaveNow(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        save_once();
}
BENCHMARK(BM_SaveNow);

void BM_DictionaryWrite(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        write_once();
}
BENCHMARK(BM_DictionaryWrite);

int plain(const char *what, long n)
{
    setup();
    void (*fn)() = !std::strcmp(what, "restore") ? restore_once
                   : !std::strcmp(what, "read")  ? read_once
                   : !std::strcmp(what, "save")  ? save_once
                   : !std::strcmp(what, "write") ? write_once
                                                 : nullptr;
    if (!fn)
        return 2;
    for (long i = 0; i < n; ++i)
        fn();
    return 0;
}

}

int main(int argc, char **argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
