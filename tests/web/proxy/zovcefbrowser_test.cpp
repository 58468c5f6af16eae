// The off-screen browser proxy without an engine: its input rules, and its
// render handler's calls of the owner (arguments, rounding, what happens
// without an owner or without one of its methods).
#include "web/proxy/zovcefbrowser.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "web/proxy/zov_cef_render_handler.h"
#include "web/zov_cef_client.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// An owner that records every call it receives, as text.
struct recording_owner {
    t_object ob;
    // A pointer and not a vector, because object_alloc runs no C++ constructor. It points to the
    // fixture's list, so all owners of a test write into the same one.
    std::vector<std::string> *calls;
    // What owner_cursor returns, so a test can choose whether the owner takes the cursor.
    long cursor_answer;
};

std::vector<std::string> &calls_of(void *x)
{
    return *static_cast<recording_owner *>(x)->calls;
}

std::string doubles(const double *d, int n)
{
    // Values are separated by single spaces and written in their shortest form, so a cleared
    // rectangle reads "0 0 0 0". With n at 0 the result is empty and d is not read, which a paint
    // without rectangles relies on.
    std::string s;
    for (int i = 0; i < n; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%g", i ? " " : "", d[i]);
        s += text;
    }
    return s;
}

// Each geometry answer also shows that the doubles arrived cleared.
void owner_viewrect(void *x, t_zovcefbrowser *, double *r)
{
    calls_of(x).push_back("getviewrect " + doubles(r, 4));
    // The fractions are chosen to show the rounding: ties go to the even number, so 0.5 becomes 0
    // and 1.5 becomes 2, while 320.4 and 240.6 go to the nearest, 320 and 241.
    r[0] = 0.5, r[1] = 1.5, r[2] = 320.4, r[3] = 240.6;
}
void owner_rootrect(void *x, t_zovcefbrowser *, double *r)
{
    calls_of(x).push_back("getrootscreenrect " + doubles(r, 4));
    // More ties: 2.5 becomes 2, -0.5 becomes 0 and 1024.5 becomes 1024.
    r[0] = 2.5, r[1] = -0.5, r[2] = 1024.5, r[3] = 768;
}
void owner_screenpoint(void *x, t_zovcefbrowser *, double *p, long vx, long vy)
{
    calls_of(x).push_back("getscreenpoint " + doubles(p, 2) + " " + std::to_string(vx) + " " + std::to_string(vy));
    // The answer depends on the point asked for, so the test also sees that both coordinates
    // arrive in the right order.
    p[0] = vx + 100.5, p[1] = vy + 200.7;
}
void owner_popupshow(void *x, t_zovcefbrowser *, long show)
{
    calls_of(x).push_back("onpopupshow " + std::to_string(show));
}
void owner_popupsize(void *x, t_zovcefbrowser *, double px, double py, double w, double h)
{
    // This message carries four separate doubles instead of an array; they are gathered here to be
    // written like the others.
    const double r[4] = {px, py, w, h};
    calls_of(x).push_back("onpopupsize " + doubles(r, 4));
}
void owner_paint(void *x, t_zovcefbrowser *, long popup, long count, double *rects, const void *pixels, long w, long h)
{
    const auto *p = static_cast<const uint32_t *>(pixels);
    char first[16];
    // Only the first pixel is recorded, as eight hexadecimal digits, which is enough to show that
    // the right buffer was handed over.
    std::snprintf(first, sizeof first, "%08x", p ? p[0] : 0);
    // Each rectangle takes four doubles, so a count of 3 reads twelve values from the array.
    calls_of(x).push_back("onpaint " + std::to_string(popup) + " " + std::to_string(count) + " ["
                          + doubles(rects, static_cast<int>(count * 4)) + "] " + first + " " + std::to_string(w) + "x"
                          + std::to_string(h));
}
long owner_cursor(void *x, t_zovcefbrowser *, void *cursor)
{
    // The pointer carries a cursor number and not an address, so it is turned back into an integer
    // and never followed.
    calls_of(x).push_back("oncursorchange " + std::to_string(reinterpret_cast<intptr_t>(cursor)));
    return static_cast<recording_owner *>(x)->cursor_answer;
}

template <typename F>
method as_method(F f)
{
    return fn_cast<method>(f);
}

