/*
 * Checks the menu layer: menus whose items count from 1, the bar that gathers them, shortcuts,
 * popups and the life of bars. The bar, the hooks and the popup chooser are shared by the whole
 * process, so the tests measure against what the bar already holds, put back what they set, or
 * begin with jm_shutdown(). In the bar tests jm_insertmenu() adds to the current bar, jm_getbar()
 * returns it, and jm_setbar() installs a bar or, given null, takes it away.
 */
#include "ui/menu/jm_menu.h"

#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

class jm_menu_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        jm_initclass();
    }
};

TEST_F(jm_menu_test, items_are_numbered_from_one)
{
    t_jm *m = jm_new(0, "File");
    jm_appenditem(m, "Open");
    jm_appendseparator(m);
    jm_appenditem(m, "Close");
    ASSERT_EQ(jm_itemcount(m), 3);

    // Index 0 and past the end change nothing and read nothing.
    jm_setitem(m, 0, 0);
    jm_checkitem(m, 4, 1);
    char text[64] = "unchanged";
    jm_gettext(m, 0, text);
    EXPECT_STREQ(text, "unchanged");

    jm_setitem(m, 1, 0);
    jm_checkitem(m, 3, 1);
    jm_setheader(m, 1, 1);
    jm_setcmdid(m, 3, 0x1101);
    jm_itemstate first, second, third;
    ASSERT_TRUE(jm_getitemstate(m, 1, &first));
    ASSERT_TRUE(jm_getitemstate(m, 2, &second));
    ASSERT_TRUE(jm_getitemstate(m, 3, &third));
    EXPECT_FALSE(first.enabled);
    EXPECT_TRUE(first.header);
    EXPECT_TRUE(second.separator);
    EXPECT_EQ(second.text, "");
    EXPECT_TRUE(third.ticked);
    EXPECT_EQ(third.id, 0x1101);

    // Starts at a value neither call gives, so both writes are seen. For an item that does not
    // exist the state is set to 0 too.
    short state = -1;
    EXPECT_EQ(jm_getcheck(m, 3, &state), 1);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(jm_getcheck(m, 9, &state), 0);
    EXPECT_EQ(state, 0);

    // The separator counts as an item, so with the first one gone it becomes 1 and "Close" moves
    // from 3 to 2.
    jm_deleteitem(m, 1);
    jm_gettext(m, 2, text);
    EXPECT_STREQ(text, "Close");
    jm_deleteallitems(m);
    EXPECT_EQ(jm_itemcount(m), 0);
    jm_delete(m);
}

TEST_F(jm_menu_test, an_item_forgets_a_submenu_freed_before_it)
{
    t_jm *m = jm_new(0, "Top");
    t_jm *sub = jm_new(0, "Sub");
    jm_appenditem(m, "More");
    jm_assignsubmenu(m, 1, sub);
    jm_itemstate st;
    ASSERT_TRUE(jm_getitemstate(m, 1, &st));
    EXPECT_EQ(st.submenu, sub);
    // The item has to drop its pointer now, or the next read would hand out a freed menu.
    jm_delete(sub);
    ASSERT_TRUE(jm_getitemstate(m, 1, &st));
    EXPECT_EQ(st.submenu, nullptr);
    jm_delete(m);
}

TEST_F(jm_menu_test, the_bar_lists_its_menus_and_their_commands_once)
{
    jm_model *bar = jm_getbar();
    t_jm *apple = jm_new(0, "<apple>");
    t_jm *edit = jm_new(0, "Edit");
    jm_appenditem(edit, "Cut");
    jm_setcmdid(edit, 1, 4099);
    t_jm *more = jm_new(0, "More");
    jm_appenditem(more, "Deep");
    jm_setcmdid(more, 1, 0x7001);
    jm_appenditem(edit, "More");
    jm_assignsubmenu(edit, 2, more);
    // Other tests may have left menus in the shared bar, so the check is on how much the list
    // grows.
    const size_t before = jm_model_menunames(bar).size();

    jm_insertmenu(apple, 0);
    // The second insert of the same menu adds nothing. The menu inserted with -1 is not listed by
    // name, but its command counts; that menu also hangs under "Edit", and 0x7001 still has to
    // appear once.
    jm_insertmenu(edit, 0);
    jm_insertmenu(edit, 0);
    jm_insertmenu(more, -1);

    const std::vector<std::string> names = jm_model_menunames(bar);
    ASSERT_EQ(names.size(), before + 2);
    EXPECT_EQ(names.back(), "Edit");
    EXPECT_EQ(jm_model_applicationmenu(bar), apple);
    const std::vector<long> &ids = jm_model_commandids(bar);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 4099), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0x7001), 1);
}

