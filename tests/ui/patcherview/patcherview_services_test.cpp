// What a patcher view does for the objects that use it: mouse listeners
// (held weakly), file drags decided by its owner, images of boxes, the
// screens over a disabled or frozen view, tinges on request and the notices
// about contained views.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "support/ui_box.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/jpatchercontroller.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sysmem.h"
#include "ui/patcherview/patcherview_internal.h"
#include "ui/text/textfield_component.h"
#include "ui/editing/jboxview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

// Message, class and attribute names go through here, since lookups such as zgetfn and
// class_findbyname take a symbol and not a C string.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// One log shared by the listeners, owners and clients below. Tests compare it whole and in order,
// so a step must clear it first when earlier entries would get in the way.
strings s_heard;

// Hears the mouse over a view: "mousedown name x y".
struct listener {
    // Must stay the first member: object_alloc's result is cast to listener, and tests hand &x->ob
    // to the view, whose calls arrive here as listener pointers again.
    t_object ob;
    // The pointer is kept, not the text, so it must outlive the listener. The tests pass string
    // literals.
    const char *name;
};

// One body serves both button messages: the message name is a template argument, because the
// handler's parameters do not say which message was sent.
template <const char *Name>
void listener_mouse(listener *x, t_object *, t_pt pt, long)
{
    // Rounded to whole numbers so that the entry can be compared as exact text, for example
    // "mousedown first 30 20".
    s_heard.push_back(std::string(Name) + " " + x->name + " " + std::to_string(std::lround(pt.x)) + " " +
                      std::to_string(std::lround(pt.y)));
}
// Named arrays are needed here, as a string literal cannot be a template argument. The same names
// serve as the message names when the methods are added.
constexpr char k_down[] = "mousedown", k_up[] = "mouseup";

void listener_wheel(listener *x, t_object *, t_pt pt, long, double dx, double dy)
{
    // The deltas are logged in hundredths, so fractions survive the rounding: 0.25 becomes 25 and
    // -0.5 becomes -50.
    s_heard.push_back(std::string("mousewheel ") + x->name + " " + std::to_string(std::lround(pt.x)) + " " +
                      std::to_string(std::lround(pt.y)) + " " + std::to_string(std::lround(dx * 100)) + " " +
                      std::to_string(std::lround(dy * 100)));
}

