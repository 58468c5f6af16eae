// The play circle: its figure, the 15-second sweep on the scheduler clock
// that "int" starts and stops, and the icon it shows.
#include "browsers/playcircle.h"
#include "browsers/playcircle_component.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"
#include "zov/outlet.h"

#include "app/object/zov_object.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "support/sched_driver.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace patcherview_detail;

namespace {

constexpr double k_two_pi = 6.283185307179586;

class playcircle_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        playcircle_initclass();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        box = newobject_sprintf(patcher, "@zovclass playcircle");
        ASSERT_NE(box, nullptr);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        v->patchercomponent->setBounds(0, 0, 200, 100);
        circle = reinterpret_cast<t_playcircle *>(box);
    }
    void TearDown() override
    {
        object_free(v);
        object_free(patcher);
    }

    t_object *patcher = nullptr;
    t_object *box = nullptr;
    view *v = nullptr;
    t_playcircle *circle = nullptr;
};

TEST(playcircle_figure, a_22_box_draws_a_ring_of_radius_9_5_at_its_centre)
{
    const auto f = zov_browsers::playcircle_layout(22, 22, 0.25);
    EXPECT_DOUBLE_EQ(f.cx, 11);
    EXPECT_DOUBLE_EQ(f.cy, 11);
    EXPECT_DOUBLE_EQ(f.rx, 9.5);
    EXPECT_DOUBLE_EQ(f.ry, 9.5);
    EXPECT_DOUBLE_EQ(f.sweep, k_two_pi / 4);
    EXPECT_DOUBLE_EQ(f.x, 0.28 * 22 + 1.5);
    EXPECT_DOUBLE_EQ(f.y, 0.25 * 22 + 1.5);
    EXPECT_DOUBLE_EQ(f.width, 19 - 2 * 0.28 * 22);
    EXPECT_DOUBLE_EQ(f.height, 19 - 2 * 0.25 * 22);
    // No progress and a finished sweep both draw the full circle.
    EXPECT_DOUBLE_EQ(zov_browsers::playcircle_layout(22, 22, 0).sweep, k_two_pi);
    EXPECT_DOUBLE_EQ(zov_browsers::playcircle_layout(22, 22, 1).sweep, k_two_pi);
    // Too small for an icon: none, never a negative box.
    const auto tiny = zov_browsers::playcircle_layout(2, 2, 0);
    EXPECT_EQ(tiny.width, 0);
    EXPECT_EQ(tiny.height, 0);
}

TEST_F(playcircle_test, int_sweeps_on_the_scheduler_clock_and_stops_where_it_is)
{
    ASSERT_NE(circle->component, nullptr);
    PlayCircleComponent *c = circle->component;
    EXPECT_FALSE(c->playing);
    EXPECT_EQ(c->progress, 0);
    EXPECT_EQ(outlet_count(box), 0);

    zov_test::sched_driver driver;
    object_method(box, gensym("int"), reinterpret_cast<void *>(1L));
    EXPECT_TRUE(c->playing);
    ASSERT_TRUE(driver.advance(1050));
    EXPECT_NEAR(circle->progress, 10.0 / 150, 1e-9);
    EXPECT_EQ(c->progress, circle->progress);

    // 0 stops the arc where it is; 1 goes on from there.
    object_method(box, gensym("int"), reinterpret_cast<void *>(0L));
    EXPECT_FALSE(c->playing);
    ASSERT_TRUE(driver.advance(3050));
    EXPECT_NEAR(circle->progress, 10.0 / 150, 1e-9);
    object_method(box, gensym("int"), reinterpret_cast<void *>(1L));
    ASSERT_TRUE(driver.advance(4050));
    EXPECT_NEAR(circle->progress, 20.0 / 150, 1e-9);

    // The sweep ends after 150 ticks and shows the play icon again.
    ASSERT_TRUE(driver.advance(4050 + 14000));
    EXPECT_GE(circle->progress, 1);
    EXPECT_FALSE(c->playing);
    const double ended = circle->progress;
    ASSERT_TRUE(driver.advance(20000));
    EXPECT_EQ(circle->progress, ended);
    // After a finished sweep 1 starts from 0.
    object_method(box, gensym("int"), reinterpret_cast<void *>(1L));
    ASSERT_TRUE(driver.advance(20150));
    EXPECT_NEAR(circle->progress, 1.0 / 150, 1e-9);
    object_method(box, gensym("int"), reinterpret_cast<void *>(0L));
}

TEST_F(playcircle_test, paints_the_ring_inside_its_box)
{
    ASSERT_NE(circle->component, nullptr);
    PlayCircleComponent *c = circle->component;
    // The view places it at the box's rectangle as it lays out.
    c->setSize(22, 22);
    juce::Image image(juce::Image::ARGB, 22, 22, true);
    {
        juce::Graphics g(image);
        c->paint(g);
    }
    // On the ring (top and left), the corner outside it, the icon inside.
    EXPECT_GT(image.getPixelAt(11, 1).getAlpha(), 128);
    EXPECT_GT(image.getPixelAt(1, 11).getAlpha(), 128);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(10, 11).getAlpha(), 128);
    // At twice the size the gap between the pause bars is whole pixels:
    // empty while playing, inside the triangle otherwise.
    c->setSize(44, 44);
    auto painted = [c] {
        juce::Image big(juce::Image::ARGB, 44, 44, true);
        juce::Graphics g(big);
        c->paint(g);
        return big;
    };
    EXPECT_GT(painted().getPixelAt(22, 22).getAlpha(), 128);
    c->setPlaying(true);
    EXPECT_EQ(painted().getPixelAt(22, 22).getAlpha(), 0);
    EXPECT_GT(painted().getPixelAt(17, 22).getAlpha(), 128);
}

TEST_F(playcircle_test, a_click_flips_the_icon_and_leaves_the_sweep_alone)
{
    ASSERT_NE(circle->component, nullptr);
    PlayCircleComponent *c = circle->component;
    const juce::Time now = juce::Time::getCurrentTime();
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, juce::ModifierKeys(), 0, 0, 0,
                             0, 0, c, c, now, {5, 5}, now, 1, false);
    c->mouseDown(e);
    EXPECT_TRUE(c->pressed);
    EXPECT_TRUE(c->playing);
    c->mouseUp(e);
    EXPECT_FALSE(c->pressed);
    EXPECT_TRUE(c->playing);
    zov_test::sched_driver driver;
    ASSERT_TRUE(driver.advance(1000));
    EXPECT_EQ(circle->progress, 0);
    c->mouseDown(e);
    c->mouseUp(e);
    EXPECT_FALSE(c->playing);
}

}
