// Patcher views in windows: showing a patcher opens its window around the
// view's frame, the window's rectangle, screen points through the window,
// and the close sequence the window runs through the view, which frees
// the patcher only once the window's own close call has returned.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/patcher_tabbed_component.h"
#include "ui/editing/tabs/patcher_tabs.h"
#include "ui/newobj/jnewobj.h"
#include "ui/newobj/jmessage.h"
#include "ui/text/textfield_component.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/registration.h"
#include "ui/window/zov_top_level_window.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_views.h"
#include "support/log_files.h"
#include "support/patcher_fixture.h"
#include "support/path_helpers.h"
#include "support/ui_box.h"
#include "support/x_errors.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// What the window protocol's listeners heard, in order.
strings s_heard;

// An [active] box: hears the activation as "int"; it and the others hear
// "closebang" and the view's hiding.
struct heard_box {
    t_jbox box;
};

void *heard_box_new(t_symbol *s, long argc, t_atom *argv)
{
    return zov_test::ui_box_new<heard_box>(s, argc, argv);
}

// Takes down the embedded box part; the struct adds no field of its own that would need releasing.
void heard_box_free(heard_box *x)
{
    jbox_free(&x->box);
}

// What the boxes answer "forbidclose".
long s_forbid = 0;

// Message results travel as pointers, so the flag is cast: 0 becomes a null answer and 1 a
// non-null one, which the view's "forbidclose" passes on as a refusal. The flag is shared by all
// these boxes and outlives a test, so a test that sets it has to set it back to 0.
void *heard_box_forbidclose(heard_box *)
{
    return reinterpret_cast<void *>(s_forbid);
}

// The number is kept in the entry, so turning on ("active 1") and turning off ("active 0") can be
// told apart and their order checked.
void heard_box_int(heard_box *, t_atom_long v)
{
    s_heard.push_back("active " + std::to_string(v));
}

// One body serves any message without arguments; the template argument supplies the text to log,
// since the handler itself isn't told which message called it.
template <const char *Name>
void heard_box_says(heard_box *)
{
    s_heard.push_back(Name);
}

// The same for messages that carry an object argument. It needs its own signature because the
// methods are called with raw C arguments, and the argument itself is not looked at.
template <const char *Name>
void heard_box_view(heard_box *, t_object *)
{
    s_heard.push_back(Name);
}
// These are named arrays because a string literal can't be a template argument. The same arrays
// serve as message names at registration, so a logged entry can't differ from the message that
// caused it.
constexpr char k_closebang[] = "closebang", k_will_invis[] = "patcherview_will_invis",
               k_invis[] = "patcherview_invis";

