// Patcher toolbars beside what their work comes down to, all in one run
// (valgrind --tool=callgrind toolbar_bench): refreshing a toolbar of 20
// entries may take up to 1.5 times their 20 status look-ups; painting an
// entry's 16-pixel icon up to 1.5 times copying the drawing, replacing two
// colours and drawing it; laying out a frame with four toolbars and two
// bars up to 1.5 times 20 setBounds. Needs a display.
#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "core/object/messages/dispatch.h"
#include "tests/support/shipped_icons.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/patcher_toolbar_item_factory.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pairs each measured path with a baseline made of plainer calls, so that the ratio of the two can
// be read from one run. The update, status and layout cases each build a bench_frame of their own,
// while the icon cases draw into images of 29 by 34 pixels and need no frame. What they share is
// set up once in main and found again by symbol name: the icon file comes first, then the kernel,
// JUCE, the svg format and the toolbars, and only then the benchmarks.
constexpr int kEntries = 20;

// Used twice, as the file the command's icon is loaded from and as the text icon() parses, so both
// paint cases draw the same shapes. Its only colours are the black and white that
// loop_copy_replace_draw replaces.
const char *kIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<rect width="16" height="16" fill="#ffffff"/>
<path d="M4 7V5a4 4 0 0 1 8 0v2h-2V5a2 2 0 0 0-4 0v2z" fill="#000000"/><rect x="3" y="7" width="10" height="8" fill="#000000"/>
</svg>)";

// A view as the frame sees one.
struct bench_view {
    // Has to stay the first member: object_alloc's result is cast to bench_view, and &view->ob is
    // passed on as the object.
    t_object ob;
    char toolbarvisible;
    t_symbol *toolbarid;
    // Not owned: it points at the patcher member of the bench_frame that made the view.
    juce::Component *patcher;
};
void bench_view_patchercomponent(bench_view *x, juce::Component **out) { *out = x->patcher; }
// Answers the same non-null value for every command, so the entries do not differ in this respect.
void *bench_view_visible(bench_view *, t_symbol *, long) { return reinterpret_cast<void *>(1); }

