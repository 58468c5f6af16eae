/*
 * Checks the two pieces of arithmetic behind the theme colour menus: the grid that fits a number
 * of colours into a box, and the numbering that turns a menu item back into a colour's label. The
 * grid test is a pure calculation, while the numbering test fills the process-wide colour table
 * and needs it empty at the start.
 */
#include "graphics/colortools/dynamiccolor_menu.h"
#include "support/kernel_fixture.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zov_colortools;

TEST(dynamicpalette_layout, columns_widen_until_the_cells_hold_every_colour)
{
    // The cell sizes here fit (side - 4) / count - 4, without the last 4 when the count is one: 4
    // columns in 204 give 200 / 4 - 4 = 46, and a single row in 54 gives 50.
    struct {
        long n;
        double width, height;
        double columns, rows, cellwidth, cellheight;
    } cases[] = {
        {10, 100, 100, 4, 4, 20, 20}, // 3 columns of 32 give 3 rows: too few
        {1, 100, 100, 1, 1, 96, 96},  // one cell: no gaps
        {9, 100, 100, 3, 3, 28, 28},
        {4, 204, 54, 4, 1, 46, 50}, // one row: no row gap
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.n);
        palette_grid g = dynamicpalette_layout(c.n, c.width, c.height);
        ASSERT_TRUE(g.drawable);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.cellwidth, c.cellwidth);
        EXPECT_EQ(g.cellheight, c.cellheight);
    }
    // Too small for a cell of one pixel, or nothing to show: no grid.
    EXPECT_FALSE(dynamicpalette_layout(10, 5, 5).drawable);
    EXPECT_FALSE(dynamicpalette_layout(0, 100, 100).drawable);
}

TEST(dynamiccolor_menu, items_are_numbered_with_a_number_for_each_header)
{
    zov_test::kernel_init();
    jcolor_initclass();
    long existing = 0;
    t_symbol **names = nullptr;
    jcolor_getnames(&existing, &names);
    // Colours registered earlier in the same process would shift every number below, so the test
    // stops here instead of reporting wrong labels.
    ASSERT_EQ(existing, 0) << "the numbering below assumes an empty table";
    const t_jrgba c{0.5, 0.5, 0.5, 1};
    const char *first[] = {"A one", "A two", "A three", "A four", "A five"};
    const char *second[] = {"B one", "B two", "B three"};
    for (const char *label : first)
        jcolor_new(gensym((std::string("dcm_") + label).c_str()), &c, &c, 0, label, "First", nullptr);
    for (const char *label : second)
        jcolor_new(gensym((std::string("dcm_") + label).c_str()), &c, &c, 0, label, "Second", nullptr);

    // Labels are sorted within a category, not kept in the order of registration. First's header
    // takes 0 and its colours 1 to 5, from "A five" to "A two"; Second's header takes 6 and its
    // colours 7 to 9. Headers and numbers out of range give the empty symbol.
    struct {
        long item;
        const char *label;
    } cases[] = {{0, ""}, {1, "A five"}, {5, "A two"}, {6, ""}, {7, "B one"}, {9, "B two"}, {10, ""}, {-3, ""}};
    for (auto &k : cases) {
        SCOPED_TRACE(k.item);
        // Starts null so that a call which leaves the label unset fails the check below.
        t_symbol *label = nullptr;
        dynamiccolor_handlemenu(nullptr, k.item, &label, 0);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->s_name, k.label);
    }
}

}
