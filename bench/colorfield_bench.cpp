// The picker's colour field against filling the same 2 x 2 blocks in one
// colour: what the colour of each block costs on top of the fill.
#include "graphics/colortools/colour_selector.h"

#include "bench/bench_juce.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace {

constexpr int k_width = 247, k_height = 100, k_gap = 7;

void paint_colour_field(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    juce::Graphics g(image);
    for (auto _ : state) {
        zov_colortools::colour_field_paint(g, k_width, k_height, k_gap, 0.6f, {0, 0, k_width, k_height});
        benchmark::ClobberMemory();
    }
}

void fill_blocks_in_one_colour(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, k_width, k_height, true);
    juce::Graphics g(image);
    for (auto _ : state) {
        g.setColour(juce::Colours::teal);
        for (int y = k_gap; y < k_height - k_gap; y += 2)
            for (int x = k_gap & ~1; x < k_width - k_gap; x += 2)
                g.fillRect(x, y, 2, 2);
        benchmark::ClobberMemory();
    }
}

}

BENCHMARK(paint_colour_field);
BENCHMARK(fill_blocks_in_one_colour);

int main(int argc, char **argv)
{
    return zov_bench::run_with_juce(argc, argv, [] {});
}
