// The off-screen browser proxy over the real engine under the test display:
// its owner sizes the page and receives its frames; clicks, keys and the
// wheel reach the page, which answers by changing its colour; freeing the
// proxy while the page still paints leaves the owner alone.
#include "web/proxy/zovcefbrowser.h"

#include "core/object/messages/dispatch.h"
#include "support/http_test_server.h"
#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"
#include "support/temp_home.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "web/zov_cef_client.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace zov_test;

// The size the owner answers with. The pointer position and the smallest frame that counts are
// worked out from it.
constexpr int k_width = 200;
constexpr int k_height = 150;

// An owner as another object would be: it sizes the view and keeps what
// the middle of the last frame shows.
struct page_owner {
    // Stands first, so that a pointer to the owner is also a pointer to its object header. Nothing
    // here sets the other fields after object_alloc, so the counts rely on starting at zero.
    t_object ob;
    long paints;
    long calls_after_free;
    // Set by a test once the proxy is freed; it says nothing about the owner itself. The owner
    // stays alive until TearDown, so a late call is counted instead of touching freed memory.
    bool freed;
    uint32_t middle; // ARGB
    long width, height;
};

// Each handler calls this first, so a paint that is then ignored still counts as a call after the
// free.
void count_call(page_owner *o)
{
    if (o->freed)
        ++o->calls_after_free;
}

void owner_viewrect(page_owner *o, t_zovcefbrowser *, double *r)
{
    count_call(o);
    // Only the width and height are filled in; the position is left as it arrived.
    r[2] = k_width;
    r[3] = k_height;
}

void owner_paint(page_owner *o, t_zovcefbrowser *, long popup, long, double *, const void *pixels, long w, long h)
{
    count_call(o);
    // Popups and frames smaller than 100 by 75 are left out, so the fields below describe the last
    // frame of the view itself.
    if (popup || w < k_width / 2 || h < k_height / 2)
        return;
    ++o->paints;
    o->width = w;
    o->height = h;
    // Rows follow each other without padding. For a frame of 200 by 150 the index is 75 * 200 +
    // 100 = 15100. The value is copied, and the pixel pointer is not kept after the call.
    o->middle = static_cast<const uint32_t *>(pixels)[(h / 2) * w + w / 2];
}

long owner_cursor(page_owner *o, t_zovcefbrowser *, void *)
{
    count_call(o);
    return 1;
}

t_class *owner_class()
{
    // The static makes the class register once, however many owners the tests create.
    static t_class *c = [] {
        t_class *made = class_new("proxyengineowner", nullptr, nullptr, sizeof(page_owner), nullptr, 0);
        // The proxy finds these methods by name, so the strings must match the messages it sends,
        // and each function must take the arguments that message carries.
        class_addmethod(made, fn_cast<method>(owner_viewrect), "getviewrect", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_paint), "onpaint", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_cursor), "oncursorchange", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

struct rgb {
    int r, g, b;
};

rgb colour_of(uint32_t argb)
{
    // The alpha byte is dropped: 0xff0080ff gives 0, 128, 255.
    return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff), static_cast<int>(argb & 0xff)};
}

