/*
 * Runs the scheduler on a test clock that moves only by offsets from a driver's base time. The
 * constructor claims a base and turns testing mode on; the destructor empties what is left and
 * resets the settings before turning it off. That state belongs to the whole program, so drivers
 * must not overlap.
 */
#include "support/sched_driver.h"

#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "core/sched/timing/scheduler.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace zov_test {

namespace {

// Far enough apart that every test starts beyond the last reading.
constexpr double kTestSpacing = 1.0e6;
// The first driver starts at 1000000 and the second at 2000000, so offsets should stay below the
// spacing.
double s_next_base = kTestSpacing;

// Left-over qelems are dropped, not run: what they point at may be gone.
void drop_queue()
{
    qelem_lock();
    while (qelem_takehead(false))
        ;
    qelem_unlock();
}

} // namespace

t_object *sched_test_object_new()
{
    kernel_init();
    static t_class *c = [] {
        t_class *made = class_new("schedtestobject", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

sched_driver::sched_driver() : t0_(s_next_base)
{
    kernel_init();
    s_next_base += kTestSpacing;
    sched_testing_begin();
    sched_testing_settime(t0_);
    // Polls once at the base, then drops the requests recorded so far, so a test sees only its
    // own.
    sched_poll(1);
    sched_testing_clearrequests();
}

sched_driver::~sched_driver()
{
    sched_restart();
    scheduler_emptyclocks(g_global_scheduler);
    drop_queue();
    sched_setpollthrottle(40, nullptr);
    sched_setqueuethrottle(100, nullptr);
    sched_setslop(nullptr, 25.0);
    sched_disablequeue(nullptr);
    sched_set_schedshouldstopmethod(nullptr);
    sched_testing_end();
}

void sched_driver::settime(double offset) const
{
    sched_testing_settime(t0_ + offset);
}

bool sched_driver::advance(double offset) const
{
    return sched_testing_advance(t0_ + offset);
}

void sched_driver::poll(double offset) const
{
    sched_testing_settime(t0_ + offset);
    sched_poll(1);
}

}
