#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/popupholder/popup_holder_component.h"
#include "ui/patcherview/patcherview.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jgraphics.h"
#include "zov/jpatcher_api.h"
#include "patcher/record/jpatcher.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The owner view of a toolbar popup: its window and its toolbar button.
struct fake_owner {
    // The object header has to stay the first member: object_alloc returns a pointer to it, which
    // the fixture casts to the whole struct.
    t_object ob;
    juce::Component *window;
    t_rect button;
    long bar;
};
t_class *s_owner = nullptr;

// Answers through the out pointer, not the return value, so the caller's variable is what receives
// the window.
void owner_getcomponent(fake_owner *x, juce::Component **out)
{
    *out = x->window;
}
// Fills in both the button's screen rectangle and the code of the bar it sits on. Both are read
// from the owner when the message arrives, so a test can move the button between two placements.
void owner_button(fake_owner *x, t_symbol *, t_rect *r, long *bar)
{
    *r = x->button;
    *bar = x->bar;
}

// The popup's patcher view is a real view onto a patcher whose default
// rectangle places it.
class popupholder_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
        zov_patcher_init();
        patcherview_initclass();
    }
    void SetUp() override
    {
        jpopupholder_initclass();
        // The fixture is set up again before each test, but the class lives in a file-level
        // pointer and is registered once.
        if (!s_owner) {
            s_owner = class_new("phtest_owner", nullptr, nullptr, sizeof(fake_owner), nullptr, 0, 0);
            class_addmethod(s_owner, fn_cast<method>(owner_getcomponent), "getcomponent", ATOM_PRIVATE, 0);
            class_addmethod(s_owner, fn_cast<method>(owner_button), "gettoolbaritemscreenboundsandbar", ATOM_PRIVATE,
                            0);
        }
        owner = static_cast<fake_owner *>(object_alloc(s_owner));
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        // The sizes expected below start here: content at 100, 120 of 200 by 150, which a border
        // of 3 turns into a holder at 97, 117 of 206 by 156.
        set_rect(patcher, "defrect", 100, 120, 200, 150);
        // The empty symbol gives a view with no holder of its own, so that make() can wrap it.
        view = make_view(gensym(""));
        content = static_cast<juce::Component *>(object_method(view, gensym("patchercomponent")));
    }
    void TearDown() override
    {
        // Freed in the reverse of the order in which they depend on each other: the holder wraps
        // the view, and the view looks onto the patcher. A test that made no holder leaves the
        // pointer null.
        if (holder)
            object_free(holder);
        object_free(view);
        object_free(owner);
        object_free(patcher);
    }
    // A view of the patcher holding itself in an object of the class (the
    // empty symbol: no holder).
    t_object *make_view(t_symbol *holderclass)
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, holderclass);
        return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
    }
    static void set_rect(t_object *o, const char *attr, double x, double y, double w, double h)
    {
        t_atom r[4];
        atom_setfloat(r, x);
        atom_setfloat(r + 1, y);
        atom_setfloat(r + 2, w);
        atom_setfloat(r + 3, h);
        object_attr_setvalueof(o, gensym(attr), 4, r);
    }
    // A view without a window keeps its rectangle: its component is placed as a window would.
    static void place_view(t_object *v, int x, int y, int w, int h)
    {
        // Here the component is fetched through an out argument, whereas SetUp takes it from the
        // return value. Starting from null lets the check below skip a view that has none.
        juce::Component *c = nullptr;
        object_method(v, gensym("patchercomponent"), &c);
        if (c)
            c->setBounds(x, y, w, h);
    }
    // Builds a holder around the fixture's view, with the dictionary as an optional second
    // argument. The result replaces the member without freeing an earlier holder, so a test that
    // calls this twice must free the first one itself.
    t_object *make(t_dictionary *d = nullptr)
    {
        t_atom av[2];
        atom_setobj(av, view);
        atom_setobj(av + 1, d);
        // The second atom is filled in even for a null dictionary, but the count of 1 then keeps
        // it from being passed.
        holder = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpopupholder"), d ? 2 : 1, av));
        return holder;
    }
    // Valid only after make() has succeeded, since it follows the holder pointer without a check.
    JPopupHolderComponent &component() { return *reinterpret_cast<t_jpopupholder *>(holder)->component; }
    // Sends the value as a float whatever the attribute's own type, which is how the tests reach
    // the conversion to whole numbers.
    void set(const char *attr, double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        object_attr_setvalueof(holder, gensym(attr), 1, &a);
    }
    double defrect_width() const
    {
        t_rect r{};
        jpatcher_get_defrect(patcher, &r);
        return r.width;
    }

    fake_owner *owner = nullptr;
    t_object *patcher = nullptr;
    t_object *view = nullptr;
    juce::Component *content = nullptr; // the view's
    t_object *holder = nullptr;
};

