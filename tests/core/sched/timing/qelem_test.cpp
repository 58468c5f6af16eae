/*
 * Builds qelems whose argument is a probe, then sets, fronts, unsets, purges or frees them and
 * checks what remains queued and what runs. The order is seen two ways: queued() walks the list
 * under its lock, and sched_dequeue() runs the callbacks, which append their labels to s_ran. The
 * fixture empties s_ran before a test and frees the remaining qelems after it, so a test that
 * frees one itself must null its pointer.
 */
#include "core/sched/timing/qelem.h"

#include "core/object/instances/obex.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "support/sched_driver.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/sched.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::sched_driver;

std::vector<std::string> s_ran;

struct probe {
    std::string label;
    t_qelem *q = nullptr;
};

// The context's object must be the qelem's argument. A probe is no t_object, so only the address
// is compared.
void record(probe *p)
{
    t_eventcontext *ec = eventcontext_get();
    EXPECT_NE(ec, nullptr);
    if (ec) {
        EXPECT_EQ(ec->ec_class, EVENTCONTEXT_CLASS_QUEUE);
        EXPECT_EQ(ec->ec_object, reinterpret_cast<t_object *>(p));
    }
    s_ran.push_back(p->label);
}

method record_fn()
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(record));
}

// The labels of the queued qelems, head first.
std::vector<std::string> queued()
{
    std::vector<std::string> out;
    qelem_lock();
    // The stub is a sentinel ahead of the first queued element, so an empty queue gives a null
    // q_next and an empty result. The cast below requires that whatever is queued was made with a
    // probe as its argument.
    for (t_qelem *q = g_sched_qstub->q_next; q; q = q->q_next)
        out.push_back(static_cast<probe *>(q->q_arg)->label);
    qelem_unlock();
    return out;
}

class Qelem : public ::testing::Test {
public:
    void SetUp() override { s_ran.clear(); }
    void TearDown() override
    {
        for (probe &p : probes)
            qelem_free(p.q);
    }

    // Qelems "a", "b", ... in an empty queue.
    void make(int n)
    {
        // The size is fixed before addresses are taken: the qelems keep &probes[i], so the vector
        // must not reallocate while they live. Calling make again needs the old qelems freed and
        // the vector cleared.
        probes.resize(n);
        for (int i = 0; i < n; ++i) {
            probes[i].label = std::string(1, static_cast<char>('a' + i));
            probes[i].q = qelem_new(&probes[i], record_fn());
            ASSERT_NE(probes[i].q, nullptr);
        }
    }
    t_qelem *q(int i) { return probes[i].q; }

    sched_driver driver;
    std::vector<probe> probes;
};