TEST_F(jm_menu_test, key_presses_follow_the_platform_mapping)
{
    jm_model *bar = jm_getbar();
    // Kind 1 is a character shortcut, which gains Ctrl; kind 2 takes its function key from fkey
    // and gains no modifier. Modifier 1 adds Shift and 2 adds Alt, so 'S' with 1 becomes a
    // lower-case s with Ctrl and Shift. An fkey of 36 gives no binding.
    struct row {
        t_atom_long id;
        long kind, key, modifiers, fkey;
        bool bound;
        jm_keypress expected;
    } rows[] = {
        {0x6001, 1, 'S', 1, 0, true, {'s', 0, JM_KEY_CTRL | JM_KEY_SHIFT}},
        {0x6002, 1, 'o', 2, 0, true, {'o', 0, JM_KEY_CTRL | JM_KEY_ALT}},
        {0x6003, 2, 16, 0, 3, true, {JM_KEY_FUNCTION, 3, 0}},
        {0x6004, 1, 9, 0, 0, true, {JM_KEY_BACKSPACE, 0, JM_KEY_CTRL}},
        // The control modifier is the Super key.
        {0x6005, 1, 'k', 4, 0, true, {'k', 0, JM_KEY_CTRL | JM_KEY_SUPER}},
        {0x6006, 2, 16, 0, 36, false, {}},
    };
    for (const row &r : rows) {
        jm_setshortcut(nullptr, r.id, r.kind, r.key, r.modifiers, r.fkey);
        jm_keypress got{};
        ASSERT_EQ(jm_model_getkeypress(bar, r.id, &got), r.bound ? 1 : 0) << r.id;
        if (r.bound) {
            EXPECT_EQ(got, r.expected) << r.id;
        }
    }
    // The first definition wins.
    jm_setshortcut(nullptr, 0x6001, 1, 'x', 0, 0);
    jm_keypress got{};
    jm_model_getkeypress(bar, 0x6001, &got);
    EXPECT_EQ(got.key, 's');
}

// The application's "updatemenu" as the bar calls it for a shown menu.
struct update_probe {
    t_object ob;
};
// Written by the handler below, which runs inside the bar's call, and read by the test afterwards.
long s_updates = 0;
bool s_stale_during_update = false;

void *probe_updatemenu(update_probe *, t_jm *)
{
    ++s_updates;
    // An update asked for in the middle of a refresh is the case that must not mark the bar stale,
    // so the flag is read at once, before the handler returns.
    jm_update();
    s_stale_during_update = jm_model_isstale(jm_getbar());
    return nullptr;
}

TEST_F(jm_menu_test, an_update_marks_the_bar_stale_except_while_a_menu_is_refreshed)
{
    t_class *c = class_new("jm_update_probe", nullptr, nullptr, sizeof(update_probe), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(probe_updatemenu), "updatemenu", ATOM_PRIVATE, 0);
    auto *probe = static_cast<update_probe *>(object_alloc(c));
    zov_test::name_binding zov("zov", probe);

    jm_model *bar = jm_getbar();
    // Begins with a clear flag, so what is read later comes from the calls made here.
    jm_model_clearstale(bar);
    t_jm *m = jm_new(0, "Shown");
    jm_insertmenu(m, 0);
    const long index = static_cast<long>(jm_model_menunames(bar).size()) - 1;
    // Asking for a menu by its index is what sends "updatemenu", once, before the menu is
    // returned.
    EXPECT_EQ(jm_model_menuforindex(bar, index), m);
    EXPECT_EQ(s_updates, 1);
    EXPECT_FALSE(s_stale_during_update);

    jm_update();
    EXPECT_TRUE(jm_model_isstale(bar));
    EXPECT_EQ(jm_model_menuforindex(bar, index + 1), nullptr);
}

// Picks in place of a user. A menu with fewer than two items gives 0, the same answer as no
// choice.
t_atom_long choose_second(t_jm *menu, void *)
{
    jm_itemstate st;
    return jm_getitemstate(menu, 2, &st) ? st.id : 0;
}

