// The host's road into the engine: zfd_init starts it once and only for an
// embedded target, zfd_exit stops it once, and nothing is served after it.
#include "app/shell/zovapplication.h"
#include "app/startup/startup.h"
#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "support/temp_home.h"

#include "zov/kernel.h"
#include "zov/quittask.h"

#include <gtest/gtest.h>

namespace {

int s_runs = 0;

void count_run(void *)
{
    ++s_runs;
}

TEST(Embedding, starts_once_for_an_embedded_target_and_stops_once)
{
    zov_test::temp_home home;
    // Without the embedded bit nothing starts.
    zfd_init(ZOV_TARGET_RUNTIME);
    EXPECT_EQ(zov_target_flags_get(), 0u);
    EXPECT_EQ(zovapplication_get(), nullptr);
    zfd_exit();
    zfd_idle();

    zfd_init(ZOV_TARGET_PLUGIN | ZOV_TARGET_RUNTIME);
    EXPECT_EQ(zov_target_flags_get(), unsigned(ZOV_TARGET_PLUGIN | ZOV_TARGET_RUNTIME));
    EXPECT_NE(zovapplication_get(), nullptr);
    EXPECT_TRUE(sched_isoverdrive());
    // A second start changes nothing: the flags stay the first ones.
    zfd_init(ZOV_TARGET_PLUGIN | ZOV_TARGET_EDITOR);
    EXPECT_EQ(zov_target_flags_get() & ZOV_TARGET_EDITOR, 0u);
    // The second phase runs at the first idle.
    zfd_idle();
    zfd_guiidle();

    zfd_exit();
    EXPECT_EQ(zovapplication_get(), nullptr);
    // Once shut down, neither a second exit nor an idle touches the engine:
    // a quit task installed now never runs.
    quittask_install(fn_cast<method>(count_run), nullptr);
    zfd_exit();
    zfd_idle();
    EXPECT_EQ(s_runs, 0);
}

} // namespace
