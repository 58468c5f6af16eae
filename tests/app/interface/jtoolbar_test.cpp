/*
 * Checks how a toolbar item turns its name into a command, a menu or a control, and what then
 * follows for its name, label, status and click. The fixture binds a fake target by name, and
 * clicks are verified by the messages that target records. Commands, menus and controls are
 * registered before the items that name them, with one exception: a control's enabler may appear
 * later and is picked up at the next status query. The last test covers command groups, which are
 * plain lists of names kept by id.
 */
#include "app/interface/jtoolbar.h"

#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"
#include "support/menu_texts.h"
#include "zov/atom.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::name_binding;

class jtoolbar_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        jmenu_init();
        target = zov_test::menu_target_new();
        binding = std::make_unique<name_binding>("tbtest_target", target);
    }
    void TearDown() override
    {
        // The name is unbound before its object is freed, so the symbol does not outlive what it
        // points to.
        binding.reset();
        object_free(target);
    }
    static t_jcommand *command(const char *message, const char *target_name = "tbtest_target")
    {
        return jcommand_new(gensym(message), gensym(message), gensym(target_name), nullptr, gensym(""), nullptr,
                            nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                            nullptr);
    }
    // Builds a menu without items. The default command may be null, which gives a menu that offers
    // a toolbar item no command.
    static t_jmenu *menu(const char *id, const char *defaultcommand)
    {
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr,
                         defaultcommand ? gensym(defaultcommand) : nullptr, 0, 0, 0, nullptr);
    }
    static t_jtoolbar *toolbar(const char *id, std::vector<const char *> names)
    {
        std::vector<t_atom> atoms(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            atom_setsym(&atoms[i], gensym(names[i]));
        return jtoolbar_new(gensym(id), static_cast<long>(atoms.size()), atoms.data());
    }

    zov_test::menu_target *target = nullptr;
    std::unique_ptr<name_binding> binding;
};

TEST_F(jtoolbar_test, names_resolve_to_commands_then_menus_then_controls)
{
    t_jcommand *both = command("tb_both");
    // The same id now exists as a command and as a menu. The command wins, and the item's menu
    // pointer stays null.
    menu("tb_both", nullptr);
    t_jmenu *plain = menu("tb_menu", nullptr);
    t_jcommand *deflt = command("tb_default");
    t_jmenu *with = menu("tb_menu_default", "tb_default");
    t_jcontrol *ctl = jcontrol_new(gensym("tb_ctl"), gensym("Level"), gensym("slider"), nullptr, nullptr, 100, 0, 0,
                                   1, 100, nullptr, nullptr, 0, nullptr, nullptr);
    t_jtoolbar *bar = toolbar("tb_bar", {"tb_both", "tb_menu", "tb_menu_default", "tb_ctl", "tb_none"});
    ASSERT_EQ(bar->items->size(), 5u);
    auto item = [bar](size_t i) { return (*bar->items)[i]; };
    EXPECT_EQ(item(0)->command, both);
    EXPECT_EQ(item(0)->menu, nullptr);
    EXPECT_EQ(item(1)->menu, plain);
    // A menu with a default command lends that command to the item, so the item can be named after
    // it.
    EXPECT_EQ(item(2)->command, deflt);
    EXPECT_EQ(item(3)->control, ctl);
    // An unknown name still takes up a slot, so the toolbar has five items for five names. The
    // slot has no command and no control, and gets the drag role "object".
    EXPECT_EQ(item(4)->command, nullptr);
    EXPECT_EQ(item(4)->control, nullptr);
    EXPECT_EQ(item(4)->dragrole, gensym("object"));

    // Starting from a real symbol shows that null is written for a menu without a default command,
    // rather than the variable being left alone.
    t_symbol *name = gensym("unset");
    jtoolbaritem_getname(item(1), &name);
    EXPECT_EQ(name, nullptr);
    jtoolbaritem_getname(item(2), &name);
    EXPECT_EQ(name, gensym("tb_default"));
    t_symbol *label = nullptr;
    jtoolbaritem_getlabel(item(3), &label);
    EXPECT_EQ(label, gensym("Level"));
    // label still holds "Level" from the call before, so the empty symbol proves that the out
    // parameter was overwritten.
    jtoolbaritem_getlabel(item(4), &label);
    EXPECT_EQ(label, gensym(""));
    EXPECT_EQ(jtoolbar_lookup(gensym("tb_bar")), bar);
    object_free(with);
}