// Makes the class on the first call and reuses it afterwards. The class has no constructor or free
// method and is not registered; objects come straight from the class pointer, and the test that
// asks for one frees it.
listener *listener_new(const char *name)
{
    static t_class *c = [] {
        t_class *k = class_new("pvstest_listener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(k, fn_cast<method>(listener_mouse<k_down>), k_down, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(listener_mouse<k_up>), k_up, ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(listener_wheel), "mousewheel", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<listener *>(object_alloc(c));
    // Set by hand because object_alloc runs no constructor of the class.
    x->name = name;
    return x;
}

// A view's owner; which drag hooks it has depends on its class.
struct owner {
    t_object ob;
    // The answer owner_interested gives. It matters only for classes made with that hook; the
    // final drop case leaves it unset because its class lacks the hook.
    long interested;
};

// Logs that it was asked, then answers with the number the test stored, carried in the
// pointer-sized return value.
void *owner_interested(owner *x, t_object *, t_pt, long, t_atom *)
{
    s_heard.push_back("isinterestedinfiledrag");
    return reinterpret_cast<void *>(x->interested);
}

// Logs the point and the first file's name, or "-" when there are no atoms.
void *owner_dropfiles(owner *, t_object *, t_pt pt, long ac, t_atom *av)
{
    s_heard.push_back("dropfiles " + std::to_string(std::lround(pt.x)) + " " + std::to_string(std::lround(pt.y)) +
                      " " + (ac > 0 ? atom_getsym(av)->s_name : "-"));
    // A value unlike 0 and 1, so the test can tell that the view passes on the owner's own answer.
    return reinterpret_cast<void *>(7);
}

// Builds the class name from the hooks it gets, so each combination has a class of its own: both
// hooks give "pvstest_owner_i_d". A repeated request finds the registered class, as happens when
// the file-drag test asks for (false, true) a second time.
t_class *owner_class(bool hears_interest, bool takes_drops)
{
    const std::string name = std::string("pvstest_owner") + (hears_interest ? "_i" : "") + (takes_drops ? "_d" : "");
    if (t_class *c = class_findbyname(_sym_nobox, S(name.c_str())))
        return c;
    t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(owner), nullptr, 0);
    if (hears_interest)
        class_addmethod(c, fn_cast<method>(owner_interested), "isinterestedinfiledrag", ATOM_PRIVATE, 0);
    if (takes_drops)
        class_addmethod(c, fn_cast<method>(owner_dropfiles), "dropfiles", ATOM_PRIVATE, 0);
    // Without this the lookup above would not find the class on a later call.
    class_register(_sym_nobox, c);
    return c;
}

// Adds to the drawing fixture what these tests need: views with a real peer, made-up pointer
// input, views with an owner, and calls to view methods with typed arguments.
class patcherview_services_test : public zov_test::view_drawing_test {
protected:
    void SetUp() override
    {
        view_drawing_test::SetUp();
        // The log is a global, so entries left by an earlier test would otherwise show up in this
        // one's comparisons.
        s_heard.clear();
    }
    void TearDown() override
    {
        // Views put on the desktop are taken off before the base fixture tears down. The null
        // check allows for a view without a component, and views that were not shown are passed
        // over.
        for (t_object *v : views)
            if (PatcherComponent *c = pc(v); c && c->isOnDesktop())
                c->removeFromDesktop();
        view_drawing_test::TearDown();
    }
    // A locked view on the desktop, so the pointer reaches it through its peer.
    t_object *shown_view()
    {
        t_object *v = view(true, 200, 120);
        patcherview_set_visible(v, 1);
        pc(v)->setBounds(40, 40, 200, 120);
        // This creates the peer that click and the wheel test send their events to. Without it
        // getPeer would return null.
        pc(v)->addToDesktop(0);
        return v;
    }
    // Sends a move without buttons, a press and a release at the same point. The coordinates are
    // the peer's, relative to the view and not to the screen.
    void click(t_object *v, int x, int y)
    {
        for (bool down : {false, true, false}) {
            juce::ModifierKeys mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
            // Each event is 500 ms after the one before, so the presses of two clicks in a row lie
            // 1500 ms apart and time never runs backwards.
            pc(v)->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                               juce::Point<float>(float(x), float(y)), mods,
                                               juce::MouseInputSource::defaultPressure,
                                               juce::MouseInputSource::defaultOrientation, time += 500);
        }
    }
    // Sends a message with one object and narrows the pointer-sized result to a long, so that
    // answers such as 0 and -1 can be compared as numbers.
    static long answer(t_object *v, const char *message, t_object *o)
    {
        return static_cast<long>(reinterpret_cast<t_atom_long>(object_method(v, S(message), o)));
    }
    // Makes a view from two atoms, the patcher first and its owner second. The view is added to
    // the fixture's list, so a test that frees it must take it off that list first.
    t_object *owned_view(t_object *o)
    {
        t_atom av[2];
        atom_setobj(av, patcher.patcher());
        atom_setobj(av + 1, o);
        auto *v = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        views.push_back(v);
        return v;
    }
    using drag_call = void *(*)(t_object *, t_pt, long, t_atom *);
    // Calls the method through a typed pointer because it takes a t_pt by value, which the untyped
    // arguments of object_method do not suit. Without a file it passes a count of 0 and no atoms.
    static long drag(t_object *v, const char *message, t_pt pt, const char *file = nullptr)
    {
        t_atom a;
        atom_setsym(&a, S(file ? file : ""));
        method m = zgetfn(v, S(message));
        EXPECT_NE(m, nullptr) << message;
        // The value -99 stands for a missing method and matches none of the answers the tests
        // expect, so the caller's own comparison fails too.
        return m ? static_cast<long>(reinterpret_cast<t_atom_long>(
                       fn_cast<drag_call>(m)(v, pt, file ? 1 : 0, file ? &a : nullptr)))
                 : -99;
    }

    // A made-up clock in milliseconds, moved on by click and by the wheel event, so that the order
    // and spacing of the input do not depend on how fast the test runs.
    juce::int64 time = 1000;
};

// Listeners are checked through the peer, the way real input arrives. The move that click sends
// first leaves no entry, as the listener class has no method for it.
TEST_F(patcherview_services_test, mouse_listeners_hear_the_pointer_and_one_freed_unremoved_hears_no_more)
{
    t_object *v = shown_view();
    listener *first = listener_new("first");
    listener *second = listener_new("second");
    EXPECT_EQ(answer(v, "addmouselistener", &first->ob), 0);
    EXPECT_EQ(answer(v, "addmouselistener", &second->ob), 0);
    click(v, 30, 20);
    // Each in the order added, at the canvas point.
    EXPECT_EQ(s_heard, (strings{"mousedown first 30 20", "mousedown second 30 20", "mouseup first 30 20",
                                "mouseup second 30 20"}));

    // The wheel comes with its deltas.
    s_heard.clear();
    // The first two values are the horizontal and vertical deltas; the three flags after them are
    // off.
    juce::MouseWheelDetails wheel{0.25f, -0.5f, false, false, false};
    pc(v)->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, {30, 20}, time += 500, wheel);
    EXPECT_EQ(s_heard, (strings{"mousewheel first 30 20 25 -50", "mousewheel second 30 20 25 -50"}));
    s_heard.clear();

    // Removing the second leaves the first listening; a second removal finds none.
    EXPECT_EQ(answer(v, "removemouselistener", &second->ob), 0);
    // Here -1 means that the listener was not in the list, while 0 reports a change made.
    EXPECT_EQ(answer(v, "removemouselistener", &second->ob), -1);
    s_heard.clear();
    click(v, 50, 10);
    EXPECT_EQ(s_heard, (strings{"mousedown first 50 10", "mouseup first 50 10"}));

    // The first goes without a word to the view: nothing reaches its freed memory.
    object_free(first);
    s_heard.clear();
    click(v, 50, 10);
    EXPECT_TRUE(s_heard.empty());
    EXPECT_EQ(answer(v, "removemouselistener", &first->ob), -1);
    // The view's list has room for the next one.
    EXPECT_EQ(answer(v, "addmouselistener", &second->ob), 0);
    click(v, 5, 6);
    EXPECT_EQ(s_heard, (strings{"mousedown second 5 6", "mouseup second 5 6"}));
    object_free(second);
}

