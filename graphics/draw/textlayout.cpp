// Text layouts and attributed strings, laid out by JUCE's glyph arrangement.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/jgraphics_juce.h"

#include <algorithm>
#include <vector>

// colours is either empty or as long as the glyph list. Code that replaces the glyphs must clear
// or rebuild it.
struct _jtextlayout {
    juce::GlyphArrangement glyphs;
    t_jrgba colour{0, 0, 0, 1};
    // One per glyph when an attributed string of several colours was laid
    // out; empty when the layout's colour draws every glyph.
    std::vector<juce::Colour> colours;
};

struct _jstring {
    juce::AttributedString text;
};

namespace {

// In JUCE's flags 16 is bottom, 32 vertical centring and 64 horizontal justification. With any of
// them lay_out sets the text at baseline 0 and leaves its final place to justifyGlyphs.
constexpr int vertical_bits = 16 | 32 | 64;

// The result refers to a font inside s, or to the static default when s has no runs, so it must
// not outlive s. Among equal heights the first run wins.
const juce::Font &tallest_font(const juce::AttributedString &s)
{
    static const juce::Font none;
    const juce::Font *tallest = nullptr;
    for (int i = 0; i < s.getNumAttributes(); ++i) {
        const juce::Font &f = s.getAttribute(i).font;
        if (!tallest || f.getHeight() > tallest->getHeight())
            tallest = &f;
    }
    return tallest ? *tallest : none;
}

// The runs of an attributed string as glyphs on one line from x.
void add_runs_on_a_line(juce::GlyphArrangement &glyphs, const juce::AttributedString &s, float x, float baseline)
{
    const juce::String &text = s.getText();
    for (int i = 0; i < s.getNumAttributes(); ++i) {
        const auto &run = s.getAttribute(i);
        juce::String part = text.substring(run.range.getStart(), run.range.getEnd());
        juce::GlyphArrangement line;
        line.addLineOfText(run.font, part, x, baseline);
        // Whitespace counts in the width, so a run ending in a space keeps its gap before the next
        // run.
        x += line.getBoundingBox(0, -1, true).getWidth();
        glyphs.addGlyphArrangement(line);
    }
}

// The runs wrapped at the width at word boundaries: laid out on one line,
// then each word that would cross the right edge starts the next line.
void add_runs_wrapped(juce::GlyphArrangement &glyphs, const juce::AttributedString &s, float x, float baseline,
                      float width, int justification)
{
    juce::GlyphArrangement line;
    // Glyphs are only moved from here on, never added or dropped, so indices into line stay valid
    // throughout.
    add_runs_on_a_line(line, s, x, baseline);
    // All lines share the height of the tallest font in the string, even those set only in smaller
    // ones.
    float line_height = tallest_font(s).getHeight();
    float cursor = x;
    int line_start = 0;
    // Aligns the glyphs from line_start up to end. A line with no horizontal flag, or with left
    // (1) alone, already stands where it should.
    auto finish_line = [&](int end) {
        int h = justification & (1 | 2 | 4 | 64);
        if (end > line_start && h != 0 && h != 1)
            line.justifyGlyphs(line_start, end - line_start, x, baseline - line_height, width, line_height,
                               juce::Justification(h | 16));
    };
    // Each pass takes at least one glyph, a word or a stretch of whitespace, so the loop always
    // moves on.
    for (int i = 0; i < line.getNumGlyphs();) {
        // A word and the whitespace after it.
        int end = i;
        while (end < line.getNumGlyphs() && !line.getGlyph(end).isWhitespace())
            ++end;
        int word_end = end;
        while (end < line.getNumGlyphs() && line.getGlyph(end).isWhitespace())
            ++end;
        float left = line.getGlyph(i).getLeft();
        // Trailing whitespace is left out, so a space may hang over the right edge without forcing
        // a break.
        float word_width = word_end > i ? line.getGlyph(word_end - 1).getRight() - left : 0;
        // With x = 10, width 100 and the cursor at 80, a word 40 wide would reach 110 and wraps.
        // The test cursor > x keeps a word wider than the line from leaving an empty line before
        // it.
        if (cursor > x && cursor - x + word_width > width) {
            // The line must be aligned before line_start and baseline move on, since finish_line
            // reads both.
            finish_line(i);
            baseline += line_height;
            cursor = x;
            line_start = i;
        }
        // Shifts the word and its whitespace from their place on the single long line to the
        // cursor. The distance is relative, so spacing inside the word is kept.
        line.moveRangeOfGlyphs(i, end - i, cursor - left, baseline - line.getGlyph(i).getBaselineY());
        cursor += line.getGlyph(end - 1).getRight() - line.getGlyph(i).getLeft();
        i = end;
    }
    // The last line has no word after it to trigger its alignment.
    finish_line(line.getNumGlyphs());
    glyphs.addGlyphArrangement(line);
}

// The colour of each character of the string's runs, when they differ.
std::vector<juce::Colour> run_colours(const juce::AttributedString &s)
{
    std::vector<juce::Colour> out;
    bool differ = false;
    for (int i = 0; i < s.getNumAttributes(); ++i) {
        const auto &run = s.getAttribute(i);
        differ = differ || run.colour != s.getAttribute(0).colour;
        // One entry per character: a run of three red and one of two blue give five entries.
        out.insert(out.end(), static_cast<size_t>(std::max(0, run.range.getLength())), run.colour);
    }
    // An empty result tells take_colours that one colour serves the whole string.
    if (!differ)
        out.clear();
    return out;
}

// An attributed string's colours: one for the whole layout when its runs
// share it (a later jtextlayout_settextcolor still wins), else a colour per
// glyph.
void take_colours(t_jtextlayout *layout, const juce::AttributedString &s)
{
    // A string without runs leaves the layout's own colour in place.
    if (s.getNumAttributes() == 0)
        return;
    layout->colours = run_colours(s);
    if (layout->colours.empty()) {
        const juce::Colour c = s.getAttribute(0).colour;
        layout->colour = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
    } else {
        // Cuts the list to the glyphs that survived curtailing, or fills it up with the last run's
        // colour, so that jtextlayout_draw finds matching counts.
        layout->colours.resize(static_cast<size_t>(layout->glyphs.getNumGlyphs()), layout->colours.back());
    }
}

// Flag 1 asks for a single line cut off at the width, otherwise the text wraps. Flag 2 asks for an
// ellipsis, used only when the line has one font. With one_font the runs' colours are ignored and
// the layout's colour stays in charge. A zero width or height leaves the layout empty.
void lay_out(t_jtextlayout *layout, const juce::AttributedString &s, bool one_font, double x, double y, double w,
             double h, int j, int flags)
{
    layout->glyphs.clear();
    layout->colours.clear();
    if (w == 0 || h == 0)
        return;
    bool placed_later = (j & vertical_bits) != 0;
    // Without later placing, y is the top of the text: y = 10 and an ascent of 12 put the first
    // baseline at 22.
    float baseline = placed_later ? 0.0f : static_cast<float>(y) + tallest_font(s).getAscent();
    float fx = static_cast<float>(x), fw = static_cast<float>(w);
    bool justify;
    if (flags & 1) {
        if (one_font || s.getNumAttributes() < 2) {
            const juce::Font &f = s.getNumAttributes() ? s.getAttribute(0).font : tallest_font(s);
            layout->glyphs.addCurtailedLineOfText(f, s.getText(), fx, baseline, fw, (flags & 2) != 0);
        } else {
            add_runs_on_a_line(layout->glyphs, s, fx, baseline);
            // Runs backwards so that a removal does not shift the glyphs still to be tested.
            for (int i = layout->glyphs.getNumGlyphs(); --i >= 0;)
                if (layout->glyphs.getGlyph(i).getRight() > fx + fw)
                    layout->glyphs.removeRangeOfGlyphs(i, 1);
        }
        // addCurtailedLineOfText and the run loop set text from the left, so anything beyond left
        // (1) needs a second step: right (2) is moved, 1 is not.
        justify = placed_later || (j & 127) >= 2;
    } else {
        if (one_font || s.getNumAttributes() < 2) {
            const juce::Font &f = s.getNumAttributes() ? s.getAttribute(0).font : tallest_font(s);
            // The mask keeps JUCE's seven justification flags, 1 to 64.
            layout->glyphs.addJustifiedText(f, s.getText(), fx, baseline, fw, juce::Justification(j & 127), 0);
        } else
            add_runs_wrapped(layout->glyphs, s, fx, baseline, fw, j);
        // Wrapping has already aligned each line horizontally, so only the flags in vertical_bits
        // call for more.
        justify = placed_later;
    }
    if (justify)
        layout->glyphs.justifyGlyphs(0, layout->glyphs.getNumGlyphs(), fx, static_cast<float>(y), fw,
                                     static_cast<float>(h), juce::Justification(j));
    // Runs are laid out a glyph per character; curtailing only drops glyphs
    // from the end.
    if (!one_font)
        take_colours(layout, s);
}

// Tests the index as a long, before callers narrow it to int.
bool in_layout(t_jtextlayout *layout, long index)
{
    return layout && index >= 0 && index < layout->glyphs.getNumGlyphs();
}

}

