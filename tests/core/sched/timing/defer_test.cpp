/*
 * Checks when and where deferred messages run: at once, or from one of two queues that the main
 * thread serves. Each test hands record() to a defer function, calls serve() or a single dequeue
 * function, then reads what record() appended to s_calls. Record and tests share that file-level
 * vector, so tests clear it before each table row. Other threads are joined before the vector is
 * read, which is why it needs no lock.
 */
#include "core/sched/timing/defer.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "core/sched/timing/sched_poll.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// One run of record(). The -1 in ec_class survives when the call runs with no event context, so it
// can't be mistaken for a class that was set.
struct deferred_call {
    std::string tag;
    void *ob = nullptr;
    t_symbol *sym = nullptr;
    long argc = -1;
    t_atom *argv = nullptr;
    std::vector<t_atom_long> values;
    std::thread::id thread;
    t_atom_long ec_class = -1;
    t_object *ec_object = nullptr;
};

std::vector<deferred_call> s_calls;

// Copies the atom values out while the call is running, so later checks don't read through argv.
// The argv pointer itself is kept for comparing addresses and for the null check. Values are read
// as longs, so tests must pass long atoms.
void *record(void *ob, t_symbol *sym, long argc, t_atom *argv)
{
    deferred_call c;
    c.tag = sym ? sym->s_name : "";
    c.ob = ob;
    c.sym = sym;
    c.argc = argc;
    c.argv = argv;
    // A count of zero or less skips the loop, so a null argv is not read in that case.
    for (long i = 0; i < argc; ++i)
        c.values.push_back(argv[i].a_w.w_long);
    c.thread = std::this_thread::get_id();
    if (t_eventcontext *ec = eventcontext_get()) {
        c.ec_class = ec->ec_class;
        c.ec_object = ec->ec_object;
    }
    s_calls.push_back(c);
    return nullptr;
}

method recorder()
{
    return fn_cast<method>(record);
}

using defer_fn = void *(*)(void *, method, t_symbol *, short, t_atom *);

// Owns the receivers that tests create and drains the queues on both sides of each test, so one
// test's messages can't show up in the next.
class Defer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        s_receiver_class = class_new("defer_test_receiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    }

    void SetUp() override
    {
        // Drain first, then clear: leftover messages that run here would otherwise leave entries
        // in s_calls.
        serve();
        s_calls.clear();
    }

    void TearDown() override
    {
        // Messages still queued run while their receivers exist; the frees come after.
        serve();
        for (t_object *x : receivers_)
            object_free(x);
    }

    t_object *receiver()
    {
        auto *x = static_cast<t_object *>(object_alloc(s_receiver_class));
        receivers_.push_back(x);
        return x;
    }

    // A test that frees a receiver itself must call this, or TearDown would free it a second time.
    void forget(t_object *x) { std::erase(receivers_, x); }

    // Both main-thread queues until nothing is left.
    static void serve()
    {
        // Several rounds, because a call served from one queue may add work to either queue after
        // that queue had its turn.
        for (int i = 0; i < 4; ++i) {
            sched_dequeue();
            sysqelem_dequeue();
        }
    }

    static std::vector<std::string> tags()
    {
        std::vector<std::string> out;
        for (const deferred_call &c : s_calls)
            out.push_back(c.tag);
        return out;
    }

    static t_class *s_receiver_class;
    std::vector<t_object *> receivers_;
};

t_class *Defer::s_receiver_class = nullptr;