// Registers the box class under the name "active" in the box namespace, where active_box() finds
// it. If the helper returns no class there is nothing to add methods to, and the function leaves
// at once.
void heard_box_class()
{
    t_class *c = zov_test::ui_box_class("active", sizeof(heard_box), fn_cast<method>(heard_box_new),
                                        fn_cast<method>(heard_box_free));
    if (!c)
        return;
    // "int" is declared with a typed argument, matching the handler's t_atom_long; the messages
    // below are ATOM_PRIVATE and hand their C arguments over untyped.
    class_addmethod(c, fn_cast<method>(heard_box_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(heard_box_forbidclose), "forbidclose", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(heard_box_says<k_closebang>), k_closebang, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(heard_box_view<k_will_invis>), k_will_invis, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(heard_box_view<k_invis>), k_invis, ATOM_PRIVATE, 0);
    class_register(_sym_box, c);
}

// A view's owner: answers "okclose" with its answer and hears "patcherview_invis" and "saveto".
struct window_owner {
    t_object ob;
    short answer;
};

// Logs the incoming value before overwriting it, so a test can see what the view had put there: a
// caller that presets 0 leaves "okclose preset 0".
void window_owner_okclose(window_owner *x, char *, short *result)
{
    s_heard.push_back("okclose preset " + std::to_string(*result));
    *result = x->answer;
}

void window_owner_invis(window_owner *, t_object *)
{
    s_heard.push_back("owner patcherview_invis");
}

// Logs all three arguments in one entry, which shows that the view hands them on unchanged and in
// order. The null result is what the saving test expects back from the view.
void *window_owner_saveto(window_owner *, const char *name, long path, long flag)
{
    s_heard.push_back(std::string("saveto ") + name + " " + std::to_string(path) + " " + std::to_string(flag));
    return nullptr;
}

// Makes an owner that will answer "okclose" with the given number. The caller owns it: the tests
// free it themselves, after the view that refers to it.
window_owner *window_owner_new(short answer)
{
    // The static initializer builds the class on the first call and reuses it afterwards. The
    // class is not registered by name, so its objects are allocated directly from this pointer.
    static t_class *c = [] {
        t_class *k = class_new("pvwtest_owner", nullptr, nullptr, sizeof(window_owner), nullptr, 0);
        class_addmethod(k, fn_cast<method>(window_owner_okclose), "okclose", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(window_owner_invis), "patcherview_invis", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(window_owner_saveto), "saveto", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<window_owner *>(object_alloc(c));
    x->answer = answer;
    return x;
}

// A holder that makes its window again on "window exec": the view is
// hidden, shown and activated as a new window would.
struct remaking_holder {
    t_object ob;
    t_object *view;
};

// Called when a view is made with this class as its holder; the first atom is taken as the view.
// Looking the class up once is enough, because this function is reached through the registered
// class, which must therefore exist by then.
void *remaking_holder_new(t_symbol *, long argc, t_atom *argv)
{
    static t_class *c = class_findbyname(_sym_nobox, S("pvwtest_holder"));
    auto *x = static_cast<remaking_holder *>(object_alloc(c));
    x->view = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
    return x;
}

// Logs its own entry first, then sends the view through hide, show and activate before returning.
// Whatever the view and boxes log in response therefore follows "holder window", all within the
// one call.
void remaking_holder_window(remaking_holder *x, t_symbol *, long, t_atom *)
{
    s_heard.push_back("holder window");
    object_method(x->view, S("invis"));
    object_method(x->view, S("vis"));
    object_method(x->view, S("activate"), reinterpret_cast<void *>(1));
}

void remaking_holder_nothing(remaking_holder *) {}

// Leaves early when the name is already registered, so a second run of the suite setup in the same
// process doesn't register it twice.
void remaking_holder_class()
{
    if (class_findbyname(_sym_nobox, S("pvwtest_holder")))
        return;
    t_class *c = class_new("pvwtest_holder", fn_cast<method>(remaking_holder_new), nullptr, sizeof(remaking_holder),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(remaking_holder_window), "window", ATOM_VARARGS, 0);
    // The holder accepts being shown and hidden but does nothing, so the log holds just the
    // "window" call and what the boxes hear.
    for (const char *m : {"vis", "invis"})
        class_addmethod(c, fn_cast<method>(remaking_holder_nothing), m, ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
}

// Gives each test a new patcher and ways to make views of it: window_view() for a view in an
// ordinary window, view_with() for one with an owner or a holder class. A test then sends the view
// messages and compares its state or the shared log. Frees the view puts off happen when the low
// priority queue is pumped, so a test pumps it before looking for them.
class patcherview_window_test : public ::testing::Test {
protected:
    // Classes are registered once for the suite and stay; what differs from test to test is set in
    // SetUp.
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        heard_box_class();
        remaking_holder_class();
    }
    // The log is global, so entries of an earlier test have to go first. The default rectangle, at
    // 120, 140 and 300 by 200 in size, is what the window tests later expect to read back.
    void SetUp() override
    {
        s_heard.clear();
        patcher = new_patcher();
        const t_rect r{120, 140, 300, 200};
        jpatcher_set_defrect(patcher, &r);
    }
    // Frees the patcher unless the test's own close sequence has already done so, then runs the
    // queue so that no work put off here runs during the next test.
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        zov_test::pump_low_priority_queue();
    }
    static t_object *new_patcher()
    {
        return static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    }
    // A view made from the patcher alone gets an ordinary window as its holder, which is what
    // window_of() relies on.
    t_patcherview *window_view()
    {
        t_atom a;
        atom_setobj(&a, patcher);
        return static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
    }
    // The cast holds just for views whose holder is a t_jwind, as window_view() makes them. For a
    // view made with another holder class it would read the wrong struct; a null view or holder
    // gives null.
    static ZovTopLevelWindow *window_of(t_patcherview *v)
    {
        return v && v->holder ? reinterpret_cast<t_jwind *>(v->holder)->component : nullptr;
    }
    // Starts from -1, a value none of the tests expects, so a view that wrote no answer would be
    // noticed. The text is a local array because the message takes a writable char pointer.
    static short okclose(t_patcherview *v)
    {
        short answer = -1;
        char text[] = "";
        object_method(&v->ob, S("okclose"), text, &answer);
        return answer;
    }
    static long numviews(t_object *p) { return object_attr_getlong(p, S("numviews")); }
    // Makes the listening box inside the fixture's patcher. The dictionary is needed just for the
    // making and is freed here; callers may ignore the returned box, as it lives in the patcher.
    t_object *active_box()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        t_dictionary *d = zov_test::box_dictionary({{"patching_rect", "10 10 20 20"}});
        atom_setobj(av + 1, d);
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, S("active"), 2, av));
        object_free(d);
        return b;
    }
    // A view made with the second atom: an owner object or a holder class.
    t_patcherview *view_with(const t_atom &second)
    {
        // The patcher has to be the first atom and the choice of owner or holder the second.
        t_atom av[2];
        atom_setobj(av, patcher);
        av[1] = second;
        return static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
    }

    // Owned by the fixture. A test in which closing the window frees the patcher must set this to
    // null, or TearDown would free it a second time.
    t_object *patcher = nullptr;
};

