// The stand-alone console window in the editor's flags: made once, its
// viewer filling the view, closing turning the start-up preference off.
#include "tests/ui/console/viewer/console_window_fixture.h"
#include "tests/graphics/draw/golden_compare.h"

#include "app/interfaces/interfaces.h"
#include "app/object/zov_object.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "app/prefs/preferences.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/record/jpatcher.h"
#include "support/interface_colours.h"
#include "support/message_loop_wait.h"
#include "support/x_errors.h"
#include "ui/console/viewer/console_settings.h"
#include "ui/console/viewer/event_viewer_component.h"
#include "ui/console/viewer/zovviewerbox.h"
#include "ui/console/viewer/zovwindow_event_viewer_model.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/console/zovwindow.h"
#include "ui/patcherview/patcherview.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/clipboard.h"
#include "zov/sysmem.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the stand-alone console from the outside: the controller opens it, text is posted to the
// console instance, the queue is served, and the viewer box found in the window's patcher is asked
// what it shows. The classes are set up once for the suite, so the tests share one application
// object with its preferences, one console instance and its rows, and the controller's single
// window. A test that opens the window therefore frees its patcher at the end, and settings that
// would disturb a later test are put back.
class console_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::console_window_classes(ZOV_TARGET_EDITOR_NODB, true); }
    static void serve() { zov_test::console_window_serve(); }
    static t_object *app() { return static_cast<t_object *>(gensym("zov")->s_thing); }
    // Looks the viewer up by its box name in the given patcher, so it works only while that
    // patcher is alive.
    static t_object *viewer(t_object *patcher)
    {
        return static_cast<t_object *>(object_method(patcher, gensym("getnamedbox"), gensym("thezovviewer")));
    }
    // Reads a four-number attribute, used below as left, top, width, height. The array starts at
    // zero, so numbers the attribute doesn't fill come back as 0.
    static std::vector<double> rect(t_object *o, const char *name)
    {
        double r[4] = {};
        object_attr_getdouble_array(o, gensym(name), 4, r);
        return {r[0], r[1], r[2], r[3]};
    }
};

TEST_F(console_window_test, the_stand_alone_console_sets_the_defaults_and_quitting_keeps_it_at_start_up)
{
    zovwindowcontroller_showstandalone();
    t_object *patcher = zovwindowcontroller_getstandalonepatcher();
    ASSERT_NE(patcher, nullptr);
    t_object *c = zovwindowcontroller_getstandalone();
    // The starting value depends on the stored settings, so the test compares against it instead
    // of assuming one. The command is a toggle: sent twice, it flips the setting and then restores
    // it for the other tests.
    const char before = console_settings_get().showtimestamps;
    object_handlecommand(c, gensym("showtimestamps"), 0, nullptr, nullptr);
    EXPECT_EQ(console_settings_get().showtimestamps, before ? 0 : 1);
    object_handlecommand(c, gensym("showtimestamps"), 0, nullptr, nullptr);
    EXPECT_EQ(console_settings_get().showtimestamps, before);
    // With quitting set, freeing the window leaves zovatstartup at 1, so the console would come
    // back at the next start. Freed without it, as in the open-and-close test, the same preference
    // drops to 0.
    object_attr_setchar(app(), gensym("quitting"), 1);
    object_free(patcher);
    // Put back at once, or every later close in this process would count as part of quitting.
    object_attr_setchar(app(), gensym("quitting"), 0);
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
    EXPECT_EQ(object_attr_getlong(app(), gensym("zovatstartup")), 1);
}

