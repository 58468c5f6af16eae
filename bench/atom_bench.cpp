// Atom text of a typical message: ints, floats and symbols, one needing quotes.
#include "zov/atom.h"
#include "zov/kernel.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times atom_gettext on one fixed list of twelve atoms, in two ways that differ in who supplies
// the text storage. Both benchmarks build the list before their timed loop, so kernel start and
// symbol lookup stay out of the figures.
std::vector<atom> typical_list()
{
    zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
    std::vector<atom> list(12);
    atom_setsym(&list[0], gensym("set"));
    atom_setlong(&list[1], 60);
    atom_setlong(&list[2], 127);
    atom_setfloat(&list[3], 0.5);
    atom_setfloat(&list[4], 440.25);
    atom_setsym(&list[5], gensym("cutoff"));
    atom_setfloat(&list[6], 1234.5678);
    atom_setlong(&list[7], -1);
    atom_setsym(&list[8], gensym("two words"));
    atom_setfloat(&list[9], 1.0);
    atom_setlong(&list[10], 1000000);
    atom_setsym(&list[11], gensym("end"));
    return list;
}

void BM_atom_gettext_allocated(benchmark::State &state)
{
    std::vector<atom> list = typical_list();
    for (auto _ : state) {
        // A zero size with a null pointer leaves the storage to the call. Both are set afresh each
        // pass, or the next call would start from a pointer already freed.
        long size = 0;
        char *text = nullptr;
        atom_gettext(static_cast<long>(list.size()), list.data(), &size, &text, 0);
        benchmark::DoNotOptimize(text);
        // Freed inside the loop, so the time includes the release as well as the allocation, and
        // memory doesn't grow with the iteration count.
        sysmem_freeptr(text);
    }
}
BENCHMARK(BM_atom_gettext_allocated);

void BM_atom_gettext_caller_buffer(benchmark::State &state)
{
    std::vector<atom> list = typical_list();
    char buf[256];
    for (auto _ : state) {
        // The call takes size and pointer by address and may change them, so each pass restores
        // the full 256 bytes and the start of buf.
        long size = sizeof buf;
        char *text = buf;
        atom_gettext(static_cast<long>(list.size()), list.data(), &size, &text, 0);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_atom_gettext_caller_buffer);

} // namespace
