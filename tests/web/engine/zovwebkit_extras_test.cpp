// The engine's tooltips, link status, console lines, page menu, keys and
// drags over the real engine under a display of its own: a browser made
// straight through the engine's calls, its events recorded.
#include "support/http_test_server.h"
#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"
#include "support/temp_home.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "web/cef_library.h"
#include "web/zov_cef_startup.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
// Xlib names that clash with the toolkit's.
#undef KeyPress

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Collects what the engine's callbacks report, as text lines in the order they came. keep_tooltip
// and consume_keys work the other way: they are the answers the callbacks return, so a test can
// change them between two inputs. title holds the latest title only, since each report replaces
// the one before.
struct recorder {
    std::vector<std::string> events;
    int keep_tooltip = 1;
    int consume_keys = 0;
    bool created = false;
    bool closed = false;
    std::string title;
};

recorder &rec(void *user)
{
    return *static_cast<recorder *>(user);
}

// The callbacks are lambdas without captures, as a table of plain function pointers needs, so
// their only way to the recorder is the user pointer. The recorder must therefore outlive the
// browser; TearDown waits for the closed report for that reason.
cef_browser_events recording_events(recorder &r)
{
    // Value-initialised, so a callback not assigned below stays null.
    cef_browser_events e{};
    e.user = &r;
    e.created = [](void *u, int) { rec(u).created = true; };
    e.closed = [](void *u, int) { rec(u).closed = true; };
    e.title = [](void *u, int, const char *t) { rec(u).title = t; };
    e.tooltip = [](void *u, int, const char *t) {
        rec(u).events.push_back(std::string("tooltip [") + t + "]");
        return rec(u).keep_tooltip;
    };
    e.status = [](void *u, int, const char *t) { rec(u).events.push_back(std::string("status [") + t + "]"); };
    e.console = [](void *u, int, int level, const char *message, const char *source, int) {
        // The source address is cut down to whether it contains "/page", which keeps the server's
        // address out of the expected lines. A warning from the page reads "console 3 careful from
        // page".
        rec(u).events.push_back("console " + std::to_string(level) + " " + message
                                + (std::string(source).find("/page") != std::string::npos ? " from page" : ""));
        return 1;
    };
    e.context_menu = [](void *u, int) { rec(u).events.push_back("menu"); };
    e.pre_key = [](void *u, int, const cef_key_event *k) {
        // The 16-bit character is narrowed to one byte, which is enough for the plain letters
        // these tests send.
        rec(u).events.push_back("pre " + std::to_string(k->type) + " " + std::string(1, char(k->character)));
        return rec(u).consume_keys;
    };
    e.key = [](void *u, int, const cef_key_event *k) {
        // Type 1 is the press that key() sends and type 2 the release. Only presses are recorded
        // here, so one "left x" stands for one key given back.
        if (k->type == 1)
            rec(u).events.push_back("left " + std::string(1, char(k->character)));
        return 0;
    };
    e.drag_enter = [](void *u, int, const char *const *files, int count) {
        std::string text = "drag";
        // With a count of 0 the array is not read and the line would be the bare word "drag".
        for (int i = 0; i < count; ++i)
            text += std::string(" ") + files[i];
        rec(u).events.push_back(text);
    };
    return e;
}

// The mapped windows at the top of the display: a menu the engine opened
// would be one more.
int viewable_top_windows()
{
    Display *display = XOpenDisplay(nullptr);
    // Callers assert that the count is not negative. Otherwise two failed counts of -1 would
    // compare equal and a test would pass without having looked.
    if (!display)
        return -1;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int viewable = 0;
    // Only direct children of the root are listed. The root and parent results are not used, but
    // the call needs somewhere to put them.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            // A window that exists but is not mapped does not count.
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
                ++viewable;
        }
        // Xlib allocates the list of children and leaves it to the caller to free.
        XFree(children);
    }
    XCloseDisplay(display);
    return viewable;
}

temp_home *s_home = nullptr;

