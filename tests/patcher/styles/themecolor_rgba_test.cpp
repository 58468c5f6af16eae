/*
 * Checks that a colour needs three atoms, that a missing alpha becomes 1, and that comparing with
 * null gives 0.
 */
#include "zov/jcolor.h"

#include "support/atom_builders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zov_test::F;
using zov_test::L;

TEST(themecolor_rgba, atoms_and_comparisons)
{
    // The nines show whether a refused list left the colour untouched.
    t_jrgba c{9, 9, 9, 9};
    std::vector<t_atom> two = {L(1), L(1)};
    EXPECT_EQ(atoms_to_jrgba(2, two.data(), &c), -1);
    EXPECT_DOUBLE_EQ(c.red, 9);
    std::vector<t_atom> three = {L(255), F(0.5), F(0)};
    EXPECT_EQ(atoms_to_jrgba(3, three.data(), &c), 0);
    // Nothing is scaled here: integer 255 stays 255.
    EXPECT_DOUBLE_EQ(c.red, 255);
    EXPECT_DOUBLE_EQ(c.alpha, 1);
    t_jrgba d = c;
    EXPECT_EQ(jrgba_compare(&c, &d), 1);
    d.alpha = 0.5;
    EXPECT_EQ(jrgba_compare(&c, &d), 0);
    EXPECT_EQ(jrgba_compare(&c, nullptr), 0);
}

}