TEST_F(Qelem, set_queues_once_at_the_tail)
{
    make(3);
    qelem_set(q(0));
    qelem_set(q(1));
    // Setting a qelem that is already queued neither moves it nor adds it twice, so "a" stays at
    // the head.
    qelem_set(q(0));
    qelem_set(q(0));
    qelem_set(q(2));
    EXPECT_EQ(queued(), (std::vector<std::string>{"a", "b", "c"}));
    sched_dequeue();
    EXPECT_EQ(s_ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(queued().empty());
    sched_dequeue();
    EXPECT_EQ(s_ran.size(), 3u);
}

TEST_F(Qelem, only_the_first_element_of_an_empty_queue_triggers_a_service)
{
    make(3);
    qelem_set(q(0));
    EXPECT_EQ(sched_testing_getrequests().dequeue, 1);
    qelem_set(q(1));
    qelem_front(q(2));
    qelem_set(q(0));
    EXPECT_EQ(sched_testing_getrequests().dequeue, 1);
    sched_dequeue();
    // The service emptied the queue, so this front is again the step from empty to non-empty and
    // raises the count from 1 to 2.
    qelem_front(q(1));
    EXPECT_EQ(sched_testing_getrequests().dequeue, 2);
}

// Each row queues a, b, c, changes the queue, then appends d: the tail must
// still be right after every change.
TEST_F(Qelem, changes_keep_the_order_and_the_tail)
{
    struct row {
        const char *name;
        void (*change)(Qelem *t);
        std::vector<std::string> expected;
    };
    const row rows[] = {
        {"unset head", [](Qelem *t) { qelem_unset(t->q(0)); }, {"b", "c", "d"}},
        {"unset middle", [](Qelem *t) { qelem_unset(t->q(1)); }, {"a", "c", "d"}},
        {"unset tail", [](Qelem *t) { qelem_unset(t->q(2)); }, {"a", "b", "d"}},
        {"unset all", [](Qelem *t) { for (int i : {2, 0, 1}) qelem_unset(t->q(i)); }, {"d"}},
        {"unset unqueued", [](Qelem *t) { qelem_unset(t->q(4)); }, {"a", "b", "c", "d"}},
        {"front queued tail", [](Qelem *t) { qelem_front(t->q(2)); }, {"c", "a", "b", "d"}},
        {"front queued head", [](Qelem *t) { qelem_front(t->q(0)); }, {"a", "b", "c", "d"}},
        {"front unqueued", [](Qelem *t) { qelem_front(t->q(4)); }, {"e", "a", "b", "c", "d"}},
        {"free queued tail", [](Qelem *t) { qelem_free(t->q(2)); t->probes[2].q = nullptr; }, {"a", "b", "d"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Probes 0 to 2 are queued, 3 is the "d" appended after the change, and 4 stays out of the
        // queue for the rows that act on an unqueued qelem.
        make(5);
        for (int i : {0, 1, 2})
            qelem_set(q(i));
        r.change(this);
        // Appending shows a stale tail: if unsetting "c" left the tail on it, "d" would hang off
        // an unlinked element and queued() would end at "b".
        qelem_set(q(3));
        EXPECT_EQ(queued(), r.expected);
        // "d" is still queued here, and queued() reads labels through q_arg, so the qelems must be
        // freed before the probes are cleared.
        for (probe &p : probes)
            qelem_free(p.q);
        probes.clear();
        EXPECT_TRUE(queued().empty());
    }
}

TEST_F(Qelem, front_on_an_empty_queue_makes_it_head_and_tail)
{
    make(2);
    qelem_front(q(0));
    qelem_set(q(1));
    EXPECT_EQ(queued(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Qelem, sets_from_other_threads_all_run_once)
{
    make(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            // Four threads make 4 * 200 * 8 = 6400 calls, but no service runs meanwhile, so each
            // qelem is queued by its first set and the rest change nothing.
            for (int round = 0; round < 200; ++round)
                for (probe &p : probes)
                    qelem_set(p.q);
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(queued().size(), 8u);
    sched_dequeue();
    EXPECT_EQ(s_ran.size(), 8u);
}

TEST_F(Qelem, setowner_marks_the_owner_and_its_purge_takes_only_its_qelems)
{
    make(3);
    t_object *owner = zov_test::sched_test_object_new();
    t_object *other = zov_test::sched_test_object_new();
    qelem_setowner(q(0), owner);
    qelem_setowner(q(1), other);
    qelem_setowner(q(2), owner);
    t_obex_record *rec = object_obex_record(owner);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->flags & OBEX_FLAG_PURGEQELEMS);
    for (int i : {0, 1, 2})
        qelem_set(q(i));
    qelem_purgeowner(owner);
    EXPECT_EQ(queued(), (std::vector<std::string>{"b"}));
    // A purge takes the qelem out of the queue without freeing it: "c" can be set again and goes
    // behind "b".
    qelem_set(q(2));
    EXPECT_EQ(queued(), (std::vector<std::string>{"b", "c"}));
    object_free(owner);
    object_free(other);
}

void never(void *, t_symbol *, long, t_atom *)
{
    ADD_FAILURE() << "a purged deferred message ran";
}

// The deferred message's record is released with its qelem: the leak check
// of the sanitizer build sees it otherwise.
TEST_F(Qelem, purging_the_receiver_of_a_deferred_message_releases_the_record)
{
    t_object *receiver = zov_test::sched_test_object_new();
    t_atom args[2] = {};
    void *record = defer_low(receiver, reinterpret_cast<method>(reinterpret_cast<void (*)()>(never)), gensym("x"), 2,
                             args);
    ASSERT_NE(record, nullptr);
    // The purge comes before the service, so the message has left the queue by the time never()
    // could be called.
    qelem_purgeowner(receiver);
    sched_dequeue();
    object_free(receiver);
}

TEST_F(Qelem, idle_calls_act_on_the_main_queue_outside_embedded_mode)
{
    make(3);
    qelem_idleset(q(0));
    qelem_idleset(q(1));
    qelem_idlefront(q(2));
    // "a" and "b" are appended and "c" goes to the front, just as with the plain calls, and
    // queued() finds them in the main queue.
    EXPECT_EQ(queued(), (std::vector<std::string>{"c", "a", "b"}));
    qelem_idleunset(q(0));
    qelem_idlefree(q(1));
    probes[1].q = nullptr;
    EXPECT_EQ(queued(), (std::vector<std::string>{"c"}));
}

TEST_F(Qelem, is_an_object_and_publishes_qelem_setowner)
{
    make(1);
    EXPECT_TRUE(object_valid(q(0)));
    EXPECT_STREQ(object_classname(q(0))->s_name, "qelem");
    // The function's address is stored in the symbol's s_thing, so it can be looked up by name.
    EXPECT_EQ(gensym("qelem_setowner")->s_thing, reinterpret_cast<void *>(qelem_setowner));
    // object_free is the same as qelem_free: a queued qelem leaves the queue.
    qelem_set(q(0));
    object_free(q(0));
    probes[0].q = nullptr;
    EXPECT_TRUE(queued().empty());
}

TEST_F(Qelem, null_is_ignored)
{
    qelem_set(nullptr);
    qelem_front(nullptr);
    qelem_unset(nullptr);
    qelem_free(nullptr);
    qelem_setowner(nullptr, nullptr);
    qelem_idleset(nullptr);
    qelem_idlefree(nullptr);
    EXPECT_TRUE(queued().empty());
}

} // namespace