TEST_F(jtoolbar_test, items_insert_where_asked_and_append_past_the_end)
{
    command("tb_i_a");
    command("tb_i_b");
    command("tb_i_c");
    t_jtoolbar *bar = toolbar("tb_insert", {"tb_i_a"});
    EXPECT_EQ(jtoolbar_insertcommand(bar, gensym("tb_i_b"), 0), ERR_NONE);
    // The bar holds two items at this point, so 99 lies past the end and the item is appended
    // instead of being refused.
    EXPECT_EQ(jtoolbar_insertcommand(bar, gensym("tb_i_c"), 99), ERR_NONE);
    std::vector<std::string> names;
    // funall passes its last argument to the callback for each item. The lambda captures nothing,
    // which is what allows it to be passed as a plain function pointer.
    jtoolbar_funall(
        bar, [](t_jtoolbaritem *i, void *arg) { static_cast<std::vector<std::string> *>(arg)->push_back(i->name->s_name); },
        &names);
    EXPECT_EQ(names, (std::vector<std::string>{"tb_i_b", "tb_i_a", "tb_i_c"}));
}

TEST_F(jtoolbar_test, status_comes_from_the_command_or_the_controls_enabler)
{
    t_jcontrol *ctl = jcontrol_new(gensym("tb_st_ctl"), nullptr, gensym("slider"), nullptr, nullptr, 100, 0, 0, 1,
                                   100, gensym("tb_st_later"), nullptr, 0, nullptr, nullptr);
    t_jtoolbaritem *item = jtoolbaritem_new(gensym("tb_st_ctl"));
    // The enabler tb_st_later does not exist yet. The query still succeeds but has nothing to
    // report, and -5 in both variables shows that neither was written.
    long check = -5, enabled = -5;
    EXPECT_EQ(jtoolbaritem_getstatus(item, nullptr, &check, &enabled), ERR_NONE);
    EXPECT_EQ(check, -5);
    EXPECT_EQ(enabled, -5);

    // Created after the control that names it, so the next query has to look the enabler up again;
    // it then keeps the result in enablercommand.
    t_jcommand *later = command("tb_st_later", "owner");
    later->state = 1;
    zov_test::menu_target *owner = zov_test::menu_target_new();
    (*owner->answers)[later->message] = 0;
    // The check mark comes from the command's stored state, 1, while enabled comes from the answer
    // of the object passed as owner, 0.
    jtoolbaritem_getstatus(item, &owner->ob, &check, &enabled);
    EXPECT_EQ(ctl->enablercommand, later);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(enabled, 0);
    // No opinion leaves the out as it was.
    owner->answers->clear();
    enabled = 7;
    // Passing null for the check output is allowed when the caller wants just the enabled answer.
    jtoolbaritem_getstatus(item, &owner->ob, nullptr, &enabled);
    EXPECT_EQ(enabled, 7);
    object_free(owner);
}

TEST_F(jtoolbar_test, a_click_runs_the_items_command)
{
    command("tb_click");
    t_jtoolbaritem *item = jtoolbaritem_new(gensym("tb_click"));
    jtoolbaritem_processclick(item, nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(target->received->size(), 1u);
    // rfind with position 0 matches at the start alone, so this is a prefix test. The rest of the
    // recorded line is not compared.
    EXPECT_EQ(target->received->front().rfind("tb_click ", 0), 0u);
}

// An enumerated command has no item of its own: the click pops up its
// items (in the menu itself, not the submenu it has in menus), and the
// chosen one runs with its text.
TEST_F(jtoolbar_test, a_click_on_an_enumerated_command_runs_the_item_chosen_from_its_popup)
{
    // The fourth argument names the object that would fill in the items. Nothing is bound to
    // tb_no_filler, so the command falls back on its one placeholder item.
    jcommand_new(gensym("tb_enum"), gensym("Enum"), gensym("tbtest_target"), gensym("tb_no_filler"), gensym("fill"),
                 nullptr, nullptr, nullptr, 8, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                 nullptr);
    t_jtoolbaritem *item = jtoolbaritem_new(gensym("tb_enum"));
    // Without a filler the command enumerates one item, "standin".
    jm_popup_settestchooser(zov_test::choose_text, const_cast<char *>("standin"));
    jtoolbaritem_processclick(item, nullptr, nullptr, 0, 0, 0);
    // This fixture's TearDown does not reset the chooser, so it is done here, before the
    // assertions that could leave the test early.
    jm_popup_settestchooser(nullptr, nullptr);
    ASSERT_EQ(target->received->size(), 1u);
    EXPECT_EQ(target->received->front().rfind("tb_enum standin ", 0), 0u) << target->received->front();
}

TEST_F(jtoolbar_test, command_groups_hold_names_and_ignore_unknown_ids)
{
    t_atom names[2];
    atom_setsym(names, gensym("a"));
    atom_setsym(names + 1, gensym("b"));
    jcommandgroup_new(gensym("tb_group"), 2, names);
    jcommandgroup_append(gensym("tb_group"), gensym("c"));
    // Appending to an unknown id must not create a group, which the last lookup below confirms by
    // answering 0.
    jcommandgroup_append(gensym("tb_no_group"), gensym("c"));
    EXPECT_EQ(jcommandgroup_contains(gensym("tb_group"), gensym("c")), 1);
    EXPECT_EQ(jcommandgroup_contains(gensym("tb_group"), gensym("d")), 0);
    EXPECT_EQ(jcommandgroup_contains(gensym("tb_no_group"), gensym("c")), 0);
}

}
