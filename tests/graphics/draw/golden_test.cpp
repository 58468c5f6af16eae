// Pictures drawn through the interface against the images kept in golden/;
// ZOV_UPDATE_GOLDENS=1 writes them anew (look at each before keeping it).
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using zov_test::canvas;
// The context calls take angles in radians, and pi makes fractions of a turn readable: 1.5 * pi is
// three quarters of one.
constexpr double pi = juce::MathConstants<double>::pi;

// One picture of the golden set. The name serves both as the trace label and as the file name of
// the golden, so renaming a scene means renaming its png. The draw member is a plain function
// pointer, which a lambda converts to as long as it captures nothing.
struct scene {
    const char *name;
    void (*draw)(t_jgraphics *);
};

// Lays an opaque ground under a scene. It leaves white as the current source, so a scene has to
// set its own colour afterwards or its shapes vanish into the ground.
void white(t_jgraphics *g)
{
    jgraphics_set_source_rgb(g, 1, 1, 1);
    jgraphics_paint(g);
}

const scene scenes[] = {
    {"strokes",
     [](t_jgraphics *g) {
         white(g);
         jgraphics_set_source_rgb(g, 0.1, 0.2, 0.6);
         // One counter drives the whole row: the widths come out as 1, 4 and 7, the rows lie 25
         // apart, and i is cast to a cap and a join. The casts rely on 0, 1 and 2 being values of
         // both enumerations.
         for (int i = 0; i < 3; ++i) {
             jgraphics_set_line_width(g, 1 + 3 * i);
             jgraphics_set_line_cap(g, static_cast<t_jgraphics_line_cap>(i));
             jgraphics_set_line_join(g, static_cast<t_jgraphics_line_join>(i));
             jgraphics_move_to(g, 15, 15 + 25 * i);
             jgraphics_line_to(g, 60, 30 + 25 * i);
             jgraphics_line_to(g, 100, 15 + 25 * i);
             jgraphics_stroke(g);
         }
         double dash[2] = {6, 3};
         // Set after the loop so that the three solid lines stay undashed. The cap and join of the
         // last pass are still in force for the rounded rectangle.
         jgraphics_set_dash(g, dash, 2, 0);
         jgraphics_set_line_width(g, 2);
         jgraphics_rectangle_rounded(g, 110, 10, 80, 60, 16, 16);
         jgraphics_stroke(g);
     }},
    {"arcs",
     [](t_jgraphics *g) {
         white(g);
         jgraphics_set_source_rgb(g, 0.8, 0.2, 0.1);
         // Angle 0 points right and angles grow clockwise on screen, so this sweep passes the
         // bottom and the left and stops at the top, leaving the upper right quarter open.
         jgraphics_arc(g, 40, 40, 25, 0, 1.5 * pi);
         jgraphics_stroke(g);
         jgraphics_set_source_rgb(g, 0.1, 0.6, 0.2);
         jgraphics_piesegment(g, 110, 40, 30, 0.25 * pi, 1.75 * pi, 0.4);
         jgraphics_fill(g);
         jgraphics_set_source_rgb(g, 0.2, 0.2, 0.7);
         jgraphics_bubble(g, 150, 20, 45, 30, 5, 170, 75, JGRAPHICS_BUBBLE_SIDE_BOTTOM, 0.5, 10);
         jgraphics_fill(g);
     }},
    {"gradients",
     [](t_jgraphics *g) {
         // The axis runs from x 0 to 100, the width of the rectangle filled below, so the stops at
         // 0 and 1 fall on its left and right edges.
         t_jpattern *linear = jgraphics_pattern_create_linear(0, 0, 100, 0);
         jgraphics_pattern_add_color_stop_rgba(linear, 0, 1, 0.8, 0, 1);
         jgraphics_pattern_add_color_stop_rgba(linear, 1, 0.4, 0, 0.6, 1);
         jgraphics_set_source(g, linear);
         jgraphics_rectangle(g, 0, 0, 100, 80);
         jgraphics_fill(g);
         // The context holds a reference of its own while the pattern is its source, so the
         // creator's can be given up here although the source has not been replaced yet.
         jgraphics_pattern_destroy(linear);
         // The first point is the centre of the ellipse below, 110 + 80 / 2 = 150, and the second
         // lies on its right edge, 110 + 80 = 190, so the last stop meets the outline.
         t_jpattern *radial = jgraphics_pattern_create_radial(150, 40, 0, 190, 40, 40);
         jgraphics_pattern_add_color_stop_rgba(radial, 0, 1, 1, 1, 1);
         jgraphics_pattern_add_color_stop_rgba(radial, 1, 0, 0.3, 0.5, 1);
         jgraphics_set_source(g, radial);
         jgraphics_ellipse(g, 110, 0, 80, 80);
         jgraphics_fill(g);
         jgraphics_pattern_destroy(radial);
     }},
    {"text",
     [](t_jgraphics *g) {
         white(g);
         t_jfont *font = jfont_create("Lato Regular", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
         t_jfont *arial = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 16);
         t_jtextlayout *layout = jtextlayout_create();
         t_jrgba ink{0.1, 0.1, 0.1, 1};
         jtextlayout_settextcolor(layout, &ink);
         // The layout is reused for two texts, so this one must be drawn before the next set call
         // replaces its text, font and box. The colour is set once and serves both.
         jtextlayout_set(layout, "Lato Regular at twelve points", font, 5, 5, 190, 20,
                         JGRAPHICS_TEXT_JUSTIFICATION_LEFT, JGRAPHICS_TEXTLAYOUT_NOWRAP);
         jtextlayout_draw(layout, g);
         jtextlayout_set(layout, "A line far too long for this box", arial, 5, 30, 150, 20,
                         JGRAPHICS_TEXT_JUSTIFICATION_LEFT, JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
         jtextlayout_draw(layout, g);
         jgraphics_select_jfont(g, font);
         jgraphics_set_source_rgb(g, 0.6, 0.1, 0.1);
         jgraphics_move_to(g, 5, 70);
         jgraphics_show_text(g, "shown ");
         // There is no move between the two calls, so the place of this word depends on the
         // current point that the first call leaves behind.
         jgraphics_show_text(g, "text");
         jtextlayout_destroy(layout);
         jfont_destroy(arial);
         jfont_destroy(font);
     }},
    {"clip",
     [](t_jgraphics *g) {
         white(g);
         jgraphics_translate(g, 100, 5);
         jgraphics_rotate(g, pi / 4);
         // The clip is made in the turned space: the 50 by 50 square becomes a diamond with its
         // top at (100, 5) and its bottom near y 5 + 70.7 = 75.7, just inside the 80 high canvas.
         jgraphics_clip(g, 0, 0, 50, 50);
         // Resetting the matrix must not move the clip already made. The paint then fills whatever
         // the clip lets through, so the green shape in the picture is the clip itself.
         jgraphics_identity_matrix(g);
         jgraphics_set_source_rgb(g, 0.2, 0.5, 0.2);
         jgraphics_paint(g);
     }},
    {"hatch",
     [](t_jgraphics *g) {
         white(g);
         jgraphics_set_source_rgb(g, 0.5, 0.1, 0.1);
         jgraphics_diagonal_line_fill(g, 1.5, 0, 0, 200, 80);
     }},
    {"dashes",
     [](t_jgraphics *g) {
         white(g);
         jgraphics_set_source_rgb(g, 0.1, 0.1, 0.1);
         // One dashed line. The count tells how many entries of dash are in use; the rest are
         // zeros from the initialiser and are not part of the pattern.
         struct row {
             double dash[3];
             int count;
             double offset, width;
         };
         // The first two rows differ only in the offset, which shows the pattern shifted by 4. The
         // last two have odd counts, 3 and 1, where dashes and gaps do not pair up.
         const row rows[] = {{{6, 3}, 2, 0, 1}, {{6, 3}, 2, 4, 1}, {{1, 2, 8}, 3, 0, 2}, {{10}, 1, 0, 3}};
         for (int i = 0; i < 4; ++i) {
             const row &r = rows[i];
             double dash[3] = {r.dash[0], r.dash[1], r.dash[2]};
             jgraphics_set_dash(g, dash, r.count, r.offset);
             jgraphics_set_line_width(g, r.width);
             jgraphics_move_to(g, 10, 10 + 12 * i);
             jgraphics_line_to(g, 120, 10 + 12 * i);
             jgraphics_stroke(g);
         }
         // A scaled user space scales the dashes with it.
         jgraphics_scale(g, 2, 2);
         double dash[2] = {3, 2};
         jgraphics_set_dash(g, dash, 2, 0);
         jgraphics_set_line_width(g, 1);
         // In device pixels this spans x 132 to 192 and y 8 to 68, clear of the lines that end at
         // x 120. Dashes of 3 and gaps of 2 become 6 and 4, and the stroke is 2 thick.
         jgraphics_ellipse(g, 66, 4, 30, 30);
         jgraphics_stroke(g);
     }},
    {"bubbles",
     [](t_jgraphics *g) {
         white(g);
         // Holds the arguments of jgraphics_bubble in the order of the call. The table fills it by
         // position, so the fields must not be reordered on their own.
         struct bubble {
             double x, y, w, h, corner, tipx, tipy;
             t_jgraphics_bubble_side side;
             double proportion, arrow;
         };
         // Each tip lies outside its box on the named side, for example y 5 above a top edge at
         // 20. The third entry takes the extremes, square corners and a proportion of 1.
         const bubble bubbles[] = {{10, 20, 40, 25, 5, 20, 5, JGRAPHICS_BUBBLE_SIDE_TOP, 0.2, 8},
                                   {75, 10, 40, 25, 8, 60, 30, JGRAPHICS_BUBBLE_SIDE_LEFT, 0.5, 10},
                                   {10, 50, 50, 20, 0, 70, 76, JGRAPHICS_BUBBLE_SIDE_BOTTOM, 1, 12},
                                   {130, 20, 45, 40, 12, 195, 70, JGRAPHICS_BUBBLE_SIDE_RIGHT, 0.8, 10}};
         for (const bubble &b : bubbles) {
             jgraphics_bubble(g, b.x, b.y, b.w, b.h, b.corner, b.tipx, b.tipy, b.side, b.proportion, b.arrow);
             jgraphics_set_source_rgb(g, 0.95, 0.85, 0.3);
             // The path has to survive this fill so that the stroke can outline the same bubble; a
             // plain fill would empty it.
             jgraphics_fill_preserve(g);
             jgraphics_set_source_rgb(g, 0.3, 0.2, 0.1);
             jgraphics_stroke(g);
         }
     }},
    {"images",
     [](t_jgraphics *g) {
         white(g);
         // A 4 by 4 checker with a half-clear corner.
         t_jsurface *checker = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
         for (int y = 0; y < 4; ++y)
             for (int x = 0; x < 4; ++x) {
                 // Odd sums give red and even sums blue. The corner (3, 3) has the sum 6, so the
                 // half-clear pixel is a blue one.
                 t_jrgba c = (x + y) % 2 ? t_jrgba{0.9, 0.2, 0.2, 1} : t_jrgba{0.2, 0.2, 0.8, 1};
                 if (x == 3 && y == 3)
                     c.alpha = 0.5;
                 jgraphics_image_surface_set_pixel(checker, x, y, c);
             }
         jgraphics_image_surface_draw(g, checker, {0, 0, 4, 4}, {5, 5, 40, 40});
         // Takes just the inner 2 by 2 pixels and stretches them unevenly, 30 times across and 15
         // times down, where the call before enlarges the whole image 10 times both ways.
         jgraphics_image_surface_draw(g, checker, {1, 1, 2, 2}, {50, 5, 60, 30});
         t_jpattern *tiles = jgraphics_pattern_create_for_surface(checker);
         jgraphics_pattern_set_extend(tiles, JGRAPHICS_EXTEND_REPEAT);
         // The pattern matrix maps user space to pattern space, hence the minus signs: user point
         // (120, 5), the corner of the rectangle below, becomes the pattern's origin.
         jgraphics_pattern_translate(tiles, -120, -5);
         jgraphics_set_source(g, tiles);
         jgraphics_rectangle(g, 120, 5, 70, 40);
         jgraphics_fill(g);
         jgraphics_pattern_destroy(tiles);
         // A surface source in a scaled user space, half opaque.
         jgraphics_translate(g, 60, 50);
         jgraphics_scale(g, 4, 4);
         jgraphics_set_source_surface(g, checker, 0, 0);
         // With the scale of 4 this covers 64 by 24 device pixels from (60, 50). It is larger than
         // the 4 by 4 unit image, so the golden also records what appears past the image's edge.
         jgraphics_rectangle(g, 0, 0, 16, 6);
         jgraphics_fill_with_alpha(g, 0.5);
         jgraphics_surface_destroy(checker);
     }},
    {"remap",
     [](t_jgraphics *g) {
         white(g);
         // Red occurs twice, as the fill of the left box and as the outline of the blue one, so a
         // remap of red has both a fill and a stroke to act on.
         t_jsvg *svg = jsvg_create_from_xmlstring(
             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 20"><rect x="0" y="0" width="14" height="20" )"
             R"(fill="#ff0000"/><rect x="16" y="0" width="14" height="20" fill="#0000ff" stroke="#ff0000" )"
             R"(stroke-width="2"/></svg>)");
         // Three boxes for the same drawing: unchanged, with red turned to green, and in a single
         // grey.
         t_rect left{0, 0, 60, 80}, middle{70, 0, 60, 80}, right{140, 0, 60, 80};
         jgraphics_draw_jsvg(g, svg, &left, 0, 1);
         void *remap = jsvg_remap_create(svg);
         t_jrgba red{1, 0, 0, 1}, green{0.1, 0.7, 0.2, 1};
         jsvg_remap_addcolor(remap, &red, &green);
         t_jsvg *out = nullptr;
         jsvg_remap_perform(remap, &out);
         jgraphics_draw_jsvg(g, out, &middle, 0, 1);
         // The next perform stores a new pointer in out, so the first result must be destroyed
         // before that or it would leak.
         jsvg_destroy(out);
         t_jrgba grey{0.4, 0.4, 0.4, 1};
         jsvg_remap_addsinglecolor(remap, &grey);
         jsvg_remap_perform(remap, &out);
         jgraphics_draw_jsvg(g, out, &right, 0, 1);
         jsvg_destroy(out);
         jsvg_remap_destroy(remap);
         jsvg_destroy(svg);
     }},
    {"svg_fit",
     [](t_jgraphics *g) {
         white(g);
         // The last box runs from x 18 to 28 and so sticks out of the 20 wide view box, which
         // makes the treatment of overflow visible.
         t_jsvg *svg = jsvg_create_from_xmlstring(
             R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><circle cx="10" cy="10" r="9" fill="#3366cc"/>)"
             R"(<rect x="5" y="5" width="10" height="10" fill="#ffcc00"/><rect x="18" y="0" width="10" height="4" fill="#cc0000"/></svg>)");
         t_rect left{0, 0, 100, 80}, right{100, 0, 100, 80};
         jgraphics_draw_jsvg(g, svg, &left, 0, 1);
         // The target boxes have the same size, so a difference between the two halves comes from
         // the last two arguments.
         jgraphics_draw_jsvg(g, svg, &right, 2, 0.6);
         jsvg_destroy(svg);
     }},
};

class golden_test : public zov_test::draw_test {};

// A new canvas for each scene keeps leftover dashes, clips and matrices from reaching the next
// one. At 200 by 80 there are 16000 pixels, so 80 may be off and 81 fail. A missing golden ends
// just the helper it is asserted in, and the loop goes on to the remaining scenes.
TEST_F(golden_test, pictures_match_their_goldens)
{
    for (const auto &k : scenes) {
        SCOPED_TRACE(k.name);
        canvas c(200, 80);
        k.draw(c.g);
        // The folder is resolved against ZOV_TEST_SOURCE_DIR, or the working directory when that
        // is unset. The scene's canvas size must equal that of the stored png, since a different
        // size counts as a failure.
        zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/graphics/draw/golden"), k.name);
    }
}

}