TEST_F(jm_menu_test, a_popup_answers_what_the_chooser_picks)
{
    t_jm *m = jm_new(0, "Popup");
    jm_appenditem(m, "a");
    jm_appenditem(m, "b");
    jm_setcmdid(m, 2, 0x5005);
    EXPECT_EQ(jm_popup(m, nullptr, 0, 0, 0), 0);
    jm_popup_settestchooser(choose_second, nullptr);
    EXPECT_EQ(jm_popup(m, nullptr, 0, 0, 0), 0x5005);
    // The chooser is shared by the process and would go on answering the popups of later tests.
    jm_popup_settestchooser(nullptr, nullptr);
    jm_delete(m);
}

TEST(jmenu_jucecommandid, gives_the_standard_edit_ids)
{
    // Names without an id, here "delete" and "clear", answer 0.
    const struct {
        const char *name;
        t_atom_long id;
    } rows[] = {{"cut", 4099}, {"copy", 4100}, {"paste", 4101}, {"selectall", 4102},
                {"undo", 4104}, {"redo", 4105}, {"delete", 0},   {"clear", 0}};
    for (const auto &r : rows)
        EXPECT_EQ(jmenu_jucecommandid(gensym(r.name)), r.id) << r.name;
}


// Counts how often each bar was reported destroyed. The pointer is just a key and is not followed,
// so a bar can be looked up after it is gone.
std::map<jm_model *, int> &destroyed_models()
{
    static std::map<jm_model *, int> counts;
    return counts;
}

// A bar set aside, installed again and set aside again (a custom bar shown
// and taken away twice) goes once at shut-down.
TEST_F(jm_menu_test, a_bar_installed_again_goes_once_at_shut_down)
{
    // Static, so the table stays valid for as long as its address may be in use by the menu layer.
    static const jm_toolkit_hooks hooks = {
        .update = [](jm_model *) {},
        .registercommands = [](jm_model *) {},
        .setmain = [](jm_model *) {},
        .destroyed = [](jm_model *model) { ++destroyed_models()[model]; },
        .popup = [](jm_model *, t_jm *, t_atom_long *) { return false; },
    };
    jm_model_sethooks(&hooks);
    t_jm *file = jm_new(0, "File");
    jm_insertmenu(file, 0);
    jm_model *standard = jm_getbar();
    jm_setbar(standard);
    for (int i = 0; i < 2; ++i) {
        // Sets the standard bar aside, after which jm_insertmenu() and jm_getbar() work on a new
        // one. With the call after the loop this happens to the standard bar three times, and
        // still it may be destroyed just once.
        jm_setbar(nullptr);
        jm_insertmenu(file, 0);
        jm_model *custom = jm_getbar();
        jm_setbar(custom);
        jm_setbar(nullptr);
        jm_destroybar(custom);
        jm_setbar(standard);
    }
    jm_setbar(nullptr);
    jm_shutdown();
    EXPECT_EQ(destroyed_models()[standard], 1);
    // Comes after jm_shutdown(), because the count depends on the destroyed hook being in place
    // while the bars go.
    jm_model_sethooks(nullptr);
    jm_delete(file);
}

// Until a bar is installed the windows show the one start-up built and
// will install, so a window opened before then is mapped with it; from the
// first install on, the installed bar alone decides.
TEST_F(jm_menu_test, windows_show_the_coming_bar_until_one_is_installed)
{
    // An earlier test may have installed a bar, after which a coming one no longer counts.
    jm_shutdown();
    t_jm *file = jm_new(0, "File");
    jm_insertmenu(file, 0);
    jm_model *built = jm_getbar();
    ASSERT_EQ(jm_mainmenu(), nullptr);
    EXPECT_EQ(jm_windowbar(), nullptr) << "none coming";
    jm_setcomingbar(built);
    EXPECT_EQ(jm_windowbar(), built);
    EXPECT_EQ(jm_mainmenu(), nullptr) << "coming is not installed";

    // Another bar installed first: taken away again, the coming one does not come back.
    jm_setbar(nullptr);
    jm_insertmenu(file, 0);
    jm_model *other = jm_getbar();
    jm_setbar(other);
    EXPECT_EQ(jm_windowbar(), other);
    jm_setbar(nullptr);
    EXPECT_EQ(jm_windowbar(), nullptr);
    // Gives the last part a start without an earlier install. Otherwise the null at its end could
    // come from that install and not from the destroyed bar.
    jm_shutdown();

    // A coming bar destroyed before its install leaves none.
    jm_insertmenu(file, 0);
    jm_model *gone = jm_getbar();
    jm_setcomingbar(gone);
    jm_destroybar(gone);
    EXPECT_EQ(jm_windowbar(), nullptr);
    jm_shutdown();
    jm_delete(file);
}

}
