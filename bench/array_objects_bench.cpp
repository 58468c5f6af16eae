// The array processing objects at 1,000 and 10,000 elements: time per
// element and allocations per bang once warm (reverse, concat and rotate
// allocate nothing), a reverse against one atomarray_setatoms of its atoms,
// the built-in sort, and the sort answered by a greater-than per
// comparison.
#include "allocation_counter.h"
#include "bench_values.h"

#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench_values;

std::vector<t_atom> numbers(long n, long seed = 1)
{
    std::vector<t_atom> v(static_cast<size_t>(n));
    uint64_t r = static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull;
    for (long i = 0; i < n; ++i) {
        r ^= r << 13;
        r ^= r >> 7;
        r ^= r << 17;
        atom_setlong(&v[static_cast<size_t>(i)], static_cast<t_atom_long>(r % 100000));
    }
    return v;
}

// One object fed at inlet 0 (and 1) once, then banged in the loop.
void run_bangs(benchmark::State &state, const char *classname, const char *args, bool two_inputs,
               std::vector<t_atom> (*make)(long, long))
{
    start();
    const long n = state.range(0);
    t_object *x = make_box(classname, args);
    t_symbol *right = two_inputs ? register_array(make(n, 2)) : nullptr;
    t_symbol *left = register_array(make(n, 1));
    if (right)
        send_named(x, 1, "array", right);
    send_named(x, 0, "array", left);
    t_symbol *bang = gensym("bang");
    for (int i = 0; i < 3; ++i)
        typedmess(x, bang, 0, nullptr);
    const long before = s_allocations.load();
    for (auto _ : state)
        typedmess(x, bang, 0, nullptr);
    report(state, n, before, s_allocations);
    object_free(x);
}

void BM_reverse(benchmark::State &state)
{
    run_bangs(state, "array.reverse", "", false, numbers);
}

void BM_concat(benchmark::State &state)
{
    run_bangs(state, "array.concat", "", true, numbers);
}

void BM_rotate(benchmark::State &state)
{
    run_bangs(state, "array.rotate", "17", false, numbers);
}

void BM_sort_simple(benchmark::State &state)
{
    run_bangs(state, "array.sort", "@simple 1", false, numbers);
}

// Half the right elements occur on the left: the same density at each size.
std::vector<t_atom> overlapping(long n, long seed)
{
    std::vector<t_atom> v(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        atom_setlong(&v[static_cast<size_t>(i)], seed == 1 ? i : i + n / 2);
    return v;
}

void BM_union(benchmark::State &state)
{
    run_bangs(state, "array.union", "", true, overlapping);
}

// What the reverse is measured against: one setatoms of the same atoms
// into an array like an output slot's.
void BM_setatoms_reference(benchmark::State &state)
{
    start();
    const long n = state.range(0);
    std::vector<t_atom> atoms = numbers(n, 1);
    t_atomarray *a = atomarray_newflags(0, nullptr, 3);
    atomarray_setatoms(a, n, atoms.data());
    const long before = s_allocations.load();
    for (auto _ : state)
        atomarray_setatoms(a, n, atoms.data());
    report(state, n, before, s_allocations);
    object_free(a);
}

// A greater-than wired back into the sort: outlet 2 into its right inlet,
// outlet 1 into its left, its answer into the sort's inlet 1.
struct greater {
    t_object ob;
    t_atom_long right;
    void *target;
    long comparisons;
};

t_class *greater_class()
{
    static t_class *c = [] {
        t_class *k = class_new("array_bench_greater", nullptr, nullptr, sizeof(greater), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(+[](greater *x, t_atom_long p) {
                            ++x->comparisons;
                            t_atom a;
                            atom_setlong(&a, p > x->right ? 1 : 0);
                            typedmess(x->target, gensym("int"), 1, &a);
                        })),
                        "int", ATOM_LONG, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(
                               +[](greater *x, t_atom_long q) { x->right = q; })),
                        "in1", ATOM_LONG, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void BM_sort_patcher(benchmark::State &state)
{
    start();
    const long n = state.range(0);
    t_object *x = make_box("array.sort");
    auto *gt = static_cast<greater *>(object_alloc(greater_class()));
    intin(gt, 1);
    gt->target = inlet_nth(x, 1);
    outlet_add(outlet_nth(x, 2), inlet_nth(gt, 1));
    outlet_add(outlet_nth(x, 1), gt);
    send_named(x, 0, "array", register_array(numbers(n, 1)));
    gt->comparisons = 0;
    t_symbol *bang = gensym("bang");
    for (auto _ : state)
        typedmess(x, bang, 0, nullptr);
    state.counters["per_comparison"] = benchmark::Counter(
        static_cast<double>(gt->comparisons), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["comparisons_per_bang"] =
        static_cast<double>(gt->comparisons) / static_cast<double>(state.iterations());
    outlet_rm(outlet_nth(x, 2), inlet_nth(gt, 1));
    outlet_rm(outlet_nth(x, 1), gt);
    object_free(gt);
    object_free(x);
}

BENCHMARK(BM_reverse)->Arg(1000)->Arg(10000);
BENCHMARK(BM_setatoms_reference)->Arg(1000)->Arg(10000);
BENCHMARK(BM_concat)->Arg(1000)->Arg(10000);
BENCHMARK(BM_rotate)->Arg(1000)->Arg(10000);
BENCHMARK(BM_sort_simple)->Arg(1000)->Arg(10000);
BENCHMARK(BM_sort_patcher)->Arg(1000)->Arg(10000);
BENCHMARK(BM_union)->Arg(1000)->Arg(10000);

}
