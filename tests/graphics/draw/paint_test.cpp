/*
 * Draws small shapes through the context calls and reads the pixels back to check fills, strokes,
 * caps, the fast calls, the hatch and paint. A canvas starts out clear, so an alpha of 0 means
 * untouched. Many shapes are placed so that their edges fall on whole device pixels, which lets
 * the tests compare exact values and counts; moving one by half a pixel would soften its edges and
 * break them.
 */
#include "tests/graphics/draw/draw_fixture.h"

#include <cmath>

namespace {

using zov_test::canvas;

class paint_test : public zov_test::draw_test {};

TEST_F(paint_test, fill_uses_the_source_and_clears_the_path_unless_preserved)
{
    canvas c(20, 20);
    jgraphics_set_source_rgba(c.g, 0, 0, 1, 1);
    jgraphics_rectangle(c.g, 2, 2, 4, 4);
    // The preserving fill has to come first, because the plain one empties the path and would
    // leave nothing to check.
    jgraphics_fill_preserve(c.g);
    EXPECT_FALSE(c.g->path.isEmpty());
    EXPECT_EQ(c.at(3, 3), juce::Colour(0xff0000ff));
    EXPECT_EQ(c.alpha(7, 7), 0);
    jgraphics_fill(c.g);
    EXPECT_TRUE(c.g->path.isEmpty());
}

TEST_F(paint_test, the_fill_rule_decides_holes)
{
    for (auto rule : {JGRAPHICS_FILL_RULE_WINDING, JGRAPHICS_FILL_RULE_EVEN_ODD}) {
        SCOPED_TRACE(rule);
        canvas c(20, 20);
        jgraphics_set_fill_rule(c.g, rule);
        EXPECT_EQ(jgraphics_get_fill_rule(c.g), rule);
        jgraphics_rectangle(c.g, 0, 0, 20, 20);
        // Both rectangles run the same way round, so the inner area is enclosed twice. Winding
        // counts 2 as inside, while even-odd takes it as a hole; at (2, 2) the count is 1 and both
        // rules fill.
        jgraphics_rectangle(c.g, 5, 5, 10, 10);
        jgraphics_fill(c.g);
        EXPECT_EQ(c.alpha(10, 10), rule == JGRAPHICS_FILL_RULE_WINDING ? 255 : 0);
        EXPECT_EQ(c.alpha(2, 2), 255);
    }
}

TEST_F(paint_test, a_stroke_grows_with_the_transform_and_dashes_with_u)
{
    canvas solid(40, 40), dashed(40, 40);
    for (t_jgraphics *g : {solid.g, dashed.g}) {
        jgraphics_scale(g, 2, 2);
        jgraphics_set_line_width(g, 1);
        // User y 5 is device y 10, and the width of 1 becomes 2, so the line covers rows 9 and 10
        // exactly.
        jgraphics_move_to(g, 0, 5);
        jgraphics_line_to(g, 20, 5);
    }
    // In device pixels a dash and a gap are 8 each. Column 10 falls into the first gap, which is
    // why the dashed canvas is measured in column 3.
    double dash[2] = {4, 4};
    jgraphics_set_dash(dashed.g, dash, 2, 0);
    jgraphics_stroke(solid.g);
    jgraphics_stroke(dashed.g);
    EXPECT_EQ(solid.covered_in_column(10), 2); // 2 pixels thick
    EXPECT_EQ(solid.alpha(10, 9), 255);
    EXPECT_EQ(solid.alpha(10, 10), 255);
    EXPECT_EQ(dashed.covered_in_column(3), 2);
    EXPECT_EQ(dashed.covered_in_row(10), 24); // dashes of 8 at 0, 16, 32
    EXPECT_EQ(dashed.alpha(7, 10), 255);
    EXPECT_EQ(dashed.alpha(8, 10), 0);
    EXPECT_EQ(dashed.alpha(16, 10), 255);
}

TEST_F(paint_test, a_zoomed_context_strokes_thicker)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 40, 40);
    // The context is made by hand because the zoom is given at creation. The default line width of
    // 1 becomes 3 pixels around 5.5 * 3 = 16.5.
    t_jgraphics *g = jgraphics_create_zoomed(s, 3);
    jgraphics_move_to(g, 0, 5.5); // pixels 15 to 18
    jgraphics_line_to(g, 10, 5.5);
    jgraphics_stroke(g);
    int covered = 0;
    for (int y = 0; y < 40; ++y)
        covered += s->image.getPixelAt(10, y).getAlpha() > 127;
    EXPECT_EQ(covered, 3);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

