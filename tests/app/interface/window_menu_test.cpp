/*
 * Menus and commands are built through the real menu calls, while fake windows, owners and a fake
 * menubar stand at the edges and record what reaches them. Commands are created before the menu
 * that names them, and their item states are then read back from the native menu. Window lists and
 * filled menus come from an enumeration target bound to a name, which is asked to add the items.
 * Enabling follows the window handed to interface_setmenus_forwindow, or the edit override. The
 * list of open owners and the override are shared between tests, so the tear-down resets both.
 */
#include "app/interface/window_menu.h"

#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"
#include "support/kernel_fixture.h"
#include "support/menu_fakes.h"
#include "ui/menu/jm_menu.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using zov_test::menu_window;
using zov_test::name_binding;
using zov_test::window_owner;
using zov_test::window_owner_new;

// Native items are numbered from 1 up to and including the item count, unlike the vector that is
// returned.
std::vector<std::string> texts(t_jmenu *m)
{
    std::vector<std::string> out;
    for (long i = 1; i <= jm_itemcount(m->native); ++i) {
        jm_itemstate st;
        jm_getitemstate(m->native, i, &st);
        out.push_back(st.text);
    }
    return out;
}

// Walks the menu's own item records and uses each one's native index to read its title, because
// callers need the record's command id. Gives null when no title matches; of two equal titles the
// first wins.
t_jmenuitem *item_titled(t_jmenu *m, const std::string &title)
{
    for (t_jmenuitem *item : *m->items) {
        jm_itemstate st;
        jm_getitemstate(m->native, item->nativeindex, &st);
        if (st.text == title)
            return item;
    }
    return nullptr;
}

class window_menu_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        m_obj_init();
        jmenu_init();
        zov_test::jwind_stand_in_register();
        // Read only after m_obj_init, as the tests send their messages to the object found under
        // this symbol.
        app = static_cast<t_object *>(gensym("zov")->s_thing);
    }
    void TearDown() override
    {
        zov_test::open_window_owners().clear();
        interface_editmenuoverride_enable(0);
    }
    // Passes the command names as symbol atoms, in menu order. With no names the menu gets a count
    // of 0.
    static t_jmenu *menu(const char *id, std::vector<const char *> names = {})
    {
        std::vector<t_atom> atoms(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            atom_setsym(&atoms[i], gensym(names[i]));
        return jmenu_new(gensym(id), gensym(id), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                         static_cast<long>(atoms.size()), atoms.data());
    }
    // The message also serves as the command's own name, so lookups and menus use the same word.
    // The enumeration target and message are given only for commands whose items are filled in by
    // another object.
    static t_jcommand *command(const char *message, const char *target, const char *enumtarget = nullptr,
                               const char *enummsg = "")
    {
        return jcommand_new(gensym(message), gensym(message), gensym(target), enumtarget ? gensym(enumtarget) : nullptr,
                            gensym(enummsg), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, 0, nullptr);
    }
    // Finds the command through the menus that hold it and reports its first item whose native
    // state can be read. The command must already exist, as it is used without a null check; false
    // can also mean that it stands in no menu.
    static bool enabled(const char *command)
    {
        t_jcommand *c = jcommand_lookup(gensym(command));
        jm_itemstate st{};
        for (t_jmenu *m : *c->menus)
            for (t_jmenuitem *item : *m->items)
                if (item->command == c && jm_getitemstate(m->native, item->nativeindex, &st))
                    return st.enabled;
        return false;
    }

    t_object *app = nullptr;
};

// Five owners are open, but only three may be listed: the hidden and the unlisted one are left
// out, and the one without a title appears under a placeholder. They are entered with b before a,
// so the expected order shows that the menu sorts by title.
TEST_F(window_menu_test, the_window_menu_lists_shown_windows_by_title_and_brings_one_forward)
{
    menu_window *wa = zov_test::menu_window_new(nullptr);
    menu_window *wb = zov_test::menu_window_new(nullptr);
    window_owner *b = window_owner_new("b", &wb->ob);
    window_owner *a = window_owner_new("a", &wa->ob);
    window_owner *untitled = window_owner_new(nullptr, nullptr);
    window_owner *hidden = window_owner_new("hidden", nullptr, 1, 0);
    window_owner *unlisted = window_owner_new("unlisted", nullptr, 0, 1);
    zov_test::open_window_owners() = {&b->ob, &a->ob, &untitled->ob, &hidden->ob, &unlisted->ob};
    zov_test::menu_target *menubar = zov_test::menu_target_new();
    name_binding bar("menubar", menubar);

    command("window", "zov", "zov", "listwindows");
    t_jmenu *m = menu("w_windows", {"window"});
    EXPECT_EQ(texts(m), (std::vector<std::string>{"<untitled>", "a", "b"}));

    // Chosen from the menu, the item's command goes to the application.
    t_jmenuitem *item = item_titled(m, "a");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(jmenu_process(item->cmdid, nullptr), ERR_NONE);
    EXPECT_EQ(*wa->received, std::vector<std::string>{"bringtofront"});
    // The index counts menu rows from 1: the untitled window is 1, a is 2 and b is 3.
    EXPECT_EQ(*menubar->received, std::vector<std::string>{"windowmenuindex 2"});

    // A window that closed before its item is chosen is not asked for.
    t_jmenuitem *gone = item_titled(m, "b");
    // The menu item outlives its owner, so its data must read 0 once b is freed. Choosing it then
    // sends nothing: wb has no message, and the menubar still has only the one from choosing a.
    object_free(b);
    EXPECT_EQ(jmenuitem_getdata(gone), 0);
    interface_selectwindow_fromcmd(gone->cmdid);
    EXPECT_TRUE(wb->received->empty());
    EXPECT_EQ(menubar->received->size(), 1u);

    // Rebuilt when asked by name.
    zov_test::open_window_owners() = {&a->ob};
    // Only a is in the open list now, so the refresh has to bring the menu down from three rows to
    // one.
    object_method(app, gensym("refreshmenu"), gensym("window"));
    EXPECT_EQ(texts(m), std::vector<std::string>{"a"});
    object_free(m);
    for (auto *o : {a, untitled, hidden, unlisted})
        object_free(o);
    object_free(wa);
    object_free(wb);
    object_free(menubar);
}

