/*
 * Executes parallel tasks whose data is a shared record, and checks how many workers run, on which
 * threads, and what a refused, nested or timed execution leaves behind. Each worker counts its
 * start, waits for the record to be open, may execute a nested task, then adds its id and thread
 * under the mutex. The tests read those results without the lock, so they do it only after the
 * execution has returned or its thread is joined.
 */
#include "zov/sysparallel.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/object.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using zov_test::console_capture;

// What the workers of one execution did.
struct record {
    std::mutex mutex;
    std::vector<long> ids;
    std::set<t_systhread> threads;
    std::atomic<bool> open{true};
    // Raised before the wait on open, so a test can see that workers have arrived while they are
    // still held.
    std::atomic<long> started{0};
    t_sysparallel_task *nested = nullptr; // executed from worker 0
    long nested_result = 99;
};

void worker(t_sysparallel_worker *w)
{
    auto *r = static_cast<record *>(w->data);
    ++r->started;
    while (!r->open.load())
        systhread_sleep(1);
    // Runs before the lock is taken, and only worker 0 writes nested_result, so the result needs
    // no mutex.
    if (w->id == 0 && r->nested)
        r->nested_result = sysparallel_task_execute(r->nested);
    std::lock_guard lock(r->mutex);
    r->ids.push_back(static_cast<long>(w->id));
    r->threads.insert(systhread_self());
}

method worker_fn()
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(worker));
}

class ParallelTasks : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(ParallelTasks, worker_counts_follow_the_processors_and_the_cap)
{
    record r;
    struct {
        // Asking for 0 gives one worker per processor up to 64, so 16 processors give 16; 100 is
        // cut to 64 and 3 stays 3.
        long asked, made;
    } rows[] = {{0, std::min(sysparallel_processorcount(), 64)}, {100, 64}, {3, 3}};
    for (auto &row : rows) {
        t_sysparallel_task *x = sysparallel_task_new(&r, worker_fn(), row.asked);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->maxworkercount, row.made);
        sysparallel_task_free(x);
    }
    EXPECT_EQ(sysparallel_task_new(&r, nullptr, 2), nullptr);
}

TEST_F(ParallelTasks, every_worker_runs_once)
{
    record r;
    t_sysparallel_task *x = sysparallel_task_new(&r, worker_fn(), 8);
    ASSERT_EQ(sysparallel_task_execute(x), ERR_NONE);
    // Ids are stored in the order the workers got the lock, which varies from run to run.
    std::sort(r.ids.begin(), r.ids.end());
    EXPECT_EQ(r.ids, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(r.threads.count(systhread_self())); // the caller ran the last one
    // Workers append, so without this the second run would leave 8 + 3 = 11 ids.
    r.ids.clear();
    sysparallel_task_workercount(x, -3);
    ASSERT_EQ(sysparallel_task_execute(x), ERR_NONE);
    std::sort(r.ids.begin(), r.ids.end());
    EXPECT_EQ(r.ids, (std::vector<long>{0, 1, 2}));
    sysparallel_task_free(x);
}

TEST_F(ParallelTasks, one_worker_runs_on_the_caller)
{
    record r;
    t_sysparallel_task *x = sysparallel_task_new(&r, worker_fn(), 1);
    ASSERT_EQ(sysparallel_task_execute(x), ERR_NONE);
    EXPECT_EQ(r.threads, std::set<t_systhread>{systhread_self()});
    sysparallel_task_free(x);
}

TEST_F(ParallelTasks, a_second_execution_on_a_busy_pool_is_refused)
{
    record a;
    a.open = false;
    t_sysparallel_task *x = sysparallel_task_new(&a, worker_fn(), 3);
    record b;
    t_sysparallel_task *y = sysparallel_task_new(&b, worker_fn(), 3);
    t_systhread runner = nullptr;
    // The unary plus below turns this captureless lambda into a plain function pointer, which the
    // cast needs.
    auto body = [](void *task) -> void * {
        sysparallel_task_execute(static_cast<t_sysparallel_task *>(task));
        return nullptr;
    };
    systhread_create(reinterpret_cast<method>(+body), x, 0, 0, 0, &runner);
    // Once all three workers have started and are held, x surely occupies the pool; otherwise y
    // might get in first.
    while (a.started.load() < 3)
        systhread_sleep(1);
    EXPECT_EQ(sysparallel_task_execute(y), ERR_FAILED);
    EXPECT_TRUE(b.ids.empty());
    // Must come before the join, because the held workers keep the runner from ending.
    a.open = true;
    systhread_join(runner, nullptr);
    EXPECT_EQ(a.ids.size(), 3u);
    EXPECT_EQ(sysparallel_task_execute(y), ERR_NONE);
    EXPECT_EQ(b.ids.size(), 3u);
    sysparallel_task_free(x);
    sysparallel_task_free(y);
}

TEST_F(ParallelTasks, a_nested_high_priority_execution_gets_what_remains)
{
    long n = std::min(sysparallel_processorcount(), 64);
    record inner;
    t_sysparallel_task *in = sysparallel_task_new(&inner, worker_fn(), n);
    in->priority = SYSPARALLEL_PRIORITY_HIGH;
    record outer;
    outer.nested = in;
    t_sysparallel_task *out = sysparallel_task_new(&outer, worker_fn(), n);
    out->priority = SYSPARALLEL_PRIORITY_HIGH;
    ASSERT_EQ(sysparallel_task_execute(out), ERR_NONE);
    EXPECT_EQ(outer.nested_result, ERR_NONE);
    EXPECT_EQ(static_cast<long>(outer.ids.size()), n);
    EXPECT_EQ(inner.ids.size(), 1u); // every thread was taken: only the caller
    sysparallel_task_free(in);
    sysparallel_task_free(out);
}

TEST_F(ParallelTasks, a_benchmarked_execution_reports_each_worker)
{
    record r;
    t_sysparallel_task *x = sysparallel_task_new(&r, worker_fn(), 2);
    x->benchmark = 1;
    sysparallel_task_execute(x);
    EXPECT_GE(x->endtime, x->begintime);
    console_capture console;
    sysparallel_task_benchprint(x);
    std::vector<std::string> t = console.texts();
    // For two workers the texts are four heading texts, one per worker at 4 and 5, and the average
    // at 6; times vary, so only their prefixes are compared.
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0], "SYSPARALLEL BENCH");
    EXPECT_EQ(t[2], "WORKER COUNT: 2");
    EXPECT_EQ(t[4].rfind("WORKER[0] TIME:  ", 0), 0u);
    EXPECT_EQ(t[5].rfind("WORKER[1] TIME:  ", 0), 0u);
    EXPECT_EQ(t[6].rfind("AVERAGE WORKER TIME: ", 0), 0u);
    sysparallel_task_free(x);
}

}
