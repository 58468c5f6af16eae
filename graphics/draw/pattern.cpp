// Patterns: solid colours, surfaces and gradients, as JUCE fills.
#include "graphics/draw/draw_records.h"

// Turns reference-counted patterns into the fills that JUCE paints with. A C call creates a
// pattern, further calls add colour stops or change its matrix, and fill_for joins that matrix
// with the transform to pixels when a source is applied. Solid and image patterns keep their first
// fill in kept and hand it out again, while gradients build a new one at each call. Image patterns
// also hold a reference to their surface. The shared stipple is made on first demand and released
// by jgraphics_cleanup.
juce::FillType jpattern_solid::fill_for(const juce::AffineTransform &, float opacity)
{
    // The first use fixes the fill, its opacity included.
    if (!kept) {
        juce::Colour c = zov_draw::colour_from_rgba(red, green, blue, alpha);
        kept.emplace(c);
        // setOpacity replaces the alpha, so the colour's own alpha is multiplied in: 0.5 at
        // opacity 0.5 gives 0.25.
        if (opacity < 1.0f)
            kept->setOpacity(c.getFloatAlpha() * opacity);
    }
    return *kept;
}

// Takes a counted reference to the surface and a second handle to its pixels. s must not be null,
// which jgraphics_pattern_create_for_surface checks first.
jpattern_image::jpattern_image(t_jsurface *s) : surface(jgraphics_surface_reference(s)), image(s->image) {}

jpattern_image::~jpattern_image()
{
    jgraphics_surface_destroy(surface);
}

juce::FillType jpattern_image::fill_for(const juce::AffineTransform &to_pixels, float opacity)
{
    if (!kept) {
        auto shift = juce::AffineTransform::translation(static_cast<float>(offset_x), static_cast<float>(offset_y));
        // The matrix maps user space to pattern space, so its inverse places the image. A matrix
        // that shifts by (-10, -20) puts the image's corner at (10, 20) before to_pixels and the
        // offset apply.
        kept.emplace(image, matrix.inverted().followedBy(to_pixels.followedBy(shift)));
    }
    // Each use with an opacity below 1 compounds it.
    if (opacity < 1.0f)
        kept->setOpacity(kept->getOpacity() * opacity);
    return *kept;
}

jpattern_gradient::jpattern_gradient(float x0, float y0, float x1, float y1, bool radial)
{
    gradient.point1 = {x0, y0};
    gradient.point2 = {x1, y1};
    gradient.isRadial = radial;
    extend = JGRAPHICS_EXTEND_PAD;
}

juce::FillType jpattern_gradient::fill_for(const juce::AffineTransform &to_pixels, float opacity)
{
    // A fresh fill starts at full opacity and picks up the present stops and matrix, so repeated
    // uses don't compound the opacity.
    juce::FillType fill(gradient);
    fill.transform = matrix.inverted().followedBy(to_pixels);
    if (opacity < 1.0f)
        fill.setOpacity(fill.getOpacity() * opacity);
    return fill;
}

namespace {

jpattern_gradient *as_gradient(t_jpattern *p)
{
    return p ? dynamic_cast<jpattern_gradient *>(p) : nullptr;
}

// The new step goes after the existing ones: a translation by 10 and then a scale by 2 takes 0 to
// 20, while the other order gives 10.
void append(t_jpattern *p, const juce::AffineTransform &t)
{
    if (p)
        p->matrix = p->matrix.followedBy(t);
}

// The shared stipple and its surface, kept until the quit task.
t_jsurface *stipple_surface = nullptr;
t_jpattern *stipple = nullptr;

}

extern "C" {

t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha)
{
    return new jpattern_solid(red, green, blue, alpha);
}

t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *surface)
{
    return surface ? new jpattern_image(surface) : nullptr;
}

t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1)
{
    return new jpattern_gradient(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                 static_cast<float>(y1), false);
}

t_jpattern *jgraphics_pattern_create_radial(double x0, double y0, double radius0, double x1, double y1,
                                            double radius1)
{
    auto *p = new jpattern_gradient(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                    static_cast<float>(y1), true);
    p->radius0 = radius0;
    p->radius1 = radius1;
    return p;
}

