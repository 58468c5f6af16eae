// Tokenizing a large message text: atoms per second, one reader call per
// atom, and whole-text parsing into a new atom list.
#include "zov/atom.h"
#include "zov/kernel.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int k_lines = 10000;

// A message-file style text of 150,000 atoms: selectors, numbers of every
// form, dollar arguments, a quoted symbol, escapes and separators.
const std::string &large_text()
{
    static const std::string text = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        std::string t;
        for (int i = 0; i < k_lines; ++i)
            t += "set 60 127 0.5 -440.25 cutoff $1 $2-freq, \"two words\" -1 0x1F a\\;b " + std::to_string(i) + ";\n";
        return t;
    }();
    return text;
}

void BM_readatom_large_text(benchmark::State &state)
{
    const std::string &text = large_text();
    std::unique_ptr<char[]> buf(new char[32768]);
    char *p = const_cast<char *>(text.data());
    const t_ptr_int len = static_cast<t_ptr_int>(text.size());
    int64_t atoms = 0;
    for (auto _ : state) {
        t_ptr_int pos = 0;
        atom a;
        while (readatom_new_flags(buf.get(), &p, &pos, len, &a, 0)) {
            benchmark::DoNotOptimize(a);
            ++atoms;
        }
    }
    state.SetItemsProcessed(atoms);
}
BENCHMARK(BM_readatom_large_text)->Unit(benchmark::kMillisecond);

void BM_atom_setparse_large_text(benchmark::State &state)
{
    const std::string &text = large_text();
    int64_t atoms = 0;
    for (auto _ : state) {
        long ac = 0;
        atom *av = nullptr;
        atom_setparse(&ac, &av, text.c_str());
        benchmark::DoNotOptimize(av);
        atoms += ac;
        sysmem_freeptr(av);
    }
    state.SetItemsProcessed(atoms);
}
BENCHMARK(BM_atom_setparse_large_text)->Unit(benchmark::kMillisecond);

} // namespace
