/*
 * Checks how rectangles and points are stored in a dictionary as lists of atoms and read back. The
 * fixture fills a fresh dictionary for each test with a list of three floats and a single integer,
 * lengths that suit one reader and not the other. Failed reads must report an error and leave the
 * caller's struct as it was.
 */
#include "zov/jgraphics_atoms.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

class dictionary_rect_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        d = dictionary_new();
        // Three values are too few for a rectangle but more than a point needs, so both tests use
        // this entry.
        t_atom three[3];
        for (int i = 0; i < 3; ++i)
            atom_setfloat(three + i, 9);
        dictionary_appendatoms(d, gensym("three"), 3, three);
        t_atom one;
        atom_setlong(&one, 7);
        dictionary_appendatoms(d, gensym("one"), 1, &one);
    }
    void TearDown() override { object_free(d); }

    t_dictionary *d = nullptr;
};

TEST_F(dictionary_rect_test, rectangles_need_four_values)
{
    t_rect r{1, 2, 3, 4};
    EXPECT_EQ(dictionary_appendtrect(d, gensym("rect"), &r), ERR_NONE);
    t_rect back{};
    EXPECT_EQ(dictionary_gettrect(d, gensym("rect"), &back), ERR_NONE);
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.height, 4);

    // Distinct starting values show whether a failed read wrote anything before giving up.
    t_rect kept{5, 6, 7, 8};
    EXPECT_EQ(dictionary_gettrect(d, gensym("three"), &kept), ERR_FAILED);
    EXPECT_EQ(kept.x, 5);
    EXPECT_NE(dictionary_gettrect(d, gensym("missing"), &kept), ERR_NONE);
    EXPECT_EQ(kept.width, 7);
    EXPECT_EQ(dictionary_gettrect(d, gensym("rect"), nullptr), ERR_FAILED);
    EXPECT_EQ(dictionary_appendtrect(d, gensym("none"), nullptr), ERR_FAILED);
}

TEST_F(dictionary_rect_test, points_need_two_values_and_take_the_first_two)
{
    t_pt p{1.5, -2};
    EXPECT_EQ(dictionary_appendtpt(d, gensym("pt"), &p), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("pt"), &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(atom_gettype(av), ATOM_FLOAT);

    t_pt back{};
    EXPECT_EQ(dictionary_gettpt(d, gensym("pt"), &back), ERR_NONE);
    EXPECT_EQ(back.x, 1.5);
    EXPECT_EQ(back.y, -2);
    // From 9 9 9 the point takes the first two and ignores the third.
    EXPECT_EQ(dictionary_gettpt(d, gensym("three"), &back), ERR_NONE);
    EXPECT_EQ(back.x, 9);

    t_pt kept{3, 4};
    EXPECT_EQ(dictionary_gettpt(d, gensym("one"), &kept), ERR_FAILED);
    EXPECT_NE(dictionary_gettpt(d, gensym("missing"), &kept), ERR_NONE);
    EXPECT_EQ(kept.x, 3);
    EXPECT_EQ(kept.y, 4);
    EXPECT_EQ(dictionary_appendtpt(d, gensym("none"), nullptr), ERR_FAILED);
}

}
