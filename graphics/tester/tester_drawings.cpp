// The tester's 32 drawings: small samples in unit coordinates, and checks of
// pixel edges, text layouts, gradients, offscreen surfaces and scrolling.
#include "graphics/tester/jgraphics_tester.h"

#include "core/path/files/locatefile.h"
#include "zov/path.h"
#include "zov/post.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Paints samples and rendering checks through functions of one signature, which drawing_at picks
// by index from the table at the end. Some scale the context to a unit square first, others work
// directly in the width and height they are given. The table's drawings do not put back the
// transform, line width, source or fill rule they change, so a caller that goes on using the
// context must save it around the call. Drawings that need the box's text, image or SVG fetch it
// through running(), so they have something to show only while a paint is under way. Patterns,
// surfaces, fonts and layouts are released before a drawing returns, except the scrolling surface,
// which s_scroll keeps between paints.
constexpr double pi = 3.14159265358979323846;
constexpr t_jrgba accent{1, 0.2, 0.2, 0.6};

// Most drawings work in the unit square.
void unit(t_jgraphics *g, double w, double h)
{
    // Later lengths, line widths included, are fractions of the box. In a 200 by 100 box a width
    // of 0.04 becomes 8 across and 4 down, so strokes are uneven unless the box is square. With a
    // width and height of 1 the scale changes nothing.
    jgraphics_scale(g, w, h);
    jgraphics_set_line_width(g, 0.04);
}

void source(t_jgraphics *g, const t_jrgba &c)
{
    jgraphics_set_source_jrgba(g, &c);
}

// Starts a new path, so no line joins the circle to an earlier current point, and an unfinished
// path is dropped. The circle is left as the current path for the caller to fill or stroke.
void circle(t_jgraphics *g, double x, double y, double r)
{
    jgraphics_new_path(g);
    jgraphics_arc(g, x, y, r, 0, 2 * pi);
}

// The image every sample that shows one uses; null (and a post) when it is
// not on the search path. The caller frees it.
t_jsurface *prototype_image()
{
    char name[MAX_PATH_CHARS] = "prototypes1.png";
    short path = 0;
    uint32_t type = 0;
    t_jsurface *s = nullptr;
    // Zero means the file was found, and the name and path filled in by the lookup then open it. A
    // failed lookup and a failed load both end in null with the same post.
    if (locatefile_extended(name, &path, &type, nullptr, 0) == 0)
        s = jgraphics_image_surface_create_from_file(name, path);
    if (!s)
        post("can't find prototypes1.png");
    return s;
}

void arc_sample(t_jgraphics *g, double w, double h, bool negative)
{
    unit(g, w, h);
    // The angles are 45 and 180 degrees: the positive arc sweeps 135 degrees between them, the
    // negative one goes the other way round through 225.
    const double xc = 0.5, yc = 0.5, r = 0.4, a1 = pi / 4, a2 = pi;
    if (negative)
        jgraphics_arc_negative(g, xc, yc, r, a1, a2);
    else
        jgraphics_arc(g, xc, yc, r, a1, a2);
    jgraphics_stroke(g);
    source(g, accent);
    circle(g, xc, yc, 0.05);
    jgraphics_fill(g);
    jgraphics_set_line_width(g, 0.03);
    // Both radii form one path through the centre, from about (0.783, 0.783) to (0.1, 0.5), so a
    // single stroke draws them in the translucent accent and joins them at the centre.
    jgraphics_move_to(g, xc + r * std::cos(a1), yc + r * std::sin(a1));
    jgraphics_line_to(g, xc, yc);
    jgraphics_line_to(g, xc + r * std::cos(a2), yc + r * std::sin(a2));
    jgraphics_stroke(g);
}

// The open path of the fill-and-stroke samples.
void open_shape(t_jgraphics *g)
{
    // Only builds the path, so callers can close, fill or stroke it. It runs (0.5, 0.1), (0.9,
    // 0.9), (0.5, 0.9) and curves to (0.5, 0.5); closing it adds the straight edge back up to the
    // start.
    jgraphics_move_to(g, 0.5, 0.1);
    jgraphics_line_to(g, 0.9, 0.9);
    jgraphics_rel_line_to(g, -0.4, 0);
    jgraphics_curve_to(g, 0.2, 0.9, 0.2, 0.5, 0.5, 0.5);
}

