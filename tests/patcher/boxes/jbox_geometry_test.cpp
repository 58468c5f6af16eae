/*
 * Checks how a box's rectangle follows its text, its font and direct rectangle changes, along with
 * hit tests, redraw requests and draw parameters. SetUp registers a plain class and a text class,
 * and the tests then make boxes of them from dictionaries in the fixture's patcher. The expected
 * sizes rest on the fixed-pitch measurements of the text field in use, so another font measure
 * would shift them. Two tests swap a shared interface, for text fields or for fonts, and have to
 * put it back before their local replacement goes out of scope.
 */
#include "zov/jbox.h"

#include "core/object/interfaces/textfield_interface.h"

#include "support/patcher_fixture.h"
#include "support/ratio_fonts.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

// Equal strings give the same symbol, so names such as b_fontname can be compared by pointer.
t_symbol *s(const char *text)
{
    return gensym(text);
}

// A vector lets one EXPECT_EQ compare x, y, width and height together and print them on failure.
// The comparison is exact, with no tolerance.
std::vector<double> rect_of(const t_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

constexpr long kTextFlags = JBOX_TEXTFIELD | JBOX_FONTATTR;

class jbox_geometry_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before every test, so the same class names are registered repeatedly within
        // one run.
        zov_test::test_box_class("jboxgeomplain", 0);
        zov_test::test_box_class("jboxgeomtext", kTextFlags);
    }
    patcher_fixture p{1};

    // The rectangle is what the box asks for, not always what it gets: "hello" in "0 0 3 3" ends
    // up 44 by 21.
    t_jbox *text_box(const char *text, const char *rect)
    {
        return p.make("jboxgeomtext", box_dictionary({{"text", text}, {"patching_rect", rect}}));
    }
};

TEST_F(jbox_geometry_test, setting_the_current_rectangle_notifies_nothing)
{
    t_jbox *b = text_box("hello", "10 10 100 20");
    t_rect r = b->b_patching_rect;
    // The view is added after the box is made, so it records only what the two jbox_setrect calls
    // cause.
    zov_test::recording_view *v = p.add_view();
    jbox_setrect(b, _sym_patching_rect, r.x, r.y, r.width, r.height);
    EXPECT_TRUE(v->words->empty());
    // A change of x alone is enough for a notice, and it arrives once, under the name of the
    // rectangle.
    jbox_setrect(b, _sym_patching_rect, r.x + 5, r.y, r.width, r.height);
    EXPECT_EQ(*v->words, std::vector<std::string>{"patching_rect"});
}

TEST_F(jbox_geometry_test, text_boxes_take_the_height_of_their_text)
{
    // 12-point fixed face: a character advances 7.2 and a line is 14.4
    // high; the margins add 8 across and 6 down. A box too narrow for its
    // text is re-wrapped to one line (no saved line count) when it is made.
    t_jbox *b = text_box("hello", "0 0 3 3");
    // Five characters take 5 * 7.2 = 36, plus 8 makes 44; one line takes 14.4 + 6 = 20.4, rounded
    // up to 21.
    EXPECT_EQ(rect_of(b->b_patching_rect), (std::vector<double>{0, 0, 44, 21}));
    // A width of 100 already holds the text and is kept, while the height of 90 shrinks to the 21
    // that one line needs.
    t_jbox *c = text_box("hello", "0 0 100 90");
    EXPECT_EQ(rect_of(c->b_patching_rect), (std::vector<double>{0, 0, 100, 21}));
}

