/*
 * Drives the statistics, push and pop, stream and group array boxes through their inlets and
 * compares what leaves their outlets with text rows such as "out0 [i1 i2]", where i marks an int
 * and d a float. A test builds a box, sends it messages, then calls decoded(), which gives the
 * rows recorded since the last read. The recording is shared between boxes, so one step's rows
 * have to be read or dropped before the next step is checked. Row order matters too, since it is
 * the order in which the outlets fired.
 */
#include "tests/objects/data/array/array_support.h"

namespace {

using namespace zov_test;

class ArrayAccumulationTest : public array_test {};

// Without a number in the input, min, zez, mode and stddev stay silent, mean sends nan, and median
// sends 0 as a float unless evenmode 1 is set, when it sends nothing.
TEST_F(ArrayAccumulationTest, statistics_count_only_numbers)
{
    // Symbols are skipped, so 3 1.5 a 2 holds three numbers: the mean is 6.5 / 3 = 2.16667, and
    // stddev divides by 3, not 2, giving sqrt(1.16667 / 3) = 0.62361. For 4 1 3 2 the middle pair
    // is 2 and 3: median averages them, evenmode 1 takes the lower and 2 the upper. Mode lists
    // ties in order of first appearance and counts the int 1 and the float 1. as different values.
    const struct {
        const char *classname;
        const char *input;
        strings expected;
    } rows[] = {
        {"array.min", "3 1.5 a 2", {"out0 float d1.5"}},
        {"array.zez", "3 1.5 a 2", {"out0 int i3"}},
        {"array.mean", "3 1.5 a 2", {"out0 float d2.16667"}},
        {"array.median", "3 1.5 a 2", {"out0 int i2"}},
        {"array.stddev", "3 1.5 a 2", {"out0 float d0.62361"}},
        {"array.median", "4 1 3 2", {"out0 float d2.5"}},
        {"array.median @evenmode 1", "4 1 3 2", {"out0 int i2"}},
        {"array.median @evenmode 2", "4 1 3 2", {"out0 int i3"}},
        {"array.mode", "1 2 2 3 3", {"out0 list i2 i3"}},
        {"array.mode", "3 3 2 2 1", {"out0 list i3 i2"}},
        {"array.mode", "5", {"out0 int i5"}},
        {"array.mode", "1 1. 1.", {"out0 float d1"}},
        {"array.mode", "1 1.", {"out0 list i1 d1"}},
        {"array.mode", "4607182418800017408 1.", {"out0 list i4607182418800017408 d1"}},
        {"array.min", "2 1 1.", {"out0 int i1"}},
        {"array.min", "a b", {}},
        {"array.zez", "a b", {}},
        {"array.mode", "a b", {}},
        {"array.stddev", "a b", {}},
        {"array.median", "a b", {"out0 float d0"}},
        {"array.median @evenmode 1", "a b", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.classname) + " | " + row.input);
        const std::string spec = row.classname;
        // Cuts the row at its first space, so "array.median @evenmode 1" becomes class
        // "array.median" with the text "@evenmode 1"; a name without a space gets an empty text.
        const size_t space = spec.find(' ');
        box_object x(spec.substr(0, space).c_str(), space == std::string::npos ? "" : spec.c_str() + space + 1);
        x.send(0, "list", atoms_of(row.input));
        strings sent = decoded();
        // Floats to five decimals, as the recorder writes them.
        EXPECT_EQ(sent, row.expected);
    }
    for (const char *name : {"array.min", "array.zez", "array.mean", "array.mode", "array.stddev"}) {
        box_object other(name, "");
        EXPECT_EQ(object_attr_get(other.get(), gensym("evenmode")), nullptr) << name << " has no evenmode";
    }
    // Kept out of the table because the printed form of a nan may carry a sign; searching for
    // "nan" accepts either form.
    box_object mean("array.mean", "");
    mean.send(0, "list", atoms_of("a b"));
    const strings nan = decoded();
    ASSERT_EQ(nan.size(), 1u);
    EXPECT_NE(nan[0].find("nan"), std::string::npos) << nan[0];
}

TEST_F(ArrayAccumulationTest, push_pop_shift_and_unshift_keep_their_array)
{
    // The array starts empty and lives on between messages: the left inlet appends and sends,
    // while the right inlet replaces the content silently, so 7 8 and then 9 give one row, [7 8
    // 9].
    box_object push("array.push", "");
    push.send(0, "list", atoms_of("1 2"));
    EXPECT_EQ(decoded(), strings{"out0 [i1 i2]"});
    push.send(0, "int", {L(3)});
    EXPECT_EQ(decoded(), strings{"out0 [i1 i2 i3]"});
    push.send(0, "bang");
    EXPECT_EQ(decoded(), strings{"out0 [i1 i2 i3]"}) << "a bang adds nothing twice";
    push.send(1, "list", atoms_of("7 8"));
    push.send(0, "int", {L(9)});
    EXPECT_EQ(decoded(), strings{"out0 [i7 i8 i9]"}) << "the right value, then the left appended";

    box_object unshift("array.unshift", "");
    unshift.send(0, "list", atoms_of("1 2"));
    unshift.send(0, "int", {L(3)});
    EXPECT_EQ(decoded(), (strings{"out0 [i1 i2]", "out0 [i3 i1 i2]"}));

    console_capture console;
    box_object pop("array.pop", "");
    pop.send(1, "list", atoms_of("1 2 3"));
    // The shortened array leaves before the removed value, so whatever hangs on outlet 1 can rely
    // on the rest having arrived.
    pop.send(0, "bang");
    EXPECT_EQ(decoded(), (strings{"out2 [i1 i2]", "out1 int i3"}));
    pop.send(0, "int", {L(5)});
    EXPECT_EQ(console.texts(), std::vector<std::string>{"only accepts bang or 'clear' in left inlet"});
    pop.send(0, "clear");
    // On an empty array the bang comes out of outlet 0 in place of a value. The two rows also show
    // that the refused int and the clear sent nothing themselves.
    pop.send(0, "bang");
    EXPECT_EQ(decoded(), (strings{"out2 []", "out0 bang"}));

    box_object shift("array.shift", "");
    shift.send(1, "list", atoms_of("a b"));
    shift.send(0, "bang");
    EXPECT_EQ(decoded(), (strings{"out2 [s:b]", "out1 a"}));
}

