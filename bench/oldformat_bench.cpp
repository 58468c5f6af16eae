// Old-format patcher text to a patcher: 1,000 and 10,000 "#P newex" records
// (object boxes hosting "b"), each box after the first with a "#P connect" from
// the box before, either right after its box or all after the boxes (as
// saved files hold them), parsed into a message buffer untimed; timed:
// evaluating the buffer into a new patcher. Items are boxes, comparable with
// the dictionary-to-patcher figure of patcher_dictionary_bench.
#include "patcher/record/jpatcher.h"

#include "core/object/messages/dispatch.h"
#include "objects/control/common/internals.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// "newex" records make object boxes hosting "b" (the built-in bangbang).
void setup()
{
    static const bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_internals_init();
        return true;
    }();
    (void)started;
}

// Box positions count from the newest: interleaved, each cord joins the
// two newest boxes; written after every box (as files store them), box i
// is at n - 1 - i.
t_binbuf *old_text(long boxes, bool cords_last)
{
    setup();
    std::string text = "#N vpatcher 10 59 610 459;\n";
    for (long i = 0; i < boxes; ++i) {
        text += "#P newex " + std::to_string(20 * (i % 50)) + " " + std::to_string(30 * (i / 50)) +
                " 40 196617 b;\n";
        if (i > 0 && !cords_last)
            text += "#P connect 1 0 0 0;\n";
    }
    for (long i = 1; cords_last && i < boxes; ++i)
        text += "#P connect " + std::to_string(boxes - i) + " 0 " + std::to_string(boxes - 1 - i) + " 0;\n";
    text += "#P pop;\n";
    t_binbuf *b = binbuf_new();
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size()));
    std::memcpy(*h, text.data(), text.size());
    binbuf_text(b, h, static_cast<long>(text.size()));
    sysmem_freehandle(h);
    return b;
}

t_object *evaluate(t_binbuf *b)
{
    long before = jpatcher_instancecount();
    binbuf_eval(b, 0, nullptr, nullptr);
    return jpatcher_instancecount() > before ? g_zov_newest : nullptr;
}

void BM_oldformat_to_patcher(benchmark::State &state)
{
    t_binbuf *b = old_text(state.range(0), state.range(1) != 0);
    t_object *probe = evaluate(b);
    state.counters["cords"] =
        probe ? static_cast<double>(linklist_getsize(reinterpret_cast<t_jpatcher *>(probe)->p_lines)) : -1;
    if (probe)
        object_free(probe);
    for (auto _ : state) {
        t_object *p = evaluate(b);
        state.PauseTiming();
        if (p)
            object_free(p);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    freeobject(reinterpret_cast<t_object *>(b));
}
// Second argument: 0 cords among the boxes, 1 cords after them.
BENCHMARK(BM_oldformat_to_patcher)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"boxes", "cordslast"})
    ->Unit(benchmark::kMillisecond);

}
