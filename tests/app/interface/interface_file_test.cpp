/*
 * Loads interface files and checks what the loader leaves in the tables of commands, menus,
 * controls, toolbars and groups, which the lookup functions read by name. The fixture's tests use
 * small files whose entries begin with "if_", while the shipped_interface tests load the program's
 * own zovinterface.json and check it for what the windows rely on. The tables are shared by the
 * process and no test here empties them, so each test loads the file it needs and new entries need
 * names of their own. The last test runs the whole start-up on colour files it writes beside the
 * executable.
 */
#include "app/interface/interface_file.h"
#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"

#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "ui/menu/jm_menu.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class interface_file_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        // The loader takes a folder as a numeric id, not as a path, so the fixtures folder is
        // turned into one after the kernel is up.
        fixtures = zov_test::folder_id((zov_test::fixtures_root() / "interface").string());
    }
    t_zov_err load(const char *name) { return jmenu_interface_fromfile(name, fixtures); }

    // Reads the labels from the native menu and not from the records, so the tests see what was
    // really built. An unknown menu gives an empty list, just like a menu without items.
    static std::vector<std::string> labels(const char *menu)
    {
        std::vector<std::string> out;
        t_jmenu *m = jmenu_lookup(gensym(menu));
        // Native items are numbered from 1, so the loop runs up to and including the count: a menu
        // of three items is read at 1, 2 and 3.
        for (long i = 1; m && i <= jm_itemcount(m->native); ++i) {
            jm_itemstate st;
            jm_getitemstate(m->native, i, &st);
            // A separator has no label to compare, so it is shown as "-".
            out.push_back(st.separator ? "-" : st.text);
        }
        return out;
    }

    short fixtures = 0;
};

TEST_F(interface_file_test, a_menu_names_only_menus_defined_before_it)
{
    zov_test::console_capture console;
    // A reference to something not yet defined does not fail the load. It posts one message, and
    // the item is left out, so the outer menu has no labels.
    EXPECT_EQ(load("order_later.json"), ERR_NONE);
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"jmenu: if_later_inner: reference to undefined command or submenu"});
    EXPECT_TRUE(labels("if_later_outer").empty());

    // The earlier message must go, or the silence of the second load could not be checked.
    console.clear();
    EXPECT_EQ(load("order_earlier.json"), ERR_NONE);
    EXPECT_TRUE(console.texts().empty());
    EXPECT_EQ(labels("if_earlier_outer"), std::vector<std::string>{"Inner"});
}

TEST_F(interface_file_test, keys_are_read_with_their_platform_and_mode_variants)
{
    zov_test::console_capture console;
    ASSERT_EQ(load("variants.json"), ERR_NONE);
    EXPECT_TRUE(console.texts().empty());

    EXPECT_EQ(jcommand_lookup(gensym("if_both"))->label, gensym("Plain"));
    t_jcommand *mac = jcommand_lookup(gensym("if_maconly"));
    EXPECT_EQ(mac->label, gensym("Mac Only"));
    // Kind 1 stands against kind 0, which the command without a shortcut has below.
    EXPECT_EQ(mac->shortcut.kind, 1);
    EXPECT_EQ(mac->shortcut.modifiers, 1);
    EXPECT_EQ(mac->state, 1);
    EXPECT_EQ(jcommand_lookup(gensym("if_noshortcut"))->shortcut.kind, 0);
    t_jcommand *checked = jcommand_lookup(gensym("if_checked"));
    EXPECT_EQ(checked->state, 1);
    EXPECT_EQ(checked->target, gensym("owner"));
    EXPECT_EQ(checked->navkey, 'k');
    EXPECT_EQ(jcommand_lookup(gensym("if_both"))->target, gensym("zov"));
    // A command is itself an object, and entries of the file can be read from it as attributes.
    EXPECT_NE(object_attr_get(checked, gensym("if_current")), nullptr);
    EXPECT_EQ(jcommand_lookup(gensym("if_dup"))->label, gensym("Second"));

    // The "_runtime" list wins in every mode.
    EXPECT_EQ(labels("if_runtime"), (std::vector<std::string>{"Mac Only", "-", "None"}));

    t_jmenubar *bar = jmenubar_get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->id, gensym("if_bar"));
    // This must stop the test on a wrong size, because the next lines index into the list.
    ASSERT_EQ(bar->menus->size(), 2u);
    // The bar points to the same record the lookup returns and not to a copy, so a change to the
    // menu shows in both.
    EXPECT_EQ((*bar->menus)[0], jmenu_lookup(gensym("if_runtime")));
    // The parsed file stays reachable after the load; the shipped_interface tests read command
    // shortcuts and toolbar ids from it.
    EXPECT_NE(jmenu_interface_getdictionary(), nullptr);
}

