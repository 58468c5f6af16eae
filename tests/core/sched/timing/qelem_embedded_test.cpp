// Qelems with the engine embedded in a host program: the idle queue is a
// queue of its own.
#include "core/sched/timing/qelem.h"

#include "core/sched/timing/sched_poll.h"
#include "zov/kernel.h"
#include "zov/scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> s_ran;

struct probe {
    std::string label;
    t_qelem *q = nullptr;
};

void record(probe *p)
{
    s_ran.push_back(p->label);
}

class QelemEmbedded : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_core_init(ZOV_TARGET_PLUGIN); }

    void SetUp() override
    {
        s_ran.clear();
        // Probes 0 to 19 serve as main and 20 to 39 as idle. The qelems are made alike; which
        // queue one joins depends on the call used to set it.
        for (int i = 0; i < 40; ++i) {
            probes[i].label = (i < 20 ? "main" : "idle") + std::to_string(i % 20);
            probes[i].q = qelem_new(&probes[i], reinterpret_cast<method>(reinterpret_cast<void (*)()>(record)));
        }
    }
    void TearDown() override
    {
        for (probe &p : probes)
            qelem_idlefree(p.q);
    }

    t_qelem *main_q(int i) { return probes[i].q; }
    t_qelem *idle_q(int i) { return probes[20 + i].q; }

    probe probes[40];
};

// Setting 0 and 1 and then putting 2 in front gives 2, 0, 1. Setting 0 again neither adds nor
// moves it. Three main qelems are queued later, which is just enough for all three idle ones to
// run.
TEST_F(QelemEmbedded, idle_calls_use_their_own_queue_which_the_main_service_leaves_alone)
{
    qelem_idleset(idle_q(0));
    qelem_idleset(idle_q(1));
    qelem_idlefront(idle_q(2));
    qelem_idleset(idle_q(0));
    qelem_set(main_q(0));
    sched_dequeue();
    EXPECT_EQ(s_ran, (std::vector<std::string>{"main0"}));

    // The service runs as many idle qelems as the main queue holds.
    for (int i = 1; i < 4; ++i)
        qelem_set(main_q(i));
    EXPECT_EQ(sched_idledequeue(), 1);
    EXPECT_EQ(s_ran, (std::vector<std::string>{"main0", "idle2", "idle0", "idle1"}));
    // Empties the main queue, as the idle service only counted its qelems and did not run them.
    sched_dequeue();
}

// The count starts as the main queue's length and drops by one for each idle qelem run. 15 - 6
// leaves 9 and answers 1; 16 - 6 leaves 10 and answers 0.
TEST_F(QelemEmbedded, idledequeue_answers_whether_little_of_its_count_is_left)
{
    struct row {
        const char *name;
        int main_queued;
        int idle_queued;
        long result;
        size_t ran;
    };
    const row rows[] = {
        {"empty main queue runs nothing", 0, 5, 1, 0},
        {"count used up", 4, 10, 1, 4},
        {"nine left over", 15, 6, 1, 6},
        {"ten left over", 16, 6, 0, 6},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_ran.clear();
        for (int i = 0; i < r.main_queued; ++i)
            qelem_set(main_q(i));
        for (int i = 0; i < r.idle_queued; ++i)
            qelem_idleset(idle_q(i));
        EXPECT_EQ(sched_idledequeue(), r.result);
        EXPECT_EQ(s_ran.size(), r.ran);
        // Rows leave qelems in either queue, and leftovers would change the next row's count.
        for (int i = 0; i < 20; ++i) {
            qelem_unset(main_q(i));
            qelem_idleunset(idle_q(i));
        }
    }
}

TEST_F(QelemEmbedded, idlefree_takes_a_qelem_off_the_idle_queue)
{
    qelem_idleset(idle_q(0));
    qelem_idleset(idle_q(1));
    qelem_idlefree(idle_q(0));
    // Keeps TearDown from passing the freed qelem to qelem_idlefree() again.
    probes[20].q = nullptr;
    // Two main qelems allow two idle runs, so idle0 is missing because it was freed, not because
    // the count ran out.
    qelem_set(main_q(0));
    qelem_set(main_q(1));
    sched_idledequeue();
    EXPECT_EQ(s_ran, (std::vector<std::string>{"idle1"}));
}

} // namespace
