/*
 * Builds a menu definition out of commands, turns it into a popup menu and compares the toolkit
 * items with the definition one by one. The whole definition goes through
 * jpopupmenu_makefromjmenu_idbased, a single item through jpopupmenu_addjmenuitem and its id-based
 * twin. The suite starts the UI services before jmenu_init; the helpers then make commands and
 * menus whose one string is both name and shown text, and items_of copies the finished rows out
 * for checking.
 */
#include "ui/menu/jpopupmenu_records.h"
#include "ui/ui_services_fixture.h"

#include "app/interface/jmenu_records.h"
#include "support/menu_fakes.h"
#include "support/x_errors.h"
#include "zov/jmenu.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class jpopupmenu_jmenu : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A failed ASSERT leaves this function at once, so none of the set-up below runs without a
        // display.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        zov_test::ignore_x_errors();
        zov_test::ui_services_init();
        jmenu_init();
    }

    t_jcommand *command(const char *message, t_atom_long flags = 0)
    {
        return jcommand_new(gensym(message), gensym(message), gensym("popupdef_target"), nullptr, gensym(""),
                            gensym(""), gensym(""), gensym(""), flags, 0, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, 0, nullptr);
    }
    t_jmenu *menu(const char *id)
    {
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                         nullptr);
    }
    static std::vector<juce::PopupMenu::Item> items_of(const juce::PopupMenu &m)
    {
        // The iterator stays on the top level. An Item copy carries its own copy of the submenu,
        // so the result can be read without the menu.
        std::vector<juce::PopupMenu::Item> out;
        for (juce::PopupMenu::MenuItemIterator it(m); it.next();)
            out.push_back(it.getItem());
        return out;
    }
};

// A, the submenu S (x, y), a separator, a header, B (checked) and C
// (disabled), in red: the colour ends at the submenu.
TEST_F(jpopupmenu_jmenu, builds_the_definitions_items_with_the_colour_up_to_the_first_submenu)
{
    t_jmenu *def = menu("popupdef_main");
    t_jmenu *sub = menu("popupdef_sub");
    t_jmenuitem *a = jmenu_add(def, command("popupdef_a"));
    jmenu_add(sub, command("popupdef_x"));
    jmenu_add(sub, command("popupdef_y"));
    jmenu_addsubmenu(def, sub, nullptr);
    jmenu_addseparator(def);
    jmenu_add(def, command("popupdef_header", JCOMMAND_FLAG_HEADER));
    t_jmenuitem *b = jmenu_add(def, command("popupdef_b", JCOMMAND_FLAG_CHECKED));
    t_jmenuitem *c = jmenu_add(def, command("popupdef_c"));
    // Set before the popup is built, since the build reads the item's state; it shows up below as
    // items[5] being disabled.
    c->enabled = 0;

    t_jrgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    t_jpopupmenu *m = jpopupmenu_makefromjmenu_idbased(def, &red, &blue);
    const auto items = items_of(*m);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].text, "popupdef_a");
    EXPECT_EQ(items[0].itemID, a->cmdid);
    EXPECT_EQ(items[0].colour, juce::Colours::red);
    EXPECT_EQ(items[1].text, "popupdef_sub");
    ASSERT_NE(items[1].subMenu, nullptr);
    EXPECT_TRUE(items[1].isEnabled);
    const auto nested = items_of(*items[1].subMenu);
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0].text, "popupdef_x");
    EXPECT_EQ(nested[0].colour, juce::Colour());
    EXPECT_TRUE(items[2].isSeparator);
    EXPECT_TRUE(items[3].isSectionHeader);
    EXPECT_EQ(items[3].text, "popupdef_header");
    EXPECT_EQ(items[4].itemID, b->cmdid);
    EXPECT_TRUE(items[4].isTicked);
    EXPECT_EQ(items[4].colour, juce::Colour());
    EXPECT_FALSE(items[5].isEnabled);
    EXPECT_EQ(m->look.findColour(juce::PopupMenu::headerTextColourId), juce::Colours::blue);
    jpopupmenu_destroy(m);

    // By position: the item's 1-based place in its native menu.
    t_jpopupmenu *p = jpopupmenu_create();
    jpopupmenu_addjmenuitem(b, p);
    jpopupmenu_addjmenuitem_idbased(b, p);
    const auto added = items_of(*p);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].itemID, b->nativeindex);
    // A is 1, the submenu 2, the separator 3 and the header 4, so B is 5: rows that cannot be
    // chosen take a place too.
    EXPECT_EQ(added[0].itemID, 5);
    EXPECT_EQ(added[1].itemID, b->cmdid);
    jpopupmenu_destroy(p);
    // The popups are gone by now. The submenu's definition is freed on its own, after the parent
    // that refers to it.
    object_free(def);
    object_free(sub);
}

}