TEST_F(patcherview_window_test, showing_a_patcher_opens_its_window_around_the_frame)
{
    // Showing makes the view and returns it; no view has been made by hand here.
    t_object *v = jpatcher_vis_imp(patcher, 0);
    auto *view = reinterpret_cast<t_patcherview *>(v);
    ASSERT_NE(view, nullptr);
    ZovTopLevelWindow *w = window_of(view);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isOnDesktop());
    // The window shows the frame, which holds the patcher component at its full size.
    EXPECT_EQ(w->getContentComponent(), static_cast<juce::Component *>(view->patcherframe));
    EXPECT_TRUE(view->patcherframe->isParentOf(view->patchercomponent));
    EXPECT_EQ(view->patchercomponent->getBounds(), view->patcherframe->getLocalBounds());
    EXPECT_TRUE(view->patchercomponent->isShowing());
    EXPECT_EQ(patcherview_get_visible(v), 1);
    // Placed and sized as the patcher's rectangle says.
    EXPECT_EQ(w->getContentScreenBounds(), juce::Rectangle<int>(120, 140, 300, 200));
    // Shown again: the same view, still one.
    EXPECT_EQ(jpatcher_vis_imp(patcher, 0), v);
    // The count guards against a second view being made and merely not returned.
    EXPECT_EQ(numviews(patcher), 1);
}

// The attribute has two sources: before the window is shown it gives the patcher's rectangle,
// afterwards the bounds of the native window. Both states are read, and then the attribute is
// written.
TEST_F(patcherview_window_test, the_window_rectangle_before_and_after_the_window_is_made_native)
{
    t_patcherview *v = window_view();
    ASSERT_NE(v, nullptr);
    // The window was made from it: the patcher's rectangle.
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "windowrect"), (std::vector<double>{120, 140, 300, 200}));
    patcherview_set_visible(&v->ob, 1);
    ZovTopLevelWindow *w = window_of(v);
    ASSERT_NE(w, nullptr);
    // A component has a peer just while it is on the desktop, so this must follow the showing
    // above. The expected numbers come from the peer itself, as a native frame may make them
    // differ from the patcher's 300 by 200.
    const juce::Rectangle<int> peer = w->getPeer()->getBounds();
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "windowrect"), (std::vector<double>{double(peer.getX()), double(peer.getY()),
                                                               double(peer.getWidth()), double(peer.getHeight())}));
    // Setting it moves the native window.
    t_atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(av + i, std::vector<double>{60, 70, 320, 220}[static_cast<size_t>(i)]);
    object_attr_setvalueof(&v->ob, S("windowrect"), 4, av);
    // Only the position is compared; the size asked for, 320 by 220, is not checked.
    EXPECT_EQ(w->getPeer()->getBounds().getPosition(), juce::Point<int>(60, 70));
    // The flag that keeps the window system from constraining the bounds is kept per window.
    object_attr_setlong(&v->ob, S("inhibitosboundsconstraints"), 1);
    EXPECT_TRUE(static_cast<bool>(w->getProperties()["inhibitosboundsconstraints"]));
}

// Both directions are measured from the patcher component's place on the screen, so the test
// doesn't depend on where the window system put the window. At the view's initial zoom and scroll,
// canvas point 10, 20 lies at origin + 10, origin + 20.
TEST_F(patcherview_window_test, screen_points_go_through_the_window)
{
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    const juce::Point<int> origin = v->patchercomponent->getScreenPosition();
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(&v->ob, 10, 20, &sx, &sy);
    EXPECT_EQ(sx, origin.x + 10);
    EXPECT_EQ(sy, origin.y + 20);
    double cx = 0, cy = 0;
    // The way back subtracts the origin: origin.x + 30 gives 30 and origin.y + 5 gives 5.
    patcherview_screen_to_canvas(&v->ob, origin.x + 30, origin.y + 5, &cx, &cy);
    EXPECT_DOUBLE_EQ(cx, 30);
    EXPECT_DOUBLE_EQ(cy, 5);
    // The view's rectangle is where its patcher area lies on the screen.
    EXPECT_EQ(zov_test::attr_numbers(&v->ob, "rect")[0], origin.x);
}

// The answer follows the number of views at the moment of asking. The first view answers 0 while
// alone, 3 once a second exists, and 0 again after the second has gone.
TEST_F(patcherview_window_test, a_second_window_of_a_patcher_closes_without_the_question)
{
    t_patcherview *first = window_view();
    EXPECT_EQ(okclose(first), 0);
    t_patcherview *second = window_view();
    EXPECT_EQ(okclose(first), 3);
    EXPECT_EQ(okclose(second), 3);
    // Closing the second window frees its view alone, later.
    auto *watch = objectdeletionwatcher_new(&second->ob);
    patcherview_set_visible(&second->ob, 1);
    object_method(&second->ob, S("close"));
    // "close" merely puts the freeing off; the view still exists here and goes when the queue is
    // pumped.
    EXPECT_FALSE(objectdeletionwatcher_wasobjectdeleted(watch));
    zov_test::pump_low_priority_queue();
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watch));
    object_free(watch);
    // The patcher and its first view outlive the second one's closing.
    EXPECT_EQ(numviews(patcher), 1);
    EXPECT_EQ(okclose(first), 0);
}

