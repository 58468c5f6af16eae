// Undo recording against the work it records, each pair in the same run
// (compare under callgrind, or by time):
// - a 10,000-step setboxrect drag in one transaction, per step, against
//   setting the rectangle alone (target: at most 4 times; the drag keeps one
//   undo and one do invocation);
// - rewriting the crash-recovery log of 1,000 commands of 10 invocations
//   each past the save, against writing the same dictionary with
//   dictionary_write (target: at most 2 times);
// - snapping a point to the nearest of 1,000 boxes, against reading their
//   rectangles (target: at most 3 times).
#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include "bench/bench_boxes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Times undo recording, log writing and box snapping, each beside a plainer loop over the same
// kind of patcher. Every benchmark builds its own patcher before its timed loop and frees it
// afterwards, so undo history and box positions never carry over from one to the next. What they
// share is the box class, which box_class registers on first use together with starting the kernel
// and the patcher layer. The two log benchmarks start from the same 1,000-command history.
void *undo_box_new(t_symbol *, long argc, t_atom *argv);

// The static's initialiser runs once, on the first call. The recovery folder goes into the
// environment before the kernel starts, so code that reads it from then on finds the temporary
// folder. undo_box_new calls back into this function, so no box may be made until the lambda has
// returned: re-entering a static's initialiser is undefined.
t_class *box_class()
{
    static t_class *c = [] {
        const std::string folder = std::filesystem::temp_directory_path() / "zov-undo-bench";
        setenv("ZOV_RECOVERY_FOLDER", folder.c_str(), 1);
        zov_core_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        return zov_bench::cheap_box_class("undobenchbox", fn_cast<method>(undo_box_new));
    }();
    return c;
}

void *undo_box_new(t_symbol *, long argc, t_atom *argv)
{
    return zov_bench::cheap_box_make(box_class(), argc, argv);
}

t_object *patcher_with_boxes(long n, std::vector<t_atom> &boxes)
{
    // Called for its side effect: patcher_of_boxes is given the class by name, so the class has to
    // be registered first.
    box_class();
    return zov_bench::patcher_of_boxes("undobenchbox", n, 11, boxes);
}

constexpr long kDragSteps = 10000;

void drag_recorded(benchmark::State &state)
{
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_boxes(1, boxes);
    t_object *c = jpatcher_get_controller(p);
    for (auto _ : state) {
        // The transaction opens and closes inside the timed loop, so its cost is spread over the
        // 10,000 steps, and each iteration commits one more drag on the same patcher.
        jpatchercontroller_begintransaction(c, "setboxrect");
        for (long i = 0; i < kDragSteps; ++i) {
            // The left edge runs from 0 to 499 and wraps, so step 499 sets 499 and step 500 sets
            // 0. Neighbouring steps always differ, also across iterations (499, then 0), so no
            // step repeats the rectangle before it.
            const t_rect r{static_cast<double>(i % 500), 10, 40, 20};
            jpatchercontroller_setboxrect(c, 1, boxes.data(), _sym_patching_rect, &r);
        }
        jpatchercontroller_endtransaction(c);
    }
    // Counting steps rather than iterations makes the items-per-second figure a per-step one,
    // directly comparable with drag_plain.
    state.SetItemsProcessed(state.iterations() * kDragSteps);
    object_free(p);
}
BENCHMARK(drag_recorded)->Unit(benchmark::kMillisecond);

void drag_plain(benchmark::State &state)
{
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_boxes(1, boxes);
    // The object is taken out of its atom once, outside the loop, because the direct setter wants
    // the box itself where the controller takes atoms.
    auto *b = static_cast<t_object *>(atom_getobj(boxes.data()));
    for (auto _ : state)
        for (long i = 0; i < kDragSteps; ++i) {
            // Must stay the same sequence of rectangles as in drag_recorded, or the two would
            // differ by more than the recording.
            const t_rect r{static_cast<double>(i % 500), 10, 40, 20};
            jbox_set_rect_for_sym(b, _sym_patching_rect, &r);
        }
    state.SetItemsProcessed(state.iterations() * kDragSteps);
    object_free(p);
}
BENCHMARK(drag_plain)->Unit(benchmark::kMillisecond);

// 1,000 committed commands of 10 rectangle invocations each, past a save
// at 0.
t_object *patcher_with_history(std::vector<t_atom> &boxes)
{
    t_object *p = patcher_with_boxes(10, boxes);
    t_object *c = jpatcher_get_controller(p);
    // The command number becomes the left edge and the box index the top: command 7 moves box 3 to
    // (7, 3). Every command therefore gives each box a rectangle different from the previous
    // command's.
    for (long k = 0; k < 1000; ++k) {
        jpatchercontroller_begintransaction(c, "setboxrect");
        for (long i = 0; i < 10; ++i) {
            const t_rect r{static_cast<double>(k), static_cast<double>(i), 40, 20};
            jpatchercontroller_setboxrect(c, 0, &boxes[static_cast<size_t>(i)], _sym_patching_rect, &r);
        }
        jpatchercontroller_endtransaction(c);
    }
    return p;
}

void log_update(benchmark::State &state)
{
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_history(boxes);
    t_undomanager *m = jpatchercontroller_getundomanager(jpatcher_get_controller(p));
    // Nothing is edited between passes, so each update starts from the same committed history.
    for (auto _ : state)
        undomanager_doupdatelogfile(m);
    object_free(p);
}
BENCHMARK(log_update)->Unit(benchmark::kMillisecond);

void log_dictionary_write(benchmark::State &state)
{
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_history(boxes);
    t_undomanager *m = jpatchercontroller_getundomanager(jpatcher_get_controller(p));
    t_dictionary *d = dictionary_new();
    // The dictionary is filled once before timing, so the loop measures writing it out and not
    // collecting the commands.
    undomanager_appendtodictionary(m, d, 0);
    short path = 0;
    char file[MAX_FILENAME_CHARS];
    // Resolves the recovery log folder, so the comparison file is written to that same folder.
    // Only the path is used afterwards.
    path_frompathname(jpatchercontroller_logfolder(), &path, file);
    for (auto _ : state)
        dictionary_write(d, "dictionary_write.json", path);
    object_free(d);
    object_free(p);
}
BENCHMARK(log_dictionary_write)->Unit(benchmark::kMillisecond);

void snap_to_box(benchmark::State &state)
{
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_boxes(1000, boxes);
    for (auto _ : state) {
        // Both coordinates are passed by address and can be changed by the call, so they are reset
        // on every pass to keep the starting point the same.
        double x = 1000, y = 1000;
        benchmark::DoNotOptimize(jpatcher_snappointtoobject(p, nullptr, &x, &y, 0, nullptr, 5, 0, nullptr, 1));
    }
    object_free(p);
}
BENCHMARK(snap_to_box)->Unit(benchmark::kMicrosecond);

void read_box_rects(benchmark::State &state)
{
    std::vector<t_atom> boxes;
    t_object *p = patcher_with_boxes(1000, boxes);
    for (auto _ : state)
        for (t_object *b = jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
            t_rect r{};
            jbox_get_rect_for_sym(b, _sym_patching_rect, &r);
            // Marks every rectangle as used, so that the compiler cannot drop the reads.
            benchmark::DoNotOptimize(r);
        }
    object_free(p);
}
BENCHMARK(read_box_rects)->Unit(benchmark::kMicrosecond);

}