TEST_F(popupholder_test, needs_a_patcher_view)
{
    // Both a missing argument and one that is a number instead of an object must give null, not a
    // holder without content.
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
    // The rectangle is that of the content inside the holder, so x is the border's 3 and the width
    // is the bare 200.
    object_method(holder, gensym("getrect"), &r);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.width, 200);
    // Fractions widen to the whole pixels they touch. Horizontally 10.5 to 110.8 becomes 10 to
    // 111, a width of 101, and the border makes that 7 and 107. Vertically 20.2 to 70.2 becomes 20
    // to 71, giving 17 and 57.
    t_rect wanted{10.5, 20.2, 100.3, 50};
    object_method(holder, gensym("setrect"), &wanted);
    EXPECT_EQ(component().getBounds(), juce::Rectangle<int>(7, 17, 107, 57));
    set("drawarrow", 1);
    // The arrow adds 16 pixels to the border on the edge it stands on, here the top.
    EXPECT_EQ(component().getMargins().getTop(), 3 + 16);
    EXPECT_EQ(object_method(holder, gensym("paintsbackground")), reinterpret_cast<void *>(1));
}

TEST_F(popupholder_test, a_thicker_border_grows_outward)
{
    make();
    const auto before = component().getBounds();
    const auto inside = content->getScreenBounds();
    set("borderthickness", 5);
    // Going from 3 to 5 adds 2 pixels on each side of the holder, and the content keeps its place
    // on the screen.
    EXPECT_EQ(component().getBounds(), before.expanded(2));
    EXPECT_EQ(content->getScreenBounds(), inside);
}

TEST_F(popupholder_test, attributes_keep_their_values_and_setters_need_arguments)
{
    make();
    t_atom c[4];
    // The components are chosen to show both clipping and storage in 8 bits: 2.0 comes back as 1,
    // -1 as 0, and 0.5 as 128/255, which is why that one is compared with a tolerance.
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
    // The getter allocated the atoms, and the caller has to free them.
    sysmem_freeptr(av);
    struct {
        // 4.7 becoming 4 shows that the offset is truncated; rounding would give 5.
        const char *attr;
        double value, expected;
    } cases[] = {{"toolbaroffset", 4.7, 4}, {"animationtime", 120, 120}, {"followedges", 9, 9}, {"bordercornersize", 6, 6}};
    for (const auto &k : cases) {
        set(k.attr, k.value);
        EXPECT_EQ(object_attr_getfloat(holder, gensym(k.attr)), k.expected) << k.attr;
    }
    // Setting with no values reports -1 and leaves the 4 from the table above in place.
    EXPECT_EQ(object_attr_setvalueof(holder, gensym("toolbaroffset"), 0, nullptr), -1);
    EXPECT_EQ(object_attr_getfloat(holder, gensym("toolbaroffset")), 4);
}

