/*
 * Checks tasks that run on a pool of worker threads, each with an optional completion that follows
 * on the worker or, if flagged, on the main thread. A job carries a label and a gate; task and
 * completion write lines into a shared log, and the tests compare its order. Completions for the
 * main thread wait until sched_testing_pump runs them, or until the purge or join of their owner
 * does. Jobs live on the test's stack, so a test has to wait for its tasks before it returns. The
 * shut-down test comes last because the module stays closed.
 */
#include "zov/backgroundtask.h"

#include "core/sched/timing/sched_testing.h"
#include "support/console_capture.h"
#include "support/port_recorder.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::sched_driver;

// What the tasks and completions saw, in order.
std::mutex s_mutex;
std::vector<std::string> s_log;

void note(const std::string &text)
{
    std::lock_guard lock(s_mutex);
    s_log.push_back(text);
}

// Returns a copy, so the caller can compare it without holding the lock while workers may still
// write.
std::vector<std::string> log_copy()
{
    std::lock_guard lock(s_mutex);
    return s_log;
}

// A task's arguments: a label, and a gate it waits at while closed.
struct job {
    std::string label;
    // Open from the start, so a job runs straight through unless a test closes it first.
    std::atomic<bool> open{true};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

void task(t_object *, job *j, t_backgroundtask *)
{
    j->started = true;
    while (!j->open.load())
        systhread_sleep(1);
    note(j->label + " task");
    // The last use of the job in this function. Once it is set, release can return and the job may
    // be gone, so nothing that reads j may come after it.
    j->finished = true;
}

// Reads the label, so a job with a completion has to live until that has run, not just until
// finished is set.
void completion(t_object *, job *j, t_backgroundtask *)
{
    note(j->label + (systhread_ismainthread() ? " done on main" : " done on worker"));
}

// Casts by way of void (*)() to the general function type. The result may be called only with the
// three arguments that the function really takes.
method fn(void (*f)(t_object *, job *, t_backgroundtask *))
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

class BackgroundTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(s_mutex);
        s_log.clear();
    }

    t_backgroundtask *run(job &j, long flags, t_object *owner = nullptr)
    {
        t_backgroundtask *r = nullptr;
        EXPECT_EQ(backgroundtask_execute(owner, &j, fn(task), fn(completion), &r, flags), ERR_NONE);
        return r;
    }

    // Four closed jobs hold every worker.
    void hold_workers(job (&holders)[4])
    {
        for (job &h : holders) {
            h.label = "holder";
            h.open = false;
            // Given no completion, since one would read the job after finished is set, when
            // release no longer waits for it.
            backgroundtask_execute(nullptr, &h, fn(task), nullptr, nullptr, 0);
        }
        // Returns only when the four tasks are running, so a request made afterwards is sure to
        // stay in the queue.
        for (job &h : holders)
            while (!h.started.load())
                systhread_sleep(1);
    }

    // Returns once every holder's task is done with its job, which lives on
    // the test's stack.
    static void release(job (&holders)[4])
    {
        // Opens the gates in a loop of their own, so that the holders finish side by side.
        for (job &h : holders)
            h.open = true;
        for (job &h : holders)
            while (!h.finished.load())
                systhread_sleep(1);
    }

    sched_driver driver;
};

TEST_F(BackgroundTasks, completions_run_on_the_worker_or_on_the_main_thread)
{
    job a{"a"}, b{"b"};
    t_backgroundtask *ra = run(a, 0);
    backgroundtask_join(ra);
    t_backgroundtask *rb = run(b, BACKGROUNDTASK_FLAG_MAINTHREAD);
    backgroundtask_join(rb);
    // Joining the first request covers its completion on the worker. Joining the second covers the
    // task alone; its completion still waits for the pump.
    EXPECT_EQ(log_copy(), (std::vector<std::string>{"a task", "a done on worker", "b task"}));
    sched_testing_pump();
    EXPECT_EQ(log_copy().back(), "b done on main");
}

TEST_F(BackgroundTasks, a_waiting_request_is_cancelled_unrun)
{
    job holders[4];
    hold_workers(holders);
    job w{"waiting"};
    t_backgroundtask *r = run(w, 0);
    // 0 means that the request was taken out before it ran; a later join has nothing to wait for
    // and fails.
    EXPECT_EQ(backgroundtask_cancel(r), 0);
    EXPECT_EQ(backgroundtask_join(r), ERR_FAILED);
    release(holders);
    // One more job run to its end after the release, which gives a request wrongly left in the
    // queue time to run and show in the log.
    job last{"last"};
    backgroundtask_join(run(last, 0));
    for (const std::string &line : log_copy())
        EXPECT_EQ(line.find("waiting"), std::string::npos) << line;
}

TEST_F(BackgroundTasks, cancelling_a_running_request_waits_for_it)
{
    job j{"slow"};
    j.open = false;
    t_backgroundtask *r = run(j, 0);
    // The task must be running by now; cancelled while still queued, the request would answer 0
    // instead of 1.
    while (!j.started.load())
        systhread_sleep(1);
    // -1 stands for no answer yet, as the cancel gives 0 or 1 here.
    std::atomic<short> result{-1};
    t_systhread t = nullptr;
    struct args {
        t_backgroundtask *r;
        std::atomic<short> *result;
    } a{r, &result};
    auto body = [](void *p) -> void * {
        auto *x = static_cast<args *>(p);
        x->result->store(backgroundtask_cancel(x->r));
        return nullptr;
    };
    // The cancel blocks until the task ends, and the task ends only when this thread opens the
    // gate, so the cancel needs a thread of its own. Its arguments are on this stack and stay
    // valid up to the join.
    systhread_create(reinterpret_cast<method>(+body), &a, 0, 0, 0, &t);
    systhread_sleep(20);
    EXPECT_EQ(result.load(), -1); // still waiting for the task
    j.open = true;
    systhread_join(t, nullptr);
    EXPECT_EQ(result.load(), 1);
    // A cancel that came too late does not suppress the completion either.
    EXPECT_EQ(log_copy(), (std::vector<std::string>{"slow task", "slow done on worker"}));
}