TEST_F(interface_file_test, controls_groups_and_toolbars_need_their_required_keys)
{
    // Loaded again here so that the test also works when it runs alone.
    ASSERT_EQ(load("variants.json"), ERR_NONE);
    t_jcontrol *ctl = jcontrol_lookup(gensym("if_ctl"));
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->updatemessage, gensym("update"));
    EXPECT_EQ(ctl->target, gensym("owner"));
    // The record keeps a length of 50 beside a minlength of 100: the loader does not raise the one
    // to the other, so code that lays out controls cannot count on length being the larger.
    EXPECT_EQ(ctl->length, 50);
    EXPECT_EQ(ctl->minlength, 100);
    EXPECT_EQ(ctl->min, 2);
    EXPECT_EQ(ctl->max, 9);
    // A control that lacks its class is left out of the table altogether, and its lookup gives
    // null.
    EXPECT_EQ(jcontrol_lookup(gensym("if_ctl_noclass")), nullptr);

    EXPECT_EQ(jcommandgroup_contains(gensym("if_group"), gensym("if_checked")), 1);
    EXPECT_EQ(jcommandgroup_contains(gensym("if_group"), gensym("if_maconly")), 0);

    t_jtoolbar *tools = jtoolbar_lookup(gensym("if_tools"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->flags, 5);
    ASSERT_EQ(tools->items->size(), 3u);
    // Toolbar items point to the shared control record, so controls have to be known before a
    // toolbar can refer to them.
    EXPECT_EQ((*tools->items)[1]->control, ctl);
    // An item may stay in the list with a null command, so code that walks the items has to test
    // for it.
    EXPECT_EQ((*tools->items)[2]->command, nullptr);
    EXPECT_EQ(jtoolbar_lookup(gensym("if_empty_tools")), nullptr);
    t_jtoolbargroup *group = jtoolbargroup_lookup(gensym("if_tgroup"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->toolbar, gensym("if_tools"));
    EXPECT_EQ(group->lefttoolbar, gensym("if_left"));
    // A toolbar the group does not name is a null symbol, not an empty one.
    EXPECT_EQ(group->toptoolbar, nullptr);
}

TEST_F(interface_file_test, a_bar_without_its_list_is_empty_and_other_files_build_nothing)
{
    ASSERT_EQ(load("nobar.json"), ERR_NONE);
    // The bar exists even when its list is missing, so callers get an empty list and not a null
    // bar.
    ASSERT_NE(jmenubar_get(), nullptr);
    EXPECT_TRUE(jmenubar_get()->menus->empty());
    // A file that holds no interface, or is of another kind, counts as success and builds nothing.
    // Of the files tried here, just the one that cannot be found gives ERR_FAILED.
    EXPECT_EQ(load("nointerface.json"), ERR_NONE);
    EXPECT_EQ(jmenu_lookup(gensym("if_never")), nullptr);
    EXPECT_EQ(load("other.png"), ERR_NONE);
    EXPECT_EQ(load("missing.json"), ERR_FAILED);
}

TEST_F(interface_file_test, malformed_files_build_what_they_can)
{
    // Any error will do here; the exact code is not part of what is promised.
    EXPECT_NE(load("broken.json"), ERR_NONE);
    EXPECT_EQ(jcommand_lookup(gensym("if_broken")), nullptr);

    ASSERT_EQ(load("wrongtypes.json"), ERR_NONE);
    EXPECT_EQ(jcommand_lookup(gensym("if_not_array")), nullptr);
    // Menus and toolbars differ when their items are of the wrong type: the menu is still
    // recorded, with no items, while the toolbar is not recorded at all.
    t_jmenu *wrong = jmenu_lookup(gensym("if_wrong_menu"));
    ASSERT_NE(wrong, nullptr);
    EXPECT_TRUE(wrong->items->empty());
    t_jmenu *items = jmenu_lookup(gensym("if_wrong_items"));
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->items->empty());
    EXPECT_EQ(jtoolbar_lookup(gensym("if_wrong_tools")), nullptr);
}

