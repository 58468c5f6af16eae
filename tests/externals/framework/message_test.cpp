// Messages of a framework class reach their handlers through the engine
// methods class wrapping installs, with the engine's argument types.
#include "externals/framework/min_fixture.h"

#include "min.h"

#include "zov/class.h"
#include "support/port_recorder.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/sched.h"
#include "zov/systhread.h"

#include "core/sched/timing/sched_poll.h"

#include <atomic>
#include <thread>

namespace {

using zov_test::console_capture;
using zov_test::float_atom;
using zov_test::long_atom;
using zov_test::sym_atom;

class min_messages : public zov_test::min_test {
protected:
    void SetUp() override
    {
        min_test::SetUp();
        x = make("zovtest.min.messages");
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        object_free(x);
        min_test::TearDown();
    }
    t_object *x = nullptr;
};

// The argument-type code of a method, -1 when the class has none.
long method_type(t_object *x, const char *name)
{
    t_class *c = object_class(x);
    for (long i = 0; i < c->c_messcount; ++i) {
        const messlist &m = c->c_messlist[i];
        if (m.m_sym && m.m_sym->s_name && std::string(m.m_sym->s_name) == name)
            return m.m_type[0];
    }
    return -1;
}

TEST_F(min_messages, messages_are_installed_under_their_engine_names_and_types)
{
    struct row {
        const char *name;
        long type;
    };
    const row rows[] = {
        {"bang", ATOM_NONE},       {"float", ATOM_FLOAT},          {"int", ATOM_LONG},
        {"anything", ATOM_VARARGS}, {"list", ATOM_VARARGS},         {"go", ATOM_VARARGS},
        {"paint", ATOM_PRIVATE},   {"dblclick", ATOM_PRIVATE},     {"loadbang", ATOM_PRIVATE},
        {"dictionary", ATOM_SYMBOL}, {"notify", ATOM_PRIVATE},     {"mousedown", ATOM_PRIVATE},
        {"mousewheel", ATOM_PRIVATE}, {"key", ATOM_PRIVATE},       {"twice", ATOM_VARARGS_RESULT},
        {"words", ATOM_PRIVATE},   {"getplaystate", ATOM_PRIVATE}, {"appendtodictionary", ATOM_PRIVATE},
        {"assist", ATOM_PRIVATE},  {"classmark", ATOM_PRIVATE},
        // Called by the framework itself, never by the engine.
        {"dspsetup", -1},          {"zovclass_setup", -1},         {"savestate", -1},
        {"number", -1},
    };
    for (const row &r : rows)
        EXPECT_EQ(method_type(x, r.name), r.type) << r.name;
}

TEST_F(min_messages, each_engine_call_hands_the_handler_its_atoms)
{
    console_capture console;
    object_method(x, gensym("bang"));
    object_method_long(x, gensym("int"), 7, nullptr);
    object_method_float(x, gensym("float"), 2.5f, nullptr);
    std::vector<t_atom> av = {long_atom(1), sym_atom("b")};
    object_method_typed(x, gensym("list"), 2, av.data(), nullptr);
    object_method_typed(x, gensym("go"), 2, av.data(), nullptr);
    object_method_typed(x, gensym("whatever"), 2, av.data(), nullptr);
    object_method(x, gensym("words"), "words", "alpha", "beta", nullptr);
    object_method(x, gensym("dictionary"), gensym("no such dictionary"));
    object_method(x, gensym("appendtodictionary"), reinterpret_cast<void *>(x));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"bang 0", "number 0 7", "number 0 2.50", "list 0 1 b",
                                                         "go 0 1 b", "anything 0 whatever 1 b",
                                                         "words 0 alpha beta", "dictionary 0 null",
                                                         "savestate 0 obj"}));
}

TEST_F(min_messages, a_call_finds_the_inlet_it_came_through)
{
    ASSERT_EQ(inlet_count(x), 2);
    auto *sender = zov_test::port_new("s", 0);
    void *out = outlet_new(sender, nullptr);
    console_capture console;
    for (long inlet : {1L, 0L}) {
        void *target = inlet ? inlet_nth(x, inlet) : static_cast<void *>(x);
        ASSERT_EQ(outlet_add(out, target), 0) << inlet;
        t_atom one = long_atom(1);
        outlet_anything(out, gensym("go"), 1, &one);
        outlet_rm(out, target);
    }
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"go 1 1", "go 0 1"}));
    object_free(sender);
}

TEST_F(min_messages, a_result_message_hands_back_its_first_atom)
{
    console_capture console;
    t_atom in = long_atom(21);
    t_atom rv = long_atom(0);
    EXPECT_EQ(object_method_typed(x, gensym("twice"), 1, &in, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 42);
    // Without a result pointer the message still runs.
    object_method(x, gensym("twice"), gensym("twice"), reinterpret_cast<void *>(1), &in, nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"twice 0 21", "twice 0 21"}));
}

