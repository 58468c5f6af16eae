// Fill, stroke and paint through the source, and the fast flat-colour calls.
#include "graphics/draw/draw_records.h"

#include <cmath>

namespace {

// Draws the current path, or the whole clip for a paint call, with the source that apply_source
// sets up; the fast calls use the state's flat colour and leave the path alone. The path already
// holds device points, so drawing adds just the base transform, but line widths and dashes are
// still in user units and have to be scaled here. A context without graphics draws nothing, yet
// fill and stroke still clear the path unless the caller preserves it.
void set_winding(t_jgraphics *g)
{
    g->path.setUsingNonZeroWinding(g->state->fill_rule == JGRAPHICS_FILL_RULE_WINDING);
}

void fill(t_jgraphics *g, float opacity, bool preserve)
{
    juce::Graphics *gr = g->state->graphics();
    // The rule is stored in the path itself, even with nothing to draw on, so a preserved path
    // carries it on.
    set_winding(g);
    if (gr) {
        zov_draw::apply_source(g, opacity);
        gr->fillPath(g->path, g->state->base);
    }
    if (!preserve)
        g->path.clear();
}

// How much a transform grows a stroke: its linear part on (√½, √½).
float stroke_scale(const juce::AffineTransform &t)
{
    if (t.isIdentity())
        return 1.0f;
    // The unit diagonal weighs both axes: a uniform scale of 2 gives 2, a rotation gives 1, and
    // scaling by (3, 1) gives √(4.5 + 0.5), about 2.24.
    const float r = std::sqrt(0.5f);
    float x = t.mat00 * r + t.mat01 * r;
    float y = t.mat10 * r + t.mat11 * r;
    return std::sqrt(x * x + y * y);
}

void stroke(t_jgraphics *g, float opacity, bool preserve)
{
    jgraphics_state *st = g->state;
    juce::Graphics *gr = st->graphics();
    if (gr) {
        if (st->dashes.empty()) {
            // JUCE strokes the path after applying the transform given to strokePath, so the width
            // must carry the base's scale too: width 1 under a U scale of 2 and a B scale of 1.5
            // is stroked at 3.
            float s = stroke_scale(st->user.followedBy(st->base));
            set_winding(g);
            zov_draw::apply_source(g, opacity);
            gr->strokePath(g->path, zov_draw::stroke_type(st->line_width * s, st->line_join, st->line_cap),
                           st->base);
        } else {
            // Dashes are laid out in device space, so U alone scales them.
            float s = stroke_scale(st->user);
            // A copy is scaled, as the state keeps its dashes in user units for the next stroke.
            std::vector<float> lengths(st->dashes);
            for (float &l : lengths)
                l *= s;
            juce::Path dashed;
            zov_draw::stroke_type(st->line_width * s, st->line_join, st->line_cap)
                .createDashedStroke(dashed, g->path, lengths.data(), static_cast<int>(lengths.size()), {}, 1.0f);
            zov_draw::apply_source(g, opacity);
            gr->fillPath(dashed, st->base);
        }
    }
    if (!preserve)
        g->path.clear();
}

float alpha_of(double a)
{
    return static_cast<float>(a);
}

// The two points through U and B, for the fast calls.
juce::Rectangle<float> fast_span(jgraphics_state *st, double x1, double y1, double x2, double y2, float *thickness,
                                 double linewidth)
{
    juce::AffineTransform t = st->user.followedBy(st->base);
    zov_draw::map_point(t, &x1, &y1);
    zov_draw::map_point(t, &x2, &y2);
    *thickness = static_cast<float>(linewidth) * (t.mat00 + t.mat01);
    // Width and height may be negative: a line from x 10 to x 6 has width -4, and getRight() gives
    // the 6 back.
    return {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2 - x1), static_cast<float>(y2 - y1)};
}

}

extern "C" {

void jgraphics_fill(t_jgraphics *g)
{
    fill(g, 1.0f, false);
}

void jgraphics_fill_preserve(t_jgraphics *g)
{
    fill(g, 1.0f, true);
}

void jgraphics_fill_with_alpha(t_jgraphics *g, double alpha)
{
    fill(g, alpha_of(alpha), false);
}

void jgraphics_fill_preserve_with_alpha(t_jgraphics *g, double alpha)
{
    fill(g, alpha_of(alpha), true);
}

void jgraphics_paint(t_jgraphics *g)
{
    jgraphics_paint_with_alpha(g, 1.0);
}

void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha)
{
    juce::Graphics *gr = g->state->graphics();
    if (!gr)
        return;
    zov_draw::apply_source(g, alpha_of(alpha));
    // fillAll covers the clip region, so the current path neither limits it nor is used up.
    gr->fillAll();
}