extern "C" {

t_jtextlayout *jtextlayout_create(void)
{
    return new t_jtextlayout;
}

// Both arguments are ignored; the layout is the same as from jtextlayout_create.
t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *, const t_jrgba *)
{
    return jtextlayout_create();
}

void jtextlayout_destroy(t_jtextlayout *layout)
{
    delete layout;
}

void jtextlayout_set(t_jtextlayout *layout, const char *utf8, t_jfont *font, double x, double y, double width,
                     double height, t_jgraphics_text_justification justification, t_jgraphics_textlayout_flags flags)
{
    if (!layout)
        return;
    juce::AttributedString s;
    // The colour given here is not what gets drawn: with one_font set, drawing reads the layout's
    // colour, so a later colour change still shows.
    s.append(juce::String::fromUTF8(utf8 ? utf8 : ""), font ? font->font : juce::Font(),
             zov_draw::colour_from_jrgba(layout->colour));
    lay_out(layout, s, true, x, y, width, height, justification, flags);
}

// One unwrapped line with its baseline at y = 0, so most of the text lies at negative y.
void jtextlayout_settext(t_jtextlayout *layout, const char *utf8, t_jfont *font)
{
    if (!layout)
        return;
    layout->glyphs.clear();
    layout->colours.clear();
    layout->glyphs.addLineOfText(font ? font->font : juce::Font(), juce::String::fromUTF8(utf8 ? utf8 : ""), 0, 0);
}

