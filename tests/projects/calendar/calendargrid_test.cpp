// The month grid's cells: where the 1st falls by the first weekday, the
// days of the neighbouring months, and the months that can be reached.
#include "projects/calendar/calendargrid.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(calendargrid_cells, the_first_falls_by_the_first_weekday)
{
    // August 2021 starts on a Sunday; June 2021 on a Tuesday.
    const struct {
        long year, month, firstweekday, cell;
    } cases[] = {
        {2021, 8, 2, 6}, {2021, 8, 1, 0}, {2021, 8, 7, 0}, {2021, 6, 2, 1}, {2021, 6, 1, 2},
    };
    for (const auto &c : cases) {
        const std::string what = std::to_string(c.year) + "-" + std::to_string(c.month) + " from " +
                                 std::to_string(c.firstweekday);
        const t_calendarcell first = calendargrid_cell(c.year, c.month, c.firstweekday, c.cell);
        EXPECT_TRUE(first.inmonth) << what;
        EXPECT_EQ(first.day, 1) << what;
        if (c.cell > 0) {
            EXPECT_FALSE(calendargrid_cell(c.year, c.month, c.firstweekday, c.cell - 1).inmonth) << what;
        }
    }
}

TEST(calendargrid_cells, the_neighbouring_months_fill_the_rest)
{
    // January 2021 starts on a Friday: the end of a 31-day December before it.
    t_calendarcell c = calendargrid_cell(2021, 1, 1, 0);
    EXPECT_EQ(c.day, 27);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.year, 2020);
    EXPECT_EQ(calendargrid_cell(2021, 1, 1, 4).day, 31);
    // March 2024 (a leap year) starts on a Friday: February ends on the 29th.
    EXPECT_EQ(calendargrid_cell(2024, 3, 1, 4).day, 29);
    EXPECT_EQ(calendargrid_cell(2024, 3, 1, 4).month, 2);
    // December 2021: its last cells are January 2022.
    c = calendargrid_cell(2021, 12, 1, 41);
    EXPECT_FALSE(c.inmonth);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.year, 2022);
    EXPECT_EQ(c.day, 41 - 3 - 31 + 1);
}

TEST(calendargrid_cells, months_reach_from_january_2009_to_the_limit)
{
    EXPECT_FALSE(calendargrid_prevenabled(2009, 1));
    EXPECT_FALSE(calendargrid_prevenabled(2008, 6));
    EXPECT_TRUE(calendargrid_prevenabled(2009, 2));
    EXPECT_TRUE(calendargrid_prevenabled(2021, 1));
    EXPECT_FALSE(calendargrid_nextenabled(2021, 3, 2021, 3));
    EXPECT_TRUE(calendargrid_nextenabled(2021, 2, 2021, 3));
    EXPECT_TRUE(calendargrid_nextenabled(2020, 12, 2021, 1));
    EXPECT_FALSE(calendargrid_nextenabled(2021, 4, 2021, 3));
}

}
