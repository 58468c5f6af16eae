// A grid view's cell notices beside what each of them comes down to: 10,000
// "1cellchanged" on a grid of 10,000 rows shown in one view may take up to 2
// times the same 10,000 cell-component lookups in the view's table plus as
// many notices to the grid's observers. Needs a display; count it with
// callgrind (valgrind --tool=callgrind dataview_notify_bench), both in one run.
#include "app/toolkit/toolkit.h"
#include "bench/bench_grid.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jdataview.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 10000;

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

void client_getcelltext(zov_bench::grid_client *, t_symbol *, void *, char *text, long maxlen)
{
    if (maxlen > 0)
        text[0] = 0;
}

// The grid of 10,000 rows in its view, one text column.
struct grid_in_view : zov_bench::grid_in_view {
    grid_in_view() : zov_bench::grid_in_view(client_class(), {"text"}, kRows, 300, 400) {}
    static t_class *client_class()
    {
        static t_class *c = zov_bench::grid_client_class("dvbench_client", fn_cast<method>(client_getcelltext));
        return c;
    }
};

grid_in_view *s_grid = nullptr;

t_jdv_notifyparams cell(int row)
{
    return {row, jcolumn_getid(s_grid->columns[0]), jdataview_getnthsection(s_grid->grid, 0), 0};
}

void BM_onecellchanged_10000(benchmark::State &state)
{
    t_symbol *notice = gensym("1cellchanged");
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r) {
            t_jdv_notifyparams p = cell(r);
            jdataview_notifycomponents(s_grid->grid, notice, &p);
        }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_onecellchanged_10000)->Unit(benchmark::kMicrosecond);

void BM_lookup_and_notify_10000(benchmark::State &state)
{
    t_symbol *notice = gensym("1cellchanged");
    HierarchicalTableListBox &table = s_grid->view->getTable();
    for (auto _ : state)
        for (int r = 0; r < kRows; ++r) {
            t_jdv_notifyparams p = cell(r);
            benchmark::DoNotOptimize(table.getSectionCellComponent(p.section, r, static_cast<int>(p.column)));
            object_notify(s_grid->grid, notice, &p);
        }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_lookup_and_notify_10000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "dataview_notify_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    jdataview_initclass();
    {
        grid_in_view grid;
        s_grid = &grid;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_grid = nullptr;
    }
    patcherview_uninitjuce();
    zov_core_deinit();
    return 0;
}
