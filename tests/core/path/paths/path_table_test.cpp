// The path table fills up here: this program has no other tests.
#include "core/object/interfaces/logging_support.h"
#include "core/path/paths/pathobject.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A record of a folder that exists only in the table.
t_pathobject fake_folder(long n)
{
    t_pathobject po{};
    std::snprintf(po.po_path, sizeof po.po_path, "/fake/%ld", n);
    po.po_ref.dev = 0xfeed;
    po.po_ref.ino = static_cast<uint64_t>(n);
    po.po_ref.path = gensym(po.po_path);
    return po;
}

TEST(PathTable, an_empty_slot_is_logged_and_fails)
{
    zov_test::kernel_init();
    zov_test::console_capture console;
    logging_shutdown();
    zov_test::log_session log;
    char out[MAX_PATH_CHARS];
    EXPECT_EQ(path_topathname(-1000, nullptr, out), -1);
    std::vector<zov_test::log_line> lines = log.finish();
    EXPECT_NE(std::find(lines.begin(), lines.end(), zov_test::log_line{"info", "path_indexlookup: NULL pointer at 1000"}),
              lines.end());
    EXPECT_EQ(console.size(), 0u) << "the log only";
}

TEST(PathTable, takes_32767_folders_and_refuses_the_next_once)
{
    zov_test::kernel_init();
    zov_test::console_capture console;
    short last = 0;
    long added = 0;
    for (long n = 1; n <= 40000; ++n) {
        t_pathobject po = fake_folder(n);
        short id = path_newfrompathobject(&po);
        if (!id)
            break;
        EXPECT_EQ(po.po_id, id);
        last = id;
        ++added;
    }
    EXPECT_EQ(last, -32767);
    t_pathobject more = fake_folder(50000);
    EXPECT_EQ(path_newfrompathobject(&more), 0) << "quietly refused";
    EXPECT_EQ(console.texts(), std::vector<std::string>{"attempt to add too many items (32768) to the search path"});
    // Records already in the table are still found.
    t_pathobject again = fake_folder(7);
    EXPECT_NE(pathobject_genpath_dir(&again), 0);
    EXPECT_GT(added, 30000);
}

}
