// The output meter's tick with 16 unchanged levels beside reading its
// peaks and freeing them (at most 1.5 times that), and the tour overlay:
// painting it over 1,280 x 800 with 8 masks beside the same clip
// exclusions and fill done directly (at most 1.2 times that).
//   toolbar_items_bench [benchmark options]
//   toolbar_items_bench --tick N | --peaks N | --overlay N | --direct N
//                       N of one case, for bench/count-instructions
#include "ui/toolbar/items/toolbarmeterslider.h"
#include "ui/tours/tourholder.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Times one tour overlay and one level meter, each beside a direct form of the same work. main
// builds a single instance of both and publishes them through s_overlay and s_meter, since the
// benchmark functions receive nothing but their state. The same paint, direct, tick and read
// methods serve the library's timings and the counted runs from the command line. The objects live
// in an inner block of main, so they are gone before JUCE and the kernel shut down.
constexpr int kWidth = 1280, kHeight = 800, kMasks = 8;

// A stop view with nothing in it.
void *no_content(t_object *, juce::Component **out)
{
    *out = nullptr;
    return nullptr;
}

struct overlay {
    overlay()
    {
        // The class is not registered under its name, as object_alloc takes the class itself.
        t_class *c = class_new("toolbaritemsbenchview", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(no_content), "patchercomponent", ATOM_PRIVATE, 0);
        view = static_cast<t_object *>(object_alloc(c));
        t_atom file;
        atom_setsym(&file, gensym("toolbar_items_bench.zovtour"));
        guide = static_cast<t_tourguide *>(object_new_typed(_sym_box, gensym("tourguide"), 1, &file));
        for (int i = 0; i < kMasks; ++i) {
            // The fractional edges make the rounding in direct() matter. The masks start 150 apart
            // and are 64.3 wide, so none overlap, and the last ends at 40.5 + 1050 + 64.3 =
            // 1154.8, inside the 1,280 of the image.
            const t_rect r{40.5 + 150 * i, 30.25 + 90 * (i % 3), 64.3, 28.6};
            guide->maskRects->push_back(r);
        }
        holder = std::make_unique<TourHolderComponent>(view);
        holder->setGuide(guide);
        holder->setBounds(0, 0, kWidth, kHeight);
    }
    ~overlay()
    {
        // The holder was given both the guide and the view, so it goes before either is freed.
        holder.reset();
        guide->maskRects->clear();
        object_free(guide);
        object_free(view);
    }
    void paint()
    {
        // Exclusions add up within one graphics context, so each pass takes a new one and starts
        // with the whole image as its clip. direct() does the same.
        juce::Graphics g(image);
        holder->paint(g);
    }
    void direct()
    {
        juce::Graphics g(image);
        for (const t_rect &r : *guide->maskRects) {
            // Rounds outwards to whole pixels, so a mask is covered completely. The first spans
            // 40.5 to 104.8 across and 30.25 to 58.85 down, which gives left 40, top 30, width 65
            // and height 29.
            const int left = static_cast<int>(std::floor(r.x)), top = static_cast<int>(std::floor(r.y));
            g.excludeClipRegion({left, top, static_cast<int>(std::ceil(r.x + r.width)) - left,
                                 static_cast<int>(std::ceil(r.y + r.height)) - top});
        }
        // Fills only what the exclusions left of the clip.
        g.fillAll(juce::Colour::fromFloatRGBA(0, 0, 0, 0.4f));
    }

    t_object *view = nullptr;
    t_tourguide *guide = nullptr;
    std::unique_ptr<TourHolderComponent> holder;
    juce::Image image{juce::Image::ARGB, kWidth, kHeight, true};
};

// Not owned: points at a local of main and is valid only while main's inner block runs.
overlay *s_overlay = nullptr;

// An audio meter whose 16 peaks stay where they are.
struct still_meter {
    t_object ob;
    double peaks[16];
    // How many entries of peaks are in use, at most 16; the attribute reads it through its offset.
    t_atom_long count;
};