TEST_F(window_menu_test, the_close_command_follows_the_window)
{
    command("close", "window");
    command("selectwindow", "window");
    command("w_owned", "owner");
    t_jmenu *m = menu("w_close_menu", {"close", "selectwindow", "w_owned"});
    menu_window *w = zov_test::menu_window_new(nullptr);

    // A non-null canclose is what makes the fake window closable; clearing it below must switch
    // close off while the window stays the same.
    w->canclose = w;
    interface_setmenus_forwindow(&w->ob, nullptr);
    EXPECT_TRUE(enabled("close"));
    EXPECT_TRUE(enabled("selectwindow"));
    // No owner is passed, so the command aimed at the owner stays off even though a window is
    // there.
    EXPECT_FALSE(enabled("w_owned"));
    w->canclose = nullptr;
    interface_setmenus_forwindow(&w->ob, nullptr);
    EXPECT_FALSE(enabled("close"));

    // Without a window every window and owner command is off.
    jmenu_command_enable(gensym("close"), 1);
    // The close command was enabled by hand just before, so finding it off shows that this call
    // disabled it and that it was not merely left off.
    interface_setmenus_forwindow(nullptr, nullptr);
    EXPECT_FALSE(enabled("close"));
    object_free(m);
    object_free(w);
}

TEST_F(window_menu_test, while_a_file_dialog_is_open_the_edit_commands_stay_enabled)
{
    const char *edit[] = {"cut", "copy", "paste", "undo", "redo", "selectall"};
    for (const char *name : edit)
        command(name, "owner");
    t_jmenu *m = menu("w_edit", {"cut", "copy", "paste", "undo", "redo", "selectall"});
    // Starts from disabled commands: with neither window nor owner they are off, so only the
    // override can explain their being on afterwards.
    interface_setmenus_forwindow(nullptr, nullptr);
    EXPECT_FALSE(enabled("cut"));
    interface_editmenuoverride_enable(1);
    // The override takes effect when the menu is updated, and the message carries the native menu,
    // not the menu object.
    object_method(app, gensym("updatemenu"), m->native);
    for (const char *name : edit)
        EXPECT_TRUE(enabled(name)) << name;
    object_free(m);
}

// The object header must be the first member, because the structure is allocated and handled as a
// t_object.
struct counting_filler {
    t_object ob;
    long calls;
};

void counting_fill(counting_filler *x, t_jmenu *menu, t_jcommand *command)
{
    ++x->calls;
    jmenu_addenum2(menu, command, "snippet", nullptr);
}

// Counts how often the filler is asked for items: once when the menu is made, once over two
// updates in a row, and once more after the database message, giving 1, 2 and 3.
TEST_F(window_menu_test, snippet_menus_are_built_once_until_the_database_changes)
{
    t_class *c = class_new("w_counting_filler", nullptr, nullptr, sizeof(counting_filler), nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(counting_fill), "pastefrom", ATOM_PRIVATE, 0);
    auto *f = static_cast<counting_filler *>(object_alloc(c));
    // The binding must exist before the menu is built, since the command finds its filler through
    // this name.
    name_binding bound("w_snippets", f);
    command("pastefrom_box", "zov", "w_snippets", "pastefrom");
    t_jmenu *m = menu("patchercontextmenu_box", {"pastefrom_box"});
    ASSERT_EQ(f->calls, 1);

    interface_update_enuerated_menus(m);
    interface_update_enuerated_menus(m);
    EXPECT_EQ(f->calls, 2);
    object_method(app, gensym("dbupdated"));
    interface_update_enuerated_menus(m);
    EXPECT_EQ(f->calls, 3);
    // Three fills leave a single row, so each refill replaces the earlier items and does not add
    // to them.
    EXPECT_EQ(texts(m), std::vector<std::string>{"snippet"});
    object_free(m);
    object_free(f);
}

}