void fill_blue_stroke_black(t_jgraphics *g)
{
    jgraphics_set_source_rgb(g, 0, 0, 1);
    // The path must survive the fill for the stroke to use it. Stroking second puts the inner half
    // of the black line on top of the blue.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_stroke(g);
}

void rectangle(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    // The square is centred on the origin, so only its corner at (0.5, 0.5) falls inside the unit
    // square: under a plain transform two edges show, meeting in the middle of the box.
    jgraphics_rectangle(g, -0.5, -0.5, 1, 1);
    jgraphics_stroke(g);
}

void arc(t_jgraphics *g, double w, double h)
{
    arc_sample(g, w, h, false);
}

void arc_negative(t_jgraphics *g, double w, double h)
{
    arc_sample(g, w, h, true);
}

void curve_rectangle(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    const double x0 = 0.1, y0 = 0.1, x1 = 0.9, y1 = 0.9, r = 0.2;
    jgraphics_move_to(g, x0 + r, y0);
    jgraphics_line_to(g, x1 - r, y0);
    // Both control points sit on the corner itself, which gives a tighter bend than a circular
    // arc. Halfway along, this curve is at (0.875, 0.125), just 0.025 from each edge.
    jgraphics_curve_to(g, x1, y0, x1, y0, x1, y0 + r);
    jgraphics_line_to(g, x1, y1 - r);
    jgraphics_curve_to(g, x1, y1, x1, y1, x1 - r, y1);
    jgraphics_line_to(g, x0 + r, y1);
    jgraphics_curve_to(g, x0, y1, x0, y1, x0, y1 - r);
    jgraphics_line_to(g, x0, y0 + r);
    jgraphics_curve_to(g, x0, y0, x0, y0, x0 + r, y0);
    jgraphics_close_path(g);
    jgraphics_set_source_rgb(g, 0.5, 0.5, 1);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0.5, 0, 0, 0.5);
    jgraphics_stroke(g);
}

void curve_to(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    jgraphics_move_to(g, 0.1, 0.5);
    jgraphics_curve_to(g, 0.4, 0.9, 0.6, 0.1, 0.9, 0.5);
    jgraphics_stroke(g);
    source(g, accent);
    jgraphics_set_line_width(g, 0.03);
    // These two lines are the curve's handles: each joins an end point to the control point next
    // to it, using the same numbers as the curve above.
    jgraphics_move_to(g, 0.1, 0.5);
    jgraphics_line_to(g, 0.4, 0.9);
    jgraphics_move_to(g, 0.6, 0.1);
    jgraphics_line_to(g, 0.9, 0.5);
    jgraphics_stroke(g);
}

void fill_and_stroke2(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    open_shape(g);
    jgraphics_close_path(g);
    // Moving starts a second subpath, a diamond through (0.25, 0.1), (0.45, 0.3), (0.25, 0.5) and
    // (0.05, 0.3), so one fill and one stroke cover both shapes.
    jgraphics_move_to(g, 0.25, 0.1);
    jgraphics_rel_line_to(g, 0.2, 0.2);
    jgraphics_rel_line_to(g, -0.2, 0.2);
    jgraphics_rel_line_to(g, -0.2, -0.2);
    jgraphics_close_path(g);
    fill_blue_stroke_black(g);
}

void fill_and_stroke(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    open_shape(g);
    jgraphics_close_path(g);
    fill_blue_stroke_black(g);
}

