// The menu bar box's menus in the menu layer's model: installing shows the
// custom bar built from the shipped interface, restoring (and freeing) brings
// the standard bar back, chosen items and the custom standard commands reach
// the outlets through the receiver bound to "menubar", items set at once
// while installed, and the edited script replaces the description.
#include "objects/control/menus/menubar.h"

#include "app/interface/interface_file.h"
#include "app/interface/jmenu_records.h"
#include "objects/control/box_support.h"
#include "objects/control/menus/menubar_layer.h"
#include "core/sched/timing/sched_poll.h"
#include "support/menu_fakes.h"
#include "support/path_helpers.h"
#include "ui/menu/jm_menu.h"
#include "zov/binbuf.h"
#include "zov/scheduler.h"
#include "zov/sched.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;
using lines = std::vector<std::string>;

// A copy of what the menu layer reports for one item, so it can be kept and compared after the
// menu has changed.
struct shown_item {
    std::string text;
    bool enabled;
    bool ticked;
    t_atom_long id;
};

// Reads the items from the native menu and not from the box's description, so the tests see what
// the bar really shows. Items are numbered from 1, a separator is spelled "-", and a null menu
// gives an empty list.
std::vector<shown_item> shown(t_jmenu *m)
{
    std::vector<shown_item> out;
    for (long i = 1; m && i <= jm_itemcount(m->native); ++i) {
        jm_itemstate st;
        jm_getitemstate(m->native, i, &st);
        out.push_back({st.separator ? "-" : st.text, st.enabled, st.ticked, st.id});
    }
    return out;
}

lines texts(t_jmenu *m)
{
    lines out;
    for (const shown_item &it : shown(m))
        out.push_back(it.text);
    return out;
}

// Finds the first item with this text. A missing one fails the test but still returns a value with
// id 0 and both flags false, so a check that expects false would pass by itself; the added failure
// is what reveals it.
shown_item item(t_jmenu *m, const std::string &text)
{
    for (const shown_item &it : shown(m))
        if (it.text == text)
            return it;
    ADD_FAILURE() << "no item " << text;
    return {};
}

// The bar's menu at a 0-based position, as the window layer finds it.
t_jmenu *bar_menu(long index)
{
    // With the custom bar File, Edit, Tools, Window, Help, index 2 is the own menu and 4 the Help
    // menu. An index without a menu gives null.
    t_jm *native = jm_model_menuforindex(jm_mainmenu(), index);
    return native ? jmenu_native_owner(native) : nullptr;
}

void serve_queues()
{
    // Several rounds, because work served from one queue may put new work into either of them.
    for (int i = 0; i < 4; ++i) {
        sched_dequeue();
        sysqelem_dequeue();
    }
}

class menubar_menus : public ::testing::Test {
protected:
    // Once for the process: a second reading would put the standard menus on the bar twice.
    static void SetUpTestSuite()
    {
        kernel_init();
        static const bool loaded = [] {
            const std::string folder =
                (fixtures_root().parent_path().parent_path() / "app/data/interfaces").string();
            const bool read = jmenu_interface_fromfile("zovinterface.json", folder_id(folder)) == ERR_NONE;
            jmenu_startup();
            return read;
        }();
        // A failed reading stops the setup before the menu bar class is registered.
        ASSERT_TRUE(loaded);
        menubar_initclass();
    }

    void SetUp() override
    {
        // Taken before each test as the bar that must be back at its end.
        standard = jm_mainmenu();
        ASSERT_NE(standard, nullptr);
        box_object::take();
    }

    // Boxes held by a test's local variables are already freed at this point, so a bar restored by
    // freeing its box passes too.
    void TearDown() override { EXPECT_EQ(jm_mainmenu(), standard) << "the standard bar is back"; }

    // A box of six menus with File and Edit items and the own menu 5.
    static std::unique_ptr<box_object> described(const char *args = "6")
    {
        // Held by pointer so that a test can free the box midway. The messages collect a
        // description that "end" completes. An item gives its menu, its id and its text, in which
        // a leading "(" disables it and "/Q" sets a shortcut; neither mark is part of the shown
        // text.
        auto x = std::make_unique<box_object>("menubar", args);
        x->send(0, "about", {S("About"), S("Mine")});
        x->send(0, "file", {L(1), S("Export/E")});
        x->send(0, "edit", {L(2), S("(Tidy")});
        x->send(0, "menutitle", {L(5), S("Tools")});
        x->send(0, "item", {L(5), L(3), S("(Quit/Q")});
        x->send(0, "item", {L(5), L(4), S("Run")});
        x->send(0, "end");
        return x;
    }