TEST_F(patcherview_services_test, file_drags_go_to_the_owner_that_takes_them)
{
    struct row {
        const char *name;
        bool has_owner, hears_interest, takes_drops;
        long interested;
        long expected;
        strings heard;
    };
    // When the owner has the interest hook, its answer decides, even against a dropfiles method
    // ("deciding no") or without one ("deciding yes"). Without the hook, having dropfiles is
    // enough for 1, and no owner or no hooks gives 0.
    const row rows[] = {
        {"no owner", false, false, false, 0, 0, {}},
        {"owner without hooks", true, false, false, 0, 0, {}},
        {"owner taking drops", true, false, true, 0, 1, {}},
        {"owner deciding no", true, true, true, 0, 0, {"isinterestedinfiledrag"}},
        {"owner deciding yes", true, true, false, 1, 1, {"isinterestedinfiledrag"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_heard.clear();
        owner *o = nullptr;
        if (r.has_owner) {
            o = static_cast<owner *>(object_alloc(owner_class(r.hears_interest, r.takes_drops)));
            o->interested = r.interested;
        }
        // view also adds to the fixture's list, so the pop_back below is right for both kinds.
        t_object *v = r.has_owner ? owned_view(&o->ob) : view(true);
        EXPECT_EQ(drag(v, "isinterestedinfiledrag", {3, 4}), r.expected);
        EXPECT_EQ(s_heard, r.heard);
        // Taken off the list before it is freed, or TearDown would reach a freed view. The view
        // goes before its owner, so it does not outlive the object it refers to.
        views.pop_back();
        object_free(v);
        if (o)
            object_free(o);
    }
    // The drop reaches the owner with its point and files; its answer comes back.
    s_heard.clear();
    auto *o = static_cast<owner *>(object_alloc(owner_class(false, true)));
    t_object *v = owned_view(&o->ob);
    EXPECT_EQ(drag(v, "dropfiles", {12, 34}, "song.aif"), 7);
    // The owner has no dragenter method. The view answers 0 and the log still holds nothing but
    // the drop.
    EXPECT_EQ(drag(v, "dragenter", {12, 34}, "song.aif"), 0);
    EXPECT_EQ(s_heard, strings{"dropfiles 12 34 song.aif"});
    views.pop_back();
    object_free(v);
    object_free(o);
}

TEST_F(patcherview_services_test, a_box_image_is_four_times_its_size_and_leaves_zoom_scroll_and_selection)
{
    t_object *near = box("vdt_box", "10 10 40 20");
    // Far outside the 200 by 120 view, so the image cannot simply be copied from what is visible.
    t_object *far = box("vdt_box", "900 700 50 30");
    jpatcher_set_locked(patcher.patcher(), 0);
    t_object *v = view(false, 200, 120);
    select_boxes(v, {near});
    pc(v)->scrollViewportTo({0, 0}, false);
    // Remembered to prove that drawing the distant box leaves the scroll position as it was.
    const juce::Point<int> at = pc(v)->getViewport()->getViewPosition();
    t_rect r{900, 700, 50, 30};
    using image_call = t_jsurface *(*)(t_object *, t_object *, t_rect *);
    auto *s = fn_cast<image_call>(zgetfn(v, S("getboximage")))(v, far, &r);
    ASSERT_NE(s, nullptr);
    // Four times the box's 50 by 30 gives 200 by 120. That this equals the view's own size is a
    // coincidence of the numbers chosen.
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 200);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 120);
    // The caller owns the returned surface and has to destroy it.
    jgraphics_surface_destroy(s);
    EXPECT_EQ(pc(v)->getViewport()->getViewPosition(), at);
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v), 1.0);
    EXPECT_EQ(pc(v)->getSelectedBoxObjects(), std::vector<t_object *>{near});
    // No box component: none.
    EXPECT_EQ(fn_cast<image_call>(zgetfn(v, S("getboximage")))(v, nullptr, &r), nullptr);
}

