// The least patcher view: its boxes' components, what they draw, and the
// view's attributes and messages as holders and boxes use them.
#include "app/interfaces/interfaces.h"
#include "core/object/interfaces/debug_interface.h"
#include "zov/zovdebug.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_views.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/ui_box.h"
#include "support/x_errors.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "tests/ui/ui_services_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/weakptr.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;

// What every test box heard, in order: "message box-name".
std::vector<std::string> s_heard;

// A box that paints its colour over its whole area, or, with "contained"
// set, gives the view a component of that colour to show instead.
struct paint_box {
    // First member, so one pointer serves as the paint_box, its t_jbox and its object; box() and
    // box_component() cast on that basis, and it must stay at the front.
    t_jbox box;
    // Red, green and blue from 0 to 1, written by the "rgb" attribute straight at this field's
    // offset.
    double rgb[3];
    long contained;
    long freeonclick; // its mouse-down frees the box
    // Held by pointer so that the fields added here need no constructor: box_new makes the
    // SafePointer and box_free deletes it. It reads null once the component is deleted, which is
    // how the tests see that the component went.
    juce::Component::SafePointer<juce::Component> *shown; // what the view shows for it, not owned
};

// A box made without a varname reads as "?", so the log entry is still well formed.
std::string name_of(paint_box *x)
{
    return jbox_get_varname(&x->box.b_ob) ? jbox_get_varname(&x->box.b_ob)->s_name : "?";
}

// The log is shared by all boxes and views, so the order of entries also shows the order between
// boxes. Nothing here empties it; SetUp and the tests do, before a step whose messages they
// compare in full.
void hear(paint_box *x, const char *what)
{
    s_heard.push_back(std::string(what) + " " + name_of(x));
}

// Stands in for a real contained component. box_newpatcherview allocates one and gives it to the
// view; one test also puts one on the stack to see it refused.
class solid : public juce::Component {
public:
    explicit solid(juce::Colour c) : colour(c) {}
    void paint(juce::Graphics &g) override { g.fillAll(colour); }
    juce::Colour colour;
};

// The entry is written before the context is checked, so a paint without a context leaves its own
// mark in the log, and the paint test can count those and expect zero.
void box_paint(paint_box *x, t_object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    hear(x, g ? "paint" : "paint-without-context");
    if (!g)
        return;
    t_rect r{};
    // Just the size of this rectangle is used. The context's origin is already the box's corner,
    // so a box at 10 10 of 40 by 20 fills from 0, 0 to 40, 20 and lands at 10, 10 in the view.
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    jgraphics_set_source_rgba(g, x->rgb[0], x->rgb[1], x->rgb[2], 1);
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
}

// Comes once for a box and a view, whichever of the two was made first. For a contained box it
// answers with a new component; with several views, shown would follow the latest one.
void box_newpatcherview(paint_box *x, t_object *view)
{
    hear(x, "newpatcherview");
    if (!x->contained)
        return;
    auto *c = new solid(juce::Colour::fromFloatRGBA(static_cast<float>(x->rgb[0]), static_cast<float>(x->rgb[1]),
                                                    static_cast<float>(x->rgb[2]), 1.0f));
    *x->shown = c;
    // From here the component goes with the view's component for this box. The box keeps just the
    // watching pointer and deletes nothing.
    object_method(view, _sym_setcontainedcomponent, x, c);
}

// Records and does no more: the contained component is not the box's to delete, even when its view
// goes.
void box_freepatcherview(paint_box *x, t_object *)
{
    hear(x, "freepatcherview");
}

void box_vis(paint_box *x, t_object *)
{
    hear(x, "patcherview_vis");
}

void box_invis(paint_box *x, t_object *)
{
    hear(x, "patcherview_invis");
}

// The box dictionary of the box being made: its own attributes come from it
// before the box is ready.
t_dictionary *s_making = nullptr;

// "mousedown a 10 5 18": the message, the box, the point in the box, the modifiers.
template <const char *Name>
void box_mouse(paint_box *x, t_object *view, t_pt pt, long modifiers)
{
    // A message without a view leaves no entry, so the expected lists also prove that the view was
    // passed along.
    if (!view)
        return;
    // The point is rounded to whole numbers to keep the text exact, and it may lie outside the
    // box: a leave to the left of it gives a negative x. The entry has to come before the free
    // below, as name_of reads the box.
    s_heard.push_back(std::string(Name) + " " + name_of(x) + " " + std::to_string(std::lround(pt.x)) + " " +
                      std::to_string(std::lround(pt.y)) + " " + std::to_string(modifiers));
    // Must stay the last step, since x is gone after it. The view that sent the message then has
    // to cope with a pressed box that no longer exists.
    if (x->freeonclick && std::string(Name) == "mousedown")
        object_free(x);
}
// Named arrays, because a string literal cannot be a template argument. They serve both as the
// argument of box_mouse and as the message name, so the two cannot drift apart.
constexpr char k_mousedown[] = "mousedown", k_mousedrag[] = "mousedrag", k_mouseup[] = "mouseup",
               k_mouseenter[] = "mouseenter", k_mouseleave[] = "mouseleave", k_mousemove[] = "mousemove";

// Expects the patcher in the first atom and the box's dictionary in the second; with fewer than
// two atoms no attributes are read.
void *box_new(t_symbol *s, long argc, t_atom *argv)
{
    // Set afresh for each box, null included, so that a box never reads the dictionary of the one
    // before it. The lambda below captures nothing, so the dictionary has to reach it through this
    // variable.
    s_making = argc > 1 ? static_cast<t_dictionary *>(atom_getobj(argv + 1)) : nullptr;
    return zov_test::ui_box_new<paint_box>(s, argc, argv, [](paint_box *x) {
        // Made before the attributes are read and the box is ready, because newpatcherview writes
        // through this pointer and comes as soon as an existing view learns of the box.
        x->shown = new juce::Component::SafePointer<juce::Component>;
        if (s_making)
            attr_dictionary_process(x, s_making);
    });
}

// jbox_free comes first, so that a message reaching the box while it leaves its patcher still
// finds shown allocated.
void box_free(paint_box *x)
{
    jbox_free(&x->box);
    delete x->shown;
}