void gradient(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    t_jpattern *linear = jgraphics_pattern_create_linear(0, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(linear, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(linear, 1, 0, 0, 0, 1);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_set_source(g, linear);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(linear);
    // The outer circle, centred at (0.4, 0.4) with radius 0.5, encloses the whole disc filled
    // below: the disc's farthest point is about 0.44 from that centre. The inner circle is off
    // centre, which shifts the highlight.
    t_jpattern *radial = jgraphics_pattern_create_radial(0.45, 0.4, 0.1, 0.4, 0.4, 0.5);
    jgraphics_pattern_add_color_stop_rgba(radial, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(radial, 1, 0, 0, 0, 1);
    jgraphics_set_source(g, radial);
    circle(g, 0.5, 0.5, 0.3);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(radial);
}

void image(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    t_jsurface *s = prototype_image();
    if (!s)
        return;
    const double iw = jgraphics_image_surface_get_width(s), ih = jgraphics_image_surface_get_height(s);
    // The transforms act on an image point in reverse order: centre it, shrink the image to one
    // unit, turn it, move it to the middle. For a 200 by 100 image, corner (200, 100) goes to
    // (0.5, 0.5), then (0, 0.707), then (0.5, 1.207), so the corners reach outside the unit
    // square.
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_rotate(g, pi / 4);
    jgraphics_scale(g, 1 / iw, 1 / ih);
    jgraphics_translate(g, -0.5 * iw, -0.5 * ih);
    jgraphics_set_source_surface(g, s, 0, 0);
    jgraphics_paint(g);
    jgraphics_surface_destroy(s);
}

void imagepattern(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    t_jsurface *s = prototype_image();
    if (!s)
        return;
    const double iw = jgraphics_image_surface_get_width(s), ih = jgraphics_image_surface_get_height(s);
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    jgraphics_pattern_set_extend(p, JGRAPHICS_EXTEND_REPEAT);
    t_jmatrix m;
    // The pattern matrix maps user space to image pixels, so a larger scale means smaller tiles.
    // One unit spans five image widths and heights, giving 5 by 5 copies, which depend on the
    // repeat mode set above.
    jgraphics_matrix_init_scale(&m, iw * 5, ih * 5);
    jgraphics_pattern_set_matrix(p, &m);
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_rotate(g, pi / 4);
    // A unit square turned by 45 degrees is 1.414 wide; shrinking it by the same factor makes its
    // corners just touch the box edges.
    jgraphics_scale(g, 1 / std::sqrt(2), 1 / std::sqrt(2));
    jgraphics_translate(g, -0.5, -0.5);
    jgraphics_set_source(g, p);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(p);
    jgraphics_surface_destroy(s);
}

void path(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    open_shape(g);
    jgraphics_stroke(g);
}

void set_line_cap(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    const double xs[] = {0.25, 0.5, 0.75};
    jgraphics_set_line_width(g, 0.12);
    for (int i = 0; i < 3; ++i) {
        // The loop counter is used directly as the cap value, so this relies on 0, 1 and 2 being
        // valid caps. Each line needs its own stroke, since a stroke has a single cap style.
        jgraphics_set_line_cap(g, static_cast<t_jgraphics_line_cap>(i));
        jgraphics_move_to(g, xs[i], 0.2);
        jgraphics_line_to(g, xs[i], 0.8);
        jgraphics_stroke(g);
    }
    // The thin red lines run between the same end points as the thick ones, showing how far each
    // cap reaches past the true end of its line.
    jgraphics_set_line_width(g, 0.01);
    jgraphics_set_source_rgb(g, 1, 0.2, 0.2);
    for (double x : xs) {
        jgraphics_move_to(g, x, 0.2);
        jgraphics_line_to(g, x, 0.8);
    }
    jgraphics_stroke(g);
}

void set_line_join(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    jgraphics_set_line_width(g, 0.16);
    const struct {
        double y;
        t_jgraphics_line_join join;
    } rows[] = {{0.33, JGRAPHICS_LINE_JOIN_MITER}, {0.63, JGRAPHICS_LINE_JOIN_BEVEL}, {0.93, JGRAPHICS_LINE_JOIN_ROUND}};
    for (const auto &r : rows) {
        jgraphics_move_to(g, 0.3, r.y);
        jgraphics_rel_line_to(g, 0.2, -0.2);
        jgraphics_rel_line_to(g, 0.2, 0.2);
        // The join counts when the path is stroked, not while it is built, so setting it here is
        // early enough. Each row is stroked before the next one changes it.
        jgraphics_set_line_join(g, r.join);
        jgraphics_stroke(g);
    }
}

void dash(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    // On and off lengths alternate in unit coordinates: 0.2 drawn, 0.05 gap, 0.05 drawn, 0.05 gap,
    // repeating every 0.35 from the start of the path.
    double dashes[] = {0.2, 0.05, 0.05, 0.05};
    jgraphics_set_dash(g, dashes, 4, 0);
    open_shape(g);
    jgraphics_stroke(g);
}

void long_lines(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    const struct {
        double x, reach;
        t_jrgba colour;
    } lines[] = {{0.1, 50, {1, 0, 0, 1}}, {0.2, 60, {1, 1, 0, 1}}, {0.3, 70, {0, 1, 0, 1}}, {0.4, 80, {0, 0, 1, 1}}};
    for (const auto &l : lines) {
        // The ends lie far outside the box: with a height of 100, a reach of 50 runs from -5000 to
        // 5000. Each line is stroked alone because its colour differs.
        jgraphics_move_to(g, l.x, -l.reach);
        jgraphics_line_to(g, l.x, l.reach);
        source(g, l.colour);
        jgraphics_stroke(g);
    }
}

void multi_segment_caps(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    for (double y : {0.3, 0.5, 0.7}) {
        jgraphics_move_to(g, 0.2, y);
        jgraphics_line_to(g, 0.8, y);
    }
    // Width and cap may follow the path because the stroke reads them. The three lines are
    // separate subpaths of one stroke, and each should still get round caps at both ends.
    jgraphics_set_line_width(g, 0.12);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_stroke(g);
}

void self_intersect(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    jgraphics_move_to(g, 0.3, 0.3);
    // The path turns straight back on itself at (0.7, 0.3), then leaves downwards from the middle
    // of the line it has already drawn, so one stroke meets both a reversal and an overlap.
    jgraphics_line_to(g, 0.7, 0.3);
    jgraphics_line_to(g, 0.5, 0.3);
    jgraphics_line_to(g, 0.5, 0.7);
    jgraphics_set_line_width(g, 0.22);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    jgraphics_set_line_join(g, JGRAPHICS_LINE_JOIN_ROUND);
    jgraphics_stroke(g);
}

void clock(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    jgraphics_set_source_rgb(g, 1, 1, 1);
    jgraphics_paint(g);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_set_line_width(g, 0.1);
    jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_ROUND);
    circle(g, 0.5, 0.5, 0.4);
    jgraphics_stroke(g);
    jgraphics_set_source_rgba(g, 1, 1, 1, 0.6);
    circle(g, 0.5, 0.5, 0.05);
    jgraphics_fill(g);
    jgraphics_set_source_rgba(g, 0, 0, 1, 0.6);
    // The sign of the angle picks the length: the negative angle gives the 0.3 hand, ending near
    // (0.65, 0.24), and the positive one the 0.2 hand, near (0.66, 0.62). Both go into one path,
    // so the translucent blue is laid down in a single stroke.
    for (const double a : {-pi / 3, pi / 5}) {
        const double r = a < 0 ? 0.3 : 0.2;
        jgraphics_move_to(g, 0.5, 0.5);
        jgraphics_rel_line_to(g, r * std::cos(a), r * std::sin(a));
    }
    jgraphics_stroke(g);
}

void green_square(t_jgraphics *g)
{
    // Shared by the group and offscreen drawings, which blend the same square over red at half
    // strength by different means, so their results can be compared.
    jgraphics_rectangle(g, 0.2, 0.2, 0.6, 0.6);
    jgraphics_set_source_rgb(g, 0, 1, 0);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgb(g, 0, 0, 1);
    jgraphics_stroke(g);
}

void group(t_jgraphics *g, double w, double h)
{
    unit(g, w, h);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_paint(g);
    // The fill and the stroke are composed in the group first and blended as one picture. Halving
    // each of them separately would let the green show through the inner half of the blue line.
    jgraphics_push_group(g);
    green_square(g);
    jgraphics_pop_group_to_source(g);
    jgraphics_paint_with_alpha(g, 0.5);
}

void offscreen(t_jgraphics *g, double w, double h)
{
    // The cast drops the fraction, and the minimum of 1 keeps the surface from having no pixels:
    // 99.7 gives 99, while 0.6 gives 1 instead of 0.
    const int sw = std::max(1, static_cast<int>(w)), sh = std::max(1, static_cast<int>(h));
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, sw, sh);
    t_jgraphics *off = jgraphics_create(s);
    unit(off, w, h);
    green_square(off);
    // The offscreen context is finished before its surface is used as a source; the surface itself
    // must live until the final paint.
    jgraphics_destroy(off);
    unit(g, w, h);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_paint(g);
    // The surface is in device pixels: the context's matrix maps user space there.
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    t_jmatrix m;
    jgraphics_get_matrix(g, &m);
    jgraphics_pattern_set_matrix(p, &m);
    jgraphics_set_source(g, p);
    jgraphics_paint_with_alpha(g, 0.5);
    jgraphics_pattern_destroy(p);
    jgraphics_surface_destroy(s);
}

void doughnut(t_jgraphics *g, double w, double h)
{
    // Under the even-odd rule an area covered twice stays empty. With a 150 by 150 box the squares
    // overlap from 50 to 100 both ways and leave a hole there; from 200 on in either direction
    // they no longer overlap.
    jgraphics_set_fill_rule(g, JGRAPHICS_FILL_RULE_EVEN_ODD);
    jgraphics_rectangle(g, 0, 0, 100, 100);
    jgraphics_rectangle(g, w - 100, h - 100, 100, 100);
    jgraphics_set_source_rgb(g, 0.2, 0.8, 0);
    jgraphics_fill(g);
}

void fill_path_with_surface(t_jgraphics *g, double w, double h)
{
    const int sw = std::max(1, static_cast<int>(w)), sh = std::max(1, static_cast<int>(h));
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, sw, sh);
    t_jgraphics *off = jgraphics_create(s);
    const double line = 5, spacing = 2.5 * line;
    jgraphics_set_source_rgb(off, 0, 0, 0);
    jgraphics_set_line_width(off, line);
    // Each line moves right by the full height on its way down, so starting at -h is what covers
    // the lower left. Starts are 12.5 apart, about 8.8 measured across the lines, leaving gaps of
    // about 3.8 between strokes 5 wide.
    for (double d = -h; d < w; d += spacing) {
        jgraphics_move_to(off, d, 0);
        jgraphics_line_to(off, d + h, h);
    }
    jgraphics_stroke(off);
    jgraphics_destroy(off);
    t_jpattern *p = jgraphics_pattern_create_for_surface(s);
    jgraphics_set_source(g, p);
    // The inset of 1 is half the outline's width of 2, so the outline ends exactly on the box edge
    // instead of being cut in half.
    jgraphics_rectangle_rounded(g, 1, 1, w - 2, h - 2, 20, 20);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_set_line_width(g, 2);
    jgraphics_stroke(g);
    jgraphics_pattern_destroy(p);
    jgraphics_surface_destroy(s);
}

