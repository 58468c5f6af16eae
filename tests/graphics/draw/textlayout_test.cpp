/*
 * Exercises the jtextlayout calls through a real font and layout, checking what they report
 * against numbers worked out from the font and the box. A test sets text in one of three ways, as
 * a string in a box, as a string with no box, or as a jstring of several runs, and then reads the
 * result back by character, box, measure or path. The last two tests draw into a small canvas and
 * judge the colours by its pixels. Font and layout are made afresh for each test, so no text or
 * colour carries over.
 */
#include "tests/graphics/draw/draw_fixture.h"

#include <string>

namespace {

using zov_test::canvas;

class textlayout_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        font = jfont_create("Lato", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
        layout = jtextlayout_create();
    }
    // The layout goes before the font, because the tests hand that font to the layout and it may
    // be the one last used.
    void TearDown() override
    {
        jtextlayout_destroy(layout);
        jfont_destroy(font);
    }
    // Reads back what the layout holds after cutting or wrapping, which can be shorter than the
    // string given. Each character is narrowed to one byte, so this suits ASCII text only.
    std::string text() const
    {
        std::string out;
        for (long i = 0; i < jtextlayout_getnumchars(layout); ++i) {
            int64_t c = 0;
            jtextlayout_getchar(layout, i, &c);
            out += static_cast<char>(c);
        }
        return out;
    }
    t_jfont *font = nullptr;
    t_jtextlayout *layout = nullptr;
};

TEST_F(textlayout_test, an_empty_box_lays_out_nothing)
{
    // One box has no width and the other no height; either alone is enough to leave the layout
    // without characters.
    for (auto [w, h] : {std::pair{0.0, 20.0}, std::pair{100.0, 0.0}}) {
        jtextlayout_set(layout, "text", font, 0, 0, w, h, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                        static_cast<t_jgraphics_textlayout_flags>(0));
        EXPECT_EQ(jtextlayout_getnumchars(layout), 0);
        // Starting at -1 shows that the call wrote 0 and did not just leave the variable alone.
        long lines = -1;
        jtextlayout_measuretext(layout, 0, -1, 1, nullptr, nullptr, &lines);
        EXPECT_EQ(lines, 0);
    }
}

TEST_F(textlayout_test, the_first_baseline_is_the_ascent_below_the_top)
{
    jtextlayout_set(layout, "Hi", font, 5, 10, 100, 40, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    static_cast<t_jgraphics_textlayout_flags>(0));
    t_rect box;
    ASSERT_EQ(jtextlayout_getcharbox(layout, 0, &box), 0);
    // The character box is as tall as the font and begins at the top of the layout box, y 10,
    // which puts the baseline one ascent below 10.
    EXPECT_NEAR(box.y, 10, 1e-3);
    EXPECT_NEAR(box.x, 5, 1e-3);
    EXPECT_NEAR(box.height, font->font.getHeight(), 1e-3);
    // "Hi" has the indices 0 and 1, so 2 is the first one past the end. A bad index, a null result
    // and a null layout each give -1.
    EXPECT_EQ(jtextlayout_getcharbox(layout, 2, &box), -1);
    EXPECT_EQ(jtextlayout_getcharbox(layout, 0, nullptr), -1);
    EXPECT_EQ(jtextlayout_getcharbox(nullptr, 0, &box), -1);
    int64_t c;
    EXPECT_EQ(jtextlayout_getchar(layout, -1, &c), -1);
}

TEST_F(textlayout_test, one_line_flags_cut_the_text)
{
    const char *wide = "a rather long line that will not fit";
    jtextlayout_set(layout, wide, font, 0, 0, 60, 20, JGRAPHICS_TEXT_JUSTIFICATION_LEFT, JGRAPHICS_TEXTLAYOUT_NOWRAP);
    std::string cut = text();
    // The cut text must be shorter than the original and also a prefix of it: characters are
    // dropped from the end and nothing is put in their place.
    EXPECT_LT(cut.size(), std::string(wide).size());
    EXPECT_EQ(std::string(wide).substr(0, cut.size()), cut);
    jtextlayout_set(layout, wide, font, 0, 0, 60, 20, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    JGRAPHICS_TEXTLAYOUT_USEELLIPSIS);
    std::string dotted = text();
    // This has to stop the test, because with fewer than three characters size() - 3 would wrap
    // round to a huge position and substr would throw.
    ASSERT_GT(dotted.size(), 3u);
    EXPECT_EQ(dotted.substr(dotted.size() - 3), "..."); // JUCE's three dots
    double w;
    jtextlayout_measuretext(layout, 0, -1, 1, &w, nullptr, nullptr);
    // The dots count towards the width, so the text with its ellipsis still has to fit the 60 wide
    // box, give or take half a unit.
    EXPECT_LE(w, 60.5);
}

