// The drawing interface against plain JUCE: a box frame on a 200 by 100
// ARGB surface, the fast rectangle, and what a context costs in allocations.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/font_resolve.h"
#include "graphics/draw/jgraphics_juce.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts calls of the replaced operator new below. It is atomic because any thread may allocate,
// and constant-initialised, so allocations made before main find it ready.
std::atomic<long> allocations{0};

const char label[] = "twelve chars";

// Must stay in step with the gradient of the plain JUCE frame: 0.3 and 0.2 of 255 round to 0x4d
// and 0x33, the greys used there.
t_fillspec box_gradient()
{
    t_fillspec spec{};
    spec.gradient = 1;
    spec.angle = 270;
    spec.proportion = 0.5;
    spec.color1 = {0.3, 0.3, 0.3, 1};
    spec.color2 = {0.2, 0.2, 0.2, 1};
    return spec;
}

// Surfaces, font and layout are made once outside the loop. The context is created and destroyed
// in every frame, so its cost is part of the figure.
void frame_through_the_interface(benchmark::State &state)
{
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 100);
    t_jsurface *icon = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
    t_jfont *font = jfont_create("Lato", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    t_jtextlayout *layout = jtextlayout_create();
    t_fillspec spec = box_gradient();
    t_rect area{0, 0, 200, 100};
    for (auto _ : state) {
        t_jgraphics *g = jgraphics_create(surface);
        // The pattern is the caller's to destroy, which happens once the fill has used it.
        t_jpattern *p = jgraphics_setfill_fromfillspec(g, &spec, &area);
        jgraphics_rectangle(g, 0, 0, 200, 100);
        jgraphics_fill(g);
        jgraphics_pattern_destroy(p);
        jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
        jgraphics_set_line_width(g, 1);
        // The half-pixel inset centres the one-pixel line on pixel centres, so it covers whole
        // pixels along the straight edges. The corner arguments 8, 8 are oval sizes, matched by a
        // corner size of 4 in plain JUCE.
        jgraphics_rectangle_rounded(g, 0.5, 0.5, 199, 99, 8, 8);
        jgraphics_stroke(g);
        jtextlayout_set(layout, label, font, 4, 4, 192, 20, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                        JGRAPHICS_TEXTLAYOUT_NOWRAP);
        jtextlayout_draw(layout, g);
        // Moves the origin because the fast image call takes no position. It comes last, so
        // nothing else in the frame is shifted.
        jgraphics_translate(g, 180, 80);
        jgraphics_image_surface_draw_fast(g, icon);
        jgraphics_destroy(g);
    }
    jtextlayout_destroy(layout);
    jfont_destroy(font);
    jgraphics_surface_destroy(icon);
    jgraphics_surface_destroy(surface);
}
BENCHMARK(frame_through_the_interface);

void frame_with_plain_juce(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    juce::Image icon(juce::Image::ARGB, 16, 16, true);
    juce::Graphics gr(image);
    juce::Font font = juce::Font("Lato", 12.0f, juce::Font::plain).withPointHeight(12.0f);
    for (auto _ : state) {
        // One Graphics serves all iterations here, so the state is saved and restored around each
        // frame to keep colour and gradient from leaking into the next.
        gr.saveState();
        gr.setGradientFill(juce::ColourGradient(juce::Colour(0xff4d4d4d), 100, 0, juce::Colour(0xff333333), 100, 100,
                                                false));
        gr.fillRect(0.0f, 0.0f, 200.0f, 100.0f);
        gr.setColour(juce::Colour(0xffcccccc));
        gr.drawRoundedRectangle(0.5f, 0.5f, 199.0f, 99.0f, 4.0f, 1.0f);
        juce::GlyphArrangement glyphs;
        // JUCE places text by its baseline, so the ascent is added to put the top of the line at y
        // = 4, as in the layout's box.
        glyphs.addCurtailedLineOfText(font, label, 4, 4 + font.getAscent(), 192, false);
        glyphs.draw(gr);
        gr.drawImageAt(icon, 180, 80);
        gr.restoreState();
    }
}
BENCHMARK(frame_with_plain_juce);

void fast_rectangle_through_the_interface(benchmark::State &state)
{
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 100);
    // The context is made outside the loop, leaving only the rectangle call to be timed.
    t_jgraphics *g = jgraphics_create(surface);
    jgraphics_set_source_rgba(g, 0.5, 0.5, 0.5, 1);
    for (auto _ : state)
        jgraphics_rectangle_fill_fast(g, 10, 10, 100, 50);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(surface);
}
BENCHMARK(fast_rectangle_through_the_interface);

void fast_rectangle_with_plain_juce(benchmark::State &state)
{
    juce::Image image(juce::Image::ARGB, 200, 100, true);
    juce::Graphics gr(image);
    for (auto _ : state) {
        gr.setColour(juce::Colour(0xff808080));
        gr.fillRect(juce::Rectangle<float>(10, 10, 100, 50));
    }
}
BENCHMARK(fast_rectangle_with_plain_juce);

// Creating and destroying a context on a surface that has its graphics.
void context_allocations(benchmark::State &state)
{
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 100);
    // Makes and drops a first context, so that whatever the surface sets up once is not counted
    // below.
    jgraphics_destroy(jgraphics_create(surface));
    long made = 0;
    for (auto _ : state) {
        // The difference spans the creation alone. The counter reports the last iteration's
        // number, not an average.
        long before = allocations.load();
        t_jgraphics *g = jgraphics_create(surface);
        made = allocations.load() - before;
        jgraphics_destroy(g);
    }
    state.counters["allocations"] = static_cast<double>(made);
    jgraphics_surface_destroy(surface);
}
BENCHMARK(context_allocations);

}

void *operator new(std::size_t size)
{
    // The default array forms of new forward to this function, so they are counted too.
    ++allocations;
    // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
    // one byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// GCC 12 takes the free of a replaced operator new's block for a mismatch
// once it inlines the two (optimised builds only).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept
{
    // Has to be free, since the blocks come from malloc above.
    std::free(p);
}

// The sized form must release in the same way; free has no use for the size.
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

int main(int argc, char **argv)
{
    // No display: JUCE would take an unset DISPLAY for ":0.0".
    setenv("DISPLAY", "no-display", 1);
    int status = 0;
    {
        // Everything that needs JUCE lives inside this block. The look and feel is declared after
        // the initialiser and so destroyed before it.
        juce::ScopedJuceInitialiser_GUI juce;
        zov_draw::font_map_look_and_feel look;
        juce::LookAndFeel::setDefaultLookAndFeel(&look);
        benchmark::Initialize(&argc, argv);
        // An unknown argument skips the benchmarks and yields exit status 1, but the shutdown
        // steps still run.
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        jgraphics_shutdown();
        // Cleared while look still exists, or JUCE would keep a pointer to a destroyed object.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }
    return status;
}