// Covers both outcomes of the immediate calls: on the main thread the function runs before the
// call returns and the result is null; from another thread the result is non-null and the function
// waits for serve().
TEST_F(Defer, runs_at_once_on_the_main_thread_and_later_from_other_threads)
{
    struct row {
        const char *name;
        defer_fn fn;
        bool main_thread;
    };
    const row rows[] = {
        {"defer, main thread", defer, true},
        {"defer, other thread", defer, false},
        {"defer_medium, main thread", defer_medium, true},
        {"defer_medium, other thread", defer_medium, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_calls.clear();
        t_object *x = receiver();
        t_atom args[2];
        atom_setlong(args, 7);
        atom_setlong(args + 1, 8);
        void *result = nullptr;
        auto call = [&] { result = r.fn(x, recorder(), gensym("go"), 2, args); };
        if (r.main_thread) {
            call();
            EXPECT_EQ(result, nullptr);
            ASSERT_EQ(s_calls.size(), 1u);
            EXPECT_EQ(s_calls[0].argv, args); // no copy at once
        } else {
            // Joining first makes result safe to read and shows that nothing ran on the other
            // thread before serve().
            std::thread(call).join();
            EXPECT_NE(result, nullptr);
            EXPECT_TRUE(s_calls.empty());
            // The values expected below are still 7 and 8, so the atoms must have been copied when
            // the message was queued, not when it ran.
            atom_setlong(args, 0); // the caller may reuse its atoms
            serve();
            ASSERT_EQ(s_calls.size(), 1u);
            EXPECT_NE(s_calls[0].argv, args);
        }
        EXPECT_EQ(s_calls[0].ob, x);
        EXPECT_EQ(s_calls[0].sym, gensym("go"));
        EXPECT_EQ(s_calls[0].argc, 2);
        EXPECT_EQ(s_calls[0].values, (std::vector<t_atom_long>{7, 8}));
        EXPECT_EQ(s_calls[0].thread, std::this_thread::get_id());
    }
}

// Order traced: a and b go to the back, giving a, b; c goes to the front, giving c, a, b; the
// idlepriority message then goes in front of c.
TEST_F(Defer, queues_at_the_back_or_at_the_front)
{
    t_object *x = receiver();
    // Queuing calls queue even on the main thread.
    EXPECT_NE(defer_low(x, recorder(), gensym("a"), 0, nullptr), nullptr);
    EXPECT_NE(defer_low(x, recorder(), gensym("b"), 0, nullptr), nullptr);
    EXPECT_NE(defer_front(x, recorder(), gensym("c"), 0, nullptr), nullptr);
    // Outside embedded mode the idle queue is the main-thread queue.
    EXPECT_NE(defer_front(x, recorder(), gensym("idlepriority"), 0, nullptr), nullptr);
    EXPECT_TRUE(s_calls.empty());
    serve();
    EXPECT_EQ(tags(), (std::vector<std::string>{"idlepriority", "c", "a", "b"}));
}

TEST_F(Defer, passes_a_null_list_when_there_are_no_atoms)
{
    t_atom args[1];
    atom_setlong(args, 1);
    struct row {
        const char *name;
        short argc;
        t_atom *argv;
    };
    // The second row passes real atoms with a negative count, the third a positive count without
    // atoms; both must arrive as count 0 with a null pointer.
    const row rows[] = {{"count 0", 0, args}, {"negative count", -3, args}, {"null atoms", 2, nullptr}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_calls.clear();
        // A null receiver is accepted too and reaches the function as null.
        defer_low(nullptr, recorder(), gensym("x"), r.argc, r.argv);
        serve();
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].argc, 0);
        EXPECT_EQ(s_calls[0].argv, nullptr);
        EXPECT_EQ(s_calls[0].ob, nullptr);
    }
}

// Two receivers get the same message and one is freed before the queue is served. The survivor
// shows that just the freed object's messages are removed, not the whole queue.
TEST_F(Defer, freeing_the_receiver_discards_its_pending_messages)
{
    struct row {
        const char *name;
        defer_fn fn;
    };
    const row rows[] = {{"defer_low", defer_low}, {"defer_front", defer_front}, {"defer from a thread", defer}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_calls.clear();
        t_object *doomed = receiver();
        t_object *kept = receiver();
        t_atom arg;
        atom_setlong(&arg, 3);
        // Calling from a thread makes plain defer queue as well; on the main thread it would run
        // at once and leave nothing to discard.
        std::thread([&] {
            r.fn(doomed, recorder(), gensym("doomed"), 1, &arg);
            r.fn(kept, recorder(), gensym("kept"), 1, &arg);
        }).join();
        forget(doomed);
        object_free(doomed);
        serve();
        EXPECT_EQ(tags(), (std::vector<std::string>{"kept"}));
    }
}

