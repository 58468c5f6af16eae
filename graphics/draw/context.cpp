// Drawing contexts: creation, references, the state stack and groups.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"

#include <cmath>

// Copies a state for the save stack. Surface and source are shared by taking a reference to each,
// which the destructor gives back; the font record is a new one with its own count of 1, whatever
// the count of the original.
jgraphics_state::jgraphics_state(const jgraphics_state &other)
    : surface(jgraphics_surface_reference(other.surface)), base(other.base), user(other.user),
      inverse(other.inverse), source_transform(other.source_transform), fill_rule(other.fill_rule),
      line_cap(other.line_cap), line_join(other.line_join), line_width(other.line_width), dashes(other.dashes),
      dash_offset(other.dash_offset), font{1, other.font.font}, source(jgraphics_pattern_reference(other.source)),
      colour(other.colour)
{
    std::copy(std::begin(other.colour_transform), std::end(other.colour_transform), colour_transform);
}

jgraphics_state::~jgraphics_state()
{
    jgraphics_pattern_destroy(source);
    jgraphics_surface_destroy(surface);
}

namespace {

jgraphics_state *state_new(t_jsurface *surface, const juce::AffineTransform &base)
{
    auto *st = new jgraphics_state;
    st->source = jgraphics_pattern_create_rgba(0, 0, 0, 1);
    st->surface = jgraphics_surface_reference(surface);
    // Called for its effect: it makes sure the surface has its graphics, since the state's
    // graphics() merely reads the pointer.
    zov_draw::surface_graphics(surface);
    st->base = base;
    return st;
}

// Takes two references to the surface, one for the target and one for the state, because a group
// later swaps the state's surface while the target stays.
t_jgraphics *context_new(t_jsurface *surface, const juce::AffineTransform &base)
{
    auto *g = new t_jgraphics;
    g->target = jgraphics_surface_reference(surface);
    g->state = state_new(surface, base);
    return g;
}

}

// Wraps a borrowed JUCE graphics in a surface record. owns_graphics stays 0, so the graphics must
// outlive the context, and width and height are kept to size groups.
t_jgraphics *jgraphics_create_internal(juce::Graphics &graphics, const juce::AffineTransform &transform,
                                       double width, double height)
{
    auto *s = new t_jsurface;
    s->graphics = &graphics;
    s->width = width;
    s->height = height;
    t_jgraphics *g = context_new(s, transform);
    jgraphics_surface_destroy(s); // the context's two references remain
    return g;
}

extern "C" {

t_jgraphics *jgraphics_create(t_jsurface *target)
{
    // A null target gives a context on a private 1 by 1 image, which lives on through the
    // context's own references.
    if (target)
        return context_new(target, {});
    t_jsurface *own = zov_draw::surface_new(JGRAPHICS_FORMAT_ARGB32, 1, 1);
    t_jgraphics *g = context_new(own, {});
    jgraphics_surface_destroy(own);
    return g;
}

t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom)
{
    t_jgraphics *g = jgraphics_create(target);
    // Replaces the base transform, leaving the user transform at identity: with a zoom of 2, a
    // point at 10 lands on pixel 20.
    g->state->base = juce::AffineTransform::scale(static_cast<float>(zoom));
    return g;
}

t_jgraphics *jgraphics_reference(t_jgraphics *g)
{
    ++g->refcount;
    return g;
}

void jgraphics_destroy(t_jgraphics *g)
{
    if (!g || --g->refcount > 0)
        return;
    // A lent graphics goes back to its paint method as it was lent: the
    // saves left open here are unwound (the states' surfaces keep it alive).
    for (auto it = g->saved.rbegin(); it != g->saved.rend(); ++it) {
        jgraphics_state *st = *it;
        // Each saved state still names the surface that was current when it was saved, so the
        // restore reaches the right graphics even with a group open. It comes before the delete,
        // which drops that state's hold on the surface.
        if (st->surface->graphics && !st->surface->owns_graphics)
            st->surface->graphics->restoreState();
        delete st;
    }
    delete g->state;
    jgraphics_surface_destroy(g->target);
    delete g;
}

t_jsurface *jgraphics_get_target(t_jgraphics *g)
{
    return g->target;
}

void jgraphics_save(t_jgraphics *g)
{
    // The copy goes on the stack and the current state stays in use. The path belongs to the
    // context, not the state, so saving and restoring leave it alone.
    g->saved.push_back(new jgraphics_state(*g->state));
    if (juce::Graphics *gr = g->state->graphics())
        gr->saveState();
}

void jgraphics_restore(t_jgraphics *g)
{
    if (g->saved.empty())
        return;
    delete g->state;
    g->state = g->saved.back();
    g->saved.pop_back();
    // Asked of the state just brought back, whose graphics is the one jgraphics_save called
    // saveState on, even if a group has changed the surface since.
    if (juce::Graphics *gr = g->state->graphics())
        gr->restoreState();
}

void jgraphics_push_group(t_jgraphics *g)
{
    jgraphics_save(g);
    jgraphics_state *st = g->state;
    float w = static_cast<float>(g->target->width);
    float h = static_cast<float>(g->target->height);
    // Sizes the group in pixels: a 100 by 50 target under a base scale of 2 gets a 200 by 100
    // image. The lambda below keeps each side at 1 or more.
    st->base.transformPoint(w, h);
    auto size = [](float v) { return std::max(1, static_cast<int>(std::lround(v))); };
    t_jsurface *group = zov_draw::surface_new(JGRAPHICS_FORMAT_ARGB32, size(w), size(h));
    juce::Graphics *outer = st->graphics();
    juce::Graphics *inner = zov_draw::surface_graphics(group);
    if (outer && inner)
        inner->setFont(outer->getCurrentFont());
    // Gives up just the current state's reference to the outer surface; the copy saved above holds
    // its own, so the surface is there for the restore.
    jgraphics_surface_destroy(st->surface);
    st->surface = group; // the creation reference is the state's
}

t_jpattern *jgraphics_pop_group(t_jgraphics *g)
{
    // Made before the restore, which deletes the state that holds the group surface.
    t_jpattern *p = jgraphics_pattern_create_for_surface(g->state->surface);
    jgraphics_restore(g);
    // After the restore this is the user transform that was in force when the group was pushed,
    // not one set inside it.
    p->matrix = g->state->user;
    return p;
}

void jgraphics_pop_group_to_source(t_jgraphics *g)
{
    t_jpattern *p = jgraphics_pop_group(g);
    jgraphics_set_source(g, p);
    jgraphics_pattern_destroy(p);
}

t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g)
{
    // The extra reference keeps the surface alive through the restore and passes to the caller,
    // who must destroy it. jgraphics_get_group_target adds no such reference.
    t_jsurface *s = jgraphics_surface_reference(g->state->surface);
    jgraphics_restore(g);
    return s;
}

t_jsurface *jgraphics_get_group_target(t_jgraphics *g)
{
    return g->state->surface;
}

void jgraphics_clip(t_jgraphics *g, double x, double y, double width, double height)
{
    juce::Graphics *gr = g->state->graphics();
    if (!gr)
        return;
    // Goes through a path, not a rectangle, so that a rotating or skewing user transform keeps its
    // true shape. The clip can only shrink here; jgraphics_restore brings back the wider one.
    juce::Path rect;
    rect.addRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                      static_cast<float>(height));
    rect.applyTransform(g->state->user);
    gr->reduceClipRegion(rect, g->state->base);
}

}
