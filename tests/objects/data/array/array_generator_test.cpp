/*
 * Covers the boxes that compute arrays: array.fill, array.random and array.expr. Fill and expr
 * have exact expected rows, while unseeded random output is checked by properties such as range,
 * type and repetition. For that, words_of splits a recorded row into its atoms, whose first letter
 * gives the type.
 */
#include "tests/objects/data/array/array_support.h"

#include <algorithm>

namespace {

using namespace zov_test;

class ArrayGeneratorTest : public array_test {};

TEST_F(ArrayGeneratorTest, fill_extends_a_source_by_its_mode)
{
    // Modes 0 to 2 repeat the source, hold its last value or add zeros. Mode 3 stretches it: five
    // results over 1 2 3 step by a half, 1 1.5 2 2.5 3, cut to 1 1 2 2 3 when the source starts
    // with an int and kept when it starts with a float. A longer source is cut to the length, an
    // unknown mode gives an empty array, and an empty source gives zeros.
    const struct {
        const char *args;
        const char *source;
        const char *expected;
    } rows[] = {
        {"7", "1 2 3", "out0 [i1 i2 i3 i1 i2 i3 i1]"},
        {"7 @mode 1", "1 2 3", "out0 [i1 i2 i3 i3 i3 i3 i3]"},
        {"7 @mode 2", "1 2 3", "out0 [i1 i2 i3 i0 i0 i0 i0]"},
        {"5 @mode 3", "1 2 3", "out0 [i1 i1 i2 i2 i3]"},
        {"5 @mode 3", "1. 2 3", "out0 [d1 d1.5 d2 d2.5 d3]"},
        {"1 @mode 3", "4 5", "out0 [i4]"},
        {"2", "1 2 3 4", "out0 [i1 i2]"},
        {"2 @mode 2", "1 2 3 4", "out0 [i1 i2]"},
        {"3 @mode 7", "1 2", "out0 []"},
        {"3", "emptyarray", "out0 [i0 i0 i0]"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.args) + " | " + row.source);
        box_object x("array.fill", row.args);
        x.send(0, "list", atoms_of(row.source));
        EXPECT_EQ(decoded(), strings{row.expected});
    }
    box_object x("array.fill", "3 9");
    x.send(0, "bang");
    EXPECT_EQ(decoded(), strings{"out0 [i9 i9 i9]"}) << "arguments after the length are the source";
    // The right inlet only stores its value; nothing leaves until the left inlet is used.
    x.send(1, "int", {L(1)});
    EXPECT_TRUE(decoded().empty());
}

// The atoms of a recorded "outN [...]" row.
std::vector<std::string> words_of(const std::string &row)
{
    std::vector<std::string> out;
    const size_t open = row.find('[');
    // Keeps what lies between the brackets, so the row must have them. "out0 [i1 i2]" has 12
    // characters with the bracket at 5, which leaves 12 - 5 - 2 = 5 characters, "i1 i2". For "[]"
    // nothing is left and the result is empty.
    std::string inner = row.substr(open + 1, row.size() - open - 2);
    for (size_t at = 0; at < inner.size();) {
        size_t end = inner.find(' ', at);
        out.push_back(inner.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? inner.size() : end + 1;
    }
    return out;
}

TEST_F(ArrayGeneratorTest, random_draws_from_its_range)
{
    // The first number is the count and the rest the range. One bound runs from or up to 0, so -3
    // gives -3 to -1; equal bounds give that one value; reversed bounds are swapped, so 4 2 draws
    // 2 or 3.
    const struct {
        const char *args;
        long lo, hi; // integers in [lo, hi)
    } rows[] = {{"50 5", 0, 5}, {"50 -3", -3, 0}, {"50 1 1", 1, 2}, {"50 @range 4 2", 2, 4}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args);
        box_object x("array.random", row.args);
        x.send(0, "bang");
        const strings sent = decoded();
        ASSERT_EQ(sent.size(), 1u);
        for (const std::string &w : words_of(sent[0])) {
            ASSERT_EQ(w[0], 'i') << w;
            const long v = std::stol(w.substr(1));
            EXPECT_GE(v, row.lo);
            EXPECT_LT(v, row.hi);
        }
    }
    box_object f("array.random", "20 0. 1.");
    f.send(0, "bang");
    for (const std::string &w : words_of(decoded().at(0)))
        EXPECT_EQ(w[0], 'd') << "a float range draws floats";
}