struct meter {
    meter()
    {
        t_class *c = class_new("toolbaritemsbenchmeter", nullptr, nullptr, sizeof(still_meter), nullptr, 0, 0);
        class_addattr(c, attr_offset_array_new("peakvalue", gensym("float64"), 16, 0, nullptr, nullptr,
                                               offsetof(still_meter, count), offsetof(still_meter, peaks)));
        peaks = static_cast<still_meter *>(object_alloc(c));
        peaks->count = 16;
        // Levels from 0 down to -45 in steps of 3, so all the channels differ.
        for (int i = 0; i < 16; ++i)
            peaks->peaks[i] = -3.0 * i;
        slider = static_cast<t_toolbarmeterslider *>(
            object_new(_sym_nobox, gensym("toolbarmeterslider"), nullptr, nullptr));
        juce::Component *made = nullptr;
        object_method(slider, gensym("createcomponent"), &made);
        component.reset(made);
        component->setBounds(0, 0, 40, 34);
        // The meter is attached by hand, and the destructor detaches it again so that the slider
        // no longer points at the peaks object when it is freed.
        slider->meter = &peaks->ob;
        tick(); // the levels settle
    }
    ~meter()
    {
        component.reset();
        slider->meter = nullptr;
        object_free(slider);
        object_free(peaks);
    }
    // Runs the timer's callback directly, so no message loop or waiting enters the timing. The
    // cast is unchecked and relies on createcomponent having made this type.
    void tick() { static_cast<ToolbarMeterSliderComponent *>(component.get())->timerCallback(); }
    void read()
    {
        long count = 0;
        t_atom *values = nullptr;
        object_attr_getvalueof(&peaks->ob, gensym("peakvalue"), &count, &values);
        benchmark::DoNotOptimize(values);
        // The values come back in memory that is the caller's to free, and freeing it is part of
        // what is measured.
        sysmem_freeptr(values);
    }

    still_meter *peaks = nullptr;
    t_toolbarmeterslider *slider = nullptr;
    std::unique_ptr<juce::Component> component;
};

meter *s_meter = nullptr;

void BM_meter_tick_16_unchanged(benchmark::State &state)
{
    for (auto _ : state)
        s_meter->tick();
}
BENCHMARK(BM_meter_tick_16_unchanged);

void BM_peaks_read_and_freed(benchmark::State &state)
{
    for (auto _ : state)
        s_meter->read();
}
BENCHMARK(BM_peaks_read_and_freed);

void BM_overlay_paint_8_masks(benchmark::State &state)
{
    for (auto _ : state)
        s_overlay->paint();
}
BENCHMARK(BM_overlay_paint_8_masks)->Unit(benchmark::kMicrosecond);

void BM_exclusions_and_fill_directly(benchmark::State &state)
{
    for (auto _ : state)
        s_overlay->direct();
}
BENCHMARK(BM_exclusions_and_fill_directly)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    // Set before JUCE starts and replacing any value already there, so the run does not use a real
    // display.
    setenv("DISPLAY", "no-display", 1);
    zov_core_init(0x06);
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        // Both classes have to be set up before the fixtures below create their objects by class
        // name.
        tourguide_initclass();
        toolbarmeterslider_initclass();
        overlay o;
        s_overlay = &o;
        meter m;
        s_meter = &m;
        // Only a call with exactly two arguments can select a single case; "--tick 1000" runs
        // 1,000 ticks. Anything else goes to the benchmark library. A count that is not a number
        // reads as 0 and runs nothing.
        const char *one = argc == 3 ? argv[1] : "";
        const int n = argc == 3 ? std::atoi(argv[2]) : 0;
        if (std::strcmp(one, "--overlay") == 0 || std::strcmp(one, "--direct") == 0) {
            const bool painted = std::strcmp(one, "--overlay") == 0;
            for (int i = n; i > 0; --i)
                painted ? o.paint() : o.direct();
        } else if (std::strcmp(one, "--tick") == 0 || std::strcmp(one, "--peaks") == 0) {
            const bool ticked = std::strcmp(one, "--tick") == 0;
            for (int i = n; i > 0; --i)
                ticked ? m.tick() : m.read();
        } else {
            benchmark::Initialize(&argc, argv);
            if (benchmark::ReportUnrecognizedArguments(argc, argv))
                status = 1;
            else
                benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    zov_core_deinit();
    return status;
}