TEST_F(ArrayAccumulationTest, wrapmode_nests_each_value)
{
    box_object push("array.push", "@wrapmode 1");
    push.send(0, "list", atoms_of("1 2"));
    box_object::take();
    push.send(0, "int", {L(3)});
    // Holds a reference to the last array sent, which must be given back. The inner texts are
    // copied into strings first, because the nested arrays are reached through this one.
    t_atomarray *out = last_array_retain();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->ac, 2);
    std::vector<std::string> inner;
    for (long i = 0; i < 2; ++i) {
        auto *a = static_cast<t_atomarray *>(out->av[i].a_w.w_obj);
        inner.push_back(atoms_text_of(static_cast<long>(a->ac), a->av));
    }
    arrayobj_release(out);
    EXPECT_EQ(inner, (std::vector<std::string>{"i1 i2", "i3"}));
}

// Both classes send the last few values once enough have come, but outlet 1 differs: for
// array.stream it is 1 when the window is full and 0 before, while array.tuplewise stays silent
// until then and numbers its windows from 0. A negative length puts the newest value first.
TEST_F(ArrayAccumulationTest, stream_slides_a_window_in_either_direction)
{
    const struct {
        const char *classname;
        const char *args;
        strings expected;
    } rows[] = {
        {"array.stream", "3",
         {"out1 int i0", "out1 int i0", "out1 int i1", "out0 [i1 i2 i3]", "out1 int i1", "out0 [i2 i3 i4]"}},
        {"array.stream", "-3",
         {"out1 int i0", "out1 int i0", "out1 int i1", "out0 [i3 i2 i1]", "out1 int i1", "out0 [i4 i3 i2]"}},
        {"array.tuplewise", "3", {"out1 int i0", "out0 [i1 i2 i3]", "out1 int i1", "out0 [i2 i3 i4]"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.classname) + " " + row.args);
        box_object x(row.classname, row.args);
        for (t_atom_long v : {1, 2, 3, 4})
            x.send(0, "int", {L(v)});
        EXPECT_EQ(decoded(), row.expected);
    }
    box_object pairs("array.tuplewise", "2");
    pairs.send(0, "list", atoms_of("1 2 3"));
    EXPECT_EQ(decoded(), (strings{"out1 int i0", "out0 [i1 i2]", "out1 int i1", "out0 [i2 i3]"}));
    box_object none("array.stream", "0");
    none.send(0, "int", {L(5)});
    EXPECT_EQ(decoded(), (strings{"out1 int i1", "out0 []"}));
    none.send(1, "int", {L(2)});
    EXPECT_EQ(decoded(), strings{"out1 int i0"}) << "a new length clears";
}

// A patch wired from the report outlet back into the object's "clear": the
// report of a clear must leave with nothing locked.
TEST_F(ArrayAccumulationTest, stream_reports_a_clear_after_unlocking)
{
    box_object x("array.stream", "2");
    wired_responder r(x.get(), 1, -1, [&](t_atom_long, t_atom_long) {
        // Stops the feedback after one round: the first report finds depth 0 and sends a second
        // clear, whose report finds depth 1 and sends none. Hence two rows for one clear.
        static int depth = 0;
        if (depth++ == 0)
            typedmess(x.get(), gensym("clear"), 0, nullptr);
        --depth;
        return std::vector<t_atom>{};
    });
    x.send(0, "clear");
    EXPECT_EQ(decoded(), (strings{"out1 int i0", "out1 int i0"}));
}

// Values left over from a list wait for the next message: 4 and 5 stay behind after [1 2 3] and
// leave with 6. An emptyarray message flushes an unfinished group, and with size 0 it is what
// makes the group leave.
TEST_F(ArrayAccumulationTest, group_cuts_a_stream_into_arrays_of_a_size)
{
    box_object x("array.group", "3");
    x.send(0, "list", atoms_of("1 2 3 4 5"));
    EXPECT_EQ(decoded(), strings{"out0 [i1 i2 i3]"});
    x.send(0, "int", {L(6)});
    EXPECT_EQ(decoded(), strings{"out0 [i4 i5 i6]"});
    x.send(0, "int", {L(7)});
    x.send(0, "emptyarray");
    EXPECT_EQ(decoded(), strings{"out0 [i7]"});

    box_object all("array.group", "0");
    all.send(0, "list", atoms_of("1 2"));
    all.send(0, "int", {L(3)});
    EXPECT_TRUE(decoded().empty());
    all.send(0, "emptyarray");
    EXPECT_EQ(decoded(), strings{"out0 [i1 i2 i3]"});
}

}