TEST_F(jbox_geometry_test, an_empty_presentation_rectangle_stays_outside_the_presentation)
{
    t_jbox *b = p.make("jboxgeomplain", box_dictionary({{"patching_rect", "0 0 40 40"}}));
    // The four zeros must come back exactly, so no minimum size may be applied to this rectangle.
    jbox_setrect(b, _sym_presentation_rect, 0, 0, 0, 0);
    EXPECT_EQ(rect_of(b->b_presentation_rect), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(jbox_geometry_test, reline_steps_the_width_until_the_text_takes_the_lines)
{
    t_jbox *b = text_box("alpha beta gamma delta", "0 0 400 20");
    // The search starts from this width; an even start and steps of 2 are what make the parity
    // check below hold.
    ASSERT_EQ(b->b_patching_rect.width, 400);
    jbox_reline(b, _sym_patching_rect, 2);
    long lines = 0;
    double ratio = 0;
    jbox_measuretext(b, _sym_patching_rect, &lines, &ratio);
    EXPECT_EQ(lines, 2);
    // The widest that breaks into two lines, reached in steps of 2 from 400.
    EXPECT_EQ(static_cast<long>(b->b_patching_rect.width) % 2, 0);
    // On one line the 22 characters need 22 * 7.2 + 8 = 166.4, so a two-line width lies well below
    // 400.
    EXPECT_LT(b->b_patching_rect.width, 400);
    EXPECT_GT(b->b_patching_rect.width, 100);
}

TEST_F(jbox_geometry_test, reline_without_a_line_count_fits_the_wrapped_text)
{
    t_jbox *b = text_box("alpha beta gamma delta", "0 0 400 20");
    // At 60 wide no two neighbouring words share a line, since the shortest pair has 10 characters
    // and needs 72. The text therefore wraps to four lines, more than the height of 20 can show.
    jbox_setrect(b, _sym_patching_rect, 0, 0, 60, 20);
    long before = 0;
    double ratio = 0;
    jbox_measuretext(b, _sym_patching_rect, &before, &ratio);
    ASSERT_GT(before, 1);
    jbox_reline(b, _sym_patching_rect, -1);
    EXPECT_EQ(b->b_patching_rect.width, 60);
    // The text field is asked directly for its layout at the same width, which gives a height to
    // compare with that does not come from jbox_reline.
    double w = 60, h = 20;
    long lines = 0;
    interface_textfield_getlayoutinfo(reinterpret_cast<_textfield *>(b->b_textfield), 0, &w, &h, &lines, nullptr,
                                      nullptr);
    EXPECT_EQ(lines, before);
    EXPECT_EQ(b->b_patching_rect.height, h) << "every wrapped line shows";
}

TEST_F(jbox_geometry_test, reline_gives_up_past_the_widest_width)
{
    // One word cannot take two lines at any width below 4,800: the width
    // falls back to the wider of the narrowest and the current one.
    t_jbox *b = text_box("x", "0 0 60 20");
    // The narrowest width for "x" is 7.2 + 8 = 15.2, rounded up to 16, so the current 60 is the
    // wider one and stays.
    jbox_reline(b, _sym_patching_rect, 2);
    EXPECT_EQ(b->b_patching_rect.width, 60);
}

// Counts the measurements the box asks of the text field.
class counting_textfield final : public interface_textfield {
public:
    // The wrapped interface is borrowed, not owned, and must outlive this object.
    explicit counting_textfield(interface_textfield *inner) : inner_(inner) {}
    long textfield_settext(_textfield *tf, const char *text) override { return inner_->textfield_settext(tf, text); }
    void textfield_getlayoutinfo(_textfield *tf, long ws, double *w, double *h, long *lines, double *minw,
                                 double *minh) override
    {
        ++measures;
        inner_->textfield_getlayoutinfo(tf, ws, w, h, lines, minw, minh);
    }
    long textfield_sizeboxtofittext(_textfield *tf, t_symbol *name, double minw, double maxw) override
    {
        // Passed on without touching the count: only calls to textfield_getlayoutinfo made through
        // this object are counted.
        return inner_->textfield_sizeboxtofittext(tf, name, minw, maxw);
    }
    long measures = 0;

private:
    interface_textfield *inner_;
};

TEST_F(jbox_geometry_test, reline_measures_once_a_step_and_stops_past_4800)
{
    // Three hard lines never become two: the width grows in steps of 2
    // from the box's 16 (its one-line width) until it passes 4,800, and the
    // box then keeps its width.
    t_jbox *b = text_box("a\nb\nc", "0 0 60 20");
    // The widest line is one character: 7.2 + 8 = 15.2, rounded up to 16. The step count below
    // starts from this number.
    ASSERT_EQ(b->b_patching_rect.width, 16);
    interface_textfield *headless = get_textfield_interface();
    counting_textfield counter(headless);
    // Swapped in only after the box exists, so the measurements made while creating it are not
    // counted. The counter lives on the stack, so the former interface has to be restored before
    // the test returns.
    set_textfield_interface(&counter);
    jbox_reline(b, _sym_patching_rect, 2);
    set_textfield_interface(headless);
    EXPECT_EQ(b->b_patching_rect.width, 16);
    // One measurement of the current layout, one a step, then the size check
    // of the new rectangle (one, or two when the narrowest width is wider).
    long steps = (4802 - 16) / 2;
    // There are 2,393 steps, so the count must lie between 2,394 and 2,396. A second measurement
    // in each step would nearly double it and break the upper bound.
    EXPECT_GE(counter.measures, 1 + steps);
    EXPECT_LE(counter.measures, 1 + steps + 2);
}

TEST_F(jbox_geometry_test, long_texts_are_only_grown)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line\n";
    // Forty line breaks and a last word make 41 lines.
    text += "end";
    t_jbox *b = text_box(text.c_str(), "0 0 60 20");
    double height = b->b_patching_rect.height;
    // Two lines are far fewer than the text has, yet neither the width nor the height may change.
    jbox_reline(b, _sym_patching_rect, 2);
    EXPECT_EQ(b->b_patching_rect.width, 60);
    EXPECT_EQ(b->b_patching_rect.height, height);
}

TEST_F(jbox_geometry_test, font_sizes_have_a_floor_of_four)
{
    t_jbox *b = text_box("hello", "0 0 100 20");
    // A size below the floor is raised to 4, not refused.
    jbox_setfontsize(b, 2);
    EXPECT_EQ(b->b_fontsize, 4);
    jbox_setfontsize(b, 24);
    EXPECT_EQ(b->b_fontsize, 24);
    // The height follows the font without a separate resize: a line at 24 points is 28.8 high,
    // plus 6 is 34.8, rounded up to 35.
    EXPECT_EQ(b->b_patching_rect.height, 35);
}

// File version 0 turns a size of 9 into 9 * 1.333333333333 / 1.25, about 9.6, and version 1 leaves
// it at 9. Both ways of giving the size, from the dictionary and through jbox_setfontsize, must
// agree.
TEST_F(jbox_geometry_test, sizes_in_patchers_of_the_old_formats_are_scaled_by_the_font)
{
    struct {
        long fileversion;
        bool from_dictionary;
        double size;
    } cases[] = {
        {0, false, 9 * 1.333333333333 / 1.25},
        {0, true, 9 * 1.333333333333 / 1.25},
        {1, false, 9},
        {1, true, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.fileversion) + (c.from_dictionary ? " dictionary" : " set"));
        zov_test::ratio_fonts fonts;
        set_jfont_interface(&fonts);
        p.record()->p_fileversion = c.fileversion;
        t_jbox *b = c.from_dictionary
                        ? p.make("jboxgeomtext", box_dictionary({{"text", "hello"},
                                                                 {"patching_rect", "0 0 100 20"},
                                                                 {"fontname", "Lato"},
                                                                 {"fontsize", "9"}}))
                        : text_box("hello", "0 0 100 20");
        if (!c.from_dictionary) {
            // The name is written straight into the field before the size is set, because the
            // scaling makes a font of that name.
            b->b_fontname = s("Lato");
            jbox_setfontsize(b, 9);
        }
        // The font interface is cleared before fonts is destroyed at the end of this pass, and the
        // file version is put back to 1.
        set_jfont_interface(nullptr);
        p.record()->p_fileversion = 1;
        EXPECT_DOUBLE_EQ(b->b_fontsize, c.size);
        // Every font made for measuring must have been released again.
        EXPECT_EQ(fonts.live, 0);
        if (c.fileversion == 0) {
            // Exactly one font is made, at the unscaled size 9.
            EXPECT_EQ(fonts.made, std::vector<std::string>{"Lato 9"});
        }
    }
}

