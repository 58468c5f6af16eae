// The web view's component over the real engine under its own display: what
// the page draws reaches the component's image, follows its size and keeps
// its transparency; clicks, keys and the wheel reach the page; a native view
// paints in its embedded window.
#include "web/view/cef_component.h"

#include "core/object/messages/dispatch.h"
#include "support/http_test_server.h"
#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"
#include "support/temp_home.h"
#include "tests/web/cache_lock.h"
#include "tests/web/child_processes.h"
#include "web/view/cef_component_offscreen.h"
#include "web/zov_cef_quit.h"
#include "web/zov_cef_startup.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names that clash with the toolkit's.
#undef KeyPress

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace zov_test;

// The owner of a web view: its render mode, its native parent, its title.
struct view_owner {
    // Has to stay the first member: object_alloc hands out the object by its start, and the client
    // gets the same pointer as a t_object.
    t_jbox box;
    // Exposed as the attribute rendermode and set before the component is made: 1 in the tests of
    // native views, 2 for a transparent one, untouched elsewhere.
    long rendermode;
    // Not owned. It must be null once the component is gone, since owner_nativewindow calls
    // through it.
    CefComponent *component;
    // Points to the fixture's string and must be set before the client can report a title, as
    // owner_title writes through it without a check.
    std::string *title;
};

// Keeps the latest title alone, so a page that wants to report several events has to collect them
// in one title.
void owner_title(void *x, const char *title) { *static_cast<view_owner *>(x)->title = title; }
// Answers through the pointer it is given, with null while the owner has no component.
void owner_nativewindow(void *x, void **parent)
{
    auto *o = static_cast<view_owner *>(x);
    *parent = o->component ? reinterpret_cast<void *>(o->component->getParentWindowHandle()) : nullptr;
}
// Accepts the load and address messages that these tests have no use for.
void owner_ignore(void *) {}

