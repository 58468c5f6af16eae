// A view written as a PDF page beside its snapshot: 1,000 message boxes
// (80 x 20, "message text" of 12 characters each) at zoom 1, unlocked, the
// page through the patcher component's capture either way. The file's size
// is a counter (under 1 MB expected); the page is to cost at most three
// snapshots. Needs a display.
//   pdf_bench [benchmark options]
#include "app/themes/themes.h"
#include "app/toolkit/toolkit.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "objects/control/common/internals.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kBoxes = 1000;
constexpr int kColumns = 25;

juce::JUCEApplicationBase *no_application()
{
    return nullptr;
}

struct generated {
    generated()
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        // Message boxes made as such: typed into an object box, "message"
        // makes an empty one of no size.
        for (int i = 0; i < kBoxes; ++i)
            newobject_sprintf(patcher, "@zovclass message @text \"message text\" @patching_rect %d %d 80 20",
                              (i % kColumns) * 90, (i / kColumns) * 30);
        jpatcher_set_locked(patcher, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        patcherview_set_visible(&view->ob, 1);
        view->patchercomponent->setBounds(0, 0, 2300, 1250);
        view->patchingmargin = 0;
        view->patchercomponent->doUpdateBounds(true, false);
        folder = juce::File::createTempFile("pdfbench");
        folder.createDirectory();
        char name[MAX_PATH_CHARS];
        path_frompotentialpathname(folder.getChildFile("view.pdf").getFullPathName().toRawUTF8(), &path, name);
    }
    ~generated()
    {
        object_free(patcher);
        folder.deleteRecursively();
    }
    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
    juce::File folder;
    short path = 0;
};

generated *s_patch = nullptr;

void BM_snapshot_1000(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_patch->view->patchercomponent->createPatcherSnapshot(nullptr, false, true, nullptr, 0));
}
BENCHMARK(BM_snapshot_1000)->Unit(benchmark::kMillisecond);

void BM_pdf_1000(benchmark::State &state)
{
    for (auto _ : state)
        s_patch->view->patchercomponent->createPatcherSnapshot(nullptr, false, true, "view.pdf", s_patch->path);
    state.counters["file_KB"] = static_cast<double>(s_patch->folder.getChildFile("view.pdf").getSize()) / 1024.0;
}
BENCHMARK(BM_pdf_1000)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "pdf_bench needs a display: run it under scripts/with-display\n");
        return 1;
    }
    zov_core_init(0x20);
    juce::JUCEApplicationBase::createInstance = &no_application;
    patcherview_initjuce();
    zov_patcher_init();
    zov_patcher_internals_init();
    zov_internals_init();
    jnewobj_initclass();
    patcherview_initclass();
    {
        generated patch;
        s_patch = &patch;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_patch = nullptr;
    }
    patcherview_uninitjuce();
    zov_core_deinit();
    return 0;
}
