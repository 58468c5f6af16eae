// The user-interface class start-up runs its steps once: a second call
// returns at once, and so does a call made from inside a step.
#include "app/startup/startup.h"
#include "app/startup/ui_class_stubs.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

namespace {

int s_runs = 0;

}

// One of the steps, counted; it also calls the start-up again, as a class
// set-up that reached it by a long way round would.
extern "C" void dependencylist_initclass(void)
{
    ++s_runs;
    jpatcher_api_init();
}

namespace {

TEST(ui_class_startup, runs_its_steps_once)
{
    zov_test::kernel_init_editor();
    jpatcher_api_init();
    EXPECT_EQ(s_runs, 1);
    jpatcher_api_init();
    EXPECT_EQ(s_runs, 1);
}

}
