// A keystroke into a box's text field (the text set one character longer,
// the box fitted to it) against measuring that text in the box's font: the
// keystroke should take at most two and a half times the measurement.
//
// For callgrind (N keystrokes or measurements):
//   textfield_bench --plain keystroke|measure N
#include "ui/textfield/textfield_toolkit.h"

#include "core/object/interfaces/textfield_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up a real patcher holding one box with a text field, then either types into that field or
// only measures the same text in the box's font. Both jobs step through one list of growing texts
// by a running index, so equal counts cover equal texts. The scene is built once, on first use,
// and shared by the benchmarks and the plain mode, which repeats one job a given number of times
// without the benchmark library.
struct text_box {
    t_jbox box;
};

// Runs when the scene creates its box, so the class must be registered by then; the lookup is done
// once and kept. If jbox_new fails, the half-made object is freed and the caller gets null.
void *text_box_new(t_symbol *, long argc, t_atom *argv)
{
    static t_class *c = class_findbyname(_sym_box, gensym("benchtextbox"));
    auto *x = static_cast<text_box *>(object_alloc(c));
    if (jbox_new(&x->box, JBOX_TEXTFIELD | JBOX_FONTATTR, argc, argv) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    jbox_ready(&x->box);
    return x;
}

struct scene {
    // Declared first so that it is destroyed last, after the destructor body has released the font
    // and the patcher. It is held by pointer so that the constructor can set the environment
    // before the toolkit starts.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    t_object *patcher = nullptr;
    t_jbox *box = nullptr;
    t_jfont *font = nullptr;
    // Typed one character at a time; the last one starts again.
    std::vector<std::string> texts;

    scene()
    {
        // Must come before the toolkit starts; the final 1 replaces any display already set.
        setenv("DISPLAY", "no-display", 1);
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        // The flags given to jbox_initclass below are the same ones text_box_new passes to
        // jbox_new; change them together.
        t_class *c = class_new("benchtextbox", fn_cast<method>(text_box_new),
                               fn_cast<method>(+[](text_box *x) { jbox_free(&x->box); }), sizeof(text_box), nullptr,
                               ATOM_VARARGS, 0);
        jbox_initclass(c, JBOX_TEXTFIELD | JBOX_FONTATTR);
        class_register(_sym_box, c);
        textfield_initclass();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_atom a;
        // The patcher travels to the box as its single creation argument, which text_box_new hands
        // on to jbox_new.
        atom_setobj(&a, patcher);
        box = static_cast<t_jbox *>(object_new_typed(_sym_box, gensym("benchtextbox"), 1, &a));
        jbox_setrect(box, _sym_patching_rect, 20, 20, 120, 20);
        jpatcher_update_boxes_before_vis(patcher);
        object_attr_setchar(jbox_get_textfield(&box->b_ob), gensym("editwhenunlocked"), 1);
        font = jbox_createfont(&box->b_ob);
        const std::string typed = "metro 500 @active 1 @quantize 4n @interval 250";
        // The 46 characters give 46 texts: "m", "me", "met" and so on up to the whole line. Index
        // 46 wraps to 46 % 46 = 0, which is "m" again.
        for (size_t n = 1; n <= typed.size(); ++n)
            texts.push_back(typed.substr(0, n));
    }
    // Fonts go before the toolkit.
    ~scene()
    {
        jfont_destroy(font);
        object_free(patcher);
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void keystroke(scene &s, long i)
{
    interface_textfield_settext(reinterpret_cast<_textfield *>(s.box->b_textfield),
                                s.texts[static_cast<size_t>(i) % s.texts.size()].c_str());
}

// The wrap width of 112 is fixed here and does not follow the box, which starts 120 wide. The sum
// is returned so that the caller has a result to keep alive.
double measure(scene &s, long i)
{
    double w = 0, h = 0;
    long lines = 0;
    jfont_text_measuretext_wrapped(s.font, s.texts[static_cast<size_t>(i) % s.texts.size()].c_str(), 112, 1, &w, &h,
                                   &lines);
    return w + h;
}

void BM_keystroke(benchmark::State &state)
{
    scene &s = the_scene();
    long i = 0;
    for (auto _ : state)
        keystroke(s, i++);
}
BENCHMARK(BM_keystroke);

void BM_measure(benchmark::State &state)
{
    scene &s = the_scene();
    long i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(measure(s, i++));
}
BENCHMARK(BM_measure);

// Returns 2 for an unknown job, but the name is only checked inside the loop, so a count of zero
// or less returns 0 whatever the name.
int plain(const char *what, long n)
{
    scene &s = the_scene();
    double sum = 0;
    for (long i = 0; i < n; ++i) {
        if (!std::strcmp(what, "keystroke"))
            keystroke(s, i);
        else if (!std::strcmp(what, "measure"))
            sum += measure(s, i);
        else
            return 2;
        benchmark::DoNotOptimize(sum);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Four arguments means the program name, the switch, the job and the count; any other command
    // line goes to the benchmark library.
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
