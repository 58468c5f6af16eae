// Text on a drawing context in the state's font.
#include "graphics/draw/draw_records.h"

namespace {

// Returned by reference, so the setters below change the font held in the state.
juce::Font &state_font(t_jgraphics *g)
{
    return g->state->font.font;
}

// The current point in user units.
juce::Point<float> start_point(t_jgraphics *g)
{
    // The path stores points already mapped by the user transform, so the inverse takes the point
    // back to user units.
    juce::Point<float> p = g->path.getCurrentPosition();
    double x = p.x, y = p.y;
    zov_draw::map_point(g->state->inverse, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// The current point moves past the text.
void advance(t_jgraphics *g, juce::Point<float> from, const juce::GlyphArrangement &glyphs)
{
    // Counting whitespace lets trailing spaces move the point too, so a following string starts
    // after them.
    double x = from.x + glyphs.getBoundingBox(0, -1, true).getWidth();
    double y = from.y;
    zov_draw::map_point(g->state->user, &x, &y);
    g->path.startNewSubPath(static_cast<float>(x), static_cast<float>(y));
}

}

extern "C" {

void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_jgraphics_font_slant slant,
                                t_jgraphics_font_weight weight)
{
    // Changing the face keeps the current height: the 12 given to font_of is replaced before the
    // font is stored.
    float height = state_font(g).getHeight();
    juce::Font f = zov_draw::font_of(family, slant != 0, weight != 0, 12);
    f.setHeight(height);
    state_font(g) = f;
}

void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font)
{
    if (font)
        state_font(g) = font->font;
}

void jgraphics_set_font_size(t_jgraphics *g, double size)
{
    // The size is in points, which JUCE keeps distinct from the font height that
    // jgraphics_select_font_face carries over.
    state_font(g) = state_font(g).withPointHeight(static_cast<float>(size));
}

void jgraphics_set_underline(t_jgraphics *g, char underline)
{
    state_font(g).setUnderline(underline != 0);
}

void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents)
{
    jfont_extents(&g->state->font, extents);
}

void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height)
{
    jfont_text_measure(&g->state->font, utf8, width, height);
}

void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth, long includewhitespace,
                                        double *width, double *height, long *numlines)
{
    jfont_text_measuretext_wrapped(&g->state->font, utf8, wrapwidth, includewhitespace, width, height, numlines);
}

void jgraphics_show_text(t_jgraphics *g, const char *utf8)
{
    if (!utf8)
        return;
    jgraphics_state *st = g->state;
    juce::Point<float> from = start_point(g);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(st->font.font, juce::String::fromUTF8(utf8), from.x, from.y);
    // With nothing to draw on, the text is still laid out and the current point still advances.
    if (juce::Graphics *gr = st->graphics()) {
        zov_draw::apply_source(g, 1.0f);
        // The glyphs were placed in user units, so they need the user transform and then the base.
        glyphs.draw(*gr, st->user.followedBy(st->base));
    }
    advance(g, from, glyphs);
}

void jgraphics_text_path(t_jgraphics *g, const char *utf8)
{
    if (!utf8)
        return;
    juce::Point<float> from = start_point(g);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(g->state->font.font, juce::String::fromUTF8(utf8), from.x, from.y);
    juce::Path outlines;
    glyphs.createPath(outlines);
    // Only the user transform is applied, matching the points already in the path.
    g->path.addPath(outlines, g->state->user);
    // Starts a new subpath past the text, so a line added next does not join the last outline.
    advance(g, from, glyphs);
}

long jgraphics_system_canantialiastexttotransparentbg(void)
{
    return 1;
}

}