// Also set on a baseline at 0. If the runs share a colour, it replaces the one set on the layout.
void jtextlayout_settext_jstring(t_jtextlayout *layout, t_jstring *string)
{
    if (!layout || !string)
        return;
    layout->glyphs.clear();
    add_runs_on_a_line(layout->glyphs, string->text, 0, 0);
    take_colours(layout, string->text);
}

void jtextlayout_settext_jstring_justified(t_jtextlayout *layout, t_jstring *string,
                                           t_jgraphics_text_justification justification,
                                           t_jgraphics_textlayout_flags flags, double x, double y, double width,
                                           double height)
{
    if (layout && string)
        lay_out(layout, string->text, false, x, y, width, height, justification, flags);
}

// Takes effect at the next draw without a new layout, but not while the layout holds a colour per
// glyph.
void jtextlayout_settextcolor(t_jtextlayout *layout, const t_jrgba *color)
{
    if (layout && color)
        layout->colour = *color;
}

void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g)
{
    if (!layout || !g)
        return;
    juce::AffineTransform t = g->state->user.followedBy(g->state->base);
    // Saved because the next step replaces the caller's source colour; the restore at the end must
    // run on every path after this.
    jgraphics_save(g);
    const t_jrgba &c = layout->colour;
    jgraphics_set_source_rgba(g, c.red, c.green, c.blue, c.alpha);
    if (juce::Graphics *gr = g->state->graphics()) {
        gr->setColour(g->state->colour);
        // The counts must match before a glyph index is used in colours; otherwise the whole text
        // takes the layout's colour.
        if (!layout->colours.empty() && static_cast<int>(layout->colours.size()) == layout->glyphs.getNumGlyphs()) {
            for (int i = 0; i < layout->glyphs.getNumGlyphs(); ++i) {
                gr->setColour(layout->colours[static_cast<size_t>(i)]);
                if (t.isIdentity())
                    layout->glyphs.getGlyph(i).draw(*gr);
                else
                    layout->glyphs.getGlyph(i).draw(*gr, t);
            }
        } else if (t.isIdentity()) {
            layout->glyphs.draw(*gr);
        } else {
            layout->glyphs.draw(*gr, t);
        }
    }
    jgraphics_restore(g);
}