TEST_F(jbox_geometry_test, fontname_change_keeps_the_other_font_fields)
{
    t_jbox *b = text_box("hello", "0 0 100 20");
    // Size and face are set first, so that a name change which reset either of them would show.
    jbox_setfontsize(b, 14);
    b->b_fontface = 1;
    t_atom a;
    atom_setsym(&a, s("Lato"));
    object_attr_setvalueof(b, s("fontname"), 1, &a);
    EXPECT_EQ(b->b_fontname, s("Lato"));
    EXPECT_EQ(b->b_fontsize, 14);
    EXPECT_EQ(b->b_fontface, 1);
    atom_setsym(&a, s("bold_italic"));
    object_attr_setvalueof(b, s("fontface"), 1, &a);
    // The face is a sum of bits, bold 1 and italic 2, so bold_italic reads back as 3.
    EXPECT_EQ(b->b_fontface, 3);
}

TEST_F(jbox_geometry_test, intersects_includes_the_top_left_edge_only)
{
    t_jbox *b = p.make("jboxgeomplain", box_dictionary({{"patching_rect", "10 10 20 20"}}));
    // The box covers 10 up to, but not including, 30 in each direction: 29.9 is inside and x = 30
    // is outside.
    EXPECT_EQ(jbox_intersectspt(b, _sym_patching_rect, {10, 10}), 1);
    EXPECT_EQ(jbox_intersectspt(b, _sym_patching_rect, {29.9, 29.9}), 1);
    EXPECT_EQ(jbox_intersectspt(b, _sym_patching_rect, {30, 20}), 0);
    // The point lies within the box, but an unknown rectangle name gives 0.
    EXPECT_EQ(jbox_intersectspt(b, s("other_rect"), {15, 15}), 0);
}