TEST_F(textlayout_test, wrapped_lines_are_counted)
{
    long lines = 0;
    // The box takes "second" with 2 to spare but not both words, so the only break is at the space
    // and two lines come out.
    jtextlayout_set(layout, "first second", font, 0, 0, font->font.getStringWidthFloat("second") + 2, 100,
                    JGRAPHICS_TEXT_JUSTIFICATION_LEFT, static_cast<t_jgraphics_textlayout_flags>(0));
    jtextlayout_measuretext(layout, 0, -1, 0, nullptr, nullptr, &lines);
    EXPECT_EQ(lines, 2);
}

TEST_F(textlayout_test, justification_places_the_block)
{
    jtextlayout_set(layout, "ab", font, 0, 0, 100, 50, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                    static_cast<t_jgraphics_textlayout_flags>(0));
    double w, h;
    jtextlayout_measuretext(layout, 0, -1, 1, &w, &h, nullptr);
    t_rect box;
    jtextlayout_getcharbox(layout, 0, &box);
    // The space left over is split evenly: a block 14 wide in a box of 100 would start at (100 -
    // 14) / 2 = 43. The height works the same way.
    EXPECT_NEAR(box.x, (100 - w) / 2, 0.5);
    EXPECT_NEAR(box.y, (50 - h) / 2, 0.5);
    jtextlayout_set(layout, "ab", font, 0, 0, 100, 50, JGRAPHICS_TEXT_JUSTIFICATION_RIGHT,
                    JGRAPHICS_TEXTLAYOUT_NOWRAP);
    jtextlayout_getcharbox(layout, 0, &box);
    // The width measured for the centred layout still holds here, since text and font are the
    // same.
    EXPECT_NEAR(box.x, 100 - w, 0.5);
}

TEST_F(textlayout_test, settext_starts_at_the_origin_baseline)
{
    jtextlayout_settext(layout, "xy", font);
    t_rect box;
    jtextlayout_getcharbox(layout, 0, &box);
    EXPECT_NEAR(box.x, 0, 1e-4);
    // Without a box the baseline itself lies at y 0, so the character's top is one ascent above it
    // and negative.
    EXPECT_NEAR(box.y, -font->font.getAscent(), 1e-4);
    t_jpath *p = jtextlayout_createpath(layout);
    EXPECT_FALSE(p->path.isEmpty());
    jgraphics_path_destroy(p);
    // A null layout still gives a path object, only an empty one, so it has to be destroyed like
    // the first.
    p = jtextlayout_createpath(nullptr);
    EXPECT_TRUE(p->path.isEmpty());
    jgraphics_path_destroy(p);
}

TEST_F(textlayout_test, strings_keep_each_runs_font)
{
    t_jfont *big = jfont_create("Lato", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 24);
    t_jstring *s = jstring_create();
    t_jrgba red{1, 0, 0, 1};
    // The length decides, not the terminator: 5 of the 7 characters are taken and "XX" never
    // reaches the string.
    jstring_appendlength(s, "smallXX", 5, font, &red);
    jstring_appendlength(s, "BIG", 3, big, &red);
    EXPECT_EQ(jstring_getjucestring(s)->getText(), "smallBIG");
    jtextlayout_settext_jstring(layout, s);
    EXPECT_EQ(text(), "smallBIG");
    t_rect small_box, big_box;
    jtextlayout_getcharbox(layout, 0, &small_box);
    // "small" fills the indices 0 to 4, so 5 is the "B", the first character in the 24 point font.
    jtextlayout_getcharbox(layout, 5, &big_box);
    // The sizes are 24 and 12, so the ratio should be near 2; 1.5 leaves room for rounding.
    EXPECT_GT(big_box.height, small_box.height * 1.5);
    // In a box the tallest font sets the first baseline.
    jtextlayout_settext_jstring_justified(layout, s, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                                          static_cast<t_jgraphics_textlayout_flags>(0), 0, 0, 300, 100);
    jtextlayout_getcharbox(layout, 5, &big_box);
    EXPECT_NEAR(big_box.y, 0, 0.5);
    long lines = 0;
    jtextlayout_measuretext(layout, 0, -1, 1, nullptr, nullptr, &lines);
    EXPECT_EQ(lines, 1);
    // Wrapped at word boundaries, each run in its font.
    double first_line;
    // Measured before more text is added, so that a box 2 wider than this holds "smallBIG" and has
    // no room for the next word.
    jtextlayout_measuretext(layout, 0, -1, 0, &first_line, nullptr, nullptr);
    jstring_appendlength(s, " more words", 11, font, &red);
    jtextlayout_settext_jstring_justified(layout, s, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                                          static_cast<t_jgraphics_textlayout_flags>(0), 0, 0, first_line + 2, 100);
    jtextlayout_measuretext(layout, 0, -1, 1, nullptr, nullptr, &lines);
    EXPECT_EQ(lines, 2);
    t_rect more;
    jtextlayout_getcharbox(layout, 9, &more); // "m" of "more" starts the second line
    EXPECT_NEAR(more.x, 0, 0.5);
    jstring_destroy(s);
    jstring_destroy(nullptr);
    jfont_destroy(big);
}

