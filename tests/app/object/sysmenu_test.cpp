/*
 * Drives menus through the sysmenu calls and mostly reads the result back through the jm menu
 * model, so the two layers have to agree on text, key, state and bar. Before each test the kernel
 * and the menu class are set up, in that order, and one menu titled "Menu" is made; it is disposed
 * afterwards. Items are numbered from 1, so the count taken right after an append is also the
 * number of the new item.
 */
#include "zov/sysmenu.h"

#include "support/kernel_fixture.h"
#include "ui/menu/jm_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class sysmenu_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        jm_initclass();
        menu = sysmenu_new(7, "Menu");
    }
    void TearDown() override { sysmenu_dispose(menu); }

    t_sysmenu *menu = nullptr;
};

TEST_F(sysmenu_test, appended_texts_are_split_or_set_literally)
{
    // The long row is 1 + 252 + 3 = 256 bytes. A cut at 255 would fall inside the three-byte
    // character, so that goes whole, and the space is put before the 253 bytes left.
    const struct {
        std::string text;
        std::string shown;
        char key;
    } rows[] = {
        {"Open/O", "Open", 'O'},
        {"1/2", "1/2", 0},
        {"-", "-", 0},
        {"-Foo", " -Foo", 0},
        {"", " ", 0},
        {"Plain", "Plain", 0},
        // A leading minus is cut to 255 bytes, never inside a character.
        {"-" + std::string(252, 'y') + "\xe2\x82\xac", " -" + std::string(252, 'y'), 0},
    };
    for (const auto &r : rows) {
        sysmenu_appenditem(menu, r.text.c_str());
        const long n = sysmenu_itemcount(menu);
        jm_itemstate st;
        ASSERT_TRUE(jm_getitemstate(menu, n, &st)) << r.text;
        EXPECT_EQ(st.text, r.shown) << r.text;
        EXPECT_FALSE(st.separator) << r.text;
        EXPECT_EQ(jm_getitemkey(menu, n), r.key) << r.text;
    }
    // A raw append is never split.
    sysmenu_appendrawitem(menu, "Save/S");
    char text[64];
    sysmenu_gettext(menu, sysmenu_itemcount(menu), text);
    EXPECT_STREQ(text, "Save/S");
}

TEST_F(sysmenu_test, only_character_and_function_keys_define_a_shortcut)
{
    jm_model *bar = sysmenu_getbar();
    // Each kind gets its own command id, so a shortcut defined by one call can't hide the result
    // of another.
    for (long kind : {0L, 3L})
        sysmenu_setshortcut(menu, 0x4400 + kind, 0, kind, 'q', 0, 0);
    EXPECT_EQ(jm_model_getkeypress(bar, 0x4400, nullptr), 0);
    EXPECT_EQ(jm_model_getkeypress(bar, 0x4403, nullptr), 0);
    sysmenu_setshortcut(menu, 0x4401, 0, 1, 'q', 0, 0);
    sysmenu_setshortcut(menu, 0x4402, 0, 2, 16, 0, 5);
    EXPECT_EQ(jm_model_getkeypress(bar, 0x4401, nullptr), 1);
    EXPECT_EQ(jm_model_getkeypress(bar, 0x4402, nullptr), 1);
}

TEST_F(sysmenu_test, items_carry_state_ids_and_submenus)
{
    sysmenu_appenditem(menu, "A");
    sysmenu_appendseparator(menu);
    sysmenu_appenditem(menu, "B");
    sysmenu_checkitem(menu, 3, 1);
    sysmenu_setitem(menu, 1, 0);
    sysmenu_cmdid_set(menu, 3, 0x1234);
    t_sysmenu *sub = sysmenu_new(0, "Sub");
    sysmenu_assignsubmenu(menu, 1, sub);
    short check = 0;
    sysmenu_getcheck(menu, 3, &check);
    EXPECT_EQ(check, 1);
    jm_itemstate st;
    jm_getitemstate(menu, 1, &st);
    EXPECT_FALSE(st.enabled);
    EXPECT_EQ(st.submenu, sub);
    jm_getitemstate(menu, 3, &st);
    EXPECT_EQ(st.id, 0x1234);
    char title[16];
    sysmenu_gettitle(menu, title);
    EXPECT_STREQ(title, "Menu");
    EXPECT_EQ(sysmenu_gethelp(), -1);
    sysmenu_deleteitem(menu, 1);
    EXPECT_EQ(sysmenu_itemcount(menu), 2);
    sysmenu_deleteallitems(menu);
    EXPECT_EQ(sysmenu_itemcount(menu), 0);
    // Deleting the item that held the submenu leaves the submenu itself to be disposed here.
    sysmenu_dispose(sub);
}

TEST_F(sysmenu_test, the_installed_bar_is_the_main_one_until_cleared)
{
    jm_model *bar = sysmenu_getbar();
    sysmenu_setbar(bar);
    EXPECT_EQ(jm_mainmenu(), bar);
    EXPECT_EQ(sysmenu_getbar(), bar);
    sysmenu_clearbar();
    EXPECT_EQ(jm_mainmenu(), nullptr);
}

}