// "close" arrives inside the window's own close call: the window (and the
// patcher it shows) must still be there when that call returns.
TEST_F(patcherview_window_test, closing_the_last_window_frees_the_patcher_after_the_close_call)
{
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    // A SafePointer turns null when the component is deleted, so it can be asked about the window
    // after it may have gone; a plain pointer could not.
    juce::Component::SafePointer<ZovTopLevelWindow> w(window_of(v));
    auto *watch = objectdeletionwatcher_new(patcher);
    // Closing starts at the window, as a click would start it, so the view's "close" runs while
    // this call is still on the stack.
    w->closeButtonPressed();
    EXPECT_NE(w.getComponent(), nullptr);
    EXPECT_FALSE(objectdeletionwatcher_wasobjectdeleted(watch));
    zov_test::pump_low_priority_queue();
    EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watch));
    EXPECT_EQ(w.getComponent(), nullptr);
    object_free(watch);
    // The close sequence has freed the patcher; TearDown must not free it again.
    patcher = nullptr;
}

// The outcome depends on the other views: the last one is hidden and keeps its window, while a
// further one is freed so that the count falls back to 1.
TEST_F(patcherview_window_test, hidewindow_hides_the_only_view_and_frees_a_further_one)
{
    t_patcherview *v = window_view();
    // Not shown: nothing happens.
    object_method(&v->ob, S("hidewindow"));
    EXPECT_EQ(numviews(patcher), 1);
    patcherview_set_visible(&v->ob, 1);
    object_method(&v->ob, S("hidewindow"));
    EXPECT_EQ(patcherview_get_visible(&v->ob), 0);
    // The window is still reachable through the view, which shows it was hidden and not deleted.
    EXPECT_FALSE(window_of(v)->isVisible());
    EXPECT_EQ(numviews(patcher), 1);

    t_patcherview *more = window_view();
    patcherview_set_visible(&more->ob, 1);
    object_method(&more->ob, S("hidewindow"));
    // Freeing the further view may wait in the queue, so it is pumped before the views are
    // counted.
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(numviews(patcher), 1);
}

// Hiding the only window view keeps where the patcher area was for the
// next opening.
TEST_F(patcherview_window_test, hiding_the_only_window_view_keeps_its_rectangle_in_the_patcher)
{
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    ZovTopLevelWindow *w = window_of(v);
    // Moves the window away from the patcher's default 120, 140; otherwise a rectangle that was
    // never stored would look the same as a stored one.
    w->setBounds(w->getBounds().withPosition(200, 220));
    // Read while the view is still showing, as this is the place the hiding has to keep.
    const std::vector<double> where = zov_test::attr_numbers(&v->ob, "rect");
    patcherview_set_visible(&v->ob, 0);
    t_rect r{};
    jpatcher_get_defrect(patcher, &r);
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), where);
}


TEST_F(patcherview_window_test, with_tabs_the_rectangle_set_back_keeps_the_window)
{
    // The tab bar stands above the patcher component: a rectangle of the
    // patcher component alone, set back, would shrink the window by it.
    static const bool hooked = (register_class_registration_hook("jpatcher", jpatcher_register_tab), true);
    // The comma expression above yields true whatever the registration returns; being static, it
    // registers the hook once in the process even if the test runs repeatedly.
    ASSERT_TRUE(hooked);
    jnewobj_initclass();
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text \"p a\" @patching_rect 10 10 60 20");
    t_object *sub = b ? jbox_get_object(b) : nullptr;
    ASSERT_NE(sub, nullptr);
    // Marking the subpatcher puts it on a tab, and from then on the frame has a tabbed component,
    // which is fetched below.
    object_attr_setlong(sub, S("showontab"), 1);
    PatcherTabbedComponent *tabs = v->patcherframe ? v->patcherframe->getTabs() : nullptr;
    ASSERT_NE(tabs, nullptr);
    const juce::Rectangle<int> shown = tabs->getScreenBounds();
    std::vector<double> rect = zov_test::attr_numbers(&v->ob, "rect");
    // The view's "rect" has to equal the whole tabbed component, bar included, and not just the
    // patcher component beneath the bar.
    EXPECT_EQ(rect, (std::vector<double>{double(shown.getX()), double(shown.getY()), double(shown.getWidth()),
                                         double(shown.getHeight())}));
    ZovTopLevelWindow *w = window_of(v);
    ASSERT_NE(w, nullptr);
    const juce::Rectangle<int> before = w->getBounds();
    t_atom av[4];
    for (int i = 0; i < 4; ++i)
        atom_setfloat(av + i, rect[static_cast<size_t>(i)]);
    // Writing back what was just read must change nothing. If reading left out the bar while
    // writing counted it, each such round would shrink the window by the bar's height.
    object_attr_setvalueof(&v->ob, S("rect"), 4, av);
    EXPECT_EQ(w->getBounds(), before);
}