    static void choose(t_atom_long id)
    {
        // Id 0 is what the lookups return when they find nothing, so it must not be processed as a
        // command.
        ASSERT_NE(id, 0);
        jmenu_process(id, nullptr);
    }

    // Finds a command by the message it sends, independent of the item's label. Items without a
    // command are skipped, and 0 means that none matched.
    static t_atom_long command_id(t_jmenu *m, const char *message)
    {
        for (t_jmenuitem *it : *m->items)
            if (it->command && it->command->message == gensym(message))
                return it->cmdid;
        return 0;
    }

    jm_model *standard = nullptr;
};

TEST_F(menubar_menus, installing_shows_the_custom_bar_and_restoring_the_standard_one)
{
    auto x = described();
    EXPECT_EQ(jm_model_menunames(standard), (lines{"File", "Edit", "Window", "Options", "Help"}));
    x->send(0, "int", {L(1)});
    ASSERT_NE(jm_mainmenu(), standard);
    EXPECT_EQ(jm_model_menunames(jm_mainmenu()), (lines{"File", "Edit", "Tools", "Window", "Help"}))
        << "own menus stand before the Window and Help menus";
    // The installed box is bound here for as long as its bar is shown, and restoring clears the
    // binding.
    EXPECT_EQ(gensym("closetarget")->s_thing, x->get());

    t_jmenu *file = jmenu_lookup(gensym("customfilemenu"));
    ASSERT_NE(file, nullptr);
    // The item from the description follows the shipped ones, and its "/E" is not part of the
    // text.
    EXPECT_EQ(texts(file), (lines{"New", "Open...", "-", "Close", "Save", "Save As...", "-", "Back to Zov", "Export"}));
    EXPECT_EQ(texts(jmenu_lookup(gensym("customeditmenu"))),
              (lines{"Undo", "Redo", "-", "Cut", "Copy", "Paste", "-", "Select All", "Tidy"}));
    EXPECT_FALSE(item(jmenu_lookup(gensym("customeditmenu")), "Tidy").enabled);
    t_jmenu *tools = bar_menu(2);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->label, gensym("Tools"));
    EXPECT_EQ(texts(tools), (lines{"Quit", "Run"}));
    EXPECT_FALSE(item(tools, "Quit").enabled);
    EXPECT_EQ(jm_model_getkeypress(jm_mainmenu(), item(tools, "Quit").id, nullptr), 1) << "the shortcut Q";
    t_jcommand *about = jcommand_lookup(gensym("customabout"));
    ASSERT_NE(about, nullptr);
    // The two atoms of the "about" message are joined with a space.
    EXPECT_EQ(about->label, gensym("About Mine"));
    EXPECT_EQ(texts(bar_menu(4)), (lines{"About Mine"}));

    x->send(0, "int", {L(1)});
    EXPECT_EQ(jm_model_menunames(jm_mainmenu()).size(), 5u) << "a second install changes nothing";
    // A script while installed that names the shown menu again: the bar shows the new one.
    x->send(0, "about", {S("About"), S("Mine")});
    // Only the title of menu 5 changes. Its items are not sent again, and they must still be there
    // under the new title.
    x->send(0, "menutitle", {L(5), S("Gear")});
    x->send(0, "end");
    EXPECT_EQ(jm_model_menunames(jm_mainmenu()), (lines{"File", "Edit", "Gear", "Window", "Help"}));
    EXPECT_EQ(texts(bar_menu(2)), (lines{"Quit", "Run"}));
    x->send(0, "int", {L(0)});
    EXPECT_EQ(jm_mainmenu(), standard);
    EXPECT_EQ(gensym("closetarget")->s_thing, nullptr);
    // Restoring a box that is no longer installed must leave the standard bar alone.
    x->send(0, "int", {L(0)});
    EXPECT_EQ(jm_mainmenu(), standard);
}

