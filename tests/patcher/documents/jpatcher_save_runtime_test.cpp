// The runtime program saves nothing: no "saveto" or "collectfiles", an
// empty handle answer, and writes that do nothing.
#include "patcher/documents/jpatcher_save.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_file.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/patcher_boxes.h"
#include "support/patcher_fixture.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

// The handle, write and write-as paths are tried one after another on one patcher. Each has a
// visible starting state, so a call that saved anything would change what is checked.
TEST(jpatcher_save_runtime_test, the_runtime_mode_writes_no_file_and_no_handle)
{
    content_box_classes(); // the kernel in the runtime mode, target flags 6
    console_capture console;
    temp_folder tmp;
    const short folder = folder_id(tmp.path());
    t_object *p = patcher_from_fixture("cords.json");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(zgetfn(p, gensym("saveto")), nullptr);
    EXPECT_EQ(zgetfn(p, gensym("collectfiles")), nullptr);
    EXPECT_NE(zgetfn(p, gensym("listfiles")), nullptr) << "listing saves nothing";

    // The handle starts as a non-null value, its own address, so the null check afterwards proves
    // that the call itself cleared it.
    t_handle h = reinterpret_cast<t_handle>(&h);
    EXPECT_EQ(jpatcher_savetohandle(p, &h), ERR_NONE);
    EXPECT_EQ(h, nullptr);

    // The patcher gets a real file name and folder, so a write would have somewhere to go and
    // "old" would be lost.
    write_file(tmp / "r.json", "old");
    jpatcher_filename(p, gensym("r.json"), folder);
    jpatcher_write(p);
    jpatcher_writeas(p);
    // A write may be queued, so the queue has to run before the file is read.
    pump_low_priority_queue();
    EXPECT_EQ(read_file(tmp / "r.json"), "old");
    object_free(p);
}

}