TEST_F(paint_test, caps_and_joins)
{
    struct cap_case {
        t_jgraphics_line_cap cap;
        int covered; // pixels of row 10 of a 4 wide line from x 10 to 20
    };
    // A square cap adds half the width, 2, at both ends: 10 + 2 + 2 = 14. A round cap gives the
    // same count here because row 10 touches the centre line, where the cap is deepest.
    for (auto k : {cap_case{JGRAPHICS_LINE_CAP_BUTT, 10}, cap_case{JGRAPHICS_LINE_CAP_SQUARE, 14},
                   cap_case{JGRAPHICS_LINE_CAP_ROUND, 14}}) {
        SCOPED_TRACE(k.cap);
        canvas c(40, 20);
        jgraphics_set_line_cap(c.g, k.cap);
        EXPECT_EQ(jgraphics_get_line_cap(c.g), k.cap);
        jgraphics_set_line_width(c.g, 4);
        jgraphics_move_to(c.g, 10, 10);
        jgraphics_line_to(c.g, 20, 10);
        jgraphics_stroke(c.g);
        EXPECT_EQ(c.covered_in_row(10), k.covered);
    }
    canvas c;
    jgraphics_set_line_join(c.g, JGRAPHICS_LINE_JOIN_BEVEL);
    EXPECT_EQ(jgraphics_get_line_join(c.g), JGRAPHICS_LINE_JOIN_BEVEL);
}

TEST_F(paint_test, fast_calls_use_the_last_solid_colour)
{
    canvas c(20, 20);
    jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
    t_jsurface *other = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
    // Replaces the source but not the remembered solid colour, so the fast calls below must still
    // come out red.
    jgraphics_set_source_surface(c.g, other, 0, 0);
    jgraphics_surface_destroy(other);
    jgraphics_translate(c.g, 5, 0);
    // The translation applies to fast calls too: the square covers x 5 to 8, and columns 4 and 9
    // just beside it must stay clear.
    jgraphics_rectangle_fill_fast(c.g, 0, 0, 4, 4);
    EXPECT_EQ(c.at(5, 0), juce::Colour(0xffff0000));
    EXPECT_EQ(c.at(8, 3), juce::Colour(0xffff0000));
    EXPECT_EQ(c.alpha(4, 0), 0);
    EXPECT_EQ(c.alpha(9, 0), 0);
    EXPECT_TRUE(c.g->path.isEmpty());
    jgraphics_rectangle_fill_fast(c.g, 0, 10, 0, 4);
    jgraphics_rectangle_fill_fast(c.g, 0, 10, 4, -1);
    EXPECT_EQ(c.alpha(6, 11), 0);

    // Centred on 15.5 with a width of 1, the line fills row 15 alone.
    jgraphics_line_draw_fast(c.g, 0, 15.5, 10, 15.5, 1);
    EXPECT_EQ(c.at(8, 15), juce::Colour(0xffff0000));
    EXPECT_EQ(c.alpha(8, 14), 0);

    jgraphics_identity_matrix(c.g);
    jgraphics_rectangle_draw_fast(c.g, 0, 5, 4, 4, 1);
    // The outline lies inside the rectangle: column 0 is fully covered and column 1 is already
    // interior. A line centred on the edge would cover column 0 by half.
    EXPECT_EQ(c.alpha(0, 6), 255);
    EXPECT_EQ(c.alpha(1, 6), 0);
}

TEST_F(paint_test, the_hatch_draws_only_with_positive_sizes)
{
    struct hatch_case {
        const char *name;
        double linewidth, width, height;
        bool drawn;
    };
    const hatch_case cases[] = {
        {"normal", 1, 20, 10, true},  {"no_height", 1, 20, 0, false}, {"no_line", 0, 20, 10, false},
        {"no_width", 1, 0, 10, false}, {"negative", -1, 20, 10, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        canvas c(20, 10);
        jgraphics_diagonal_line_fill(c.g, k.linewidth, 0, 0, k.width, k.height);
        int covered = 0;
        for (int y = 0; y < 10; ++y)
            covered += c.covered_in_row(y);
        EXPECT_EQ(covered > 0, k.drawn);
        EXPECT_EQ(jgraphics_get_line_width(c.g), 1); // the state came back
    }
}

TEST_F(paint_test, the_hatch_covers_the_whole_rectangle)
{
    canvas c(40, 10);
    // About 40 / 2.5 = 16 lines cross a row, so asking for more than 10 pixels leaves some room
    // for faint ones.
    jgraphics_diagonal_line_fill(c.g, 1, 0, 0, 40, 10);
    // Lines 2.5 apart along the top at 45 degrees: every row, right to the ends.
    for (int y : {0, 5, 9}) {
        SCOPED_TRACE(y);
        EXPECT_GT(c.covered_in_row(y), 10);
        bool right_end = false;
        for (int x = 36; x < 40; ++x)
            right_end |= c.alpha(x, y) > 0;
        EXPECT_TRUE(right_end);
    }
}

TEST_F(paint_test, paint_fills_the_clip_with_extra_opacity)
{
    canvas c(10, 10);
    jgraphics_set_source_rgba(c.g, 0, 0, 0, 1);
    jgraphics_paint_with_alpha(c.g, 0.5);
    // Half of 255 is 127.5, so a rounding step either way is allowed.
    EXPECT_NEAR(c.alpha(9, 9), 128, 1);
}

}
