// Evaluating one compiled expression of ten operators through expr_eval:
// evaluations per second and heap allocations per evaluation (target 0).
#include "zov/atom.h"
#include "zov/expr.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer brings its own malloc family, so a build with it leaves out the replacements
// below and reports no allocations_per_eval.
#define EXPR_BENCH_COUNTS_ALLOCATIONS 0
#else
#define EXPR_BENCH_COUNTS_ALLOCATIONS 1
#endif

#if EXPR_BENCH_COUNTS_ALLOCATIONS
// Every heap allocation of the process passes here (the kernel's blocks and
// operator new both end in malloc).
namespace {
// Atomic because any thread may allocate; relaxed order is enough for a bare count.
std::atomic<long> s_allocations{0};
}

extern "C" {
// glibc's own entry points. Calling malloc from its replacement would recurse without end.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);

void *malloc(size_t n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

void *calloc(size_t n, size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}

void *realloc(void *p, size_t n)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
#endif

namespace {

// Read with C precedence, 5, 3 and 1.5 give 24 - 0.75 + 6 = 29.25, which is greater than 3, and 5
// is not 0, so the result is 1.
constexpr const char *kExpression = "($i1 + $i2) * 3 - $f3 / 2. + ($i1 << 2) % 7 > $i2 && $i1 != 0";

void BM_expr_eval(benchmark::State &state)
{
    // The library may call this function several times while it settles on an iteration count; the
    // static starts the kernel on the first call only.
    static const bool started = (zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME), true);
    (void)started;
    t_atom text;
    atom_setsym(&text, gensym(kExpression));
    t_atom types[9];
    void *e = expr_new(1, &text, types);
    if (!e) {
        state.SkipWithError("the expression did not compile");
        return;
    }
    t_atom args[3];
    atom_setlong(args, 5);
    atom_setlong(args + 1, 3);
    atom_setfloat(args + 2, 1.5);
    t_atom result;
#if EXPR_BENCH_COUNTS_ALLOCATIONS
    // Taken after expr_new, so compiling the expression does not count.
    const long before = s_allocations.load(std::memory_order_relaxed);
#endif
    for (auto _ : state) {
        // The mask keeps the first argument between 0 and 15: a count of 21 gives 5.
        atom_setlong(args, static_cast<t_atom_long>(state.iterations() & 15));
        benchmark::DoNotOptimize(expr_eval(e, 3, args, &result));
        benchmark::DoNotOptimize(result);
    }
    state.counters["evaluations_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
#if EXPR_BENCH_COUNTS_ALLOCATIONS
    const long during = s_allocations.load(std::memory_order_relaxed) - before;
    // The fallback to 1 avoids dividing by zero when no iteration ran.
    state.counters["allocations_per_eval"] =
        static_cast<double>(during) / static_cast<double>(state.iterations() ? state.iterations() : 1);
#endif
    object_free(e);
}
BENCHMARK(BM_expr_eval);

}
