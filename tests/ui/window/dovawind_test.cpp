// The device window as the host program drives it: the test plays the host
// with X windows of its own on a display of its own under openbox, makes
// "dovawind" by class name with a logging stand-in for the patcher view as
// owner, and sets the attributes and sends the messages a host sends.
#include "ui/window/dovawind.h"
#include "ui/window/dovawind_component.h"

#include "support/window_manager.h"
#include "tests/app/toolkit/toolkit_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Set up once before the first test and torn down after the last, so the tests here share one
// display, one toolkit and one registered class.
class OwnDisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The display has to be up first, as the toolkit and the tests' own connections need a
        // server to open.
        display = std::make_unique<zov_test::window_manager_display>();
        ASSERT_TRUE(display->ready()) << "Xvfb and openbox did not start";
        zov_test::toolkit_start();
        dovawind_initclass();
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the toolkit stops while the server it is connected to still
        // runs.
        zov_test::toolkit_stop();
        display.reset();
    }

    std::unique_ptr<zov_test::window_manager_display> display;
};

// Initialised at namespace scope, so the environment is registered before the tests run.
// googletest owns the object and deletes it; this pointer must not be used for that.
const auto *const s_display = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

// The patcher view's side: the attributes a device window reads and writes,
// its content component, and a log of what it is sent.
struct t_deviceview {
    t_object ob;
    double windowrect[4];
    // Gives the attribute its length: with 0 it holds no value, with 4 the rectangle is there to
    // be read. bgcolorcount does the same for the colour.
    long windowrectcount;
    double zoomfactor;
    double bgcolor[4];
    long bgcolorcount;
    juce::Component *content;
    strings *log;
};

t_class *s_deviceview = nullptr;

void deviceview_note(t_deviceview *x, const std::string &what)
{
    // The second view in the iterate test is given no log, so a null one has to be accepted.
    if (x->log)
        x->log->push_back(what);
}

void *deviceview_getcomponent(t_deviceview *x, void **out)
{
    if (out)
        *out = x->content;
    return x->content;
}

void deviceview_activate(t_deviceview *x, void *flag)
{
    deviceview_note(x, "activate " + std::to_string(reinterpret_cast<std::intptr_t>(flag)));
}

void deviceview_close(t_deviceview *x)
{
    deviceview_note(x, "close");
}

void deviceview_scrollto(t_deviceview *x, t_pt *pt, long animate)
{
    // The coordinates are cut to whole numbers, so the point 30, 40 with animate 1 reads "scrollto
    // 30 40 1".
    deviceview_note(x, "scrollto " + std::to_string(static_cast<int>(pt->x)) + " " +
                           std::to_string(static_cast<int>(pt->y)) + " " + std::to_string(animate));
}

t_zov_err zoomfactor_set(t_deviceview *x, t_object *, long ac, t_atom *av)
{
    // A call without values keeps the old zoom but is still logged.
    if (ac > 0)
        x->zoomfactor = atom_getfloat(av);
    char text[32];
    std::snprintf(text, sizeof text, "zoomfactor %g", x->zoomfactor);
    deviceview_note(x, text);
    return ERR_NONE;
}

t_zov_err zoomfactor_get(t_deviceview *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return ERR_FAILED;
    atom_setfloat(*av, x->zoomfactor);
    return ERR_NONE;
}

