/*
 * Checks fonts from the name to the drawn text. A name with bold and italic flags is resolved to
 * an installed face; a t_jfont keeps the name it was asked for and measures and draws with the
 * resolved face. Contexts and boxes lead to the same fonts, by selection on a context or through
 * the box's font attributes. The expected names and widths depend on the Lato, Liberation and
 * DejaVu families being installed. Fonts are counted by reference, so each create or reference
 * call is paired with a destroy.
 */
#include "tests/graphics/draw/draw_fixture.h"

#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/fontinfo.h"
#include "zov/jbox.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

namespace {

using zov_test::canvas;

class font_test : public zov_test::draw_test {};

// The first three fields are the request, the last two the face it must resolve to.
struct resolve_case {
    const char *name;
    bool bold, italic;
    const char *family;
    const char *style; // "" for any
};

// A name can end in a style, and case does not matter: "lato heavy italic" gives the family Lato
// with the style Heavy Italic. Plain "Lato" in bold gives Bold, but "Lato Regular" in bold gives
// Heavy, so the two names are not interchangeable. A name that matches nothing falls back to
// DejaVu Sans.
const resolve_case resolve_cases[] = {
    {"Lato", false, false, "Lato", "Regular"},
    {"Lato Regular", false, false, "Lato", "Regular"},
    {"lato heavy italic", false, false, "Lato", "Heavy Italic"},
    {"Lato", true, false, "Lato", "Bold"},
    // The interface face's bold and italic are the faces it names.
    {"Lato Regular", true, false, "Lato", "Heavy"},
    {"Lato Regular", false, true, "Lato", "Italic"},
    {"Lato Regular", true, true, "Lato", "Heavy Italic"},
    // Another family's own faces, whatever their style is called.
    {"Liberation Serif Regular", true, false, "Liberation Serif", "Bold"},
    {"DejaVu Sans", false, true, "DejaVu Sans", "Oblique"},
    {"DejaVu Sans Book", true, true, "DejaVu Sans", "Bold Oblique"},
    // No bold of its own: the regular face.
    {"DejaVu Math TeX Gyre", true, false, "DejaVu Math TeX Gyre", "Regular"},
    {"Arial", false, false, "Liberation Sans", ""},
    {"Arial", true, true, "Liberation Sans", "Bold Italic"},
    {"Helvetica", false, false, "Liberation Sans", ""},
    {"Courier", false, false, "Liberation Mono", ""},
    {"Times", false, false, "Liberation Serif", ""},
    {"No Such Face At All", false, false, "DejaVu Sans", ""},
};

TEST_F(font_test, names_resolve_to_installed_faces)
{
    for (const auto &k : resolve_cases) {
        SCOPED_TRACE(k.name);
        // This calls the resolver directly, with no t_jfont in between, so a failure here points
        // to the name matching and not to the font objects.
        auto face = zov_draw::resolve_font_name(k.name, k.bold, k.italic);
        EXPECT_EQ(face.family, k.family);
        if (*k.style) {
            EXPECT_EQ(face.style, k.style);
        }
    }
}

TEST_F(font_test, a_font_keeps_its_name_and_draws_with_the_resolved_face)
{
    // Arial is the name asked for, Liberation Sans the face that draws. Code that needs the real
    // face must ask the typeface, not the family of the font.
    t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 100);
    EXPECT_EQ(std::string(jfont_get_family(f)->s_name), "Arial");
    EXPECT_EQ(f->font.getTypefacePtr()->getName(), "Liberation Sans");
    // The size is the em size: Liberation Sans spans (1854 + 434) / 2048 of it.
    EXPECT_NEAR(jfont_get_font_size(f), 100, 1e-3);
    t_jgraphics_font_extents e;
    jfont_extents(f, &e);
    // The height is larger than the size: 100 * 2288 / 2048 is about 111.7, of which about 90.5
    // are ascent. Taking the size for the line height would come out too small.
    EXPECT_NEAR(e.height, 100 * 2288.0 / 2048, 0.01);
    EXPECT_NEAR(e.ascent, 100 * 1854.0 / 2048, 0.01);
    // The advance is reported as 0, so it can't be used to reserve room for the widest character.
    EXPECT_EQ(e.max_x_advance, 0);
    EXPECT_NEAR(jfont_get_heighttocharheightratio(f), 2288.0 / 2048, 1e-4);
    jfont_destroy(f);
}