TEST_F(popupholder_test, toolbar_placement_by_bar)
{
    juce::Component window;
    window.setBounds(0, 0, 1000, 800);
    owner->window = &window;
    // The button spans 500 to 520 across and 300 to 320 down, and the expected edges below are
    // these four numbers.
    owner->button = {500, 300, 20, 20};
    // A popup taller than two buttons: beside the button, by the bar's code.
    struct {
        long bar;
        // The holder's edge that faces the button, where the arrow goes: 0 top, 1 left, 2 bottom,
        // 3 right. A popup to the right of its button therefore has side 1 and its left edge at
        // 520.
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
        owner->bar = c.bar;
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("toolbarcmd"), gensym("browser"));
        dictionary_appendobject_flags(d, gensym("ownerview"), &owner->ob, 1);
        // The first case has no holder yet; later ones must drop the previous holder before the
        // same view is wrapped again.
        if (holder)
            object_free(holder);
        // Puts the view back at its starting rectangle, so that a case does not begin from where
        // the previous holder placed it.
        place_view(view, 100, 120, 200, 150);
        make(d);
        // The owner must outlive the dictionary that refers to it, as later cases and TearDown
        // still use it.
        object_free(d);
        EXPECT_EQ(component().arrowside, c.side) << c.bar;
        EXPECT_EQ(c.edge(component()), c.expected) << c.bar;
        EXPECT_EQ(component().getWidth(), 206) << c.bar;
    }
    // A small popup is centred on the button.
    owner->bar = 3;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("toolbarcmd"), gensym("browser"));
    dictionary_appendobject_flags(d, gensym("ownerview"), &owner->ob, 1);
    object_free(holder);
    // With 20 pixels of content the holder is 26 high, so centring it on the button's middle at
    // 310 puts its top at 297.
    place_view(view, 100, 120, 200, 20);
    make(d);
    object_free(d);
    EXPECT_EQ(component().getBounds().getCentreY(), 310);
}

TEST_F(popupholder_test, without_a_toolbar_command_the_view_rectangle_stays)
{
    t_dictionary *d = dictionary_new();
    // An owner alone is not enough to move the popup; the placement by button needs the command as
    // well.
    dictionary_appendobject_flags(d, gensym("ownerview"), &owner->ob, 1);
    make(d);
    object_free(d);
    EXPECT_EQ(component().getBounds(), juce::Rectangle<int>(97, 117, 206, 156));
}

TEST_F(popupholder_test, a_follower_keeps_its_offset_from_the_chosen_edges)
{
    struct {
        // A sum of edge bits, as the cases show: 1 left, 2 right, 4 top, 8 bottom. A direction
        // with no bit set keeps its old coordinate.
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
        // The window's right edge goes from 100 to 160 and its bottom from 100 to 180. A follower
        // at 40, 20 was 60 from the right and 80 from the bottom, so those cases end at x 100 and
        // y 100.
        window.setBounds(20, 30, 140, 150);
        EXPECT_EQ(follower.getPosition(), c.after) << c.edges;
        // Hiding is followed too, whichever edges were chosen.
        window.setVisible(false);
        EXPECT_FALSE(follower.isVisible());
    }
}

TEST_F(popupholder_test, vis_and_invis_show_and_hide_at_once)
{
    make();
    // The view is made visible first, so that finding it hidden after invis is a real change.
    patcherview_set_visible(view, 1);
    object_method(holder, gensym("vis"));
    EXPECT_TRUE(component().isOnDesktop());
    EXPECT_TRUE(component().isVisible());
    object_method(holder, gensym("invis"));
    EXPECT_FALSE(component().isOnDesktop());
    EXPECT_EQ(patcherview_get_visible(view), 0);
    // The patcher's default width now is the holder's outer width, 200 plus the border of 3 on
    // both sides.
    EXPECT_EQ(defrect_width(), 206);
    // Modal: a click elsewhere dismisses it.
    object_attr_setlong(holder, gensym("autodismiss"), 1);
    object_method(holder, gensym("vis"));
    EXPECT_TRUE(component().isCurrentlyModal(false));
    // Calls the handler the toolkit would run for a click outside a modal component, so no real
    // mouse input is needed. Dismissal has to end the modal state as well as remove the window.
    component().inputAttemptWhenModal();
    EXPECT_FALSE(component().isOnDesktop());
    EXPECT_FALSE(component().isCurrentlyModal(false));
}