void deviceview_class()
{
    if (s_deviceview)
        return;
    // The constructor reads s_deviceview when it runs, not now, so it can be passed here although
    // the variable is set only at the end.
    t_class *c = class_new("testdeviceview", fn_cast<method>(+[]() -> void * { return object_alloc(s_deviceview); }),
                           nullptr, sizeof(t_deviceview), nullptr, 0);
    class_addattr(c, attr_offset_array_new("windowrect", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(t_deviceview, windowrectcount),
                                           offsetof(t_deviceview, windowrect)));
    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(t_deviceview, bgcolorcount), offsetof(t_deviceview, bgcolor)));
    // Uses its own getter and setter instead of an offset, so that a write leaves a line in the
    // log.
    class_addattr(c, attribute_new("zoomfactor", gensym("float64"), 0, fn_cast<method>(zoomfactor_get),
                                   fn_cast<method>(zoomfactor_set)));
    class_addmethod(c, fn_cast<method>(deviceview_getcomponent), "getcomponent", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(deviceview_activate), "activate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(deviceview_close), "close", 0);
    class_addmethod(c, fn_cast<method>(deviceview_scrollto), "scrollto", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_deviceview = c;
}

// Looks the method up by name and calls it with exactly the argument types given, so a caller must
// pass what the method declares: hence the casts to long and the typed null pointers in the tests.
// A missing method fails the test and gives a default value instead of a call through null.
template <typename R, typename... A>
R call(t_object *x, const char *name, A... args)
{
    method m = zgetfn(x, gensym(name));
    EXPECT_NE(m, nullptr) << name;
    return m ? fn_cast<R (*)(t_object *, A...)>(m)(x, args...) : R();
}

class dovawind_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        deviceview_class();
        // A connection of the test's own, so that it acts as a separate client beside the toolkit.
        x = XOpenDisplay(nullptr);
        ASSERT_NE(x, nullptr);
        host = make_window(600, 400);
        ASSERT_TRUE(zov_test::pump_until([&] { return viewable(host); }));
        owner = static_cast<t_deviceview *>(object_alloc(s_deviceview));
        owner->log = &log;
        owner->zoomfactor = 1.0;
        owner->content = &content;
    }
    void TearDown() override
    {
        // The device windows go before the view they refer to, and the host windows they sit in go
        // last.
        for (t_object *w : winds)
            object_free(w);
        // Null when SetUp stopped before making it; TearDown runs even then.
        if (owner)
            object_free(owner);
        for (Window w : hosts)
            XDestroyWindow(x, w);
        XCloseDisplay(x);
    }

    // Passes the owner and the view flag as the two creation arguments. What is made is listed in
    // winds, and TearDown frees it.
    t_object *make(long asview = 0, t_object *by = nullptr)
    {
        t_atom a[2];
        atom_setobj(a, by ? by : &owner->ob);
        atom_setlong(a + 1, asview);
        auto *w = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("dovawind"), 2, a));
        if (w)
            winds.push_back(w);
        return w;
    }
    // Needed when a test frees a window itself, or TearDown would free it again.
    void forget(t_object *w) { std::erase(winds, w); }

    // Hosts bypass the window manager so that they map at once.
    Window make_window(int w, int h)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xffffff;
        // The server reads only the attributes named in the mask, so another field needs its bit
        // here too. The host sits at 50, 50, so screen and host coordinates differ.
        Window win = XCreateWindow(x, DefaultRootWindow(x), 50, 50, w, h, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x, win);
        XSync(x, False);
        hosts.push_back(win);
        return win;
    }
    bool viewable(Window win)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(x, win, &a) && a.map_state == IsViewable;
    }
    Window parent_of(Window w)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(x, w, &root, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        return parent;
    }
    // Asks the parent for its children rather than the child for its parent, so it also works for
    // a child window that has been destroyed. Only direct children count.
    bool is_child(Window parent, Window child)
    {
        Window root = 0, p = 0, *children = nullptr;
        unsigned int n = 0;
        bool found = false;
        if (XQueryTree(x, parent, &root, &p, &children, &n))
            for (unsigned int i = 0; i < n; ++i)
                found = found || children[i] == child;
        if (children)
            XFree(children);
        return found;
    }
    // The position is relative to the parent window, so for a holder it is in the host's
    // coordinates.
    juce::Rectangle<int> geometry(Window w)
    {
        Window root = 0;
        int gx = 0, gy = 0;
        unsigned int gw = 0, gh = 0, border = 0, depth = 0;
        XGetGeometry(x, w, &root, &gx, &gy, &gw, &gh, &border, &depth);
        return {gx, gy, static_cast<int>(gw), static_cast<int>(gh)};
    }
    Window focused()
    {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(x, &w, &revert);
        return w;
    }
    static Window syswind(t_object *w)
    {
        // The window id travels as a pointer; 0 means there is no native window.
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(call<void *>(w, "getsyswind")));
    }
    static void set_native(t_object *w, Window host)
    {
        // The value is a window id carried in an object-valued attribute, not the address of an
        // object, so it must not be dereferenced.
        object_attr_setobj(w, gensym("nativehandle"),
                           reinterpret_cast<t_object *>(static_cast<std::uintptr_t>(host)));
    }
    // A full set is eight values: the device's x, y, width and height, then those of its visible
    // part, counted from the device's corner.
    static void set_rects(t_object *w, std::vector<t_atom_long> r)
    {
        object_attr_setlong_array(w, gensym("devicerects"), static_cast<long>(r.size()), r.data());
    }
    static juce::Rectangle<int> rect_of(t_object *w)
    {
        t_rect r{};
        EXPECT_EQ(call<long>(w, "getrect", &r), -1);
        return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height)};
    }
    static DovaDeviceComponent *component_of(t_object *w) { return reinterpret_cast<t_dovawind *>(w)->component; }
    // Shown in the host window, with its holder window mapped there.
    void show_in(t_object *w, Window in)
    {
        // vis attaches to the handle that is set at that moment, so the handle goes first.
        set_native(w, in);
        object_method(w, gensym("vis"));
        // A failed ASSERT leaves only this helper; the calling test goes on. The wait covers both
        // the holder's id and its place in the host, as the second is known only from the server.
        ASSERT_TRUE(zov_test::pump_until([&] { return syswind(w) != 0 && parent_of(syswind(w)) == in; }));
    }

    Display *x = nullptr;
    Window host = 0;
    std::vector<Window> hosts;
    std::vector<t_object *> winds;
    t_deviceview *owner = nullptr;
    juce::Component content;
    strings log;
};

