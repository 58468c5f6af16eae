/*
 * Tests the menu row that carries a delete cross: first the plain geometry of the cross, then the
 * title, component and size that the item hands to a popup menu.
 */
#include "graphics/formatpalette/deleteableitem.h"
#include "tests/graphics/formatpalette/palette_fixture.h"

#include "zov/jpopupmenu.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class deleteableitem_test : public zov_test::palette_test {};

TEST_F(deleteableitem_test, the_cross_sits_at_the_right_of_the_row_around_its_middle)
{
    EXPECT_EQ(DeleteableItemComponent::crossTop(20), 6);
    EXPECT_EQ(DeleteableItemComponent::crossTop(13), 3);
    struct {
        int x, y;
        // In a row 100 wide and 20 high the cross answers for x 83 to 95 and y 3 to 15, both ends
        // included, which is 13 pixels each way.
        bool on;
    } cases[] = {{83, 3, true},   {82, 3, false}, {95, 3, true},  {96, 3, false},
                 {90, 15, true},  {90, 16, false}, {90, 2, false}, {10, 8, false}};
    for (const auto &c : cases)
        EXPECT_EQ(DeleteableItemComponent::onCross(100, 20, {c.x, c.y}), c.on) << c.x << "," << c.y;
}

TEST_F(deleteableitem_test, an_item_hands_the_menu_its_title_and_component)
{
    t_deleteableitem *item = deleteableitem_new(nullptr, "look (based on base)", 3001, 0, gensym("look"));
    ASSERT_NE(item, nullptr);
    const char *title = nullptr;
    object_method(item, gensym("gettitle"), &title);
    EXPECT_STREQ(title, "look (based on base)");
    t_jpopupmenu *menu = jpopupmenu_create();
    juce::PopupMenu::CustomComponent *component = nullptr;
    // Any value but 0 would do; it shows that the method writes the flag.
    char flag = 7;
    object_method(item, gensym("createitemcomponent"), menu, &component, &flag);
    EXPECT_EQ(flag, 0);
    ASSERT_NE(component, nullptr);
    std::unique_ptr<juce::PopupMenu::CustomComponent> owned(component);
    EXPECT_EQ(item->menu, menu);
    int w = 0, h = 0;
    component->getIdealSize(w, h);
    long mw = 0, mh = 0;
    jpopupmenu_getdrawinfo(menu, "look (based on base)", &mw, &mh, nullptr);
    // The row is as high as the menu's own text and 14 wider than it.
    EXPECT_EQ(w, mw + 14);
    EXPECT_EQ(h, mh);
    // The component goes before the menu it was made for, and the item after both.
    owned.reset();
    jpopupmenu_destroy(menu);
    object_free(item);
}

}
