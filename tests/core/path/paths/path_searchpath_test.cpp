// The folders that stand in for the search path while a collective's
// patcher loads or a project is current.
#include "core/path/collectives/xpcoll.h"
#include "patcher/record/jpatcher.h"
#include "support/collective_writer.h"
#include "support/current_project.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/patcher_fixture.h"
#include "zov/eventcontext.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using forcontext_fn = short (*)(short *, short **);

// What the published entry answers now.
std::vector<short> context_folders()
{
    // The function is reached through the symbol it is published under, so the test depends on
    // that binding as well as on the answer.
    auto fn = reinterpret_cast<forcontext_fn>(gensym("__path_getsearchpath_forcontext__")->s_thing);
    EXPECT_NE(fn, nullptr);
    // Neither -1 nor the pointer value 1 is a valid answer, so an entry that leaves one of them
    // unwritten fails the checks below.
    short count = -1;
    short *paths = reinterpret_cast<short *>(1);
    short answer = fn ? fn(&count, &paths) : 0;
    EXPECT_EQ(answer, count);
    std::vector<short> out(paths && count > 0 ? paths : nullptr, paths && count > 0 ? paths + count : nullptr);
    // A non-empty answer comes in an array the caller owns and frees with sysmem_freeptr. For an
    // empty one the pointer must be null, so there is nothing to free.
    if (count > 0)
        sysmem_freeptr(paths);
    else
        EXPECT_EQ(paths, nullptr);
    return out;
}

// Holds two patchers that differ in where they come from: one record's p_path is the volume of an
// open collective, the other's the folder on disk. context_folders is then asked while load or
// mouse events for them are open.
class ContextSearchPath : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        xpcoll_init();
    }
    void SetUp() override
    {
        char leaf[MAX_PATH_CHARS];
        ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, leaf), 0);
        zov_test::write_collective("coll.zvf", path, {{"notes.txt", "TEXT", 0, "plain notes"}});
        coll = xpcoll_open("coll.zvf", path, zov_test::four_cc("zv@c"), 0, 0, nullptr);
        ASSERT_NE(coll, nullptr);
        // This temporary folder's id is what the tests expect whenever the collective's patcher
        // decides the answer.
        temp = xpcoll_temppath_forinstance(coll);
        ASSERT_NE(temp, 0);
        from_collective.record()->p_path = xpcoll_getvol(coll);
        from_disk.record()->p_path = path;
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp early, so coll may still be null here.
        if (coll)
            xpcoll_free(coll);
    }

    zov_test::temp_folder folder;
    short path = 0, temp = 0;
    t_xpcoll *coll = nullptr;
    zov_test::patcher_fixture from_collective, from_disk;
};

TEST_F(ContextSearchPath, a_collective_s_load_gives_its_temporary_folder_innermost_first)
{
    EXPECT_TRUE(context_folders().empty());
    // Events nest, and each begin needs its own end. A record left open would still be found by
    // later tests in the same process.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, from_collective.patcher());
    EXPECT_EQ(context_folders(), std::vector<short>{temp});
    // A patcher from disk loading inside it is passed over without a project.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, from_disk.patcher());
    // The disk patcher's record is now innermost, yet the collective's record around it still
    // gives the answer.
    EXPECT_EQ(context_folders(), std::vector<short>{temp});
    eventcontext_end();
    eventcontext_end();
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, from_disk.patcher());
    EXPECT_TRUE(context_folders().empty());
    eventcontext_end();
}

TEST_F(ContextSearchPath, while_a_project_is_current_the_innermost_record_decides)
{
    std::filesystem::create_directories(folder / "p/media");
    short media = zov_test::folder_id(folder / "p/media"), top = zov_test::folder_id(folder / "p");
    zov_test::current_project project({top, media});
    EXPECT_TRUE(context_folders().empty()) << "no event, no record";
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, 0, nullptr);
    // A mouse event without a patcher is enough for the project's folders to be given, in the
    // project's own order.
    EXPECT_EQ(context_folders(), (std::vector<short>{top, media}));
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, from_collective.patcher());
    // The collective's load is now the innermost record, so its temporary folder replaces the
    // project's folders and is not added to them.
    EXPECT_EQ(context_folders(), std::vector<short>{temp});
    eventcontext_end();
    eventcontext_end();
    eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_MOUSE, 0, nullptr);
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, from_collective.patcher());
    eventcontext_end();
    // The loading record has ended, so the mouse event decides again. The project now current has
    // no folders, and the answer is empty even though the first project object is still in scope.
    zov_test::current_project empty({});
    EXPECT_TRUE(context_folders().empty());
    eventcontext_end();
}

} // namespace