TEST_F(dovawind_test, creation_needs_an_object_as_owner)
{
    t_atom a[2];
    // A number, a symbol and an empty argument list are refused with null, so no window comes into
    // being without an owner.
    atom_setlong(a, 7);
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("dovawind"), 1, a), nullptr);
    atom_setsym(a, gensym("view"));
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("dovawind"), 1, a), nullptr);
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("dovawind"), 0, a), nullptr);
    // A missing second argument makes a window, not a view.
    atom_setobj(a, &owner->ob);
    auto *w = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("dovawind"), 1, a));
    ASSERT_NE(w, nullptr);
    // Made without make(), so it has to be listed by hand to be freed.
    winds.push_back(w);
    EXPECT_NE(dynamic_cast<DovaDeviceWindowComponent *>(component_of(w)), nullptr);
    EXPECT_EQ(object_attr_getobj(w, gensym("assoc")), &owner->ob);
    EXPECT_EQ(object_attr_getfloat(w, gensym("scalefactor")), 1.0);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(w, gensym("devicerects"), &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 0);
    sysmem_freeptr(av);
}

TEST_F(dovawind_test, the_window_takes_the_views_window_rectangle)
{
    // The rectangle is rounded to whole pixels: 300.4 gives 300 and 200.6 gives 201.
    struct {
        double rect[4];
        juce::Rectangle<int> bounds;
    } cases[] = {
        {{10, 20, 300.4, 200.6}, {10, 20, 300, 201}},
        {{0, 5, 120, 80}, {0, 5, 120, 80}},
        // At the origin only the size is taken.
        {{0, 0, 250, 150}, {0, 0, 250, 150}},
    };
    for (const auto &c : cases) {
        std::copy(std::begin(c.rect), std::end(c.rect), owner->windowrect);
        owner->windowrectcount = 4;
        t_object *w = make();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(rect_of(w), c.bounds) << c.rect[0] << " " << c.rect[1];
    }
}

TEST_F(dovawind_test, device_rectangles_place_the_window_and_the_content)
{
    // In the second case 100 + 20 = 120 and 50 + 30 = 80 place the window, which takes the visible
    // 200 by 100, while the content moves to -20, -30 and keeps its full 400 by 300. In the third,
    // -10 + 10 and -5 + 5 bring the window to 0, 0.
    struct {
        std::vector<t_atom_long> rects;
        juce::Rectangle<int> window, content;
    } cases[] = {
        {{100, 50, 400, 300, 0, 0, 400, 300}, {100, 50, 400, 300}, {0, 0, 400, 300}},
        // Only the visible part of the device shows: the content moves up and left.
        {{100, 50, 400, 300, 20, 30, 200, 100}, {120, 80, 200, 100}, {-20, -30, 400, 300}},
        {{-10, -5, 80, 60, 10, 5, 70, 55}, {0, 0, 70, 55}, {-10, -5, 80, 60}},
    };
    t_object *w = make();
    ASSERT_NE(w, nullptr);
    show_in(w, host);
    EXPECT_EQ(content.getParentComponent(), component_of(w));
    EXPECT_TRUE(content.isVisible());
    for (const auto &c : cases) {
        set_rects(w, c.rects);
        EXPECT_EQ(rect_of(w), juce::Rectangle<int>(0, 0, c.window.getWidth(), c.window.getHeight()))
            << "the holder in the host keeps the offset";
        EXPECT_EQ(content.getBounds(), c.content);
        // The component's bounds are right as soon as the attribute is set, but the X window
        // follows through the server, so its geometry is waited for.
        EXPECT_TRUE(zov_test::pump_until([&] { return geometry(syswind(w)) == c.window; })) << c.window.toString();
    }
}