int jgraphics_pattern_add_color_stop_rgba(t_jpattern *pattern, double offset, double red, double green, double blue,
                                          double alpha)
{
    jpattern_gradient *p = as_gradient(pattern);
    if (!p)
        return 0;
    p->kept.reset();
    // JUCE returns the index of the new stop, so 0 can mean the first stop as well as a pattern
    // that is no gradient.
    return p->gradient.addColour(offset, zov_draw::colour_from_rgba(red, green, blue, alpha));
}

int jgraphics_pattern_add_color_for_proportion(t_jpattern *pattern, double proportion)
{
    jpattern_gradient *p = as_gradient(pattern);
    if (!p)
        return 0;
    return p->gradient.addColour(proportion, p->gradient.getColourAtPosition(0.5));
}

t_jpattern *jgraphics_pattern_reference(t_jpattern *pattern)
{
    if (pattern)
        ++pattern->refcount;
    return pattern;
}

void jgraphics_pattern_destroy(t_jpattern *pattern)
{
    if (pattern && --pattern->refcount <= 0)
        delete pattern;
}

t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *pattern)
{
    return pattern->type();
}

void jgraphics_pattern_set_extend(t_jpattern *pattern, t_jgraphics_extend extend)
{
    pattern->extend = extend;
}

t_jgraphics_extend jgraphics_pattern_get_extend(t_jpattern *pattern)
{
    return static_cast<t_jgraphics_extend>(pattern->extend);
}

void jgraphics_pattern_set_matrix(t_jpattern *pattern, const t_jmatrix *matrix)
{
    if (pattern && matrix)
        pattern->matrix = zov_draw::transform_from_matrix(*matrix);
}

void jgraphics_pattern_get_matrix(t_jpattern *pattern, t_jmatrix *matrix)
{
    if (pattern && matrix)
        zov_draw::matrix_from_transform(pattern->matrix, matrix);
}

void jgraphics_pattern_translate(t_jpattern *pattern, double tx, double ty)
{
    append(pattern, juce::AffineTransform::translation(static_cast<float>(tx), static_cast<float>(ty)));
}

void jgraphics_pattern_scale(t_jpattern *pattern, double sx, double sy)
{
    append(pattern, juce::AffineTransform::scale(static_cast<float>(sx), static_cast<float>(sy)));
}

void jgraphics_pattern_rotate(t_jpattern *pattern, double angle)
{
    append(pattern, juce::AffineTransform::rotation(static_cast<float>(angle)));
}

void jgraphics_pattern_identity_matrix(t_jpattern *pattern)
{
    if (pattern)
        pattern->matrix = {};
}

t_jsurface *jgraphics_pattern_get_surface(t_jpattern *pattern)
{
    auto *p = pattern ? dynamic_cast<jpattern_image *>(pattern) : nullptr;
    return p ? p->surface : nullptr;
}

void jgraphics_initpatterns(void)
{
    if (stipple)
        return;
    stipple_surface = zov_draw::surface_new(JGRAPHICS_FORMAT_RGB24, 8, 8);
    // Odd x + y gives white, so (0, 0) is black and (1, 0) white. The even side keeps the squares
    // alternating where copies meet.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            stipple_surface->image.setPixelAt(x, y, (x + y) % 2 ? juce::Colours::white : juce::Colours::black);
    stipple = jgraphics_pattern_create_for_surface(stipple_surface);
}

void jgraphics_cleanup(void)
{
    // The pattern holds its own reference to the surface, so both are released here. Clearing the
    // pointers lets a later jgraphics_initpatterns build a new pair.
    jgraphics_pattern_destroy(stipple);
    jgraphics_surface_destroy(stipple_surface);
    stipple = nullptr;
    stipple_surface = nullptr;
}

}

namespace zov_draw {

// The pointer is borrowed: a caller that keeps it takes its own reference, as jgraphics_set_source
// does.
t_jpattern *shared_stipple()
{
    jgraphics_initpatterns();
    return stipple;
}

}