// The box covers the given range, and a negative numchars runs to the end. The line count ignores
// the range and covers the whole layout.
void jtextlayout_measuretext(t_jtextlayout *layout, long startindex, long numchars, long includewhitespace,
                             double *width, double *height, long *numlines)
{
    if (!layout)
        return;
    auto box = layout->glyphs.getBoundingBox(static_cast<int>(startindex), static_cast<int>(numchars),
                                             includewhitespace != 0);
    if (width)
        *width = box.getWidth();
    if (height)
        *height = box.getHeight();
    if (numlines) {
        long lines = 0;
        // A value no real baseline has, so the first glyph counts as a line. Baselines 12, 12, 26,
        // 26 give two lines.
        float previous = -1e8f;
        for (int i = 0; i < layout->glyphs.getNumGlyphs(); ++i) {
            float baseline = layout->glyphs.getGlyph(i).getBaselineY();
            if (baseline != previous)
                ++lines;
            previous = baseline;
        }
        *numlines = lines;
    }
}

long jtextlayout_getnumchars(t_jtextlayout *layout)
{
    return layout ? layout->glyphs.getNumGlyphs() : 0;
}

// Returns -1 and leaves rect untouched when the index is outside the glyphs.
t_zov_err jtextlayout_getcharbox(t_jtextlayout *layout, long index, t_rect *rect)
{
    if (!in_layout(layout, index) || !rect)
        return -1;
    const auto &glyph = layout->glyphs.getGlyph(static_cast<int>(index));
    // The glyph's top is its baseline less its font's ascent; its height the font's.
    *rect = {glyph.getLeft(), glyph.getTop(), glyph.getRight() - glyph.getLeft(),
             glyph.getBottom() - glyph.getTop()};
    return 0;
}

t_zov_err jtextlayout_getchar(t_jtextlayout *layout, long index, int64_t *character)
{
    if (!in_layout(layout, index) || !character)
        return -1;
    *character = layout->glyphs.getGlyph(static_cast<int>(index)).getCharacter();
    return 0;
}

// The caller owns the new path. It is empty for a null layout, and holds layout coordinates with
// no transform applied.
t_jpath *jtextlayout_createpath(t_jtextlayout *layout)
{
    auto *p = new t_jpath;
    if (layout)
        layout->glyphs.createPath(p->path);
    return p;
}

}

t_jstring *jstring_create()
{
    auto *s = new t_jstring;
    s->text.setJustification(juce::Justification::topLeft);
    return s;
}

// length counts UTF-8 bytes, not characters. A negative one is refused because JUCE would take it
// as reading up to the terminator. A null font means JUCE's default, a null colour black.
void jstring_appendlength(t_jstring *string, const char *utf8, long length, t_jfont *font, const t_jrgba *color)
{
    if (!string || !utf8 || length < 0)
        return;
    juce::String part = juce::String::fromUTF8(utf8, static_cast<int>(length));
    juce::Colour c = color ? zov_draw::colour_from_jrgba(*color) : juce::Colours::black;
    string->text.append(part, font ? font->font : juce::Font(), c);
}

// The string is lent and lasts until jstring_destroy.
juce::AttributedString *jstring_getjucestring(t_jstring *string)
{
    return string ? &string->text : nullptr;
}

void jstring_destroy(t_jstring *string)
{
    delete string;
}
