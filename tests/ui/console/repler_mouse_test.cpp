// The command line's pointer, headless: hints of the button under the
// pointer, clicks that put a prefix in and take it out, the delete menu of a
// highlighted user button and the "+" menu of named boxes, receive boxes and
// receive names. The menus are answered by this program.
#include "tests/ui/console/repler_fixture.h"

#include "objects/control/routing/send_receive.h"
#include "objects/control/routing/through.h"
#include "ui/clue/jclue.h"
#include "ui/console/viewer/repler_menu_popup.h"

#include "zov/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sends the box pointer messages and checks the hint, the line, the highlighted button and the
// menus that follow. A menu the box opens ends in the repler_menu_popup defined here, which
// records its rows and ids in g_menus and returns g_choice as the user's answer. So a test sets
// g_choice before the click that opens a menu and reads g_menus after it. Both are globals that
// outlive a test, which is why SetUp resets them.
struct shown_menu {
    std::vector<std::string> lines; // "text" for items, "# text" for headers
    std::vector<long> ids;
};
// One record for each menu opened, in the order of opening, so an empty list proves that no menu
// came up.
std::vector<shown_menu> g_menus;
// The id of the item to pick; 0 declines the menu.
long g_choice = 0;

}

// Stands outside the unnamed namespace and has C linkage so that the box's call by this name links
// to it; inside, the name would be local to this program file.
extern "C" long repler_menu_popup(const repler_menu_item *items, long count, const t_jrgba *, t_rect)
{
    shown_menu m;
    for (long i = 0; i < count; ++i) {
        // An id of 0 marks a header. It gets a row but no id, so a row's index and its id's index
        // differ once a header is present.
        m.lines.push_back(items[i].id ? std::string(items[i].text) : std::string("# ") + items[i].text);
        if (items[i].id)
            m.ids.push_back(items[i].id);
    }
    g_menus.push_back(m);
    return g_choice;
}

namespace {

using strings = std::vector<std::string>;

class repler_mouse_test : public zov_test::repler_fixture {
protected:
    // Hides the base version, so it has to call it. The added classes are needed for the "s" and
    // "r" boxes that the menu tests create.
    static void SetUpTestSuite()
    {
        repler_fixture::SetUpTestSuite();
        through_initclass();
        send_initclass();
        receive_initclass();
    }
    void SetUp() override
    {
        repler_fixture::SetUp();
        g_menus.clear();
        g_choice = 0;
    }
    void add(const char *name) const
    {
        t_atom a;
        atom_setsym(&a, gensym(name));
        object_method_typed(box, gensym("add"), 1, &a, nullptr);
    }
    t_object *made(t_object *patcher, const char *text)
    {
        // The text goes in as an argument, so a percent sign in it would not be read as a format.
        t_object *b = newobject_sprintf(patcher, "%s", text);
        EXPECT_NE(b, nullptr) << text;
        return b;
    }
};

TEST_F(repler_mouse_test, the_hint_is_the_label_of_the_button_under_the_pointer)
{
    // The third point lies beside the buttons and must clear the hint.
    const struct {
        t_pt at;
        const char *hint;
    } cases[] = {
        {centre("?"), "Documentation"}, {centre("+"), "Add Shortcut Menu"}, {{2, 50}, ""}, {centre("_"), "REPL"},
    };
    for (const char *message : {"mousemove", "mouseenter", "mouseleave"})
        for (const auto &c : cases) {
            // A hint left by the previous case could pass for the right one, so a wrong text is
            // written first; the box has to replace it even where the hint is empty.
            jclue_writetext(0, nullptr, "", "stale");
            mouse(message, c.at);
            EXPECT_EQ(zov_clue::last().text, c.hint) << message << " " << c.at.x;
            EXPECT_EQ(zov_clue::last().headline, "");
        }
}

TEST_F(repler_mouse_test, clicking_a_button_puts_its_prefix_in_and_clicking_again_takes_it_out)
{
    add("foo");
    add("bar");
    // Adding buttons left the line and the highlight alone, so the first click starts with a bare
    // line.
    type("1 2");
    click("foo");
    EXPECT_EQ(line(), "foo 1 2");
    EXPECT_EQ(highlighted(), "foo");
    click("bar");
    EXPECT_EQ(line(), "bar 1 2") << "the other button's prefix goes first";
    EXPECT_EQ(highlighted(), "bar");
    // A second click on the highlighted button turns it off again and takes out only its prefix:
    // "bar 1 2" becomes "1 2".
    click("bar");
    EXPECT_EQ(line(), "1 2");
    EXPECT_EQ(highlighted(), "");

    type("");
    click("foo");
    EXPECT_EQ(line(), "foo ");
    click("foo");
    EXPECT_EQ(line(), "");
    // Nothing is highlighted here, so the click highlights "bar", but the prefix must not be
    // doubled to "bar bar x".
    type("bar x");
    click("bar");
    EXPECT_EQ(line(), "bar x") << "a line that starts with the prefix keeps it";
    mouse("mousedown", {2, 50});
    EXPECT_EQ(highlighted(), "bar") << "a click beside the buttons changes nothing";
    EXPECT_TRUE(g_menus.empty());
}

TEST_F(repler_mouse_test, a_context_click_on_a_highlighted_user_button_offers_to_delete_it)
{
    add("foo");
    click("foo");
    click("?");
    ASSERT_EQ(highlighted(), "?");
    // A plain click on the highlighted "?" would turn it off. That it stays highlighted shows that
    // a press with 0x80 is not handled as an ordinary click.
    click("?", 0x80);
    EXPECT_TRUE(g_menus.empty()) << "a fixed button has no menu";
    EXPECT_EQ(highlighted(), "?");

    // The highlight is on "?" at this point, so "foo" is clicked first; the delete menu is for the
    // highlighted button.
    click("foo");
    click("foo", 0x80);
    // The choice is still 0, so the menu opens once and changes neither the button nor the line.
    ASSERT_EQ(g_menus.size(), 1u) << "declined";
    EXPECT_EQ(g_menus[0].lines, strings{"Delete Shortcut foo"});
    EXPECT_EQ(g_menus[0].ids, std::vector<long>{1});
    EXPECT_TRUE(has("foo"));
    EXPECT_EQ(line(), "foo ");

    // The single item has id 1. Picking it removes the button, the highlight and the prefix, so
    // "foo " becomes an empty line.
    g_choice = 1;
    click("foo", 0x80);
    EXPECT_FALSE(has("foo"));
    EXPECT_EQ(highlighted(), "");
    EXPECT_EQ(line(), "");
    EXPECT_EQ(names().back(), "+");
}

TEST_F(repler_mouse_test, the_add_menu_lists_named_boxes_receives_and_other_receive_names)
{
    // A second patcher, so that its receive boxes belong under the heading for other patchers.
    zov_test::patcher_fixture other;
    made(other.patcher(), "@zovclass newobj @text \"r replelsewhere\" @patching_rect 10 10 60 20");
    made(other.patcher(), "@zovclass newobj @text \"r ##replhidden\" @patching_rect 10 40 60 20");
    // This box is listed by its scripting name, as "::replsend", and not by the "replsent" it
    // sends to.
    made(p.patcher(), "@zovclass newobj @text \"s replsent\" @varname replsend @patching_rect 10 80 60 20");
    made(p.patcher(), "@zovclass newobj @text \"r replhere\" @patching_rect 10 110 60 20");
    object_attr_setobj(box, gensym("controllee"), p.patcher());

    click("+");
    ASSERT_EQ(g_menus.size(), 1u);
    const strings &lines = g_menus[0].lines;
    // Gives the index of the first row that starts with the text, or the number of rows if there
    // is none, which is why each name is checked to be below the size before its index is used.
    const auto at = [&lines](const std::string &s) {
        return std::find_if(lines.begin(), lines.end(), [&s](const std::string &l) { return l.rfind(s, 0) == 0; }) -
               lines.begin();
    };
    ASSERT_LT(at("::replsend ("), static_cast<long>(lines.size()));
    ASSERT_LT(at("replhere"), static_cast<long>(lines.size()));
    ASSERT_LT(at("replelsewhere"), static_cast<long>(lines.size()));
    EXPECT_EQ(lines[0].rfind("# Named Objects in ", 0), 0u) << lines[0];
    EXPECT_LT(at("::replsend ("), at("replhere"));
    // The row right above the name has to be the heading, so the first entry of that section is
    // the visible receive and not the "##" one.
    EXPECT_EQ(lines[static_cast<size_t>(at("replelsewhere") - 1)].rfind("# Receive Objects in Other Patchers", 0), 0u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "replhere"), 1) << "a name of the controllee is listed once";
    for (const std::string &l : lines)
        EXPECT_EQ(l.find("##"), std::string::npos) << l;
    const std::vector<long> &ids = g_menus[0].ids;
    // Entries of the controllee are numbered from 1 through both of its sections, here 1 for
    // "::replsend" and 2 for "replhere". Names from other patchers have ids from 10000 on, which
    // keeps the two ranges apart.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_GE(ids.back(), 10000);