TEST_F(menubar_menus, choices_reach_the_outlets_through_the_receiver)
{
    auto x = described();
    // This value is reported by Save As, and Save reports one less, so 4 gives 3 and 4 below.
    x->send(0, "saveas", {L(4)});
    x->send(0, "open", {L(6)});
    x->send(0, "int", {L(1)});
    // Starts the record empty, so the list below holds the choices alone.
    box_object::take();
    t_jmenu *file = jmenu_lookup(gensym("customfilemenu"));
    // Menu 5 reports at out4 and File items at out1, each with the id from the description: Run
    // gives 4 and Export gives 1.
    choose(item(bar_menu(2), "Run").id);
    choose(item(file, "Export").id);
    choose(command_id(file, "customsave"));
    choose(command_id(file, "customsaveas"));
    choose(command_id(file, "customopen"));
    choose(command_id(bar_menu(4), "customabout"));
    // Sent straight to the bound receiver, as no window item is chosen here. The temporary vector
    // lives until the call has returned.
    object_method_typed(gensym("menubar")->s_thing, gensym("windowmenuindex"), 1,
                        std::vector<t_atom>{L(2)}.data(), nullptr);
    object_method_typed(gensym("menubar")->s_thing, gensym("customabout"), 0, nullptr, nullptr);
    EXPECT_EQ(box_object::take(), (lines{"out4 int i4", "out1 int i1", "out1 int i3", "out1 int i4", "out1 int i6",
                                         "out0 int i1", "out3 int i2"}))
        << "Save reports the save-as value less one; a message without atoms is ignored";

    // With the values 0 the standard actions run.
    named_receiver app("zov");
    x->send(0, "open", {L(0)});
    choose(command_id(file, "customopen"));
    // New was given no value by the description, so its standard action applies without a message
    // to switch it.
    choose(command_id(file, "customnew"));
    EXPECT_EQ(box_object::take(), (lines{"zov jopen", "zov newjpatcher"}));
    // Saving goes to what the command's window shows.
    x->send(0, "saveas", {L(0)});
    // The owner records what it receives, and the window made on it stands for the one the command
    // is used in. The ids are processed directly because choose passes no window.
    menu_target *owner = menu_target_new();
    menu_window *window = menu_window_new(&owner->ob);
    jmenu_process(command_id(file, "customsave"), &window->ob);
    jmenu_process(command_id(file, "customsaveas"), &window->ob);
    EXPECT_EQ(*owner->received, (lines{"windsave", "windsaveas"}));
    EXPECT_EQ(box_object::take(), lines{});
    // The window was made with a pointer to the owner, so it is freed first.
    object_free(window);
    object_free(owner);


    choose(command_id(file, "backtozov"));
    EXPECT_NE(jm_mainmenu(), standard) << "the restore waits for the low-priority queue";
    serve_queues();
    EXPECT_EQ(jm_mainmenu(), standard);
    // The File menu can still be read after the restore and its item still has an id, but choosing
    // it must no longer reach the outlets.
    choose(item(file, "Export").id);
    EXPECT_EQ(box_object::take(), lines{}) << "restored, the box hears no choices";
}

TEST_F(menubar_menus, appended_items_show_at_once_and_go_at_the_next_build)
{
    auto x = described();
    // Sent after "end" and before installing. The item must come once behind the described ones,
    // not once from the message and again from the build.
    x->send(0, "append", {L(5), L(8), S("Early")});
    x->send(0, "int", {L(1)});
    EXPECT_EQ(texts(bar_menu(2)), (lines{"Quit", "Run", "Early"})) << "appended before, built once";
    x->send(0, "append", {L(5), L(9), S("Gone")});
    // Both items appear without another "end". They differ at the next build, which keeps the
    // permanent one.
    x->send(0, "appendpermanent", {L(5), L(10), S("Kept")});
    EXPECT_EQ(texts(bar_menu(2)), (lines{"Quit", "Run", "Early", "Gone", "Kept"}));
    box_object::take();
    choose(item(bar_menu(2), "Gone").id);
    EXPECT_EQ(box_object::take(), (lines{"out4 int i9"}));
    // Restoring and installing again builds the menu anew from the description, which drops Early
    // and Gone and leaves Kept.
    x->send(0, "int", {L(0)});
    x->send(0, "int", {L(1)});
    EXPECT_EQ(texts(bar_menu(2)), (lines{"Quit", "Run", "Kept"}));
    x->send(0, "int", {L(0)});
}