TEST_F(font_test, bold_and_italic_draw_with_faces_of_their_own)
{
    // Slant comes before weight, as in jfont_create, so (0, 1) is bold and (1, 0) is italic.
    auto width = [](const char *family, long slant, long weight) {
        t_jfont *f = jfont_create(family, static_cast<t_jgraphics_font_slant>(slant),
                                  static_cast<t_jgraphics_font_weight>(weight), 12);
        double w = 0;
        jfont_text_measure(f, "Hello", &w, nullptr);
        // The style is read and held by value before the font is destroyed.
        const juce::String face = f->font.getTypefacePtr()->getStyle();
        jfont_destroy(f);
        return std::make_pair(w, face);
    };
    const auto [regular, regular_face] = width("Lato Regular", 0, 0);
    const auto [bold, bold_face] = width("Lato Regular", 0, 1);
    const auto [italic, italic_face] = width("Lato Regular", 1, 0);
    EXPECT_EQ(regular_face, "Regular");
    EXPECT_EQ(bold_face, "Heavy");
    EXPECT_EQ(italic_face, "Italic");
    // If bold had fallen back to the regular face, both widths would be the same and this would
    // fail.
    EXPECT_GT(bold, regular * 1.02); // Heavy's "Hello" is 2.8 % wider
    EXPECT_NE(italic, regular);
}