TEST_F(patcherview_services_test, an_image_of_the_view_is_drawn_at_its_scale_and_leaves_the_zoom)
{
    box("vdt_box", "10 10 40 20");
    t_object *v = view(true, 200, 120);
    using image_call = t_jsurface *(*)(t_object *, t_rect *, double);
    t_rect r{0, 0, 60, 40};
    struct row {
        double scale;
        int width, height;
    };
    // The image's size is the rectangle times the scale: 60 by 40 becomes 120 by 80 at 2 and 30 by
    // 20 at 0.5. The zoom factor is checked after each image, as the view must still be at 1.
    for (const row &w : {row{1, 60, 40}, row{2, 120, 80}, row{0.5, 30, 20}}) {
        SCOPED_TRACE(w.scale);
        t_jsurface *s = fn_cast<image_call>(zgetfn(v, S("getzoomedimage")))(v, &r, w.scale);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(s), w.width);
        EXPECT_EQ(jgraphics_image_surface_get_height(s), w.height);
        jgraphics_surface_destroy(s);
        EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(v), 1.0);
    }
    // An empty rectangle takes the whole content.
    t_rect empty{0, 0, 0, 10};
    t_jsurface *all = fn_cast<image_call>(zgetfn(v, S("getzoomedimage")))(v, &empty, 1);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(all), pc(v)->getContentComponent()->getWidth());
    EXPECT_EQ(jgraphics_image_surface_get_height(all), pc(v)->getContentComponent()->getHeight());
    jgraphics_surface_destroy(all);
}

TEST_F(patcherview_services_test, the_disable_and_freeze_screens_cover_the_view_on_request)
{
    t_object *v = view(true, 200, 120);
    using two = void (*)(t_object *, long, long);
    using three = void (*)(t_object *, long, long, long);
    fn_cast<two>(zgetfn(v, S("disableui")))(v, 1, 0);
    EXPECT_TRUE(pc(v)->getDisableScreen()->isVisible());
    // The screen has to cover the whole view, so its bounds are compared with the view's local
    // bounds.
    EXPECT_EQ(pc(v)->getDisableScreen()->getBounds(), pc(v)->getLocalBounds());
    fn_cast<two>(zgetfn(v, S("disableui")))(v, 0, 0);
    EXPECT_FALSE(pc(v)->getDisableScreen()->isVisible());
    // Only the frozen state (kind 2) of the host's device shows the freeze screen.
    fn_cast<three>(zgetfn(v, S("devicestate")))(v, 1, 1, 0);
    EXPECT_FALSE(pc(v)->getFreezeScreen()->isVisible());
    fn_cast<three>(zgetfn(v, S("devicestate")))(v, 2, 1, 0);
    EXPECT_TRUE(pc(v)->getFreezeScreen()->isVisible());
    // The tolerance of 0.01 leaves room for alpha being stored in steps of 1/255, about 0.004.
    EXPECT_NEAR(pc(v)->getFreezeScreen()->getColour().getFloatAlpha(), 100.0 / 255, 0.01);
}

TEST_F(patcherview_services_test, tinge_covers_the_span_of_the_boxes_and_is_answered_only_when_kept)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "100 60 30 30");
    t_object *v = view(true, 200, 120);
    using tinge_call = void *(*)(t_object *, long, t_atom *, t_atom *, long, long, long);
    auto tinge = fn_cast<tinge_call>(zgetfn(v, S("tinge")));
    t_atom av[2];
    atom_setobj(av, a);
    atom_setobj(av + 1, b);
    // Not kept: nothing answered, nothing listed, but drawn over the span.
    EXPECT_EQ(tinge(v, 2, av, nullptr, 0, 0, 0), nullptr);
    EXPECT_TRUE(pc(v)->getTinges().empty());
    ASSERT_EQ(pc(v)->getToolsLayer()->getNumChildComponents(), 1);
    auto *timed = dynamic_cast<TingeComponent *>(pc(v)->getToolsLayer()->getChildComponent(0));
    ASSERT_NE(timed, nullptr);
    // The boxes span (10, 10) to (130, 90), which is 120 by 80. The tinge reaches 4 further on
    // each side, hence (6, 6) with 128 by 88.
    EXPECT_EQ(timed->getTargetBoundsCanvasRelative(), (juce::Rectangle<double>(6, 6, 128, 88)));
    // Kept: answered and listed, until the view fades it ("fadetinge", as the patcher's move ends).
    auto *kept = static_cast<TingeComponent *>(tinge(v, 1, av + 1, nullptr, 0, 0, 1));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(pc(v)->getTinges().size(), 1u);
    object_method(v, S("fadetinge"), kept, reinterpret_cast<void *>(0L));
    EXPECT_TRUE(pc(v)->getTinges().empty());
    // Fading takes the tinge off the list at once, but the component is still there while it
    // fades, so the pointer can be asked.
    EXPECT_TRUE(kept->isFading());
    // Nothing for no boxes or a box that is not the patcher's.
    t_atom none;
    // The view itself serves as an object that is not one of the patcher's boxes.
    atom_setobj(&none, v);
    EXPECT_EQ(tinge(v, 1, &none, nullptr, 0, 0, 1), nullptr);
    // The count decides: with 0 the valid box in av is not looked at, and the answer is null even
    // though a kept tinge was asked for.
    EXPECT_EQ(tinge(v, 0, av, nullptr, 0, 0, 1), nullptr);
}


