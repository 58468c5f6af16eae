/*
 * Checks what a context draws with: solid colours, surfaces, gradients and the matrices and
 * opacity that patterns carry. Besides painted pixels the tests look into the state's source, its
 * colour and the reference counts. A context holds a reference to its current source and drops it
 * when the source changes, so the code that created a pattern or surface still has to destroy its
 * own. Opacity passed to a fill or paint stays with the pattern, which makes the order of drawing
 * calls matter.
 */
#include "tests/graphics/draw/draw_fixture.h"

namespace {

using zov_test::canvas;

class pattern_test : public zov_test::draw_test {};

TEST_F(pattern_test, the_colour_transform_applies_to_new_colours)
{
    canvas c;
    // Both steps must be in place before the colour is set. Red becomes 1 * 0.5 + 0.1 = 0.6,
    // stored as 0.6 * 255 = 153; translating before scaling would give 0.55.
    jgraphics_scale_source_rgba(c.g, 0.5, 1, 1, 1);
    jgraphics_translate_source_rgba(c.g, 0.1, 0, 0, 0);
    jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
    auto *solid = static_cast<jpattern_solid *>(c.g->state->source);
    EXPECT_DOUBLE_EQ(solid->red, 0.6);
    EXPECT_EQ(c.g->state->colour.getRed(), 153);
}

TEST_F(pattern_test, solid_components_are_stored_unclamped)
{
    canvas c;
    jgraphics_set_source_rgb(c.g, 1.2, 0.5, -1);
    auto *solid = static_cast<jpattern_solid *>(c.g->state->source);
    EXPECT_EQ(solid->red, 1.2);
    EXPECT_EQ(solid->blue, -1);
    // The pattern keeps 1.2 and -1 as given, while the drawing colour is limited to the range: ff
    // for red, 80 for the half and 00 for blue.
    EXPECT_EQ(c.g->state->colour, juce::Colour(0xffff8000));
    t_jrgba blue{0, 0, 1, 1};
    jgraphics_set_source_jrgba(c.g, &blue);
    EXPECT_EQ(c.g->state->colour, juce::Colour(0xff0000ff));
    // A null colour or a null context is ignored and leaves the current colour alone.
    jgraphics_set_source_jrgba(c.g, nullptr);
    jgraphics_set_source_jrgba(nullptr, &blue);
    EXPECT_EQ(c.g->state->colour, juce::Colour(0xff0000ff));
}

TEST_F(pattern_test, a_solid_keeps_its_first_opacity)
{
    canvas c(10, 10);
    jgraphics_set_source_rgba(c.g, 0, 0, 0, 1);
    jgraphics_rectangle(c.g, 0, 0, 5, 5);
    // The 0.5 sticks to the solid, so the plain fill after it also comes out near 128. Setting the
    // colour again makes a fresh source with full opacity.
    jgraphics_fill_with_alpha(c.g, 0.5);
    jgraphics_rectangle(c.g, 5, 0, 5, 5);
    jgraphics_fill(c.g);
    EXPECT_NEAR(c.alpha(7, 2), 128, 1);
    jgraphics_set_source_rgba(c.g, 0, 0, 0, 1);
    jgraphics_rectangle(c.g, 0, 5, 5, 5);
    jgraphics_fill(c.g);
    EXPECT_EQ(c.alpha(2, 7), 255);
}

TEST_F(pattern_test, a_surface_pattern_compounds_its_opacity)
{
    t_jsurface *red = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
    red->image.clear(red->image.getBounds(), juce::Colours::red);
    canvas first(4, 4), second(4, 4);
    t_jpattern *p = jgraphics_pattern_create_for_surface(red);
    jgraphics_set_source(first.g, p);
    jgraphics_paint_with_alpha(first.g, 0.5);
    EXPECT_NEAR(first.alpha(1, 1), 128, 1);
    // The pattern carries the opacity, not the context. Used on a second canvas it starts from
    // 0.5, and another 0.5 gives 0.25 * 255, about 64.
    jgraphics_set_source(second.g, p);
    jgraphics_paint_with_alpha(second.g, 0.5);
    EXPECT_NEAR(second.alpha(1, 1), 64, 1);
    jgraphics_pattern_destroy(p);
    jgraphics_surface_destroy(red);
}

TEST_F(pattern_test, a_surface_source_lands_at_its_user_point)
{
    t_jsurface *dot = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
    // Just one of the four pixels is coloured, so a shift by a single pixel would show at (10, 20)
    // or (11, 20).
    dot->image.setPixelAt(0, 0, juce::Colours::blue);
    canvas c(40, 40);
    jgraphics_set_source_surface(c.g, dot, 10, 20);
    // One reference belongs to the test and one to the context's source; choosing another source
    // below brings the count back to 1.
    EXPECT_EQ(dot->refcount, 2);
    jgraphics_rectangle(c.g, 10, 20, 2, 2);
    jgraphics_fill(c.g);
    EXPECT_EQ(c.at(10, 20), juce::Colour(0xff0000ff));
    EXPECT_EQ(c.alpha(11, 20), 0);
    jgraphics_set_source_rgb(c.g, 0, 0, 0);
    EXPECT_EQ(dot->refcount, 1);
    jgraphics_surface_destroy(dot);
}

TEST_F(pattern_test, the_shared_stipple)
{
    canvas c(8, 8);
    // The stipple is black where x + y is even and white elsewhere. Its image is RGB, without an
    // alpha channel, so the white pixels are painted too and not left clear.
    jgraphics_set_source_shared(c.g);
    jgraphics_paint(c.g);
    EXPECT_EQ(c.at(0, 0), juce::Colour(0xff000000));
    EXPECT_EQ(c.at(1, 0), juce::Colour(0xffffffff));
    EXPECT_EQ(c.at(0, 1), juce::Colour(0xffffffff));
    EXPECT_EQ(c.at(1, 1), juce::Colour(0xff000000));
    t_jsurface *s = jgraphics_pattern_get_surface(c.g->state->source);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->image.getFormat(), juce::Image::RGB);
}

