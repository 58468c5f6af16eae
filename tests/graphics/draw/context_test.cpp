#include "graphics/draw/jgraphics_juce.h"
#include "tests/graphics/draw/draw_fixture.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "zov/symbol.h"

#include <cmath>

namespace {

using zov_test::canvas;

class context_test : public zov_test::draw_test {};

TEST_F(context_test, a_context_without_a_surface_draws_into_its_own_pixel)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    t_jsurface *own = jgraphics_get_target(g);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->image.getWidth(), 1);
    EXPECT_EQ(own->image.getHeight(), 1);
    EXPECT_EQ(own->image.getFormat(), juce::Image::ARGB);
    EXPECT_EQ(own->refcount, 2); // the target and the state
    jgraphics_set_source_rgba(g, 1, 0, 0, 1);
    jgraphics_paint(g);
    EXPECT_EQ(own->image.getPixelAt(0, 0), juce::Colour(0xffff0000));
    jgraphics_destroy(g);
}

TEST_F(context_test, references_keep_the_context_and_its_surface)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    t_jgraphics *g = jgraphics_create(s);
    EXPECT_EQ(s->refcount, 3);
    EXPECT_EQ(jgraphics_reference(g), g);
    jgraphics_destroy(g);
    EXPECT_EQ(s->refcount, 3);
    jgraphics_destroy(g);
    EXPECT_EQ(s->refcount, 1);
    jgraphics_destroy(nullptr);
    jgraphics_surface_destroy(s);
}

TEST_F(context_test, contexts_on_one_surface_share_its_graphics)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    EXPECT_EQ(s->graphics, nullptr);
    t_jgraphics *a = jgraphics_create(s);
    juce::Graphics *first = s->graphics;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s->owns_graphics, 1);
    jgraphics_destroy(a);
    t_jgraphics *b = jgraphics_create(s);
    EXPECT_EQ(s->graphics, first);
    jgraphics_destroy(b);
    jgraphics_surface_destroy(s);
}

TEST_F(context_test, restore_brings_the_transform_back_and_keeps_the_path)
{
    canvas c;
    jgraphics_save(c.g);
    jgraphics_translate(c.g, 5, 7);
    jgraphics_move_to(c.g, 1, 1);
    jgraphics_line_to(c.g, 2, 1);
    jgraphics_restore(c.g);
    t_jmatrix m;
    jgraphics_get_matrix(c.g, &m);
    EXPECT_EQ(m.x0, 0);
    EXPECT_EQ(m.y0, 0);
    double x, y;
    jgraphics_get_current_point(c.g, &x, &y);
    EXPECT_EQ(x, 7); // device (7, 8): the translation was in force when it entered
    EXPECT_EQ(y, 8);
}

TEST_F(context_test, restores_beyond_the_saves_do_nothing)
{
    canvas c;
    jgraphics_set_line_width(c.g, 1);
    jgraphics_save(c.g);
    jgraphics_set_line_width(c.g, 2);
    jgraphics_save(c.g);
    jgraphics_set_line_width(c.g, 3);
    double widths[3];
    for (int i = 0; i < 10; ++i) {
        jgraphics_restore(c.g);
        if (i < 2)
            widths[i] = jgraphics_get_line_width(c.g);
    }
    EXPECT_EQ(widths[0], 2);
    EXPECT_EQ(widths[1], 1);
    widths[2] = jgraphics_get_line_width(c.g);
    EXPECT_EQ(widths[2], 1);
}

TEST_F(context_test, a_save_copies_the_dash_pattern_and_source)
{
    canvas c;
    double dash[2] = {4, 4};
    jgraphics_set_dash(c.g, dash, 2, 0);
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    t_jpattern *blue = c.g->state->source;
    jgraphics_save(c.g);
    jgraphics_set_dash(c.g, nullptr, 0, 0);
    jgraphics_set_source_rgba(c.g, 0, 1, 0, 1);
    jgraphics_restore(c.g);
    EXPECT_EQ(c.g->state->dashes, (std::vector<float>{4, 4}));
    EXPECT_EQ(c.g->state->source, blue);
    EXPECT_EQ(blue->refcount, 1);
}

struct mapping_case {
    const char *name;
    void (*setup)(t_jgraphics *);
    double ux, uy; // user point
    double dx, dy; // its device point
};