TEST_F(menubar_menus, close_follows_the_close_state_and_items_are_checked_and_enabled)
{
    auto x = described();
    x->send(0, "closeitem", {L(0)});
    x->send(0, "int", {L(1)});
    t_jmenu *file = jmenu_lookup(gensym("customfilemenu"));
    EXPECT_FALSE(item(file, "Close").enabled);
    // The object bound to "closetarget" answers null while closing is off, in agreement with the
    // disabled Close item.
    EXPECT_EQ(object_method(gensym("closetarget")->s_thing, gensym("enableclose")), nullptr);

    // The second number is the position in the menu and not the item's id: 2 is Run, whose id is
    // 4.
    x->send(0, "checkitem", {L(5), L(2), L(1)});
    // Overrides the "(" that disabled Quit in the description.
    x->send(0, "enableitem", {L(5), L(1), L(1)});
    x->send(0, "enableitem", {L(5), L(2), L(0)});
    EXPECT_TRUE(item(bar_menu(2), "Run").ticked);
    EXPECT_TRUE(item(bar_menu(2), "Quit").enabled);
    EXPECT_FALSE(item(bar_menu(2), "Run").enabled);
    x->send(0, "int", {L(0)});
}

// Menu 1 is the installed File menu and menu 2 the installed Edit menu;
// the other standard numbers and those past the count reach no menu.
TEST_F(menubar_menus, check_and_enable_reach_the_installed_file_and_edit_menus)
{
    auto x = described();
    x->send(0, "int", {L(1)});
    t_jmenu *file = jmenu_lookup(gensym("customfilemenu"));
    t_jmenu *edit = jmenu_lookup(gensym("customeditmenu"));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(edit, nullptr);
    struct row {
        t_atom_long menu;
        t_atom_long index; // 1-based position in the menu
        t_jmenu *shown;    // where the change shows, or null
        const char *text;
    };
    // Separators count as positions, so Export is 9 in File and Cut is 4 in Edit. The box has six
    // menus, which puts 7 past the end and 0 before the first.
    const row rows[] = {
        {1, 1, file, "New"},      {1, 9, file, "Export"}, {2, 4, edit, "Cut"},
        {2, 9, edit, "Tidy"},     {3, 2, nullptr, ""},    {4, 1, nullptr, ""},
        {7, 1, nullptr, ""},      {0, 1, nullptr, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.menu) + " " + std::to_string(r.index));
        // Copies of both menus before the change, so a row that should reach no menu can be
        // checked against every item.
        const std::vector<shown_item> before_file = shown(file), before_edit = shown(edit);
        x->send(0, "checkitem", {L(r.menu), L(r.index), L(1)});
        x->send(0, "enableitem", {L(r.menu), L(r.index), L(0)});
        if (r.shown) {
            EXPECT_TRUE(item(r.shown, r.text).ticked);
            EXPECT_FALSE(item(r.shown, r.text).enabled);
            // Puts the item back for the rows that follow. Tidy starts out disabled and ends
            // enabled here, which no later row depends on.
            x->send(0, "checkitem", {L(r.menu), L(r.index), L(0)});
            x->send(0, "enableitem", {L(r.menu), L(r.index), L(1)});
            EXPECT_FALSE(item(r.shown, r.text).ticked);
            EXPECT_TRUE(item(r.shown, r.text).enabled);
        } else {
            for (auto [menu, before] : {std::pair{file, before_file}, std::pair{edit, before_edit}})
                for (size_t i = 0; i < before.size(); ++i) {
                    EXPECT_EQ(shown(menu)[i].ticked, before[i].ticked) << before[i].text;
                    EXPECT_EQ(shown(menu)[i].enabled, before[i].enabled) << before[i].text;
                }
        }
    }
    x->send(0, "int", {L(0)});
}

