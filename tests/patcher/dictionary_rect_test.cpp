/*
 * Stores a rectangle in a dictionary and reads it back, then checks that a key with three values
 * and a missing key both fail and leave the caller's rectangle unchanged.
 */
#include "patcher/dictionary_rect.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(dictionary_rect_test, rectangles_need_four_values)
{
    zov_test::kernel_init();
    t_dictionary *d = dictionary_new();
    t_rect r{1, 2, 3, 4};
    EXPECT_EQ(dictionary_appendtrect(d, gensym("rect"), &r), ERR_NONE);
    t_rect back{};
    EXPECT_EQ(dictionary_gettrect(d, gensym("rect"), &back), ERR_NONE);
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.height, 4);

    t_atom three[3];
    for (int i = 0; i < 3; ++i)
        atom_setfloat(three + i, 9);
    dictionary_appendatoms(d, gensym("short"), 3, three);
    // Four distinct values, none of them 9, so even a partial copy of the short entry would show.
    t_rect kept{5, 6, 7, 8};
    EXPECT_EQ(dictionary_gettrect(d, gensym("short"), &kept), ERR_FAILED);
    EXPECT_EQ(kept.x, 5);
    EXPECT_NE(dictionary_gettrect(d, gensym("missing"), &kept), ERR_NONE);
    EXPECT_EQ(kept.width, 7);
    object_free(d);
}

}