void antialiased_lines(t_jgraphics *g, double w, double h)
{
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_set_line_width(g, 1);
    const double m = w / 2;
    // With w at 200 and no extra scaling, the first line covers x from 100 to 101, a whole pixel
    // column, while the second covers 109.5 to 110.5 and is shared between two columns. The
    // slanted pair shows the same width off the grid.
    const double lines[][4] = {{m + 0.5, 0, m + 0.5, h},
                               {m + 10, 0, m + 10, h},
                               {m + 10, 0, m + 100, h},
                               {m - 10.5, 0, m - 100.5, h}};
    for (const auto &l : lines) {
        jgraphics_move_to(g, l[0], l[1]);
        jgraphics_line_to(g, l[2], l[3]);
    }
    jgraphics_stroke(g);
}

void image_surface_draw(t_jgraphics *g, double w, double h)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256);
    const t_jrgba blue{0.1, 0.1, 1, 1};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            jgraphics_image_surface_set_pixel(s, x, y, blue);
    // The first rectangle is the part of the surface to read and the second the place to draw it.
    // Width and height stretch independently, so the square image takes the shape of the box.
    jgraphics_image_surface_draw(g, s, {0, 0, 256, 256}, {0, 0, w, h});
    jgraphics_surface_destroy(s);
}