// A join that waited succeeds; one of a request already finished fails at
// once. The task is held at its gate well past the first join's first look,
// so that it cannot finish before that look on a loaded machine.
TEST_F(BackgroundTasks, joining_a_finished_request_returns_at_once)
{
    job j{"held"};
    j.open = false;
    t_backgroundtask *r = run(j, 0);
    // Another thread has to open the gate, because this one is blocked in the join.
    std::thread opener([&j] {
        while (!j.started.load())
            systhread_sleep(1);
        systhread_sleep(50);
        j.open = true;
    });
    EXPECT_EQ(backgroundtask_join(r), ERR_NONE);
    opener.join();
    EXPECT_EQ(backgroundtask_join(r), ERR_FAILED);
    t_object *nobody = zov_test::sched_test_object_new();
    // For an object without requests both calls return at once.
    backgroundtask_purge_object(nobody);
    backgroundtask_join_object(nobody);
    object_free(nobody);
}

TEST_F(BackgroundTasks, main_thread_completions_run_in_finishing_order)
{
    job first{"first"}, second{"second"};
    second.open = false;
    // Queued first but held at its gate, so it finishes second. The order expected in the log
    // follows the finishing, not the queueing.
    t_backgroundtask *rs = run(second, BACKGROUNDTASK_FLAG_MAINTHREAD);
    t_backgroundtask *rf = run(first, BACKGROUNDTASK_FLAG_MAINTHREAD);
    backgroundtask_join(rf);
    second.open = true;
    backgroundtask_join(rs);
    sched_testing_pump();
    EXPECT_EQ(log_copy(), (std::vector<std::string>{"first task", "second task", "first done on main",
                                                    "second done on main"}));
}

TEST_F(BackgroundTasks, purging_an_object_runs_its_finished_completions_before_returning)
{
    t_object *owner = zov_test::sched_test_object_new();
    job j{"owned"};
    t_backgroundtask *r = run(j, BACKGROUNDTASK_FLAG_MAINTHREAD, owner);
    backgroundtask_join(r); // finished; its completion waits for the main thread
    // Runs the waiting completion here, on the main thread, without a pump, so nothing is left
    // that would refer to the owner once it is freed.
    backgroundtask_purge_object(owner);
    EXPECT_EQ(log_copy(), (std::vector<std::string>{"owned task", "owned done on main"}));
    object_free(owner);
    sched_testing_pump(); // the qelem finds nothing left of it
    // Still two lines: the completion has not been run a second time.
    EXPECT_EQ(log_copy().size(), 2u);

    t_object *other = zov_test::sched_test_object_new();
    job k{"joined"};
    run(k, BACKGROUNDTASK_FLAG_MAINTHREAD, other);
    // Waits for the task and runs its main-thread completion too, so no pump is needed before the
    // owner is freed.
    backgroundtask_join_object(other);
    EXPECT_EQ(log_copy().back(), "joined done on main");
    object_free(other);
}

TEST_F(BackgroundTasks, a_method_call_takes_its_selector_from_the_atoms)
{
    zov_test::g_port_log.clear();
    zov_test::port_ob *target = zov_test::port_new("target", zov_test::PORT_ALL);
    zov_test::port_ob *done = zov_test::port_new("done", zov_test::PORT_ALL);
    t_atom set[2], list[2];
    atom_setsym(set, gensym("set"));
    atom_setlong(set + 1, 5);
    atom_setlong(list, 1);
    atom_setlong(list + 1, 2);
    t_backgroundtask *r = nullptr;
    // No selector is passed for either message. The first list starts with a symbol, which becomes
    // the selector and leaves 5 as the argument; the second starts with a number and is sent as
    // "list" with both atoms.
    backgroundtask_execute_method(&target->ob, nullptr, 2, set, &done->ob, nullptr, 2, list, &r, 0);
    backgroundtask_join(r);
    EXPECT_EQ(zov_test::g_port_log, (std::vector<std::string>{"target set 5", "done list 1 2"}));
    object_free(target);
    object_free(done);
}

TEST_F(BackgroundTasks, a_method_call_on_an_invalid_object_warns_and_sends_nothing)
{
    t_object invalid{}; // no class
    zov_test::console_capture console;
    t_backgroundtask *r = nullptr;
    backgroundtask_execute_method(&invalid, gensym("bang"), 0, nullptr, nullptr, nullptr, 0, nullptr, &r, 0);
    // The warning comes while the request is served, so the console is read only after the join.
    backgroundtask_join(r);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 2) << "a warning";
    EXPECT_EQ(console.rows()[0].text, "method bang called on invalid object");
}

// Last: shut-down leaves the module refusing work for the rest of the run.
TEST_F(BackgroundTasks, zz_after_shut_down_queueing_is_refused)
{
    job holders[4];
    hold_workers(holders);
    job left{"left"};
    // With the workers held, this job is still queued when the holders are released, so shut-down
    // follows closely on pending work.
    run(left, 0);
    release(holders);
    backgroundtask_terminate();
    job late{"late"};
    // Not null to begin with: a refused call has to clear it, so that the caller does not keep a
    // stale request.
    t_backgroundtask *r = reinterpret_cast<t_backgroundtask *>(1);
    EXPECT_EQ(backgroundtask_execute(nullptr, &late, fn(task), nullptr, &r, 0), ERR_FAILED);
    EXPECT_EQ(r, nullptr);
}

}