// Runs again for each fixture class, through SetUpTestSuite. When the helper gives no class there
// is nothing to fill in, and the function ends without adding or registering anything.
void box_classes()
{
    t_class *c = zov_test::ui_box_class("pvtest_paint", sizeof(paint_box), fn_cast<method>(box_new),
                                        fn_cast<method>(box_free));
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(box_paint), "paint", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_vis), "patcherview_vis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_invis), "patcherview_invis", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_mousedown>), k_mousedown, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_mousedrag>), k_mousedrag, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_mouseup>), k_mouseup, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_mouseenter>), k_mouseenter, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_mouseleave>), k_mouseleave, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(box_mouse<k_mousemove>), k_mousemove, ATOM_PRIVATE, 0);
    // Three float64 values at a fixed offset: type, size and offset have to match the field in
    // paint_box, as the attribute writes there directly.
    class_addattr(c, attr_offset_array_new("rgb", _sym_float64, 3, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(paint_box, rgb))));
    class_addattr(c, attr_offset_new("contained", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(paint_box, contained))));
    class_addattr(c, attr_offset_new("freeonclick", _sym_long, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(paint_box, freeonclick))));
    // Registered under the box name space, which is where object_new_typed looks with _sym_box;
    // the holder class below goes under _sym_nobox instead.
    class_register(_sym_box, c);
}

// A holder that records the messages it gets and hides its view on "invis"
// as a window does.
struct test_holder {
    t_object ob;
    // The view that made this holder. Not owned: the view owns the holder, so freeing it from here
    // would go round in a circle.
    t_object *view;
    // On the heap because object_alloc runs no constructors; holder_new makes it and holder_free
    // deletes it.
    std::vector<std::string> *heard;
    // How many atoms the constructor got, the view included and the class name left out.
    long args;
};
t_class *s_holder = nullptr;

// Refuses to be made unless the first atom is an object, which is taken to be the view. The rest
// are just counted: a view made with "pvtest_holder" and "extra" gives the two atoms view and
// "extra", so args is 2.
void *holder_new(t_symbol *, long argc, t_atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != ATOM_OBJECT)
        return nullptr;
    auto *x = static_cast<test_holder *>(object_alloc(s_holder));
    x->view = static_cast<t_object *>(atom_getobj(argv));
    x->heard = new std::vector<std::string>;
    x->args = argc;
    return x;
}

void holder_free(test_holder *x)
{
    delete x->heard;
}

void holder_vis(test_holder *x)
{
    x->heard->push_back("vis");
}

void holder_invis(test_holder *x)
{
    x->heard->push_back("invis");
    // Recorded first, then hidden. Sent from outside to a shown view, this makes the view send
    // "invis" once more: that call adds the second entry, finds the view already hidden and goes
    // no deeper. When the view itself starts the hiding, the value is already 0 and there is a
    // single entry.
    object_attr_setlong(x->view, _sym_visible, 0);
}

void holder_class()
{
    // The fixture classes share one process, so the class must be made once and kept;
    // SetUpTestSuite comes here again for each derived fixture.
    if (s_holder)
        return;
    // ATOM_VARARGS makes the constructor take a symbol, a count and an array, which is the
    // signature of holder_new.
    s_holder = class_new("pvtest_holder", fn_cast<method>(holder_new), fn_cast<method>(holder_free),
                         sizeof(test_holder), nullptr, ATOM_VARARGS, 0);
    class_addmethod(s_holder, fn_cast<method>(holder_vis), "vis", ATOM_PRIVATE, 0);
    class_addmethod(s_holder, fn_cast<method>(holder_invis), "invis", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_holder);
}

// An owner that keeps the view's rectangle itself.
struct rect_owner {
    // First, so that the address of ob can be given as the view's owner and the same address comes
    // back to the two functions below as a rect_owner.
    t_object ob;
    t_rect rect;
};
t_class *s_owner = nullptr;

// Takes over both rectangle operations.
long owner_getrect(rect_owner *x, t_object *, t_rect *r)
{
    *r = x->rect;
    // With this owner set, the view's "rect" is read from here and the component's bounds are not
    // consulted; the setter below answers the same way.
    return 1;
}

// Copies the values, so the owner keeps no pointer into the caller's rectangle.
long owner_setrect(rect_owner *x, t_object *, t_rect *r)
{
    x->rect = *r;
    return 1;
}

// An owner that answers the selection itself.
struct selection_owner {
    t_object ob;
    // Not owned. It is exposed as the attribute "selectedboxes", the same name the view uses, so
    // the view can pass the question on.
    t_object *chosen;
};
t_class *s_selection_owner = nullptr;

