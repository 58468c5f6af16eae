// The off-screen renderer and component against a recording engine: frames
// copied into the image (dirty areas minus the popup, the whole frame after a
// size change, the popup clipped to its buffer), popup placement, geometry,
// and the events input becomes.
#include "web/view/cef_component.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "web/cef_library.h"
#include "web/view/cef_component_offscreen.h"
#include "web/zov_cef_quit.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Every fake engine call lands here as text, in call order. Tests compare the whole vector, so an
// extra, missing or reordered call fails them too.
std::vector<std::string> s_calls;

void record(const std::string &call) { s_calls.push_back(call); }
std::string n(int v) { return std::to_string(v); }

// The browser id is left unnamed here and in the other fakes, so the log does not tell which
// browser a call was meant for.
void fake_move(int, int x, int y, int mods, int leave)
{
    record("move " + n(x) + "," + n(y) + " m" + n(mods) + (leave ? " leave" : ""));
}
void fake_click(int, int x, int y, int mods, int button, int up, int clicks)
{
    record(std::string(up ? "up " : "down ") + n(button) + " " + n(x) + "," + n(y) + " m" + n(mods) + " c" + n(clicks));
}
void fake_wheel(int, int, int, int, double dx, double dy)
{
    // std::to_string writes six decimals, so cutting to five characters gives "2.000" for 2.0 but
    // "-1.00" for -1.0, where the sign takes one place.
    record("wheel " + std::to_string(dx).substr(0, 5) + " " + std::to_string(dy).substr(0, 5));
}
void fake_key(int, const cef_key_event *k)
{
    // Both characters are narrowed to one char, so the log is readable for ASCII keys such as the
    // ones used below.
    record("key " + n(k->type) + " m" + n(k->modifiers) + " n" + n(k->native_key_code) + " '"
           + std::string(1, static_cast<char>(k->character)) + "' '"
           + std::string(1, static_cast<char>(k->unmodified_character)) + "'");
}
void fake_focus(int, int focus) { record("focus " + n(focus)); }
void fake_resized(int) { record("resized"); }
void fake_invalidate(int, int element) { record("invalidate " + n(element)); }

struct posted {
    void (*fn)(void *);
    void *data;
};
// Tasks waiting for drain(). Tests run on one thread, so nothing here is locked.
std::vector<posted> s_posted;

// Posting only queues the task. It runs when a test calls drain(), which lets a test look at the
// state before and after posted work.
void fake_post(void (*fn)(void *), void *data) { s_posted.push_back({fn, data}); }
int fake_load(int, const char *url)
{
    record(std::string("load ") + url);
    return 1;
}
void fake_close(int) { record("close"); }
// A copy of the last paint handler table the renderer registered. The cursor test calls through it
// to play the engine's part.
cef_paint_events s_paint_events{};
void fake_paint_handler(int, const cef_paint_events *events) { s_paint_events = *events; }

// Runs what was posted, as the engine's next unit of work would.
void drain()
{
    while (!s_posted.empty()) {
        // The entry is copied and erased before it runs, because the task may post another one and
        // make the vector reallocate. Tasks added that way run in the same drain, in posting
        // order.
        const posted p = s_posted.front();
        s_posted.erase(s_posted.begin());
        p.fn(p.data);
    }
}

cef_library_calls fake_engine()
{
    // Value initialisation leaves each entry not set below as null, so the tested code can reach
    // just the calls listed here.
    cef_library_calls c{};
    c.post_task = fake_post;
    c.load_url = fake_load;
    c.close_browser = fake_close;
    c.send_mouse_move = fake_move;
    c.send_mouse_click = fake_click;
    c.send_mouse_wheel = fake_wheel;
    c.send_key = fake_key;
    c.set_focus = fake_focus;
    c.was_resized = fake_resized;
    c.invalidate = fake_invalidate;
    c.set_paint_handler = fake_paint_handler;
    return c;
}

struct plain_owner {
    // The box comes first so that a pointer to the struct can be used as a t_object pointer.
    t_jbox box;
};