const mapping_case mapping_cases[] = {
    {"scale", [](t_jgraphics *g) { jgraphics_scale(g, 2, 2); }, 1, 1, 2, 2},
    {"translate_then_rotate",
     [](t_jgraphics *g) {
         jgraphics_translate(g, 10, 0);
         jgraphics_rotate(g, juce::MathConstants<double>::halfPi);
     },
     1, 0, 10, 1},
    {"transform_acts_first",
     [](t_jgraphics *g) {
         jgraphics_scale(g, 2, 2);
         t_jmatrix m;
         jgraphics_matrix_init_translate(&m, 3, 4);
         jgraphics_transform(g, &m);
     },
     0, 0, 6, 8},
    {"set_matrix",
     [](t_jgraphics *g) {
         jgraphics_scale(g, 5, 5);
         t_jmatrix m{1, 0, 0, 1, 3, 4};
         jgraphics_set_matrix(g, &m);
     },
     1, 1, 4, 5},
    {"identity",
     [](t_jgraphics *g) {
         jgraphics_scale(g, 5, 5);
         jgraphics_identity_matrix(g);
     },
     1, 1, 1, 1},
};

TEST_F(context_test, user_and_device_points_map_both_ways)
{
    for (const auto &k : mapping_cases) {
        SCOPED_TRACE(k.name);
        canvas c;
        k.setup(c.g);
        double x = k.ux, y = k.uy;
        jgraphics_user_to_device(c.g, &x, &y);
        EXPECT_NEAR(x, k.dx, 1e-5);
        EXPECT_NEAR(y, k.dy, 1e-5);
        jgraphics_device_to_user(c.g, &x, &y);
        EXPECT_NEAR(x, k.ux, 1e-5);
        EXPECT_NEAR(y, k.uy, 1e-5);
    }
}

TEST_F(context_test, the_base_transform_of_a_zoomed_context_is_not_the_users)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
    t_jgraphics *g = jgraphics_create_zoomed(s, 2);
    double x = 1, y = 1;
    jgraphics_user_to_device(g, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // ...but the pixels are scaled: a 1 by 1 square covers 2 by 2.
    jgraphics_rectangle(g, 1, 1, 1, 1);
    jgraphics_fill(g);
    EXPECT_EQ(s->image.getPixelAt(2, 2).getAlpha(), 255);
    EXPECT_EQ(s->image.getPixelAt(3, 3).getAlpha(), 255);
    EXPECT_EQ(s->image.getPixelAt(4, 4).getAlpha(), 0);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST_F(context_test, mapping_is_done_in_single_precision)
{
    canvas c;
    jgraphics_translate(c.g, 0.1, 0);
    double x = 0, y = 0;
    jgraphics_user_to_device(c.g, &x, &y);
    EXPECT_EQ(x, static_cast<double>(0.1f));
}

TEST_F(context_test, groups_are_sized_by_the_lent_area_through_the_base)
{
    juce::Image pixels(juce::Image::ARGB, 10, 10, true);
    juce::Graphics lent(pixels);
    t_jgraphics *g = jgraphics_create_internal(lent, juce::AffineTransform::scale(2), 100, 50);
    jgraphics_push_group(g);
    t_jsurface *group = jgraphics_get_group_target(g);
    EXPECT_EQ(group->image.getWidth(), 200);
    EXPECT_EQ(group->image.getHeight(), 100);
    EXPECT_NE(group, jgraphics_get_target(g));
    t_jsurface *popped = jgraphics_pop_group_surface(g);
    EXPECT_EQ(popped, group);
    EXPECT_EQ(jgraphics_get_group_target(g), jgraphics_get_target(g));
    jgraphics_surface_destroy(popped);
    jgraphics_destroy(g);

    canvas c;
    jgraphics_push_group(c.g);
    EXPECT_EQ(jgraphics_get_group_target(c.g)->image.getWidth(), 1);
    EXPECT_EQ(jgraphics_get_group_target(c.g)->image.getHeight(), 1);
    jgraphics_restore(c.g);
}

TEST_F(context_test, a_popped_group_becomes_the_source)
{
    juce::Image pixels(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics lent(pixels);
        t_jgraphics *g = jgraphics_create_internal(lent, {}, 20, 20);
        jgraphics_push_group(g);
        jgraphics_set_source_rgba(g, 0, 1, 0, 1);
        jgraphics_rectangle(g, 0, 0, 10, 10);
        jgraphics_fill(g);
        EXPECT_EQ(pixels.getPixelAt(5, 5).getAlpha(), 0); // not yet on the target
        jgraphics_pop_group_to_source(g);
        EXPECT_EQ(jgraphics_pattern_get_type(g->state->source), JGRAPHICS_PATTERN_TYPE_SURFACE);
        EXPECT_EQ(g->state->source->refcount, 1);
        jgraphics_paint(g);
        jgraphics_destroy(g);
    }
    EXPECT_EQ(pixels.getPixelAt(5, 5), juce::Colour(0xff00ff00));
    EXPECT_EQ(pixels.getPixelAt(15, 15).getAlpha(), 0);
}

TEST_F(context_test, destroying_a_context_on_lent_graphics_closes_its_saves)
{
    juce::Image pixels(juce::Image::ARGB, 20, 20, true);
    juce::Graphics lent(pixels);
    t_jgraphics *g = jgraphics_create_internal(lent, {}, 20, 20);
    jgraphics_save(g);
    jgraphics_clip(g, 0, 0, 5, 5);
    jgraphics_destroy(g);
    EXPECT_EQ(lent.getClipBounds(), juce::Rectangle<int>(0, 0, 20, 20));
}

TEST_F(context_test, clip_limits_drawing_until_restore)
{
    canvas c(20, 20);
    jgraphics_save(c.g);
    jgraphics_translate(c.g, 10, 0);
    jgraphics_clip(c.g, 0, 0, 5, 5);
    jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.alpha(12, 2), 255);
    EXPECT_EQ(c.alpha(2, 2), 0);
    EXPECT_EQ(c.alpha(12, 7), 0);
    jgraphics_restore(c.g);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.alpha(2, 7), 255);
}

