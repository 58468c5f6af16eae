// Every match of \w+ over a text of 1 KB and of 100 KB: the time per match
// should not grow with the subject (each call after the first skips the
// library's check of the whole subject's UTF-8).
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/zovpcre.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string words_of_size(size_t size)
{
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    std::string text;
    for (size_t i = 0; text.size() < size; ++i) {
        text += words[i % 8];
        text += ' ';
    }
    text.resize(size);
    return text;
}

void BM_zovpcre_words(benchmark::State &state)
{
    static const bool started = (zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME), zovpcre_init(), true);
    (void)started;
    const std::string text = words_of_size(static_cast<size_t>(state.range(0)));
    t_zovpcre *x = zovpcre_new("\\w+", nullptr);
    int64_t matches = 0;
    for (auto _ : state) {
        t_atomarray *results = nullptr;
        if (zovpcre_execute(x, text.c_str(), &results, nullptr) == 0) {
            matches += atomarray_getsize(results);
            object_free(results);
        }
    }
    state.SetItemsProcessed(matches);
    state.counters["per_match"] =
        benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    zovpcre_free(x);
}
BENCHMARK(BM_zovpcre_words)->Arg(1024)->Arg(100 * 1024)->Unit(benchmark::kMicrosecond);

}