t_class *owner_class()
{
    // The static local builds and registers the class on the first call. Later fixtures get the
    // same pointer, so the name is registered once per process.
    static t_class *c = [] {
        t_class *made = class_new("webrenderertestowner", nullptr, nullptr, sizeof(plain_owner), nullptr, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// An owner that sets the page's cursor itself when it answers 1.
struct cursor_owner {
    t_jbox box;
    // What cursor_owner_cursor returns: 1 means the owner has set the cursor, 0 leaves it to the
    // views.
    long answer;
    // Points at a vector that belongs to the test. It must be set after allocation and before a
    // cursor change arrives, since the method writes through it unchecked.
    std::vector<intptr_t> *cursors;
};

long cursor_owner_cursor(cursor_owner *x, void *cursor)
{
    // The cursor number travels in the pointer argument itself and is never dereferenced; casting
    // it back gives a value to compare with CEF_CURSOR_HAND.
    x->cursors->push_back(reinterpret_cast<intptr_t>(cursor));
    return x->answer;
}

t_class *cursor_owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("webrenderercursorowner", nullptr, nullptr, sizeof(cursor_owner), nullptr, 0);
        // This method is the difference from owner_class() that matters: an owner without
        // "oncursorchange" is not asked, and the cursor goes straight to the views.
        class_addmethod(made, fn_cast<method>(cursor_owner_cursor), "oncursorchange", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// A frame of one colour per pixel row band, width x height.
std::vector<uint32_t> frame(int width, int height, uint32_t argb)
{
    // Both factors are widened before the multiplication, so the product is not computed in int.
    // Rows follow each other without padding.
    return std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), argb);
}

// Gives each test a fresh renderer, client, browser 7 and a loaded 100 x 50 off-screen component,
// with an empty call log. The numbers in the tests rest on that size.
class ImageRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        // JUCE components expect to be used on the message thread, so the test thread takes that
        // role before the first one is made.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void SetUp() override
    {
        s_calls.clear();
        engine = fake_engine();
        // The table must be in place before the client and component exist, since their engine
        // calls go through it. It is a member, so the pointer stays valid until TearDown clears
        // it.
        cef_library_sethost(&engine);
        owner = static_cast<t_object *>(object_alloc(owner_class()));
        renderer = new CefJuceImageRenderer();
        client = new ZovCefClient(renderer.get(), owner, false);
        browser = new CefBrowser(7);
        // Stands in for the engine's report that the browser exists. Without it the client has no
        // browser and input is dropped, as a later test shows.
        client->OnAfterCreated(browser);
        component = std::make_unique<CefComponent>(client, renderer);
        component->setSize(100, 50);
        component->loadUrl("http://127.0.0.1/");
        drain();
        // Drops the calls of the first load, so that a test sees just what it causes itself.
        s_calls.clear();
    }
    void TearDown() override
    {
        // Posted work runs while the component and client are still alive. After that come the
        // component, the browser, the client and the renderer; the owner is freed once the client
        // has let go of it, and the engine table goes last.
        drain();
        component.reset();
        client->OnBeforeClose(browser);
        client->ClearClientDelegate();
        client = nullptr;
        renderer = nullptr;
        object_free(owner);
        cef_library_sethost(nullptr);
    }

    // Null when the component has no off-screen child, as before the first load or in native mode.
    CefComponentOffscreen *view() const { return dynamic_cast<CefComponentOffscreen *>(component->getCefComponent()); }

    // The pixel buffer must hold width * height values. An empty dirty list still fills the image
    // when the size is new, which several tests use for their first frame.
    void paint_view(const std::vector<uint32_t> &pixels, int width, int height, const CefRenderHandler::RectList &dirty)
    {
        renderer->OnPaint(browser, PET_VIEW, dirty, pixels.data(), width, height);
    }
    // Reads the renderer's own image, before any scaling to a view. JUCE returns transparent black
    // for a point outside it.
    uint32_t pixel(int x, int y) const { return renderer->getImage().getPixelAt(x, y).getARGB(); }

    cef_library_calls engine{};
    t_object *owner = nullptr;
    CefRefPtr<CefJuceImageRenderer> renderer;
    CefRefPtr<ZovCefClient> client;
    CefRefPtr<CefBrowser> browser;
    std::unique_ptr<CefComponent> component;
};

TEST_F(ImageRendererTest, an_offscreen_component_loads_at_once_and_a_mode_switch_reloads_in_the_new_mode)
{
    EXPECT_NE(view(), nullptr);
    component->loadUrl("http://127.0.0.1/two");
    drain();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"load http://127.0.0.1/two"}));

    // Native and not on screen: the browser closes, the load waits for a peer.
    s_calls.clear();
    // Kept to show that the switch to native mode gives the component another parent window, not
    // merely a non-zero one.
    const unsigned long parent = component->getParentWindowHandle();
    component->setRenderOffscreen(false);
    EXPECT_TRUE(component->hasMovementWatcher());
    EXPECT_EQ(component->getCefComponent(), nullptr);
    EXPECT_EQ(component->getPendingUrl(), juce::String("http://127.0.0.1/two"));
    EXPECT_NE(component->getParentWindowHandle(), 0u);
    EXPECT_NE(component->getParentWindowHandle(), parent);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"close"}));
    // A later load replaces the waiting one; an empty one clears it.
    component->loadUrl("http://127.0.0.1/three");
    EXPECT_EQ(component->getPendingUrl(), juce::String("http://127.0.0.1/three"));
    // This clears the waiting load but not the memory of the last page really loaded. "three"
    // never reached a browser, so the switch back below loads "two".
    component->loadUrl("");
    EXPECT_TRUE(component->getPendingUrl().isEmpty());

    // Back off-screen: no watcher, a new browser for the last loaded page.
    s_calls.clear();
    // The fake close only logs, so the test itself reports the browser as gone, and further down a
    // new one as created, before the reload can be sent.
    client->OnBeforeClose(browser);
    component->setRenderOffscreen(true);
    EXPECT_FALSE(component->hasMovementWatcher());
    EXPECT_NE(view(), nullptr);
    client->OnAfterCreated(browser);
    drain();
    EXPECT_EQ(s_calls, (std::vector<std::string>{"load http://127.0.0.1/two"}));
}

