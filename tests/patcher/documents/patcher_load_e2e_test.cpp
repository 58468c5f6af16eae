// A tree of patcher files loaded end to end on the deterministic scheduler:
// abstractions, their arguments, the load-bang order, a delayed message,
// the parse cache and a patcher that names itself.
#include "zov/loader.h"

#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "patcher/record/jpatcher.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/documents/loader_globals.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/sched_driver.h"
#include "support/timing_objects.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string folder_d()
{
    return (zov_test::fixtures_root() / "load" / "D").string();
}

class patcher_load_e2e_test : public ::testing::Test {
protected:
    // The class and loader set-up comes before any load, since the fixture files use the timing
    // classes registered here. The search path is emptied so that each test states for itself what
    // is on it.
    void SetUp() override
    {
        zov_test::kernel_init();
        zov_patcher_init();
        zov_patcher_internals_init();
        zov_test::timing_classes_init();
        char leaf[512];
        ASSERT_EQ(path_frompathname(folder().c_str(), &path_, leaf), 0);
        zov_test::search_path_set({});
    }

    // Looks in the fixture folder through its path number, so the top file is found even when the
    // search path is empty.
    void *load(const char *name) { return fileload(name, path_); }

    // The search path outlives the test, so it is emptied again for whatever runs next.
    void TearDown() override { zov_test::search_path_set({}); }

    static std::string folder() { return folder_d(); }

    short path_ = 0;
};

// Keeps only lines of the form "letter space time", such as "y 0": longer than two characters,
// with a space in second place. An error text or a line like "outer 0" is dropped, so tests that
// care about those must read the console directly.
std::vector<std::string> timed_posts(const zov_test::console_capture &console)
{
    std::vector<std::string> out;
    for (const std::string &t : console.texts())
        if (t.size() > 2 && t[1] == ' ')
            out.push_back(t);
    return out;
}

// 1 when some box of the patcher holds a loaded abstraction.
bool holds_abstraction(void *patcher)
{
    // A box can be its own object, so that case is ruled out before the class name is compared.
    for (t_object *b = jpatcher_get_firstobject(static_cast<t_object *>(patcher)); b; b = jbox_get_nextobject(b))
        if (t_object *o = jbox_getobject(b); o && o != b && object_classname(o) == gensym("jpatcher"))
            return true;
    return false;
}

TEST_F(patcher_load_e2e_test, abstractions_beside_the_top_file_bang_first_then_the_top_then_the_delay)
{
    struct row {
        const char *where;
        bool on_search_list;
    };
    // Both rows expect identical results: an abstraction lying beside the top file must be found
    // with or without the search list.
    for (const row &r : {row{"folder on the search list", true}, row{"folder off the search list", false}}) {
        SCOPED_TRACE(r.where);
        zov_test::search_path_set(r.on_search_list ? std::vector<std::string>{folder()} : std::vector<std::string>{});
        zov_test::sched_driver driver;
        // Posted times are counted from this base, so the load itself shows as 0 and the delayed
        // message as 100.
        zov_test::timing_set_base(driver.t0());
        long parses = loader_jsonparses();
        zov_test::console_capture console;
        void *top = load("top.zovpat");
        ASSERT_NE(top, nullptr);
        ASSERT_NE(jpatcher_get_firstobject(static_cast<t_object *>(top)), nullptr);
        EXPECT_TRUE(holds_abstraction(top));
        // habs.zovpat is used twice in one load and read once.
        EXPECT_EQ(loader_jsonparses() - parses, 2);
        EXPECT_EQ(timed_posts(console), (std::vector<std::string>{"y 0", "x 0", "a 0"}));
        // A second load-bang in the same service and a drain change nothing.
        object_method(top, _sym_loadbang);
        loadbang_dequeue();
        // The delayed message is not due until the clock moves, so it is missing from the earlier
        // list and appears after the scheduler is advanced past 100.
        ASSERT_TRUE(driver.advance(1000));
        EXPECT_EQ(timed_posts(console), (std::vector<std::string>{"y 0", "x 0", "a 0", "b 100"}));
        object_free(top);
    }
}

TEST_F(patcher_load_e2e_test, a_patcher_naming_itself_is_refused_inside_and_still_loads)
{
    // The folder must be on the search list here, so that the box named selfy can find the very
    // file that is being loaded.
    zov_test::search_path_set({folder()});
    zov_test::sched_driver driver;
    zov_test::timing_set_base(driver.t0());
    zov_test::console_capture console;
    void *outer = load("selfy.zovpat");
    ASSERT_NE(outer, nullptr);
    std::vector<std::string> expected = {
        "patcher attempting to load itself: selfy.zovpat",
        "perhaps you have mistakenly named a patcher file the same name as an object it contains. this is not "
        "permitted.",
        "selfy: No such object", "outer 0"};
    EXPECT_EQ(console.texts(), expected);
    // The refused inner load has to undo its own count as well; a leftover would make the loader
    // believe that a load is still running.
    EXPECT_EQ(g_loader_inlowload, 0);
    object_free(outer);
}

}