// A box whose object answers "tingeaction" with a result highlights itself:
// the tinge covers the others only.
TEST_F(patcherview_services_test, a_box_that_answers_its_tinge_action_is_left_out_of_the_tinge)
{
    // Built once and shared by later calls. A failed creation leaves it null, which the assertion
    // below catches before a box is made from it.
    static t_class *self = [] {
        t_class *c = zov_test::test_box_class("pvstest_selftinge", JBOX_CLASSBIT16);
        // Hands back the number in the atom it was given, so a row can choose the result. The plus
        // sign turns the lambda into a plain function pointer, which fn_cast needs.
        auto action = +[](t_object *, t_atom *a, t_atom_long *result) { *result = atom_getlong(a); };
        if (c)
            class_addmethod(c, fn_cast<method>(action), "tingeaction", ATOM_PRIVATE, 0);
        return c;
    }();
    ASSERT_NE(self, nullptr);
    t_object *plain = box("vdt_box", "10 10 40 20");
    t_object *answering = box("pvstest_selftinge", "100 60 30 30");
    t_object *v = view(true, 200, 120);
    using tinge_call = void *(*)(t_object *, long, t_atom *, t_atom *, long, long, long);
    auto tinge = fn_cast<tinge_call>(zgetfn(v, S("tinge")));
    t_atom av[2], actions[2];
    atom_setobj(av, plain);
    atom_setobj(av + 1, answering);
    // With 1 the answering box is left out and the plain box alone is covered: 40 by 20 with 4
    // added on each side is 48 by 28. With 0 both are covered, as in the test above.
    const struct {
        long answer; // the action the answering box is given: its result
        juce::Rectangle<double> tinged;
    } rows[] = {{1, {6, 6, 48, 28}}, {0, {6, 6, 128, 88}}};
    for (const auto &r : rows) {
        // The actions run parallel to the boxes. The plain box gets 1 in both rows and is tinged
        // all the same, so it is the box's answer that counts and not the action's value.
        atom_setlong(actions, 1);
        atom_setlong(actions + 1, r.answer);
        auto *t = static_cast<TingeComponent *>(tinge(v, 2, av, actions, 0, 0, 1));
        ASSERT_NE(t, nullptr) << r.answer;
        EXPECT_EQ(t->getTargetBoundsCanvasRelative(), r.tinged) << r.answer;
        // Fades the kept tinge so that the next row does not start with this one still listed.
        object_method(v, S("fadetinge"), t, reinterpret_cast<void *>(-1L));
    }
    // Only the answering box: nothing left to tinge.
    EXPECT_EQ(tinge(v, 1, av + 1, actions, 0, 0, 1), nullptr);
}

// Showing boxes without a tinge scrolls only a view that may scroll both ways.
TEST_F(patcherview_services_test, showing_boxes_scrolls_only_a_view_that_scrolls_both_ways)
{
    // Lies beyond the 200 by 120 view in both directions, so showing it would need scrolling both
    // ways.
    t_object *far = box("vdt_box", "500 400 40 20");
    t_atom a;
    atom_setobj(&a, far);
    const struct {
        long h, v;
        bool moves;
    } rows[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const auto &r : rows) {
        // Set on the patcher before the row's view is made. Each row gets a new view, so a scroll
        // in an earlier row cannot pass for one in this row.
        object_attr_setlong(patcher.patcher(), S("enablehscroll"), r.h);
        object_attr_setlong(patcher.patcher(), S("enablevscroll"), r.v);
        t_object *v = view(true, 200, 120);
        auto *pv = reinterpret_cast<t_patcherview *>(v);
        // Calls the internal function directly, and null is the expected result because no tinge
        // is asked for. Whether the view moved is then read from its distance to the origin.
        EXPECT_EQ(patcherview_detail::patcherview_showboxes(pv, 1, &a, nullptr, true, false, false, false), nullptr);
        EXPECT_EQ(pc(v)->getViewport()->getViewPosition() != juce::Point<int>(), r.moves) << r.h << " " << r.v;
    }
}

// Records "notification object" for what the views and boxes it hears tell it.
struct client {
    t_object ob;
};

void *client_notify(client *, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // Attribute changes are left out, since they would mix with the notices the test is about.
    if (msg == _sym_attr_modified)
        return nullptr;
    std::string what = msg->s_name;
    // The suffix shows that the notice carried something, without tying the expected text to an
    // address.
    what += data ? " with data" : "";
    (void)sender;
    s_heard.push_back(what);
    return nullptr;
}