// Gives each test a patcher of its own and a list of the views made on it. Tests make boxes and
// views through the helpers here, drive them by attributes and messages, and then compare s_heard,
// component bounds or drawn pixels.
class patcherview_test : public ::testing::Test {
protected:
    // The derived fixtures inherit this, so it runs once for each of the three test suites and has
    // to bear repeating; hence the guards on the class pointers. The toolkit's services come
    // first, before the classes are set up.
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors();
        patcherview_initclass();
        jwind_initclass();
        box_classes();
        holder_class();
        if (!s_selection_owner) {
            // No constructor, no destructor and no registration: the tests make instances with
            // object_alloc from this pointer and fill in the fields by hand.
            s_selection_owner = class_new("pvtest_selowner", nullptr, nullptr, sizeof(selection_owner), nullptr, 0);
            class_addattr(s_selection_owner, attr_offset_new("selectedboxes", _sym_object, 0, nullptr, nullptr,
                                                             static_cast<long>(offsetof(selection_owner, chosen))));
        }
        if (!s_owner) {
            s_owner = class_new("pvtest_owner", nullptr, nullptr, sizeof(rect_owner), nullptr, 0);
            class_addmethod(s_owner, fn_cast<method>(owner_getrect), "getrect", ATOM_PRIVATE, 0);
            class_addmethod(s_owner, fn_cast<method>(owner_setrect), "setrect", ATOM_PRIVATE, 0);
        }
    }
    // Also drops what boxes logged while the previous test was being torn down, such as its
    // "freepatcherview" entries.
    void SetUp() override { s_heard.clear(); }
    void TearDown() override
    {
        // Views go newest first and before the patcher member is destroyed. A patcher frees the
        // views it still has, so the other order would leave this list full of dead pointers.
        for (auto it = views.rbegin(); it != views.rend(); ++it)
            object_free(*it);
    }

    // A box of the painting class named by its scripting name.
    paint_box *box(const char *name, const char *rect, const char *rgb, long contained = 0)
    {
        // The rectangle text is x, y, width and height: "10 20 50 30" is a box 50 wide and 30 high
        // at 10, 20. The box is not tracked by the fixture; a test that frees it must not use the
        // pointer again.
        auto *b = reinterpret_cast<paint_box *>(patcher.make(
            "pvtest_paint", box_dictionary({{"patching_rect", rect}, {"varname", name}, {"rgb", rgb},
                                            {"contained", std::to_string(contained)}})));
        return b;
    }
    // A view without a window unless the atoms after the patcher ask for one.
    t_object *make_view(std::vector<t_atom> extra = {})
    {
        // A holder class symbol is passed even when the test names none, so the constructor here
        // never sees the patcher alone.
        if (extra.empty()) {
            extra.resize(1);
            atom_setsym(extra.data(), gensym(""));
        }
        // The order is fixed: the patcher, the holder's class, then whatever the holder is to get
        // after the view.
        std::vector<t_atom> av(1);
        atom_setobj(av.data(), patcher.patcher());
        av.insert(av.end(), extra.begin(), extra.end());
        auto *v = static_cast<t_object *>(
            object_new_typed(_sym_nobox, gensym("patcherview"), static_cast<long>(av.size()), av.data()));
        // A failed view is returned as null and not listed, so TearDown has no null to free.
        if (v)
            views.push_back(v);
        return v;
    }
    // Takes the view off the list before freeing it; left there, it would be freed a second time
    // by TearDown.
    void free_view(t_object *v)
    {
        views.erase(std::remove(views.begin(), views.end(), v), views.end());
        object_free(v);
    }
    static PatcherComponent *component_of(t_object *v)
    {
        // This message answers with the pointer as its result, unlike "boxcomponent" below, which
        // writes into a variable of the caller.
        return static_cast<PatcherComponent *>(object_method(v, gensym("patchercomponent")));
    }
    static BoxComponent *box_component(t_object *v, paint_box *b)
    {
        // Null to begin with, so a view that has no component for the box and writes nothing reads
        // as "none".
        void *c = nullptr;
        object_method(v, gensym("boxcomponent"), b, &c);
        return static_cast<BoxComponent *>(c);
    }
    // Draws the component into an image at once, without a window or a repaint from the system.
    // With the local bounds as the area, pixel x, y of the image is point x, y of the view.
    static juce::Image snapshot(t_object *v)
    {
        PatcherComponent *c = component_of(v);
        return c->createComponentSnapshot(c->getLocalBounds(), false);
    }
    // Used for views, patchers and boxes alike. The values go as floats, so fractions reach the
    // attribute unrounded and its own rounding can be tested.
    static void set_rect(t_object *o, const char *attr, std::vector<double> values)
    {
        std::vector<t_atom> av(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&av[i], values[i]);
        object_attr_setvalueof(o, gensym(attr), static_cast<long>(av.size()), av.data());
    }
    static std::vector<double> rect_of(t_object *o)
    {
        // A zero count and a null pointer ask the getter to allocate the atoms, which are given
        // back once copied. If the getter fails, the result is an empty list, which no four-value
        // expectation matches.
        long ac = 0;
        t_atom *av = nullptr;
        std::vector<double> out;
        if (object_attr_getvalueof(o, _sym_rect, &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i)
                out.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
        return out;
    }
    // Reads the count inside the patcher record itself, so the object passed must be a jpatcher.
    // It is loaded atomically through an atomic_ref over the plain field.
    static long visible_views(t_object *patcher)
    {
        return std::atomic_ref<int32_t>(reinterpret_cast<t_jpatcher *>(patcher)->p_visviews).load();
    }

    zov_test::patcher_fixture patcher;
    // Views in the order they were made, freed by TearDown. A view made some other way must be
    // added by hand, unless its patcher is to free it.
    std::vector<t_object *> views;
};

t_atom sym_atom(const char *s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// Three ways to have no patcher: no atoms, an atom that is a number, and an object atom holding
// null. Each must give no view, rather than one without a patcher.
TEST_F(patcherview_test, needs_a_patcher)
{
    t_atom a;
    atom_setlong(&a, 1);
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("patcherview"), 0, nullptr), nullptr);
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a), nullptr);
    atom_setobj(&a, nullptr);
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a), nullptr);
}

TEST_F(patcherview_test, a_view_is_linked_to_its_patcher_with_a_component_at_the_default_rectangle)
{
    // Fractions on both sides of a half: 30.4 goes down to 30 and 40.6 up to 41, so cutting off
    // the fraction would fail on the second.
    set_rect(patcher.patcher(), "defrect", {30.4, 40.6, 300, 200});
    t_object *first = make_view();
    t_object *second = make_view();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(jpatcher_get_firstview(patcher.patcher()), first);
    EXPECT_EQ(patcherview_get_nextview(first), second);
    EXPECT_EQ(patcherview_get_nextview(second), nullptr);
    EXPECT_EQ(patcherview_get_patcher(first), patcher.patcher());
    EXPECT_EQ(component_of(first)->getBounds(), juce::Rectangle<int>(30, 41, 300, 200));
    EXPECT_EQ(rect_of(first), (std::vector<double>{30, 41, 300, 200}));
    EXPECT_EQ(patcherview_get_visible(first), 0);
    // A window holder is not made here: the view has none.
    EXPECT_EQ(reinterpret_cast<t_patcherview *>(first)->holder, nullptr);
    // Frees the head of the patcher's list, the case where the patcher's own pointer has to move
    // on to the next view.
    free_view(first);
    EXPECT_EQ(jpatcher_get_firstview(patcher.patcher()), second);
}

// Through the application's table to the debug output object: the count
// of views follows each one made and freed while the output is on.
TEST_F(patcherview_test, the_view_count_reaches_the_debug_output_while_it_is_on)
{
    // The view reports its count through this table, so it is in place before the first view is
    // made.
    set_debug_interface(zovapp_debug_table());
    t_object *debug = zovdebug_new();
    ASSERT_NE(debug, nullptr);
    auto count = [debug] { return object_attr_getlong(debug, gensym("patcherview_instances")); };
    make_view(); // off: no counter yet
    EXPECT_EQ(object_attr_get(debug, gensym("patcherview_instances")), nullptr);
    object_attr_setchar(debug, gensym("enabledebug"), 1);
    t_object *second = make_view();
    const t_atom_long two = count();
    // The view made while the output was off is counted too, hence at least 2 and not 1. Other
    // views may be alive, so the checks below are relative to this number.
    EXPECT_GE(two, 2);
    free_view(second);
    EXPECT_EQ(count(), two - 1);
    object_attr_setchar(debug, gensym("enabledebug"), 0);
    make_view(); // off again: the last value stays
    EXPECT_EQ(count(), two - 1);
    // The table is process-wide; taking it away keeps the views of later tests from reporting into
    // this debug object.
    set_debug_interface(nullptr);
}