t_class *owner_class()
{
    // A function-local static, so the class is made and registered once however many owners are
    // allocated.
    static t_class *c = [] {
        t_class *made = class_new("webviewtestowner", nullptr, nullptr, sizeof(view_owner), nullptr, 0);
        class_addmethod(made, fn_cast<method>(owner_title), "ontitlechange", ATOM_PRIVATE, 0);
        class_addmethod(made, fn_cast<method>(owner_nativewindow), "nativewindow", ATOM_PRIVATE, 0);
        for (const char *name : {"onloadstart", "onloadend", "onaddresschange", "onloadingstatechange"})
            class_addmethod(made, fn_cast<method>(owner_ignore), name, ATOM_PRIVATE, 0);
        // Ties the attribute to the struct's field by its offset, so that setting rendermode in a
        // test is what a reader of the attribute sees.
        class_addattr(made, attr_offset_new("rendermode", _sym_long, 0, nullptr, nullptr,
                                            static_cast<long>(offsetof(view_owner, rendermode))));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// The title ready tells a test that the page was parsed. No margin and no scroll bars make a point
// in the page the same point in the view, and the script stands at the end of the body so that
// document.body exists when it runs.
std::string html(const std::string &style, const std::string &body, const std::string &script = "")
{
    return "<html><head><title>ready</title><style>html,body{margin:0;height:100%;overflow:hidden}" + style
           + "</style></head><body>" + body + "<script>" + script + "</script></body></html>";
}

// One home for the whole suite, because the engine is started once and keeps running from test to
// test.
temp_home *s_home = nullptr;

class CefComponentTest : public ::testing::Test {
protected:
    // The order matters: the temporary home and the environment come before anything that may read
    // them, and this thread becomes the message thread before the engine starts, since the tests
    // pump messages on it.
    static void SetUpTestSuite()
    {
        s_home = new temp_home();
        setenv("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas", 1);
        kernel_init();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        ASSERT_EQ(zov_cef_startup(), 0);
    }
    // Works in reverse. The engine's child processes are waited for while the message manager
    // still exists to pump with, and the home goes last, after the processes that may use it have
    // ended.
    static void TearDownTestSuite()
    {
        zov_cef_shutdown();
        EXPECT_TRUE(pump_until([] { return children().empty(); }, 60000)) << children().size();
        juce::MessageManager::deleteInstance();
        remove_web_cache_lock();
        delete s_home;
    }

    void SetUp() override
    {
        server.set("/blue", {200, html("body{background:rgb(0,128,255)}", ""), {{"Content-Type", "text/html"}}});
        // The left half is red and the rest shows nothing: in a view 200 wide, x 50 is red and x
        // 150 is see-through.
        server.set("/half", {200, html("html,body{background:transparent}div{width:50%;height:100%;background:rgb(255,0,0)}",
                                       "<div></div>"),
                             {{"Content-Type", "text/html"}}});
        // Each event is added to the title, so the title is a record of events in order. A press
        // also turns the page red, which gives a sign in the image as well.
        server.set("/input",
                   {200, html("body{background:rgb(0,128,255)}", "",
                              "let seen = [];"
                              "function tell(t) { seen.push(t); document.title = seen.join(' '); }"
                              "document.onmousedown = e => { tell('down' + e.button + '@' + e.clientX + ',' + e.clientY);"
                              "  document.body.style.background = 'rgb(255,0,0)'; };"
                              "document.onmouseup = e => tell('up' + e.button);"
                              "document.onkeydown = e => tell('kd:' + e.key);"
                              "document.onkeyup = e => tell('ku:' + e.key);"
                              "document.onkeypress = e => tell('kp:' + e.key);"
                              "document.onwheel = e => tell('wheel' + Math.sign(e.deltaY));"),
                    {{"Content-Type", "text/html"}}});
        // The list covers x 10 to 130 and y 10 to 40, the link x 0 to 200 and y 60 to 100. The
        // points used by the tests are chosen from these areas and the plain blue between them.
        server.set("/widgets",
                   {200, html("body{background:rgb(0,128,255)}a{position:absolute;left:0;top:60px;width:200px;height:40px;display:block}"
                              "select{position:absolute;left:10px;top:10px;width:120px;height:30px}",
                              "<select onchange=\"document.title = 'chose ' + this.value\"><option value=a>Alpha"
                              "<option value=b>Beta<option value=c>Gamma</select><a href='#'>link</a>"),
                    {{"Content-Type", "text/html"}}});
        // Changes its colour at each animation frame, so the engine has something new to paint for
        // as long as the page is open.
        server.set("/busy", {200, html("", "",
                                       "function step(t) { document.body.style.background = 'rgb(0,' + (Math.floor(t) % 256) + ',0)';"
                                       " requestAnimationFrame(step); } requestAnimationFrame(step);"),
                             {{"Content-Type", "text/html"}}});
        owner = static_cast<view_owner *>(object_alloc(owner_class()));
        // Set before the client is made, because from then on the owner can be sent titles.
        owner->title = &title;
        renderer = new CefJuceImageRenderer();
        client = new ZovCefClient(renderer.get(), reinterpret_cast<t_object *>(owner), false);
    }
    // The component goes first, then the browser is closed and awaited with the client and its
    // delegate still in place. The owner is freed last, as the client was given a pointer to it.
    void TearDown() override
    {
        component.reset();
        owner->component = nullptr;
        client->CloseBrowser();
        EXPECT_TRUE(pump_until([] { return zov_cef_browsercount() == 0; }, 60000));
        client->ClearClientDelegate();
        client = nullptr;
        renderer = nullptr;
        object_free(owner);
    }

    // A component of that size on the desktop.
    void show(int width, int height, bool offscreen = true)
    {
        component = std::make_unique<CefComponent>(client, renderer);
        // The owner must know the component before a page is loaded, as it is asked for the native
        // window through this field.
        owner->component = component.get();
        // The kind of rendering is chosen before the component gets its window.
        component->setRenderOffscreen(offscreen);
        component->setBounds(0, 0, width, height);
        component->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        component->setVisible(true);
    }

    // Before the first frame the image has no size, and the transparent default colour is
    // returned, so a test that waits for an opaque colour keeps waiting.
    juce::Colour image_at(int x, int y) const
    {
        const juce::Image &image = renderer->getImage();
        return x < image.getWidth() && y < image.getHeight() ? image.getPixelAt(x, y) : juce::Colour();
    }
    // Allows a difference of 2 in each channel, alpha included: for the blue (0,128,255), a green
    // of 126 passes and 125 doesn't.
    static bool near(juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2
               && std::abs(a.getBlue() - b.getBlue()) <= 2 && std::abs(a.getAlpha() - b.getAlpha()) <= 2;
    }
    ::testing::AssertionResult image_shows(int x, int y, juce::Colour expected)
    {
        // The engine paints from other processes, so the messages are pumped until the pixel fits
        // or a minute has passed. On a failure the colour found is reported.
        if (pump_until([&] { return near(image_at(x, y), expected); }, 60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at " << x << "," << y << " the image shows "
                                             << image_at(x, y).toDisplayString(true) << ", not "
                                             << expected.toDisplayString(true);
    }
    ::testing::AssertionResult title_is(const std::string &expected)
    {
        // Waits for the whole title, so one event too many fails just as a missing one does.
        if (pump_until([&] { return title == expected; }, 60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "title \"" << title << "\", not \"" << expected << "\"";
    }
    // Null when the component has no off-screen view, which the callers check first.
    CefComponentOffscreen *offscreen() const
    {
        return dynamic_cast<CefComponentOffscreen *>(component->getCefComponent());
    }

    // Declared first and therefore destroyed last, so it still serves while the other members go.
    http_test_server server;
    std::string title;
    view_owner *owner = nullptr;
    CefRefPtr<CefJuceImageRenderer> renderer;
    CefRefPtr<ZovCefClient> client;
    std::unique_ptr<CefComponent> component;
};

// The same numbers as the background of the test pages.
const juce::Colour k_blue(0, 128, 255);
const juce::Colour k_red(255, 0, 0);

TEST_F(CefComponentTest, the_page_is_drawn_at_the_components_size_and_follows_a_resize)
{
    show(200, 150);
    component->loadUrl(server.url("/blue"));
    ASSERT_TRUE(image_shows(100, 75, k_blue));
    // Colour alone could come from a frame of another size; the bounds tie the image to the
    // component's own size.
    EXPECT_EQ(renderer->getImage().getBounds(), juce::Rectangle<int>(0, 0, 200, 150));
    // On screen, the root rectangle is the window's.
    CefRect root;
    ASSERT_TRUE(renderer->GetRootScreenRect(client->GetBrowser(), root));
    // The peer's bounds are the window's place on the screen, which the page needs for placing
    // popups and for screen coordinates.
    const juce::Rectangle<int> window = component->getPeer()->getBounds();
    EXPECT_EQ(root, (CefRect{window.getX(), window.getY(), window.getWidth(), window.getHeight()}));
    // The component draws the image.
    const juce::Image drawn = component->createComponentSnapshot(component->getLocalBounds());
    // The last pixel of a 200 by 150 view, to catch a drawing that is shifted or too small.
    EXPECT_TRUE(near(drawn.getPixelAt(199, 149), k_blue)) << drawn.getPixelAt(199, 149).toDisplayString(true);

    component->setSize(320, 90);
    // The old image is blue as well, so the new size has to be awaited before its pixels mean
    // anything.
    ASSERT_TRUE(pump_until([&] { return renderer->getImage().getBounds() == juce::Rectangle<int>(0, 0, 320, 90); }, 60000))
        << renderer->getImage().getBounds().toString();
    // The whole new frame, not only what the engine called changed.
    EXPECT_TRUE(image_shows(319, 89, k_blue));
    EXPECT_TRUE(image_shows(0, 0, k_blue));
}

// When each frame reached a view that, with late_ms, takes every other
// frame that much later, as a busy machine may.
struct frame_clock : CefJuceImageRendererListener {
    // Zero takes all frames at once; otherwise the second, fourth and further even frames are held
    // up by this many milliseconds.
    double late_ms = 0;
    std::vector<double> at_ms;
    void painted(CefJuceImageRenderer *, const juce::RectangleList<int> &) override
    {
        if (at_ms.size() % 2)
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(late_ms));
        // The time is taken after the sleep, so it marks when the view was done with the frame.
        at_ms.push_back(juce::Time::getMillisecondCounterHiRes());
    }
};

TEST_F(CefComponentTest, a_busy_page_is_painted_at_most_thirty_times_a_second)
{
    // The one view and page serve both rounds, with a new clock for each.
    show(100, 100);
    component->loadUrl(server.url("/busy"));
    // With 15 ms the point of counting shows. Paced from the start of delivery, a frame delivered
    // at 33 would be finished at 48 and the next would come at 66, a gap of 18. Paced from the
    // end, the gap stays at 33 or more.
    for (double late_ms : {0.0, 15.0}) {
        SCOPED_TRACE(late_ms);
        frame_clock clock;
        clock.late_ms = late_ms;
        renderer->addListener(&clock);
        // Twelve frames give eleven gaps to check.
        const bool enough = pump_until([&] { return clock.at_ms.size() >= 12; }, 60000);
        // Removed before the assertion, which may leave the test: the clock is a local, and the
        // renderer must not be left with a pointer to it.
        renderer->removeListener(&clock);
        ASSERT_TRUE(enough) << clock.at_ms.size();
        // A frame period is 33 ms from when the views had the last frame,
        // however late they took it.
        for (size_t i = 1; i < clock.at_ms.size(); ++i)
            EXPECT_GE(clock.at_ms[i] - clock.at_ms[i - 1], 33.0) << i;
    }
}

TEST_F(CefComponentTest, a_transparent_view_keeps_the_pages_transparency)
{
    // Set before show, since the view's transparency is settled when its browser is made.
    owner->rendermode = 2;
    show(200, 100);
    component->loadUrl(server.url("/half"));
    // The red half has to be seen first. Without that wait, a missing frame would pass the alpha
    // check below, because image_at answers with a transparent colour then.
    ASSERT_TRUE(image_shows(50, 50, k_red));
    EXPECT_EQ(image_at(150, 50).getAlpha(), 0) << image_at(150, 50).toDisplayString(true);
}

TEST_F(CefComponentTest, an_opaque_view_fills_a_transparent_page)
{
    show(200, 100);
    component->loadUrl(server.url("/half"));
    ASSERT_TRUE(image_shows(50, 50, k_red));
    // The same page as in the transparent view, but with the default mode the uncovered half is
    // filled with white.
    EXPECT_TRUE(image_shows(150, 50, juce::Colours::white));
}

TEST_F(CefComponentTest, clicks_reach_the_page_at_their_place)
{
    show(200, 150);
    component->loadUrl(server.url("/input"));
    // Both waits are needed: the colour shows that the page is drawn, the title that its text has
    // arrived and holds no events yet.
    ASSERT_TRUE(image_shows(10, 10, k_blue));
    ASSERT_TRUE(title_is("ready"));
    juce::ComponentPeer *peer = component->getPeer();
    // Goes in at the window's peer, as a real event would, so the toolkit's own way of finding the
    // component and its coordinates is part of the test.
    const auto send = [&](juce::Point<float> p, juce::ModifierKeys mods) {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p, mods,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    };
    // The toolkit works out a press and a release from the change in the buttons held: none, left,
    // none. The first event just brings the pointer there.
    send({40, 30}, juce::ModifierKeys());
    send({40, 30}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    send({40, 30}, juce::ModifierKeys());
    // Button 0 is the left one. The component fills the window from its origin, so the point stays
    // 40,30 in the page.
    EXPECT_TRUE(title_is("down0@40,30 up0"));
    // The page's answer is drawn.
    EXPECT_TRUE(image_shows(10, 10, k_red));
}

TEST_F(CefComponentTest, keys_reach_the_page_with_their_release)
{
    show(200, 150);
    component->loadUrl(server.url("/input"));
    ASSERT_TRUE(image_shows(10, 10, k_blue));
    ASSERT_TRUE(title_is("ready"));
    CefComponentOffscreen *view = offscreen();
    ASSERT_NE(view, nullptr);
    // Called directly, so the test doesn't depend on the display giving the window its focus.
    view->focusGained(juce::Component::focusChangedDirectly);
    // True keeps the key from travelling on to other components. This one call leads to both the
    // keydown and the keypress in the page.
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('a', 0, 'a')));
    // No key is held on this display: the release goes at once.
    EXPECT_FALSE(view->keyStateChanged(false));
    // The order counts: down, character, release. A release that was lost would leave the page
    // believing the key is held.
    EXPECT_TRUE(title_is("kd:a kp:a ku:a"));
    // The application's shortcuts stay the application's.
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 'c')));
}

TEST_F(CefComponentTest, the_wheel_scrolls_the_page_in_its_direction)
{
    show(200, 150);
    component->loadUrl(server.url("/input"));
    ASSERT_TRUE(image_shows(10, 10, k_blue));
    ASSERT_TRUE(title_is("ready"));
    // Zeroed first, so that the other fields of the wheel event hold defined values.
    juce::MouseWheelDetails down{};
    // Negative is downwards for the toolkit, positive for the page. The title must therefore end
    // in 1; without the change of sign it would be wheel-1.
    down.deltaY = -50.0f / 256.0f;
    component->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, {50, 50},
                                           juce::Time::currentTimeMillis(), down);
    EXPECT_TRUE(title_is("wheel1"));
}