TEST_F(font_test, create_flags_and_setters)
{
    t_jfont *f = jfont_create(nullptr, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    // With no family given, the font takes JUCE's default sans serif name.
    EXPECT_EQ(f->font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_NEAR(jfont_get_font_size(f), 12, 1e-4);
    // On creation, a 2 for slant or weight counts as italic or bold.
    t_jfont *g = jfont_create("", static_cast<t_jgraphics_font_slant>(2), static_cast<t_jgraphics_font_weight>(2), 12);
    EXPECT_EQ(jfont_get_slant(g), JGRAPHICS_FONT_SLANT_ITALIC);
    EXPECT_EQ(jfont_get_weight(g), JGRAPHICS_FONT_WEIGHT_BOLD);
    // The setter differs from creation: here a 2 means normal. The font was italic before, so the
    // check below shows that the call had an effect.
    jfont_set_slant(g, static_cast<t_jgraphics_font_slant>(2));
    EXPECT_EQ(jfont_get_slant(g), JGRAPHICS_FONT_SLANT_NORMAL);
    jfont_set_weight(g, JGRAPHICS_FONT_WEIGHT_NORMAL);
    t_jfont *same = jfont_create(nullptr, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    // Two separate fonts made with the same arguments are equal, so the comparison is by content
    // and not by pointer.
    EXPECT_EQ(jfont_isequalto(f, same), 1);
    EXPECT_EQ(jfont_isequalto(f, g), 0);
    jfont_destroy(same);
    jfont_set_underline(g, 1);
    EXPECT_EQ(jfont_get_underline(g), 1);
    jfont_set_font_size(g, 20);
    EXPECT_NEAR(jfont_get_font_size(g), 20, 1e-4);
    jfont_set_family(g, gensym("Lato"));
    EXPECT_EQ(std::string(jfont_get_family(g)->s_name), "Lato");
    // The same pointer comes back with one more reference, which is why g is destroyed twice
    // below. With one destroy fewer the font would leak.
    EXPECT_EQ(jfont_reference(g), g);
    jfont_destroy(g);
    jfont_destroy(g);
    jfont_destroy(f);
    jfont_destroy(nullptr);
    EXPECT_EQ(jfont_get_family(nullptr), gensym(""));
    EXPECT_EQ(jfont_get_font_size(nullptr), 0);
    // Two null fonts do not count as equal, unlike in a plain pointer comparison.
    EXPECT_EQ(jfont_isequalto(nullptr, nullptr), 0);
}

TEST_F(font_test, measuring_text)
{
    t_jfont *f = jfont_create("Lato", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    // The -1 marks values that were not written. With null text the width keeps it, while the
    // height is still set.
    double w = -1, h = -1;
    jfont_text_measure(f, nullptr, &w, &h);
    EXPECT_EQ(w, -1);
    EXPECT_NEAR(h, 12, 1e-3); // Lato's ascender and descender span its em
    jfont_text_measure(f, "Hello", &w, &h);
    EXPECT_NEAR(w, f->font.getStringWidthFloat("Hello"), 1e-4);
    double mw, mh;
    jfont_get_em_dimensions(f, &mw, &mh);
    // The em width is that of the letter M in this font, not the font size.
    EXPECT_NEAR(mw, f->font.getStringWidthFloat("M"), 1e-4);
    long lines = -1;
    // The limit is 60. The text has to break into several lines, and the width returned must not
    // go beyond that limit.
    jfont_text_measuretext_wrapped(f, "one two three four five six seven", 60, 0, &w, &h, &lines);
    EXPECT_GT(lines, 1);
    EXPECT_LE(w, 60);
    // A word shorter than the limit stays on one line.
    jfont_text_measuretext_wrapped(f, "one", 200, 0, &w, &h, &lines);
    EXPECT_EQ(lines, 1);
    jfont_destroy(f);
}

TEST_F(font_test, measuring_characters_no_face_has_ends)
{
    // Liberation Sans lacks the small triangle and the box-drawing signs:
    // measuring them walks the fallback faces, and that walk must end.
    for (const char *text : {"Palette  \xe2\x96\xbe", "\xe2\x96\xbc \xe2\x96\xb2", "\xf0\x9f\x80\x80"}) {
        t_jfont *f = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
        double w = -1, h = -1;
        jfont_text_measure(f, text, &w, &h);
        // The width starts at -1, so this also shows that the call returned and wrote a result.
        EXPECT_GE(w, 0) << text;
        jfont_destroy(f);
    }
}

TEST_F(font_test, ellipsis_in_the_buffer)
{
    t_jfont *f = jfont_create("DejaVu Sans", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
    // The limits in the table are built from widths measured with the same font, so the cases
    // don't depend on exact glyph sizes.
    double full = f->font.getStringWidthFloat("abcdefgh");
    double dots = f->font.getStringWidthFloat(juce::String::charToString(0x2026));
    struct ellipsis_case {
        const char *name;
        const char *text;
        double width;
        long buffer;
        const char *expected;
    };
    // Six letters and the three bytes of the ellipsis make nine bytes, or ten with the terminator.
    // The table holds a pointer into this string, so it must outlive the loop.
    std::string cut_two = "abcdef\xe2\x80\xa6";
    // The limit dots / 2 is narrower than the ellipsis itself, and the text is then left whole and
    // not emptied. With a buffer of 8 there is room for 7 bytes: six letters and one byte of the
    // ellipsis, so the ellipsis is dropped altogether.
    const ellipsis_case cases[] = {
        {"fits", "abcdefgh", full + 1, 64, "abcdefgh"},
        {"nothing_fits", "abcdefgh", dots / 2, 64, "abcdefgh"},
        {"cut", "abcdefgh", f->font.getStringWidthFloat("abcdef") + dots + 0.01, 64, cut_two.c_str()},
        // A short buffer cuts the ellipsis at a whole character.
        {"short_buffer", "abcdefgh", f->font.getStringWidthFloat("abcdef") + dots + 0.01, 8, "abcdef"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        char buffer[64];
        std::strcpy(buffer, k.text);
        // The text is changed in place. The length passed is the one from the table, which can be
        // smaller than the real array of 64.
        jfont_ellipsifytext(f, buffer, k.buffer, k.width);
        EXPECT_STREQ(buffer, k.expected);
    }
    // Each character takes two bytes. A cut counted in bytes could split one; the result must keep
    // two whole characters and then the ellipsis.
    char accented[64] = "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9";
    // The extra 0.01 keeps rounding from making an exact fit look too wide.
    jfont_ellipsifytext(f, accented, 64, f->font.getStringWidthFloat(juce::CharPointer_UTF8("\xc3\xa9\xc3\xa9")) + dots + 0.01);
    EXPECT_STREQ(accented, "\xc3\xa9\xc3\xa9\xe2\x80\xa6");
    jfont_destroy(f);
}

TEST_F(font_test, the_font_list_and_names)
{
    long count = 0;
    t_symbol **list = nullptr;
    // The call allocates the array, and the caller frees it with sysmem_freeptr. The symbols it
    // points to are not freed here.
    ASSERT_EQ(jfont_getfontlist(&count, &list), 0);
    std::vector<std::string> names;
    for (long i = 0; i < count; ++i)
        names.push_back(list[i]->s_name);
    sysmem_freeptr(list);
    for (const char *expected : {"Lato", "Lato Heavy Italic", "Liberation Sans", "Liberation Sans Bold", "DejaVu Sans Book"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    // The regular face is listed under the family name alone, as "Lato". Book is not shortened in
    // that way: "DejaVu Sans Book" is in the list.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Lato Regular"), names.end());
    // Without a place for the count the call reports -1.
    EXPECT_EQ(jfont_getfontlist(nullptr, &list), -1);

    t_symbol *family = nullptr, *style = nullptr;
    // Both parts of the answer describe the installed face, so the name Arial is gone after this
    // call.
    jfont_normalizefontname(gensym("Arial"), &family, &style);
    EXPECT_EQ(std::string(family->s_name), "Liberation Sans");
    EXPECT_EQ(std::string(style->s_name), "Regular");
    EXPECT_EQ(jfont_isfixedwidth("DejaVu Sans Mono"), 1);
    EXPECT_EQ(jfont_isfixedwidth("DejaVu Sans"), 0);
    EXPECT_STRNE(jfont_get_default_fixedwidth_name(), "");
    jfont_copy_juce_platform_fontname(nullptr, 0);
    char name[8];
    jfont_copy_juce_platform_fontname(name, sizeof name);
    // The buffer has eight bytes, so the copy is cut to seven characters and the terminator.
    EXPECT_EQ(std::string(name), jfont_juce_platform_sansserif().substr(0, 7));
}

// A box's font: its name and size, its face as weight and slant.
TEST_F(font_test, fonts_of_boxes_and_font_numbers)
{
    zov_test::test_box_class("fonttestbox", JBOX_TEXTFIELD | JBOX_FONTATTR);
    zov_test::patcher_fixture p{1};
    t_jbox *b = p.make("fonttestbox", zov_test::box_dictionary({{"patching_rect", "0 0 60 20"}}));
    ASSERT_NE(b, nullptr);
    t_atom a;
    atom_setsym(&a, gensym("Lato"));
    // Name, size and face are set one by one, as separate properties of the box, and
    // jbox_createfont has to bring them together.
    object_attr_setvalueof(b, gensym("fontname"), 1, &a);
    jbox_setfontsize(b, 15);
    struct face_case {
        const char *face;
        long weight, slant;
    };
    const face_case faces[] = {{"regular", 0, 0}, {"bold", 1, 0}, {"italic", 0, 1}, {"bold_italic", 1, 1}};
    for (const face_case &k : faces) {
        SCOPED_TRACE(k.face);
        atom_setsym(&a, gensym(k.face));
        object_attr_setvalueof(b, gensym("fontface"), 1, &a);
        // Both start at -1, so a value that was never written can't pass for 0.
        long weight = -1, slant = -1;
        jbox_fontface_to_weight_slant(&b->b_ob, &weight, &slant);
        EXPECT_EQ(weight, k.weight);
        EXPECT_EQ(slant, k.slant);
        // Each call makes a new font from the box's present attributes, so a change of face shows
        // in the next font. The caller destroys it.
        t_jfont *f = jbox_createfont(&b->b_ob);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(jfont_get_family(f), gensym("Lato"));
        EXPECT_EQ(jfont_get_font_size(f), 15);
        EXPECT_EQ(jfont_get_weight(f), k.weight);
        EXPECT_EQ(jfont_get_slant(f), k.slant);
        jfont_destroy(f);
    }
    long weight = -1, slant = -1;
    // With no box both values are set to 0, regular and upright, instead of being left alone.
    jbox_fontface_to_weight_slant(nullptr, &weight, &slant);
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(slant, 0);
    EXPECT_EQ(jbox_createfont(nullptr), nullptr);

    // A number no font table knows is the default face.
    t_jfont *numbered = jfont_create_from_zovfont(999, 11);
    ASSERT_NE(numbered, nullptr);
    // The expected name comes from fontinfo_getname and is not spelled out, so the two have to
    // agree on the face for an unknown number.
    EXPECT_EQ(jfont_get_family(numbered), fontinfo_getname(999));
    EXPECT_EQ(jfont_get_font_size(numbered), 11);
    jfont_destroy(numbered);
}

TEST_F(font_test, text_on_a_context_advances_the_current_point)
{
    canvas c(200, 40);
    jgraphics_select_font_face(c.g, "Lato", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD);
    jgraphics_set_font_size(c.g, 20);
    // The weight was given before the size, and setting the size must not lose it.
    EXPECT_TRUE(c.g->state->font.font.isBold());
    jgraphics_move_to(c.g, 10, 30);
    jgraphics_show_text(c.g, "ab");
    double x, y;
    jgraphics_get_current_point(c.g, &x, &y);
    double w;
    jgraphics_text_measure(c.g, "ab", &w, nullptr);
    // The point moves right by the measured width of the text and stays on the baseline at y 30.
    EXPECT_NEAR(x, 10 + w, 0.5);
    EXPECT_EQ(y, 30);
    // There is no move_to in between, so the second text starts where the first one ended.
    jgraphics_show_text(c.g, "ab");
    int left = 0, right = 0;
    // Counts the well covered pixels on each side of x = 10 + w, the border between the two texts.
    for (int px = 0; px < 200; ++px)
        for (int py = 0; py < 40; ++py)
            (px < 10 + w ? left : right) += c.alpha(px, py) > 127;
    EXPECT_GT(left, 20);
    // The second text may start at a fraction of a pixel, which changes the edge pixels, so the
    // counts only have to agree within a quarter.
    EXPECT_NEAR(right, left, left / 4); // the second text right after the first
    jgraphics_new_path(c.g);
    jgraphics_move_to(c.g, 0, 20);
    jgraphics_text_path(c.g, "M");
    // JUCE counts a path with nothing but a start point as empty, so the move_to alone would not
    // pass; the outline of the M has to be there.
    EXPECT_FALSE(c.g->path.isEmpty());
    EXPECT_EQ(jgraphics_system_canantialiastexttotransparentbg(), 1);
}

TEST_F(font_test, select_jfont_copies_the_font)
{
    canvas c;
    t_jfont *f = jfont_create("Lato", JGRAPHICS_FONT_SLANT_ITALIC, JGRAPHICS_FONT_WEIGHT_NORMAL, 30);
    jgraphics_select_jfont(c.g, f);
    // The font is changed after it was selected. The context must stay at 30, so the order of
    // these two calls is the point of the test.
    jfont_set_font_size(f, 10);
    t_jgraphics_font_extents e;
    jgraphics_font_extents(c.g, &e);
    // The extents have to match the font held in the context's state, which is the one that draws.
    EXPECT_NEAR(e.height, c.g->state->font.font.getHeight(), 1e-4);
    EXPECT_NEAR(e.height, 30, 1e-3);
    jgraphics_set_underline(c.g, 1);
    EXPECT_TRUE(c.g->state->font.font.isUnderlined());
    jfont_destroy(f);
}

}

namespace {

// The font map's typefaces name themselves as fontconfig names the face in
// the user's language, else as the face calls itself.
TEST_F(font_test, typefaces_name_themselves_in_the_users_language)
{
    const char *saved = std::getenv("LANGUAGE");
    // The text is copied at once, because a later setenv can make the pointer from getenv invalid.
    // After that, saved only tells whether the variable was set.
    const std::string before = saved ? saved : "";
    const struct {
        const char *language, *family, *style, *shown_family, *shown_style;
    } cases[] = {
        {"en", "Lato", "Bold", "Lato", "Bold"},
        {"de_DE", "Lato", "Italic", "Lato", "Italic"},
        {"en", "DejaVu Sans", "Book", "DejaVu Sans", "Book"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.language);
        // The language is set before the typeface is fetched, so that the names are looked up
        // under it.
        setenv("LANGUAGE", c.language, 1);
        juce::Font f(c.family, 12.0f, juce::Font::plain);
        if (*c.style)
            f.setTypefaceStyle(c.style);
        // Asks the font map directly, so the result doesn't depend on which look and feel is the
        // default.
        juce::Typeface::Ptr t = zov_draw::typeface_for_font(f);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getLocalizedFontFamily(), juce::String(c.shown_family));
        if (*c.style) {
            EXPECT_EQ(t->getLocalizedFontStyle(), juce::String(c.shown_style));
        }
    }
    // The environment belongs to the whole process, so the old value is put back for later tests.
    // A variable that was not set before is removed, which is not the same as leaving it empty.
    if (saved)
        setenv("LANGUAGE", before.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

}