TEST_F(console_window_test, preferences_on_the_application_keep_the_console_settings)
{
    // Another test can leave this at 1, and then the zovwindow_mayshow call below could open the
    // window.
    object_attr_setlong(app(), gensym("zovatstartup"), 0);
    zovwindow_mayshow(); // defines them; the console was not open at the last quit
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
    // Pairs of a value that is too small and one that is accepted: a queue size of 9999 reads back
    // as 10000 while 12000 stays, 100 becomes 128 while 256 stays, and a font size of 0 becomes 12
    // while 14 stays. The order matters, because the last value for each key is what remains in
    // force after the loop.
    const struct {
        const char *key;
        t_atom_long value;
        long (*read)();
        long expected;
    } cases[] = {
        {"zovwindow_queuesize", 9999, [] { return console_settings_get().queuesize; }, 10000},
        {"zovwindow_queuesize", 12000, [] { return console_settings_get().queuesize; }, 12000},
        {"zovwindow_dequeuesize", 100, [] { return console_settings_get().dequeuesize; }, 128},
        {"zovwindow_dequeuesize", 256, [] { return console_settings_get().dequeuesize; }, 256},
        {"zovwindow_fontsize", 0, [] { return static_cast<long>(console_settings_get().fontsize); }, 12},
        {"zovwindow_fontsize", 14, [] { return static_cast<long>(console_settings_get().fontsize); }, 14},
    };
    for (const auto &c : cases) {
        object_attr_setlong(app(), gensym(c.key), c.value);
        EXPECT_EQ(c.read(), c.expected) << c.key << " " << c.value;
    }
    // The console instance itself must have taken the 12000 left by the loop, not just the
    // settings record.
    EXPECT_EQ(zovwindow_queuesize(zovwindow_instance()), 12000);
    // Only the width is out of range here: 40 is raised to 100, while 20, 30 and 500 are kept.
    object_attr_setparse(app(), gensym("zovwindow_rect"), "20 30 40 500");
    EXPECT_EQ(std::vector<double>(console_settings_get().rect, console_settings_get().rect + 4),
              (std::vector<double>{20, 30, 100, 500}));
    // A usable rectangle has to be in place before the window opens below.
    object_attr_setparse(app(), gensym("zovwindow_rect"), "730 100 575 480");
    // A font preference reaches an open console's rows.
    zovwindowcontroller_showstandalone();
    t_object *patcher = zovwindowcontroller_getstandalonepatcher();
    ASSERT_NE(patcher, nullptr);
    // Both preferences change while the window is open, and the font is read without serving the
    // queue in between, so the change has to reach the viewer's model directly.
    object_attr_setsym(app(), gensym("zovwindow_fontname"), gensym("Courier"));
    object_attr_setlong(app(), gensym("zovwindow_fontsize"), 16);
    const juce::Font font = zovviewerbox_model(viewer(patcher))->getFont();
    EXPECT_EQ(font.getTypefaceName(), "Courier");
    EXPECT_FLOAT_EQ(font.getHeightInPoints(), 16.0f);
    object_attr_setsym(app(), gensym("zovwindow_fontname"), gensym("Arial"));
    object_free(patcher);
    object_attr_setlong(app(), gensym("zovwindow_fontsize"), 12);
    // The settings outlive this test, so the sizes changed above go back to the values the small
    // inputs gave.
    object_attr_setlong(app(), gensym("zovwindow_queuesize"), 10000);
    object_attr_setlong(app(), gensym("zovwindow_dequeuesize"), 128);
}