TEST_F(ImageRendererTest, a_mode_switch_before_any_load_changes_only_the_mode)
{
    // A second component on the same client that never calls loadUrl. It has no child view and
    // nothing to reload, so both switches must leave the engine alone.
    CefComponent fresh(client, renderer);
    const unsigned long parent = fresh.getParentWindowHandle();
    fresh.setRenderOffscreen(false);
    EXPECT_TRUE(fresh.hasMovementWatcher());
    fresh.setRenderOffscreen(true);
    EXPECT_FALSE(fresh.hasMovementWatcher());
    EXPECT_EQ(fresh.getParentWindowHandle(), parent);
    EXPECT_EQ(fresh.getCefComponent(), nullptr);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(ImageRendererTest, frames_copy_their_dirty_areas_and_a_new_size_copies_everything)
{
    // A new size: the whole frame, whatever the engine called dirty.
    paint_view(frame(100, 50, 0xff0000ff), 100, 50, {{0, 0, 1, 1}});
    EXPECT_EQ(renderer->getImage().getBounds(), juce::Rectangle<int>(0, 0, 100, 50));
    // The far corner lies well outside the 1 x 1 dirty area, so its colour shows that the whole
    // frame was copied.
    EXPECT_EQ(pixel(99, 49), 0xff0000ffu);
    // The same size: only the dirty area.
    paint_view(frame(100, 50, 0xffff0000), 100, 50, {{10, 10, 5, 5}});
    // The dirty area covers 10 to 14 on both axes. Column 16 and row 15 lie outside it and keep
    // the blue of the first frame.
    EXPECT_EQ(pixel(12, 12), 0xffff0000u);
    EXPECT_EQ(pixel(16, 12), 0xff0000ffu);
    EXPECT_EQ(pixel(12, 15), 0xff0000ffu);
}

TEST_F(ImageRendererTest, the_view_does_not_paint_over_the_popup)
{
    // The view frame has to come first, because a popup is copied into the image this frame
    // creates.
    paint_view(frame(100, 50, 0xff0000ff), 100, 50, {});
    renderer->OnPopupSize(browser, {10, 10, 20, 10});
    const auto popup = frame(20, 10, 0xff00ff00);
    renderer->OnPaint(browser, PET_POPUP, {}, popup.data(), 20, 10);
    EXPECT_EQ(pixel(15, 15), 0xff00ff00u);
    // The popup covers x 10 to 29 and y 10 to 19. The whole view is dirty here, yet 15,15 must
    // stay green while 5,5 turns red.
    paint_view(frame(100, 50, 0xffff0000), 100, 50, {{0, 0, 100, 50}});
    EXPECT_EQ(pixel(15, 15), 0xff00ff00u);
    EXPECT_EQ(pixel(5, 5), 0xffff0000u);
    // Hidden: the view is asked to repaint where it was.
    renderer->OnPopupShow(browser, false);
    EXPECT_EQ(renderer->getPopupRect(), CefRect());
    // Element 0 is PET_VIEW. The popup's pixels are still in the image, so a new view frame is
    // needed to replace them.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"invalidate 0"}));
}

TEST_F(ImageRendererTest, a_popup_is_placed_inside_the_view)
{
    // dx and dy are the asked position minus the placed one. In the second case 90 + 20 passes the
    // width of 100 by 10, so x becomes 80 and dx 10; 45 + 10 passes 50 by 5, so y becomes 40 and
    // dy 5.
    struct {
        CefRect asked;
        CefRect placed;
        int dx;
        int dy;
    } cases[] = {
        {{10, 5, 20, 10}, {10, 5, 20, 10}, 0, 0},
        {{90, 45, 20, 10}, {80, 40, 20, 10}, 10, 5},   // past the far edges
        {{-5, -3, 20, 10}, {0, 0, 20, 10}, -5, -3},    // before the near ones
        {{30, 0, 150, 10}, {0, 0, 150, 10}, 30, 0},    // wider than the view
    };
    for (const auto &c : cases) {
        renderer->OnPopupSize(browser, c.asked);
        EXPECT_EQ(renderer->getPopupRect(), c.placed) << c.asked.x << "," << c.asked.y;
        EXPECT_EQ(renderer->getPopupOffsetX(), c.dx);
        EXPECT_EQ(renderer->getPopupOffsetY(), c.dy);
        EXPECT_EQ(renderer->getPopupDeviceRect(), c.placed);
    }
    // An empty one changes nothing.
    renderer->OnPopupSize(browser, {1, 1, 0, 5});
    // A width of 0 is enough to have the request ignored, even with a height of 5, so the
    // placement of the loop's last case remains.
    EXPECT_EQ(renderer->getPopupRect(), cases[3].placed);
}

TEST_F(ImageRendererTest, a_popup_copy_stays_inside_its_buffer_and_the_image)
{
    paint_view(frame(100, 50, 0xff0000ff), 100, 50, {});
    // Asked for at x 90, the popup is moved to 80 to fit the width; y 40 fits exactly, as 40 + 10
    // is 50.
    renderer->OnPopupSize(browser, {90, 40, 20, 10});
    // A buffer smaller than the popup's rectangle: only what it holds is copied.
    const auto small = frame(4, 3, 0xff00ff00);
    renderer->OnPaint(browser, PET_POPUP, {}, small.data(), 4, 3);
    // The 4 x 3 buffer lands on x 80 to 83 and y 40 to 42. This is its last pixel; the two checks
    // after it are the first ones outside, which keep the view's blue.
    EXPECT_EQ(pixel(83, 42), 0xff00ff00u);
    EXPECT_EQ(pixel(84, 42), 0xff0000ffu);
    EXPECT_EQ(pixel(83, 43), 0xff0000ffu);
    // Before any view frame there is no image to copy into.
    CefRefPtr<CefJuceImageRenderer> fresh = new CefJuceImageRenderer();
    fresh->OnPopupSize(browser, {0, 0, 10, 10});
    fresh->OnPaint(browser, PET_POPUP, {}, small.data(), 4, 3);
    EXPECT_TRUE(fresh->getImage().isNull());
}

TEST_F(ImageRendererTest, geometry_comes_from_the_first_view)
{
    CefRect rect;
    renderer->GetViewRect(browser, rect);
    EXPECT_EQ(rect, (CefRect{0, 0, 100, 50}));
    // An empty component must still report at least 1 x 1.
    component->setSize(0, 0);
    renderer->GetViewRect(browser, rect);
    EXPECT_EQ(rect, (CefRect{0, 0, 1, 1}));
    int sx = 0;
    int sy = 0;
    ASSERT_TRUE(renderer->GetScreenPoint(browser, 0, 0, sx, sy));
    const juce::Rectangle<int> main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    EXPECT_EQ(sx, 0);
    // The component sits at 0,0, so a y counted from the top would be 0. Getting the display's
    // bottom instead shows that y is counted upwards from the lower edge.
    EXPECT_EQ(sy, main.getBottom());
    // Not on screen: no root rectangle.
    EXPECT_FALSE(renderer->GetRootScreenRect(browser, rect));
    CefScreenInfo info;
    ASSERT_TRUE(renderer->GetScreenInfo(browser, info));
    EXPECT_GE(info.device_scale_factor, 1.0f);
    // The rectangle takes the main display's size but starts at 0,0.
    EXPECT_EQ(info.rect, (CefRect{0, 0, main.getWidth(), main.getHeight()}));

    // With no view at all the view is 1 x 1 and has no place on screen.
    component.reset();
    renderer->GetViewRect(browser, rect);
    EXPECT_EQ(rect, (CefRect{0, 0, 1, 1}));
    EXPECT_FALSE(renderer->GetScreenPoint(browser, 0, 0, sx, sy));
}

TEST_F(ImageRendererTest, views_of_one_box_share_the_image_and_the_first_gives_the_size)
{
    auto second = std::make_unique<CefComponent>(client, renderer);
    second->setSize(300, 200);
    // A component has no off-screen view until it loads something, so the second needs its own
    // load before it can draw the shared image.
    second->loadUrl("http://127.0.0.1/");
    drain();
    CefRect rect;
    renderer->GetViewRect(browser, rect);
    EXPECT_EQ(rect, (CefRect{0, 0, 100, 50}));
    paint_view(frame(100, 50, 0xff00ff00), 100, 50, {});
    const juce::Image drawn = second->createComponentSnapshot(second->getLocalBounds());
    // The 100 x 50 frame is stretched over 300 x 200. This point lies beyond the frame's own size,
    // so green here means the image was scaled, not drawn in one corner.
    EXPECT_EQ(drawn.getPixelAt(150, 100).getARGB(), 0xff00ff00u);
    // The first gone, the next one is the geometry source.
    component.reset();
    renderer->GetViewRect(browser, rect);
    EXPECT_EQ(rect, (CefRect{0, 0, 300, 200}));
}

TEST_F(ImageRendererTest, modifiers_convert_by_the_table)
{
    using M = juce::ModifierKeys;
    // Right and middle trade places: JUCE has 32 and 64 for them, the engine 64 and 32. Flags add
    // up, so shift, alt and left give 2 + 8 + 16 = 26, and a flag outside the table, such as caps
    // lock, converts to 0.
    struct {
        int juce;
        uint32_t framework;
    } cases[] = {
        {M::shiftModifier, 2},      {M::ctrlModifier, 4},         {M::altModifier, 8},
        {8 /* Super */, 128},       {M::leftButtonModifier, 16},  {M::rightButtonModifier, 64},
        {M::middleButtonModifier, 32}, {M::shiftModifier | M::altModifier | M::leftButtonModifier, 2 | 8 | 16},
        {1024 /* caps lock */, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CefComponentOffscreen::convertModifiers(M(c.juce)), c.framework) << c.juce;
}

// Uses the same component as target and origin and the same point for the position and the press,
// so the event never looks like a drag.
juce::MouseEvent mouse(juce::Component *c, float x, float y, juce::ModifierKeys mods, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, {x, y}, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, c, juce::Time::getCurrentTime(),
                            {x, y}, juce::Time::getCurrentTime(), clicks, false);
}

TEST_F(ImageRendererTest, buttons_go_down_once_and_one_release_lets_go_of_all)
{
    using M = juce::ModifierKeys;
    CefComponentOffscreen *v = view();
    ASSERT_NE(v, nullptr);
    v->mouseDown(mouse(v, 3, 4, M(M::leftButtonModifier)));
    // The toolkit passes all held buttons with each press. Left is already down, so just the right
    // one is sent, with modifiers 2 + 16 + 64 = 82.
    v->mouseDown(mouse(v, 3, 4, M(M::leftButtonModifier | M::rightButtonModifier | M::shiftModifier), 2));
    // The release carries no button flags, so the view must remember what it pressed: it sends an
    // up for left, then for right. The double click that follows adds nothing, because the second
    // press already carried its count of 2.
    v->mouseUp(mouse(v, 5, 6, M(M::shiftModifier)));
    v->mouseDoubleClick(mouse(v, 5, 6, M()));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"down 0 3,4 m16 c1", "down 2 3,4 m82 c2", "up 0 5,6 m2 c1",
                                                 "up 2 5,6 m2 c1"}));
}