TEST_F(ArrayGeneratorTest, urn_draws_each_value_once_per_cycle_and_seeds_repeat)
{
    box_object x("array.random", "20 0 10 @urn 1");
    x.send(0, "bang");
    const std::vector<std::string> w = words_of(decoded().at(0));
    ASSERT_EQ(w.size(), 20u);
    // The range 0 to 10 holds ten values, so 20 draws make two cycles, starting at 0 and 10. They
    // are checked apart because a value may return in the next cycle.
    for (size_t start : {0u, 10u}) {
        std::vector<std::string> cycle(w.begin() + static_cast<long>(start), w.begin() + static_cast<long>(start) + 10);
        // Sorting brings equal texts together, which std::unique needs, as it compares neighbours
        // only; it returns the end when it finds no pair.
        std::sort(cycle.begin(), cycle.end());
        EXPECT_EQ(std::unique(cycle.begin(), cycle.end()), cycle.end()) << "no value twice in a cycle";
    }
    box_object a("array.random", "8 100 @seed 42");
    box_object b("array.random", "8 100 @seed 42");
    a.send(0, "bang");
    b.send(0, "bang");
    const strings sent = decoded();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], sent[1]);
}

TEST_F(ArrayGeneratorTest, expr_computes_per_element_over_its_arrays)
{
    // Shorter right arrays are extended to the length of the left one. With 10 20 against 1 2 3 4,
    // fillmode 0 repeats them (3 + 10 = 13), 1 holds the last (3 + 20 = 23) and 2 adds zeros (3 +
    // 0 = 3); 9 acts like 0. Mode 3 spreads 0 3 over four elements as 0 1 2 3. A symbol counts as
    // 0.
    const struct {
        const char *args;
        const char *right; // inlet 1
        const char *left;
        const char *expected;
    } rows[] = {
        {"$i1 * 10", nullptr, "1 2 3", "out0 [i10 i20 i30]"},
        {"$i1 + $i2", "10 20", "1 2 3 4", "out0 [i11 i22 i13 i24]"},
        {"$i1 + $i2 @fillmode 1", "10 20", "1 2 3 4", "out0 [i11 i22 i23 i24]"},
        {"$i1 + $i2 @fillmode 2", "10 20", "1 2 3 4", "out0 [i11 i22 i3 i4]"},
        {"$i1 + $i2 @fillmode 9", "10 20", "1 2 3 4", "out0 [i11 i22 i13 i24]"},
        {"$f2 @fillmode 3", "0 3", "0 0 0 0", "out0 [d0 d1 d2 d3]"},
        {"arrayidx()", nullptr, "a b c", "out0 [i0 i1 i2]"},
        {"$f1 / 2", nullptr, "1 x", "out0 [d0.5 d0]"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args);
        box_object x("array.expr", row.args);
        ASSERT_NE(x.get(), nullptr);
        // The right array has to be in place first, because the left inlet triggers the
        // computation.
        if (row.right)
            x.send(1, "list", atoms_of(row.right));
        x.send(0, "list", atoms_of(row.left));
        EXPECT_EQ(decoded(), strings{row.expected});
    }
    box_object nine("array.expr", "$i1+$i2+$i3+$i4+$i5+$i6+$i7+$i8+$i9");
    EXPECT_EQ(nine.inlets(), 9);
    // Fills inlets 8 down to 1 with 80 to 10, which add up to 360; the 1 in the left inlet then
    // triggers the sum, 361.
    for (long k = 8; k >= 1; --k)
        nine.send(k, "int", {L(k * 10)});
    nine.send(0, "int", {L(1)});
    EXPECT_EQ(decoded(), strings{"out0 [i361]"});
    nine.send(0, "emptyarray");
    EXPECT_TRUE(decoded().empty()) << "an empty first array sends nothing";
}

}
