/*
 * Exercises a desktop overlay both through its C calls and through the component behind the
 * handle: rounding of its rectangle, showing and hiding with and without fades, and the questions
 * it puts to its owner. The owner is an object whose paint and hittest methods, if it has them,
 * are called by the overlay and count their calls. Each test starts with make(), which sets the
 * owner and overlay that component() and TearDown use. The suite needs a display.
 */
#include "ui/overlays/desktop_ui_component.h"
#include "ui/ui_services_fixture.h"

#include "core/object/messages/dispatch.h"
#include "support/x_errors.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Both owner classes use this layout. The pointer in seen is kept for a null check only, since the
// overlay has no context once painting ends.
struct t_painter {
    t_object ob;
    long paints;
    t_jgraphics *seen;
    long hits;
};

t_class *s_painter_class = nullptr;
t_class *s_blank_class = nullptr;

void painter_paint(t_painter *x, t_jdesktopui *overlay)
{
    ++x->paints;
    x->seen = jdesktopui_get_jgraphics(overlay);
}

long painter_hittest(t_painter *x, t_jdesktopui *, long px, long)
{
    ++x->hits;
    return px < 10;
}

void *painter_new()
{
    return object_alloc(s_painter_class);
}

void *blank_new()
{
    return object_alloc(s_blank_class);
}

class jdesktopui : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
        zov_test::ignore_x_errors();
        zov_test::ui_services_init();
        // The classes stay registered for the life of the process, so a repeated run of the suite
        // must not create them again.
        if (!s_painter_class) {
            t_class *c = class_new("overlaypainter", fn_cast<method>(painter_new), nullptr, sizeof(t_painter),
                                   nullptr, 0);
            class_addmethod(c, fn_cast<method>(painter_paint), "paint", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(painter_hittest), "hittest", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), c);
            s_painter_class = c;
            c = class_new("overlayblank", fn_cast<method>(blank_new), nullptr, sizeof(t_painter), nullptr, 0);
            class_register(gensym("nobox"), c);
            s_blank_class = c;
        }
    }

    t_jdesktopui *make(const char *cls, long flags = 0)
    {
        owner = static_cast<t_painter *>(object_new(gensym("nobox"), gensym(cls)));
        // The fractions lie on either side of the rounding rule: 100.5 becomes 101 and 100.4
        // becomes 100.
        t_rect r{100.5, 100.4, 40, 30};
        overlay = jdesktopui_new(&owner->ob, flags, &r);
        return overlay;
    }

    void TearDown() override
    {
        // The overlay goes first because it was made with a pointer to the owner and calls its
        // methods.
        jdesktopui_destroy(overlay);
        if (owner)
            object_free(owner);
    }

    DesktopUIComponent *component() const { return reinterpret_cast<DesktopUIComponent *>(overlay); }

    t_painter *owner = nullptr;
    t_jdesktopui *overlay = nullptr;
};

TEST_F(jdesktopui, rectangles_round_halves_up_and_read_back)
{
    make("overlaypainter");
    t_rect r{};
    jdesktopui_getrect(overlay, &r);
    EXPECT_EQ(r.x, 101);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.width, 40);
    jdesktopui_setposition(overlay, 20.5, 30);
    jdesktopui_getrect(overlay, &r);
    EXPECT_EQ(r.x, 21);
    EXPECT_EQ(r.y, 30);
    // The nonzero values show that a null overlay makes the call write zeros and not leave the
    // rectangle alone.
    r = {1, 2, 3, 4};
    jdesktopui_getrect(nullptr, &r);
    EXPECT_EQ(r.x + r.y + r.width + r.height, 0);
}

TEST_F(jdesktopui, without_fade_times_it_shows_and_hides_at_once)
{
    make("overlaypainter");
    EXPECT_FALSE(component()->isVisible());
    jdesktopui_setvisible(overlay, 1);
    EXPECT_TRUE(component()->isVisible());
    jdesktopui_setvisible(overlay, 0);
    EXPECT_FALSE(component()->isVisible());
}

TEST_F(jdesktopui, fades_end_visible_at_full_opacity_or_hidden)
{
    make("overlaypainter");
    jdesktopui_setfadetimes(overlay, 100, 100);
    jdesktopui_setvisible(overlay, 1);
    EXPECT_TRUE(component()->isVisible());
    // The fade has only begun: opacity rises while pump_until runs the message loop.
    EXPECT_LT(component()->currentOpacity(), 1.0f);
    EXPECT_TRUE(zov_test::pump_until([this] { return component()->currentOpacity() == 1.0f; }));
    jdesktopui_setvisible(overlay, 0);
    // Hiding with a fade time leaves the component visible until the fade has run out, so
    // isVisible cannot tell that a hide is under way.
    EXPECT_TRUE(component()->isVisible());
    EXPECT_TRUE(zov_test::pump_until([this] { return !component()->isVisible(); }));
    EXPECT_EQ(component()->currentOpacity(), 0.0f);
}

TEST_F(jdesktopui, staying_on_the_desktop_at_full_opacity_a_show_does_nothing)
{
    make("overlaypainter", 2);
    // The fade times equal those of the fading test, so flag 2 alone accounts for the different
    // outcome.
    jdesktopui_setfadetimes(overlay, 100, 100);
    jdesktopui_setvisible(overlay, 1);
    EXPECT_FALSE(component()->isVisible());
}

TEST_F(jdesktopui, the_owner_paints_with_a_context_and_decides_hits)
{
    make("overlaypainter");
    EXPECT_EQ(jdesktopui_get_jgraphics(overlay), nullptr);
    // The snapshot paints at once and without showing the overlay, so exactly one paint is
    // expected.
    component()->createComponentSnapshot(component()->getLocalBounds());
    EXPECT_EQ(owner->paints, 1);
    EXPECT_NE(owner->seen, nullptr);
    EXPECT_EQ(jdesktopui_get_jgraphics(overlay), nullptr);
    EXPECT_TRUE(component()->hitTest(5, 5));
    EXPECT_FALSE(component()->hitTest(20, 5));
    // Each hitTest asks the owner anew: x 5 is below its limit of 10 and hits, 20 misses, and both
    // are counted.
    EXPECT_EQ(owner->hits, 2);
}

TEST_F(jdesktopui, an_owner_without_paint_leaves_it_transparent)
{
    make("overlayblank");
    const auto image = component()->createComponentSnapshot(component()->getLocalBounds());
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0);
}

} // namespace