const char *running_text()
{
    t_jgraphics_tester *x = zov_tester::running();
    // Falls back to an empty string, so the layout is never handed null. The result is the
    // symbol's own name, which the caller must not free.
    return x && x->text ? x->text->s_name : "";
}

void textlayout(t_jgraphics *g, double w, double h)
{
    // Column by column, top to bottom.
    const long justifications[] = {
        JGRAPHICS_TEXT_JUSTIFICATION_TOPLEFT,
        JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDLEFT,
        JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM | JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
        JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDTOP,
        JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
        JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDBOTTOM,
        JGRAPHICS_TEXT_JUSTIFICATION_TOP | JGRAPHICS_TEXT_JUSTIFICATION_RIGHT,
        JGRAPHICS_TEXT_JUSTIFICATION_CENTEREDRIGHT,
        JGRAPHICS_TEXT_JUSTIFICATION_BOTTOM | JGRAPHICS_TEXT_JUSTIFICATION_RIGHT,
    };
    const double cw = w / 3, ch = h / 3;
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 16);
    t_jtextlayout *layout = jtextlayout_create();
    const t_jrgba black{0, 0, 0, 1};
    jgraphics_set_source_rgb(g, 0, 0, 0);
    jgraphics_set_line_width(g, 1);
    for (int i = 0; i < 9; ++i) {
        // Columns come from the quotient and rows from the remainder, which must match the order
        // of the justification table: entry 5 lands in column 1, row 2, the bottom middle cell.
        const double x = (i / 3) * cw, y = (i % 3) * ch;
        jgraphics_rectangle(g, x, y, cw, ch);
        jgraphics_stroke(g);
        jtextlayout_set(layout, running_text(), font, x, y, cw, ch,
                        static_cast<t_jgraphics_text_justification>(justifications[i]),
                        static_cast<t_jgraphics_textlayout_flags>(0));
        jtextlayout_settextcolor(layout, &black);
        jtextlayout_draw(layout, g);
    }
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