TEST_F(CefComponentTest, a_link_shows_the_pointing_hand)
{
    show(200, 150);
    component->loadUrl(server.url("/widgets"));
    // This point lies between the list, which ends at y 40, and the link, which starts at y 60, so
    // its blue is covered by neither.
    ASSERT_TRUE(image_shows(190, 50, k_blue));
    CefComponentOffscreen *view = offscreen();
    ASSERT_NE(view, nullptr);
    // At y 80 the pointer is in the middle of the link.
    component->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {100, 80}, juce::ModifierKeys(),
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    // The cursor is decided in the page and arrives later, so it has to be awaited.
    EXPECT_TRUE(pump_until([&] { return view->getMouseCursor() == juce::MouseCursor::PointingHandCursor; }, 60000));
    // Right of the list and above the link, so the ordinary cursor must come back.
    component->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {190, 30}, juce::ModifierKeys(),
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    EXPECT_TRUE(pump_until([&] { return view->getMouseCursor() == juce::MouseCursor::NormalCursor; }, 60000));
}

TEST_F(CefComponentTest, a_select_list_opens_as_a_menu_whose_choice_reaches_the_page)
{
    show(200, 150);
    component->loadUrl(server.url("/widgets"));
    ASSERT_TRUE(image_shows(190, 50, k_blue));
    ASSERT_TRUE(title_is("ready"));
    juce::ComponentPeer *peer = component->getPeer();
    // Moves to the list, presses and releases, then waits for the modal menu that the view opens
    // in place of the engine's own popup.
    const auto open_list = [&] {
        for (juce::ModifierKeys mods : {juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                        juce::ModifierKeys()})
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {40, 25}, mods,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   juce::Time::currentTimeMillis());
        return pump_until([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 60000);
    };
    // Dismissed, the list chooses nothing and opens again. The answer goes
    // to the page after the menu stops being modal, when the menu goes: a
    // click before then finds the list still open there, and closes it.
    ASSERT_TRUE(open_list());
    // A safe pointer turns null when the menu is deleted, which is the moment the comment above
    // asks to wait for.
    juce::Component::SafePointer<juce::Component> menu(juce::Component::getCurrentlyModalComponent());
    // Zero is a menu's result when nothing was chosen.
    menu->exitModalState(0);
    ASSERT_TRUE(pump_until([&] { return menu == nullptr; }, 60000));
    ASSERT_TRUE(open_list());
    // The menu closes with its third item (ids count from 1), as a click on it does.
    juce::Component::getCurrentlyModalComponent()->exitModalState(3);
    // Items count from 1, so 3 is Gamma with the value c. The list started on Alpha, so this is a
    // change and the page's onchange runs.
    EXPECT_TRUE(title_is("chose c"));
}