TEST_F(dovawind_test, anything_but_eight_device_values_leaves_the_window_in_place)
{
    t_object *w = make();
    show_in(w, host);
    set_rects(w, {100, 50, 400, 300, 0, 0, 400, 300});
    const juce::Rectangle<int> placed = content.getBounds();
    // Six, nine and no values: none of them is a full set, so the attribute reads back empty while
    // the content keeps the bounds of the last good one.
    for (std::vector<t_atom_long> rects : {std::vector<t_atom_long>{1, 2, 3, 4, 5, 6}, std::vector<t_atom_long>(9, 7),
                                           std::vector<t_atom_long>{}}) {
        set_rects(w, rects);
        EXPECT_EQ(content.getBounds(), placed) << rects.size();
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(w, gensym("devicerects"), &ac, &av);
        EXPECT_EQ(ac, 0) << rects.size();
        sysmem_freeptr(av);
    }
    EXPECT_TRUE(zov_test::pump_until([&] { return geometry(syswind(w)) == juce::Rectangle<int>(100, 50, 400, 300); }));
}

TEST_F(dovawind_test, the_scale_factor_becomes_the_views_zoom)
{
    t_object *w = make();
    show_in(w, host);
    set_rects(w, {0, 0, 200, 100, 0, 0, 200, 100});
    // Drops whatever showing and placing have logged, so the comparison covers the scale factor
    // alone.
    log.clear();
    object_attr_setfloat(w, gensym("scalefactor"), 1.5);
    EXPECT_EQ(owner->zoomfactor, 1.5);
    EXPECT_EQ(log, (strings{"zoomfactor 1.5"}));
}

TEST_F(dovawind_test, getsyswind_answers_the_child_window_in_the_host)
{
    t_object *w = make();
    EXPECT_EQ(syswind(w), 0u);
    // Starts as a non-null value, so the check proves that the method itself writes null. It is
    // not dereferenced.
    juce::ComponentPeer *peer = reinterpret_cast<juce::ComponentPeer *>(1);
    call<void>(w, "getcomponentpeer", &peer);
    EXPECT_EQ(peer, nullptr);
    show_in(w, host);
    call<void>(w, "getcomponentpeer", &peer);
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(syswind(w), static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle())));
    EXPECT_EQ(parent_of(syswind(w)), host);
}

TEST_F(dovawind_test, invis_takes_it_out_and_vis_attaches_to_the_current_handle)
{
    t_object *w = make();
    show_in(w, host);
    const Window first = syswind(w);
    object_method(w, gensym("invis"));
    EXPECT_EQ(content.getParentComponent(), nullptr);
    EXPECT_FALSE(component_of(w)->isVisible());
    EXPECT_TRUE(zov_test::pump_until([&] { return !is_child(host, first); }));
    // The handle may change between hiding and showing, and vis must then use the new host, not
    // the first one.
    const Window second = make_window(300, 200);
    ASSERT_TRUE(zov_test::pump_until([&] { return viewable(second); }));
    show_in(w, second);
    EXPECT_EQ(content.getParentComponent(), component_of(w));
    // Showing twice leaves one holder in the host.
    object_method(w, gensym("vis"));
    ASSERT_TRUE(zov_test::pump_until([&] { return syswind(w) != 0 && parent_of(syswind(w)) == second; }));
    EXPECT_EQ(content.getParentComponent(), component_of(w));
}

TEST_F(dovawind_test, without_a_native_handle_vis_makes_no_window)
{
    // No handle is set on this one. The content is still put into the component; only the native
    // window is left out.
    t_object *w = make();
    object_method(w, gensym("vis"));
    EXPECT_EQ(content.getParentComponent(), component_of(w));
    EXPECT_FALSE(component_of(w)->isOnDesktop());
    EXPECT_EQ(component_of(w)->getParentComponent(), nullptr);
    EXPECT_EQ(syswind(w), 0u);
}