TEST_F(patcherview_test, a_help_patcher_opens_no_further_right_or_down_than_100)
{
    // One coordinate beyond the limit and one within it: 300 is brought down to 100, 50 stays, and
    // the size is left alone.
    set_rect(patcher.patcher(), "defrect", {300, 50, 200, 100});
    object_attr_setlong(patcher.patcher(), gensym("ishelpfile"), 1);
    EXPECT_EQ(component_of(make_view())->getBounds(), juce::Rectangle<int>(100, 50, 200, 100));
}

TEST_F(patcherview_test, boxes_get_components_at_their_rectangles_and_hear_of_the_view)
{
    paint_box *a = box("a", "10 20 50 30", "1 0 0");
    t_object *v = make_view();
    paint_box *b = box("b", "100 40 20 20", "0 0 1"); // made after the view
    BoxComponent *ca = box_component(v, a);
    BoxComponent *cb = box_component(v, b);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    // Each covers its box and the frame's margin of 7 around it.
    EXPECT_EQ(ca->getBounds(), juce::Rectangle<int>(10, 20, 50, 30).expanded(7));
    // Seven on each side: 100 40 20 20 becomes 93 33 34 34.
    EXPECT_EQ(cb->getBounds(), juce::Rectangle<int>(100, 40, 20, 20).expanded(7));
    EXPECT_EQ(cb->getParentComponent(), ca->getParentComponent());
    EXPECT_EQ(component_of(v)->getBoxComponent(&a->box.b_ob), ca);
    EXPECT_EQ(s_heard, (std::vector<std::string>{"newpatcherview a", "newpatcherview b"}));

    // A moved box moves its component.
    set_rect(&b->box.b_ob, "patching_rect", {5, 6, 20, 20});
    // The margin may reach past the view's origin: a box at 5, 6 puts its component at -2, -1.
    EXPECT_EQ(cb->getBounds(), juce::Rectangle<int>(5, 6, 20, 20).expanded(7));

    // A box that goes takes its component with it and hears the view go
    // from it; the others hear it when the view goes.
    s_heard.clear();
    // Taken before the box is freed, because cb itself dangles afterwards and could not be asked.
    juce::Component::SafePointer<juce::Component> gone(cb);
    object_free(b);
    EXPECT_EQ(gone.getComponent(), nullptr);
    EXPECT_EQ(box_component(v, b), nullptr);
    EXPECT_EQ(s_heard, (std::vector<std::string>{"freepatcherview b"}));

    s_heard.clear();
    // Box b was let go with its own message above, so just a is left to hear the view go.
    free_view(v);
    EXPECT_EQ(s_heard, (std::vector<std::string>{"freepatcherview a"}));
}

TEST_F(patcherview_test, boxes_paint_through_the_view_context_over_the_background_in_list_order)
{
    box("red", "10 10 40 20", "1 0 0");
    paint_box *blue = box("blue", "30 20 40 20", "0 0 1"); // joins the patcher's list at the back
    // Set before the view is made, since the view takes its first bounds from here.
    set_rect(patcher.patcher(), "defrect", {0, 0, 100, 60});
    t_object *v = make_view();
    patcherview_set_visible(v, 1);
    EXPECT_EQ(patcherview_get_jgraphics(v), nullptr);

    t_jrgba c{};
    // The background depends on whether the patcher is locked, so the expected colour is chosen
    // the same way. It is made opaque below to compare with the opaque pixels of the snapshot.
    jpatcher_get_locked(patcher.patcher()) ? jpatcher_get_locked_bgcolor(patcher.patcher(), &c)
                                           : jpatcher_get_editing_bgcolor(patcher.patcher(), &c);
    const juce::Colour bg = juce_color_from_jrgba(&c).withAlpha(1.0f);
    // Red covers x 10 to 50 and y 10 to 30, blue x 30 to 70 and y 20 to 40, so 45, 25 is the one
    // probe inside both. Blue stands at the back of the list and is painted first, with red over
    // it, until it is brought to the front.
    struct {
        int x, y;
        juce::Colour before, after; // the overlap changes when blue comes to the front
    } pixels[] = {
        {5, 5, bg, bg},
        {15, 15, juce::Colours::red, juce::Colours::red},
        {45, 25, juce::Colours::red, juce::Colours::blue},
        {65, 35, juce::Colours::blue, juce::Colours::blue},
        {75, 35, bg, bg},
    };
    const juce::Image before = snapshot(v);
    jbox_bringtofront(&blue->box);
    const juce::Image after = snapshot(v);
    for (const auto &p : pixels) {
        EXPECT_EQ(before.getPixelAt(p.x, p.y).getARGB(), p.before.getARGB()) << p.x << ", " << p.y;
        EXPECT_EQ(after.getPixelAt(p.x, p.y).getARGB(), p.after.getARGB()) << p.x << ", " << p.y;
    }
    EXPECT_EQ(patcherview_get_jgraphics(v), nullptr); // only while a box paints
    EXPECT_EQ(patcherview_get_jgraphics(nullptr), nullptr);
    // Neither null nor an object of another class is taken for a view; both are refused with an
    // error.
    for (t_object *not_a_view : {static_cast<t_object *>(nullptr), patcher.patcher()})
        EXPECT_EQ(patcherview_set_jgraphics(not_a_view, nullptr), ERR_FAILED);
    EXPECT_EQ(std::count(s_heard.begin(), s_heard.end(), "paint-without-context"), 0);
    // Buffered to an image, a box that did not change is not painted again.
    EXPECT_GE(std::count(s_heard.begin(), s_heard.end(), "paint red"), 1);
}

