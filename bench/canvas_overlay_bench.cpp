// The canvas and the box layers: a 1,920 x 1,200 unlocked content paint
// with the dot grid at 15 beside filling the background and the same dots'
// rectangle list directly (at most 1.3 times that expected), and painting a
// current box layer (a start that answers null, then the paint) beside
// drawing its surface directly (at most 1.2 times). Needs a display.
//   canvas_overlay_bench [benchmark options]
//   canvas_overlay_bench --paint N | --dots N | --layer N | --surface N
//                        N of one case, for bench/count-instructions
#include "bench/bench_view.h"

#include "ui/patcherview/boxes/box_layer.h"
#include "ui/patcherview/component/patcher_content_component.h"

#include "zov/attr.h"
#include "zov/jgraphics.h"

#include <cstring>

namespace {

// At a spacing of 15 this gives 128 columns by 80 rows, so 10,240 dots.
constexpr int kWidth = 1920, kHeight = 1200;
constexpr float kGrid = 15;

// One fixture serves all four cases, so each pair compares work on the same image, colours, box
// and surface. The constructor does the setup once, and the methods hold just what is measured.
struct generated : zov_bench::rect_patcher {
    generated() : rect_patcher(1, 1)
    {
        jpatcher_set_locked(patcher, 0);
        t_atom av[2];
        atom_setfloat(av, kGrid);
        atom_setfloat(av + 1, kGrid);
        object_attr_setvalueof(patcher, gensym("gridsize"), 2, av);
        object_attr_setlong(&view->ob, gensym("grid"), 0);
        content = static_cast<PatcherContentComponent *>(view->patchercomponent->getContentComponent());
        content->setSize(kWidth, kHeight);
        // The dots are 1 x 1 and 15 apart, so they can't overlap. addWithoutMerging therefore
        // skips the overlap handling of a plain add without changing the area covered.
        for (float y = 0; y < kHeight; y += kGrid)
            for (float x = 0; x < kWidth; x += kGrid)
                dots.addWithoutMerging({x, y, 1, 1});
        background = content->getBackgroundColour();

        box = jpatcher_get_firstobject(patcher);
        // The layer is drawn here once, so that it is already current when layer_paint runs and
        // its start answers null. Changing the name or the 40 x 20 size here means changing it in
        // layer_paint too.
        t_jgraphics *l = jbox_start_layer(box, &view->ob, layer, 40, 20);
        jgraphics_set_source_rgba(l, 0.2, 0.4, 0.6, 1);
        jgraphics_rectangle_fill_fast(l, 0, 0, 40, 20);
        jbox_end_layer(box, &view->ob, layer);
        // Fetched after the layer is ended, and borrowed from the box's layer: the destructor
        // leaves it alone and destroys just the target and its context.
        surface = static_cast<t_boxlayer *>(object_method(&view->ob, gensym("getboxlayer"), box, layer))->surface;
        target = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 100);
        g = jgraphics_create(target);
        // jbox_paint_layer is given the view and no context, so the view has to carry one.
        // surface_draw uses the same context, and both sides draw to the same target.
        patcherview_set_jgraphics(&view->ob, g);
    }
    ~generated()
    {
        // Detached from the view before it is destroyed, so the view isn't left holding a dead
        // context. The target goes last because the context draws on it.
        patcherview_set_jgraphics(&view->ob, nullptr);
        jgraphics_destroy(g);
        jgraphics_surface_destroy(target);
    }
    void paint()
    {
        // The context is made anew in each call, here and in dots_directly, so its cost falls on
        // both sides of the comparison.
        juce::Graphics out(image);
        content->paint(out);
    }
    void dots_directly()
    {
        juce::Graphics out(image);
        out.fillAll(background);
        out.setColour(background.contrasting(0.2f));
        out.fillRectList(dots);
    }
    void layer_paint()
    {
        // Ending is tied to a start that returned a context. With a current layer the start gives
        // null, nothing is redrawn and the paint below is the main cost.
        if (jbox_start_layer(box, &view->ob, layer, 40, 20))
            jbox_end_layer(box, &view->ob, layer);
        jbox_paint_layer(box, &view->ob, layer, 10, 10);
    }
    // Source and destination are both 40 x 20, so nothing is scaled, and the offset of 10, 10
    // matches layer_paint.
    void surface_draw() { jgraphics_image_surface_draw(g, surface, {0, 0, 40, 20}, {10, 10, 40, 20}); }

    PatcherContentComponent *content = nullptr;
    juce::Image image{juce::Image::RGB, kWidth, kHeight, true};
    juce::RectangleList<float> dots;
    juce::Colour background;
    t_object *box = nullptr;
    t_symbol *layer = gensym("benchlayer");
    t_jsurface *surface = nullptr, *target = nullptr;
    t_jgraphics *g = nullptr;
};

// The benchmark functions take no fixture argument and reach it through this pointer. It owns
// nothing: main sets it before any case runs and clears it before the fixture is destroyed.
generated *s_patch = nullptr;

void BM_content_paint_1920x1200(benchmark::State &state)
{
    for (auto _ : state)
        s_patch->paint();
}
BENCHMARK(BM_content_paint_1920x1200)->Unit(benchmark::kMillisecond);

void BM_background_and_dots_directly(benchmark::State &state)
{
    for (auto _ : state)
        s_patch->dots_directly();
}
BENCHMARK(BM_background_and_dots_directly)->Unit(benchmark::kMillisecond);

void BM_current_layer_paint(benchmark::State &state)
{
    for (auto _ : state)
        s_patch->layer_paint();
}
BENCHMARK(BM_current_layer_paint)->Unit(benchmark::kMicrosecond);

void BM_surface_draw(benchmark::State &state)
{
    for (auto _ : state)
        s_patch->surface_draw();
}
BENCHMARK(BM_surface_draw)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char **argv)
{
    // Checked before the view bench starts, so a missing display ends in a message and exit code
    // 1.
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "canvas_overlay_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_bench::start_view_bench();
    {
        // The inner block destroys the fixture, with its patcher and view, before stop_view_bench
        // is called.
        generated patch;
        s_patch = &patch;
        struct plain {
            const char *flag;
            void (generated::*run)();
        };
        const plain cases[] = {{"--paint", &generated::paint},
                               {"--dots", &generated::dots_directly},
                               {"--layer", &generated::layer_paint},
                               {"--surface", &generated::surface_draw}};
        bool ran = false;
        // Needs exactly a flag and a count: "--dots 100" calls dots_directly 100 times without the
        // benchmark library, which keeps the library's own work out of an instruction count. A
        // count of 0, or text atoi can't read, runs nothing but still sets ran, so the benchmarks
        // are skipped.
        for (const plain &c : cases)
            if (argc == 3 && std::strcmp(argv[1], c.flag) == 0) {
                for (int i = std::atoi(argv[2]); i > 0; --i)
                    (patch.*c.run)();
                ran = true;
            }
        if (!ran) {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        s_patch = nullptr;
    }
    zov_bench::stop_view_bench();
    return 0;
}