t_class *bench_view_class()
{
    // Built on the first call only. Several benchmarks make a bench_frame, and the library may
    // call each of them more than once while it looks for an iteration count, but the class must
    // be registered once.
    static t_class *c = [] {
        t_class *k = class_new("toolbarbenchview", nullptr, nullptr, sizeof(bench_view), nullptr, 0);
        // The attribute reads the field through its byte offset, so the type named here has to
        // match the member's: "char" for toolbarvisible, "symbol" for toolbarid.
        class_addattr(k, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr,
                                         offsetof(bench_view, toolbarvisible)));
        class_addattr(k, attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(bench_view, toolbarid)));
        class_addmethod(k, fn_cast<method>(bench_view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(bench_view_visible), "toolbarcommandvisible", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Twenty commands on each of the four edges' toolbars.
void define_toolbars()
{
    std::vector<t_atom> names(kEntries);
    // The names run from benchcommand0 to benchcommand19, and each is defined as a command before
    // the toolbar lists it.
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = "benchcommand" + std::to_string(i);
        jcommand_new(gensym(name.c_str()), gensym(name.c_str()), gensym("owner"), nullptr, nullptr, nullptr, nullptr,
                     nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        atom_setsym(&names[i], gensym(name.c_str()));
    }
    jtoolbar_new(gensym("benchbar"), kEntries, names.data());
    // One toolbar is named four times, so a single list of commands serves the whole group.
    jtoolbargroup_new(gensym("benchgroup"), gensym("benchbar"), gensym("benchbar"), gensym("benchbar"),
                      gensym("benchbar"));
}

struct bench_frame {
    bench_frame()
    {
        // The view's fields are filled in before the frame is built on it, so the frame's
        // constructor already finds the toolbar group and the patcher.
        view = static_cast<bench_view *>(object_alloc(bench_view_class()));
        view->toolbarvisible = 1;
        view->toolbarid = gensym("benchgroup");
        view->patcher = &patcher;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 800, 600);
        // In a window, as frames always are: entries ask for its activity.
        window.addChildComponent(*frame);
        // One layout is done here, outside the measured loops, which therefore start from a frame
        // that has its size and its entries placed.
        frame->layout(0);
    }
    ~bench_frame()
    {
        // The frame was built on the view and has to go before it. Left to the member destructors,
        // it would go only after this body had freed the view.
        frame.reset();
        object_free(view);
    }
    juce::TopLevelWindow window{"bench", false};
    juce::Component patcher;
    bench_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

// Each measured loop is a function of its own, so that callgrind counts the
// loop alone (--toggle-collect='*loop_update_toolbar*'), not the set-up.
[[gnu::noinline]] void loop_update_toolbar(benchmark::State &state, PatcherToolbarComponent *toolbar)
{
    for (auto _ : state)
        toolbar->getFactory()->updateToolbar();
}

void BM_update_toolbar_of_20(benchmark::State &state)
{
    bench_frame f;
    loop_update_toolbar(state, f.frame->getToolbar(PatcherToolbarComponent::bottom));
}
BENCHMARK(BM_update_toolbar_of_20);

// Taking the list by const reference keeps it alive for the whole loop even if getItems returns it
// by value.
template <class Items> [[gnu::noinline]] void loop_status(benchmark::State &state, const Items &items, t_object *view)
{
    for (auto _ : state)
        for (t_jtoolbaritem *item : items) {
            // Both values are reset for each item, so no answer carries over from the one before.
            // Using their sum keeps the compiler from dropping either.
            long ticked = 0, enabled = 1;
            jtoolbaritem_getstatus(item, view, &ticked, &enabled);
            benchmark::DoNotOptimize(ticked + enabled);
        }
}

void BM_status_of_20(benchmark::State &state)
{
    bench_frame f;
    loop_status(state, f.frame->getToolbar(PatcherToolbarComponent::bottom)->getFactory()->getItems(), &f.view->ob);
}
BENCHMARK(BM_status_of_20);

std::unique_ptr<juce::Drawable> icon() { return juce::Drawable::createFromImageData(kIcon, std::strlen(kIcon)); }

[[gnu::noinline]] void loop_entry_paint(benchmark::State &state, PatcherToolbarItemComponent &entry, juce::Graphics &g)
{
    // Calls the paint routine directly, without a repaint or a message loop. The size is that of
    // the whole entry, and the two flags say that the mouse is neither over it nor down.
    for (auto _ : state)
        entry.paintButtonArea(g, 29, 34, false, false);
}

void BM_entry_paint(benchmark::State &state)
{
    // The icon is given by the name of the file that write_icon put in the icons folder.
    jcommand_new(gensym("benchiconcommand"), gensym("Lock"), gensym("owner"), nullptr, nullptr, nullptr, nullptr,
                 nullptr, 0, 0, gensym("benchlock.svg"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                 nullptr);
    t_jtoolbaritem *item = jtoolbaritem_new(gensym("benchiconcommand"));
    PatcherToolbarComponent toolbar(PatcherToolbarComponent::bottom);
    PatcherToolbarItemComponent entry(&toolbar, 2, item);
    // Without an icon there would be little to paint and the timing would look far too good, so
    // the case reports an error instead of a number.
    if (!entry.getIcon()) {
        state.SkipWithError("no icon");
        return;
    }
    entry.setBounds(0, 0, 29, 34);
    juce::Image image(juce::Image::ARGB, 29, 34, true);
    juce::Graphics g(image);
    loop_entry_paint(state, entry, g);
}
BENCHMARK(BM_entry_paint);

[[gnu::noinline]] void loop_copy_replace_draw(benchmark::State &state, const juce::Drawable &drawable,
                                             juce::Graphics &g)
{
    // The square sits in the middle of the 29 by 34 area: (29 - 16) / 2 = 6.5 and (34 - 16) / 2 =
    // 9.
    const juce::Rectangle<float> square(6.5f, 9.0f, 16.0f, 16.0f);
    for (auto _ : state) {
        // replaceColour changes the drawing itself, so each pass needs a fresh copy. On a reused
        // one the second pass would find no black or white left to replace.
        auto copy = drawable.createCopy();
        copy->replaceColour(juce::Colours::black, juce::Colours::darkgrey);
        copy->replaceColour(juce::Colours::white, juce::Colours::lightgrey);
        copy->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
    }
}

void BM_copy_replace_draw(benchmark::State &state)
{
    auto drawable = icon();
    juce::Image image(juce::Image::ARGB, 29, 34, true);
    juce::Graphics g(image);
    loop_copy_replace_draw(state, *drawable, g);
}
BENCHMARK(BM_copy_replace_draw);

[[gnu::noinline]] void loop_frame_layout(benchmark::State &state, PatcherFrameComponent &frame)
{
    for (auto _ : state)
        frame.layout(0);
}

void BM_frame_layout(benchmark::State &state)
{
    bench_frame f;
    // Both bars are switched on before the loop, so the cost of showing them is not counted, only
    // that of placing them.
    f.frame->setFindVisible(true);
    f.frame->setTransportBarVisible(true);
    loop_frame_layout(state, *f.frame);
}
BENCHMARK(BM_frame_layout);

[[gnu::noinline]] void loop_20_setbounds(benchmark::State &state,
                                        std::vector<std::unique_ptr<juce::Component>> &children)
{
    // Flips between 0 and 1 because JUCE's setBounds does next to nothing when the bounds stay the
    // same. Child 3, for example, goes from x 31 and width 11 to x 30 and width 10 and back, so
    // every call both moves and resizes.
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        for (int i = 0; i < kEntries; ++i)
            children[i]->setBounds(i * 10 + shift, 0, 10 + shift, 34);
    }
}

void BM_20_setbounds(benchmark::State &state)
{
    // Declared before the children so that it outlives them: each child takes itself out of its
    // parent when it is destroyed.
    juce::Component parent;
    std::vector<std::unique_ptr<juce::Component>> children;
    for (int i = 0; i < kEntries; ++i) {
        children.push_back(std::make_unique<juce::Component>());
        parent.addAndMakeVisible(*children.back());
    }
    loop_20_setbounds(state, children);
}
BENCHMARK(BM_20_setbounds);

}

// The icon in the "icons" folder beside the program, whose folder the kernel
// walks with the runtime flag; written before the kernel reads it.
void write_icon()
{
    namespace fs = std::filesystem;
    // The link leads to the running program itself, so the folder is found whatever the working
    // directory is.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "icons";
    fs::create_directories(folder);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(folder / "benchlock.svg") << kIcon;
}

int main(int argc, char **argv)
{
    write_icon();
    zov_core_init(0x06);
    {
        // The inner block ends JUCE's part before the kernel is shut down below.
        juce::ScopedJuceInitialiser_GUI gui;
        zov_test::register_svg_format();
        define_toolbars();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    zov_core_deinit();
    return 0;
}