// A nonzero answer from the owner wins even over a second window: 2 stays 2. With 0 the view
// decides for itself, giving 0 when it is alone and 3 when a second window exists.
TEST_F(patcherview_window_test, an_owner_answering_okclose_decides_unless_it_answers_zero)
{
    struct row {
        short answer;
        bool second_window;
        short expected;
    };
    const row rows[] = {{4, false, 4}, {2, true, 2}, {0, false, 0}, {0, true, 3}};
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.answer) + (r.second_window ? " with a second window" : ""));
        s_heard.clear();
        window_owner *o = window_owner_new(r.answer);
        t_atom a;
        atom_setobj(&a, o);
        t_patcherview *v = view_with(a);
        t_patcherview *second = r.second_window ? window_view() : nullptr;
        EXPECT_EQ(okclose(v), r.expected);
        // The owner gets the result preset to 0.
        EXPECT_EQ(s_heard, strings{"okclose preset 0"});
        // The views go before the owner they refer to, and the patcher stays for the next row.
        // Were a view left over, the next row would count it as another window.
        for (t_patcherview *each : {v, second})
            if (each)
                object_free(each);
        object_free(o);
    }
}

TEST_F(patcherview_window_test, hiding_tells_the_owner_closebangs_and_tells_the_boxes_in_order)
{
    // The box is made in the patcher before the view, so it is there to hear the view's hiding.
    active_box();
    window_owner *o = window_owner_new(0);
    t_atom a;
    atom_setobj(&a, o);
    t_patcherview *v = view_with(a);
    patcherview_set_visible(&v->ob, 1);
    // Drops what the showing may have logged, leaving the hiding alone to be compared.
    s_heard.clear();
    object_method(&v->ob, S("invis"));
    // The owner hears first, then the box gets "closebang" and both hiding messages, one before
    // and one after the view is hidden.
    EXPECT_EQ(s_heard, (strings{"owner patcherview_invis", "closebang", "patcherview_will_invis", "patcherview_invis"}));
    // Hidden already: nothing more.
    s_heard.clear();
    object_method(&v->ob, S("invis"));
    EXPECT_TRUE(s_heard.empty());
    object_free(v);
    object_free(o);
}

TEST_F(patcherview_window_test, active_objects_hear_activation_unless_skipped_or_freeing)
{
    active_box();
    t_patcherview *v = window_view();
    object_method(&v->ob, S("activate"), reinterpret_cast<void *>(1));
    object_method(&v->ob, S("activate"), reinterpret_cast<void *>(1)); // no change: nothing
    object_method(&v->ob, S("activate"), reinterpret_cast<void *>(0));
    // Three messages give two entries, because the repeated activation changes nothing.
    EXPECT_EQ(s_heard, (strings{"active 1", "active 0"}));
    EXPECT_EQ(v->active, 0);
    // Skipped once, then heard again.
    s_heard.clear();
    // The flag silences one activation and clears itself. The view still becomes active meanwhile:
    // the following 0 counts as a change and is logged as "active 0".
    v->skipnextactivation = 1;
    object_method(&v->ob, S("activate"), reinterpret_cast<void *>(1));
    EXPECT_EQ(v->skipnextactivation, 0);
    object_method(&v->ob, S("activate"), reinterpret_cast<void *>(0));
    EXPECT_EQ(s_heard, strings{"active 0"});
    // A view that goes tells nobody.
    s_heard.clear();
    v->freeing = 1;
    object_method(&v->ob, S("activate"), reinterpret_cast<void *>(1));
    // The state is updated although nobody is told, so the flag stops the telling and not the
    // change.
    EXPECT_EQ(v->active, 1);
    EXPECT_TRUE(s_heard.empty());
    // Set back so that the view is an ordinary one again when the fixture takes things down.
    v->freeing = 0;
}

