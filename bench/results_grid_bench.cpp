// The thumbnail grid laying out 10,000 tiles beside a loop computing the
// same tile rectangles (at most 1.3 times the loop), and one refresh of a
// results list of 10,000 rows beside 10,000 prefixed "count" and "getitem"
// requests to the same controller (at most 2 times the requests).
#include "bench/bench_juce.h"
#include "browsers/window/photogrid.h"
#include "browsers/window/photogrid_component.h"
#include "browsers/window/results.h"
#include "browsers/window/results_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Times two browser components against hand-written baselines. setup fills the names, controller
// and patcher that the cases share, and main hands it to the runner. The grid case lays out real
// tile components while its partner only computes the rectangles; the list case refreshes a
// component while its partner puts the requests to the controller through a bare box.
constexpr int k_count = 10000;

struct bench_controller {
    t_object ob;
};

// Owns the text that ctl_getitem hands out by pointer. setup fills it once and nothing adds to it
// afterwards; growing it later could move the strings and leave those pointers dangling.
std::vector<std::string> s_names;

void ctl_count(bench_controller *, long *n)
{
    *n = k_count;
}
// Lends a pointer into s_names rather than a copy, and a mustfree of 0 says so. The row is not
// checked and must lie from 0 to 9999. The unnamed outputs stay as the caller set them.
void ctl_getitem(bench_controller *, long row, long, char **text, char **, char **, char *mustfree)
{
    *text = s_names[static_cast<size_t>(row)].data();
    *mustfree = 0;
}

t_object *s_patcher = nullptr;
t_object *s_controller = nullptr;

void setup()
{
    zov_core_init(0x06);
    zov_patcher_init();
    results_initclass();
    photogrid2_initclass();
    t_class *c = class_new("results_bench_controller", nullptr, nullptr, sizeof(bench_controller), nullptr, 0);
    class_addmethod(c, fn_cast<method>(ctl_count), "results_count", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(ctl_getitem), "results_getitem", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_controller = static_cast<t_object *>(object_alloc(c));
    // The boxes below name their controller by this same string, so the spellings must match.
    gensym("__results_bench__")->s_thing = s_controller;
    for (int i = 0; i < k_count; ++i)
        s_names.push_back("file " + std::to_string(i) + ".wav");
    s_patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
}

void BM_grid_layout(benchmark::State &state)
{
    auto *box = reinterpret_cast<t_photogrid2 *>(newobject_sprintf(s_patcher, "@zovclass photogrid @itemsize 80"));
    auto grid = std::make_unique<PhotoGrid2Component>(box, nullptr);
    grid->setSize(500, 400);
    for (int i = 0; i < k_count; ++i)
        grid->content.appendTile(new Photo2Component(&grid->content, i, "x.png", 0x7fff));
    // Called directly, because setSize with an unchanged size would not lead to resized.
    for (auto _ : state)
        grid->resized();
    // The component was built on the box, so it goes before the box is freed.
    grid.reset();
    object_free(box);
}
BENCHMARK(BM_grid_layout)->Unit(benchmark::kMicrosecond);

void BM_tile_rectangles(benchmark::State &state)
{
    std::vector<juce::Rectangle<int>> bounds(k_count);
    for (auto _ : state) {
        // 80 and 500 repeat the item size and width of BM_grid_layout; change them together or the
        // two cases no longer compare.
        const int s = zov_browsers::photogrid_cellsize(80);
        const int columns = zov_browsers::photogrid_columns(500, s);
        for (int i = 0; i < k_count; ++i) {
            const zov_browsers::grid_rect r = zov_browsers::photogrid_tilebounds(i, columns, s);
            bounds[static_cast<size_t>(i)] = {r.x, r.y, r.width, r.height};
        }
        benchmark::DoNotOptimize(bounds.data());
    }
}
BENCHMARK(BM_tile_rectangles)->Unit(benchmark::kMicrosecond);

void BM_list_refresh(benchmark::State &state)
{
    auto *box = reinterpret_cast<t_results *>(
        newobject_sprintf(s_patcher, "@zovclass results @controllername __results_bench__"));
    auto list = std::make_unique<ResultsComponent>(box);
    list->setSize(300, 400);
    for (auto _ : state)
        list->refresh();
    list.reset();
    object_free(box);
}
BENCHMARK(BM_list_refresh)->Unit(benchmark::kMicrosecond);

void BM_prefixed_requests(benchmark::State &state)
{
    auto *box = reinterpret_cast<t_results *>(
        newobject_sprintf(s_patcher, "@zovclass results @controllername __results_bench__"));
    for (auto _ : state)
        for (long i = 0; i < k_count; ++i) {
            // The count is asked again for every row, so one iteration makes 20,000 requests.
            benchmark::DoNotOptimize(zov_browsers::results_asklong(box, "count", 0));
            benchmark::DoNotOptimize(zov_browsers::results_itemtext(box, i, false));
        }
    object_free(box);
}
BENCHMARK(BM_prefixed_requests)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    return zov_bench::run_with_juce(argc, argv, setup);
}
