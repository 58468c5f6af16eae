#include "core/object/messages/dispatch_cache.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace zov_test;

namespace {

// A target that counts what each of its methods received.
struct counter {
    t_object ob;
    long tag;       // which class made it
    long ints;      // first method
    long others;    // second method
    long bad;       // a method of another class was called on it
};

// An int method of the class tagged kTag, counting into kField.
template <long kTag, long counter::*kField>
void *count_int(counter *x, t_atom_long)
{
    if (x->tag == kTag)
        ++(x->*kField);
    else
        ++x->bad;
    return nullptr;
}

template <long kTag>
constexpr auto first_int = count_int<kTag, &counter::ints>;
template <long kTag>
constexpr auto second_int = count_int<kTag, &counter::others>;

void *bang_method(counter *x)
{
    ++x->others;
    return nullptr;
}

template <typename F>
method as_method(F f)
{
    return fn_cast<method>(f);
}

std::vector<std::string> texts_of(const console_capture &cap)
{
    std::vector<std::string> out;
    for (const auto &r : cap.rows())
        out.push_back(r.text);
    return out;
}

class DispatchCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }

    void TearDown() override
    {
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            object_free(*it);
        for (t_class *c : unregistered_)
            class_free(c);
    }

    // A class of counters: each test changes its own. Registered, so that
    // instances keep the method list they were made with when it grows.
    t_class *counter_class(const char *name, bool registered = true)
    {
        t_class *c = class_new(name, nullptr, nullptr, sizeof(counter), nullptr, 0);
        if (registered)
            class_register(gensym("nobox"), c);
        else
            unregistered_.push_back(c);
        return c;
    }

    counter *make(t_class *c, long tag = 0)
    {
        auto *x = static_cast<counter *>(object_alloc(c));
        x->tag = tag;
        objects_.push_back(x);
        return x;
    }

    // An untyped outlet of a fresh sender connected to the target.
    void *outlet_to(void *target)
    {
        t_object *sender = static_cast<t_object *>(object_alloc(sender_class()));
        objects_.push_back(sender);
        void *o = outlet_new(sender, nullptr);
        EXPECT_EQ(outlet_add(o, target), 0);
        return o;
    }

    static t_class *sender_class()
    {
        static t_class *c = [] {
            t_class *made = class_new("dispatch_cache_sender", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        return c;
    }

    std::vector<void *> objects_;
    std::vector<t_class *> unregistered_;
};

// Each row changes the class (or the target) after a first send has been
// answered, then sends again: the second answer is what now stands.
TEST_F(DispatchCacheTest, a_change_after_the_first_send_is_what_the_next_send_finds)
{
    struct row {
        const char *what;
        bool first_method;                   // the class has first_int before the first send
        void (*change)(t_class *, counter *);
        long ints, others;                   // counts after both sends
        std::vector<std::string> errors;     // posted by the second send
    };
    const row rows[] = {
        {"a method added", false,
         [](t_class *c, counter *) { class_addmethod(c, as_method(first_int<0>), "int", ATOM_LONG, 0); }, 1, 0, {}},
        {"a method replaced", true,
         [](t_class *c, counter *) { class_addmethod(c, as_method(second_int<0>), "int", ATOM_LONG, 0); }, 1, 1,
         {}},
        {"a method replaced in the list", true,
         [](t_class *c, counter *) { class_replacemethod(c, as_method(second_int<0>), "int", ATOM_LONG, 0); }, 1,
         1, {}},
        {"a method removed", true, [](t_class *c, counter *) { class_addmethod(c, nullptr, "int", ATOM_LONG, 0); },
         1, 0, {"doesn't understand \"int\""}},
        {"a method object's function changed", true,
         [](t_class *c, counter *) {
             method_object_setmethod(reinterpret_cast<t_method_object *>(class_getmethod_object(c, gensym("int"))),
                                     as_method(second_int<0>));
         },
         1, 1, {}},
        {"an instance method added", true,
         [](t_class *, counter *x) { object_addmethod(&x->ob, as_method(second_int<0>), "int", ATOM_LONG, 0); }, 1,
         1, {}},
        {"another method added", true,
         [](t_class *c, counter *) { class_addmethod(c, as_method(bang_method), "bang", 0); }, 2, 0, {}},
    };
    int n = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        t_class *c = counter_class(("dispatch_cache_counter" + std::to_string(n++)).c_str());
        if (r.first_method)
            class_addmethod(c, as_method(first_int<0>), "int", ATOM_LONG, 0);
        counter *x = make(c);
        void *o = outlet_to(x);
        {
            console_capture quiet;
            outlet_int(o, 1);
        }
        r.change(c, x);
        console_capture cap;
        outlet_int(o, 2);
        EXPECT_EQ(x->ints, r.ints);
        EXPECT_EQ(x->others, r.others);
        EXPECT_EQ(texts_of(cap), r.errors);
    }
}