// The holder makes its window again: the view is hidden and shown without
// "closebang" and without the [active] objects hearing it.
TEST_F(patcherview_window_test, window_exec_remakes_the_window_without_closebang_or_activation)
{
    active_box();
    t_atom a;
    // Here the second atom is a class name instead of an object, and the view makes its holder
    // from that class.
    atom_setsym(&a, S("pvwtest_holder"));
    t_patcherview *v = view_with(a);
    ASSERT_NE(v->holder, nullptr);
    // Answered through the out pointer and as the result.
    t_object *holder = nullptr;
    EXPECT_EQ(object_method(&v->ob, S("getholder"), &holder), v->holder);
    EXPECT_EQ(holder, v->holder);
    EXPECT_EQ(object_method(&v->ob, S("getholder")), v->holder);
    patcherview_set_visible(&v->ob, 1);
    s_heard.clear();
    t_atom exec;
    atom_setsym(&exec, S("exec"));
    // The method takes a symbol and an atom list, so it is looked up and called through a pointer
    // of that signature.
    method window = zgetfn(&v->ob, S("window"));
    ASSERT_NE(window, nullptr);
    fn_cast<void *(*)(t_object *, t_symbol *, long, t_atom *)>(window)(&v->ob, S("window"), 1, &exec);
    // The holder hid, showed and activated the view, yet neither "closebang" nor "active 1" is in
    // the log.
    EXPECT_EQ(s_heard, (strings{"holder window", "patcherview_will_invis", "patcherview_invis"}));
    // Both flags have to be down again after the call, or a later real hiding or activation would
    // go unheard.
    EXPECT_EQ(v->suppressclosebang, 0);
    EXPECT_EQ(v->skipnextactivation, 0);
    EXPECT_EQ(patcherview_get_visible(&v->ob), 1);
    // Any other message is passed on alone: the hiding it causes closebangs.
    s_heard.clear();
    t_atom other;
    atom_setsym(&other, S("flags"));
    fn_cast<void *(*)(t_object *, t_symbol *, long, t_atom *)>(window)(&v->ob, S("window"), 1, &other);
    // "closebang" is back because "flags" doesn't suppress it. There is still no "active 1": the
    // view stayed active from the first round, and activating an active view changes nothing.
    EXPECT_EQ(s_heard, (strings{"holder window", "closebang", "patcherview_will_invis", "patcherview_invis"}));
    object_free(v);
}

TEST_F(patcherview_window_test, saving_goes_to_the_owner_else_the_patcher_and_names_the_default_type)
{
    window_owner *o = window_owner_new(0);
    t_atom a;
    atom_setobj(&a, o);
    t_patcherview *v = view_with(a);
    // As the window asks it: the file name, the folder and whether the path was the save path.
    char file[] = "x.zovpat";
    // -3 and 1 are there to be recognised in the log; no folder is touched, as the owner takes the
    // call.
    EXPECT_EQ(object_method(&v->ob, S("saveto"), file, reinterpret_cast<void *>(-3), reinterpret_cast<void *>(1)),
              nullptr);
    EXPECT_EQ(s_heard, strings{"saveto x.zovpat -3 1"});
    object_free(v);
    object_free(o);

    // Without owner hooks the patcher writes its file.
    t_patcherview *w = window_view();
    zov_test::temp_folder tmp;
    char saved[] = "saved.zovpat";
    EXPECT_EQ(object_method(&w->ob, S("saveto"), saved,
                            reinterpret_cast<void *>(static_cast<t_atom_long>(zov_test::folder_id(tmp.path()))),
                            reinterpret_cast<void *>(0)),
              nullptr);
    // Opened right after the message returns, so the file has to be fully written by then.
    std::ifstream in(tmp / "saved.zovpat");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"patcher\""), std::string::npos);

    // The patcher's type and its first suffix; the patcher is its only subpatcher.
    const char *ext = nullptr;
    object_method(&w->ob, S("getdefext"), &ext);
    EXPECT_STREQ(ext, ".zovpat");
    short count = 0;
    uint32_t *types = nullptr;
    object_method(&w->ob, S("gettypelist"), &count, &types);
    ASSERT_EQ(count, 1);
    uint32_t type = 0;
    object_method(&w->ob, S("getdeftype"), &type);
    EXPECT_EQ(types[0], type);
    // The list was allocated for the caller, who has to free it.
    sysmem_freeptr(types);
    long done = 0;
    // -1 with the flag left at 0 means the view didn't save in this way.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&w->ob, S("rawsave"), &done)), -1);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(object_method(&w->ob, S("subpatcher"), reinterpret_cast<void *>(0)), patcher);
    EXPECT_EQ(object_method(&w->ob, S("subpatcher"), reinterpret_cast<void *>(1)), nullptr);
}

