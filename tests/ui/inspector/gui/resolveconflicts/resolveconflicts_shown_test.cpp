// The resolve-conflicts window as shown: two conflicts, one chosen and one
// still "Choose..." in bold red.
#include "support/interface_colours.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/inspector/gui/resolveconflicts/resolveconflicts.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "core/path/collectives/xpcoll.h"
#include "patcher/record/jpatcher.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Two entries that differ from their disk copies are put in a collective, the collective is given
// to a patcher, and the window opened for that patcher is compared with a stored picture. The
// collective must be attached before the window is shown, since the rows come from it.
TEST(resolveconflicts_shown, two_rows_one_still_to_choose)
{
    // Dates are local: the same zone on every machine.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the zone just set, before a date is turned into text.
    tzset();
    zov_test::editor_views_init();
    zov_test::load_shipped_interface_colours();
    resolveconflicts_initclass();
    t_xpcoll *collective = xpcoll_new(gensym("device"), 0, nullptr, false);
    // drums.wav is 86400 seconds, one day, newer on disk at equal size. notes.txt has equal dates
    // and differs in size, 900 against 1200. Action 0 is still undecided, and 3 takes the disk
    // version.
    const struct {
        const char *name;
        uint32_t moddate, diskdate, size, disksize;
        long action;
    } entries[] = {{"drums.wav", 3800000000u, 3800086400u, 2048, 2048, 0},
                   {"notes.txt", 3800000000u, 3800000000u, 900, 1200, 3}};
    for (const auto &s : entries) {
        t_xpcentry *e = xpcoll_newentry(collective);
        e->e_name = gensym(s.name);
        e->e_type = 0x54455854; // 'TEXT'
        e->e_moddate = s.moddate;
        e->e_diskdate = s.diskdate;
        e->e_size = s.size;
        e->e_disksize = s.disksize;
        e->e_mergeaction = s.action;
    }
    // The entries were filled in directly, so the collective is told to count its conflicts again.
    collective->c_recount = 1;
    auto *owner = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    object_attr_setobj(owner, gensym("collective"), &collective->c_ob);
    object_attr_setsym(owner, gensym("name"), gensym("song"));

    auto *x = reinterpret_cast<t_resolveconflicts *>(resolveconflicts_show(owner));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->patcher, nullptr);
    // Showing the window is partly deferred; its view and holder are looked up only after the
    // queues have run.
    zov_test::pump_low_priority_queue();
    zov_test::pump_for(300);
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(x->patcher));
    ZovTopLevelWindow *w = view && view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getContentScreenBounds(), juce::Rectangle<int>(200, 100, 660, 380));
    zov_test::expect_matches_golden(w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f),
                                    zov_test::source_folder("tests/ui/inspector/gui/resolveconflicts/golden"),
                                    "resolveconflicts_two_rows");
    // The collective is taken away from the patcher before the patcher is freed, and the last pump
    // runs what that leaves in the queue.
    object_attr_setobj(owner, gensym("collective"), nullptr);
    object_free(owner);
    zov_test::pump_low_priority_queue();
}

}