TEST_F(popupholder_test, invis_with_an_animation_time_shrinks_a_snapshot_to_its_edge)
{
    make();
    patcherview_set_visible(view, 1);
    object_method(holder, gensym("vis"));
    JPopupHolderComponent &h = component();
    const juce::Rectangle<int> shown = h.getBounds();
    // Counted while the holder is on the desktop, so the number includes its window.
    const int windows = juce::Desktop::getInstance().getNumComponents();
    h.animationtime = 200;
    // Grow position 1 means the top edge: the snapshot shrinks to a strip one pixel high at the
    // holder's y.
    h.animationgrowpos = 1;
    object_method(holder, gensym("invis"));
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_FALSE(h.isOnDesktop());
    ASSERT_TRUE(animator.isAnimating(&h)) << "hidden at once, with no snapshot shrinking";
    EXPECT_EQ(animator.getComponentDestination(&h), juce::Rectangle<int>(shown.getX(), shown.getY(), shown.getWidth(), 1));
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows) << "the snapshot's window stands for the holder's";
    // The bound only stops a broken animation from hanging the suite.
    for (int i = 0; i < 3000 && h.listeningToAnimator; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_FALSE(animator.isAnimating(&h));
    EXPECT_FALSE(h.isVisible());
    EXPECT_EQ(h.getBounds(), shown) << "kept for the next showing";
    // One fewer than at the start: the snapshot's window is gone and the holder's has not come
    // back.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), windows - 1);
    // With no animation time the last vis and invis take effect at once, so no animation is left
    // running when the fixture is torn down.
    h.animationtime = 0;
    object_method(holder, gensym("vis"));
    EXPECT_EQ(h.getBounds(), shown);
    object_method(holder, gensym("invis"));
}

TEST_F(popupholder_test, a_view_made_in_a_holder_shows_and_hides_through_it)
{
    // Here the view makes its own holder, so the fixture's holder member stays null and TearDown
    // does not free this one a second time.
    t_object *held = make_view(gensym("jpopupholder"));
    ASSERT_NE(held, nullptr);
    auto *x = reinterpret_cast<t_jpopupholder *>(reinterpret_cast<t_patcherview *>(held)->holder);
    ASSERT_NE(x, nullptr);
    JPopupHolderComponent &h = *x->component;
    auto *shown = static_cast<juce::Component *>(object_method(held, gensym("patchercomponent")));
    EXPECT_EQ(h.getPatcherComponent(), shown);
    // The same bounds as for a holder made explicitly around a view, since both start from the
    // patcher's default rectangle.
    EXPECT_EQ(h.getBounds(), juce::Rectangle<int>(97, 117, 206, 156));

    patcherview_set_visible(held, 1);
    EXPECT_TRUE(h.isOnDesktop());
    EXPECT_TRUE(shown->isShowing());
    // The holder's own hiding hides the view; the view then tells it no more.
    object_method(x, gensym("invis"));
    EXPECT_EQ(patcherview_get_visible(held), 0);
    EXPECT_FALSE(h.isOnDesktop());
    EXPECT_FALSE(shown->isVisible());
    // Showing it again proves that the hiding above left the view and its holder still connected.
    patcherview_set_visible(held, 1);
    EXPECT_TRUE(h.isOnDesktop());
    patcherview_set_visible(held, 0);
    EXPECT_FALSE(h.isOnDesktop());
    // The view frees the holder it made.
    object_free(held);
}

}