    // A choice becomes a saved, highlighted button whose prefix starts the line.
    const struct {
        long choice;
        const char *name;
        const char *label;
    } cases[] = {{1, "::replsend", "Named Object"}, {2, "replhere", "Receive Object"}};
    for (const auto &c : cases) {
        g_choice = c.choice;
        // Sets the whole line anew in each round. In the second round "::replsend" is still
        // highlighted, and choosing "replhere" must give "replhere 5" with nothing of the old
        // prefix.
        type("5");
        click("+");
        ASSERT_TRUE(has(c.name)) << c.name;
        EXPECT_EQ(button(c.name).label, c.label);
        EXPECT_TRUE(button(c.name).saved);
        EXPECT_EQ(highlighted(), c.name);
        EXPECT_EQ(line(), std::string(c.name) + " 5") << "the previous prefix went first";
        EXPECT_EQ(names().back(), "+");
    }
    // Back to declining, or the next menu would add another button.
    g_choice = 0;
    g_menus.clear();
    object_attr_setobj(box, gensym("controllee"), nullptr);
    click("+");
    ASSERT_EQ(g_menus.size(), 1u);
    // Without a controllee there is no section for named boxes, and the heading no longer speaks
    // of other patchers.
    EXPECT_EQ(g_menus[0].lines[0], "# Receive Objects");
}

TEST_F(repler_mouse_test, the_add_menu_with_nothing_to_list_does_not_open)
{
    click("+");
    object_attr_setobj(box, gensym("controllee"), p.patcher());
    // A send box with neither a name to send to nor a scripting name adds no row. The menu also
    // covers other patchers, so this test holds only while no receive with a name that can be
    // listed is left anywhere in the program.
    made(p.patcher(), "@zovclass newobj @text \"s\" @patching_rect 10 10 40 20");
    click("+");
    EXPECT_TRUE(g_menus.empty());
    EXPECT_EQ(highlighted(), "");
}

}