TEST_F(pattern_test, stops_are_for_gradients_only)
{
    t_jpattern *solid = jgraphics_pattern_create_rgba(1, 0, 0, 1);
    // A pattern without stops answers 0, which is also the index of a gradient's first stop, so 0
    // alone does not tell a caller that nothing was added.
    EXPECT_EQ(jgraphics_pattern_add_color_stop_rgba(solid, 0.5, 0, 0, 0, 1), 0);
    EXPECT_EQ(jgraphics_pattern_add_color_for_proportion(solid, 0.5), 0);
    EXPECT_EQ(jgraphics_pattern_get_type(solid), JGRAPHICS_PATTERN_TYPE_SOLID);
    jgraphics_pattern_destroy(solid);

    t_jpattern *linear = jgraphics_pattern_create_linear(0, 0, 10, 0);
    EXPECT_EQ(jgraphics_pattern_get_type(linear), JGRAPHICS_PATTERN_TYPE_LINEAR);
    EXPECT_EQ(jgraphics_pattern_get_extend(linear), JGRAPHICS_EXTEND_PAD);
    EXPECT_EQ(jgraphics_pattern_add_color_stop_rgba(linear, 0, 1, 0, 0, 1), 0);
    EXPECT_EQ(jgraphics_pattern_add_color_stop_rgba(linear, 1, 0, 0, 1, 1), 1);
    // The result is the index of the stop. At 0.25 it falls between the stops at 0 and 1, takes
    // index 1 and moves the last one up.
    EXPECT_EQ(jgraphics_pattern_add_color_for_proportion(linear, 0.25), 1);
    auto &grad = static_cast<jpattern_gradient *>(linear)->gradient;
    EXPECT_EQ(grad.getColour(1), juce::Colour(0xff7f007f));
    jgraphics_pattern_set_extend(linear, JGRAPHICS_EXTEND_REPEAT);
    EXPECT_EQ(jgraphics_pattern_get_extend(linear), JGRAPHICS_EXTEND_REPEAT);
    jgraphics_pattern_destroy(linear);

    t_jpattern *radial = jgraphics_pattern_create_radial(5, 5, 1, 10, 5, 7);
    EXPECT_EQ(jgraphics_pattern_get_type(radial), JGRAPHICS_PATTERN_TYPE_RADIAL);
    EXPECT_EQ(jgraphics_pattern_get_surface(radial), nullptr);
    jgraphics_pattern_destroy(radial);
    jgraphics_pattern_destroy(nullptr);
}