TEST_F(patcherview_test, a_contained_component_fills_its_box_and_goes_with_it)
{
    paint_box *b = box("c", "10 10 30 30", "0 1 0", 1);
    set_rect(patcher.patcher(), "defrect", {0, 0, 60, 60});
    t_object *v = make_view();
    patcherview_set_visible(v, 1);
    // Already there although no one has asked for it: the box heard "newpatcherview" while
    // make_view ran and handed its component over then.
    juce::Component *shown = b->shown->getComponent();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getParentComponent(), box_component(v, b));
    EXPECT_TRUE(shown->isVisible());
    // Over the box, inside the frame's margin.
    EXPECT_EQ(shown->getBounds(), juce::Rectangle<int>(7, 7, 30, 30));
    set_rect(&b->box.b_ob, "patching_rect", {10, 10, 40, 20});
    // The position is relative to the box's component, so it stays at 7, 7 wherever the box is;
    // the size alone follows the box.
    EXPECT_EQ(shown->getBounds(), juce::Rectangle<int>(7, 7, 40, 20));

    const juce::Image img = snapshot(v);
    // Point 20, 20 lies in the box, which now spans 10 to 50 by 10 to 30, so the colour seen there
    // is the contained component's.
    EXPECT_EQ(img.getPixelAt(20, 20).getARGB(), juce::Colour(0xff00ff00).getARGB());
    // The box does not paint itself under its component.
    EXPECT_EQ(std::count(s_heard.begin(), s_heard.end(), "paint c"), 0);

    // Telling the view about a box it has no component for does nothing.
    solid stray(juce::Colours::black);
    // The patcher is an object but no box of this view. stray lives on this stack frame, so no
    // parent may be left holding it when the test ends.
    object_method(v, _sym_setcontainedcomponent, patcher.patcher(), &stray);
    EXPECT_EQ(stray.getParentComponent(), nullptr);

    free_view(v);
    // The box is still alive here: the component goes with the view, not with the box alone.
    EXPECT_EQ(b->shown->getComponent(), nullptr);
}

TEST_F(patcherview_test, visible_tells_the_holder_and_the_boxes_each_time_and_counts_the_view_once)
{
    box("a", "0 0 10 10", "0 0 0");
    std::vector<t_atom> extra{sym_atom("pvtest_holder"), sym_atom("extra")};
    t_object *v = make_view(extra);
    // Read straight from the view's record. The cast holds because the class named in extra is the
    // test's own.
    auto *holder = reinterpret_cast<test_holder *>(reinterpret_cast<t_patcherview *>(v)->holder);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->view, v);
    EXPECT_EQ(holder->args, 2); // the view, then the atoms after the class name
    // Drops the "newpatcherview" entry from making the view, so the lists below start from
    // nothing.
    s_heard.clear();

    // The holder hears every showing (its window comes to the front); the
    // boxes only the changes.
    struct {
        long value;
        std::vector<std::string> holder_heard, boxes_heard;
        bool shown;
        long visible_views;
    } steps[] = {
        {1, {"vis"}, {"patcherview_vis a"}, true, 1},
        {5, {"vis", "vis"}, {"patcherview_vis a", "patcherview_vis a"}, true, 1},
        {0, {"vis", "vis", "invis"}, {"patcherview_vis a", "patcherview_vis a", "patcherview_invis a"}, false, 0},
        {0, {"vis", "vis", "invis"}, {"patcherview_vis a", "patcherview_vis a", "patcherview_invis a"}, false, 0},
    };
    // The lists are cumulative. The value 5 on a shown view adds one more entry for the holder and
    // one for the box, yet the patcher's count stays at 1; the second 0 adds nothing anywhere and
    // the count does not fall below 0.
    for (const auto &s : steps) {
        patcherview_set_visible(v, static_cast<char>(s.value));
        EXPECT_EQ(*holder->heard, s.holder_heard) << s.value;
        EXPECT_EQ(s_heard, s.boxes_heard) << s.value;
        EXPECT_EQ(component_of(v)->isVisible(), s.shown) << s.value;
        EXPECT_EQ(visible_views(patcher.patcher()), s.visible_views) << s.value;
    }
    // Setting without a value is an error, not a way to hide the view.
    EXPECT_NE(object_attr_setvalueof(v, _sym_visible, 0, nullptr), ERR_NONE);

    // The holder's own "invis" hides the view, which tells the holder once.
    patcherview_set_visible(v, 1);
    // Forgets the "vis" of the line above, so that what follows is the answer to the single
    // "invis" alone.
    holder->heard->clear();
    object_method(holder, _sym_invis);
    EXPECT_EQ(patcherview_get_visible(v), 0);
    EXPECT_EQ(*holder->heard, (std::vector<std::string>{"invis", "invis"}));
}

TEST_F(patcherview_test, a_view_owns_the_holder_it_made_and_makes_none_for_the_empty_class)
{
    std::vector<t_atom> none{sym_atom("")};
    // Two ways to end up without a holder: a class name that asks for none, and one that no class
    // answers to. In the second case the view must still be made, and must not claim to own a
    // window.
    t_object *bare = make_view(none);
    EXPECT_EQ(reinterpret_cast<t_patcherview *>(bare)->holder, nullptr);
    std::vector<t_atom> unknown{sym_atom("pvtest_no_such_class")};
    t_object *lost = make_view(unknown);
    ASSERT_NE(lost, nullptr); // a view without a window
    EXPECT_EQ(reinterpret_cast<t_patcherview *>(lost)->holder, nullptr);
    EXPECT_EQ(reinterpret_cast<t_patcherview *>(lost)->viewownswindow, 0);
}

TEST_F(patcherview_test, owner_and_rect)
{
    auto *owner = static_cast<rect_owner *>(object_alloc(s_owner));
    // Unlike any bounds the component would have, so a read that skipped the owner would show.
    owner->rect = {1, 2, 3, 4};
    t_object *v = make_view();
    object_attr_setobj(v, gensym("owner"), &owner->ob);
    EXPECT_EQ(object_attr_getobj(v, gensym("owner")), &owner->ob);
    // The owner keeps the rectangle.
    EXPECT_EQ(rect_of(v), (std::vector<double>{1, 2, 3, 4}));
    set_rect(v, "rect", {5, 6, 7, 8});
    // The setter's values landed in the owner: the third of 5 6 7 8 is the width.
    EXPECT_EQ(owner->rect.width, 7);
    // No atoms is an error and leaves the owner as it was; to clear it, a null object is set, as
    // below.
    EXPECT_EQ(object_attr_setvalueof(v, gensym("owner"), 0, nullptr), ERR_FAILED);
    EXPECT_EQ(object_attr_getobj(v, gensym("owner")), &owner->ob);

    // Without an owner, the component's bounds; without a window setting them does nothing.
    object_attr_setobj(v, gensym("owner"), nullptr);
    const juce::Rectangle<int> before = component_of(v)->getBounds();
    set_rect(v, "rect", {10.4, 20, 30, 40});
    EXPECT_EQ(component_of(v)->getBounds(), before);
    EXPECT_EQ(rect_of(v), (std::vector<double>{double(before.getX()), double(before.getY()),
                                               double(before.getWidth()), double(before.getHeight())}));
    // Freed here and not left to TearDown, so that the view is gone before the object it once had
    // as its owner.
    free_view(v);
    object_free(owner);
}

