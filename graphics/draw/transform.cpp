// The user transform of a context and the interface's point mapping.
#include "graphics/draw/draw_records.h"

namespace zov_draw {

// JUCE takes the matrix row by row: x' = xx * x + xy * y + x0, then the same for y'.
juce::AffineTransform transform_from_matrix(const t_jmatrix &m)
{
    return {static_cast<float>(m.xx), static_cast<float>(m.xy), static_cast<float>(m.x0),
            static_cast<float>(m.yx), static_cast<float>(m.yy), static_cast<float>(m.y0)};
}

// t_jmatrix lists its values column by column, so the order differs from the one JUCE's
// constructor takes.
void matrix_from_transform(const juce::AffineTransform &t, t_jmatrix *m)
{
    *m = {t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12};
}

void map_point(const juce::AffineTransform &t, double *x, double *y)
{
    // Both inputs are read before either output is written, since the new y needs the old x. The
    // arithmetic is in float, so large coordinates lose digits.
    float fx = static_cast<float>(*x);
    float fy = static_cast<float>(*y);
    float nx = t.mat00 * fx + t.mat01 * fy + t.mat02;
    float ny = t.mat10 * fx + t.mat11 * fy + t.mat12;
    *x = nx;
    *y = ny;
}

}

namespace {

// U := step applied before U; the inverse follows with the step's inverse.
void prepend(jgraphics_state *st, const juce::AffineTransform &step, const juce::AffineTransform &undo)
{
    st->user = step.followedBy(st->user);
    // The undo goes last because the step came first. After translate(10, 0) and scale(2, 2), x =
    // 1 maps to 2 and then 12; the inverse takes 12 to 2 and then 1.
    st->inverse = st->inverse.followedBy(undo);
}

}

extern "C" {

void jgraphics_translate(t_jgraphics *g, double tx, double ty)
{
    float x = static_cast<float>(tx);
    float y = static_cast<float>(ty);
    prepend(g->state, juce::AffineTransform::translation(x, y), juce::AffineTransform::translation(-x, -y));
}

// Both factors must be non-zero, as the inverse divides by them.
void jgraphics_scale(t_jgraphics *g, double sx, double sy)
{
    float x = static_cast<float>(sx);
    float y = static_cast<float>(sy);
    prepend(g->state, juce::AffineTransform::scale(x, y), juce::AffineTransform::scale(1.0f / x, 1.0f / y));
}

void jgraphics_rotate(t_jgraphics *g, double angle)
{
    float a = static_cast<float>(angle);
    prepend(g->state, juce::AffineTransform::rotation(a), juce::AffineTransform::rotation(-a));
}

void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix)
{
    jgraphics_state *st = g->state;
    st->user = zov_draw::transform_from_matrix(*matrix).followedBy(st->user);
    // A free matrix comes with no ready undo step, so the whole inverse is worked out again. JUCE
    // returns a singular matrix unchanged.
    st->inverse = st->user.inverted();
}

void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix)
{
    jgraphics_state *st = g->state;
    st->user = zov_draw::transform_from_matrix(*matrix);
    st->inverse = st->user.inverted();
}

void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix)
{
    zov_draw::matrix_from_transform(g->state->user, matrix);
}

void jgraphics_identity_matrix(t_jgraphics *g)
{
    // Both are reset together, as user and inverse must stay a pair.
    g->state->user = {};
    g->state->inverse = {};
}

void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y)
{
    // The base transform is not included, so the result is in the same units as the points stored
    // in the path.
    zov_draw::map_point(g->state->user, x, y);
}

void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y)
{
    zov_draw::map_point(g->state->inverse, x, y);
}

}