// Kept for the whole process, as the first paint sized it.
struct scroll_state {
    t_jsurface *surface = nullptr;
    int row = 0;
};
// There is one state for the whole process, so tester boxes showing this drawing share the surface
// and the row, and a paint of one advances the picture of the others.
scroll_state s_scroll;

// Registered at the first paint, so that it runs before the toolkit's
// own exit checks count the surface as leaked.
void free_scroll_surface()
{
    // Clearing the pointer after the release makes a second call do nothing.
    if (s_scroll.surface)
        jgraphics_surface_destroy(s_scroll.surface);
    s_scroll.surface = nullptr;
}

void scroll(t_jgraphics *g, double w, double h)
{
    if (!s_scroll.surface) {
        const int sw = std::max(1, static_cast<int>(w)), sh = std::max(1, static_cast<int>(h));
        s_scroll.surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, sw, sh);
        t_jgraphics *fill = jgraphics_create(s_scroll.surface);
        jgraphics_set_source_rgb(fill, 0.7, 0.7, 0.7);
        jgraphics_paint(fill);
        jgraphics_destroy(fill);
        std::atexit(free_scroll_surface);
    }
    t_jsurface *s = s_scroll.surface;
    const int sw = jgraphics_image_surface_get_width(s), sh = jgraphics_image_surface_get_height(s);
    // The picture moves one column to the right, and column 0 is then rewritten in light grey with
    // a single dark pixel. After three paints of a surface at least three high, the dark pixels
    // are at (2, 0), (1, 1) and (0, 2): a slanted line that grows with each paint.
    jgraphics_image_surface_scroll(s, 0, 0, sw, sh, 1, 0, nullptr);
    const t_jrgba light{0.9, 0.9, 0.9, 1}, dark{0.3, 0.3, 0.3, 1};
    for (int y = 0; y < sh; ++y)
        jgraphics_image_surface_set_pixel(s, 0, y, light);
    jgraphics_image_surface_set_pixel(s, 0, s_scroll.row, dark);
    // The row wraps at the surface height, running 0, 1, 2, 0 for a height of 3. The minimum size
    // applied when the surface was created keeps the divisor above zero.
    s_scroll.row = (s_scroll.row + 1) % sh;
    // The surface keeps its first size, so after the box is resized the picture is stretched to
    // fit.
    jgraphics_image_surface_draw(g, s, {0, 0, static_cast<double>(sw), static_cast<double>(sh)}, {0, 0, w, h});
}

void showtext(t_jgraphics *g, double, double)
{
    jgraphics_select_font_face(g, "Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD);
    jgraphics_set_font_size(g, 8);
    jgraphics_set_source_rgb(g, 0.7, 0.7, 0.7);
    // Position and font size are fixed numbers, so this drawing ignores the box size it is given.
    jgraphics_move_to(g, 5, 13);
    jgraphics_show_text(g, "f");
}

void strokeroundedrect(t_jgraphics *g, double w, double h)
{
    jgraphics_rectangle_rounded(g, 50, 50, w - 100, h - 100, 10, 10);
    jgraphics_set_source_rgb(g, 0, 0, 0);
    // The line is as wide as the inset, and half of it falls on each side of the path: it covers
    // 25 to 75 in from each edge and leaves the outer 25 bare.
    jgraphics_set_line_width(g, 50);
    jgraphics_stroke(g);
}

void textlayouttransformed(t_jgraphics *g, double w, double h)
{
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 16);
    t_jtextlayout *layout = jtextlayout_create();
    const t_jrgba black{0, 0, 0, 1};
    jtextlayout_set(layout, "herding cats", font, 0, 0, w, h / 2, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                    static_cast<t_jgraphics_textlayout_flags>(0));
    jtextlayout_settextcolor(layout, &black);
    jtextlayout_draw(layout, g);
    // The layout keeps its own rectangle, the upper half of the box. Moving the context instead of
    // setting the layout again makes the second draw land in the lower half, so the two texts
    // should look alike.
    jgraphics_translate(g, 0, h / 2);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    jfont_destroy(font);
}