// Tied means the receiver's obex record carries the flag OBEX_FLAG_PURGEQELEMS after queuing. Each
// row needs a new receiver, since a mark left by an earlier row would hide a missing or unwanted
// one.
TEST_F(Defer, ties_messages_to_the_receiver_except_idle_and_display_ones)
{
    struct row {
        const char *name;
        defer_fn fn;
        const char *selector;
        bool tied;
    };
    const row rows[] = {
        {"defer_low", defer_low, "bang", true},
        {"defer_front", defer_front, "bang", true},
        {"defer_low idlepriority", defer_low, "idlepriority", false},
        {"defer_front idlepriority", defer_front, "idlepriority", false},
        {"defer_sys_low", defer_sys_low, "bang", false},
        {"defer_sys_low idlepriority", defer_sys_low, "idlepriority", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_calls.clear();
        t_object *x = receiver();
        r.fn(x, recorder(), gensym(r.selector), 0, nullptr);
        t_obex_record *rec = object_obex_record(x);
        // A receiver without an obex record counts as not marked.
        bool marked = rec && (rec->flags & OBEX_FLAG_PURGEQELEMS);
        EXPECT_EQ(marked, r.tied);
        serve();
        // Tied or not, the message runs once as long as the receiver lives.
        EXPECT_EQ(s_calls.size(), 1u);
    }
}

// The two main queue functions must report the queue class and the display one the system queue
// class, each with the receiver as the context's object.
TEST_F(Defer, runs_in_a_queue_event_context_naming_the_receiver)
{
    struct row {
        const char *name;
        defer_fn fn;
        t_atom_long ec_class;
    };
    const row rows[] = {
        {"defer_low", defer_low, EVENTCONTEXT_CLASS_QUEUE},
        {"defer_front", defer_front, EVENTCONTEXT_CLASS_QUEUE},
        {"defer_sys_low", defer_sys_low, EVENTCONTEXT_CLASS_SYSQUEUE},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_calls.clear();
        t_object *x = receiver();
        r.fn(x, recorder(), gensym("e"), 0, nullptr);
        serve();
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0].ec_class, r.ec_class);
        EXPECT_EQ(s_calls[0].ec_object, x);
    }
}

TEST_F(Defer, display_queue_messages_wait_for_the_display_service_and_post_nothing)
{
    zov_test::console_capture console;
    t_object *x = receiver();
    EXPECT_NE(defer_sys_low(x, recorder(), gensym("draw"), 0, nullptr), nullptr);
    // Serving the main queue must leave the message alone; sysqelem_dequeue() below is what runs
    // it. Calling serve() here would hide the difference, as it drains both.
    sched_dequeue();
    EXPECT_TRUE(s_calls.empty());
    sysqelem_dequeue();
    EXPECT_EQ(tags(), (std::vector<std::string>{"draw"}));
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

// The immediate call returns null as usual, while the queuing calls still return non-null for a
// null function. The null is dealt with when the queue is served, so serve() must get through
// three such messages without calling anything.
TEST_F(Defer, drops_a_null_function_and_frees_its_record)
{
    t_object *x = receiver();
    EXPECT_EQ(defer(x, nullptr, gensym("n"), 0, nullptr), nullptr);
    EXPECT_NE(defer_low(x, nullptr, gensym("n"), 0, nullptr), nullptr);
    EXPECT_NE(defer_front(x, nullptr, gensym("n"), 0, nullptr), nullptr);
    EXPECT_NE(defer_sys_low(x, nullptr, gensym("n"), 0, nullptr), nullptr);
    serve();
    EXPECT_TRUE(s_calls.empty());
}

} // namespace