TEST_F(context_test, a_rotated_clip_is_exact)
{
    canvas c(40, 40);
    jgraphics_translate(c.g, 20, 0);
    jgraphics_rotate(c.g, juce::MathConstants<double>::pi / 4);
    jgraphics_clip(c.g, 0, 0, 20, 20);
    jgraphics_identity_matrix(c.g);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.alpha(20, 14), 255); // inside the diamond
    EXPECT_EQ(c.alpha(12, 2), 0);    // left of its top corner
    EXPECT_EQ(c.alpha(28, 2), 0);
}

TEST_F(context_test, the_retired_repaint_options_say_so)
{
    zov_test::console_capture console;
    jgraphics_setdebugrepaints(1);
    jgraphics_setcoalescerepaintrectangles(1);
    jgraphics_settriggerrepaintsfrommainthread(1);
    jgraphics_setscrollmultiplier(2);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"debugrepaints message is no longer supported!",
                                                          "coalescerepaintrectangles message is no longer supported!",
                                                          "triggerrepaintsfrommainthread message is no longer supported!"}));
    for (const auto &row : console.rows()) {
        EXPECT_EQ(row.kind, 1);
        EXPECT_EQ(row.object, nullptr);
    }
}

TEST_F(context_test, the_global_zoom_is_the_desktops)
{
    EXPECT_EQ(jgraphics_getglobalzoomfactor(), 1.0);
    jgraphics_setglobalzoomfactor(1.5);
    EXPECT_EQ(jgraphics_getglobalzoomfactor(), 1.5);
    jgraphics_setglobalzoomfactor(1.0);
}

TEST_F(context_test, init_binds_the_display_rectangles_with_the_toolkit_running)
{
    jgraphics_init();
    EXPECT_EQ(gensym("i_hate_zovpatcher_unit_tests")->s_thing, fn_cast<void *>(jmonitor_getdisplayrect));
    // No display here: every index is outside the displays.
    for (long index : {-1L, 0L, 5L}) {
        t_rect r{1, 2, 3, 4};
        jmonitor_getdisplayrect(0, index, &r);
        EXPECT_EQ(r.width, 0) << index;
        EXPECT_EQ(r.x, 0) << index;
    }
    canvas c(8, 8);
    jgraphics_set_source_shared(c.g);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(1, 0), juce::Colour(0xffffffff));
}

}