TEST_F(ImageRendererTest, pointer_events_on_the_popup_reach_it_where_it_was_asked_for)
{
    renderer->OnPopupSize(browser, {90, 45, 20, 10}); // placed at 80, 40
    CefComponentOffscreen *v = view();
    // The popup was moved by 10,5 to fit, so a point on it gets that added back: 85,42 becomes
    // 95,47. At x 79 the pointer is just left of the popup and goes through unchanged.
    v->mouseMove(mouse(v, 85, 42, juce::ModifierKeys()));
    v->mouseMove(mouse(v, 79, 42, juce::ModifierKeys()));
    // Leaving sends 0,0 whatever the event's position is, without the popup offset, but keeps the
    // modifiers.
    v->mouseExit(mouse(v, 85, 42, juce::ModifierKeys(juce::ModifierKeys::shiftModifier)));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"move 95,47 m0", "move 79,42 m0", "move 0,0 m2 leave"}));
}

TEST_F(ImageRendererTest, the_wheel_sends_one_unit_a_notch_against_the_toolkits_sign)
{
    juce::MouseWheelDetails wheel{};
    // One unit is 50/256 of the toolkit's delta, with the sign turned: 50/256 gives -1 and
    // -100/256 gives 2. Both fractions are exact in a float, so the text comparison is stable.
    wheel.deltaX = 50.0f / 256.0f;
    wheel.deltaY = -100.0f / 256.0f;
    view()->mouseWheelMove(mouse(view(), 1, 1, juce::ModifierKeys()), wheel);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"wheel -1.00 2.000"}));
}