// The pixel at x, y of an X window, read through a connection of our own.
juce::Colour window_pixel(unsigned long window, int x, int y)
{
    // Reads what is really on the display, since a native view doesn't pass its pixels through the
    // toolkit.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    juce::Colour colour;
    // Xlib's default handler ends the program on an error. The window may not be viewable yet, so
    // for this read errors are swallowed and the caller gets a transparent colour and tries again.
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    if (XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
        // Takes the pixel as eight bits each of red, green and blue from the top: 0x0080FF gives
        // 0, 128 and 255.
        const unsigned long p = XGetPixel(image, 0, 0);
        colour = juce::Colour(static_cast<juce::uint8>((p >> 16) & 0xff), static_cast<juce::uint8>((p >> 8) & 0xff),
                              static_cast<juce::uint8>(p & 0xff));
        XDestroyImage(image);
    }
    // Errors arrive late. Syncing brings them in while the quiet handler is still set; without it
    // they could reach the old one.
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return colour;
}

// The first child window of an X window (0: none), and a window's parent (0:
// gone), through a connection of our own.
unsigned long only_child(unsigned long window)
{
    // Sets no error handler, so the window passed in must exist.
    Display *display = XOpenDisplay(nullptr);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (display && XQueryTree(display, window, &root, &parent, &children, &count) && count > 0)
        found = children[0];
    // The list belongs to the caller of XQueryTree and is null when there are no children.
    if (children)
        XFree(children);
    if (display)
        XCloseDisplay(display);
    return found;
}