TEST_F(patcherview_test, components_and_canvas_points_as_boxes_ask_them)
{
    set_rect(patcher.patcher(), "defrect", {0, 0, 100, 100});
    t_object *v = make_view();
    PatcherComponent *pc = component_of(v);
    void *out = nullptr;
    // The same component by another message, this time written through a pointer.
    object_method(v, gensym("getcomponent"), &out);
    EXPECT_EQ(out, pc);
    object_method(v, gensym("patchercontentcomponent"), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, pc->getContentComponent());
    EXPECT_EQ(PatcherComponent::patcherFromContentComponent(pc->getContentComponent()), patcher.patcher());
    // The lookup answers for the content component alone; the outer component, though of the same
    // view, gives null.
    EXPECT_EQ(PatcherComponent::patcherFromContentComponent(pc), nullptr);
    t_jrgba c{};
    EXPECT_EQ(pc->getColorOfSelection(&c), 0);

    // A plain parent that is never put on the desktop, so its own position counts as the screen
    // position: x is 200 + 10 + 5 = 215 and y is 150 + 20 + 7 = 177.
    juce::Component window;
    window.setBounds(200, 150, 300, 300);
    window.addAndMakeVisible(pc);
    pc->setTopLeftPosition(10, 20);
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen(v, 5, 7, &sx, &sy);
    EXPECT_EQ(sx, 215);
    EXPECT_EQ(sy, 177);
    // The component belongs to the view, which outlives this local parent, so the two are parted
    // before window goes out of scope.
    window.removeChildComponent(pc);
}

TEST_F(patcherview_test, showing_a_patcher_makes_a_view_of_this_class_quietly)
{
    paint_box *a = box("a", "3 4 10 10", "0 0 0");
    // Starts before the patcher is shown, so that notices printed while the view is being made are
    // caught as well.
    zov_test::console_capture console;
    t_object *v = jpatcher_vis_imp(patcher.patcher(), 1);
    ASSERT_NE(v, nullptr);
    // Made by the patcher and not by make_view, so it has to be listed by hand for TearDown to
    // free it.
    views.push_back(v);
    EXPECT_EQ(object_classname(v), gensym("patcherview"));
    EXPECT_EQ(jpatcher_get_firstview(patcher.patcher()), v);
    // In a window of its own, shown.
    EXPECT_EQ(object_attr_getlong(v, gensym("viewownswindow")), 1);
    EXPECT_EQ(patcherview_get_visible(v), 1);
    ASSERT_NE(box_component(v, a), nullptr);
    EXPECT_EQ(box_component(v, a)->getBounds(), juce::Rectangle<int>(3, 4, 10, 10).expanded(7));
    EXPECT_EQ(console.texts(), std::vector<std::string>{}); // every patcher notice is understood
}

TEST_F(patcherview_test, a_colour_well_follows_the_view_while_it_shows_and_forgets_it_when_it_goes)
{
    colorwell_initclass();
    t_dictionary *d = box_dictionary({{"patching_rect", "10 10 40 20"}});
    // The patcher goes in by reference, so freeing the dictionary further down does not free the
    // patcher with it.
    dictionary_appendobject_flags(d, gensym("#P"), patcher.patcher(), CONTAINER_FLAG_REF);
    t_atom a;
    atom_setobj(&a, d);
    auto *well = static_cast<t_colorwell *>(object_new_typed(_sym_box, gensym("colorwell"), 1, &a));
    object_free(d);
    ASSERT_NE(well, nullptr);
    t_object *v = make_view();
    // The cast is there just to fit the helper's parameter. The helper passes the pointer on and
    // reads none of paint_box's fields, which a colour well does not have.
    ASSERT_NE(box_component(v, reinterpret_cast<paint_box *>(well)), nullptr);
    EXPECT_EQ(well->view, nullptr);
    patcherview_set_visible(v, 1);
    EXPECT_EQ(well->view, v);
    patcherview_set_visible(v, 0);
    EXPECT_EQ(well->view, nullptr);
    // Shown again so that the view is freed while the well points at it: the pointer must be
    // cleared by the view's going and not by an earlier hiding.
    patcherview_set_visible(v, 1);
    free_view(v);
    EXPECT_EQ(well->view, nullptr);
    object_free(well);
}

// The patcher frees its views with itself; each view lets its boxes go
// once, before the boxes go.
TEST_F(patcherview_test, a_patcher_freed_frees_its_views_first)
{
    // A patcher of its own, as the test frees it; the fixture's would then be freed twice.
    auto *p = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom av[2];
    atom_setobj(av, p);
    t_dictionary *d = box_dictionary({{"patching_rect", "0 0 10 10"}, {"varname", "lone"}, {"rgb", "0 0 0"}});
    atom_setobj(av + 1, d);
    auto *b = static_cast<t_object *>(object_new_typed(_sym_box, gensym("pvtest_paint"), 2, av));
    object_free(d);
    ASSERT_NE(b, nullptr);
    // The first atom, the patcher, is kept, and the second changes from the box's dictionary to
    // the holder class, so the same array now makes views.
    atom_setsym(av + 1, gensym(""));
    std::vector<t_objectdeletionwatcher *> watchers;
    for (int i = 0; i < 2; ++i) {
        auto *v = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        ASSERT_NE(v, nullptr);
        patcherview_set_visible(v, 1);
        // The views are not listed in the fixture, because the patcher is to free them. A watcher
        // outlives its object and can say that it went, which the bare pointer could not.
        watchers.push_back(objectdeletionwatcher_new(v));
    }
    s_heard.clear();
    object_free(p);
    // One box in two views: one entry for each view and no third from the box's own freeing.
    EXPECT_EQ(s_heard, (std::vector<std::string>{"freepatcherview lone", "freepatcherview lone"}));
    for (t_objectdeletionwatcher *w : watchers) {
        EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(w));
        object_free(w);
    }
}