// Saving or closing while a box is typed in ends the typing first: the file
// holds the typed text and the box is no longer typed in.
TEST_F(patcherview_window_test, saving_and_closing_end_the_typing_first)
{
    // Another test in the same process may have registered the message box already.
    if (!class_findbyname(_sym_box, S("message")))
        jmessage_initclass();
    t_dictionary *d =
        zov_test::box_dictionary({{"zovclass", "message"}, {"patching_rect", "20 20 160 20"}, {"text", "alpha"}});
    t_object *m = newobject_fromdictionary(patcher, d);
    object_free(d);
    ASSERT_NE(m, nullptr);
    t_patcherview *v = window_view();
    PatcherComponent *c = v->patchercomponent;
    zov_test::temp_folder tmp;
    // Both ways of ending the typing run on the same box and view. The second round also shows
    // that the box can be typed in again after the first.
    for (const char *step : {"saveto", "forbidclose"}) {
        c->beginEditBox(m, nullptr);
        BoxComponent *b = c->getBoxComponent(m);
        ASSERT_TRUE(b && b->getTextField() && b->getTextField()->getEditor()) << step;
        // The step's own name is typed, so the saved file can be searched for a text that differs
        // from the initial "alpha".
        b->getTextField()->getEditor()->setText(step);
        if (std::string(step) == "saveto") {
            char name[] = "typed.zovpat";
            object_method(&v->ob, S("saveto"), name,
                          reinterpret_cast<void *>(static_cast<t_atom_long>(zov_test::folder_id(tmp.path()))),
                          reinterpret_cast<void *>(0));
            std::ifstream in(tmp / "typed.zovpat");
            std::stringstream text;
            text << in.rdbuf();
            // The quotes belong to the search, so the typed text must stand as a whole string in
            // the file.
            EXPECT_NE(text.str().find("\"saveto\""), std::string::npos);
        } else {
            object_method(&v->ob, S("forbidclose"));
        }
        EXPECT_EQ(c->getEditBox(), nullptr) << step;
        // Checks the text field as well as the component: forgetting the edited box while leaving
        // its editor open would not be enough.
        EXPECT_FALSE(b->getTextField() && b->getTextField()->getEditor()) << step;
    }
    object_free(v);
}

// The help suffix needs three things at once: the old format flag, a loaded name ending in
// ".help", and something before that suffix. "osc~.help" with the flag gives ".zovhelp"; a bare
// ".help", or the same name without the flag, gives ".zovpat".
TEST_F(patcherview_window_test, a_copy_of_an_old_help_file_saves_as_a_help_file)
{
    t_patcherview *v = window_view();
    // The test writes the record's fields directly, so no old file has to be loaded.
    t_jpatcher *p = jpatcher_cast(patcher);
    const struct {
        char oldformat;
        const char *loaded;
        const char *ext;
    } cases[] = {
        {1, "osc~.help", ".zovhelp"},
        {1, "osc~.pat", ".zovpat"},
        {1, ".help", ".zovpat"},
        {0, "osc~.help", ".zovpat"},
    };
    for (const auto &c : cases) {
        p->p_oldformat = c.oldformat;
        p->p_loadedfilename = gensym(c.loaded);
        const char *ext = nullptr;
        object_method(&v->ob, S("getdefext"), &ext);
        EXPECT_STREQ(ext, c.ext) << c.loaded << " old " << int(c.oldformat);
    }
    p->p_oldformat = 0;
    object_free(v);
}

