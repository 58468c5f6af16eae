// The tour overlay: painting it over 1,280 x 800 with 8 masks beside the
// same clip exclusions and fill done directly (at most 1.2 times that).
//   toolbar_items_bench [benchmark options]
//   toolbar_items_bench --overlay N | --direct N
//                       N of one case, for bench/count-instructions
#include "ui/tours/tourholder.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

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
        t_class *c = class_new("toolbaritemsbenchview", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(c, fn_cast<method>(no_content), "patchercomponent", ATOM_PRIVATE, 0);
        view = static_cast<t_object *>(object_alloc(c));
        t_atom file;
        atom_setsym(&file, gensym("toolbar_items_bench.zovtour"));
        guide = static_cast<t_tourguide *>(object_new_typed(_sym_box, gensym("tourguide"), 1, &file));
        for (int i = 0; i < kMasks; ++i) {
            const t_rect r{40.5 + 150 * i, 30.25 + 90 * (i % 3), 64.3, 28.6};
            guide->maskRects->push_back(r);
        }
        holder = std::make_unique<TourHolderComponent>(view);
        holder->setGuide(guide);
        holder->setBounds(0, 0, kWidth, kHeight);
    }
    ~overlay()
    {
        holder.reset();
        guide->maskRects->clear();
        object_free(guide);
        object_free(view);
    }
    void paint()
    {
        juce::Graphics g(image);
        holder->paint(g);
    }
    void direct()
    {
        juce::Graphics g(image);
        for (const t_rect &r : *guide->maskRects) {
            const int left = static_cast<int>(std::floor(r.x)), top = static_cast<int>(std::floor(r.y));
            g.excludeClipRegion({left, top, static_cast<int>(std::ceil(r.x + r.width)) - left,
                                 static_cast<int>(std::ceil(r.y + r.height)) - top});
        }
        g.fillAll(juce::Colour::fromFloatRGBA(0, 0, 0, 0.4f));
    }

    t_object *view = nullptr;
    t_tourguide *guide = nullptr;
    std::unique_ptr<TourHolderComponent> holder;
    juce::Image image{juce::Image::ARGB, kWidth, kHeight, true};
};

overlay *s_overlay = nullptr;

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
    setenv("DISPLAY", "no-display", 1);
    zov_core_init(0x06);
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        tourguide_initclass();
        overlay o;
        s_overlay = &o;
        if (argc == 3 && (std::strcmp(argv[1], "--overlay") == 0 || std::strcmp(argv[1], "--direct") == 0)) {
            const bool painted = std::strcmp(argv[1], "--overlay") == 0;
            for (int i = std::atoi(argv[2]); i > 0; --i)
                painted ? o.paint() : o.direct();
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
