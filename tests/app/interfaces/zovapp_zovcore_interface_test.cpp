/*
 * Errors and console rows are followed from the posting calls through the application's core table
 * to where they end up: the captured console, a subscribed listener, or the error list of a
 * patcher. Named receivers log what they are sent to one global list, which is emptied before each
 * test. The core table is registered before the kernel starts, so the posts made here pass through
 * it.
 */
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/zovcore_interface.h"
#include "objects/control/system/error_listener.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "zov/common_symbols.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

class CoreInterfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        register_zovcore_interface();
        zov_test::kernel_init();
        zov_patcher_init();
    }
    void SetUp() override { zov_test::g_received.clear(); }
};

// The console gets all three rows in posting order, but the listener gets only the error. It
// arrives split into atoms: bad 1 becomes the symbol bad and the integer 1.
TEST_F(CoreInterfaceTest, posted_rows_take_the_console_path_to_the_error_listeners)
{
    zov_test::console_capture console;
    zov_test::named_receiver listener("core_interface_listener");
    error_subscribe(static_cast<t_object *>(listener.ptr()));
    error("bad %d", 1);
    post("fine");
    object_warn(nullptr, "careful");
    // Unsubscribed while the receiver still exists, so the listener list keeps no pointer to it
    // after the test.
    error_unsubscribe(static_cast<t_object *>(listener.ptr()));
    EXPECT_EQ(console.texts(), (strings{"bad 1", "fine", "careful"}));
    EXPECT_EQ(zov_test::g_received, (strings{"core_interface_listener error s:bad i1"}));
}

TEST_F(CoreInterfaceTest, obtrusive_errors_go_to_the_patcher_of_the_object_or_else_the_console)
{
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    zov_test::named_receiver inside("core_interface_inside");
    zov_test::named_receiver outside("core_interface_outside");
    auto *in = static_cast<t_object *>(inside.ptr());
    // This entry is how an object is tied to its patcher. It is stored as a reference, so the
    // patcher is still freed separately at the end.
    object_obex_storeflags(in, gensym("#P"), patcher, CONTAINER_FLAG_REF);

    zov_test::console_capture console;
    // The same object and text twice must give one filed error, so the count below is 1 and not 2.
    zovcore_object_error_obtrusive(in, "lost %s", "signal");
    zovcore_object_error_obtrusive(in, "lost %s", "signal");
    // This receiver has no patcher entry, and the next call has no object at all; both fall back
    // to the console.
    zovcore_object_error_obtrusive(static_cast<t_object *>(outside.ptr()), "no patcher");
    zovcore_object_error_obtrusive(nullptr, "nobody");

    ASSERT_EQ(jpatcher_obtrusiveerror_count(patcher), 1);
    t_object *object = nullptr;
    const char *message = nullptr;
    jpatcher_get_obtrusiveerror(patcher, 0, &object, &message, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(object, in);
    EXPECT_STREQ(message, "lost signal");
    // Filed once, shown once; the others are plain error rows.
    EXPECT_EQ(console.texts(), (strings{"lost signal", "no patcher", "nobody"}));
    for (const zov_test::console_row &row : console.rows())
        EXPECT_EQ(row.kind, POST_KIND_ERROR);
    // The entry is removed before the patcher is freed, so the receiver is never left pointing at
    // a dead patcher.
    object_obex_chuck(in, gensym("#P"));
    object_free(patcher);
}

}