TEST_F(ImageRendererTest, a_key_sends_down_and_character_and_its_release_an_up)
{
    CefComponentOffscreen *v = view();
    const juce::KeyPress a = juce::KeyPress('a', juce::ModifierKeys::shiftModifier, 'A').withNativeDetails(false, 38);
    EXPECT_TRUE(v->keyPressed(a));
    // Type 1 is the key going down and type 3 the character. 'A' is the typed character, 'a' the
    // key without its modifiers.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"key 1 m2 n38 'A' 'a'", "key 3 m2 n38 'A' 'a'"}));
    // Held and repeating: no release between the repeats.
    s_calls.clear();
    EXPECT_TRUE(v->keyPressed(juce::KeyPress('a', juce::ModifierKeys::shiftModifier, 'A').withNativeDetails(true, 38)));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"key 1 m2 n38 'A' 'a'", "key 3 m2 n38 'A' 'a'"}));
    // No key is down on this display: the release is sent once.
    s_calls.clear();
    // This callback does not say which key changed, so the view keeps the last press and sends its
    // up, type 2, with the same code and modifiers. The second call finds nothing held. Returning
    // false leaves the event to others.
    EXPECT_FALSE(v->keyStateChanged(false));
    EXPECT_FALSE(v->keyStateChanged(false));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"key 2 m2 n38 'A' 'a'"}));
    // Command shortcuts are left to the application.
    s_calls.clear();
    EXPECT_FALSE(v->keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 'c')));
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(ImageRendererTest, focus_and_size_changes_reach_the_browser)
{
    CefComponentOffscreen *v = view();
    v->focusGained(juce::Component::focusChangedDirectly);
    v->focusLost(juce::Component::focusChangedDirectly);
    // Resizing the outer component resizes the off-screen view inside it, and the browser hears of
    // it once.
    component->setSize(60, 30);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"focus 1", "focus 0", "resized"}));
}