void ellipsevsoval(t_jgraphics *g, double w, double h)
{
    jgraphics_scale(g, 0.5, 0.5);
    jgraphics_oval(g, 0, 0, w, h);
    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_stroke(g);
    // Uses the same rectangle as the oval and is drawn over it, so red remains visible only where
    // the two outlines differ.
    jgraphics_ellipse(g, 0, 0, w, h);
    jgraphics_set_source_rgb(g, 0, 1, 0);
    jgraphics_stroke(g);
}

void gradientmath(t_jgraphics *g, double w, double h)
{
    // The gradient runs over the real height instead of a scaled unit square. The grey level falls
    // linearly from white to black, so at a quarter of the height it is 0.75.
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, h);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
    jgraphics_set_source(g, p);
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(p);
}

void edges(t_jgraphics *g, double w, double h)
{
    jgraphics_set_source_rgb(g, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        // The four quarters are filled one by one, so their shared edges are drawn twice. With a
        // width of 101 the seam is at 50.5, inside a pixel that each side covers only by half,
        // where the background may show through.
        jgraphics_rectangle(g, (i % 2) * w / 2, (i / 2) * h / 2, w / 2, h / 2);
        jgraphics_fill(g);
    }
}

// The position in this table is the drawing's number, from rectangle at 0 to edges at 31, so
// inserting or reordering entries renumbers those after them. A missing entry would still compile
// and leave a null at the end.
const zov_tester::drawing s_drawings[zov_tester::drawing_count] = {
    rectangle,        arc,          arc_negative,       curve_rectangle,   curve_to,
    fill_and_stroke2, fill_and_stroke, gradient,        image,             imagepattern,
    path,             set_line_cap, set_line_join,      dash,              long_lines,
    multi_segment_caps, self_intersect, clock,          group,             offscreen,
    doughnut,         fill_path_with_surface, antialiased_lines, image_surface_draw, textlayout,
    scroll,           showtext,     strokeroundedrect,  textlayouttransformed, ellipsevsoval,
    gradientmath,     edges,
};

} // namespace

namespace zov_tester {

drawing drawing_at(long index)
{
    // An index outside 0 to 31, such as -1 or 32, gives null, so callers must test the result
    // before calling it.
    return index >= 0 && index < drawing_count ? s_drawings[index] : nullptr;
}

void draw_image(t_jgraphics *g, double w, double h)
{
    t_jgraphics_tester *x = running();
    if (!x || !x->image)
        return;
    jgraphics_scale(g, w, h);
    const double iw = jgraphics_image_surface_get_width(x->image), ih = jgraphics_image_surface_get_height(x->image);
    // The target is the whole unit square, so the image fills the box and its proportions are not
    // kept.
    jgraphics_image_surface_draw(g, x->image, {0, 0, iw, ih}, {0, 0, 1, 1});
}

void draw_svg(t_jgraphics *g, double w, double h)
{
    t_jgraphics_tester *x = running();
    if (!x || !x->svg)
        return;
    double sw = 0, sh = 0;
    jsvg_get_size(x->svg, &sw, &sh);
    // The zero start values and this test keep the division by the height below from running on an
    // empty or unset size.
    if (sw <= 0 || sh <= 0)
        return;
    // The scale fits the SVG to the box height, and copies repeat to the right with a gap of 5. A
    // 50 by 50 SVG in a 300 by 100 box gives a scale of 2, a step of 105 and 3 copies, at 0, 105
    // and 210.
    const double k = h / sh, step = sw * k + 5;
    const long copies = h + 5 > 0 ? static_cast<long>(w / (h + 5)) + 1 : 1;
    for (long i = 0; i < copies; ++i) {
        // Saving and restoring around each copy lets its offset count from the same origin;
        // otherwise the moves and scales would pile up. Moving before scaling keeps the step in
        // box units.
        jgraphics_save(g);
        jgraphics_translate(g, static_cast<double>(i) * step, 0);
        jgraphics_scale(g, k, k);
        jsvg_render(x->svg, g);
        jgraphics_restore(g);
    }
}

}
