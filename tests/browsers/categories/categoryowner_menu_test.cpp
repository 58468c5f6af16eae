// The category menu's label and click area: made once in the window's
// patcher, placed in the strip, hidden when not shown.
#include "browsers/categories/categoryowner_menu.h"

#include "graphics/colortools/clickscreen.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// Exact comparison is enough here, since all the coordinates are small whole numbers.
bool same(const t_rect &a, const t_rect &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(categoryowner_menu, label_and_click_area_are_made_once_and_placed_in_the_strip)
{
    zov_test::kernel_init_editor();
    zov_uiboxes::comment_initclass();
    clickscreen_initclass();
    zov_test::patcher_fixture fixture;
    t_object *window = fixture.patcher();
    // Null pointers ask for both boxes to be made. The second call passes them back filled, and
    // the same label must return.
    t_object *label = nullptr, *click = nullptr;
    t_rect strip{10, 30, 200, 24};
    categoryowner_layout_categorymenu(nullptr, window, fixture.patcher(), &strip, &label, &click, 1);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(object_classname(jbox_get_object(label)), gensym("comment"));
    EXPECT_EQ(object_attr_getobj(jbox_get_object(click), gensym("listener")), window);
    t_rect r{};
    jbox_get_patching_rect(label, &r);
    // The label is indented by 5: it starts at 15 and is 195 wide, so its right edge stays at 210,
    // level with the click area.
    EXPECT_TRUE(same(r, {15, 30, 195, 20}));
    jbox_get_patching_rect(click, &r);
    EXPECT_TRUE(same(r, {10, 30, 200, 20}));
    EXPECT_EQ(jbox_get_hidden(label), 0);
    // The strip's top moves down by its height, 30 + 24 = 54, to where the next item can start.
    EXPECT_EQ(strip.y, 54);

    t_object *first = label;
    strip = {0, 0, 100, 24};
    categoryowner_layout_categorymenu(nullptr, window, fixture.patcher(), &strip, &label, &click, 0);
    EXPECT_EQ(label, first);
    EXPECT_EQ(jbox_get_hidden(label), 1);
    EXPECT_EQ(jbox_get_hidden(click), 1);
    // A hidden menu takes no room, so the top stays at 0.
    EXPECT_EQ(strip.y, 0);
}

} // namespace