// A class freed and another made in its place (often at its address) finds
// its own methods.
TEST_F(DispatchCacheTest, a_class_made_after_one_is_freed_finds_its_own_methods)
{
    for (int i = 0; i < 8; ++i) {
        t_class *old_class = class_new("dispatch_cache_freed", nullptr, nullptr, sizeof(counter), nullptr, 0);
        class_addmethod(old_class, as_method(first_int<0>), "int", ATOM_LONG, 0);
        auto *old_target = static_cast<counter *>(object_alloc(old_class));
        EXPECT_NE(dispatch_class_search(old_class, gensym("int")), nullptr);
        object_free(old_target);
        class_free(old_class);

        t_class *c = counter_class("dispatch_cache_fresh", false);
        counter *x = make(c);
        void *o = outlet_to(x);
        console_capture cap;
        outlet_int(o, 1);
        EXPECT_EQ(x->ints, 0);
        EXPECT_EQ(texts_of(cap), (std::vector<std::string>{"doesn't understand \"int\""}));
    }
}

TEST_F(DispatchCacheTest, an_answer_found_before_a_change_is_not_kept)
{
    t_class *c = counter_class("dispatch_cache_stale", false);
    class_addmethod(c, as_method(first_int<0>), "int", ATOM_LONG, 0);
    t_symbol *s = gensym("int");
    messlist *m = dispatch_class_search(c, s);
    ASSERT_NE(m, nullptr);
    messlist *found = nullptr;
    EXPECT_TRUE(dispatch_cache::find(c, s, &found));
    EXPECT_EQ(found, m);

    // Found in the old generation, kept after the change: never answered.
    uint64_t before = dispatch_cache::generation();
    dispatch_cache_invalidate();
    EXPECT_FALSE(dispatch_cache::find(c, s, &found));
    dispatch_cache::keep(c, s, nullptr, before);
    EXPECT_FALSE(dispatch_cache::find(c, s, &found));
    EXPECT_EQ(dispatch_class_search(c, s), m);
}

// Sends on several threads at once, to targets of two classes whose
// methods share selectors, while another thread keeps invalidating the
// kept answers: every call reaches a method of the target's own class.
TEST_F(DispatchCacheTest, sends_from_several_threads_call_each_targets_own_method)
{
    t_class *a = counter_class("dispatch_cache_thread_a");
    t_class *b = counter_class("dispatch_cache_thread_b");
    class_addmethod(a, as_method(first_int<1>), "int", ATOM_LONG, 0);
    class_addmethod(a, as_method(second_int<1>), "float", ATOM_FLOAT, 0);
    class_addmethod(b, as_method(first_int<2>), "int", ATOM_LONG, 0);
    class_addmethod(b, as_method(second_int<2>), "float", ATOM_FLOAT, 0);
    constexpr int kThreads = 4;
    constexpr long kSends = 20000;
    std::vector<counter *> targets;
    std::vector<void *> outlets;
    for (int i = 0; i < kThreads; ++i) {
        counter *x = make(i % 2 ? b : a, i % 2 ? 2 : 1);
        targets.push_back(x);
        outlets.push_back(outlet_to(x));
    }
    std::atomic<bool> done{false};
    std::thread changer([&] {
        while (!done.load())
            dispatch_cache_invalidate();
    });
    std::vector<std::thread> senders;
    for (int i = 0; i < kThreads; ++i) {
        senders.emplace_back([o = outlets[i]] {
            for (long k = 0; k < kSends; ++k) {
                if (k % 2)
                    outlet_float(o, 1.0);
                else
                    outlet_int(o, 1);
            }
        });
    }
    for (auto &t : senders)
        t.join();
    done.store(true);
    changer.join();
    for (counter *x : targets) {
        EXPECT_EQ(x->ints, kSends / 2);
        EXPECT_EQ(x->others, kSends / 2);
        EXPECT_EQ(x->bad, 0);
    }
}

}