t_class *full_owner_class()
{
    // Registered once for the process, on the first call; later tests share the class.
    static t_class *c = [] {
        t_class *made = class_new("proxytestowner", nullptr, nullptr, sizeof(recording_owner), nullptr, 0);
        class_addmethod(made, as_method(owner_viewrect), "getviewrect", ATOM_PRIVATE, 0);
        class_addmethod(made, as_method(owner_rootrect), "getrootscreenrect", ATOM_PRIVATE, 0);
        class_addmethod(made, as_method(owner_screenpoint), "getscreenpoint", ATOM_PRIVATE, 0);
        class_addmethod(made, as_method(owner_popupshow), "onpopupshow", ATOM_PRIVATE, 0);
        class_addmethod(made, as_method(owner_popupsize), "onpopupsize", ATOM_PRIVATE, 0);
        class_addmethod(made, as_method(owner_paint), "onpaint", ATOM_PRIVATE, 0);
        class_addmethod(made, as_method(owner_cursor), "oncursorchange", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// An owner with none of the callback methods.
t_class *bare_owner_class()
{
    static t_class *c = [] {
        // Uses the same structure and size as the full owner, so make_owner can fill in either
        // kind.
        t_class *made = class_new("proxytestbareowner", nullptr, nullptr, sizeof(recording_owner), nullptr, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// Works without starting the engine: the tests call the proxy and its render handler directly, and
// pass null where the engine would pass its browser. Each test gets an empty list of calls.
class ZovCefBrowserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        zovcefbrowser_initclass();
    }

    recording_owner *make_owner(t_class *c)
    {
        auto *o = static_cast<recording_owner *>(object_alloc(c));
        // Has to be set before a proxy can call the owner, because every handler goes through this
        // pointer.
        o->calls = &calls;
        owners.push_back(o);
        return o;
    }
    t_zovcefbrowser *make_proxy(recording_owner *owner)
    {
        return static_cast<t_zovcefbrowser *>(object_new(gensym("nobox"), gensym("zovcefbrowser"), owner));
    }
    void TearDown() override
    {
        // The tests free their proxies before they end, so by now no proxy is left to call these
        // owners.
        for (recording_owner *o : owners)
            object_free(o);
    }

    std::vector<std::string> calls;
    std::vector<recording_owner *> owners;
};

TEST(ZovCefBrowserRules, maps_each_program_modifier_to_the_engines_flag)
{
    // Two program bits, 0x08 and 0x80, stand for the same Alt flag, so 0x88 gives that flag once.
    // With all nine bits set, 0x1ff, the result is the seven flags that make up 0xfe, plus caps
    // lock.
    const struct {
        long program;
        uint32_t framework;
    } cases[] = {
        {0x00, 0},
        // Command is the Ctrl key here, control the Super key.
        {0x01, EVENTFLAG_CONTROL_DOWN},
        {0x04, EVENTFLAG_COMMAND_DOWN},
        {0x02, EVENTFLAG_SHIFT_DOWN},
        {0x08, EVENTFLAG_ALT_DOWN},
        {0x10, EVENTFLAG_LEFT_MOUSE_BUTTON},
        {0x20, EVENTFLAG_RIGHT_MOUSE_BUTTON},
        {0x40, EVENTFLAG_MIDDLE_MOUSE_BUTTON},
        {0x80, EVENTFLAG_ALT_DOWN},
        {0x100, EVENTFLAG_CAPS_LOCK_ON},
        {0x88, EVENTFLAG_ALT_DOWN},
        {0x1ff, 0xfe | EVENTFLAG_CAPS_LOCK_ON},
        // The auto-repeat bit and anything above is dropped.
        {0x200 | 0x400, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zovcefbrowser_modifiers(c.program), c.framework) << std::hex << c.program;
}

TEST(ZovCefBrowserRules, a_press_sends_each_buttons_click_left_then_right_then_middle)
{
    // Only bits 0x10, 0x20 and 0x40 choose buttons. 0x73 has all three along with the lower bits
    // 0x01 and 0x02, which add nothing.
    const struct {
        long modifiers;
        std::vector<cef_mouse_button_type_t> buttons;
    } cases[] = {
        {0x00, {}},
        {0x02, {}},
        {0x10, {MBT_LEFT}},
        {0x20, {MBT_RIGHT}},
        {0x40, {MBT_MIDDLE}},
        {0x30, {MBT_LEFT, MBT_RIGHT}},
        {0x60, {MBT_RIGHT, MBT_MIDDLE}},
        {0x73, {MBT_LEFT, MBT_RIGHT, MBT_MIDDLE}},
    };
    for (const auto &c : cases) {
        // Room for three, the most a press can give. Only the first n entries are read, as the
        // rest are not filled in.
        cef_mouse_button_type_t out[3];
        const int n = zovcefbrowser_buttons(c.modifiers, out);
        EXPECT_EQ(std::vector<cef_mouse_button_type_t>(out, out + n), c.buttons) << std::hex << c.modifiers;
    }
}

TEST(ZovCefBrowserRules, a_wheel_increment_is_truncated_then_times_ten)
{
    // The fraction is dropped toward zero before the multiplication: 3.7 becomes 3 and then 30,
    // not 37, and -2.9 becomes -2 and then -20, not -30. Anything between -1 and 1 does not scroll
    // at all.
    const struct {
        double increment;
        int delta;
    } cases[] = {{0.0, 0}, {0.5, 0}, {0.99, 0}, {1.0, 10}, {3.0, 30}, {3.7, 30}, {-0.5, 0}, {-2.9, -20}};
    for (const auto &c : cases)
        EXPECT_EQ(zovcefbrowser_wheeldelta(c.increment), c.delta) << c.increment;
}

TEST(ZovCefBrowserRules, a_key_event_carries_the_character_and_the_key_code_as_sixteen_bit_units)
{
    // The character comes from the last argument and the unmodified one from the key code, so
    // Shift with the A key carries 'A' and 'a'. For 0x1F600 the upper bits are lost and 0xF600
    // remains.
    const struct {
        cef_key_event_type_t type;
        long keycode, modifiers, character;
        char16_t want_character, want_unmodified;
        uint32_t want_modifiers;
    } cases[] = {
        {KEYEVENT_RAWKEYDOWN, 'a', 0, 'a', u'a', u'a', 0},
        {KEYEVENT_CHAR, 'a', 0x02, 'A', u'A', u'a', EVENTFLAG_SHIFT_DOWN},
        {KEYEVENT_KEYUP, '0', 0x08, '0', u'0', u'0', EVENTFLAG_ALT_DOWN},
        // Beyond 16 bits only the low unit stays.
        {KEYEVENT_RAWKEYDOWN, 0x1F600, 0, 0x1F600, char16_t(0xF600), char16_t(0xF600), 0},
    };
    for (const auto &c : cases) {
        const CefKeyEvent e = zovcefbrowser_keyevent(c.type, c.keycode, c.modifiers, c.character);
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.character, c.want_character);
        EXPECT_EQ(e.unmodified_character, c.want_unmodified);
        EXPECT_EQ(e.modifiers, c.want_modifiers);
        // The remaining fields have to be zero and not left unset, since the event is passed on as
        // a whole.
        EXPECT_EQ(e.windows_key_code, 0);
        EXPECT_EQ(e.native_key_code, 0);
        EXPECT_EQ(e.is_system_key, 0);
        EXPECT_EQ(e.focus_on_editable_field, 0);
    }
}

TEST_F(ZovCefBrowserTest, the_proxy_is_made_by_class_name_with_its_owner_and_a_client_of_its_own)
{
    recording_owner *owner = make_owner(full_owner_class());
    t_zovcefbrowser *x = make_proxy(owner);
    ASSERT_TRUE(x);
    // The comparison holds because the object header is the owner's first field.
    EXPECT_EQ(x->owner, reinterpret_cast<t_object *>(owner));
    ASSERT_TRUE(x->cefclient);
    ASSERT_TRUE(x->renderhandler);
    // The client refers back to the proxy as its delegate; that is the link that must be cut when
    // the proxy is freed.
    EXPECT_EQ(x->cefclient->GetClientDelegate(), reinterpret_cast<t_object *>(x));
    EXPECT_EQ(x->cefclient->GetRenderHandler().get(), x->renderhandler);
    // The proxy's reference and the client's.
    EXPECT_FALSE(x->renderhandler->HasOneRef());

    // Without a browser every input method does nothing.
    console_capture console;
    const t_pt p = {10, 20};
    // No address has been loaded, so the proxy has no browser yet. The methods must return without
    // touching it and without posting anything to the console.
    zovcefbrowser_resized(x);
    zovcefbrowser_focusgained(x);
    zovcefbrowser_focuslost(x);
    zovcefbrowser_key(x, nullptr, 'a', 0, 'a');
    zovcefbrowser_keyup(x, nullptr, 'a', 0, 'a');
    zovcefbrowser_mousemove(x, nullptr, p, 0);
    zovcefbrowser_mouseleave(x, nullptr, p, 0);
    zovcefbrowser_mousedown(x, nullptr, p, 0x10);
    zovcefbrowser_mouseup(x, nullptr, p, 0x10);
    zovcefbrowser_mousewheel(x, nullptr, p, 0, 0, 3);
    EXPECT_TRUE(console.texts().empty());

    // The client outlives the proxy (the engine may hold it): freed, the
    // proxy is no longer its delegate, so nothing calls the freed proxy.
    CefRefPtr<ZovCefClient> client = x->cefclient;
    object_free(x);
    EXPECT_EQ(client->GetClientDelegate(), nullptr);
    // The proxy has given up its own reference, which leaves the one held by this test.
    EXPECT_TRUE(client->HasOneRef());
}

TEST_F(ZovCefBrowserTest, geometry_questions_are_the_owners_answers_rounded_to_nearest_even)
{
    recording_owner *owner = make_owner(full_owner_class());
    t_zovcefbrowser *x = make_proxy(owner);
    ZovCefRenderHandler *h = x->renderhandler;

    CefRect view;
    // Filled with other values first, so the check shows that all four fields are overwritten.
    view.Set(9, 9, 9, 9);
    h->GetViewRect(nullptr, view);
    EXPECT_EQ(view, (CefRect{0, 2, 320, 241}));

    CefRect root;
    EXPECT_TRUE(h->GetRootScreenRect(nullptr, root));
    EXPECT_EQ(root, (CefRect{2, 0, 1024, 768}));

    int sx = 0, sy = 0;
    EXPECT_TRUE(h->GetScreenPoint(nullptr, 5, 7, sx, sy));
    // 5 + 100.5 is 105.5, a tie that goes to the even 106; 7 + 200.7 is 207.7, which goes to 208.
    EXPECT_EQ(sx, 106);
    EXPECT_EQ(sy, 208);

    h->OnPopupShow(nullptr, true);
    h->OnPopupShow(nullptr, false);
    h->OnPopupSize(nullptr, CefRect{10, 20, 150, 80});

    CefScreenInfo info;
    // The handler declines this question, and the list below shows that the owner was not asked.
    EXPECT_FALSE(h->GetScreenInfo(nullptr, info));

    // Compares the whole list, so an extra call, a missing one or a different order fails too. The
    // zeros are what the arrays held before the owner answered.
    EXPECT_EQ(calls, (std::vector<std::string>{"getviewrect 0 0 0 0", "getrootscreenrect 0 0 0 0",
                                               "getscreenpoint 0 0 5 7", "onpopupshow 1", "onpopupshow 0",
                                               "onpopupsize 10 20 150 80"}));
    object_free(x);
}

TEST_F(ZovCefBrowserTest, a_paint_hands_the_owner_every_rectangle_as_four_doubles_and_the_pixels)
{
    recording_owner *owner = make_owner(full_owner_class());
    t_zovcefbrowser *x = make_proxy(owner);
    // Two pixels wide and three high. Only the first has a colour, so its value in the record
    // shows that the pointer is the start of the buffer.
    const uint32_t pixels[2 * 3] = {0xff0080ff, 0, 0, 0, 0, 0};
    const CefRenderHandler::RectList three = {{0, 0, 2, 1}, {1, 1, 1, 1}, {0, 2, 2, 1}};
    x->renderhandler->OnPaint(nullptr, PET_VIEW, three, pixels, 2, 3);
    x->renderhandler->OnPaint(nullptr, PET_POPUP, {{1, 0, 1, 1}}, pixels, 2, 3);
    // A frame with fewer rectangles after one with more gives only its own.
    x->renderhandler->OnPaint(nullptr, PET_VIEW, {}, pixels, 2, 3);
    // The first number tells the view, 0, from a popup, 1. The last call has no rectangles and
    // must not repeat the twelve numbers of the first.
    EXPECT_EQ(calls, (std::vector<std::string>{"onpaint 0 3 [0 0 2 1 1 1 1 1 0 2 2 1] ff0080ff 2x3",
                                               "onpaint 1 1 [1 0 1 1] ff0080ff 2x3", "onpaint 0 0 [] ff0080ff 2x3"}));
    object_free(x);
}

TEST_F(ZovCefBrowserTest, the_pages_cursor_goes_to_the_owner_that_has_a_method_for_it)
{
    recording_owner *owner = make_owner(full_owner_class());
    t_zovcefbrowser *x = make_proxy(owner);
    owner->cursor_answer = 1;
    EXPECT_EQ(zovcefbrowser_oncursorchange(x, reinterpret_cast<void *>(CEF_CURSOR_HAND)), 1);
    // The engine's cursor reaches the proxy through its client.
    owner->cursor_answer = 0;
    // The owner's answer travels back through the proxy and the client: 0 becomes false here and 1
    // becomes true below.
    EXPECT_FALSE(x->cefclient->OnCursorChange(CEF_CURSOR_IBEAM));
    owner->cursor_answer = 1;
    EXPECT_TRUE(x->cefclient->OnCursorChange(CEF_CURSOR_POINTER));
    // The pointer cursor has the number 0 and so arrives as a null pointer. It is still passed to
    // the owner, not taken for a missing cursor.
    EXPECT_EQ(calls, (std::vector<std::string>{"oncursorchange 1", "oncursorchange 2", "oncursorchange 0"}));
    object_free(x);

    t_zovcefbrowser *bare = make_proxy(make_owner(bare_owner_class()));
    // An owner without the method counts as not having taken the cursor.
    EXPECT_EQ(zovcefbrowser_oncursorchange(bare, reinterpret_cast<void *>(CEF_CURSOR_HAND)), 0);
    object_free(bare);
}

TEST_F(ZovCefBrowserTest, an_owner_without_the_methods_gets_empty_answers_and_still_counts_as_there)
{
    t_zovcefbrowser *x = make_proxy(make_owner(bare_owner_class()));
    ZovCefRenderHandler *h = x->renderhandler;
    console_capture console;
    CefRect view;
    // Starts with other values, so an empty result shows that the handler cleared it.
    view.Set(1, 2, 3, 4);
    h->GetViewRect(nullptr, view);
    EXPECT_EQ(view, CefRect());
    CefRect root;
    root.Set(1, 2, 3, 4);
    // True because there is an owner, even though it has no method to answer with; the rectangle
    // then stays at zeros. Once the proxy is freed the same question gives false.
    EXPECT_TRUE(h->GetRootScreenRect(nullptr, root));
    EXPECT_EQ(root, CefRect());
    int sx = 9, sy = 9;
    EXPECT_TRUE(h->GetScreenPoint(nullptr, 5, 7, sx, sy));
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);
    const uint32_t pixel = 0;
    h->OnPaint(nullptr, PET_VIEW, {{0, 0, 1, 1}}, &pixel, 1, 1);
    h->OnPopupSize(nullptr, CefRect{0, 0, 1, 1});
    // A missing method is passed over in silence, with no message in the console.
    EXPECT_TRUE(console.texts().empty());
    object_free(x);
}

TEST_F(ZovCefBrowserTest, after_the_proxy_is_freed_the_engines_callbacks_reach_nobody)
{
    recording_owner *owner = make_owner(full_owner_class());
    t_zovcefbrowser *x = make_proxy(owner);
    // The engine's hold on the handler, through the client it keeps.
    CefRefPtr<ZovCefRenderHandler> handler = x->renderhandler;
    object_free(x);
    // Both the proxy and its client have let go of the handler, so only this test keeps it alive,
    // as the engine might.
    ASSERT_TRUE(handler->HasOneRef());

    CefRect view;
    view.Set(1, 2, 3, 4);
    handler->GetViewRect(nullptr, view);
    // This question has no way to say that it failed, so the rectangle is emptied.
    EXPECT_EQ(view, CefRect());
    CefRect root;
    root.Set(1, 2, 3, 4);
    // Here the false answer tells the engine that nobody replied, and the rectangle keeps the
    // values it came with.
    EXPECT_FALSE(handler->GetRootScreenRect(nullptr, root));
    EXPECT_EQ(root, (CefRect{1, 2, 3, 4}));
    int sx = 9, sy = 9;
    EXPECT_FALSE(handler->GetScreenPoint(nullptr, 5, 7, sx, sy));
    EXPECT_EQ(sx, 9);
    const uint32_t pixel = 0;
    handler->OnPaint(nullptr, PET_VIEW, {{0, 0, 1, 1}}, &pixel, 1, 1);
    handler->OnPopupShow(nullptr, true);
    handler->OnPopupSize(nullptr, CefRect{0, 0, 1, 1});
    handler->OnCursorChange(nullptr, CEF_CURSOR_HAND);
    // The owner is still alive and would have recorded any call, so the empty list shows that the
    // handler no longer reaches it through the freed proxy.
    EXPECT_TRUE(calls.empty());
}

}