TEST_F(console_window_test, copy_cut_and_clear_act_on_the_selected_rows_in_display_order)
{
    zovwindowcontroller_showstandalone();
    t_object *patcher = zovwindowcontroller_getstandalonepatcher();
    ASSERT_NE(patcher, nullptr);
    t_object *c = zovwindowcontroller_getstandalone();
    // The instance keeps rows posted by earlier tests; without clearing, the row numbers used
    // below would point at other texts.
    zovwindow_clear(zovwindow_instance());
    for (const char *text : {"one", "two", "three", "four"})
        zovwindow_poststring(zovwindow_instance(), nullptr, 0, 7, text);
    // Posted rows reach the list through the queue, so nothing can be selected before it has run.
    serve();
    EventViewerComponent *list = zovviewerbox_component(viewer(patcher));
    ASSERT_NE(list, nullptr);
    // Replaces the selection with exactly the given rows. The third argument of selectRowInternal
    // is false so that each call adds to the selection instead of dropping the rows before it.
    const auto select = [&](std::initializer_list<int> rows) {
        list->getList().deselectAllRows();
        for (int r : rows)
            list->getList().selectRowInternal(r, true, false, false);
    };
    // Builds the string from the reported length, without relying on a terminator, and copies it
    // before the handle is freed.
    const auto clipboard = [] {
        t_handle h = sysmem_newhandle(0);
        long length = 0;
        systemclip_gettext(&length, h);
        std::string text(*h, static_cast<size_t>(length));
        sysmem_freehandle(h);
        return text;
    };
    const auto shown = [&] {
        std::vector<std::string> out;
        for (const Postrow *r : zovviewerbox_model(viewer(patcher))->shownRows())
            out.push_back(r->text);
        return out;
    };
    EXPECT_EQ(object_commandenabled(c, gensym("copy")), 0);
    // Selected in reverse on purpose: the clipboard must still read "one" before "three",
    // following the rows and not the order of selection.
    select({2, 0});
    EXPECT_EQ(object_commandenabled(c, gensym("copy")), 1);
    t_atom rv{};
    object_handlecommand(c, gensym("copy"), 0, nullptr, &rv);
    EXPECT_EQ(clipboard(), "one\nthree\n");
    EXPECT_EQ(atom_getlong(&rv), 1);
    // Row 1 is "two". Cutting it moves the rows below up by one, so "four" is row 2 for the next
    // selection.
    select({1});
    object_handlecommand(c, gensym("cut"), 0, nullptr, nullptr);
    serve();
    EXPECT_EQ(clipboard(), "two\n");
    EXPECT_EQ(shown(), (std::vector<std::string>{"one", "three", "four"}));
    select({2});
    object_handlecommand(c, gensym("clr"), 0, nullptr, nullptr);
    serve();
    // Clearing removes "four" without touching the clipboard, which still holds the text from the
    // cut.
    EXPECT_EQ(clipboard(), "two\n");
    EXPECT_EQ(shown(), (std::vector<std::string>{"one", "three"}));
    object_free(patcher);
}

TEST_F(console_window_test, opens_once_fills_its_view_and_turns_off_at_close)
{
    ASSERT_NE(app(), nullptr);
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
    zovwindowcontroller_showstandalone();
    t_object *patcher = zovwindowcontroller_getstandalonepatcher();
    ASSERT_NE(patcher, nullptr);
    EXPECT_STREQ(object_attr_getsym(patcher, gensym("title"))->s_name, "Zov Console");
    EXPECT_EQ(object_attr_getlong(app(), gensym("zovatstartup")), 1);
    // A second request must find the window already there and keep the same patcher.
    zovwindowcontroller_showstandalone();
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), patcher);

    t_object *controller = zovwindowcontroller_getstandalone();
    t_object *view = object_attr_getobj(controller, gensym("patcherview"));
    ASSERT_NE(view, nullptr);
    serve();
    const std::vector<double> r = rect(view, "rect");
    // The viewer fills the view above the command line, which lies along the bottom.
    t_object *repl = static_cast<t_object *>(object_method(patcher, gensym("getnamedbox"), gensym("zovwindowrepler")));
    // Stays 0 when there is no command line, and the viewer is then expected to take the whole
    // height of the view.
    double h = 0;
    if (repl)
        object_method(repl, gensym("getheight"), &h);
    EXPECT_EQ(rect(viewer(patcher), "patching_rect"), (std::vector<double>{0, 0, r[2], r[3] - h}));
    if (repl) {
        EXPECT_GT(h, 30);
        EXPECT_EQ(rect(repl, "patching_rect"), (std::vector<double>{0, r[3] - h - 1, r[2], h + 1}));
    }

    zovwindow_poststring(zovwindow_instance(), nullptr, 0, 7, "hello from the console window");
    zovwindow_poststring(zovwindow_instance(), nullptr, 1, 7, "an error row");
    serve();
    EventViewerComponent *list = zovviewerbox_component(viewer(patcher));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isShowing());
    // The picture is written out for looking at; nothing here compares it.
    const juce::Image shown = list->createComponentSnapshot(list->getLocalBounds(), true, 1.0f);
    zov_test::write_png(shown, zov_test::golden_output_folder() / "console_window.png");

    object_free(patcher);
    EXPECT_EQ(zovwindowcontroller_getstandalonepatcher(), nullptr);
    EXPECT_EQ(object_attr_getlong(app(), gensym("zovatstartup")), 0);
}