TEST_F(dovawind_test, rectangles_in_and_out_answer_minus_one_when_done)
{
    t_object *w = make();
    // Rounded to the nearest pixel on the way in: 12.4 to 12, 7.6 to 8, 99.5 to 100 and 50.2 to
    // 50.
    t_rect r{12.4, 7.6, 99.5, 50.2};
    EXPECT_EQ(call<long>(w, "setrect", &r), -1);
    EXPECT_EQ(component_of(w)->getBounds(), juce::Rectangle<int>(12, 8, 100, 50));
    t_rect back{};
    EXPECT_EQ(call<long>(w, "getrect", &back), -1);
    EXPECT_EQ(back.x, 12.0);
    EXPECT_EQ(back.height, 50.0);
    EXPECT_EQ(call<long>(w, "getrect", static_cast<t_rect *>(nullptr)), 0);
    EXPECT_EQ(call<long>(w, "setrect", static_cast<t_rect *>(nullptr)), 0);
}

TEST_F(dovawind_test, messages_for_the_view_reach_it)
{
    t_object *w = make();
    t_pt to{30, 40};
    object_method(w, gensym("scrollto"), &to, reinterpret_cast<void *>(1));
    object_method(w, gensym("close"));
    EXPECT_EQ(log, (strings{"scrollto 30 40 1", "close"}));
    EXPECT_EQ(call<t_object *>(w, "getassoc"), &owner->ob);
    EXPECT_EQ(call<t_object *>(w, "getwind"), w);
}

TEST_F(dovawind_test, points_convert_between_the_screen_and_the_window)
{
    t_object *w = make();
    show_in(w, host);
    set_rects(w, {100, 50, 400, 300, 0, 0, 400, 300});
    // Read from the component rather than worked out, so the test does not depend on where the
    // host stands.
    const juce::Point<int> origin = component_of(w)->getScreenPosition();
    double cx = 0, cy = 0;
    call<void>(w, "screentocanvas", static_cast<long>(origin.x + 15), static_cast<long>(origin.y + 25), &cx, &cy);
    EXPECT_EQ(cx, 15.0);
    EXPECT_EQ(cy, 25.0);
    t_atom_long sx = 0, sy = 0;
    // Canvas to screen gives whole pixels, rounded to the nearest: 4.6 and 5.4 both become 5.
    call<void>(w, "canvastoscreen", &sx, &sy, 4.6, 5.4);
    EXPECT_EQ(sx, origin.x + 5);
    EXPECT_EQ(sy, origin.y + 5);
}

TEST_F(dovawind_test, iterate_visits_records_in_creation_order_until_one_answers)
{
    auto *second = static_cast<t_deviceview *>(object_alloc(s_deviceview));
    t_object *a = make();
    t_object *b = make(0, &second->ob);
    // owners and records are filled in step, so one index gives a record and its owner. stop_at is
    // the number of visited records at which the walk answers.
    struct seen {
        std::vector<t_object *> owners, records;
        long stop_at;
    } s{{}, {}, 1};
    using fn = long (*)(t_object *, void *, t_dovawind *);
    // Captures nothing, so it converts to the plain function pointer that iterate takes; its state
    // comes in through data. A nonzero answer ends the walk.
    fn walk = [](t_object *o, void *data, t_dovawind *r) -> long {
        auto *s = static_cast<seen *>(data);
        s->owners.push_back(o);
        s->records.push_back(&r->ob);
        return static_cast<long>(s->records.size()) == s->stop_at ? 7 : 0;
    };
    // Records of other tests' owners may come first; count only ours.
    s.stop_at = 1000;
    // With stop_at at 1000, far above the windows made here, the walk keeps answering 0 and passes
    // the records of both a and b.
    call<long>(a, "iterate", walk, static_cast<void *>(&s));
    const auto ia = std::find(s.records.begin(), s.records.end(), a);
    const auto ib = std::find(s.records.begin(), s.records.end(), b);
    ASSERT_NE(ia, s.records.end());
    ASSERT_NE(ib, s.records.end());
    EXPECT_LT(ia, ib);
    EXPECT_EQ(s.owners[static_cast<size_t>(ib - s.records.begin())], &second->ob);
    // Now the first record answers 7, which iterate must hand back without visiting a second.
    s = {{}, {}, 1};
    EXPECT_EQ(call<long>(a, "iterate", walk, static_cast<void *>(&s)), 7);
    EXPECT_EQ(s.records.size(), 1u);
    // The second view belongs to this test alone, so its window is freed before it, and is first
    // taken off the list that TearDown frees.
    forget(b);
    object_free(b);
    object_free(second);
}