TEST_F(min_messages, an_object_made_without_a_saved_box_owns_its_state_dictionary)
{
    t_atom rv = long_atom(-1);
    object_method_typed(x, gensym("owned"), 0, nullptr, &rv);
    EXPECT_EQ(atom_getlong(&rv), 1);
}

TEST_F(min_messages, mousewheel_hands_the_event_and_both_increments)
{
    using wheel_fn = void (*)(void *, t_object *, t_pt, long, double, double);
    auto wheel = reinterpret_cast<wheel_fn>(
        reinterpret_cast<void (*)()>(object_method_direct_getmethod(x, gensym("mousewheel"))));
    console_capture console;
    wheel(x, nullptr, t_pt{1.0, 2.0}, 0, 0.5, -1.5);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"mousewheel 0 obj 0.50 -1.5"}));
}

TEST_F(min_messages, getplaystate_fills_missing_values_with_zero)
{
    t_atom_long a = -1, c = -1;
    double b = -1;
    object_method(x, gensym("getplaystate"), &a, &b, &c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2.5);
    EXPECT_EQ(c, 0);
}

TEST_F(min_messages, assist_describes_inlets_and_outlets_and_leaves_others_alone)
{
    struct row {
        long kind, index;
        std::string expected;
    };
    const row rows[] = {{1, 0, "left"}, {1, 1, "right"}, {2, 0, "out"}, {2, 1, "untouched"}, {1, 2, "untouched"}};
    for (const row &r : rows) {
        char text[512] = "untouched";
        object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(r.kind),
                      reinterpret_cast<void *>(r.index), text);
        EXPECT_EQ(std::string(text), r.expected) << r.kind << " " << r.index;
    }
}

TEST_F(min_messages, zovclass_setup_runs_once_with_the_class)
{
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("classmark"))), 7);
}

// The main thread waits while a second thread calls: the calls run later,
// in order, at most three of them.
TEST_F(min_messages, calls_from_another_thread_wait_for_the_main_thread_three_at_most)
{
    console_capture console;
    std::thread producer([this] {
        for (t_atom_long i = 1; i <= 4; ++i)
            object_method_long(x, gensym("later"), i, nullptr);
        object_method_long(x, gensym("now"), 9, nullptr);
    });
    producer.join();
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"now 0 9"}));
    console.clear();
    for (int i = 0; i < 10; ++i)
        sched_dequeue();
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"later 0 1", "later 0 2", "later 0 3"}));
}

}

namespace {

// Declares its messages without being wrapped: the table tells the names
// and types they registered under.
class touch : public orv::min::object<touch> {
public:
    static constexpr const char *class_tags = "drawing , multitouch";
#define DECLARE(member, name) \
    orv::min::message<> member{this, name, [](const orv::min::atoms &, int) { return orv::min::atoms{}; }};
    DECLARE(down, "mousedown")
    DECLARE(drag, "mousedrag")
    DECLARE(delta, "mousedragdelta")
    DECLARE(twice, "mousedoubleclick")
    DECLARE(number, "number")
    DECLARE(integer, "integer")
    DECLARE(paint, "paint")
#undef DECLARE
    orv::min::message<> go{this, "go", [](const orv::min::atoms &, int inlet) {
                               return orv::min::atoms{orv::min::make_atom(inlet)};
                           }};
    orv::min::message<> typed{this, "typed", [](const orv::min::atoms &, int) { return orv::min::atoms{}; }, "", 14};
};

TEST(min_message_names, are_normalised_and_reserved_names_made_private)
{
    touch t;
    EXPECT_EQ(t.tags(), (std::vector<std::string>{"drawing", "multitouch"}));
    struct row {
        const char *name;
        long type;
    };
    const row rows[] = {{"mt_mousedown", ATOM_PRIVATE}, {"mt_mousedrag", ATOM_VARARGS},
                        {"mousedragdelta", ATOM_PRIVATE}, {"mousedoubleclick", ATOM_PRIVATE},
                        {"float", ATOM_FLOAT},          {"int", ATOM_LONG},
                        {"paint", ATOM_PRIVATE},        {"go", ATOM_VARARGS},
                        {"typed", ATOM_VARARGS_RESULT}};
    EXPECT_EQ(t.messages().size(), std::size(rows));
    for (const row &r : rows) {
        auto found = t.messages().find(r.name);
        ASSERT_NE(found, t.messages().end()) << r.name;
        EXPECT_EQ(found->second->type(), r.type) << r.name;
        EXPECT_EQ(found->second->name(), gensym(r.name));
    }
    // Without an engine object a call keeps inlet -1 and runs at once.
    EXPECT_EQ(t.engine_object(), nullptr);
    const orv::min::atoms r = t.go(orv::min::atoms{}, -1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(atom_getlong(&r[0]), -1);
}

}