// The view keeps a list of windows to hide when the process goes to the back and to show when it
// returns. The list doesn't own them, so the test frees them itself.
TEST_F(patcherview_window_test, temporary_windows_follow_the_process_until_removed_or_hidden)
{
    struct temp {
        t_object ob;
        const char *name;
    };
    static t_class *c = [] {
        t_class *k = class_new("pvwtest_temp", nullptr, nullptr, sizeof(temp), nullptr, 0);
        // The plus sign turns the lambda, which captures nothing, into a plain function pointer
        // that can be cast to a method.
        class_addmethod(k, fn_cast<method>(+[](temp *x, t_object *) { s_heard.push_back(std::string("vis ") + x->name); }),
                        "vis", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(+[](temp *x, t_object *) { s_heard.push_back(std::string("invis ") + x->name); }),
                        "invis", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *one = static_cast<temp *>(object_alloc(c));
    auto *two = static_cast<temp *>(object_alloc(c));
    one->name = "one";
    two->name = "two";
    t_patcherview *v = window_view();
    patcherview_set_visible(&v->ob, 1);
    object_method(&v->ob, S("addtempwindow"), one);
    object_method(&v->ob, S("addtempwindow"), two);
    object_method(&v->ob, S("processactive"), reinterpret_cast<void *>(0));
    object_method(&v->ob, S("removetempwindow"), one);
    object_method(&v->ob, S("processactive"), reinterpret_cast<void *>(1));
    // Both are on the list when the process turns inactive; "one" is then removed, so just "two"
    // is shown on the return.
    EXPECT_EQ(s_heard, (strings{"invis one", "invis two", "vis two"}));
    // Hiding the view forgets the list, never the windows.
    patcherview_set_visible(&v->ob, 0);
    s_heard.clear();
    object_method(&v->ob, S("processactive"), reinterpret_cast<void *>(1));
    EXPECT_TRUE(s_heard.empty());
    object_free(one);
    object_free(two);
}


TEST_F(patcherview_window_test, a_drawer_view_gets_a_frame_and_the_window_and_one_shows_at_a_time)
{
    t_patcherview *main_view = window_view();
    ASSERT_NE(main_view->patcherframe, nullptr);
    t_atom none;
    atom_setsym(&none, S(""));
    t_patcherview *first = view_with(none);
    t_patcherview *second = view_with(none);
    // Such a view starts without a frame; opening it in the drawer gives it one.
    ASSERT_EQ(first->patcherframe, nullptr);
    object_method(&main_view->ob, S("opendrawerwithpatcherview"), first);
    EXPECT_NE(first->patcherframe, nullptr);
    EXPECT_EQ(first->holder, main_view->holder);
    // The holder is the main view's, so the drawer view must not count itself as the window's
    // owner.
    EXPECT_EQ(first->viewownswindow, 0);
    EXPECT_EQ(patcherview_get_visible(&first->ob), 1);
    EXPECT_TRUE(main_view->patcherframe->isDrawerOpen());
    EXPECT_EQ(object_attr_getobj(main_view->drawercontroller, S("activeview")), &first->ob);
    // The next one replaces it: the first is hidden.
    object_method(&main_view->ob, S("opendrawerwithpatcherview"), second);
    EXPECT_EQ(patcherview_get_visible(&first->ob), 0);
    EXPECT_EQ(patcherview_get_visible(&second->ob), 1);
    object_method(&main_view->ob, S("deactivatedrawerview"));
    EXPECT_EQ(patcherview_get_visible(&second->ob), 0);
    // Without a view the drawer opens with the active one again.
    main_view->patcherframe->closeDrawer();
    // The second view was hidden but is still the controller's active one, so a null argument
    // brings it back.
    object_method(&main_view->ob, S("opendrawerwithpatcherview"), nullptr);
    EXPECT_TRUE(main_view->patcherframe->isDrawerOpen());
    EXPECT_EQ(object_attr_getobj(main_view->drawercontroller, S("activeview")), &second->ob);
    // The drawer views borrow the window: they go before it.
    object_free(first);
    object_free(second);
}


// The host's device window: hiding the view in it sends no "closebang"; the
// window hears "invis" with whether the view goes.
TEST_F(patcherview_window_test, a_view_in_a_device_window_hides_without_closebang)
{
    struct device_window {
        t_object ob;
    };
    if (!class_findbyname(_sym_nobox, S("dovawind"))) {
        // The lambda must capture nothing to become a function pointer, so it finds its class by
        // name on each call and can't use the variable being set.
        t_class *c = class_new("dovawind", fn_cast<method>(+[](t_symbol *, long, t_atom *) -> void * {
                                   return object_alloc(class_findbyname(_sym_nobox, S("dovawind")));
                               }),
                               nullptr, sizeof(device_window), nullptr, ATOM_VARARGS, 0);
        class_addmethod(c, fn_cast<method>(+[](device_window *, void *) {}), "vis", ATOM_PRIVATE, 0);
        // The second argument tells a mere hiding from the view's end, and the log keeps it as 0
        // or 1.
        class_addmethod(c, fn_cast<method>(+[](device_window *, void *freeing) {
                            s_heard.push_back("dovawind invis " + std::to_string(reinterpret_cast<t_atom_long>(freeing)));
                        }),
                        "invis", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
    }
    active_box();
    t_atom a;
    atom_setsym(&a, S("dovawind"));
    t_patcherview *v = view_with(a);
    ASSERT_NE(v->holder, nullptr);
    patcherview_set_visible(&v->ob, 1);
    s_heard.clear();
    object_method(&v->ob, S("invis"));
    // The window hears "invis" between the two messages to the box, so the box is warned before
    // the window hides and told afterwards.
    EXPECT_EQ(s_heard, (strings{"patcherview_will_invis", "dovawind invis 0", "patcherview_invis"}));
    patcherview_set_visible(&v->ob, 1);
    s_heard.clear();
    object_free(v);
    // Freeing a visible view runs the same hiding sequence, now with 1 for the window.
    EXPECT_EQ(s_heard, (strings{"patcherview_will_invis", "dovawind invis 1", "patcherview_invis"}));
}


TEST_F(patcherview_window_test, forbidclose_ends_editing_and_asks_the_patcher_only_for_its_last_view)
{
    t_object *b = active_box();
    t_patcherview *v = window_view();
    s_forbid = 1;
    // Makes the box the edited one without opening an editor, which is enough to see the editing
    // end.
    v->patchercomponent->setEditBox(b);
    // The box's refusal comes back, but the editing has ended all the same: a refused close still
    // leaves typing mode.
    EXPECT_NE(object_method(&v->ob, S("forbidclose")), nullptr);
    EXPECT_EQ(v->patchercomponent->getEditBox(), nullptr);
    // A second view may close whatever the boxes say.
    t_patcherview *second = window_view();
    // The box would still refuse here, so the null answer shows that it doesn't count while
    // another view remains.
    EXPECT_EQ(object_method(&second->ob, S("forbidclose")), nullptr);
    s_forbid = 0;
    object_free(second);
    // The second view is gone, so the box counts again, and it now allows the closing.
    EXPECT_EQ(object_method(&v->ob, S("forbidclose")), nullptr);
    // Only an edited abstraction without a file folder asks for the whole close sequence.
    EXPECT_EQ(reinterpret_cast<t_atom_long>(object_method(&v->ob, S("refcountoverride"))), 0);
}

}