unsigned long parent_of(unsigned long window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    // The window asked about may be gone already, which is an ordinary answer here and not a
    // reason to end the program.
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    // On failure the result is 0, which differs from any real host, so a destroyed window counts
    // as having left it.
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        parent = 0;
    if (children)
        XFree(children);
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return parent;
}

TEST_F(CefComponentTest, a_native_view_paints_in_its_embedded_window)
{
    owner->rendermode = 1;
    // Built by hand and not with show, because the URL has to be loaded before the component is on
    // the desktop.
    component = std::make_unique<CefComponent>(client, renderer);
    owner->component = component.get();
    component->setRenderOffscreen(false);
    component->setBounds(0, 0, 200, 150);
    // Not on screen yet: the load waits for the component's peer.
    component->loadUrl(server.url("/blue"));
    // The URL is held back as text: a native browser needs a parent window, and there is none
    // before the peer exists.
    EXPECT_EQ(component->getPendingUrl(), juce::String(server.url("/blue")));
    EXPECT_EQ(component->getCefComponent(), nullptr);
    component->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    component->setVisible(true);
    // The inner view is made once messages run, and by then the pending URL must have been used
    // up.
    ASSERT_TRUE(pump_until([&] { return component->getCefComponent() != nullptr; }, 60000));
    EXPECT_TRUE(component->getPendingUrl().isEmpty());
    const unsigned long host = component->getParentWindowHandle();
    ASSERT_NE(host, 0u);
    // Looks at the host's pixels on the display, as the image isn't used in this mode.
    EXPECT_TRUE(pump_until([&] { return near(window_pixel(host, 100, 75), k_blue); }, 60000))
        << window_pixel(host, 100, 75).toDisplayString(true);
    // The engine paints there itself: the shared image stays empty.
    EXPECT_TRUE(renderer->getImage().isNull());

    // The view goes while its browser stays: the engine's plug loses its host
    // and the browser still works.
    const unsigned long plug = only_child(host);
    ASSERT_NE(plug, 0u);
    // Just the component is deleted; the fixture still holds the client and with it the browser.
    component.reset();
    owner->component = nullptr;
    // Either outcome satisfies this: the plug has another parent, or it no longer exists.
    ASSERT_TRUE(pump_until([&] { return parent_of(plug) != host; }, 60000));
    client->LoadUrl(server.url("/widgets").c_str());
    EXPECT_TRUE(title_is("ready"));
    // The test pages share the title ready, so it is cleared to make the next wait depend on a new
    // title message.
    title.clear();
    client->LoadUrl(server.url("/input").c_str());
    EXPECT_TRUE(title_is("ready"));
}