// The viewer box hears the keyboard focus enter and leave its list: the
// selected rows are drawn at full alpha while it has the focus, at half
// alpha otherwise.
TEST_F(console_window_test, selected_rows_are_drawn_at_full_alpha_only_while_the_list_has_the_focus)
{
    zovwindowcontroller_showstandalone();
    t_object *patcher = zovwindowcontroller_getstandalonepatcher();
    ASSERT_NE(patcher, nullptr);
    zovwindow_poststring(zovwindow_instance(), nullptr, 0, 7, "a row to select");
    serve();
    t_object *box = viewer(patcher);
    EventViewerComponent *list = zovviewerbox_component(box);
    ASSERT_NE(list, nullptr);
    list->getList().selectRowInternal(0, true, true, false);
    // A default colour is fully transparent, so if the model left it alone the result would be 0,
    // matching neither 128 nor 255.
    auto alpha = [&] {
        juce::Colour c;
        zovviewerbox_model(box)->getSelectedBackgroundRowColor(0, c);
        return c.getAlpha();
    };
    auto focused = [&] { return object_attr_getlong(box, gensym("focused")); };
    // Another window takes the focus, then the list, then the other window again.
    juce::TextEditor elsewhere;
    elsewhere.setBounds(500, 40, 120, 24);
    elsewhere.addToDesktop(0);
    elsewhere.setVisible(true);
    // Raises the editor's own window first and then gives the editor the keyboard. Focus changes
    // arrive as messages, so it pumps for up to five seconds until the editor has the focus and
    // the box has also noticed its loss.
    auto focus_elsewhere = [&] {
        elsewhere.getPeer()->grabFocus();
        elsewhere.grabKeyboardFocus();
        return zov_test::pump_until([&] { return elsewhere.hasKeyboardFocus(false) && focused() == 0; }, 5000);
    };
    // Starts from a known unfocused state, since opening the window may or may not have given the
    // list the focus.
    ASSERT_TRUE(focus_elsewhere());
    EXPECT_EQ(alpha(), 128);
    list->getPeer()->grabFocus();
    list->getList().grabKeyboardFocus();
    ASSERT_TRUE(zov_test::pump_until([&] { return focused() == 1; }, 5000));
    EXPECT_EQ(alpha(), 255);
    ASSERT_TRUE(focus_elsewhere());
    EXPECT_EQ(alpha(), 128);
    elsewhere.removeFromDesktop();
    object_free(patcher);
}

// The Window menu's Console reaches the controller through the program's core table.
TEST_F(console_window_test, the_core_tables_console_slot_shows_it)
{
    zovcore_set_interface(zovapp_zovcore_interface_table());
    zovcore_zovwindowcontroller_showstandalone();
    t_object *patcher = zovwindowcontroller_getstandalonepatcher();
    // Taken out before the assertion, which returns from the test on failure and would otherwise
    // leave the table installed for later tests.
    zovcore_set_interface(nullptr);
    ASSERT_NE(patcher, nullptr);
    object_free(patcher);
}

// A drawer's console in a build with neither flag 0x01 nor 0x20 keeps the
// title's case; its view has no window of its own.
TEST_F(console_window_test, a_drawer_console_of_an_editor_has_its_title_in_lower_case)
{
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom a;
    // The view is made on the patcher passed as its only argument.
    atom_setobj(&a, patcher);
    auto *host = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    ASSERT_NE(host, nullptr);
    auto *view = reinterpret_cast<t_patcherview *>(zovwindowcontroller_drawer(host));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->holder, nullptr);
    EXPECT_STREQ(object_attr_getsym(view->patcher, gensym("toolbarid"))->s_name, "sidebarzovwindow");
    EXPECT_STREQ(object_attr_getsym(view->patcher, gensym("title"))->s_name, "zov console");
    // The drawer has a patcher of its own and doesn't borrow or register as the stand-alone one.
    EXPECT_NE(view->patcher, zovwindowcontroller_getstandalonepatcher());
    // The drawer's patcher goes first and the queue is served while its host still exists; then
    // the host is freed, and last the patcher it was made on.
    object_free(view->patcher);
    serve();
    object_free(host);
    object_free(patcher);
    serve();
}

}