TEST_F(pattern_test, a_linear_gradient_paints_between_its_points)
{
    canvas c(20, 4);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 20, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
    jgraphics_set_source(c.g, p);
    jgraphics_paint(c.g);
    // Pixel 1 has its centre at 1.5 of 20, 7.5 % along, so red is still about 236; pixel 18
    // mirrors this for blue.
    EXPECT_GT(c.at(1, 1).getRed(), 230);
    EXPECT_GT(c.at(18, 1).getBlue(), 230);
    // The matrix maps user space to the gradient's: a scale by 2 halves it.
    jgraphics_pattern_scale(p, 2, 1);
    // Puts another source in between, so that the next call is not setting the pattern the context
    // already holds.
    jgraphics_set_source_rgb(c.g, 0, 0, 0);
    jgraphics_set_source(c.g, p);
    jgraphics_paint(c.g);
    // The centre at 11.5 maps to 23, past the gradient's end at 20, where the last colour
    // continues. Without the scale this pixel would be little more than half blue.
    EXPECT_GT(c.at(11, 1).getBlue(), 230);
    jgraphics_pattern_destroy(p);
}

TEST_F(pattern_test, pattern_matrices_append_their_steps)
{
    t_jpattern *p = jgraphics_pattern_create_rgba(0, 0, 0, 1);
    jgraphics_pattern_scale(p, 2, 2);
    // Appended after the scale, the step gives 2 * x + 10. Put in front it would be 2 * (x + 10),
    // with an x0 of 20.
    jgraphics_pattern_translate(p, 10, 0);
    t_jmatrix m;
    jgraphics_pattern_get_matrix(p, &m);
    EXPECT_EQ(m.xx, 2);
    EXPECT_EQ(m.x0, 10); // the translation after the scale
    jgraphics_pattern_rotate(p, 0);
    t_jmatrix set{1, 0, 0, 1, 3, 4};
    jgraphics_pattern_set_matrix(p, &set);
    jgraphics_pattern_get_matrix(p, &m);
    EXPECT_EQ(m.y0, 4);
    jgraphics_pattern_identity_matrix(p);
    jgraphics_pattern_get_matrix(p, &m);
    EXPECT_EQ(m.y0, 0);
    // Null patterns are accepted and ignored by these calls.
    jgraphics_pattern_translate(nullptr, 1, 1);
    jgraphics_pattern_identity_matrix(nullptr);
    // Hands back the same pointer with one more reference, which is why two destroys follow.
    EXPECT_EQ(jgraphics_pattern_reference(p), p);
    EXPECT_EQ(p->refcount, 2);
    jgraphics_pattern_destroy(p);
    jgraphics_pattern_destroy(p);
}

TEST_F(pattern_test, setting_the_same_source_keeps_it)
{
    canvas c;
    t_jpattern *p = jgraphics_pattern_create_rgba(0, 1, 0, 1);
    jgraphics_translate(c.g, 3, 0);
    jgraphics_set_source(c.g, p);
    // The repeated call must not take a second reference: the count stays at 2, one for the test
    // and one for the context.
    jgraphics_set_source(c.g, p);
    EXPECT_EQ(p->refcount, 2);
    EXPECT_EQ(c.g->state->source_transform.getTranslationX(), 3);
    // A null source is allowed. It empties the state's source and releases the context's
    // reference.
    jgraphics_set_source(c.g, nullptr);
    EXPECT_EQ(c.g->state->source, nullptr);
    EXPECT_EQ(p->refcount, 1);
    jgraphics_pattern_destroy(p);
}

}