TEST_F(jbox_geometry_test, redraws_reach_the_patchers_queue_only_with_visible_views)
{
    t_jbox *b = p.make("jboxgeomplain");
    zov_test::recording_view *v = p.add_view();
    // The two requests merge: the full redraw takes over from the contents redraw, leaving kind 2,
    // and the view hears a single "redraw" once the queue runs.
    jbox_redrawcontents(b);
    jbox_redraw(b);
    EXPECT_EQ(b->b_redrawkind, 2);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(*v->words, std::vector<std::string>{"redraw"});
    // Handling the redraw clears the kind, so nothing stays pending on the box.
    EXPECT_EQ(b->b_redrawkind, 0);
}

}

namespace {

TEST_F(jbox_geometry_test, draw_parameters_come_from_the_patcher)
{
    t_jbox *b = p.make("jboxgeomplain");
    t_jboxdrawparams d{};
    jbox_getdrawparams(b, nullptr, &d);
    EXPECT_FLOAT_EQ(d.d_inletheight, 8);
    EXPECT_FLOAT_EQ(d.d_outletheight, 8);
    EXPECT_FLOAT_EQ(d.d_borderthickness, 1);
    EXPECT_DOUBLE_EQ(d.d_bordercolor.red, 146 / 255.0);
    EXPECT_DOUBLE_EQ(d.d_boxfillcolor.alpha, 0);
    // Without an outline the border thickness drops to 0, even though d still holds the 1 from the
    // first call.
    b->b_outline = 0;
    jbox_getdrawparams(b, nullptr, &d);
    EXPECT_FLOAT_EQ(d.d_borderthickness, 0);
}

}