TEST_F(menubar_menus, two_boxes_share_the_standard_bar_and_freeing_restores)
{
    auto a = described();
    auto b = described("5");
    a->send(0, "int", {L(1)});
    b->send(0, "int", {L(1)});
    // The box installed last holds the binding.
    EXPECT_EQ(gensym("closetarget")->s_thing, b->get());
    a->send(0, "int", {L(0)});
    EXPECT_EQ(jm_mainmenu(), standard) << "either restore brings the standard bar back";
    EXPECT_EQ(gensym("closetarget")->s_thing, nullptr);
    // The bar is already the standard one, so this second restore must change nothing.
    b->send(0, "int", {L(0)});
    EXPECT_EQ(jm_mainmenu(), standard);

    // From another thread the install waits for the main thread.
    std::thread([&a] { a->send(0, "int", {L(1)}); }).join();
    // The thread has been joined, so its message was handled, yet the bar is unchanged until the
    // queues are served on this thread.
    EXPECT_EQ(jm_mainmenu(), standard);
    serve_queues();
    ASSERT_NE(jm_mainmenu(), standard);
    // Freed while installed, without an int 0 first, so the restore has to come from freeing the
    // box.
    a.reset();
    EXPECT_EQ(jm_mainmenu(), standard);
    EXPECT_EQ(gensym("closetarget")->s_thing, nullptr);
}

// The editor's answer, as the user typed it.
std::string g_edited;
std::string g_shown;
// Takes the place of the text editor. It records the title and text it was given, then returns -1
// for a cancelled edit when no answer is set, or 0 with the answer copied into a newly allocated
// block that has room for the closing zero.
long fake_edit(t_object *, const char *title, const char *text, char **edited)
{
    g_shown = std::string(title) + ": " + text;
    if (g_edited.empty())
        return -1;
    *edited = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(g_edited.size() + 1)));
    std::memcpy(*edited, g_edited.c_str(), g_edited.size() + 1);
    return 0;
}

TEST_F(menubar_menus, the_edited_script_replaces_the_description)
{
    const menubar_layer *shipped = menubar_getlayer();
    // Starts from the shipped layer and replaces one function, so everything else works as usual.
    // The copy is local, which is why the shipped layer is set again before the test ends.
    menubar_layer edited = *shipped;
    edited.edit_text = fake_edit;
    menubar_setlayer(&edited);
    auto x = described();
    x->send(0, "int", {L(1)});

    g_edited.clear();
    object_method(x->get(), gensym("dblclick"));
    // The script lists the description one message to a line. "closeitem" appears in it although
    // the box was not sent one.
    EXPECT_EQ(g_shown, "menubar script: #X about About Mine;\n#X closeitem;\n#X file 1 Export/E;\n"
                       "#X edit 2 (Tidy;\n#X menutitle 5 Tools;\n#X item 5 3 (Quit/Q;\n#X item 5 4 Run;\n#X end;\n");
    EXPECT_EQ(texts(bar_menu(2)), (lines{"Quit", "Run"})) << "cancelled: unchanged";

    // Reading the edited script must leave "#X" bound to whatever it was bound to before.
    void *outer = gensym("#X")->s_thing;
    g_edited = "#X about Other;\n#X menutitle 6 Extra;\n#X item 6 1 One;\n#X end;\n";
    object_method(x->get(), gensym("dblclick"));
    EXPECT_EQ(gensym("#X")->s_thing, outer);
    EXPECT_EQ(jm_model_menunames(jm_mainmenu()), (lines{"File", "Edit", "Extra", "Window", "Help"}))
        << "installed again with the new menus";
    // Export is gone because the edited script has no "file" line: the old description is
    // replaced, not added to.
    EXPECT_EQ(texts(jmenu_lookup(gensym("customfilemenu"))),
              (lines{"New", "Open...", "-", "Close", "Save", "Save As...", "-", "Back to Zov"}));
    box_object::take();
    choose(item(bar_menu(2), "One").id);
    // Own menus report at the outlet of their number, counted from 0, so menu 6 uses out5 where
    // menu 5 used out4.
    EXPECT_EQ(box_object::take(), (lines{"out5 int i1"}));
    x->send(0, "int", {L(0)});
    menubar_setlayer(shipped);
}

}
