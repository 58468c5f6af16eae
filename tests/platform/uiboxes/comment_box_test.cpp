/*
 * Checks how a comment box takes new words: from a set message, from its text attribute, and from
 * a message that shortens them to a width in pixels. Input goes in as typed atoms or attributes
 * and the result is read back from the text attribute, so the tests see the stored words.
 * Redrawing is checked through a field of the box, and widths by measuring the stored text again.
 */
#include "tests/platform/uiboxes/uibox_fixture.h"
#include "zov/attr.h"

#include "zov/jbox.h"
#include "zov/jcolor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class comment_box_test : public zov_test::uibox_test {
protected:
    std::string text_of(t_object *b) { return object_attr_getsym(b, gensym("text"))->s_name; }
    void truncate(t_object *b, const char *text, double width, const char *suffix)
    {
        // The suffix is optional: a null one sends two atoms, and the unset third is left out of
        // the count.
        t_atom av[3];
        atom_setsym(av, gensym(text));
        atom_setfloat(av + 1, width);
        if (suffix)
            atom_setsym(av + 2, gensym(suffix));
        object_method_typed(b, gensym("setwithtruncation"), suffix ? 3 : 2, av, nullptr);
    }
    static double width_of(const std::string &text)
    {
        // This must be the font the truncation test gives its box, Arial at 12, or the measured
        // width says nothing about the fit.
        t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, 12);
        double w = 0, h = 0;
        jfont_text_measure(font, text.c_str(), &w, &h);
        jfont_destroy(font);
        return w;
    }
};

TEST_F(comment_box_test, set_keeps_the_words_in_text)
{
    t_object *c = make("comment", 100, 14);
    ASSERT_NE(c, nullptr);
    t_atom av[3];
    atom_setsym(av, gensym("opacity"));
    // The atoms are joined with single spaces and the integer is written in decimal.
    atom_setlong(av + 1, 50);
    atom_setsym(av + 2, gensym("%"));
    object_method_typed(c, gensym("set"), 3, av, nullptr);
    EXPECT_EQ(text_of(c), "opacity 50 %");
    // One symbol holding spaces is shown as it is, not quoted.
    atom_setsym(av, gensym("mix with black  \xe2\x96\xbe"));
    object_method_typed(c, gensym("set"), 1, av, nullptr);
    EXPECT_EQ(text_of(c), "mix with black  \xe2\x96\xbe");
    // An empty set clears the words rather than leaving the old ones.
    object_method_typed(c, gensym("set"), 0, nullptr, nullptr);
    EXPECT_EQ(text_of(c), "");
}

// Windows built of comments change their texts and colours while shown:
// each change asks for the box to be drawn again.
TEST_F(comment_box_test, a_new_text_or_colour_is_drawn_again)
{
    t_object *c = make("comment", 100, 14);
    ASSERT_NE(c, nullptr);
    auto *box = reinterpret_cast<t_jbox *>(c);
    const t_jrgba orange{0.83, 0.33, 0, 1};
    for (const auto &change : std::vector<std::function<void()>>{
             [&] { object_attr_setsym(c, gensym("text"), gensym("Stream View")); },
             [&] { object_attr_setcolor(c, gensym("textcolor"), &orange); }}) {
        // Reset before each change, so that the 2 left by the text can't pass for the colour's.
        box->b_redrawkind = 0;
        change();
        EXPECT_EQ(box->b_redrawkind, 2);
    }
}

TEST_F(comment_box_test, truncation_keeps_the_suffix_and_fits_the_width)
{
    t_object *c = make("comment", 200, 14);
    ASSERT_NE(c, nullptr);
    object_attr_setsym(c, gensym("fontname"), gensym("Arial"));
    object_attr_setfloat(c, gensym("fontsize"), 12);
    const std::string suffix = "  \xe2\x96\xbe";
    // The word and its suffix fit in 186, so nothing is cut.
    truncate(c, "short", 186, suffix.c_str());
    EXPECT_EQ(text_of(c), "short" + suffix);
    // Too long for 100: the words give way, while the suffix stays whole at the end and counts
    // towards the width.
    truncate(c, "a theme colour name far too long to be shown in the popup at all", 100, suffix.c_str());
    const std::string cut = text_of(c);
    EXPECT_LE(width_of(cut), 100);
    EXPECT_EQ(cut.substr(cut.size() - suffix.size()), suffix);
    EXPECT_NE(cut.find("\xe2\x80\xa6"), std::string::npos);
    truncate(c, "no suffix here, but a long text all the same", 60, nullptr);
    EXPECT_LE(width_of(text_of(c)), 60);
    // Not a text: nothing changes.
    t_atom bad[2];
    // An integer stands where the words belong; the width is valid, so only the first atom can be
    // the reason for refusal.
    atom_setlong(bad, 3);
    atom_setfloat(bad + 1, 50);
    const std::string before = text_of(c);
    object_method_typed(c, gensym("setwithtruncation"), 2, bad, nullptr);
    EXPECT_EQ(text_of(c), before);
}

}