// The pointer over a shown view, through the window's own event entry.
class patcherview_mouse_test : public patcherview_test {
protected:
    // Must come before mouse(), which needs the native window that addToDesktop makes. Flags of 0
    // ask for no title bar, and the position on the screen does not matter to the points sent.
    void show(t_object *v)
    {
        PatcherComponent *c = component_of(v);
        patcherview_set_visible(v, 1);
        c->addToDesktop(0);
        c->setTopLeftPosition(40, 40);
        shown = c;
    }
    void TearDown() override
    {
        // The toolkit keeps the held modifiers in a global, which would otherwise carry over into
        // the next test.
        juce::ModifierKeys::currentModifiers = {};
        // Taken off the desktop while the component still exists; the base class then frees the
        // view that owns it.
        if (shown)
            shown->removeFromDesktop();
        patcherview_test::TearDown();
    }
    // The pointer at (x, y) of the view, the button down or not, with the modifiers.
    void mouse(int x, int y, bool down, juce::ModifierKeys mods = {})
    {
        // Keys held come from the toolkit's key state, as a key press leaves it.
        juce::ModifierKeys::currentModifiers = mods;
        // The button is added to the event alone and not to the key state set above.
        if (down)
            mods = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        shown->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                           juce::Point<float>(static_cast<float>(x), static_cast<float>(y)), mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, ++time);
    }
    // Keeps the entries that begin with "mouse". Paint and visibility messages come when the
    // window system asks for them, so they cannot be part of an exact list.
    std::vector<std::string> mouse_heard() const
    {
        std::vector<std::string> out;
        for (const std::string &e : s_heard)
            if (e.compare(0, 5, "mouse") == 0)
                out.push_back(e);
        return out;
    }

    // Not owned, and null until show() is called, so a test that shows nothing tears down cleanly.
    PatcherComponent *shown = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(patcherview_mouse_test, the_box_under_the_pointer_hears_it_with_the_view_its_point_and_modifiers)
{
    box("a", "10 10 40 20", "1 0 0");
    box("b", "60 10 40 20", "0 1 0");
    paint_box *deaf = box("deaf", "10 50 40 20", "0 0 1");
    object_attr_setlong(&deaf->box.b_ob, gensym("ignoreclick"), 1);
    set_rect(patcher.patcher(), "defrect", {0, 0, 120, 80});
    t_object *v = make_view();
    show(v);
    s_heard.clear();

    struct {
        int x, y;
        bool down;
        juce::ModifierKeys mods;
        // Points are the pointer less the box's corner: 70, 16 is 60, 6 in a, whose corner is 10,
        // 10, and 10, 6 in b at 60, 10; 20, 55 is -40, 45 in b. A plain press carries 16 and shift
        // adds 2, giving 18.
        std::vector<std::string> heard; // what this step adds
    } steps[] = {
        {20, 15, false, {}, {"mouseenter a 10 5 0", "mousemove a 10 5 0"}},
        {20, 15, true, juce::ModifierKeys::shiftModifier, {"mousedown a 10 5 18"}},
        {70, 16, true, {}, {"mousedrag a 60 6 16"}}, // the pressed box keeps the gesture
        // The release carries the button it releases.
        {70, 16, false, {}, {"mouseup a 60 6 16", "mouseleave a 60 6 0", "mouseenter b 10 6 0"}},
        {20, 55, false, {}, {"mouseleave b -40 45 0"}}, // a box that ignores clicks hears nothing
        {20, 55, true, {}, {}},
        {20, 55, false, {}, {}},
    };
    std::vector<std::string> expected;
    // Messages build up over the steps, so a late or doubled one fails the step where it appears
    // and those after it.
    for (const auto &s : steps) {
        mouse(s.x, s.y, s.down, s.mods);
        expected.insert(expected.end(), s.heard.begin(), s.heard.end());
        EXPECT_EQ(mouse_heard(), expected) << s.x << ", " << s.y << (s.down ? " down" : " up");
    }
    // Taking clicks again, it hears the next press.
    object_attr_setlong(&deaf->box.b_ob, gensym("ignoreclick"), 0);
    s_heard.clear();
    // One pixel on from the last point, so the pointer has really moved: 21, 55 is 11, 5 in a box
    // at 10, 50.
    mouse(21, 55, false);
    mouse(21, 55, true);
    EXPECT_EQ(mouse_heard(), (std::vector<std::string>{"mouseenter deaf 11 5 0", "mousemove deaf 11 5 0",
                                                       "mousedown deaf 11 5 16"}));
    // Lets go of the button, so that no gesture is left open when the view is torn down.
    mouse(21, 55, false);
}

TEST_F(patcherview_mouse_test, a_box_freed_by_its_own_click_ends_the_gesture)
{
    paint_box *doomed = box("doomed", "10 10 40 20", "1 0 0");
    object_attr_setlong(&doomed->box.b_ob, gensym("freeonclick"), 1);
    box("next", "60 10 40 20", "0 1 0");
    set_rect(patcher.patcher(), "defrect", {0, 0, 120, 80});
    t_object *v = make_view();
    show(v);
    mouse(20, 15, false);
    // The box frees itself inside this press and doomed dangles from here on. The drag and the
    // release that follow must find no box to go to.
    mouse(20, 15, true);
    mouse(25, 15, true);
    mouse(25, 15, false);
    s_heard.clear();
    // The next click starts a gesture of its own.
    mouse(70, 15, false);
    mouse(70, 15, true);
    mouse(70, 15, false);
    EXPECT_EQ(mouse_heard(), (std::vector<std::string>{"mouseenter next 10 5 0", "mousemove next 10 5 0",
                                                       "mousedown next 10 5 16", "mouseup next 10 5 16"}));
}