namespace {

TEST_F(popupholder_test, insets_round_halves_to_even_and_the_arrow_deepens_its_edge)
{
    make();
    struct row {
        // The halves 2.5 and 3.5 give 2 and 4, so a tie goes to the even number. With the arrow,
        // the chosen edge gets 3 + 16 = 19 and the others stay at 3.
        float thickness;
        bool arrow;
        int edge;
        int top, left, bottom, right;
    } rows[] = {
        {3, false, 0, 3, 3, 3, 3},      {2.5f, false, 0, 2, 2, 2, 2}, {3.5f, false, 0, 4, 4, 4, 4},
        {3, true, 0, 19, 3, 3, 3},      {3, true, 1, 3, 19, 3, 3},    {3, true, 2, 3, 3, 19, 3},
        {3, true, 3, 3, 3, 3, 19},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.thickness << " arrow " << r.arrow << " edge " << r.edge);
        JPopupHolderComponent &c = component();
        c.borderthickness = r.thickness;
        c.drawarrow = r.arrow;
        c.arrowside = r.edge;
        c.setBounds(0, 0, 100, 80);
        // setBounds runs the layout only when the size changes, and the rows share 100 by 80, so
        // without this call later rows would still show the first row's insets. An arrow on top,
        // for example, leaves content at 3, 19 of 94 by 58.
        c.resized();
        EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(r.left, r.top, 100 - r.left - r.right,
                                                             80 - r.top - r.bottom));
    }
}