void jgraphics_stroke(t_jgraphics *g)
{
    stroke(g, 1.0f, false);
}

void jgraphics_stroke_preserve(t_jgraphics *g)
{
    stroke(g, 1.0f, true);
}

void jgraphics_stroke_with_alpha(t_jgraphics *g, double alpha)
{
    stroke(g, alpha_of(alpha), false);
}

void jgraphics_stroke_preserve_with_alpha(t_jgraphics *g, double alpha)
{
    stroke(g, alpha_of(alpha), true);
}

void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Graphics *gr = g->state->graphics();
    if (!gr || !(width > 0) || !(height > 0))
        return;
    float unused;
    gr->setColour(g->state->colour);
    gr->fillRect(fast_span(g->state, x, y, x + width, y + height, &unused, 0));
}

void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                   double linewidth)
{
    juce::Graphics *gr = g->state->graphics();
    if (!gr)
        return;
    float thickness;
    auto r = fast_span(g->state, x, y, x + width, y + height, &thickness, linewidth);
    gr->setColour(g->state->colour);
    gr->drawRect(r, thickness);
}

void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth)
{
    juce::Graphics *gr = g->state->graphics();
    if (!gr)
        return;
    float thickness;
    auto r = fast_span(g->state, x1, y1, x2, y2, &thickness, linewidth);
    gr->setColour(g->state->colour);
    gr->drawLine(r.getX(), r.getY(), r.getRight(), r.getBottom(), thickness);
}

void jgraphics_diagonal_line_fill(t_jgraphics *g, double linewidth, double, double y, double width, double height)
{
    // Any size of 0 would never end the lines or divide by zero.
    if (!(linewidth > 0) || !(width > 0) || !(height > 0))
        return;
    jgraphics_save(g);
    jgraphics_scale(g, width, width);
    // From here one unit is the width, so the line width and the step are divided by it to come
    // out at their own size again.
    jgraphics_set_line_width(g, linewidth / width);
    // With width 100, height 50 and line width 2, m is 4, k is 0.5 and the step is 0.05: about 80
    // lines, each running left and down by 0.5, which is the full height.
    double m = std::max(2 * width / height, 2 * height / width);
    double k = height / width;
    double step = 2.5 * linewidth / width;
    for (double s = 0; m > s; s += step) {
        jgraphics_move_to(g, s, y);
        jgraphics_rel_line_to(g, -k, k);
        jgraphics_stroke(g);
    }
    jgraphics_restore(g);
}

void jgraphics_set_line_width(t_jgraphics *g, double width)
{
    g->state->line_width = width;
}

double jgraphics_get_line_width(t_jgraphics *g)
{
    return g->state->line_width;
}

void jgraphics_set_line_cap(t_jgraphics *g, t_jgraphics_line_cap cap)
{
    g->state->line_cap = cap;
}

t_jgraphics_line_cap jgraphics_get_line_cap(t_jgraphics *g)
{
    return static_cast<t_jgraphics_line_cap>(g->state->line_cap);
}

void jgraphics_set_line_join(t_jgraphics *g, t_jgraphics_line_join join)
{
    g->state->line_join = join;
}

t_jgraphics_line_join jgraphics_get_line_join(t_jgraphics *g)
{
    return static_cast<t_jgraphics_line_join>(g->state->line_join);
}

void jgraphics_set_fill_rule(t_jgraphics *g, t_jgraphics_fill_rule rule)
{
    g->state->fill_rule = rule;
}

t_jgraphics_fill_rule jgraphics_get_fill_rule(t_jgraphics *g)
{
    return static_cast<t_jgraphics_fill_rule>(g->state->fill_rule);
}

void jgraphics_set_dash(t_jgraphics *g, double *dashes, int numdashes, double offset)
{
    jgraphics_state *st = g->state;
    st->dashes.clear();
    // Without lengths the list stays empty, which stroke takes as a solid line.
    if (numdashes > 0 && dashes)
        st->dashes.assign(dashes, dashes + numdashes);
    st->dash_offset = offset;
}

int jgraphics_round(double d)
{
    // In the default rounding mode nearbyint sends halves to the even number; the nudge sends them
    // up instead, so 2.5 gives 3 and -2.5 gives -2. The result must fit an int.
    return static_cast<int>(std::nearbyint(d + 1.5e-8));
}

}