TEST_F(ImageRendererTest, the_pages_cursor_goes_to_the_clients_owner_and_else_to_the_views)
{
    const juce::MouseCursor hand(juce::MouseCursor::PointingHandCursor);
    const juce::MouseCursor beam(juce::MouseCursor::IBeamCursor);
    std::vector<intptr_t> cursors;
    auto *sets = static_cast<cursor_owner *>(object_alloc(cursor_owner_class()));
    sets->cursors = &cursors;
    // Shares the fixture's renderer but has the recording object as owner, so the same cursor
    // event can take either path depending on the attached client.
    CefRefPtr<ZovCefClient> asking = new ZovCefClient(renderer.get(), reinterpret_cast<t_object *>(sets), false);
    struct {
        ZovCefClient *client;
        long answer;
        int cursor;
        std::vector<intptr_t> asked;
        bool view_has_it;
    } cases[] = {
        {asking.get(), 1, CEF_CURSOR_HAND, {CEF_CURSOR_HAND}, false},  // the owner set it
        {asking.get(), 0, CEF_CURSOR_HAND, {CEF_CURSOR_HAND}, true},   // the owner left it
        {client.get(), 0, CEF_CURSOR_IBEAM, {}, true},                 // no method for it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cursor);
        cursors.clear();
        // Set back before each case, so that a hand left by an earlier one cannot pass for this
        // one's result.
        view()->setMouseCursor(juce::MouseCursor::NormalCursor);
        sets->answer = c.answer;
        // Registers the paint events again for browser 7 with this case's client, which refills
        // s_paint_events; the cursor change then arrives as the engine would send it.
        cef_render_handler_attach(renderer.get(), 7, c.client);
        ASSERT_TRUE(s_paint_events.cursor);
        s_paint_events.cursor(s_paint_events.user, 7, c.cursor);
        EXPECT_EQ(cursors, c.asked);
        EXPECT_EQ(view()->getMouseCursor() == (c.cursor == CEF_CURSOR_HAND ? hand : beam), c.view_has_it);
    }
    // The client was given the owner, so it is detached and released before the owner is freed.
    asking->ClearClientDelegate();
    asking = nullptr;
    object_free(sets);
}