// The engine starts once for the whole suite, while each test gets a server, a recorder and a
// browser of its own. Tests may therefore search the whole list of events without meeting those of
// another test.
class EngineExtrasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        // Has to be set before the engine starts, because its processes inherit the environment
        // they are started with.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        kernel_init();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    static void TearDownTestSuite()
    {
        zov_cef_shutdown();
        // The engine's processes end some time after the shutdown call, so this waits for them
        // before the home folder is deleted below.
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        juce::MessageManager::deleteInstance();
        remove_web_cache_lock();
        delete s_home;
    }

    void SetUp() override
    {
        engine = cef_library_open();
        ASSERT_TRUE(engine && engine->create_browser && engine->drag_enter);
        // The coordinates used by the tests come from this layout. 'Hello tip' covers x 0 to 100
        // and y 0 to 60, 'Other tip' x 110 to 190 and y 0 to 60, and the link x 0 to 100 and y 80
        // to 120. The point 150,140 lies on none of them.
        server.set("/page",
                   {200,
                    "<html><head><title>ready</title><style>html,body{margin:0;height:100%}"
                    "div{position:absolute;left:0;top:0;width:100px;height:60px}"
                    "a{position:absolute;left:0;top:80px;width:100px;height:40px;display:block}</style></head>"
                    "<body><div title='Hello tip'></div>"
                    "<span title='Other tip' style='position:absolute;left:110px;top:0;width:80px;height:60px'></span><a href='/next'>link</a><script>"
                    "document.onkeydown = e => { document.title = 'kd:' + e.key; if (e.key == 'p') e.preventDefault(); };"
                    "console.log('one'); console.warn('careful'); console.error('broken');"
                    "</script></body></html>",
                    {{"Content-Type", "text/html"}}});
        // Both the table and the recorder it points to are members, so they stay in place for as
        // long as the browser may call back.
        events = recording_events(r);
        const std::string url = server.url("/page");
        const cef_browser_create info{url.c_str(), 200, 150, 0, 0xffffffff, 0, 30, 0};
        browser = engine->create_browser(&info, &events);
        ASSERT_NE(browser, 0);
        // The title stands in the head, before the script, so the console lines may still be on
        // their way when this wait ends. Tests wait for them.
        ASSERT_TRUE(pump_until([&] { return r.created && r.title == "ready"; }, 60000)) << r.title;
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, and then there may be no browser
        // to close.
        if (browser) {
            engine->close_browser(browser);
            EXPECT_TRUE(pump_until([&] { return r.closed; }, 60000));
        }
    }

    bool has(const std::string &event) const
    {
        // Compares whole lines and looks through everything recorded since the browser was made,
        // not just what followed the last input.
        return std::find(r.events.begin(), r.events.end(), event) != r.events.end();
    }
    ::testing::AssertionResult wait_for(const std::string &event)
    {
        if (pump_until([&] { return has(event); }, 60000))
            return ::testing::AssertionSuccess();
        // On a timeout the failure lists every recorded line, so a slightly different text can be
        // told from a missing event.
        std::string seen;
        for (const std::string &e : r.events)
            seen += "\n  " + e;
        return ::testing::AssertionFailure() << "no \"" << event << "\" among:" << seen;
    }
    void key(char c)
    {
        // The press and the release are sent one after the other with no wait between them. For
        // 'x' the last two fields both hold 120.
        const cef_key_event down{1, 0, 0, static_cast<uint16_t>(c), static_cast<uint16_t>(c)};
        const cef_key_event up{2, 0, 0, static_cast<uint16_t>(c), static_cast<uint16_t>(c)};
        engine->send_key(browser, &down);
        engine->send_key(browser, &up);
    }

    const cef_library_calls *engine = nullptr;
    http_test_server server;
    recorder r;
    cef_browser_events events{};
    int browser = 0;
};

TEST_F(EngineExtrasTest, the_pages_console_lines_arrive_with_their_levels)
{
    // The page's log, warn and error calls arrive as levels 2, 3 and 4.
    EXPECT_TRUE(wait_for("console 2 one from page"));
    EXPECT_TRUE(wait_for("console 3 careful from page"));
    EXPECT_TRUE(wait_for("console 4 broken from page"));
}

