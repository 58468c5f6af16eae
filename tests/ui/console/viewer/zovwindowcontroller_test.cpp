// The console controller without a window: its settings, its commands on
// the global console's rows and the text it saves.
#include "tests/ui/console/viewer/console_fixture.h"

#include "graphics/colortools/clickscreen.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/console_capture.h"
#include "ui/toolbar/svgcolor.h"
#include "support/path_helpers.h"
#include "ui/console/viewer/console_settings.h"
#include "ui/console/viewer/zovviewerbox.h"
#include "ui/console/viewer/zovwindow_event_viewer_model.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/console/repler.h"
#include "ui/console/repler_shortcuts.h"
#include "ui/inspector/gui/fontpanel.h"

#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpopupmenu.h"
#include "zov/class.h"
#include "zov/class_commands.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using zov_test::console_test;
using strings = std::vector<std::string>;

// The row menu as the box builds it: its items, and the item chosen.
struct menu_record {
    // Id and text of each item, in the order in which the box adds them.
    std::vector<std::pair<int, std::string>> items;
    // Counts the popups, so 0 means that no menu was opened.
    int shown = 0;
    // The id the popup answers with; 0 is no item's id, so nothing is chosen.
    int choose = 0;
};
// Global because the menu functions at the end of the file are plain C functions with no other way
// to reach a test.
menu_record g_menu;

// A window's root view whose current tab shows `patcher`; it notes the
// tinges it is asked for and faded.
struct tinge_view {
    // Must stay the first member, since the object functions treat a pointer to the view as a
    // pointer to a t_object.
    t_object ob;
    // Read by others through the "patcher" attribute; the tests change it by plain assignment.
    t_object *patcher;
    tinge_view *tab;
    // The test's own list, shared by the root and its tab so that calls to either keep their
    // order. It has to be set before anything is tinged.
    strings *heard;
    // Number of tinges so far, which is also the last handle given out.
    long handles;
};

void *tinge_view_currenttab(tinge_view *x)
{
    return x->tab;
}

// Counts up before answering, so the first handle is 1 and never null. The class name is noted
// instead of the address, which lets a test compare plain text.
void *tinge_view_tinge(tinge_view *x, t_object *obj, char *, long, long, long hilite)
{
    x->heard->push_back("tinge " + std::string(object_classname(obj)->s_name) + " " + std::to_string(hilite));
    return reinterpret_cast<void *>(++x->handles);
}

// Writes the handle as a number, so "fade 1 -1" tells which tinge was ended.
void tinge_view_fade(tinge_view *x, void *handle, long how)
{
    x->heard->push_back("fade " + std::to_string(reinterpret_cast<long>(handle)) + " " + std::to_string(how));
}