// The selection and the edit box, as the format palette and other views read them.
class patcherview_selection_test : public patcherview_test {
protected:
    void SetUp() override
    {
        patcherview_test::SetUp();
        listener = zov_test::attr_listener_new(nullptr);
    }
    void TearDown() override
    {
        // The views go while the listener they are attached to still exists; the other order would
        // leave them notifying a freed object.
        patcherview_test::TearDown();
        zov_test::attr_listener_free(listener);
    }
    // Attached after the view is complete, so changes made during its construction are not heard.
    t_object *listened_view()
    {
        t_object *v = make_view();
        object_attach_byptr_register(listener, v, _sym_nobox);
        return v;
    }
    // An empty list sends no atoms, which for the selection means to select nothing.
    static void set_objects(t_object *v, const char *attr, const std::vector<void *> &objects)
    {
        std::vector<t_atom> av(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            atom_setobj(&av[i], objects[i]);
        object_attr_setvalueof(v, gensym(attr), static_cast<long>(av.size()), av.data());
    }
    static std::vector<void *> objects(t_object *v, const char *attr)
    {
        long ac = 0;
        t_atom *av = nullptr;
        std::vector<void *> out;
        if (object_attr_getvalueof(v, gensym(attr), &ac, &av) == ERR_NONE)
            for (long i = 0; i < ac; ++i)
                out.push_back(atom_getobj(av + i));
        sysmem_freeptr(av);
        return out;
    }
    // Returns what has been heard since the last call and empties the list, so a call whose result
    // is dropped serves to start afresh.
    std::vector<std::string> heard()
    {
        std::vector<std::string> out = *listener->changed;
        listener->changed->clear();
        return out;
    }

    zov_test::attr_listener *listener = nullptr;
};

TEST_F(patcherview_selection_test, selected_boxes_are_those_of_the_view_once_each_and_every_change_is_heard)
{
    paint_box *a = box("a", "0 0 10 10", "0 0 0");
    paint_box *b = box("b", "20 0 10 10", "0 0 0");
    t_object *v = listened_view();
    zov_test::patcher_fixture other;
    // A real box of the right class but in another patcher, so the view has no component for it
    // and must leave it out.
    t_jbox *elsewhere = other.make("pvtest_paint", box_dictionary({{"patching_rect", "0 0 5 5"}}));
    // The view hears each box that joins or leaves the selection, then the setting itself.
    struct {
        std::vector<void *> set, expected;
        // Joins and leaves, plus one for the setting: b and a join, 2 + 1 = 3; b leaves and a
        // stays, 1 + 1 = 2; nothing changes, 1; a leaves, 2. The order given is the order kept,
        // hence b before a in the first case.
        size_t heard;
    } cases[] = {
        {{b, a}, {b, a}, 3},
        {{a, a, elsewhere, patcher.patcher()}, {a}, 2}, // repeats and objects of no box of the view are left out
        {{a}, {a}, 1},                                  // no change but the setting
        {{}, {}, 2},
    };
    for (const auto &c : cases) {
        set_objects(v, "selectedboxes", c.set);
        EXPECT_EQ(objects(v, "selectedboxes"), c.expected);
        EXPECT_EQ(heard(), std::vector<std::string>(c.heard, "selectedboxes"));
    }

    // A selected box that goes leaves the selection, and that is heard; another is not.
    set_objects(v, "selectedboxes", {a});
    heard();
    // Not selected at this point, so its going must stay silent.
    object_free(b);
    EXPECT_TRUE(heard().empty());
    object_free(a);
    EXPECT_TRUE(objects(v, "selectedboxes").empty());
    EXPECT_EQ(heard(), (std::vector<std::string>{"selectedboxes"}));
}

TEST_F(patcherview_selection_test, an_owner_with_a_selection_answers_for_the_view)
{
    paint_box *a = box("a", "0 0 10 10", "0 0 0");
    auto *owner = static_cast<selection_owner *>(object_alloc(s_selection_owner));
    owner->chosen = &a->box.b_ob;
    t_object *v = listened_view();
    object_attr_setobj(v, gensym("owner"), &owner->ob);
    // The view's own selection is empty, so the box can have come from the owner alone.
    EXPECT_EQ(objects(v, "selectedboxes"), (std::vector<void *>{a}));
    // Cleared before the owner is freed below, since the view lives on until TearDown.
    object_attr_setobj(v, gensym("owner"), nullptr);
    EXPECT_TRUE(objects(v, "selectedboxes").empty());
    object_free(owner);
}

TEST_F(patcherview_selection_test, selected_lines_are_cords_of_the_patcher)
{
    zov_test::test_box_class("pvtest_ports", 0, 1, 1);
    t_jbox *a = patcher.make_at("pvtest_ports", 0, 0);
    t_jbox *b = patcher.make_at("pvtest_ports", 0, 40);
    t_object *first = patcher.cord(a, b);
    // Runs the other way between the same boxes, so the two cords differ in direction and not in
    // their ends.
    t_object *second = patcher.cord(b, a);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    t_object *v = listened_view();
    // The box is no cord and the second mention of a cord adds nothing, which leaves two in the
    // order given.
    set_objects(v, "selectedlines", {second, a, first, second});
    EXPECT_EQ(objects(v, "selectedlines"), (std::vector<void *>{second, first}));
    EXPECT_EQ(heard(), std::vector<std::string>(3, "selectedlines")); // two cords, then the setting
    object_free(second);
    EXPECT_EQ(objects(v, "selectedlines"), (std::vector<void *>{first}));
    EXPECT_EQ(heard(), (std::vector<std::string>{"selectedlines"}));
}

TEST_F(patcherview_selection_test, the_edit_box_is_set_only_through_its_hook_and_goes_with_its_box)
{
    paint_box *a = box("a", "0 0 10 10", "0 0 0");
    t_object *v = listened_view();
    EXPECT_TRUE(objects(v, "editbox").empty());
    set_objects(v, "editbox", {a});
    EXPECT_TRUE(objects(v, "editbox").empty()); // not from outside
    // Throws away whatever the attempt from outside caused, so the next check counts the hook's
    // notice alone.
    heard();

    EXPECT_EQ(patcherview_set_editbox(v, patcher.patcher()), ERR_FAILED); // no box of the view
    EXPECT_EQ(patcherview_set_editbox(v, &a->box.b_ob), ERR_NONE);
    EXPECT_EQ(objects(v, "editbox"), (std::vector<void *>{a}));
    EXPECT_EQ(heard(), (std::vector<std::string>{"editbox"}));
    // Freeing the box empties the edit box without a call to the hook, and the listener hears of
    // that once.
    object_free(a);
    EXPECT_TRUE(objects(v, "editbox").empty());
    EXPECT_EQ(heard(), (std::vector<std::string>{"editbox"}));
}

}