TEST(shipped_interface, loads_cleanly_with_the_menus_the_program_needs)
{
    zov_test::kernel_init();
    // Two levels above the fixtures folder lies the source tree's root, so the test reads the data
    // in the source and not an installed copy. From root/a/b the path becomes
    // root/app/data/interfaces.
    const std::string folder = (zov_test::fixtures_root().parent_path().parent_path() / "app/data/interfaces").string();
    zov_test::console_capture console;
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(folder)), ERR_NONE);
    // Searching backwards from position 0 can match just at the start, so this tests for the
    // prefix "jmenu:". Messages from elsewhere do not fail the test.
    for (const std::string &text : console.texts())
        EXPECT_EQ(text.rfind("jmenu:", 0), std::string::npos) << text;

    // Compares the message a command sends, not its id or label, so a renamed menu entry still
    // passes. Items without a command are passed over, and an unknown menu counts as not holding
    // it.
    auto holds = [](const char *menu, const char *command) {
        t_jmenu *m = jmenu_lookup(gensym(menu));
        if (!m)
            return false;
        for (t_jmenuitem *item : *m->items)
            if (item->command && item->command->message == gensym(command))
                return true;
        return false;
    };
    EXPECT_TRUE(holds("filemenu", "quit"));
    EXPECT_TRUE(holds("optionsmenu", "preferences"));
    EXPECT_TRUE(holds("optionsmenu", "editcolors"));
    EXPECT_TRUE(holds("helpmenu", "about"));
    EXPECT_TRUE(holds("windowmenu", "zovwindow"));
    t_jmenubar *bar = jmenubar_get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->menus->size(), 5u);

    // The colour editor's window: saving, and loading from the listed files.
    t_jtoolbar *colours = jtoolbar_lookup(gensym("coloreditorwindow"));
    ASSERT_NE(colours, nullptr);
    std::vector<std::string> tools;
    for (t_jtoolbaritem *item : *colours->items)
        tools.push_back(item->name->s_name);
    EXPECT_EQ(tools, (std::vector<std::string>{"savecolors", "loadcolorfile"}));
    t_jcommand *load = jcommand_lookup(gensym("loadcolorfile"));
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->enumtarget, gensym("zov"));
    EXPECT_EQ(load->enummsg, gensym("listcolorfiles"));

    // Shortcuts are pairwise distinct and none needs the control key.
    t_object *commands = nullptr;
    // The shortcuts are taken from the parsed file, because the original text is wanted for the
    // failure messages and the "shortcut_mac" key has to be looked for.
    ASSERT_EQ(dictionary_getatomarray(jmenu_interface_getdictionary(), gensym("commands"), &commands), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    // The atoms still belong to the array and must not be freed here.
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(commands), &ac, &av);
    std::vector<std::pair<std::string, t_jmenu_shortcut>> keys;
    for (long i = 0; i < ac; ++i) {
        auto *d = static_cast<t_dictionary *>(atom_getobj(av + i));
        // A separate Mac shortcut would escape the comparison below, which reads the plain key
        // alone.
        EXPECT_FALSE(dictionary_hasentry(d, gensym("shortcut_mac")));
        t_symbol *text = nullptr;
        // A nonzero result means the command has no shortcut, which is allowed.
        if (dictionary_getsym(d, gensym("shortcut"), &text) || !text)
            continue;
        // Starts from zeros so that fields the parser does not set compare equal.
        t_jmenu_shortcut k{};
        jmenu_parseshortcut(text, &k);
        // Modifiers of 1 pass, while 5, which is 4 + 1, would fail.
        EXPECT_EQ(k.modifiers & 4, 0) << text->s_name;
        // Each shortcut is compared with those before it and then added, so every pair is tested
        // once: ten shortcuts make 45 comparisons. Two clash only when all four fields agree.
        for (const auto &[other, ok] : keys)
            EXPECT_FALSE(k.kind == ok.kind && k.key == ok.key && k.fkey == ok.fkey && k.modifiers == ok.modifiers)
                << text->s_name << " and " << other;
        keys.emplace_back(text->s_name, k);
    }
    // Without a lower limit the test would also pass if no shortcut had been read.
    EXPECT_GE(keys.size(), 10u);
}

// Every item class has a control in the editor's toolbars.
TEST(shipped_interface, the_editors_toolbars_hold_a_control_of_each_item_class)
{
    zov_test::kernel_init();
    const std::string folder = (zov_test::fixtures_root().parent_path().parent_path() / "app/data/interfaces").string();
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(folder)), ERR_NONE);
    std::vector<std::string> classes;
    // The classes of all four toolbars go into one list, so a control may sit in any of them.
    for (const char *bar : {"patchereditor_bottom", "patchereditor_top", "left_patcher", "right_patcher"}) {
        t_jtoolbar *t = jtoolbar_lookup(gensym(bar));
        ASSERT_NE(t, nullptr) << bar;
        for (t_jtoolbaritem *item : *t->items)
            if (item->control)
                classes.push_back(item->control->classname->s_name);
    }
    // The count must be exactly 1: a result of 0 means the control was lost, and 2 that it appears
    // twice, be it in one toolbar or in two. Classes not listed here are not checked.
    for (const char *c : {"toolbaraudiopower", "toolbarcpumeter", "toolbarmeterslider", "toolbartransport",
                          "toolbarquickrecord", "toolbardebug", "toolbarpatcherviewmode", "toolbarsearchbar",
                          "toolbartitle", "toolbarcalendar", "toolbarpexostatus", "toolbarautosavesnapshot",
                          "viewzoommenu", "pexotargetmenu"})
        EXPECT_EQ(std::count(classes.begin(), classes.end(), c), 1) << c;
}