TEST_F(ImageRendererTest, without_a_browser_input_is_dropped_and_keys_still_taken)
{
    client->OnBeforeClose(browser);
    CefComponentOffscreen *v = view();
    v->mouseDown(mouse(v, 1, 1, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    // The key is reported as handled although nothing is sent, so it does not move on to other key
    // handlers.
    EXPECT_TRUE(v->keyPressed(juce::KeyPress('a', 0, 'a')));
    v->focusGained(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(s_calls.empty());
    // Gives the client its browser back, so that the close in TearDown has one to match.
    client->OnAfterCreated(browser);
}

TEST_F(ImageRendererTest, the_view_shows_the_background_until_a_frame_comes_then_the_frame_scaled)
{
    component->m_backgroundColour = juce::Colour(0xff102030);
    const juce::Image before = component->createComponentSnapshot(component->getLocalBounds());
    EXPECT_EQ(before.getPixelAt(50, 25).getARGB(), 0xff102030u);
    // A frame half the view's size fills the whole view.
    paint_view(frame(50, 25, 0xff00ff00), 50, 25, {});
    const juce::Image after = component->createComponentSnapshot(component->getLocalBounds());
    // At twice the frame's size, 75,37 shows the frame's middle right. Without scaling it would
    // lie outside the 50 x 25 frame and still show the background.
    EXPECT_EQ(after.getPixelAt(75, 37).getARGB(), 0xff00ff00u);
}

}
