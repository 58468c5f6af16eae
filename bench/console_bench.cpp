// The console's hot paths against what they are built from, counted with
// callgrind in one run (`console_bench --plain N`, then callgrind_annotate
// --inclusive=yes, per call):
//   post_empty_history  one object_poststring of 32 bytes for an attached
//                       object, no row sink: at most post_parts, 3
//                       sysmem_newptr, a text copy, one hashtab_lookup and a
//                       mutex lock pair;
//   post_full_history   the same with 100,000 rows in the history, within 5 %;
//   transfer_chunk      zovwindow_qfn of 128 rows: at most twice
//                       append_chunk, 128 pointer appends with a lookup each.
#include "ui/console/zovwindow.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/class.h"
#include "zov/console.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char kText[] = "a post of exactly 32 bytes long."; // 32 bytes

t_object *start()
{
    static t_object *poster = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zovcore_default_set_posthook(nullptr, nullptr, nullptr);
        zovwindow_initclass();
        t_class *c = class_new("consolebenchposter", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), c);
        auto *x = static_cast<t_object *>(object_alloc(c));
        // Attached by its first post.
        object_poststring(x, 0, 7, kText);
        return x;
    }();
    return poster;
}

// Moves every queued row into the history.
void drain()
{
    zovwindow *w = zovwindow_instance();
    for (long before = -1; before != zovwindow_rowcount(w);) {
        before = zovwindow_rowcount(w);
        zovwindow_qfn(w);
    }
}

void clear()
{
    drain();
    zovwindow_clear(zovwindow_instance());
}

// Each shape is a function of its own, so that callgrind counts it
// inclusively in one run: `callgrind_annotate --inclusive=yes`.
[[gnu::noinline]] void post_empty_history(t_object *x)
{
    object_poststring(x, 0, 7, kText);
}

[[gnu::noinline]] void post_full_history(t_object *x)
{
    object_poststring(x, 0, 7, kText);
}

// What a post is made of.
[[gnu::noinline]] void post_parts(hashtab *table, t_object *x, std::mutex &m)
{
    void *p[3];
    for (void *&q : p)
        q = sysmem_newptr(32);
    std::memcpy(p[1], kText, 32);
    t_atom_long v = 0;
    hashtab_lookuplong(table, reinterpret_cast<t_symbol *>(x), &v);
    m.lock();
    m.unlock();
    for (void *q : p)
        sysmem_freeptr(q);
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void transfer_chunk()
{
    zovwindow_qfn(zovwindow_instance());
}

// The transfer's floor: 128 pointer appends with a lookup each.
[[gnu::noinline]] void append_chunk(hashtab *table, t_object *x, std::vector<void *> &rows)
{
    rows.clear();
    for (int r = 0; r < 128; ++r) {
        t_atom_long v = 0;
        hashtab_lookuplong(table, reinterpret_cast<t_symbol *>(x), &v);
        rows.push_back(x);
    }
    benchmark::ClobberMemory();
}

void posts(t_object *x, long n, void (*post)(t_object *))
{
    for (long i = 0; i < n; ++i) {
        post(x);
        // The queue holds 9,999 rows.
        if (i % 5000 == 4999)
            drain();
    }
    drain();
}

int plain(long n)
{
    t_object *x = start();
    hashtab *table = hashtab_new(0);
    hashtab_storelong(table, reinterpret_cast<t_symbol *>(x), 1);
    std::mutex m;
    std::vector<void *> rows;
    rows.reserve(128);
    clear();
    posts(x, n, post_empty_history);
    for (long i = 0; i < n; ++i)
        post_parts(table, x, m);
    clear();
    for (int r = 0; r < 100000; ++r) {
        object_poststring(x, 0, 7, kText);
        if (r % 5000 == 4999)
            drain();
    }
    drain();
    posts(x, n, post_full_history);
    for (long i = 0; i < n / 128 + 1; ++i) {
        clear();
        for (int r = 0; r < 128; ++r)
            object_poststring(x, 0, 7, kText);
        transfer_chunk();
        append_chunk(table, x, rows);
    }
    clear();
    object_free(reinterpret_cast<t_object *>(table));
    return 0;
}

void BM_Post(benchmark::State &state)
{
    t_object *x = start();
    clear();
    long i = 0;
    for (auto _ : state) {
        object_poststring(x, 0, 7, kText);
        if (++i % 5000 == 0) {
            state.PauseTiming();
            clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Post);

void BM_Transfer128(benchmark::State &state)
{
    t_object *x = start();
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        for (int r = 0; r < 128; ++r)
            object_poststring(x, 0, 7, kText);
        state.ResumeTiming();
        zovwindow_qfn(zovwindow_instance());
    }
}
BENCHMARK(BM_Transfer128);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && !std::strcmp(argv[1], "--plain"))
        return plain(std::atol(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
