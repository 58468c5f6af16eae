#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/popupholder/popup_holder_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace {

// A patcher view as the holder asks it: its components, its rectangle, its
// owner's toolbar button and the patcher that keeps "defrect".
struct fake_view {
    t_object ob;
    double rect[4];
    t_atom_long visible;
    juce::Component *patcher_component;
    juce::Component *window;
    t_rect button;
    long bar;
    t_object *patcher;
};
struct fake_patcher {
    t_object ob;
    double defrect[4];
};
t_class *s_view = nullptr;
t_class *s_patcher = nullptr;

void view_patchercomponent(fake_view *x, juce::Component **out)
{
    *out = x->patcher_component;
}
void view_getcomponent(fake_view *x, juce::Component **out)
{
    *out = x->window;
}
void view_button(fake_view *x, t_symbol *, t_rect *r, long *bar)
{
    *r = x->button;
    *bar = x->bar;
}
void *view_getpatcher(fake_view *x)
{
    return x->patcher;
}

class popupholder_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
    }
    void SetUp() override
    {
        jpopupholder_initclass();
        if (!s_view) {
            s_view = class_new("phtest_view", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
            class_addmethod(s_view, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
            class_addmethod(s_view, fn_cast<method>(view_getcomponent), "getcomponent", ATOM_PRIVATE, 0);
            class_addmethod(s_view, fn_cast<method>(view_button), "gettoolbaritemscreenboundsandbar", ATOM_PRIVATE, 0);
            class_addmethod(s_view, fn_cast<method>(view_getpatcher), "getpatcher", ATOM_PRIVATE, 0);
            class_addattr(s_view, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                                        static_cast<long>(offsetof(fake_view, rect))));
            class_addattr(s_view, attr_offset_new("visible", _sym_long, 0, nullptr, nullptr,
                                                  static_cast<long>(offsetof(fake_view, visible))));
            s_patcher = class_new("phtest_patcher", nullptr, nullptr, sizeof(fake_patcher), nullptr, 0, 0);
            class_addattr(s_patcher, attr_offset_array_new("defrect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                                           static_cast<long>(offsetof(fake_patcher, defrect))));
        }
        view = static_cast<fake_view *>(object_alloc(s_view));
        const double r[4] = {100, 120, 200, 150};
        std::copy(r, r + 4, view->rect);
        view->visible = 1;
        content = std::make_unique<juce::Component>();
        view->patcher_component = content.get();
        patcher = static_cast<fake_patcher *>(object_alloc(s_patcher));
        view->patcher = &patcher->ob;
    }
    void TearDown() override
    {
        if (holder)
            object_free(holder);
        content.reset();
        object_free(view);
        object_free(patcher);
    }
    t_object *make(t_dictionary *d = nullptr)
    {
        t_atom av[2];
        atom_setobj(av, view);
        atom_setobj(av + 1, d);
        holder = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpopupholder"), d ? 2 : 1, av));
        return holder;
    }
    JPopupHolderComponent &component() { return *reinterpret_cast<t_jpopupholder *>(holder)->component; }
    void set(const char *attr, double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        object_attr_setvalueof(holder, gensym(attr), 1, &a);
    }

    fake_view *view = nullptr;
    fake_patcher *patcher = nullptr;
    std::unique_ptr<juce::Component> content;
    t_object *holder = nullptr;
};

TEST_F(popupholder_test, needs_a_patcher_view)
{
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("jpopupholder"), 0, nullptr), nullptr);
    t_atom a;
    atom_setlong(&a, 3);
    EXPECT_EQ(object_new_typed(_sym_nobox, gensym("jpopupholder"), 1, &a), nullptr);
}

TEST_F(popupholder_test, the_view_rectangle_places_the_content_inside_the_margins)
{
    ASSERT_NE(make(), nullptr);
    EXPECT_EQ(component().getBounds(), juce::Rectangle<int>(97, 117, 206, 156));
    EXPECT_EQ(content->getParentComponent(), &component());
    t_rect r{};
    object_method(holder, gensym("getrect"), &r);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.width, 200);
    t_rect wanted{10.5, 20.2, 100.3, 50};
    object_method(holder, gensym("setrect"), &wanted);
    EXPECT_EQ(component().getBounds(), juce::Rectangle<int>(7, 17, 107, 57));
    set("drawarrow", 1);
    EXPECT_EQ(component().getMargins().getTop(), 3 + 16);
    EXPECT_EQ(object_method(holder, gensym("paintsbackground")), reinterpret_cast<void *>(1));
}

TEST_F(popupholder_test, a_thicker_border_grows_outward)
{
    make();
    const auto before = component().getBounds();
    const auto inside = content->getScreenBounds();
    set("borderthickness", 5);
    EXPECT_EQ(component().getBounds(), before.expanded(2));
    EXPECT_EQ(content->getScreenBounds(), inside);
}

