// The records behind the drawing interface's opaque handles, over JUCE.
#pragma once

#include "zov/jgraphics.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <vector>

struct _jsurface {
    juce::Image image;
    juce::Graphics *graphics = nullptr;
    int owns_graphics = 0;
    double width = 0; // the area of a lent graphics; sizes group surfaces
    double height = 0;
    double device_offset_x = 0;
    double device_offset_y = 0;
    int refcount = 1;
    t_symbol *cache_key = nullptr;
    std::unique_ptr<juce::Image::BitmapData> locked;
};

struct _jfont {
    int refcount = 1;
    juce::Font font;
};

// What a context paints with; each kind turns itself into a JUCE fill.
struct _jpattern {
    int refcount = 1;
    juce::AffineTransform matrix; // user space to pattern space
    int extend = 0;
    std::optional<juce::FillType> kept; // in place: filling allocates nothing

    virtual ~_jpattern() = default;
    virtual t_jgraphics_pattern_type type() const = 0;
    // `to_pixels` maps user space to pixels; the pattern puts the inverse of
    // its matrix in front of it.
    virtual juce::FillType fill_for(const juce::AffineTransform &to_pixels, float opacity) = 0;
};

struct jpattern_solid final : _jpattern {
    double red, green, blue, alpha;
    jpattern_solid(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}
    t_jgraphics_pattern_type type() const override { return JGRAPHICS_PATTERN_TYPE_SOLID; }
    juce::FillType fill_for(const juce::AffineTransform &to_pixels, float opacity) override;
};

struct jpattern_image final : _jpattern {
    t_jsurface *surface;
    juce::Image image;
    double offset_x = 0;
    double offset_y = 0;
    explicit jpattern_image(t_jsurface *s);
    ~jpattern_image() override;
    t_jgraphics_pattern_type type() const override { return JGRAPHICS_PATTERN_TYPE_SURFACE; }
    juce::FillType fill_for(const juce::AffineTransform &to_pixels, float opacity) override;
};

struct jpattern_gradient final : _jpattern {
    juce::ColourGradient gradient;
    double radius0 = 0;
    double radius1 = 0;
    jpattern_gradient(float x0, float y0, float x1, float y1, bool radial);
    t_jgraphics_pattern_type type() const override
    {
        return gradient.isRadial ? JGRAPHICS_PATTERN_TYPE_RADIAL : JGRAPHICS_PATTERN_TYPE_LINEAR;
    }
    juce::FillType fill_for(const juce::AffineTransform &to_pixels, float opacity) override;
};

namespace zov_draw {
// JUCE's default font, made once: copies of it share its data.
const juce::Font &default_font();
}

struct jgraphics_state {
    t_jsurface *surface = nullptr;
    juce::AffineTransform base;    // device to pixels
    juce::AffineTransform user;    // user to device
    juce::AffineTransform inverse; // device to user
    juce::AffineTransform source_transform;
    // red scale, red offset, green scale, green offset, blue ..., alpha ...
    double colour_transform[8] = {1, 0, 1, 0, 1, 0, 1, 0};
    int fill_rule = 0;
    int line_cap = 0;
    int line_join = 0;
    double line_width = 1.0;
    std::vector<float> dashes; // empty: solid lines
    double dash_offset = 0;
    t_jfont font{1, zov_draw::default_font()};
    t_jpattern *source = nullptr;
    juce::Colour colour{0xff000000};

    jgraphics_state() = default;
    jgraphics_state(const jgraphics_state &other);
    jgraphics_state &operator=(const jgraphics_state &) = delete;
    ~jgraphics_state();

    juce::Graphics *graphics() const { return surface->graphics; }
};

struct _jgraphics {
    jgraphics_state *state = nullptr;
    juce::Path path; // device coordinates
    std::vector<jgraphics_state *> saved;
    // States restored away, kept for the next save: paint code saves and
    // restores around every piece it draws.
    std::vector<std::unique_ptr<jgraphics_state>> spare;
    t_jsurface *target = nullptr;
    long long refcount = 1;
};

struct _jpath {
    juce::Path path;
};

namespace zov_draw {

// rgba to a JUCE colour: clamped, times 255, plus 1.5e-8, rounded half to even.
juce::Colour colour_from_rgba(double red, double green, double blue, double alpha);
inline juce::Colour colour_from_jrgba(const t_jrgba &c) { return colour_from_rgba(c.red, c.green, c.blue, c.alpha); }
t_jrgba jrgba_from_colour(juce::Colour c);
// A text colour whose perceived brightness is within 0.4 of its
// background's, darkened by 0.75 when above 0.6, else brightened by 0.75,
// so that it shows; any other colour as it is.
juce::Colour readable_on(juce::Colour c, juce::Colour background);

juce::AffineTransform transform_from_matrix(const t_jmatrix &m);
void matrix_from_transform(const juce::AffineTransform &t, t_jmatrix *m);

// Maps (x, y) through t in single precision, as the interface measures points.
void map_point(const juce::AffineTransform &t, double *x, double *y);

// A new ARGB, RGB or alpha-only surface of at least 1 by 1; null when the
// pixels would not fit JUCE's sizes.
t_jsurface *surface_new(t_jgraphics_format format, int width, int height);
// Takes a surface out of the named-surface cache, if it is there.
void surface_cache_forget(t_jsurface *s);
// The graphics a surface draws with, made on first use for an image.
juce::Graphics *surface_graphics(t_jsurface *s);

// Sets the state's source fill on its surface's graphics.
void apply_source(t_jgraphics *g, float opacity);
// Resets the toolkit fill and drops the source.
void release_source(jgraphics_state *st);
// The shared pattern of the stipple fill (made once).
t_jpattern *shared_stipple();

// The JUCE font of a family (JUCE's default when empty), slant, weight and
// point height.
juce::Font font_of(const char *family, bool italic, bool bold, double size);
// Frees the cached SVG drawings (at the drawing layer's shut-down).
void svg_cache_free();

// The JUCE stroke of a thickness and the interface's join and cap codes.
juce::PathStrokeType stroke_type(double thickness, int join, int cap);

}