// The static local registers the class on the first call, and later calls return the same one.
t_class *tinge_view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("console_tinge_view", nullptr, nullptr, sizeof(tinge_view), nullptr, 0);
        class_addmethod(k, fn_cast<method>(tinge_view_currenttab), "currenttabpatcherview", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(tinge_view_tinge), "tinge", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(tinge_view_fade), "fadetinge", ATOM_PRIVATE, 0);
        // Bound to the field by its offset, so a value assigned to the field is what the attribute
        // gives.
        class_addattr(k, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, offsetof(tinge_view, patcher)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// A file that cannot be opened reads as an empty string, so a caller who must tell missing from
// empty has to check for the file first.
std::string read_file(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(console_settings, sizes_below_their_least_are_refused_and_kept)
{
    // The order of the cases matters. 9999 is refused and must leave the 10000 that was there, and
    // the last accepted value for each size puts 10000 and 128 back for the tests that follow.
    const struct {
        long (*set)(long);
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // pointer.
        long (*get)();
        long value;
        long answer;
        long kept;
    } cases[] = {
        {console_settings_setqueuesize, [] { return console_settings_get().queuesize; }, 9999, -1, 10000},
        {console_settings_setqueuesize, [] { return console_settings_get().queuesize; }, 20000, 0, 20000},
        {console_settings_setqueuesize, [] { return console_settings_get().queuesize; }, 10000, 0, 10000},
        {console_settings_setdequeuesize, [] { return console_settings_get().dequeuesize; }, 127, -1, 128},
        {console_settings_setdequeuesize, [] { return console_settings_get().dequeuesize; }, 500, 0, 500},
        {console_settings_setdequeuesize, [] { return console_settings_get().dequeuesize; }, 128, 0, 128},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.set(c.value), c.answer) << c.value;
        EXPECT_EQ(c.get(), c.kept) << c.value;
    }
}

TEST(console_settings, the_window_rectangle_is_at_least_100_square)
{
    // Unlike the sizes above, a small rectangle is raised and not refused: 50 by 99 becomes 100 by
    // 100. The position is left as given, even when negative.
    const struct {
        double in[4];
        double out[4];
    } cases[] = {
        {{10, 20, 50, 99}, {10, 20, 100, 100}},
        {{-5, 0, 575, 480}, {-5, 0, 575, 480}},
    };
    for (const auto &c : cases) {
        console_settings_setrect(c.in);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(console_settings_get().rect[i], c.out[i]) << i;
    }
    // The settings belong to the whole process, so the rectangle is left at a known value for
    // later tests.
    const double standard[4] = {730, 100, 575, 480};
    console_settings_setrect(standard);
}

// Builds a controller for each test on the global console, not on the fixture's own. The tests act
// on it through commands and messages, then read the viewer's model, the global rows or a saved
// file. The controller's patcher owns both the controller and its boxes.
class controller_test : public console_test {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one in the base class, so the base's has to be called by
        // name.
        console_test::SetUpTestSuite();
        // The boxes search rows are made of.
        uiboxes_initclasses();
        clickscreen_initclass();
        svgcolor_initclass();
    }
    void SetUp() override
    {
        console_test::SetUp();
        global = zovwindow_instance();
        ASSERT_NE(global, nullptr);
        // The global console outlives a test, so rows left by an earlier one have to go before
        // counting starts.
        zovwindow_clear(global);
        c = zovwindowcontroller_new(1);
        ASSERT_NE(c, nullptr);
        patcher_of = object_attr_getobj(c, gensym("patcher"));
        ASSERT_NE(patcher_of, nullptr);
        box = object_findbyname(patcher_of, "thezovviewer");
        ASSERT_NE(box, nullptr);
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("zov_console_save_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // Done before the clear, so that no viewer is still showing the rows when they go.
        object_free(patcher_of); // frees the controller
        zovwindow_clear(global);
        std::filesystem::remove_all(folder);
        console_test::TearDown();
    }
    // Gives null when the patcher has no box of that name, which is how the tests see whether the
    // command line is there.
    static t_object *object_findbyname(t_object *patcher, const char *varname)
    {
        return static_cast<t_object *>(object_method(patcher, gensym("getnamedbox"), gensym(varname)));
    }
    // Serves the queue before returning, so the row can be read straight after the call.
    void post_global(t_object *from, long kind, const char *text)
    {
        zovwindow_poststring(global, from, kind, 7, text);
        serve();
    }
    // Does not refresh the model, unlike the model tests: the controller and the viewer must have
    // brought the rows up to date themselves.
    strings shown() { return texts(zovviewerbox_model(box)->shownRows()); }
    void command(const char *name) { object_handlecommand(c, gensym(name), 0, nullptr, nullptr); }
    // The answer must be 0 even when nothing is written. "(none)" marks a missing file, which
    // read_file() alone would report as an empty one.
    std::string saved(const char *name)
    {
        const long answer = reinterpret_cast<long>(object_method(
            c, gensym("saveto"), gensym(name), reinterpret_cast<void *>(zov_test::folder_id(folder.string()))));
        EXPECT_EQ(answer, 0);
        return std::filesystem::exists(folder / name) ? read_file(folder / name) : "(none)";
    }

    zovwindow *global = nullptr;
    t_object *c = nullptr;
    t_object *patcher_of = nullptr;
    t_object *box = nullptr;
    std::filesystem::path folder;
};

TEST_F(controller_test, its_viewer_follows_the_global_console)
{
    post_global(poster("metro"), 0, "tick");
    post_global(nullptr, 1, "trouble");
    EXPECT_EQ(shown(), (strings{"tick", "trouble"}));
    // No serve() follows, since a clear on the main thread takes effect within the call.
    command("zovclearall");
    EXPECT_TRUE(shown().empty());
}

TEST_F(controller_test, clear_all_clears_at_once_on_the_main_thread_and_later_from_another)
{
    post_global(poster("metro"), 0, "tick");
    std::thread other([] { zovwindowcontroller_clearall(); });
    // Joined before the count is read, so the request has certainly been made and the row still
    // there shows that it was put off, not that the thread was late.
    other.join();
    EXPECT_EQ(zovwindow_rowcount(global), 1) << "another thread never touches the rows";
    // Runs the waiting clear on this thread.
    serve();
    EXPECT_EQ(zovwindow_rowcount(global), 0);
    EXPECT_TRUE(shown().empty());

    post_global(poster("metro"), 0, "tock");
    ASSERT_EQ(zovwindow_rowcount(global), 1);
    // The same call on the main thread needs no serve(): the count is 0 on the next line.
    zovwindowcontroller_clearall();
    EXPECT_EQ(zovwindow_rowcount(global), 0);
}

TEST_F(controller_test, errors_only_shows_errors_when_on_and_everything_when_off)
{
    post_global(nullptr, 0, "post");
    post_global(nullptr, 1, "error");
    post_global(nullptr, 2, "warning");
    // The command is a switch that works through the model's kind filter: on sets it to 1, and
    // sending it again shows all kinds.
    command("showonlyerrors");
    EXPECT_EQ(zovviewerbox_model(box)->getKindFilter(), 1);
    EXPECT_EQ(shown(), (strings{"error"}));
    EXPECT_EQ(object_commandenabled(c, gensym("showonlyerrors")), 1);
    command("showonlyerrors");
    EXPECT_EQ(shown(), (strings{"post", "error", "warning"}));
}

TEST_F(controller_test, saves_the_shown_rows_as_lines_of_text)
{
    t_object *m = poster("metro");
    post_global(m, 0, "tick");
    post_global(m, 1, "broken");
    post_global(nullptr, 0, "nameless");
    // Each row is its object's name, a colon and the text. A row without an object has no prefix
    // at all, not even the colon.
    EXPECT_EQ(saved("all.txt"), "metro: tick\nmetro: broken\nnameless\n");
    command("showonlyerrors");
    // The filter counts here too: what is hidden in the list is left out of the file.
    EXPECT_EQ(saved("errors.txt"), "metro: broken\n");
}

TEST_F(controller_test, an_empty_console_writes_nothing_even_over_an_old_file)
{
    EXPECT_EQ(saved("empty.txt"), "(none)");
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the save is tried.
    std::ofstream(folder / "old.txt") << "kept";
    EXPECT_EQ(saved("old.txt"), "kept");
}

TEST_F(controller_test, filtering_by_an_object_leaves_it_alone_in_the_list)
{
    t_object *a = poster("metro"), *b = poster("metro");
    post_global(a, 0, "from a");
    post_global(b, 0, "from b");
    // 3 is the number the row menu uses for "Filter By This Object".
    zovwindowcontroller_filter_helper(c, 3, b);
    EXPECT_EQ(shown(), (strings{"from b"}));
    // Replaces the filter on b. Had it been added, both rows would show, because listed objects
    // are alternatives.
    zovwindowcontroller_filter_helper(c, 3, a);
    EXPECT_EQ(shown(), (strings{"from a"}));
    ASSERT_EQ(zovwindowcontroller_searchrows(c).size(), 1u);
    // The filter lives in its search row, so deleting that row brings both posts back.
    object_method(c, gensym("deletesearchrow"), zovwindowcontroller_searchrows(c).front());
    EXPECT_EQ(shown(), (strings{"from a", "from b"}));
}

TEST_F(controller_test, a_sidebar_keeps_the_process_defaults)
{
    // Read first because the default may be either value; the checks compare with it instead of a
    // fixed 0 or 1.
    const char before = console_settings_get().showtimestamps;
    command("showtimestamps");
    EXPECT_EQ(object_attr_getlong(c, gensym("showtimestamps")), before ? 0 : 1);
    EXPECT_TRUE(zovviewerbox_model(box)->getShowTimes() != (before != 0));
    // The command changed this controller and its viewer, but must not reach the settings shared
    // by the process.
    EXPECT_EQ(console_settings_get().showtimestamps, before);
}

TEST_F(controller_test, the_row_under_the_mouse_tinges_its_object_in_the_current_tab_only)
{
    strings heard;
    t_object *shown_patcher = patcher(), *other = patcher();
    auto *tab = static_cast<tinge_view *>(object_alloc(tinge_view_class()));
    auto *root = static_cast<tinge_view *>(object_alloc(tinge_view_class()));
    tab->patcher = shown_patcher;
    tab->heard = root->heard = &heard;
    // The patcher to compare with is found through the root's current tab, so the root's own
    // patcher is left alone.
    root->tab = tab;
    t_object *here = poster("metro", shown_patcher), *away = poster("counter", other);
    const auto hover = [&](t_object *obj) { object_method(box, gensym("tinge"), obj); };
    hover(here); // no root view yet: nothing
    EXPECT_TRUE(heard.empty());
    object_attr_setobj(c, gensym("rootpatcherview"), &root->ob);
    hover(here);
    hover(here); // the same object again: nothing new
    hover(away); // outside the tab's patcher: only the fade
    hover(here);
    hover(nullptr);
    // The first hover gets handle 1 and its repeat adds nothing. Moving to "counter" ends handle 1
    // without a new tinge, since that object sits in the other patcher. Coming back gets handle 2,
    // which the null object ends.
    EXPECT_EQ(heard, (strings{"tinge metro 1", "fade 1 -1", "tinge metro 1", "fade 2 -1"}));
    // Cleared before the views are freed, so the controller keeps no pointer to freed memory.
    object_attr_setobj(c, gensym("rootpatcherview"), nullptr);
    object_free(root);
    object_free(tab);
}

TEST_F(controller_test, the_row_menu_acts_on_the_rows_object_as_shown)
{
    t_object *a = poster("metro"), *b = poster("counter");
    post_global(a, 0, "a post");
    post_global(a, 1, "a error");
    post_global(b, 1, "b error");
    post_global(nullptr, 1, "no object");
    command("showonlyerrors");
    ASSERT_EQ(shown(), (strings{"a error", "b error", "no object"}));
    // The row number counts shown rows: under errors only, row 0 is "a error" and not the first
    // post. The two numbers after the row are a position, passed as pointers.
    const auto menu = [&](int row, int choose) {
        // Starts a fresh record, so the items and the count belong to this menu alone.
        g_menu = {};
        g_menu.choose = choose;
        object_method(box, gensym("contextmenu"), zovviewerbox_model(box)->shownRow(row), reinterpret_cast<void *>(10),
                      reinterpret_cast<void *>(20));
    };
    // Without an object and without a selection there is no menu.
    menu(2, 0);
    EXPECT_EQ(g_menu.shown, 0);
    menu(0, 0);
    EXPECT_EQ(g_menu.shown, 1);
    // Choices go by id and not by place: there is no 2, so the last of the four entries is 5.
    EXPECT_EQ(g_menu.items, (std::vector<std::pair<int, std::string>>{{1, "Show This Object"},
                                                                       {3, "Filter By This Object"},
                                                                       {4, "Copy All Output By This Object"},
                                                                       {5, "Delete All Output By This Object"}}));
    // Deleting takes the object's shown rows; its hidden post stays.
    menu(0, 5);
    serve();
    std::vector<std::string> all;
    // Reads the console itself, because the viewer still hides "a post" and could not show that it
    // survived.
    for (long i = 0; i < zovwindow_rowcount(global); ++i)
        all.push_back(zovwindow_row(global, i)->text);
    EXPECT_EQ(all, (strings{"a post", "b error", "no object"}));
    // With a's error gone, row 0 is now "b error", so the filter is set to the counter object.
    menu(0, 3);
    EXPECT_EQ(shown(), (strings{"b error"}));
}

TEST_F(controller_test, the_command_line_runs_lines_and_keeps_its_buttons_while_hidden)
{
    // showrepl is a switch: sent while the command line is already there, it would remove it.
    if (!object_findbyname(patcher_of, "zovwindowrepler"))
        command("showrepl");
    t_object *repl = object_findbyname(patcher_of, "zovwindowrepler");
    ASSERT_NE(repl, nullptr);

    // Starts capturing only now, so anything posted while the command line was opened is not
    // counted.
    zov_test::console_capture posts;
    object_method(jbox_get_textfield(repl), gensym("settext"), "_ help");
    // 13 is the carriage return. The key filter takes pointers to the three values, so they have
    // to be variables.
    long code = 0, modifiers = 0, character = 13;
    object_method(repl, gensym("keyfilter"), nullptr, &code, &modifiers, &character);
    // The line itself is posted first, then the answer to it.
    EXPECT_EQ(posts.texts(), (strings{"_ help", "commands are: add <button> or del <button>"}));
    char *line = nullptr;
    object_method(jbox_get_textfield(repl), gensym("gettextptr"), &line, nullptr);
    EXPECT_STREQ(line, "") << "the line is cleared after running";

    object_method(jbox_get_textfield(repl), gensym("settext"), "foo 1");
    // With this modifier the same key adds a button named after the line's first word, as the
    // checks after reopening show.
    modifiers = 0x02;
    object_method(repl, gensym("keyfilter"), nullptr, &code, &modifiers, &character);
    command("showrepl");
    EXPECT_EQ(object_findbyname(patcher_of, "zovwindowrepler"), nullptr);
    command("showrepl");
    // Looked up again because hiding took the old box out of the patcher; the earlier pointer must
    // not be used any more.
    repl = object_findbyname(patcher_of, "zovwindowrepler");
    ASSERT_NE(repl, nullptr);
    const repler_shortcuts *s = repler_getshortcuts(repl);
    ASSERT_NE(s, nullptr);
    // Checked before it is used as an index, since a negative value would reach outside the list.
    ASSERT_GE(s->highlighted, 0);
    EXPECT_EQ(s->list[static_cast<size_t>(s->highlighted)].name, "foo");
    object_method(jbox_get_textfield(repl), gensym("gettextptr"), &line, nullptr);
    // The field is filled with the button's name and a space; the 1 typed after it is not kept.
    EXPECT_STREQ(line, "foo ");
}

// The command line works for the patcher of the root view's front tab, and
// for the console's patcher once it is in a drawer.
TEST_F(controller_test, the_command_line_follows_the_front_tabs_patcher)
{
    if (!object_findbyname(patcher_of, "zovwindowrepler"))
        command("showrepl");
    t_object *repl = object_findbyname(patcher_of, "zovwindowrepler");
    ASSERT_NE(repl, nullptr);
    auto *root = static_cast<tinge_view *>(object_alloc(tinge_view_class()));
    auto *tab = static_cast<tinge_view *>(object_alloc(tinge_view_class()));
    // Set before any notification, because the controller acts only on tab changes sent by its
    // root view.
    object_attr_setobj(c, gensym("rootpatcherview"), &root->ob);
    const auto controllee = [&] { return object_attr_getobj(repl, gensym("controllee")); };
    t_object *first = patcher(), *second = patcher();
    // Two patchers in turn, so the second round shows that the target moves and is not just set
    // once.
    for (t_object *shown : {first, second}) {
        tab->patcher = shown;
        object_method(c, gensym("notify"), _sym_nobox, gensym("activetabviewchanged"), &root->ob, &tab->ob);
        EXPECT_EQ(controllee(), shown);
    }
    // A tab change from another view is not this console's.
    tab->patcher = first;
    // The sender is now the tab itself. Its patcher is first, so a wrongly accepted message would
    // change the answer from second.
    object_method(c, gensym("notify"), _sym_nobox, gensym("activetabviewchanged"), &tab->ob, &tab->ob);
    EXPECT_EQ(controllee(), second);
    // Into a drawer: the command line takes the active patcher again.
    object_attr_setobj(repl, gensym("controllee"), nullptr);
    // The target was emptied just before, so second can only come from this message. It is not
    // first, although first is passed along.
    object_method(c, gensym("notify"), _sym_nobox, gensym("indrawer"), nullptr, first);
    EXPECT_EQ(controllee(), second);
    object_attr_setobj(c, gensym("rootpatcherview"), nullptr);
    object_free(tab);
    object_free(root);
}

TEST_F(controller_test, the_font_window_sets_the_viewer_and_command_line_font)
{
    if (!object_findbyname(patcher_of, "zovwindowrepler"))
        command("showrepl");
    t_object *repl = object_findbyname(patcher_of, "zovwindowrepler");
    ASSERT_NE(repl, nullptr);
    // Two steps that belong together: this stores the choice for the controller, and the message
    // after it makes the controller apply it.
    fontpanel_clientwindow_setfontinfo(c, gensym("DejaVu Sans"), 0, 15);
    object_method(c, gensym("fontinfochanged"));
    EXPECT_EQ(jbox_get_fontname(box), gensym("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(box), 15);
    EXPECT_EQ(object_attr_getsym(repl, gensym("fontname")), gensym("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(object_attr_getfloat(repl, gensym("fontsize")), 15);

    // A blank name keeps the font; the size alone follows.
    fontpanel_clientwindow_setfontinfo(c, gensym(""), 0, 11);
    object_method(c, gensym("fontinfochanged"));
    EXPECT_EQ(jbox_get_fontname(box), gensym("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(box), 11);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(repl, gensym("fontsize")), 11);
}

// The command line's own font change (its inspector, a message to it)
// becomes the console's: the viewer follows, and the command line keeps it.
TEST_F(controller_test, a_font_set_on_the_command_line_becomes_the_consoles)
{
    if (!object_findbyname(patcher_of, "zovwindowrepler"))
        command("showrepl");
    t_object *repl = object_findbyname(patcher_of, "zovwindowrepler");
    ASSERT_NE(repl, nullptr);
    // Nothing is sent to the controller here: setting the attribute must be enough for the viewer
    // to follow.
    object_attr_setsym(repl, gensym("fontname"), gensym("DejaVu Sans Mono"));
    EXPECT_EQ(jbox_get_fontname(box), gensym("DejaVu Sans Mono"));
    object_attr_setfloat(repl, gensym("fontsize"), 17);
    EXPECT_DOUBLE_EQ(jbox_get_fontsize(box), 17);
    // Read again at the end, because a change passed on to the viewer must not come back and alter
    // the command line.
    EXPECT_EQ(object_attr_getsym(repl, gensym("fontname")), gensym("DejaVu Sans Mono"));
    EXPECT_DOUBLE_EQ(object_attr_getfloat(repl, gensym("fontsize")), 17);
}

// Only this patcher: the root view's front tab's patcher filters the rows, a
// tab change moves the filter, and switching it off shows every row again.
TEST_F(controller_test, only_this_patcher_follows_the_front_tab)
{
    t_object *first = patcher(), *second = patcher();
    post_global(poster("metro", first), 0, "from first");
    post_global(poster("metro", second), 0, "from second");
    auto *root = static_cast<tinge_view *>(object_alloc(tinge_view_class()));
    auto *tab = static_cast<tinge_view *>(object_alloc(tinge_view_class()));
    root->tab = tab;
    tab->patcher = first;
    object_attr_setobj(c, gensym("rootpatcherview"), &root->ob);
    // Switching on takes the front tab's patcher at once, without waiting for a tab change.
    command("sidebarpatcherzovwindow");
    EXPECT_EQ(shown(), (strings{"from first"}));
    // Assigning the field tells nobody; the notification after it is what moves the filter.
    tab->patcher = second;
    object_method(c, gensym("notify"), _sym_nobox, gensym("activetabviewchanged"), &root->ob, &tab->ob);
    EXPECT_EQ(shown(), (strings{"from second"}));
    command("sidebarpatcherzovwindow");
    EXPECT_EQ(shown(), (strings{"from first", "from second"}));
    // Off, a tab change leaves the list alone.
    tab->patcher = first;
    object_method(c, gensym("notify"), _sym_nobox, gensym("activetabviewchanged"), &root->ob, &tab->ob);
    EXPECT_EQ(shown(), (strings{"from first", "from second"}));
    object_attr_setobj(c, gensym("rootpatcherview"), nullptr);
    object_free(tab);
    object_free(root);
}

TEST_F(controller_test, the_search_text_filters_the_rows)
{
    post_global(nullptr, 0, "tick one");
    post_global(nullptr, 0, "tock");
    post_global(nullptr, 0, "tick two");
    object_method(c, gensym("performsearch"), "tick");
    EXPECT_EQ(shown(), (strings{"tick one", "tick two"}));
    // An empty text lifts the filter and shows all three rows again, in their old order.
    object_method(c, gensym("performsearch"), "");
    EXPECT_EQ(shown(), (strings{"tick one", "tock", "tick two"}));
}

TEST_F(controller_test, now_and_the_window_save_commands)
{
    EXPECT_EQ(object_attr_getlong(c, gensym("now")), 1) << "on at creation";
    command("now");
    EXPECT_EQ(object_attr_getlong(c, gensym("now")), 0);
    command("now");
    EXPECT_EQ(object_attr_getlong(c, gensym("now")), 1);
    // The window's save commands answer 1, a window or not.
    for (const char *name : {"windsave", "windsaveas"}) {
        t_atom rv;
        // Starts at 0, so a 1 afterwards must have been written by the command.
        atom_setlong(&rv, 0);
        object_handlecommand(c, gensym(name), 0, nullptr, &rv);
        EXPECT_EQ(atom_getlong(&rv), 1) << name;
    }
}

TEST_F(controller_test, file_type_answers)
{
    char ext[16] = {};
    EXPECT_EQ(reinterpret_cast<long>(object_method(c, gensym("getdefext"), ext)), 0);
    EXPECT_STREQ(ext, ".txt");
    // Without a buffer the answer is -1 and nothing is written.
    EXPECT_EQ(reinterpret_cast<long>(object_method(c, gensym("getdefext"), nullptr)), -1);
    EXPECT_EQ(reinterpret_cast<long>(object_method(c, gensym("caninspect"))), 1);
    // A search row can be made without naming a neighbour: null still gives a row back.
    EXPECT_NE(object_method(c, gensym("insertsearchrow"), nullptr), nullptr);
}

}

// Defined with C linkage and outside the unnamed namespace, so that the box's own calls end up
// here and fill g_menu instead of a real menu.
extern "C" void jpopupmenu_additem(t_jpopupmenu *, int itemid, const char *text, t_jrgba *, int, int,
                                   struct _jsurface *)
{
    g_menu.items.emplace_back(itemid, text);
}

// Answers at once with the id the test has set, so no test waits for a click.
extern "C" int jpopupmenu_popup_belowrect(t_jpopupmenu *, t_rect, int)
{
    ++g_menu.shown;
    return g_menu.choose;
}
