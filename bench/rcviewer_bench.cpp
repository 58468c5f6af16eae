// The resolve-conflicts grid's cell texts against the entry walks alone, in
// the same run (compare under callgrind with --toggle-collect on each
// benchmark's function): the texts of 40 visible rows by 4 columns of a
// collective of 10,000 entries with 1,000 conflicts, each cell finding its
// entry afresh, against the same 160 walks calling xpcentry_isconflict
// alone (target: at most 1.3 times).
#include "ui/inspector/gui/resolveconflicts/resolveconflicts.h"

#include "core/path/collectives/xpcoll.h"
#include "patcher/record/jpatcher.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Fills a collective with entries of which every tenth differs in its disk date, opens the
// resolve-conflicts view on it, and asks its grid for the text of 160 cells per iteration. The
// second benchmark finds the entry behind each of the same cells with a bare loop over the
// collective. Both use one shared fixture and the same rows, so the difference between them is
// what the grid adds to the walk.
constexpr long kEntries = 10000;
constexpr long kEvery = 10; // one conflict in ten entries
// Rows count conflicts from 1, so row 481 is the entry at index 4800 and the last row, 520, the
// one at 5190. Each walk therefore passes about half of the entries.
constexpr long kFirstRow = 481;
constexpr long kRows = 40;
const char *const kColumns[] = {"name", "device", "action", "disk"};

struct conflicts {
    t_object *owner;
    t_xpcoll *collective;
    t_jdataview *dv = nullptr;
    conflicts()
    {
        zov_core_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jdataview_initclass();
        collective = xpcoll_new(gensym("bench"), 0, nullptr, false);
        for (long i = 0; i < kEntries; ++i) {
            t_xpcentry *e = xpcoll_newentry(collective);
            e->e_name = gensym(("file" + std::to_string(i) + ".txt").c_str());
            e->e_type = 0x54455854; // 'TEXT'
            e->e_moddate = 1000;
            e->e_size = 4096;
            // Entries 0, 10, 20 and so on get a disk date other than their e_moddate. The sizes
            // agree everywhere, so the date is the one difference.
            e->e_diskdate = i % kEvery ? 1000 : 2000;
            e->e_disksize = 4096;
            e->e_mergeaction = 0;
        }
        collective->c_recount = 1;
        owner = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        object_attr_setobj(owner, gensym("collective"), &collective->c_ob);
        auto *x = reinterpret_cast<t_resolveconflicts *>(resolveconflicts_show(owner));
        // dv stays null when no view or viewer comes up, which cell_texts checks before it uses
        // the grid.
        if (x && x->viewer)
            dv = reinterpret_cast<t_rcviewer *>(x->viewer)->dv;
    }
    ~conflicts()
    {
        // The patcher lets go of the collective before it is freed.
        object_attr_setobj(owner, gensym("collective"), nullptr);
        object_free(owner);
    }
};

conflicts &shared()
{
    static conflicts c;
    return c;
}

void cell_texts(benchmark::State &state)
{
    conflicts &c = shared();
    if (!c.dv) {
        state.SkipWithError("no grid");
        return;
    }
    char text[256];
    for (auto _ : state)
        for (long r = kFirstRow; r < kFirstRow + kRows; ++r)
            for (const char *col : kColumns) {
                // The row reference is the row number itself cast to the pointer type, not an
                // address.
                jdataview_getcelltext(c.dv, gensym(col), reinterpret_cast<t_rowref>(static_cast<t_atom_long>(r)), text,
                                      sizeof text);
                benchmark::DoNotOptimize(text);
            }
    state.SetItemsProcessed(state.iterations() * kRows * 4);
}
BENCHMARK(cell_texts)->Iterations(20);

void entry_walks(benchmark::State &state)
{
    conflicts &c = shared();
    for (auto _ : state)
        for (long r = kFirstRow; r < kFirstRow + kRows; ++r)
            for (long col = 0; col < 4; ++col) {
                // Counts down to the wanted conflict. The decrement sits behind the && and so runs
                // for conflicts alone: for row 481 the 481st conflict brings k to 0 and ends the
                // walk.
                long k = r;
                t_xpcentry *found = nullptr;
                for (t_xpcentry *e : *c.collective->c_entries)
                    if (xpcentry_isconflict(e) && --k == 0) {
                        found = e;
                        break;
                    }
                // Uses the result, so the compiler cannot drop the walk.
                benchmark::DoNotOptimize(found);
            }
    state.SetItemsProcessed(state.iterations() * kRows * 4);
}
BENCHMARK(entry_walks)->Iterations(20);

}

BENCHMARK_MAIN();
