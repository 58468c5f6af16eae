/*
 * Checks that defer_medium, while no main-thread queue exists, calls the function directly on the
 * calling thread, hands its arguments on unchanged and returns null. record stores what it
 * received in s_call, which the test resets before each row and compares afterwards.
 */
#include "core/sched/defer.h"

#include "core/sched/systhread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct call {
    int count = 0;
    void *ob = nullptr;
    symbol *sym = nullptr;
    // Starts at -1 so that a call with no arguments, which stores 0, differs from no call.
    long argc = -1;
    atom *argv = nullptr;
    std::thread::id thread;
};

// Needs no lock: the other thread is joined before the test reads it.
call s_call;

void *record(void *ob, symbol *sym, long argc, atom *argv)
{
    // Keeps the pointer itself, so the test can tell the caller's array from a copy.
    s_call = {s_call.count + 1, ob, sym, argc, argv, std::this_thread::get_id()};
    return nullptr;
}

// Until the main-thread queue exists, both paths run the call at once on
// the calling thread.
TEST(DeferMedium, calls_at_once_with_the_message)
{
    systhread_init();
    symbol sel = {"bang", nullptr};
    atom args[3] = {};
    int receiver = 0;
    struct row {
        const char *name;
        bool main_thread;
        short argc;
    };
    const row rows[] = {{"main thread", true, 3}, {"other thread", false, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_call = {};
        // Not null to begin with, so the null checked below must come from the call.
        void *queued = reinterpret_cast<void *>(1);
        std::thread::id caller;
        auto run = [&] {
            caller = std::this_thread::get_id();
            queued = defer_medium(&receiver, reinterpret_cast<method>(record), &sel, r.argc, args);
        };
        if (r.main_thread)
            run();
        else
            std::thread(run).join();
        EXPECT_EQ(queued, nullptr);
        EXPECT_EQ(s_call.count, 1);
        EXPECT_EQ(s_call.ob, &receiver);
        EXPECT_EQ(s_call.sym, &sel);
        EXPECT_EQ(s_call.argc, r.argc);
        EXPECT_EQ(s_call.argv, args);
        EXPECT_EQ(s_call.thread, caller);
    }
}

TEST(DeferMedium, null_function_does_nothing)
{
    EXPECT_EQ(defer_medium(nullptr, nullptr, nullptr, 0, nullptr), nullptr);
}

} // namespace