TEST_F(dovawind_test, focus_inside_activates_the_view_and_unselect_gives_it_back_to_the_host)
{
    content.setWantsKeyboardFocus(true);
    t_object *w = make();
    show_in(w, host);
    set_rects(w, {10, 10, 200, 100, 0, 0, 200, 100});
    log.clear();
    // The host puts the keyboard focus into the device's window.
    const Window holder = syswind(w);
    // Setting the input focus is an X error on a window that is not viewable, hence the wait.
    ASSERT_TRUE(zov_test::pump_until([&] { return viewable(holder); }));
    XSetInputFocus(x, holder, RevertToParent, CurrentTime);
    XSync(x, False);
    content.grabKeyboardFocus();
    ASSERT_TRUE(zov_test::pump_until([&] { return content.hasKeyboardFocus(false); }));
    // Looked up in the log rather than compared whole, as other entries may stand around it.
    EXPECT_NE(std::find(log.begin(), log.end(), "activate 1"), log.end());
    object_method(w, gensym("unselectdevice"));
    EXPECT_TRUE(zov_test::pump_until([&] { return focused() == host; }));
    content.setWantsKeyboardFocus(false);
}

TEST_F(dovawind_test, paints_the_views_background_opaque)
{
    // The view's alpha of 0.3 must come out as 1.0, and a colour attribute without values gives
    // white.
    struct {
        long count;
        double rgba[4];
        juce::Colour expected;
    } cases[] = {
        {4, {0.2, 0.4, 0.6, 0.3}, juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.6f, 1.0f)},
        {0, {}, juce::Colours::white},
    };
    // No content, so that nothing covers the background at the sampled pixel.
    owner->content = nullptr;
    for (const auto &c : cases) {
        owner->bgcolorcount = c.count;
        std::copy(std::begin(c.rgba), std::end(c.rgba), owner->bgcolor);
        t_object *w = make();
        component_of(w)->setSize(20, 10);
        const juce::Image image = component_of(w)->createComponentSnapshot({0, 0, 20, 10});
        EXPECT_EQ(image.getPixelAt(10, 5).toString(), c.expected.toString()) << c.count;
        EXPECT_TRUE(component_of(w)->isOpaque());
    }
}

TEST_F(dovawind_test, the_view_variant_lives_in_the_native_view)
{
    t_object *w = make(1);
    auto *view = dynamic_cast<DovaDeviceViewComponent *>(component_of(w));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    set_native(w, host);
    object_method(w, gensym("vis"));
    ASSERT_TRUE(view->isOnDesktop());
    EXPECT_TRUE(zov_test::pump_until([&] { return syswind(w) != 0 && parent_of(syswind(w)) == host; }));
    EXPECT_EQ(content.getParentComponent(), view);
    // Where the window variant takes the size of the visible part, this one takes the device's 320
    // by 240, and the content stays at 0, 0 in spite of the offset 20, 30.
    set_rects(w, {100, 50, 320, 240, 20, 30, 100, 100});
    EXPECT_EQ(view->getWidth(), 320);
    EXPECT_EQ(view->getHeight(), 240);
    EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 320, 240));
    // A null native view only takes it off the desktop.
    set_native(w, 0);
    object_method(w, gensym("vis"));
    EXPECT_FALSE(view->isOnDesktop());
    EXPECT_EQ(content.getParentComponent(), view);
    object_method(w, gensym("unselectdevice"));
}

TEST_F(dovawind_test, a_freed_view_is_forgotten)
{
    // An owner apart from the fixture's, so that it can be freed in the middle of the test without
    // TearDown freeing it again.
    auto *gone = static_cast<t_deviceview *>(object_alloc(s_deviceview));
    strings heard;
    gone->log = &heard;
    gone->content = &content;
    t_object *w = make(0, &gone->ob);
    // The window outlives its view here. It must drop the pointer, or the messages below would go
    // to freed memory.
    object_free(gone);
    EXPECT_EQ(object_attr_getobj(w, gensym("assoc")), nullptr);
    object_method(w, gensym("close"));
    // A valid host is set, so it is the missing view, not a missing handle, that keeps the content
    // out.
    set_native(w, host);
    object_method(w, gensym("vis"));
    set_rects(w, {0, 0, 10, 10, 0, 0, 10, 10});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(content.getParentComponent(), nullptr);
}

TEST_F(dovawind_test, freeing_a_shown_window_takes_it_out_of_the_host)
{
    t_object *w = make();
    show_in(w, host);
    // Remembered first, as w cannot be asked once it is freed.
    const Window holder = syswind(w);
    forget(w);
    object_free(w);
    EXPECT_EQ(content.getParentComponent(), nullptr);
    EXPECT_TRUE(zov_test::pump_until([&] { return !is_child(host, holder); }));
}

}