// Browser extensions and module packages put their buttons into the toolbar
// "left_patcher": the patcher window shows it at its left edge.
TEST(shipped_interface, the_patcher_windows_left_toolbar_is_the_one_extensions_join)
{
    zov_test::kernel_init();
    const std::string folder = (zov_test::fixtures_root().parent_path().parent_path() / "app/data/interfaces").string();
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(folder)), ERR_NONE);
    t_jtoolbargroup *group = jtoolbargroup_lookup(gensym("patchereditor"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->lefttoolbar, gensym("left_patcher"));
    // The group holds just the toolbar's name, so a match above does not show that such a toolbar
    // was built.
    EXPECT_NE(jtoolbar_lookup(gensym("left_patcher")), nullptr);
}

// Every command a shipped toolbar shows has an icon that ships: without one
// the entry shows the first letters of its label.
TEST(shipped_interface, every_toolbar_command_has_a_shipped_icon)
{
    zov_test::kernel_init();
    const auto source = zov_test::fixtures_root().parent_path().parent_path() / "app/data";
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id((source / "interfaces").string())),
              ERR_NONE);
    t_object *toolbars = nullptr;
    ASSERT_EQ(dictionary_getatomarray(jmenu_interface_getdictionary(), gensym("toolbars"), &toolbars), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(toolbars), &ac, &av);
    long commands = 0;
    for (long i = 0; i < ac; ++i) {
        t_symbol *id = nullptr;
        // The ids come from the file itself, so a toolbar added later is checked without a change
        // here. One that is listed but not built fails at the lookup.
        ASSERT_EQ(dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(av + i)), gensym("id"), &id), ERR_NONE);
        t_jtoolbar *bar = jtoolbar_lookup(id);
        ASSERT_NE(bar, nullptr) << id->s_name;
        for (t_jtoolbaritem *item : *bar->items) {
            if (!item->command)
                continue;
            ++commands;
            t_symbol *icon = item->command->icon;
            // A null symbol and an empty name both count as having no icon.
            ASSERT_TRUE(icon && icon->s_name[0]) << id->s_name << ": " << item->name->s_name;
            EXPECT_TRUE(std::filesystem::exists(source / "icons" / icon->s_name))
                << id->s_name << ": " << item->name->s_name << " names " << icon->s_name;
            // The down icon is optional, but one that is named must exist too.
            if (t_symbol *down = item->command->downicon; down && down->s_name[0]) {
                EXPECT_TRUE(std::filesystem::exists(source / "icons" / down->s_name)) << down->s_name;
            }
        }
    }
    // Guards against a pass in which hardly any command was looked at.
    EXPECT_GT(commands, 20);
}

// The start-up reads the interface colours from the program's "interfaces"
// folder before the themes, which recolour what it defined.
TEST(interface_init, reads_the_interface_colours_before_the_themes)
{
    zov_test::kernel_init();
    namespace fs = std::filesystem;
    // On Linux this link leads to the running program, so the files land in the folder beside the
    // test executable, where the start-up looks for them.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "interfaces";
    zov_test::write_file(folder / "zovcolors.json", R"({ "colors" : [
        { "id" : "ifinit_both", "oncolor" : [ 1.0, 0.0, 0.0, 1.0 ], "category" : "Test", "label" : "Both" },
        { "id" : "ifinit_own", "oncolor" : [ 0.0, 1.0, 0.0, 1.0 ], "category" : "Test", "label" : "Own" } ] })");
    // The theme turns one colour from red to blue and gives neither category nor label. The other
    // colour is not mentioned, so it has to keep its green.
    zov_test::write_file(folder / "themes/default.zovtheme", R"({ "colors" : [
        { "id" : "ifinit_both", "oncolor" : [ 0.0, 0.0, 1.0, 1.0 ] } ] })");
    interface_init();
    // Removed before the checks, so that a failing assertion cannot leave the folder behind for a
    // later run.
    fs::remove_all(folder);

    t_jrgba c{};
    ASSERT_EQ(jcolor_getcolor(gensym("ifinit_both"), &c, nullptr), ERR_NONE);
    EXPECT_EQ(c.blue, 1.0); // the theme's, read after
    // The category from the first file is still there, so the theme changed the colour inside the
    // existing entry and did not replace it.
    EXPECT_STREQ(jcolor_getcategory(jcolor_lookup(gensym("ifinit_both"))), "Test");
    ASSERT_EQ(jcolor_getcolor(gensym("ifinit_own"), &c, nullptr), ERR_NONE);
    EXPECT_EQ(c.green, 1.0);
    EXPECT_STREQ(jcolor_getlabel(jcolor_lookup(gensym("ifinit_own"))), "Own");
}

}