// Attaches the new client to the object it is to hear, after which that object's notices arrive in
// client_notify. The caller frees the client.
client *client_new(t_object *heard)
{
    static t_class *c = [] {
        t_class *k = class_new("pvstest_client", nullptr, nullptr, sizeof(client), nullptr, 0);
        class_addmethod(k, fn_cast<method>(client_notify), "notify", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<client *>(object_alloc(c));
    object_attach_byptr_register(x, heard, _sym_nobox);
    return x;
}

TEST_F(patcherview_services_test, notices_reach_the_views_and_the_boxes_clients)
{
    t_object *a = box("vdt_box", "10 10 40 20");
    t_object *b = box("vdt_box", "10 80 40 20");
    t_object *v = view(true, 200, 120);
    // Both clients write to the same log without naming themselves. A single expected entry
    // therefore also proves that the notice was not heard twice.
    client *of_view = client_new(v);
    client *of_box = client_new(a);
    // The kind is both the method looked up and the symbol passed to it. The two atoms hold the
    // notice's name and the object it is about, in that order.
    auto send = [&](const char *kind, const char *what, t_object *o) {
        t_atom av[2];
        atom_setsym(av, S(what));
        atom_setobj(av + 1, o);
        using notify_call = void (*)(t_object *, t_symbol *, long, t_atom *);
        fn_cast<notify_call>(zgetfn(v, S(kind)))(v, S(kind), 2, av);
    };
    // A box without a component here still has its move told.
    pc(v)->boxnotify_free(a);
    // Makes sure the component is really gone, or the next step would not test a box without one.
    ASSERT_EQ(bc(v, a), nullptr);
    send("boxnotify", "patching_rect", a);
    EXPECT_EQ(s_heard, strings{"moved_or_resized with data"});
    s_heard.clear();
    // Unlike the move, this notice gives the box a component again, as the check below shows.
    send("boxnotify", "newobject", a);
    EXPECT_NE(bc(v, a), nullptr);
    EXPECT_EQ(s_heard, strings{"boxnotify_newobject with data"});
    s_heard.clear();
    t_object *cord = connect(a, 0, b, 0);
    // Making the cord may itself be told to the clients, so the log is cleared before the notices
    // sent by hand.
    s_heard.clear();
    send("linenotify", "lineconnected", cord);
    send("linenotify", "linedisconnected", cord);
    // An unknown notice is dropped without an entry, so the expected list has two items for three
    // calls.
    send("linenotify", "nosuchnotice", cord);
    EXPECT_EQ(s_heard, (strings{"lineconnected with data", "linedisconnected with data"}));
    // Too few atoms, or no symbol first: nothing.
    s_heard.clear();
    // One atom names a known notice but no object, so nothing may be passed on.
    t_atom one;
    atom_setsym(&one, S("newobject"));
    using notify_call = void (*)(t_object *, t_symbol *, long, t_atom *);
    fn_cast<notify_call>(zgetfn(v, S("boxnotify")))(v, S("boxnotify"), 1, &one);
    EXPECT_TRUE(s_heard.empty());
    object_free(of_view);
    object_free(of_box);
}

// Answering 1 is what lets jboxview_can_display_containingview succeed for this box in the test
// below.
long pvs_viewbox_candisplayview(t_object *)
{
    return 1;
}

// Gives two sizes. The test's expected patching rectangle, 200 by 150, comes from the first pair.
void pvs_viewbox_defaultsize(t_object *, double *pw, double *ph, double *qw, double *qh)
{
    *pw = 200;
    *ph = 150;
    *qw = 120;
    *qh = 90;
}

// Showing and hiding the view inside a box resizes the box once, however
// many views its patcher has.
TEST_F(patcherview_services_test, a_box_showing_or_hiding_its_view_takes_its_size_once)
{
    if (t_class *c = zov_test::test_box_class("pvs_viewbox", JBOX_CLASSBIT16, 1, 1)) {
        class_addmethod(c, fn_cast<method>(pvs_viewbox_candisplayview), "candisplayview", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(pvs_viewbox_defaultsize), "boxview_getdefaultsize", ATOM_PRIVATE, 0);
        jboxview_addmessages(c);
    }
    t_object *b = box("pvs_viewbox", "10 10 50 20");
    // Two views of the same patcher, so that a resize repeated for each view would show in the
    // sizes below.
    view(false);
    view(false);
    ASSERT_TRUE(jboxview_can_display_containingview(b));
    object_attr_setlong(b, S("viewvisibility"), 1);
    EXPECT_EQ(zov_test::attr_numbers(b, "patching_rect"), (std::vector<double>{10, 10, 200, 150}));
    // Hiding has to bring back the 50 by 20 from before the view was shown, so that size must not
    // be overwritten by the shown one.
    object_attr_setlong(b, S("viewvisibility"), 0);
    EXPECT_EQ(zov_test::attr_numbers(b, "patching_rect"), (std::vector<double>{10, 10, 50, 20}));
}

// The console's news: an error and a warning exclude each other.
TEST_F(patcherview_services_test, console_news_keeps_one_of_error_and_warning)
{
    t_object *v = view(true);
    auto *x = reinterpret_cast<t_patcherview *>(v);
    struct row {
        t_atom_long state;
        char news, error, warning;
    };
    // The rows run in order on one view. -2 sets the warning, -1 swaps it for the error and may be
    // repeated, 3 leaves news with neither, and 0 clears the three flags.
    const row rows[] = {{-2, 1, 0, 1}, {-1, 1, 1, 0}, {-1, 1, 1, 0}, {3, 1, 0, 0}, {0, 0, 0, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.state);
        // The state travels in the notice's data argument as a pointer-sized number, so it is not
        // an address to follow.
        object_method(v, S("notify"), S("__zovwindow__"), S("zovwindow_updated"), nullptr,
                      reinterpret_cast<void *>(r.state));
        EXPECT_EQ(x->consolenews, r.news);
        EXPECT_EQ(x->consoleerror, r.error);
        EXPECT_EQ(x->consolewarning, r.warning);
    }
}


// A stand-in for the message box: a box of that class name the controller
// opens for typing, with a text field edited whenever the view is unlocked.
struct message_box {
    // The only member, so a message_box pointer and the pointer to its t_jbox hold the same
    // address.
    t_jbox box;
};

// Two tests call this, so it must bear being run again: the class is registered only when
// ui_box_class hands one back.
void message_box_class()
{
    t_class *c = zov_test::ui_box_class(
        "message", sizeof(message_box),
        fn_cast<method>(+[](t_symbol *s, long argc, t_atom *argv) -> void * {
            return zov_test::ui_box_new<message_box>(
                s, argc, argv,
                +[](message_box *x) {
                    // Set while the box is being built, before a view can open it for editing.
                    object_attr_setchar(jbox_get_textfield(&x->box.b_ob), S("editwhenunlocked"), 1);
                },
                JBOX_TEXTFIELD);
        }),
        fn_cast<method>(+[](message_box *x) { jbox_free(&x->box); }));
    if (c)
        class_register(_sym_box, c);
}

// A box the controller makes for typing opens for editing in the view it works in.
TEST_F(patcherview_services_test, a_new_message_box_opens_for_editing_and_endeditbox_closes_it)
{
    message_box_class();
    // Unlocked, because the box's text field is set to be edited in that state.
    t_object *v = view(false);
    t_object *controller = jpatcher_get_controller(patcher.patcher());
    ASSERT_NE(controller, nullptr);
    // The box's description is wrapped in a dictionary under the key "box", the same nesting that
    // patcher files use for their boxes.
    t_dictionary *box = zov_test::box_dictionary({{"zovclass", "message"}, {"patching_rect", "20 20 50 20"}});
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, S("box"), reinterpret_cast<t_object *>(box));
    t_atom a;
    atom_setobj(&a, wrapper);
    // The view and the request to edit are both set before newobjects, as they apply to the box
    // that call makes. The view is cleared again right after it.
    jpatchercontroller_setpatcherview(controller, v);
    jpatchercontroller_setautoeditnextbox(controller);
    jpatchercontroller_newobjects(controller, 0x11, 1, &a);
    jpatchercontroller_setpatcherview(controller, nullptr);
    object_free(wrapper);
    // The controller's call is not used for its result, so the new box is fetched as the patcher's
    // last object.
    t_object *made = jpatcher_get_lastobject(patcher.patcher());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(pc(v)->getEditBox(), made);
    using typed_call = void (*)(t_object *, t_symbol *, long, t_atom *);
    fn_cast<typed_call>(zgetfn(v, S("endeditbox")))(v, S("endeditbox"), 0, nullptr);
    EXPECT_EQ(pc(v)->getEditBox(), nullptr);
    // A box named by an atom opens again; an atom naming nothing opens nothing.
    t_atom named;
    atom_setobj(&named, made);
    fn_cast<typed_call>(zgetfn(v, S("begineditbox")))(v, S("begineditbox"), 1, &named);
    EXPECT_EQ(pc(v)->getEditBox(), made);
    fn_cast<typed_call>(zgetfn(v, S("endeditbox")))(v, S("endeditbox"), 0, nullptr);
    // A symbol that no box here has as its name. The editor was closed just before, so a null edit
    // box proves that nothing was opened.
    atom_setsym(&named, S("nobody"));
    fn_cast<typed_call>(zgetfn(v, S("begineditbox")))(v, S("begineditbox"), 1, &named);
    EXPECT_EQ(pc(v)->getEditBox(), nullptr);
}


using typed_call = void (*)(t_object *, t_symbol *, long, t_atom *);

// Packs the numbers into atoms and calls the method with the count, which may be 0. It returns
// void because ASSERT_NE needs that; a failure there leaves this helper but not the test that
// called it.
void send_longs(t_object *v, const char *message, std::vector<t_atom_long> values)
{
    std::vector<t_atom> av(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        atom_setlong(&av[i], values[i]);
    method m = zgetfn(v, S(message));
    ASSERT_NE(m, nullptr) << message;
    fn_cast<typed_call>(m)(v, S(message), static_cast<long>(av.size()), av.data());
}

// Text given to a box goes into the editor it opens; the running editor
// selects a region or places its caret on request, and nothing moves without
// the values or without a box being edited.
TEST_F(patcherview_services_test, text_goes_into_the_edited_box_and_its_editor_selects_or_places_the_caret)
{
    message_box_class();
    t_object *v = view(false);
    t_object *m = box("message", "20 20 80 20");
    t_object *other = box("message", "20 60 80 20");
    // Selected beforehand to show that opening another box for editing takes the selection away.
    select_boxes(v, {other});
    fn_cast<void (*)(t_object *, t_object *, const char *)>(zgetfn(v, S("insertboxtext")))(v, m, "hello world");
    ASSERT_EQ(pc(v)->getEditBox(), m);
    EXPECT_FALSE(bc(v, other)->isSelected());
    // Belongs to the text field and lasts only while the box is edited, so it is not used after
    // endeditbox below.
    TextfieldTextEditor *editor = bc(v, m)->getTextField()->getEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getText(), "hello world");

    struct step {
        const char *message;
        std::vector<t_atom_long> values;
        int start, end, caret; // caret -1: where the editor leaves it
    };
    // The steps share one editor, so each starts from what the last one left. {6, 11} selects
    // "world", {4, 1} is put in order as 1 to 4, and caret 3 empties the selection. The last two
    // steps have too few values and leave everything at 3.
    const step steps[] = {
        {"seteditboxhighlightedregion", {6, 11}, 6, 11, -1},
        {"seteditboxhighlightedregion", {4, 1}, 1, 4, -1},
        {"seteditboxcaretposition", {3}, 3, 3, 3},
        {"seteditboxhighlightedregion", {2}, 3, 3, 3},
        {"seteditboxcaretposition", {}, 3, 3, 3},
    };
    for (const step &st : steps) {
        SCOPED_TRACE(std::string(st.message) + " " + std::to_string(st.values.size()));
        send_longs(v, st.message, st.values);
        EXPECT_EQ(editor->getHighlightedRegion().getStart(), st.start);
        EXPECT_EQ(editor->getHighlightedRegion().getEnd(), st.end);
        if (st.caret >= 0) {
            EXPECT_EQ(editor->getCaretPosition(), st.caret);
        }
    }

    fn_cast<typed_call>(zgetfn(v, S("endeditbox")))(v, S("endeditbox"), 0, nullptr);
    EXPECT_EQ(pc(v)->getEditBox(), nullptr);
    EXPECT_EQ(bc(v, m)->getTextField()->getEditor(), nullptr);
    // These carry enough values, unlike the short steps above, so it is the missing edited box
    // that makes them do nothing.
    send_longs(v, "seteditboxhighlightedregion", {0, 2});
    send_longs(v, "seteditboxcaretposition", {1});
    EXPECT_EQ(pc(v)->getEditBox(), nullptr);
}

// A contained view's offset puts the canvas point (-x, -y) at its top left,
// at any zoom, and keeps at least the view's own size as its span.
TEST_F(patcherview_services_test, an_offset_scrolls_the_view_to_its_negated_point)
{
    struct row {
        double zoom, dx, dy;
    };
    // At zoom 2 the offset (5, 7) gives the canvas point (-5, -7) and a span of 100 by 60, as the
    // 200 by 120 view shows half as much each way. The offset (-30, -12) leads to the positive
    // point (30, 12).
    for (const row &r : {row{1, 5, 7}, row{2, 5, 7}, row{1, -30, -12}}) {
        SCOPED_TRACE(std::to_string(r.zoom) + " " + std::to_string(r.dx) + " " + std::to_string(r.dy));
        t_object *v = view(true, 200, 120);
        box("vdt_box", "10 10 60 20");
        object_attr_setfloat(v, S("zoomfactor"), r.zoom);
        fn_cast<void (*)(t_object *, double, double)>(zgetfn(v, S("updateoffset")))(v, r.dx, r.dy);
        // A count of 0 and a null pointer leave it to the call to provide the atoms, which the
        // test then frees with sysmem_freeptr.
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(v, S("minimumviewspan"), &ac, &av);
        ASSERT_EQ(ac, 4);
        EXPECT_DOUBLE_EQ(atom_getfloat(av), -r.dx);
        EXPECT_DOUBLE_EQ(atom_getfloat(av + 1), -r.dy);
        EXPECT_DOUBLE_EQ(atom_getfloat(av + 2), 200 / r.zoom);
        EXPECT_DOUBLE_EQ(atom_getfloat(av + 3), 120 / r.zoom);
        sysmem_freeptr(av);
        const juce::Rectangle<double> seen = pc(v)->getVisibleCanvasRect();
        // Half a screen pixel, given in canvas units: 0.5 at zoom 1 and 0.25 at zoom 2. The
        // viewport scrolls by whole pixels, so an exact match cannot be expected.
        EXPECT_NEAR(seen.getX(), -r.dx, 0.5 / r.zoom);
        EXPECT_NEAR(seen.getY(), -r.dy, 0.5 / r.zoom);
    }
}

}
