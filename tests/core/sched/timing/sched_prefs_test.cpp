#include "core/sched/timing/sched_prefs.h"

#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/systimer.h"
#include "support/kernel_fixture.h"
#include "zov/sched.h"

#include <gtest/gtest.h>

namespace {

class SchedPrefs : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
    void TearDown() override
    {
        sched_setslop(nullptr, 25);
        sched_setpollthrottle(40, nullptr);
        sched_setqueuethrottle(100, nullptr);
        sysqelem_setthrottle(1000, nullptr);
        systimer_setearlywake(true);
        schedprefs_setoverdrive(0);
    }
};

TEST_F(SchedPrefs, defaults_are_the_schedulers_own)
{
    double slop = 0;
    long poll = 0, queue = 0, sysqelem = 0;
    sched_setslop(&slop, -1);
    sched_setpollthrottle(-1, &poll);
    sched_setqueuethrottle(-1, &queue);
    sysqelem_setthrottle(-1, &sysqelem);
    EXPECT_EQ(slop, 25.0);
    EXPECT_EQ(poll, 40);
    EXPECT_EQ(queue, 100);
    EXPECT_EQ(sysqelem, 1000);
    EXPECT_TRUE(systimer_getearlywake());
    EXPECT_EQ(g_zov_preempt, 0);
}

double slop()
{
    double v = 0;
    sched_setslop(&v, -1);
    return v;
}
double poll_throttle()
{
    long v = 0;
    sched_setpollthrottle(-1, &v);
    return static_cast<double>(v);
}
double queue_throttle()
{
    long v = 0;
    sched_setqueuethrottle(-1, &v);
    return static_cast<double>(v);
}
double sysqelem_throttle()
{
    long v = 0;
    sysqelem_setthrottle(-1, &v);
    return static_cast<double>(v);
}

TEST_F(SchedPrefs, values_are_clamped_to_their_ranges)
{
    struct row {
        const char *name;
        void (*set)(double);
        double (*get)();
        double given;
        double expected;
    };
    auto slop_set = [](double v) { schedprefs_setslop(v); };
    auto poll_set = [](double v) { schedprefs_setpollthrottle(static_cast<long>(v)); };
    auto queue_set = [](double v) { schedprefs_setqueuethrottle(static_cast<long>(v)); };
    auto sysqelem_set = [](double v) { schedprefs_setsysqelemthrottle(static_cast<long>(v)); };
    const row rows[] = {
        {"slop below", slop_set, slop, 1, 5},        {"slop inside", slop_set, slop, 12.5, 12.5},
        {"slop above", slop_set, slop, 80, 50},      {"poll below", poll_set, poll_throttle, 3, 5},
        {"poll inside", poll_set, poll_throttle, 60, 60}, {"poll above", poll_set, poll_throttle, 151, 150},
        {"queue below", queue_set, queue_throttle, 19, 20}, {"queue inside", queue_set, queue_throttle, 150, 150},
        {"queue above", queue_set, queue_throttle, 500, 200}, {"sysqelem below", sysqelem_set, sysqelem_throttle, 99, 100},
        {"sysqelem inside", sysqelem_set, sysqelem_throttle, 500, 500},
        {"sysqelem above", sysqelem_set, sysqelem_throttle, 2001, 2000},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        r.set(r.given);
        EXPECT_EQ(r.get(), r.expected);
    }
}

TEST_F(SchedPrefs, switches_set_overdrive_and_early_wake)
{
    schedprefs_setoverdrive(5);
    EXPECT_EQ(g_zov_preempt, 1);
    EXPECT_TRUE(sched_isoverdrive());
    schedprefs_setoverdrive(0);
    EXPECT_FALSE(sched_isoverdrive());
    schedprefs_setsystimerearlywake(0);
    EXPECT_FALSE(systimer_getearlywake());
    schedprefs_setsystimerearlywake(1);
    EXPECT_TRUE(systimer_getearlywake());
}

} // namespace
