/*
 * Drives a random box through its inlets and attributes and checks the text records of what it
 * sends. Since draws vary, the tests compare sets, bounds or two runs with one seed instead of
 * fixed numbers. The records collect in one store shared by all boxes, and each take empties it,
 * so each check sees just the output since the last take.
 */
#include "objects/control/numbers/random.h"

#include "tests/objects/control/box_support.h"
#include "zov/attr.h"
#include "zov/rand.h"

#include <set>
#include <string>
#include <vector>

namespace {

using zov_test::box_object;
using zov_test::F;
using zov_test::L;
using strings = std::vector<std::string>;

class RandomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        random_initclass();
    }
    void SetUp() override { box_object::take(); }
};

// Whatever was already recorded comes back too, whichever box sent it, so take or let go of
// earlier output before calling this.
strings bangs(const box_object &x, int n)
{
    for (int i = 0; i < n; ++i)
        x.send(0, "bang");
    return box_object::take();
}

std::string attr_text(const box_object &x, const char *name)
{
    long ac = 0;
    // The getter allocates the atoms because the pointer starts out null, so they are freed here
    // once the text is made.
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x.get(), gensym(name), &ac, &av) != ERR_NONE)
        return "error";
    std::string text = zov_test::atoms_text_of(ac, av);
    sysmem_freeptr(av);
    return text;
}

TEST_F(RandomTest, ints_lie_in_the_range)
{
    // With ten equally likely values, the chance that 500 draws miss one is about 1 in 10^22, so
    // comparing the full sets is stable.
    box_object x("random", "10");
    std::set<std::string> seen;
    for (const std::string &s : bangs(x, 500))
        seen.insert(s);
    std::set<std::string> all;
    for (int i = 0; i < 10; ++i)
        all.insert("out0 int i" + std::to_string(i));
    EXPECT_EQ(seen, all);

    for (const char *args : {"0", ""}) {
        box_object z("random", args);
        for (const std::string &s : bangs(z, 20))
            EXPECT_EQ(s, "out0 int i0") << args;
    }
    box_object same("random", "@range 3 3");
    for (const std::string &s : bangs(same, 20))
        EXPECT_EQ(s, "out0 int i3");
}

TEST_F(RandomTest, float_ranges_give_floats)
{
    box_object x("random", "1.");
    for (const std::string &s : bangs(x, 50)) {
        ASSERT_EQ(s.rfind("out0 float d", 0), 0u) << s;
        // The prefix "out0 float d" is 12 characters long, so the number starts at index 12.
        const double v = std::stod(s.substr(12));
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
    box_object y("random", "10");
    y.send(1, "float", {F(2.5)});
    for (const std::string &s : bangs(y, 50))
        EXPECT_TRUE(s == "out0 int i0" || s == "out0 int i1") << s;
}

TEST_F(RandomTest, seeds_repeat_their_sequence)
{
    box_object a("random", "1000 42");
    box_object b("random", "1000 42");
    const strings first = bangs(a, 20);
    EXPECT_EQ(bangs(b, 20), first);
    box_object c("random", "1000 @seed 42");
    EXPECT_EQ(bangs(c, 20), first);

    box_object clock("random", "10 @seed 0");
    EXPECT_NE(attr_text(clock, "seed"), "i0");
}

TEST_F(RandomTest, cycles_restart_and_reset_jumps)
{
    // Positions run 0 1 2 3 0 1, so draw 4 equals draw 0. Position 5 lies past the end of the
    // cycle, and the draw expected after that reset is position 3, the last one.
    box_object x("random", "1000000 7 @cycle 4");
    const strings six = bangs(x, 6);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[4], six[0]);
    EXPECT_EQ(six[5], six[1]);
    x.send(0, "reset", {L(2)});
    EXPECT_EQ(bangs(x, 1), (strings{six[2]}));
    x.send(0, "reset", {L(5)});
    EXPECT_EQ(bangs(x, 1), (strings{six[3]}));

    box_object none("random", "1000000 7");
    const strings plain = bangs(none, 2);
    none.send(0, "reset", {L(0)});
    EXPECT_NE(bangs(none, 1), (strings{plain[0]}));
}

TEST_F(RandomTest, right_inlet_sets_the_range)
{
    box_object x("random", "10");
    zov_test::notification_counter n(x.get());
    x.send(1, "int", {L(0)});
    EXPECT_EQ(attr_text(x, "range"), "i0 i1");
    x.send(1, "int", {L(7)});
    EXPECT_EQ(attr_text(x, "range"), "i0 i7");
    EXPECT_EQ(n.take("attr_modified"), 2);
    // Limits given in falling order are sorted, so 5 2 reads back as 2 5. The left inlet neither
    // sends nor changes them.
    x.send(1, "list", {L(5), L(2)});
    EXPECT_EQ(attr_text(x, "range"), "i2 i5");
    x.send(0, "int", {L(7)});
    EXPECT_TRUE(box_object::take().empty());
    x.send(0, "list", {L(1), L(2)});
    EXPECT_EQ(attr_text(x, "range"), "i2 i5");
}

TEST_F(RandomTest, range_reads_back_by_output_kind)
{
    // The upper limit of an int range is exclusive, so 3 3 reads back as 3 4, which still yields
    // just 3.
    box_object x("random", "@range 3 3");
    EXPECT_EQ(attr_text(x, "range"), "i3 i4");
    box_object y("random", "2.5");
    EXPECT_EQ(attr_text(y, "range"), "d0 d2.5");
    EXPECT_EQ(attr_text(y, "floatoutput"), "i1");
}

// The shared generator keeps its shuffle table across reseeding, so only
// the range and the switch of source can be checked here.
TEST_F(RandomTest, classic_draws_from_the_shared_generator)
{
    box_object own("random", "1000000 5");
    box_object classic("random", "1000000 5 @classic 1");
    const strings mine = bangs(own, 10);
    const strings shared = bangs(classic, 10);
    EXPECT_NE(mine, shared);
    box_object small("random", "3 @classic 1");
    for (const std::string &s : bangs(small, 50))
        EXPECT_TRUE(s == "out0 int i0" || s == "out0 int i1" || s == "out0 int i2") << s;
}

}
