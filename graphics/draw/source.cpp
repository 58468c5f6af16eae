// The source a context paints with, and its colour transform.
#include "graphics/draw/draw_records.h"

namespace zov_draw {

// Holds the pattern a context paints with and hands it to JUCE as a fill. Setting a pattern
// releases the previous one, takes a reference and records the user transform of that moment;
// apply_source later joins that transform with the base and sets the fill. Plain colours first
// pass through the context's colour transform.
void release_source(jgraphics_state *st)
{
    if (!st->source)
        return;
    if (juce::Graphics *gr = st->graphics())
        gr->setFillType(juce::FillType());
    jgraphics_pattern_destroy(st->source);
    st->source = nullptr;
}

void apply_source(t_jgraphics *g, float opacity)
{
    jgraphics_state *st = g->state;
    if (st->source && st->graphics())
        st->graphics()->setFillType(st->source->fill_for(st->source_transform.followedBy(st->base), opacity));
}

}

extern "C" {

void jgraphics_set_source(t_jgraphics *g, t_jpattern *source)
{
    jgraphics_state *st = g->state;
    // Setting the same pattern again keeps the transform recorded the first time.
    if (st->source == source)
        return;
    zov_draw::release_source(st);
    if (source) {
        st->source = jgraphics_pattern_reference(source);
        st->source_transform = st->user;
    }
}

void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha)
{
    jgraphics_state *st = g->state;
    zov_draw::release_source(st);
    // Pairs of scale and offset: with 0.5 and 0.25, a red of 0.8 becomes 0.65.
    const double *t = st->colour_transform;
    red = red * t[0] + t[1];
    green = green * t[2] + t[3];
    blue = blue * t[4] + t[5];
    alpha = alpha * t[6] + t[7];
    // The new pattern's first reference passes to the state, so none is added.
    st->source = jgraphics_pattern_create_rgba(red, green, blue, alpha);
    st->colour = zov_draw::colour_from_rgba(red, green, blue, alpha);
}

void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *rgba)
{
    if (g && rgba)
        jgraphics_set_source_rgba(g, rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

void jgraphics_set_source_rgb(t_jgraphics *g, double red, double green, double blue)
{
    jgraphics_set_source_rgba(g, red, green, blue, 1.0);
}

void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *surface, double x, double y)
{
    t_jpattern *p = jgraphics_pattern_create_for_surface(surface);
    if (!p)
        return;
    // Negated because fill_for inverts the matrix, which puts the surface's corner at (x, y).
    if (x != 0 || y != 0)
        p->matrix = juce::AffineTransform::translation(static_cast<float>(-x), static_cast<float>(-y));
    jgraphics_set_source(g, p);
    // jgraphics_set_source holds its own reference, so the one from creation is dropped.
    jgraphics_pattern_destroy(p);
}

void jgraphics_set_source_shared(t_jgraphics *g)
{
    jgraphics_set_source(g, zov_draw::shared_stipple());
}

void jgraphics_scale_source_rgba(t_jgraphics *g, double redscale, double greenscale, double bluescale,
                                 double alphascale)
{
    // Offsets stay unscaled: 0.2 added earlier is still 0.2 after scaling by 0.5.
    double *t = g->state->colour_transform;
    t[0] *= redscale;
    t[2] *= greenscale;
    t[4] *= bluescale;
    t[6] *= alphascale;
}

void jgraphics_translate_source_rgba(t_jgraphics *g, double redoffset, double greenoffset, double blueoffset,
                                     double alphaoffset)
{
    double *t = g->state->colour_transform;
    t[1] += redoffset;
    t[3] += greenoffset;
    t[5] += blueoffset;
    t[7] += alphaoffset;
}

}