TEST_F(popupholder_test, attributes_keep_their_values_and_setters_need_arguments)
{
    make();
    t_atom c[4];
    atom_setfloat(c, 2.0);
    atom_setfloat(c + 1, 0.5);
    atom_setfloat(c + 2, -1);
    atom_setfloat(c + 3, 1);
    object_attr_setvalueof(holder, gensym("bordercolor"), 4, c);
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(holder, gensym("bordercolor"), &ac, &av);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av), 1.0);
    EXPECT_NEAR(atom_getfloat(av + 1), 128 / 255.0, 1e-9);
    EXPECT_EQ(atom_getfloat(av + 2), 0.0);
    sysmem_freeptr(av);
    struct {
        const char *attr;
        double value, expected;
    } cases[] = {{"toolbaroffset", 4.7, 4}, {"animationtime", 120, 120}, {"followedges", 9, 9}, {"bordercornersize", 6, 6}};
    for (const auto &k : cases) {
        set(k.attr, k.value);
        EXPECT_EQ(object_attr_getfloat(holder, gensym(k.attr)), k.expected) << k.attr;
    }
    EXPECT_EQ(object_attr_setvalueof(holder, gensym("toolbaroffset"), 0, nullptr), -1);
    EXPECT_EQ(object_attr_getfloat(holder, gensym("toolbaroffset")), 4);
}

TEST_F(popupholder_test, toolbar_placement_by_bar)
{
    juce::Component window;
    window.setBounds(0, 0, 1000, 800);
    view->window = &window;
    view->button = {500, 300, 20, 20};
    // A popup taller than two buttons: beside the button, by the bar's code.
    struct {
        long bar;
        int side;
        std::function<int(const JPopupHolderComponent &)> edge;
        int expected;
    } cases[] = {
        {3, 1, [](const JPopupHolderComponent &h) { return h.getX(); }, 520},
        {2, 3, [](const JPopupHolderComponent &h) { return h.getRight(); }, 500},
        {0, 0, [](const JPopupHolderComponent &h) { return h.getY(); }, 320},
        {1, 2, [](const JPopupHolderComponent &h) { return h.getBottom(); }, 300},
    };
    for (const auto &c : cases) {
        view->bar = c.bar;
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("toolbarcmd"), gensym("browser"));
        dictionary_appendobject_flags(d, gensym("ownerview"), &view->ob, 1);
        if (holder)
            object_free(holder);
        make(d);
        object_free(d);
        EXPECT_EQ(component().arrowside, c.side) << c.bar;
        EXPECT_EQ(c.edge(component()), c.expected) << c.bar;
        EXPECT_EQ(component().getWidth(), 206) << c.bar;
    }
    // Vertical bars: the top stays 15 above the button or less.
    view->bar = 3;
    // A small popup is centred on the button.
    view->rect[3] = 20;
    view->bar = 3;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("toolbarcmd"), gensym("browser"));
    dictionary_appendobject_flags(d, gensym("ownerview"), &view->ob, 1);
    object_free(holder);
    make(d);
    object_free(d);
    EXPECT_EQ(component().getBounds().getCentreY(), 310);
}

TEST_F(popupholder_test, without_a_toolbar_command_the_view_rectangle_stays)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendobject_flags(d, gensym("ownerview"), &view->ob, 1);
    make(d);
    object_free(d);
    EXPECT_EQ(component().getBounds(), juce::Rectangle<int>(97, 117, 206, 156));
}

TEST_F(popupholder_test, a_follower_keeps_its_offset_from_the_chosen_edges)
{
    struct {
        int edges;
        juce::Point<int> after;
    } cases[] = {
        {5, {60, 50}},  // left and top: moves with the window
        {2, {100, 20}}, // right edge: keeps 60 left of it, not the top
        {8, {40, 100}}, // bottom edge only: keeps 80 above it
    };
    for (const auto &c : cases) {
        juce::Component window, follower;
        window.setBounds(0, 0, 100, 100);
        follower.setBounds(40, 20, 10, 10);
        WindowFollower f(follower, window, c.edges);
        window.setBounds(20, 30, 140, 150);
        EXPECT_EQ(follower.getPosition(), c.after) << c.edges;
        window.setVisible(false);
        EXPECT_FALSE(follower.isVisible());
    }
}

TEST_F(popupholder_test, vis_and_invis_show_and_hide_at_once)
{
    make();
    object_method(holder, gensym("vis"));
    EXPECT_TRUE(component().isOnDesktop());
    EXPECT_TRUE(component().isVisible());
    object_method(holder, gensym("invis"));
    EXPECT_FALSE(component().isOnDesktop());
    EXPECT_EQ(view->visible, 0);
    EXPECT_EQ(patcher->defrect[2], 206);
    // Modal: a click elsewhere dismisses it.
    object_attr_setlong(holder, gensym("autodismiss"), 1);
    object_method(holder, gensym("vis"));
    EXPECT_TRUE(component().isCurrentlyModal(false));
    component().inputAttemptWhenModal();
    EXPECT_FALSE(component().isOnDesktop());
    EXPECT_FALSE(component().isCurrentlyModal(false));
}

}
