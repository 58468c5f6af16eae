// The program's start-up gives the loadbang sequence its keyboard: command
// and shift held while a patcher loads switch its loadbang boxes off.
#include "app/object/zov_object.h"
#include "app/startup/startup.h"
#include "patcher/documents/loadbang_queue.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(loadbang_keys_test, start_up_installs_the_command_and_shift_test)
{
    zov_test::kernel_init();
    m_obj_init();
    jpatcher_api_init();
    internals_initclass();
    loadbang_keystate_fn installed = loadbang_set_keystate(nullptr);
    EXPECT_EQ(installed, &startup_loadbang_keysheld);
    // No keys are held here.
    EXPECT_EQ(startup_loadbang_keysheld(), 0);
    loadbang_set_keystate(installed);
}

} // namespace
