// One step cost of a cord's route in a patcher of 200 boxes against a plain
// loop over the same two arrays of box rectangles and margins: the cost
// function should take at most one and a half times the loop. The cells lie
// below every box, so the loop scans the whole of both arrays (the cost
// function looks only at the rectangles near the cell).
//
// For callgrind (N steps):
//   cordroute_bench --plain cost|loop N
#include "ui/patchcords/patchline_edit.h"

#include "patcher/record/jpatcher.h"
#include "zov/atom.h"

#include "bench/bench_boxes.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void *route_box_new(t_symbol *, long argc, t_atom *argv);

t_class *box_class()
{
    static t_class *c = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        return zov_bench::cheap_box_class("routebenchbox", fn_cast<method>(route_box_new));
    }();
    return c;
}

void *route_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(box_class(), argc, argv);
}

struct scene {
    std::vector<t_atom> boxes;
    t_object *patcher = nullptr;
    t_jpatchline *cord = nullptr;
    t_astar *search = nullptr;
    t_astarnode *node = nullptr;
    juce::Array<juce::Rectangle<int>> obstacles, margins;

    scene()
    {
        box_class();
        patcher = zov_bench::patcher_of_boxes("routebenchbox", 200, 11, boxes);
        t_atom av[5];
        atom_setobj(av, patcher);
        atom_setobj(av + 1, atom_getobj(&boxes[0]));
        atom_setlong(av + 2, 0);
        atom_setobj(av + 3, atom_getobj(&boxes[1]));
        atom_setlong(av + 4, 0);
        cord = static_cast<t_jpatchline *>(object_new_typed(_sym_nobox, gensym("jpatchline"), 5, av));
        jpatchline_route_init(cord);
        search = astar_new(&cord->l_ob, 1500);
        search->orthogonal = 1;
        node = astarnode_new(search);
        node->direction = 3;
        for (const t_atom &a : boxes) {
            t_rect r{};
            jbox_get_patching_rect(static_cast<t_object *>(atom_getobj(&a)), &r);
            const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
            const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
            obstacles.add({x, y, w, h});
            margins.add({x - 10, y - 10, w + 20, h + 20});
        }
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

// Below the 2,020 by 2,020 area the boxes cover.
constexpr long k_row = 700;

long cost_step(scene &s, long i)
{
    s.node->x = i % 600;
    s.node->y = k_row;
    return jpatchline_movementcost(s.search, s.node, s.node->x + 1, k_row, 3);
}

long loop_step(scene &s, long i)
{
    const juce::Rectangle<int> square(static_cast<int>((i % 600 + 1) * 3), static_cast<int>(k_row * 3), 3, 3);
    for (const auto &r : s.obstacles)
        if (square.intersects(r))
            return 500;
    for (const auto &r : s.margins)
        if (square.intersects(r))
            return 20;
    return 10;
}

void BM_movementcost_200(benchmark::State &state)
{
    scene &s = the_scene();
    long i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cost_step(s, i++));
}
BENCHMARK(BM_movementcost_200);

void BM_loop_200(benchmark::State &state)
{
    scene &s = the_scene();
    long i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(loop_step(s, i++));
}
BENCHMARK(BM_loop_200);

int plain(const char *what, long n)
{
    scene &s = the_scene();
    long sum = 0;
    for (long i = 0; i < n; ++i) {
        if (!std::strcmp(what, "cost"))
            sum += cost_step(s, i);
        else if (!std::strcmp(what, "loop"))
            sum += loop_step(s, i);
        else
            return 2;
        benchmark::DoNotOptimize(sum);
    }
    return sum < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