TEST_F(textlayout_test, drawing_uses_the_layout_colour)
{
    canvas c(100, 30);
    t_jrgba blue{0, 0, 1, 1};
    jtextlayout_settextcolor(layout, &blue);
    jtextlayout_set(layout, "MMMM", font, 0, 0, 100, 30, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    static_cast<t_jgraphics_textlayout_flags>(0));
    jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
    jtextlayout_draw(layout, c.g);
    bool blue_found = false, red_found = false;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 30; ++y) {
            // One pixel of pure opaque blue is enough, as the edges of the glyphs are blended.
            blue_found |= c.at(x, y) == juce::Colour(0xff0000ff);
            // The context's source colour is red, so red in any pixel would mean that the draw
            // used it instead of the layout's colour.
            red_found |= c.at(x, y).getRed() > 0;
        }
    EXPECT_TRUE(blue_found);
    EXPECT_FALSE(red_found);
    EXPECT_EQ(c.g->state->colour, juce::Colour(0xffff0000)); // the state came back
    // The new layout starts without characters and belongs to the caller, who destroys it.
    t_jtextlayout *plain = jtextlayout_withbgcolor(c.g, &blue);
    EXPECT_EQ(jtextlayout_getnumchars(plain), 0);
    jtextlayout_destroy(plain);
}

// An attributed string draws each run in its own colour, wrapped or on one
// line; a string of one colour takes it for the whole layout.
TEST_F(textlayout_test, an_attributed_string_draws_each_run_in_its_colour)
{
    const t_jrgba red{1, 0, 0, 1}, green{0, 1, 0, 1};
    struct row {
        const char *what;
        // Held as a pointer so that the last check in the loop can tell by address whether the
        // second run is red as well.
        const t_jrgba *second;
        long flags;
        bool red_left, green_right;
    } rows[] = {
        {"two colours wrapped", &green, 0, true, true},
        {"two colours on one line", &green, JGRAPHICS_TEXTLAYOUT_NOWRAP, true, true},
        {"one colour", &red, 0, true, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        canvas c(120, 30);
        t_jstring *s = jstring_create();
        jstring_appendlength(s, "MMM", 3, font, &red);
        // With the space the string has seven characters, so index 6 is the last "M".
        jstring_appendlength(s, " MMM", 4, font, r.second);
        jtextlayout_settext_jstring_justified(layout, s, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                                              static_cast<t_jgraphics_textlayout_flags>(r.flags), 0, 0, 120, 30);
        jtextlayout_draw(layout, c.g);
        t_rect last{};
        jtextlayout_getcharbox(layout, 6, &last);
        auto found = [&](int from, int to, bool (*is)(juce::Colour)) {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < 30; ++y)
                    if (is(c.at(x, y)))
                        return true;
            return false;
        };
        // The unary plus turns each lambda into a plain function pointer, the type that found
        // takes. The thresholds pass over blended edge pixels.
        auto reddish = +[](juce::Colour k) { return k.getAlpha() > 200 && k.getRed() > 200 && k.getGreen() < 50; };
        auto greenish = +[](juce::Colour k) { return k.getAlpha() > 200 && k.getGreen() > 200 && k.getRed() < 50; };
        // Half of the last letter's x stays inside the first run. With letters 10 wide and a space
        // of 3 the last begins at 53, and 26 is still within the first three letters, which end at
        // 30.
        const int split = static_cast<int>(last.x);
        EXPECT_EQ(found(0, split / 2, reddish), r.red_left);
        EXPECT_EQ(found(split, 120, greenish), r.green_right);
        EXPECT_FALSE(found(split, 120, reddish) && r.second != &red);
        jstring_destroy(s);
    }
}

}