bool near(rgb a, rgb b)
{
    // Lets each channel be off by 2, for small differences in how colours are painted. The colours
    // the tests tell apart lie further from each other; the closest greens, 30 and 20, differ by
    // 10.
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

std::string text_of(rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The page shows what it was sent as its background colour.
std::string page(const std::string &script)
{
    // The starting blue is the sign that a page has loaded. None of the scripts paints that
    // colour, so it cannot be mistaken for an answer to input.
    return "<html><head><style>html,body{margin:0;height:100%;overflow:hidden;background:rgb(0,128,255)}</style>"
           "</head><body><script>function paint(r, g, b) { document.body.style.background = `rgb(${r},${g},${b})`; }"
           "document.oncontextmenu = e => e.preventDefault();"
           + script + "</script></body></html>";
}

temp_home *s_home = nullptr;

class ZovCefBrowserEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        // The home's data folders hide the system's GSettings schemas, which
        // the engine's processes read.
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        kernel_init();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        // Registers the proxy's class, which make_proxy then asks for by name.
        zovcefbrowser_initclass();
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    static void TearDownTestSuite()
    {
        zov_cef_shutdown();
        // Every web and network process of the engine ends with it.
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        juce::MessageManager::deleteInstance();
        remove_web_cache_lock();
        delete s_home;
    }

    void SetUp() override
    {
        // The buttons pressed, in order, each pressed set its own colour.
        server.set("/clicks", {200, page("let pressed = '';"
                                         "const colours = {'0': [255,0,0], '02': [0,255,0], '2': [255,255,0], '1': [255,0,255]};"
                                         "document.onmousedown = e => { pressed += e.button;"
                                         " paint(...(colours[pressed] || [128,128,128])); };"),
                               {{"Content-Type", "text/html"}}});
        // Each key has a colour of its own and anything unexpected turns the page grey, so a wrong
        // modifier shows up in the failure text as 128,128,128.
        server.set("/keys", {200, page("document.onkeydown = e => {"
                                       " if (e.key === '0' && !e.ctrlKey) paint(0,255,0);"
                                       " else if (e.key === 'a' && e.ctrlKey && !e.metaKey) paint(255,0,0);"
                                       " else paint(128,128,128); };"
                                       "document.onkeyup = e => { if (e.key === '0') paint(255,255,0); };"),
                             {{"Content-Type", "text/html"}}});
        // Red for upward, and the size of the step as green.
        server.set("/wheel", {200, page("document.onwheel = e => paint(e.deltaY < 0 ? 255 : 0,"
                                        " Math.min(255, Math.round(Math.abs(e.deltaY))), 0);"),
                              {{"Content-Type", "text/html"}}});
        // The colour follows the clock and each step asks for the next, so this page keeps
        // painting until it is closed.
        server.set("/busy", {200, page("function step(t) { paint(0, Math.floor(t) % 256, 0); requestAnimationFrame(step); }"
                                       "requestAnimationFrame(step);"),
                             {{"Content-Type", "text/html"}}});
        owner = make_owner();
    }
    void TearDown() override
    {
        // The order matters: the proxy goes first, then its browser is waited for, and only then
        // are the owners freed, since they are what the proxy calls. Tests that free the proxy
        // themselves set x to null.
        if (x)
            object_free(x);
        EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
        for (page_owner *o : owners)
            object_free(o);
    }

    page_owner *make_owner()
    {
        auto *o = static_cast<page_owner *>(object_alloc(owner_class()));
        // Every owner is listed here, including a second one made in the middle of a test, so
        // TearDown frees them all.
        owners.push_back(o);
        return o;
    }
    t_zovcefbrowser *make_proxy(page_owner *o)
    {
        return static_cast<t_zovcefbrowser *>(object_new(gensym("nobox"), gensym("zovcefbrowser"), o));
    }

    // Loads the page and waits for its first colour.
    ::testing::AssertionResult load(const std::string &path)
    {
        // Replaces x without freeing what it held. A test that loads more than once has to free
        // the previous proxy first, as TearDown only knows the last one.
        x = make_proxy(owner);
        zovcefbrowser_loadurl(x, gensym(server.url(path).c_str()));
        return shows({0, 128, 255});
    }
    ::testing::AssertionResult shows(rgb expected)
    {
        // The check on paints matters because middle holds no painted colour before the first
        // frame, and an old one after a test has set the count back to 0.
        if (pump_until([&] { return owner->paints > 0 && near(colour_of(owner->middle), expected); }, 60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << owner->paints << " paints, the middle shows "
                                             << text_of(colour_of(owner->middle)) << ", not " << text_of(expected);
    }

    http_test_server server;
    page_owner *owner = nullptr;
    std::vector<page_owner *> owners;
    t_zovcefbrowser *x = nullptr;
};

// The point 100,75, which is also the pixel owner_paint reads.
const t_pt k_middle = {k_width / 2.0, k_height / 2.0};

TEST_F(ZovCefBrowserEngineTest, the_owner_sizes_the_page_and_receives_its_frames)
{
    ASSERT_TRUE(load("/clicks"));
    EXPECT_EQ(owner->width, k_width);
    EXPECT_EQ(owner->height, k_height);
}

TEST_F(ZovCefBrowserEngineTest, clicks_reach_the_page_one_per_button_left_before_right)
{
    // The page adds each pressed button to a string. 0x30 holds left and right: sent in that order
    // they give '02' and green, while the other order would give '20', which has no colour and
    // turns the page grey.
    const struct {
        long modifiers;
        rgb colour;
    } cases[] = {
        {0x10, {255, 0, 0}},
        {0x30, {0, 255, 0}},
        {0x20, {255, 255, 0}},
        {0x40, {255, 0, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.modifiers);
        ASSERT_TRUE(load("/clicks"));
        zovcefbrowser_mousemove(x, nullptr, k_middle, 0);
        zovcefbrowser_mousedown(x, nullptr, k_middle, c.modifiers);
        EXPECT_TRUE(shows(c.colour));
        zovcefbrowser_mouseup(x, nullptr, k_middle, c.modifiers);
        // Each case needs a fresh page, because the string of pressed buttons would carry over to
        // the next one.
        object_free(x);
        x = nullptr;
        ASSERT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
        // The colour left from this case no longer counts until the next proxy has painted.
        owner->paints = 0;
    }
}

TEST_F(ZovCefBrowserEngineTest, keys_reach_the_page_as_their_characters_with_command_as_ctrl)
{
    ASSERT_TRUE(load("/keys"));
    zovcefbrowser_focusgained(x);
    zovcefbrowser_key(x, nullptr, '0', 0, '0');
    // Each colour is waited for before the next key is sent, since a later one would paint over
    // it.
    ASSERT_TRUE(shows({0, 255, 0}));
    zovcefbrowser_keyup(x, nullptr, '0', 0, '0');
    ASSERT_TRUE(shows({255, 255, 0}));
    // 0x01 is the command modifier. The page turns red only if it sees Ctrl and not the meta key;
    // passed on as meta, it would give grey.
    zovcefbrowser_key(x, nullptr, 'a', 0x01, 'a');
    EXPECT_TRUE(shows({255, 0, 0}));
}

TEST_F(ZovCefBrowserEngineTest, the_wheel_scrolls_the_page_ten_pixels_an_increment_upward_for_positive)
{
    ASSERT_TRUE(load("/wheel"));
    zovcefbrowser_mousemove(x, nullptr, k_middle, 0);
    // 3 increments make 30 pixels. Upward is a negative deltaY in the page, so it paints red 255
    // and green 30.
    zovcefbrowser_mousewheel(x, nullptr, k_middle, 0, 0, 3);
    ASSERT_TRUE(shows({255, 30, 0}));
    // -2.5 is cut to -2 and gives 20 pixels downward: no red, and green 20.
    zovcefbrowser_mousewheel(x, nullptr, k_middle, 0, 0, -2.5);
    EXPECT_TRUE(shows({0, 20, 0}));
}

TEST_F(ZovCefBrowserEngineTest, nothing_reaches_the_owner_after_the_proxy_is_freed_while_the_page_paints)
{
    // Does not go through load(), which waits for the starting blue: this page's script paints
    // over it at once.
    x = make_proxy(owner);
    zovcefbrowser_loadurl(x, gensym(server.url("/busy").c_str()));
    // Several frames show that painting is under way and not just the first display of the page.
    ASSERT_TRUE(pump_until([&] { return owner->paints >= 3; }, 60000)) << owner->paints;
    // Input and a load still on their way when the proxy goes.
    zovcefbrowser_mousemove(x, nullptr, k_middle, 0);
    zovcefbrowser_resized(x);
    zovcefbrowser_loadurl(x, gensym(server.url("/clicks").c_str()));
    object_free(x);
    x = nullptr;
    // Set after object_free has returned, so only calls that come later are counted.
    owner->freed = true;
    ASSERT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
    // A while longer: a later proxy's page, loaded after everything above.
    page_owner *later = make_owner();
    // Kept in x so that TearDown frees this second proxy.
    x = make_proxy(later);
    zovcefbrowser_loadurl(x, gensym(server.url("/clicks").c_str()));
    ASSERT_TRUE(pump_until([&] { return later->paints > 0; }, 60000));
    EXPECT_EQ(owner->calls_after_free, 0);
    // The one browser is the later proxy's; the first proxy's has gone and its last load has made
    // no new one.
    EXPECT_EQ(zov_cef_browsercount(), 1);
}

TEST_F(ZovCefBrowserEngineTest, a_load_asked_for_just_before_the_proxy_is_freed_makes_no_browser)
{
    // Held in a local and not in x, because it is freed here and TearDown must not free it again.
    t_zovcefbrowser *gone = make_proxy(owner);
    zovcefbrowser_loadurl(gone, gensym(server.url("/clicks").c_str()));
    object_free(gone);
    owner->freed = true;
    // Loads run in the order asked: when the later proxy's page shows, the
    // freed one's load has had its turn.
    page_owner *later = make_owner();
    x = make_proxy(later);
    zovcefbrowser_loadurl(x, gensym(server.url("/clicks").c_str()));
    ASSERT_TRUE(pump_until([&] { return later->paints > 0; }, 60000));
    // A browser made for the freed proxy would bring the count to 2.
    EXPECT_EQ(zov_cef_browsercount(), 1);
    EXPECT_EQ(owner->calls_after_free, 0);
}

}