// Where an X window lies inside another (an ancestor), with its size,
// through a connection of our own.
juce::Rectangle<int> window_area_in(unsigned long window, unsigned long ancestor)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    juce::Rectangle<int> area;
    // As in the other window readers, an error leads to an empty result that the caller can retry
    // on.
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XWindowAttributes attr;
    int x = 0;
    int y = 0;
    Window child = 0;
    // The window's own corner (0,0) is expressed in the ancestor's coordinates, however many
    // windows lie between them.
    if (XGetWindowAttributes(display, window, &attr)
        && XTranslateCoordinates(display, window, ancestor, 0, 0, &x, &y, &child))
        area = {x, y, attr.width, attr.height};
    XSync(display, False);
    XSetErrorHandler(old);
    XCloseDisplay(display);
    return area;
}

TEST_F(CefComponentTest, a_native_view_inside_a_window_lies_at_the_components_place)
{
    owner->rendermode = 1;
    // The component in a holder in a window, as a box in a patcher's canvas
    // under the window's menu bar.
    juce::Component window;
    // Both outer components are locals, while the view is a member of the fixture and would
    // outlive them.
    juce::Component holder;
    window.setBounds(0, 0, 400, 300);
    holder.setBounds(0, 0, 400, 300);
    window.addAndMakeVisible(holder);
    component = std::make_unique<CefComponent>(client, renderer);
    owner->component = component.get();
    component->setRenderOffscreen(false);
    // Away from the origin on both axes, so a host placed at the window's corner would be noticed.
    const juce::Rectangle<int> place(60, 40, 200, 150);
    component->setBounds(place);
    holder.addAndMakeVisible(component.get());
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);
    component->loadUrl(server.url("/blue"));
    ASSERT_TRUE(pump_until([&] { return component->getCefComponent() != nullptr; }, 60000));
    const unsigned long host = component->getParentWindowHandle();
    ASSERT_NE(host, 0u);
    ASSERT_TRUE(pump_until([&] { return near(window_pixel(host, 100, 75), k_blue); }, 60000));
    // The toolkit hands out the native handle as a pointer; on X11 its value is the window's id.
    const auto top = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window.getWindowHandle()));
    const unsigned long plug = only_child(host);
    ASSERT_NE(plug, 0u);
    // The host at the component's place in the window, the page's own window
    // at the host's origin, both of the component's size; they follow when
    // the holder moves.
    for (const juce::Point<int> origin : {juce::Point<int>(0, 0), juce::Point<int>(0, 24), juce::Point<int>(30, 10)}) {
        // Moves the parent and not the component itself, whose own bounds stay the same, so the
        // host has to notice a move further up.
        holder.setTopLeftPosition(origin);
        // Adding a point shifts the rectangle: for (30,10) the view is expected at 90,50 with its
        // size still 200 by 150.
        const juce::Rectangle<int> expected = place + origin;
        // Window moves reach the X server after the call returns, so the place is polled.
        EXPECT_TRUE(pump_until([&] { return window_area_in(host, top) == expected; }, 5000))
            << window_area_in(host, top).toString() << " not " << expected.toString();
        EXPECT_TRUE(pump_until([&] { return window_area_in(plug, top) == expected; }, 5000))
            << window_area_in(plug, top).toString() << " not " << expected.toString();
    }
    // The two checks above compare with the top window; this one shows that the page's window
    // fills its host without an offset.
    EXPECT_EQ(window_area_in(plug, host), juce::Rectangle<int>(0, 0, 200, 150));
    // Must happen before the function ends, while the holder and the window that contain the
    // component still exist.
    component.reset();
    owner->component = nullptr;
}

TEST_F(CefComponentTest, files_dragged_onto_the_view_become_the_pages_dragged_files)
{
    show(200, 150);
    component->loadUrl(server.url("/blue"));
    ASSERT_TRUE(image_shows(10, 10, k_blue));
    CefComponentOffscreen *view = offscreen();
    ASSERT_NE(view, nullptr);
    // This call only picks a free name. The file itself is made by create in the next step.
    const juce::File file = juce::File::createTempFile(".txt");
    ASSERT_TRUE(file.create());
    const juce::StringArray files(file.getFullPathName());
    EXPECT_TRUE(view->isInterestedInFileDrag(files));
    // Entering is enough to fill the list of dragged files, which is read here before any drop.
    view->fileDragEnter(files, 10, 10);
    const std::string text = client->GetDraggedFiles();
    // The list is text with one entry per file; rfind at position 0 checks how it starts.
    EXPECT_EQ(text.rfind("[ { \"kind\" : \"file\", \"path\" : \"", 0), 0u) << text;
    EXPECT_NE(text.find(file.getFileName().toStdString()), std::string::npos) << text;
    // Ends the drag that was begun above, while the file still exists.
    view->filesDropped(files, 10, 10);
    file.deleteFile();
}

}
