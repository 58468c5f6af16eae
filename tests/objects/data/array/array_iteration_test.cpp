/*
 * Exercises the array boxes that send out one element at a time and wait for an answer in inlet 1
 * before going on. The answer may come at once from a wired_responder, later from the test, from
 * another thread or from a clock, and the iteration has to resume at the same place each time.
 * Outlet 0 carries the final result, while the others carry the steps: the index, the element and,
 * for array.reduce, the accumulator. Answers outside a running iteration are ignored.
 */
#include "tests/objects/data/array/array_support.h"
#include "support/sched_driver.h"

#include "zov/clock.h"

#include <memory>
#include <thread>

namespace {

using namespace zov_test;

class ArrayIterationTest : public array_test {};

// Wraps a number as a one-atom answer; a comparison passed in becomes 1 or 0.
std::vector<t_atom> one(t_atom_long v)
{
    return {L(v)};
}

TEST_F(ArrayIterationTest, answers_given_at_once_decide_each_result)
{
    // The function gets the value from value_outlet first and the one from right_outlet second.
    // For array.reduce these are the accumulator and the element, and subtraction proves the
    // order: 100 - 1 - 2 = 97.
    const struct {
        const char *classname;
        const char *args;
        long value_outlet;
        long right_outlet; // -1: none
        std::function<std::vector<t_atom>(t_atom_long, t_atom_long)> fn;
        const char *input;
        strings expected;
    } rows[] = {
        {"array.filter", "", 1, -1, [](t_atom_long v, t_atom_long) { return one(v > 3); }, "1 5 2 8",
         {"out0 [i5 i8]"}},
        {"array.every", "", 1, -1, [](t_atom_long v, t_atom_long) { return one(v < 3); }, "1 2 3", {"out0 int i0"}},
        {"array.some", "", 1, -1, [](t_atom_long v, t_atom_long) { return one(v < 3); }, "1 2 3", {"out0 int i1"}},
        {"array.map", "", 1, -1, [](t_atom_long v, t_atom_long) { return one(v * 10); }, "1 2 3",
         {"out0 [i10 i20 i30]"}},
        // The accumulator arrives last, right to left; the element first.
        {"array.reduce", "@initial 0", 1, 2, [](t_atom_long acc, t_atom_long e) { return one(acc + e); }, "1 2 3",
         {"out0 int i6"}},
        {"array.reduce", "@initial 100", 1, 2, [](t_atom_long acc, t_atom_long e) { return one(acc - e); }, "1 2",
         {"out0 int i97"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.classname);
        box_object x(row.classname, row.args);
        wired_responder r(x.get(), row.value_outlet, row.right_outlet, row.fn);
        x.send(0, "list", atoms_of(row.input));
        strings sent = decoded();
        ASSERT_FALSE(sent.empty());
        // The steps are recorded along with the result, so only the last row is compared.
        EXPECT_EQ(strings{sent.back()}, row.expected);
        x.send(0, "emptyarray");
        EXPECT_TRUE(decoded().empty()) << "an empty input sends nothing at all";
    }
}

TEST_F(ArrayIterationTest, each_step_sends_index_then_element_then_accumulator)
{
    // With no responder wired, the box stops after each step. It does no arithmetic of its own: 5
    // and 11 are the sums 0 + 5 and 5 + 6 sent in by hand, and the last answer becomes the result.
    box_object x("array.reduce", "@initial 0");
    x.send(0, "list", atoms_of("5 6"));
    EXPECT_EQ(decoded(), (strings{"out3 int i0", "out2 int i5", "out1 int i0"}));
    x.send(1, "int", {L(5)});
    EXPECT_EQ(decoded(), (strings{"out3 int i1", "out2 int i6", "out1 int i5"}));
    x.send(1, "int", {L(11)});
    EXPECT_EQ(decoded(), strings{"out0 int i11"});
}

TEST_F(ArrayIterationTest, map_makes_a_nested_array_of_a_list_answer)
{
    box_object x("array.map", "");
    // Two atoms in one answer make a nested array, where a single atom would stay a plain element.
    wired_responder r(x.get(), 1, -1, [](t_atom_long v, t_atom_long) { return std::vector<t_atom>{L(v), L(v)}; });
    x.send(0, "list", atoms_of("1 2"));
    t_atomarray *out = last_array_retain();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->ac, 2);
    auto *second = static_cast<t_atomarray *>(out->av[1].a_w.w_obj);
    EXPECT_EQ(atoms_text_of(static_cast<long>(second->ac), second->av), "i2 i2");
    arrayobj_release(out);
}

TEST_F(ArrayIterationTest, late_answers_resume_where_the_iteration_paused)
{
    for (bool from_thread : {false, true}) {
        SCOPED_TRACE(from_thread);
        box_object x("array.filter", "");
        x.send(1, "int", {L(1)});
        EXPECT_TRUE(decoded().empty()) << "an answer before any bang is ignored";
        x.send(0, "list", atoms_of("4 5 6"));
        EXPECT_EQ(decoded(), (strings{"out2 int i0", "out1 int i4"}));
        void *answers = inlet_nth(x.get(), 1);
        auto answer = [&](t_atom_long v) {
            t_atom a = L(v);
            if (from_thread) {
                std::thread t([&] { typedmess(answers, gensym("int"), 1, &a); });
                // Waits for the thread, so the rows sent while it resumed the iteration are
                // complete before they are read.
                t.join();
            } else {
                typedmess(answers, gensym("int"), 1, &a);
            }
        };
        answer(1);
        EXPECT_EQ(decoded(), (strings{"out2 int i1", "out1 int i5"}));
        // Answers 5 with 0, which drops it, then 6 with 1, which keeps it; the rows of both steps
        // are read together below.
        answer(0);
        answer(1);
        EXPECT_EQ(decoded(), (strings{"out2 int i2", "out1 int i6", "out0 [i4 i6]"}));
        answer(1);
        EXPECT_TRUE(decoded().empty()) << "an answer after the end is ignored";
    }
}

// The answer comes from a clock a millisecond after each element.
struct clock_answer {
    t_clock *clock;
    void *target;
    t_atom_long element;
};

TEST_F(ArrayIterationTest, answers_from_a_clock_resume_the_iteration)
{
    sched_driver driver;
    box_object x("array.filter", "");
    // The clock gets the address of this struct, so it must stay in place until the clock is freed
    // at the end of the test.
    clock_answer later{nullptr, inlet_nth(x.get(), 1), 0};
    // The plus sign turns the lambda into a plain function pointer. It copies the element into v
    // before sending, because the answer resumes the iteration, which overwrites element and sets
    // this same clock again from inside the call. Odd elements answer 1 and are kept.
    later.clock = clock_new(&later, as_method(+[](clock_answer *a) {
        t_atom v = L(a->element % 2);
        typedmess(a->target, gensym("int"), 1, &v);
    }));
    wired_responder r(x.get(), 1, -1, [&](t_atom_long v, t_atom_long) {
        later.element = v;
        clock_fdelay(later.clock, 1.0);
        return std::vector<t_atom>{}; // nothing now
    });
    x.send(0, "list", atoms_of("1 2 3 4 5"));
    EXPECT_TRUE(decoded().size() == 2) << "the first element waits for its answer";
    // Five answers a millisecond apart fit within ten steps.
    for (int ms = 1; ms <= 10; ++ms)
        driver.advance(ms);
    const strings sent = decoded();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "out0 [i1 i3 i5]");
    object_free(later.clock);
}

TEST_F(ArrayIterationTest, cancel_and_a_new_input_abandon_the_iteration)
{
    box_object x("array.map", "");
    x.send(0, "list", atoms_of("1 2"));
    box_object::take();
    x.send(0, "cancel");
    // The answer arrives after the cancel and must not revive the iteration.
    x.send(1, "int", {L(9)});
    EXPECT_TRUE(decoded().empty());
    x.send(0, "list", atoms_of("7"));
    box_object::take();
    // Replaces the iteration over 7 that was still waiting, so the next answer belongs to 3 and
    // ends the new one. A bare symbol message such as foo counts as an answer too.
    x.send(0, "list", atoms_of("3"));
    EXPECT_EQ(decoded(), (strings{"out2 int i0", "out1 int i3"}));
    x.send(1, "foo");
    EXPECT_EQ(decoded(), strings{"out0 [s:foo]"});
}

}
