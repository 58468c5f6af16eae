/*
 * Checks the style menu that style_getmenu builds for a patcher: its rows, their ids, and the row
 * and section reported for the current style. A test puts styles into up to three places, the
 * patcher itself, the shared library and the factory table, and then calls rows, which turns the
 * menu into one text per row and leaves the two reported numbers in checked and section. The
 * library and the factory table outlive a test, so TearDown has to undo what was stored there.
 */
#include "ui/menu/jpopupmenu_records.h"
#include "ui/ui_services_fixture.h"

#include "patcher/styles/style.h"
#include "patcher/styles/style_define.h"
#include "support/patcher_fixture.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/style.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

class style_getmenu_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override { style_initclass(); }
    void TearDown() override
    {
        // Names come out of the shared tables before their objects are freed, so no table is left
        // pointing at a freed style. Styles made by local are not listed here, because they are
        // stored as owned by the patcher.
        for (t_symbol *n : library)
            style_remove(nullptr, n, 0);
        for (auto &[name, s] : factory) {
            hashtab_chuckkey(style_factorytable(), name);
            object_free(s);
        }
        for (t_object *s : owned)
            object_free(s);
    }
    void local(const char *name)
    {
        t_object *s = style_new(gensym(name));
        style_setcontext(s, fixture.patcher());
        style_storeowned(fixture.patcher(), gensym(name), s);
    }
    void to_library(const char *name, const char *parent = nullptr)
    {
        t_object *s = style_new(gensym(name));
        if (parent)
            style_setparentname(s, gensym(parent));
        style_store(nullptr, gensym(name), s);
        library.push_back(gensym(name));
        owned.push_back(s);
    }
    void to_factory(const char *name)
    {
        t_object *s = style_new(gensym(name));
        hashtab_store(style_factorytable(), gensym(name), s);
        factory.emplace_back(gensym(name), s);
    }
    // One text per row: "- " a separator, "# " a header, else "id text" and "*" when ticked.
    strings rows(const char *current, long base = 0)
    {
        // 99 is a value no test expects, so a number that style_getmenu fails to write shows up as
        // a mismatch.
        checked = section = 99;
        t_jpopupmenu *menu = style_getmenu(fixture.patcher(), current ? gensym(current) : _sym_nothing, base,
                                           &checked, &section);
        strings out;
        // An empty result stands for a null menu as well as for a menu without rows.
        if (!menu)
            return out;
        for (juce::PopupMenu::MenuItemIterator it(*menu); it.next();) {
            const auto &item = it.getItem();
            if (item.isSeparator)
                out.push_back("-");
            else if (item.isSectionHeader)
                out.push_back("# " + item.text.toStdString());
            else
                out.push_back(std::to_string(item.itemID) + " " + item.text.toStdString() + (item.isTicked ? " *" : ""));
        }
        jpopupmenu_destroy(menu);
        return out;
    }

    zov_test::patcher_fixture fixture;
    std::vector<t_symbol *> library;
    std::vector<std::pair<t_symbol *, t_object *>> factory;
    std::vector<t_object *> owned;
    long checked = 0, section = 0;
};

TEST_F(style_getmenu_test, no_context_gives_no_menu)
{
    long row = 5, sec = 5;
    EXPECT_EQ(style_getmenu(nullptr, _sym_nothing, 0, &row, &sec), nullptr);
    // Without a context both outputs are still written: -1 for no row and 0 for no section,
    // replacing the 5s.
    EXPECT_EQ(row, -1);
    EXPECT_EQ(sec, 0);
}

TEST_F(style_getmenu_test, two_local_styles_check_the_second_at_row_four)
{
    local("alpha");
    local("beta");
    to_factory("zfactory");
    // Each group numbers its items from its own start above the base: with base 65536, "No Style"
    // is base + 1, local styles start at base + 2000 and factory styles at base + 6000.
    EXPECT_EQ(rows("beta", 0x10000), (strings{"65537 No Style", "-", "# Local Styles:", "67536 alpha",
                                              "67537 beta *", "# Factory Styles:", "71536 zfactory"}));
    // Rows count from 0 and include separators and headers: No Style 0, separator 1, header 2,
    // alpha 3, beta 4.
    EXPECT_EQ(checked, 4);
    EXPECT_EQ(section, 1);
}

TEST_F(style_getmenu_test, only_factory_styles_check_at_row_three_in_section_one)
{
    to_factory("first");
    to_factory("second");
    EXPECT_EQ(rows("first"), (strings{"1 No Style", "-", "# Factory Styles:", "6000 first *", "6001 second"}));
    EXPECT_EQ(checked, 3);
    // Sections count the headers actually present, so the factory group is section 1 when it
    // stands alone.
    EXPECT_EQ(section, 1);
}

TEST_F(style_getmenu_test, library_items_are_titled_by_their_parent_and_never_checked)
{
    local("mine");
    to_library("lib", "mine");
    to_library("plain");
    // The same name as a library style: only the factory row may be ticked for it.
    to_factory("lib");
    EXPECT_EQ(rows("lib"), (strings{"1 No Style", "-", "# Local Styles:", "2000 mine", "# Library Styles:",
                                    "4000 lib (based on mine)", "4001 plain", "# Factory Styles:", "6000 lib *"}));
    // The factory item is the checked one: after two sections.
    EXPECT_EQ(checked, 8);
    EXPECT_EQ(section, 3);
    rows(nullptr);
    // No current style means the "No Style" row, which is row 0 and comes before the first
    // section.
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(section, 0);
}

TEST_F(style_getmenu_test, without_any_style_the_menu_is_empty)
{
    EXPECT_TRUE(rows(nullptr).empty());
    EXPECT_EQ(checked, -1);
}

}