TEST_F(EngineExtrasTest, a_title_under_the_pointer_is_the_tooltip_and_a_link_the_status)
{
    engine->send_mouse_move(browser, 50, 30, 0, 0);
    EXPECT_TRUE(wait_for("tooltip [Hello tip]"));
    // 50,100 is inside the link, which has no title: the status takes its address and the tooltip
    // is cleared with an empty text.
    engine->send_mouse_move(browser, 50, 100, 0, 0);
    EXPECT_TRUE(wait_for("status [" + server.url("/next") + "]"));
    EXPECT_TRUE(wait_for("tooltip []"));
    engine->send_mouse_move(browser, 150, 140, 0, 0);
    EXPECT_TRUE(wait_for("status []"));
}

TEST_F(EngineExtrasTest, a_tooltip_moving_between_titled_elements_is_reported_and_never_shown)
{
    // Other windows may already be on the display, so the test compares with a count taken first
    // instead of expecting a fixed number.
    const int before = viewable_top_windows();
    ASSERT_GE(before, 0);
    engine->send_mouse_move(browser, 150, 30, 0, 0);
    ASSERT_TRUE(wait_for("tooltip [Other tip]"));
    engine->send_mouse_move(browser, 50, 30, 0, 0);
    EXPECT_TRUE(wait_for("tooltip [Hello tip]"));
    // The engine's own tooltip window never opens over an off-screen view.
    EXPECT_EQ(viewable_top_windows(), before);
}

TEST_F(EngineExtrasTest, a_right_click_asks_for_the_menu_and_opens_none)
{
    const int before = viewable_top_windows();
    ASSERT_GE(before, 0);
    engine->send_mouse_move(browser, 150, 140, 0, 0);
    // The press, then the release, at a point over none of the page's elements.
    engine->send_mouse_click(browser, 150, 140, 64, 2, 0, 1);
    engine->send_mouse_click(browser, 150, 140, 0, 2, 1, 1);
    ASSERT_TRUE(wait_for("menu"));
    // A menu would be mapped by the time the engine has reported the next
    // hover, which takes the page's process and the toolkit's loop a round.
    engine->send_mouse_move(browser, 50, 30, 0, 0);
    ASSERT_TRUE(wait_for("tooltip [Hello tip]"));
    EXPECT_EQ(viewable_top_windows(), before);
}

TEST_F(EngineExtrasTest, keys_are_offered_before_the_page_and_again_when_it_leaves_them)
{
    // Focus comes first, so that the page is the one to receive the keys.
    engine->set_focus(browser, 1);
    key('x');
    EXPECT_TRUE(pump_until([&] { return r.title == "kd:x"; }, 60000)) << r.title;
    // No wait is needed: the offer comes before the page sees the key, and the page has already
    // answered with its title.
    EXPECT_TRUE(has("pre 1 x"));
    EXPECT_TRUE(wait_for("left x"));
    // A key the page takes is not given back.
    key('p');
    // Serves as a marker. Once "left y" has arrived, a "left p" from the earlier key would have
    // arrived too, so its absence means something.
    key('y');
    EXPECT_TRUE(wait_for("left y"));
    EXPECT_EQ(r.title, "kd:y");
    EXPECT_FALSE(has("left p"));
    // A key taken before the page never reaches it.
    r.consume_keys = 1;
    // Setting the answer back straight afterwards works because the offer is made while send_key
    // runs, so both the press and the release of z are taken before key() returns.
    key('z');
    r.consume_keys = 0;
    key('w');
    EXPECT_TRUE(wait_for("left w"));
    EXPECT_TRUE(has("pre 1 z"));
    EXPECT_FALSE(has("left z"));
    EXPECT_EQ(r.title, "kd:w");
}

TEST_F(EngineExtrasTest, files_dragged_onto_a_view_are_reported_by_name)
{
    const char *files[] = {"/tmp/one.txt", "/tmp/two/"};
    engine->drag_enter(browser, files, 2);
    // Checked without a wait: the report is made during the drag_enter call itself.
    EXPECT_TRUE(has("drag /tmp/one.txt /tmp/two/"));
    engine->drag_enter(browser, files, 0);
    // Counts the lines that begin with "drag". The call with no files adds none, so the first one
    // stays alone.
    EXPECT_EQ(std::count_if(r.events.begin(), r.events.end(), [](const std::string &e) { return e.rfind("drag", 0) == 0; }),
              1);
}

}
