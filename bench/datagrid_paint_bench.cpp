// A grid view's painting beside the toolkit's own table: 30 rows of 5 text
// columns of a 1,000-row grid may take up to 1.5 times a juce::TableListBox
// model painting the same texts, and the automatic width of a column of
// 10,000 rows up to 2 times measuring the texts alone. Needs a display;
// count it with callgrind (valgrind --tool=callgrind datagrid_paint_bench),
// all in one run.
#include "app/toolkit/toolkit.h"
#include "bench/bench_grid.h"

#include "core/object/messages/dispatch.h"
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

// Five columns of 100 pixels fill the 500-pixel image that both paint benchmarks draw into.
constexpr int kColumns = 5;
constexpr int kShown = 30;
constexpr int kRowHeight = 18;

// Stands in for the factory of an application object: the benchmark runs its own main and has none
// to offer.
juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

// Shared by the grid's client and the plain model, so that both draw identical texts, such as "row
// 12, column 3". `maxlen` must be positive, as a negative one would become a huge size; a longer
// text is cut and still terminated.
void cell_text(int row, int column, char *text, long maxlen)
{
    std::snprintf(text, static_cast<size_t>(maxlen), "row %d, column %d", row, column);
}

// Takes the column's index from the second character of its name: "c3" gives '3' - '0' = 3. This
// works for one digit only, so at most ten columns. `row` is dereferenced and must point to an
// int.
void client_getcelltext(zov_bench::grid_client *, t_symbol *col, int *row, char *text, long maxlen)
{
    cell_text(*row, col->s_name[1] - '0', text, maxlen);
}

// The grid of `count` rows in its view, five text columns "c0" ... "c4".
struct grid_in_view : zov_bench::grid_in_view {
    explicit grid_in_view(int count)
        : zov_bench::grid_in_view(client_class(), {"c0", "c1", "c2", "c3", "c4"}, count, 600, 600)
    {
    }
    static t_class *client_class()
    {
        // Made on first use and shared by the small and the large grid.
        static t_class *c = zov_bench::grid_client_class("dgpbench_client", fn_cast<method>(client_getcelltext));
        return c;
    }
};

// The toolkit's table model painting the same texts.
class plain_model : public juce::TableListBoxModel {
public:
    int getNumRows() override { return 1000; }
    void paintRowBackground(juce::Graphics &g, int row, int, int, bool) override
    {
        g.fillAll(row & 1 ? juce::Colours::lightgrey : juce::Colours::white);
    }
    // Column ids start at 1 here, so id 5 draws the text of index 4, the same as the grid's "c4".
    // The text starts 4 pixels in, which leaves 96 of a 100-pixel cell, and is shortened with an
    // ellipsis if it doesn't fit.
    void paintCell(juce::Graphics &g, int row, int column, int width, int height, bool) override
    {
        char text[2048];
        cell_text(row, column - 1, text, sizeof text);
        g.setColour(juce::Colours::black);
        g.setFont(font);
        g.drawText(juce::String::fromUTF8(text), 4, 0, width - 4, height, juce::Justification::centredLeft, true);
    }
    // A member, so that the font isn't built again for each cell.
    juce::Font font{14.0f};
};

// A benchmark function receives only its State, so main hands over the grids through these
// pointers. They point to locals of main and are valid only while the benchmarks run.
grid_in_view *s_small = nullptr;
grid_in_view *s_large = nullptr;

// Calls the paint methods directly, without components or scrolling. The rows are drawn over each
// other in an image one row high, as in the table's benchmark, so that the two differ only in the
// painting code.
void BM_grid_paint_30_rows(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, 500, kRowHeight, true);
    juce::Graphics g(image);
    DataViewComponent &view = *s_small->view;
    void *section = jdataview_getnthsection(s_small->grid, 0);
    for (auto _ : state)
        for (int r = 0; r < kShown; ++r) {
            view.paintSectionRowBackground(g, section, r, 500, kRowHeight, false);
            // The view identifies a column by its id, not its position, so the id is fetched for
            // each cell and counts towards the cost.
            for (int c = 0; c < kColumns; ++c)
                view.paintSectionCell(g, section, r, static_cast<int>(jcolumn_getid(s_small->columns[c])), 100,
                                      kRowHeight, false);
        }
    // Cells, not rows: 30 x 5 = 150 for each iteration.
    state.SetItemsProcessed(state.iterations() * kShown * kColumns);
}
BENCHMARK(BM_grid_paint_30_rows)->Unit(benchmark::kMicrosecond);

void BM_table_list_box_paint_30_rows(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, 500, kRowHeight, true);
    juce::Graphics g(image);
    plain_model model;
    for (auto _ : state)
        for (int r = 0; r < kShown; ++r) {
            model.paintRowBackground(g, r, 500, kRowHeight, false);
            for (int c = 1; c <= kColumns; ++c)
                model.paintCell(g, r, c, 100, kRowHeight, false);
        }
    state.SetItemsProcessed(state.iterations() * kShown * kColumns);
}
BENCHMARK(BM_table_list_box_paint_30_rows)->Unit(benchmark::kMicrosecond);

void BM_automatic_width_10000(benchmark::State &state)
{
    t_jcolumn *col = s_large->columns[0];
    // Set before the loop, so that the timed part is just the request for the width.
    jcolumn_setautosize(col, 1);
    void *section = jdataview_getnthsection(s_large->grid, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s_large->view->getColumnAutoSizeWidthForSection(section, static_cast<int>(jcolumn_getid(col))));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_automatic_width_10000)->Unit(benchmark::kMicrosecond);

// The floor for the automatic width: format, convert and measure each text of column 0 in the
// view's own cell font, and keep the widest.
void BM_string_widths_10000(benchmark::State &state)
{
    const juce::Font &font = s_large->view->getCellFont();
    for (auto _ : state) {
        float widest = 0;
        char text[2048];
        for (int r = 0; r < 10000; ++r) {
            cell_text(r, 0, text, sizeof text);
            widest = juce::jmax(widest, font.getStringWidthFloat(juce::String::fromUTF8(text)));
        }
        benchmark::DoNotOptimize(widest);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_string_widths_10000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    // Checked before the toolkit starts, so that a run without a display ends with a message and
    // status 1.
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "datagrid_paint_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    jdataview_initclass();
    {
        // The inner block destroys both grids before the toolkit and the kernel are shut down
        // below.
        grid_in_view small(1000), large(10000);
        s_small = &small;
        s_large = &large;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // Cleared before the block ends, so that the pointers don't outlive the grids.
        s_small = s_large = nullptr;
    }
    // Shuts down in the reverse order of the start: the toolkit first, then the kernel.
    patcherview_uninitjuce();
    zov_core_deinit();
    return 0;
}