TEST_F(popupholder_test, the_background_is_the_patchers_colour)
{
    make();
    const t_jrgba c{0.2, 0.4, 0.6, 1};
    // Set after the holder was made, so the holder must take the colour from the patcher when
    // asked and not keep one from its construction.
    jpatcher_set_bgcolor(patcher, &c);
    EXPECT_EQ(component().getBackgroundColor(), juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST_F(popupholder_test, the_arrow_border_is_empty_around_content_of_a_pixel)
{
    make();
    JPopupHolderComponent &c = component();
    c.drawarrow = true;
    for (int size : {1, 0}) {
        // 6 is the left and right border together, and 22 is the top with its arrow, 19, plus the
        // bottom 3. What remains for the content is a square of 1 or 0 pixels.
        c.setBounds(0, 0, 6 + size, 22 + size);
        juce::Path border;
        c.setupBorderPath(border);
        EXPECT_TRUE(border.isEmpty()) << size;
    }
    c.setBounds(0, 0, 60, 60);
    juce::Path border;
    c.setupBorderPath(border);
    EXPECT_FALSE(border.isEmpty());
}

// The holder's own drawing around 80 x 50 content: plain, then the arrow on
// each edge pointing 12 pixels out from the middle of that edge.
TEST_F(popupholder_test, holders_with_and_without_arrows_draw_as_their_goldens)
{
    make();
    const t_jrgba bg{0.9, 0.9, 0.85, 1};
    jpatcher_set_bgcolor(patcher, &bg);
    JPopupHolderComponent &c = component();
    struct row {
        const char *name;
        bool arrow;
        int edge;
    } rows[] = {{"holder_plain", false, 0}, {"holder_arrow_top", true, 0}, {"holder_arrow_left", true, 1},
                {"holder_arrow_bottom", true, 2}, {"holder_arrow_right", true, 3}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The arrow settings come before setRect, which takes the content's rectangle and has to
        // add the margins that these settings decide.
        c.drawarrow = r.arrow;
        c.arrowside = r.edge;
        c.setRect(200, 100, 80, 50);
        // getRect is relative to the holder, so its position is added to get the coordinates in
        // which the arrow's tip is given. For the top edge the tip lies at the content's middle,
        // 12 pixels above it.
        const juce::Rectangle<int> inner = c.getRect() + c.getPosition();
        const juce::Point<int> tips[] = {{inner.getCentreX(), inner.getY() - 12},
                                         {inner.getX() - 12, inner.getCentreY()},
                                         {inner.getCentreX(), inner.getBottom() + 12},
                                         {inner.getRight() + 12, inner.getCentreY()}};
        c.arrowx = tips[r.edge].x;
        c.arrowy = tips[r.edge].y;
        // The image starts cleared to transparent, so an opaque pixel can only have come from
        // paint.
        juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        {
            // The inner block ends the drawing context before pixels are read from the image.
            juce::Graphics g(image);
            c.paint(g);
        }
        if (r.arrow) {
            // The arrow's body is filled just inside its tip.
            const juce::Point<int> tip = c.getLocalPoint(nullptr, tips[r.edge]);
            // Steps 6 pixels back from the tip towards the content, along the axis the arrow
            // points in.
            const juce::Point<int> inside = tip + juce::Point<int>(r.edge == 1 ? 6 : r.edge == 3 ? -6 : 0,
                                                                   r.edge == 0 ? 6 : r.edge == 2 ? -6 : 0);
            EXPECT_GT(image.getPixelAt(inside.x, inside.y).getAlpha(), 200);
        }
        zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/popupholder/golden"), r.name);
    }
}

}

namespace {

TEST_F(popupholder_test, kept_on_screen_and_beside_its_toolbar_button)
{
    juce::Component window;
    window.setBounds(0, 0, 1000, 800);
    owner->window = &window;
    owner->bar = 0;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("toolbarcmd"), gensym("browser"));
    dictionary_appendobject_flags(d, gensym("ownerview"), &owner->ob, 1);
    make(d);
    object_free(d);
    const auto *display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    const juce::Rectangle<int> u = display->userArea;
    // The first two rows are laid out from the right edge of the usable screen area, so they do
    // not depend on the screen's width.
    const int right = u.getRight();
    struct row {
        const char *what;
        // An empty button leaves just the screen edge to respect. In the second row the shift to
        // the left puts the popup over the button, so it moves again to end 5 pixels left of it.
        // The small popup at 290 covers a button ending at 320 and goes to 325, while the large
        // one in the middle of the screen stays over its button.
        juce::Rectangle<int> popup, button, expected;
    } rows[] = {
        {"off the right: moved left", {right - 10, 100, 200, 150}, {}, {right - 200, 100, 200, 150}},
        {"then over the button: left of it", {right - 10, 100, 200, 150}, {right - 150, 120, 30, 20},
         {right - 150 - 200 - 5, 100, 200, 150}},
        {"well on screen over the button: stays", {300, 300, 200, 150}, {350, 350, 20, 20}, {300, 300, 200, 150}},
        {"small over the button: right of it", {290, 290, 40, 40}, {300, 300, 20, 20}, {325, 290, 40, 40}},
        {"small beside the button: stays", {200, 290, 40, 40}, {300, 300, 20, 20}, {200, 290, 40, 40}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Changing the owner's fields is enough between rows, because the button's place is asked
        // for again during the adjustment.
        owner->button = {static_cast<double>(r.button.getX()), static_cast<double>(r.button.getY()),
                         static_cast<double>(r.button.getWidth()), static_cast<double>(r.button.getHeight())};
        component().setBounds(r.popup);
        component().adjustBoundsToKeepOnScreen();
        EXPECT_EQ(component().getBounds(), r.expected);
    }
}

}

namespace {

// Builds a mouse event for calling handlers directly: at is the current position and down is where
// the press began, both relative to c. For a press the two are equal; for a drag their difference
// is the distance moved.
juce::MouseEvent press_at(juce::Component *c, juce::Point<float> at, juce::Point<float> down)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0, 0, 0, 0, 0, c, c, now,
                            down, now, 1, false);
}

TEST_F(popupholder_test, a_background_drag_moves_the_holder_only_when_allowed)
{
    make();
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        component().candragbackground = allowed;
        component().setTopLeftPosition(100, 120);
        // The events carry the content as their component but go straight to the holder's
        // handlers. The drag covers 10 across and 25 down, so a holder at 100, 120 ends at 110,
        // 145 when moving is allowed.
        component().mouseDown(press_at(content, {20, 20}, {20, 20}));
        component().mouseDrag(press_at(content, {30, 45}, {20, 20}));
        EXPECT_EQ(component().getPosition(), allowed ? juce::Point<int>(110, 145) : juce::Point<int>(100, 120));
    }
}

