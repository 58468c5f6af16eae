// Completion searches the user history at every key: userhistory_search for
// "et" among 10,000 "newobj" entries, 1 in 10 of them matching, should cost
// at most twice a strstr loop over the same 10,000 texts. Counted with
// callgrind (bench/count-instructions): `userhistory_bench --plain search N`
// against `--plain strstr N`.
#include "app/object/zov_userhistory.h"

#include "zov/kernel.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 10000;
constexpr const char *kText = "et";
std::vector<const char *> s_texts;

// A fresh HOME (no history file) and 10,000 entries, every tenth a match.
void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char home[] = "/tmp/userhistory-bench-XXXXXX";
    setenv("HOME", mkdtemp(home), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
    zov_core_init(0x06);
    t_symbol *category = gensym("newobj");
    t_symbol *kind = gensym("object");
    t_symbol *none = gensym("");
    for (int i = 0; i < kEntries; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, i % 10 == 0 ? "metro%05d" : "obj%05d", i);
        t_symbol *s = gensym(name);
        userhistory_add(category, s, kind, none);
        s_texts.push_back(s->s_name);
    }
}

long search_once()
{
    long n = 0;
    t_userhistory_item *items = nullptr;
    userhistory_search(gensym("newobj"), kText, &n, &items);
    if (items)
        sysmem_freeptr(items);
    return n;
}

long strstr_once()
{
    long n = 0;
    for (const char *t : s_texts)
        n += std::strstr(t, kText) != nullptr;
    return n;
}

void BM_Search(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(search_once());
}
BENCHMARK(BM_Search);

void BM_StrstrLoop(benchmark::State &state)
{
    setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(strstr_once());
}
BENCHMARK(BM_StrstrLoop);

int plain(const char *what, long n)
{
    setup();
    long (*fn)() = !std::strcmp(what, "search") ? search_once : !std::strcmp(what, "strstr") ? strstr_once : nullptr;
    if (!fn)
        return 2;
    long found = 0;
    for (long i = 0; i < n; ++i)
        found += fn();
    return found == n * (kEntries / 10) ? 0 : 1;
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
