/*
 * Checks the colour that a fill gives at a position, for a plain fill, a gradient and no fill at
 * all.
 */
#include "zov/jgraphics.h"

#include <gtest/gtest.h>

namespace {

TEST(fillspec_test, colour_at_a_position)
{
    t_fillspec plain{};
    plain.color = {0.1, 0.2, 0.3, 0.4};
    plain.color1 = {1, 1, 1, 1};
    t_jrgba c{};
    fillspec_getfillcolor_atposition(&plain, &c, 0.7);
    EXPECT_DOUBLE_EQ(c.green, 0.2);

    t_fillspec grad = plain;
    grad.gradient = 1;
    grad.color1 = {1, 0, 0, 1};
    grad.color2 = {0, 0, 1, 0};
    struct {
        double at;
        t_jrgba want;
    } rows[] = {{0, {1, 0, 0, 1}}, {0.25, {0.75, 0, 0.25, 0.75}}, {1, {0, 0, 1, 0}}, {2, {0, 0, 1, 0}}};
    for (auto &r : rows) {
        fillspec_getfillcolor_atposition(&grad, &c, r.at);
        EXPECT_DOUBLE_EQ(c.red, r.want.red) << r.at;
        EXPECT_DOUBLE_EQ(c.blue, r.want.blue) << r.at;
        EXPECT_DOUBLE_EQ(c.alpha, r.want.alpha) << r.at;
    }
    fillspec_getfillcolor_atposition(nullptr, &c, 0.5);
    EXPECT_DOUBLE_EQ(c.red, 0);
    EXPECT_DOUBLE_EQ(c.alpha, 1);
}

}