TEST_F(popupholder_test, an_outside_click_leaves_a_holder_that_does_not_dismiss)
{
    make();
    patcherview_set_visible(view, 1);
    object_method(holder, gensym("vis"));
    // Without autodismiss the same outside click that closes a modal holder must change nothing,
    // and the dismissing flag must stay clear.
    component().inputAttemptWhenModal();
    EXPECT_TRUE(component().isOnDesktop());
    EXPECT_FALSE(component().dismissing);
    object_method(holder, gensym("invis"));
}

}

namespace {

// The handlers are plain functions with no state of their own, so they log here; a test has to
// clear the list before it listens.
std::vector<std::string> s_animation_heard;

void heard_started(t_object *, t_object *)
{
    s_animation_heard.push_back("animationstarted");
}
void heard_ended(t_object *, t_object *)
{
    s_animation_heard.push_back("animationended");
}

TEST_F(popupholder_test, the_holder_grows_from_its_edge_and_tells_the_listener)
{
    // A function-level static registers the listener's class once, even if the test is repeated in
    // the same process.
    static t_class *c = [] {
        t_class *k = class_new("phtest_animlistener", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(heard_started), "animationstarted", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(heard_ended), "animationended", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *listener = static_cast<t_object *>(object_alloc(c));
    make();
    JPopupHolderComponent &h = component();
    h.animationlistener = listener;
    h.animationtime = 200;
    h.animationgrowpos = 3;
    s_animation_heard.clear();
    const juce::Rectangle<int> end(100, 120, 206, 156);
    h.setBounds(end);
    h.animateVisible();
    // Grow position 3 means the bottom edge: the end rectangle stops at 120 + 156 = 276, so the
    // one-pixel strip starts at 275.
    EXPECT_EQ(h.getBounds(), juce::Rectangle<int>(100, 275, 206, 1)) << "a strip along the bottom";
    EXPECT_TRUE(h.isVisible());
    // At most 50 turns of 20 ms, about a second for an animation of 200 ms; the checks below fail
    // if it has not finished by then.
    for (int i = 0; i < 50 && h.listeningToAnimator; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(h.getBounds(), end);
    EXPECT_FALSE(h.listeningToAnimator);
    EXPECT_EQ(s_animation_heard, (std::vector<std::string>{"animationstarted", "animationended"}));
    // The holder lives until TearDown, so it must let go of the listener before the listener is
    // freed.
    h.animationlistener = nullptr;
    object_free(listener);
}

}

namespace {

TEST_F(popupholder_test, the_click_screen_covers_the_content_and_blocks_only_when_asked)
{
    make();
    EXPECT_EQ(component().getClickScreen(), nullptr);
    set("clickscreenshouldblockmouse", 0);
    EXPECT_EQ(component().getClickScreen(), nullptr) << "not made until it blocks";
    set("clickscreenshouldblockmouse", 1);
    juce::Component *screen = component().getClickScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getBounds(), content->getBounds());
    // The last child is the frontmost one, which is what lets the screen catch clicks ahead of the
    // content.
    EXPECT_EQ(component().getIndexOfChildComponent(screen), component().getNumChildComponents() - 1);
    // Both start as the opposite of what is expected, so the checks cannot pass unless the call
    // writes them.
    bool self = false, children = true;
    screen->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_FALSE(children);
    set("clickscreenshouldblockmouse", 0);
    // Turning blocking off keeps the same component and just lets the mouse through it.
    EXPECT_EQ(component().getClickScreen(), screen);
    screen->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    // A press on it starts a drag of the holder.
    component().candragbackground = true;
    component().setTopLeftPosition(50, 60);
    // The drag goes from 5, 5 to 8, 9, so the holder moves by 3 and 4.
    component().mouseDown(press_at(screen, {5, 5}, {5, 5}));
    component().mouseDrag(press_at(screen, {8, 9}, {5, 5}));
    EXPECT_EQ(component().getPosition(), juce::Point<int>(53, 64));
}

}
