// The interface's affine matrix; combining, inverting and applying go
// through JUCE's single-precision transform.
#include "graphics/draw/draw_records.h"

#include <cmath>

using zov_draw::matrix_from_transform;
using zov_draw::transform_from_matrix;

namespace {

// The initialisers store the given doubles as they are; the other calls turn the matrix into a
// JUCE float transform, work on that and write the result back. Translate, scale and rotate share
// one helper that applies the new step after what the matrix already does, so scaling by 2 a
// matrix that moves by (10, 0) leaves a move of (20, 0).
void then(t_jmatrix *x, const juce::AffineTransform &step)
{
    matrix_from_transform(transform_from_matrix(*x).followedBy(step), x);
}

}

extern "C" {

void jgraphics_matrix_init(t_jmatrix *x, double xx, double yx, double xy, double yy, double x0, double y0)
{
    *x = {xx, yx, xy, yy, x0, y0};
}

void jgraphics_matrix_init_identity(t_jmatrix *x)
{
    *x = {1, 0, 0, 1, 0, 0};
}

void jgraphics_matrix_init_translate(t_jmatrix *x, double tx, double ty)
{
    *x = {1, 0, 0, 1, tx, ty};
}

void jgraphics_matrix_init_scale(t_jmatrix *x, double sx, double sy)
{
    *x = {sx, 0, 0, sy, 0, 0};
}

void jgraphics_matrix_init_rotate(t_jmatrix *x, double radians)
{
    double c = std::cos(radians);
    double s = std::sin(radians);
    *x = {c, s, -s, c, 0, 0};
}

void jgraphics_matrix_translate(t_jmatrix *x, double tx, double ty)
{
    then(x, juce::AffineTransform::translation(static_cast<float>(tx), static_cast<float>(ty)));
}

void jgraphics_matrix_scale(t_jmatrix *x, double sx, double sy)
{
    then(x, juce::AffineTransform::scale(static_cast<float>(sx), static_cast<float>(sy)));
}

void jgraphics_matrix_rotate(t_jmatrix *x, double radians)
{
    then(x, juce::AffineTransform::rotation(static_cast<float>(radians)));
}

void jgraphics_matrix_invert(t_jmatrix *x)
{
    // JUCE returns a transform whose determinant is 0 unchanged, so a matrix such as scale (0, 1)
    // keeps its values.
    matrix_from_transform(transform_from_matrix(*x).inverted(), x);
}

void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b)
{
    // A point meets a first and b second. Both are converted before the write, so result may be a
    // or b itself.
    matrix_from_transform(transform_from_matrix(*a).followedBy(transform_from_matrix(*b)), result);
}

void jgraphics_matrix_transform_point(const t_jmatrix *matrix, double *x, double *y)
{
    float fx = static_cast<float>(*x);
    float fy = static_cast<float>(*y);
    transform_from_matrix(*matrix).transformPoint(fx, fy);
    *x = fx;
    *y = fy;
}

}
