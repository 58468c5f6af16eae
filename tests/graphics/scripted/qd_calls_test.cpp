// The older pen calls drawn headless into image surfaces: the integer and
// colour rules exactly, the antialiased shapes against goldens.
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"

#include "zov/boxcolor.h"
#include "zov/object.h"
#include "zov/qd.h"
#include "zov/symbol.h"

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using zov_test::canvas;

// A record is an object, so it has to go through object_free rather than delete. This frees the
// record alone, and the canvas keeps the context.
struct qd_deleter {
    void operator()(t_qd *x) const { object_free(x); }
};
using qd_ptr = std::unique_ptr<t_qd, qd_deleter>;

// Gives the tests a strict pixel check and registers the record's class on top of the plain
// drawing setup.
class qd_calls_test : public zov_test::draw_test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::draw_init();
        qd_initclass();
    }
    // Alpha is checked along with the colours because an untouched pixel is also black, only
    // transparent.
    static bool opaque_black(const canvas &c, int x, int y)
    {
        const juce::Colour p = c.at(x, y);
        return p.getAlpha() == 255 && p.getRed() == 0 && p.getGreen() == 0 && p.getBlue() == 0;
    }
};

TEST_F(qd_calls_test, every_call_is_bound_by_its_name)
{
    // The lookup goes through the running program's symbol table by plain name, so a call has to
    // be exported without C++ name mangling to be found.
    const char *names[] = {
        "qd_new", "qd_initialize", "qd_copystate", "qd_PenNormal", "qd_PenSize", "qd_GetPenLoc", "qd_MoveTo",
        "qd_Move", "qd_LineTo", "qd_Line", "qd_LineSegment", "qd_SetForeJColor", "qd_SetBackJColor",
        "qd_GetForeJColor", "qd_GetBackJColor", "qd_RGBForeColor", "qd_RGBBackColor", "qd_GetForeColor",
        "qd_GetBackColor", "qd_RGBColorToJRGBA", "qd_JRGBAToRGBColor", "qd_BoxcolorIndexForeColor", "qd_Black",
        "qd_White", "qd_SetCPixel", "qd_GetCPixel", "qd_SetRect", "qd_InsetRect", "qd_OffsetRect",
        "qd_InsetTRect", "qd_OffsetTRect", "qd_EqualTRect", "qd_TPtInTRect", "qd_TRectToRect", "qd_RectToTRect",
        "qd_TRectToRectZero", "qd_PaintTRect", "qd_PaintRect", "qd_EraseRect", "qd_FrameRect", "qd_PaintOval",
        "qd_FrameOval", "qd_PaintArc", "qd_FrameArc", "qd_PaintRoundRect", "qd_FrameRoundRect", "qd_OpenPoly",
        "qd_ClosePoly", "qd_OpenRgn", "qd_CloseRgn", "qd_PaintPoly", "qd_PaintRgn", "qd_FramePoly",
        "qd_FrameRgn", "qd_KillPoly", "qd_DisposeRgn"};
    // Guards the list itself: a name dropped by accident would otherwise pass unnoticed. Change
    // the number together with the list.
    EXPECT_EQ(std::size(names), 56u);
    for (const char *name : names)
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
}

TEST_F(qd_calls_test, a_new_record_borrows_the_context_and_starts_from_the_old_defaults)
{
    canvas c;
    // Made by class name as well as through the call.
    auto *by_name = static_cast<t_qd *>(object_new(gensym("nobox"), gensym("qd"), c.g));
    ASSERT_NE(by_name, nullptr);
    qd_ptr made(qd_new(c.g));
    // Both ways of making a record must give the same start state. Opaque black is the start value
    // for the back colour too, so an erase paints black until another colour is set.
    for (t_qd *x : {by_name, made.get()}) {
        EXPECT_EQ(x->g, c.g);
        EXPECT_EQ(x->pen_h, 0);
        EXPECT_EQ(x->pen_v, 0);
        EXPECT_EQ(x->pen_width, 1);
        EXPECT_EQ(x->pen_height, 1);
        EXPECT_EQ(x->recording, 0);
        for (const t_jrgba &col : {x->forecolor, x->backcolor}) {
            EXPECT_EQ(col.red, 0);
            EXPECT_EQ(col.alpha, 1);
        }
    }
    // Only this record is freed by hand, as the other belongs to its qd_ptr.
    object_free(by_name);
    // The context outlives the record.
    jgraphics_rectangle_fill_fast(c.g, 0, 0, 1, 1);
    EXPECT_TRUE(opaque_black(c, 0, 0));
}

TEST_F(qd_calls_test, initialize_and_copystate_keep_the_words_they_must)
{
    // Two contexts are needed to see that a copy leaves the target's own context in place.
    canvas c, d;
    qd_ptr a(qd_new(c.g)), b(qd_new(d.g));
    a->pen_h = 3;
    a->pen_width = 4;
    a->recording = 1;
    a->forecolor = {1, 0, 0, 1};
    a->kept[0] = 11;
    a->poly = 12;
    a->flags[1] = 13;
    a->extra[0] = 14;
    a->extra[3] = 15;
    // A marker that must outlast the copy: a has 12 in the same field, so the 99 found later
    // proves that it was skipped.
    b->poly = 99;
    // Target first, then source. The context and poly stay as they were in the target, and the
    // other fields checked below come from the source.
    qd_copystate(b.get(), a.get());
    EXPECT_EQ(b->g, d.g);
    EXPECT_EQ(b->pen_h, 3);
    EXPECT_EQ(b->pen_width, 4);
    EXPECT_EQ(b->recording, 1);
    EXPECT_EQ(b->forecolor.red, 1);
    EXPECT_EQ(b->kept[0], 11);
    EXPECT_EQ(b->poly, 99);
    EXPECT_EQ(b->flags[1], 13);
    EXPECT_EQ(b->extra[0], 14);
    EXPECT_EQ(b->extra[3], 15);

    // Points the record at another context and resets pen, colours and recording. The same call
    // serves other tests here to move one record to a fresh canvas.
    qd_initialize(a.get(), d.g);
    EXPECT_EQ(a->g, d.g);
    EXPECT_EQ(a->pen_h, 0);
    EXPECT_EQ(a->pen_width, 1);
    EXPECT_EQ(a->recording, 0);
    EXPECT_EQ(a->forecolor.red, 0);
    EXPECT_EQ(a->kept[0], 0);
    EXPECT_EQ(a->poly, 0);
    EXPECT_EQ(a->extra[0], 0);
    // The three 16-bit values and the last word survive a reset.
    EXPECT_EQ(a->flags[1], 13);
    EXPECT_EQ(a->extra[3], 15);
}

TEST_F(qd_calls_test, colours_convert_between_16_bit_and_unit_components)
{
    struct {
        double in;
        unsigned short out;
    } const to_16[] = {
        {0, 0}, {1, 65535}, {0.5, 32768}, {1.0 / 65535, 1}, {0.49999 / 65535, 0},
        // Out of range or not a number: clamped, never wrapped.
        {1.2, 65535}, {-0.3, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 65535}};
    for (const auto &row : to_16) {
        SCOPED_TRACE(row.in);
        const t_jrgba c{row.in, row.in, row.in, 0.25};
        // Starts at 1 in each channel so that an expected 0 has to be written and can't be a
        // leftover.
        RGBColor out{1, 1, 1};
        qd_JRGBAToRGBColor(&c, &out);
        EXPECT_EQ(out.red, row.out);
        EXPECT_EQ(out.green, row.out);
        EXPECT_EQ(out.blue, row.out);
    }
    // Every 16-bit value comes back unchanged, with alpha 1 on the way.
    for (unsigned v = 0; v <= 65535; ++v) {
        const RGBColor in{static_cast<unsigned short>(v), 0, static_cast<unsigned short>(65535 - v)};
        t_jrgba mid{};
        RGBColor back{};
        qd_RGBColorToJRGBA(&in, &mid);
        qd_JRGBAToRGBColor(&mid, &back);
        ASSERT_EQ(back.red, in.red) << v;
        ASSERT_EQ(back.blue, in.blue) << v;
        ASSERT_EQ(mid.alpha, 1);
    }
    const RGBColor half{32768, 0, 0};
    t_jrgba j{};
    qd_RGBColorToJRGBA(&half, &j);
    // Compared exactly, so the conversion has to multiply by this reciprocal of 65535. Dividing
    // could differ in the last bit.
    EXPECT_EQ(j.red, 32768 * 1.5259021896696422e-05);
}

TEST_F(qd_calls_test, fore_colours_become_the_source_and_back_colours_do_not)
{
    canvas c(4, 4);
    qd_ptr x(qd_new(c.g));
    const RGBColor magenta{65535, 0, 32768};
    qd_RGBForeColor(x.get(), &magenta);
    EXPECT_EQ(x->forecolor.red, 1);
    EXPECT_EQ(x->forecolor.green, 0);
    EXPECT_NEAR(x->forecolor.blue, 0.5000076, 1e-7);
    EXPECT_EQ(x->forecolor.alpha, 1);
    RGBColor got{};
    qd_GetForeColor(x.get(), &got);
    EXPECT_EQ(got.red, 65535);
    EXPECT_EQ(got.green, 0);
    EXPECT_EQ(got.blue, 32768);

    const RGBColor green{0, 65535, 0};
    qd_RGBBackColor(x.get(), &green);
    qd_GetBackColor(x.get(), &got);
    EXPECT_EQ(got.green, 65535);
    const t_jrgba translucent{0, 0, 1, 0.5};
    // The unit form keeps alpha, here 0.5, which the 16-bit colour has no room for.
    qd_SetBackJColor(x.get(), &translucent);
    t_jrgba back{};
    qd_GetBackJColor(x.get(), &back);
    EXPECT_EQ(back.alpha, 0.5);

    // The source is still the fore colour.
    jgraphics_rectangle_fill_fast(c.g, 0, 0, 1, 1);
    // Blue is 32768 of 65535, slightly above one half, and is stored as 128 of 255. Green or
    // translucent blue here would mean that a back colour had replaced the source.
    EXPECT_EQ(c.at(0, 0), juce::Colour(255, 0, 128));

    const t_jrgba jfore{0, 0, 1, 1};
    qd_SetForeJColor(x.get(), &jfore);
    jgraphics_rectangle_fill_fast(c.g, 1, 0, 1, 1);
    EXPECT_EQ(c.at(1, 0), juce::Colour(0, 0, 255));
    qd_White(x.get());
    jgraphics_rectangle_fill_fast(c.g, 2, 0, 1, 1);
    EXPECT_EQ(c.at(2, 0), juce::Colours::white);
    qd_Black(x.get());
    t_jrgba fore{};
    qd_GetForeJColor(x.get(), &fore);
    EXPECT_EQ(fore.red, 0);
    EXPECT_EQ(fore.alpha, 1);
}

TEST_F(qd_calls_test, box_colour_indexes_outside_the_palette_give_white)
{
    canvas c(4, 4);
    qd_ptr x(qd_new(c.g));
    for (int index : {0, 17, -1}) {
        SCOPED_TRACE(index);
        // Resets to black before each index, so white must come from this call and not from the
        // previous round.
        qd_Black(x.get());
        qd_BoxcolorIndexForeColor(x.get(), index);
        EXPECT_EQ(x->forecolor.red, 1);
        EXPECT_EQ(x->forecolor.green, 1);
        EXPECT_EQ(x->forecolor.blue, 1);
    }
    // The valid indexes are 1 to 16, and the expected colours come from the shared palette
    // function, so no table is repeated here.
    for (int index = 1; index <= 16; ++index) {
        t_jrgba expected{};
        set_jrgba_from_boxcolor_index(index, &expected);
        qd_BoxcolorIndexForeColor(x.get(), index);
        EXPECT_EQ(x->forecolor.red, expected.red) << index;
        EXPECT_EQ(x->forecolor.blue, expected.blue) << index;
    }
}

TEST_F(qd_calls_test, pixels_are_set_opaque_and_read_at_truncated_positions)
{
    canvas c(4, 4);
    const RGBColor orange{65535, 32768, 0};
    // Pixels are set and read on the surface itself, without a record, pen or source colour.
    qd_SetCPixel(c.surface, 2, 1, &orange);
    EXPECT_EQ(c.at(2, 1).getAlpha(), 255);
    RGBColor got{};
    // The position is cut, not rounded: (2.9, 1.7) reads pixel (2, 1), where rounding would read
    // (3, 2).
    qd_GetCPixel(c.surface, 2.9, 1.7, &got);
    EXPECT_EQ(got.red, 65535);
    // Going back to 16 bits multiplies by 257, and 128 * 257 is 32896, so a colour read from a
    // pixel need not equal the one that was set.
    EXPECT_EQ(got.green, 32896); // 8-bit storage: 128 of 255
    EXPECT_EQ(got.blue, 0);
}

TEST_F(qd_calls_test, integer_rectangles_follow_the_16_bit_rules)
{
    Rect r{};
    qd_SetRect(&r, 10, 20, 30, 50);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 50);
    // An inset moves all four edges inward: 10 and 30 become 12 and 28, 20 and 50 become 25 and
    // 45. The offset below shifts both edges of an axis alike and keeps the size.
    qd_InsetRect(&r, 2, 5);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.right, 28);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.bottom, 45);
    qd_OffsetRect(&r, -12, 100);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 16);
    EXPECT_EQ(r.top, 125);
    EXPECT_EQ(r.bottom, 145);
    // 16-bit arithmetic wraps as the old calls did.
    Rect big{};
    qd_SetRect(&big, 0, 0, 32767, 10);
    qd_OffsetRect(&big, 1, 0);
    EXPECT_EQ(big.right, -32768);

    t_rect t{};
    // The double form holds a size instead of far edges: 16 - 0 wide and 145 - 125 = 20 high.
    qd_RectToTRect(&r, &t);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 125);
    EXPECT_EQ(t.width, 16);
    EXPECT_EQ(t.height, 20);
}

TEST_F(qd_calls_test, double_rectangles_convert_truncating_toward_zero)
{
    struct {
        t_rect in;
        Rect out;      // top, left, bottom, right
        Rect out_zero; // from the size alone
    } const rows[] = {
        {{1.9, 0, 2.9, 3}, {0, 1, 3, 4}, {0, 0, 3, 2}},
        {{-1.5, -2.5, 1, 1}, {-2, -1, -1, 0}, {0, 0, 1, 1}},
        {{0.2, 0.7, 9.99, 0.29}, {0, 0, 0, 10}, {0, 0, 0, 9}},
    };
    for (const auto &row : rows) {
        // Filled with 9s so that the many expected zeros have to be written by the calls.
        Rect out{9, 9, 9, 9}, zero{9, 9, 9, 9};
        qd_TRectToRect(&row.in, &out);
        qd_TRectToRectZero(&row.in, &zero);
        EXPECT_EQ(out.top, row.out.top);
        EXPECT_EQ(out.left, row.out.left);
        EXPECT_EQ(out.bottom, row.out.bottom);
        EXPECT_EQ(out.right, row.out.right);
        EXPECT_EQ(zero.top, 0);
        EXPECT_EQ(zero.left, 0);
        EXPECT_EQ(zero.bottom, row.out_zero.bottom);
        EXPECT_EQ(zero.right, row.out_zero.right);
    }

    t_rect r{10, 20, 30, 40};
    // The origin moves in by the inset and the size shrinks by twice as much: 30 - 2 * 2 = 26 and
    // 40 - 2 * 3 = 34.
    qd_InsetTRect(&r, 2, 3);
    auto equal = [](const t_rect &a, const t_rect &b) { return qd_EqualTRect(&a, &b); };
    EXPECT_EQ(equal(r, {12, 23, 26, 34}), 1);
    qd_OffsetTRect(&r, -2, 0.5);
    EXPECT_EQ(equal(r, {10, 23.5, 26, 34}), 1);
    // Equality is exact, with no tolerance: a difference in the seventh decimal is enough to fail
    // it.
    EXPECT_EQ(equal(r, {10, 23.5, 26, 34.0000001}), 0);
}

TEST_F(qd_calls_test, points_on_every_edge_are_inside)
{
    // Spans 10 to 40 and 20 to 60 with all four edges included, unlike pixel fills, where the
    // right and bottom edges lie outside.
    const t_rect r{10, 20, 30, 40};
    struct {
        double x, y;
        long inside;
    } const rows[] = {{10, 20, 1}, {40, 60, 1}, {40, 20, 1}, {25, 60, 1}, {25, 40, 1},
                      {9.99, 30, 0}, {40.01, 30, 0}, {25, 19.99, 0}, {25, 60.01, 0}};
    for (const auto &row : rows)
        EXPECT_EQ(qd_TPtInTRect(&r, row.x, row.y), row.inside) << row.x << " " << row.y;
}

TEST_F(qd_calls_test, lines_fall_below_and_right_of_the_pen_with_square_caps_when_level)
{
    canvas c(24, 16);
    qd_ptr x(qd_new(c.g));
    qd_LineTo(x.get(), 10, 0);
    // From (0.5, 0.5) to (10.5, 0.5), one unit wide, square caps: pixels 0 to 10 of row 0.
    for (int px = 0; px <= 10; ++px)
        EXPECT_TRUE(opaque_black(c, px, 0)) << px;
    // The square cap ends the line at 11.0, so pixel 11 stays empty and pixel 10 is fully covered.
    EXPECT_EQ(c.alpha(11, 0), 0);
    EXPECT_EQ(c.covered_in_row(1), 0);
    EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_SQUARE);
    double h = 0, v = 0;
    qd_GetPenLoc(x.get(), &h, &v);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(v, 0);

    // Starts at (10, 0), where the last line left the pen. The slope is what switches the cap from
    // square to round.
    qd_LineTo(x.get(), 20, 10);
    EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_ROUND);

    // A vertical line two units wide covers the two columns right of the pen.
    qd_PenSize(x.get(), 2, 7);
    EXPECT_EQ(x->pen_height, 7);
    qd_MoveTo(x.get(), 2, 4);
    qd_Line(x.get(), 0, 8);
    EXPECT_EQ(jgraphics_get_line_width(c.g), 2);
    // The line runs half a pen width in, from (3, 5) to (3, 13), and the caps add 1 at each end,
    // which gives rows 4 to 13.
    for (int py = 4; py <= 13; ++py) {
        EXPECT_TRUE(opaque_black(c, 2, py)) << py;
        EXPECT_TRUE(opaque_black(c, 3, py)) << py;
    }
    EXPECT_EQ(c.alpha(1, 8), 0);
    EXPECT_EQ(c.alpha(4, 8), 0);
    qd_GetPenLoc(x.get(), &h, &v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 12);
    qd_PenNormal(x.get());
    EXPECT_EQ(x->pen_width, 1);
    EXPECT_EQ(x->pen_height, 1);

    // A segment leaves the pen where it was; Move only moves it.
    qd_LineSegment(x.get(), 20, 14, 23, 14);
    EXPECT_TRUE(opaque_black(c, 21, 14));
    qd_GetPenLoc(x.get(), &h, &v);
    EXPECT_EQ(h, 2);
    // Relative to (2, 12), where the vertical line ended: the result (7, 10) also confirms that
    // the segment did not move the pen down.
    qd_Move(x.get(), 5, -2);
    qd_GetPenLoc(x.get(), &h, &v);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(v, 10);
}

TEST_F(qd_calls_test, erase_paints_the_back_colour_and_keeps_the_fore_colour_as_source)
{
    canvas c(20, 10);
    qd_ptr x(qd_new(c.g));
    const RGBColor red{65535, 0, 0};
    qd_RGBForeColor(x.get(), &red);
    Rect r{0, 0, 10, 10}; // top, left, bottom, right
    // No back colour has been set, so the erase paints the default black although the fore colour
    // is red.
    qd_EraseRect(x.get(), &r);
    EXPECT_TRUE(opaque_black(c, 5, 5));
    EXPECT_EQ(c.alpha(10, 5), 0);
    Rect right{0, 10, 10, 20};
    // Red here proves that the erase put the fore colour back as the source. Without that the
    // rectangle would come out black.
    qd_PaintRect(x.get(), &right);
    EXPECT_EQ(c.at(15, 5), juce::Colour(255, 0, 0));
    const t_rect t{0, 0, 2, 2};
    qd_White(x.get());
    qd_PaintTRect(x.get(), &t);
    EXPECT_EQ(c.at(1, 1), juce::Colours::white);
}

TEST_F(qd_calls_test, framed_rectangles_stay_inside_their_bounds)
{
    canvas c(20, 20);
    qd_ptr x(qd_new(c.g));
    qd_PenSize(x.get(), 2, 2);
    Rect r{2, 2, 18, 18};
    qd_FrameRect(x.get(), &r);
    // The frame lies wholly inside the bounds of 2 to 18: columns 2 and 3 on the left, 16 and 17
    // on the right. A stroke centred on the edge would also cover 1 and 18.
    for (int i : {2, 3, 16, 17})
        EXPECT_TRUE(opaque_black(c, i, 10)) << i;
    EXPECT_EQ(c.alpha(1, 10), 0);
    EXPECT_EQ(c.alpha(4, 10), 0);
    EXPECT_EQ(c.alpha(18, 10), 0);
    EXPECT_EQ(c.alpha(10, 10), 0);
}

TEST_F(qd_calls_test, a_paint_arc_of_ninety_degrees_fills_twelve_to_three)
{
    canvas c(40, 40);
    qd_ptr x(qd_new(c.g));
    Rect r{0, 0, 40, 40};
    // Angles start at twelve o'clock and run clockwise. The sample points lie one in each quarter
    // around the centre (20, 20).
    qd_PaintArc(x.get(), &r, 0, 90);
    EXPECT_TRUE(opaque_black(c, 28, 10));
    EXPECT_EQ(c.alpha(10, 10), 0);
    EXPECT_EQ(c.alpha(28, 30), 0);
    EXPECT_EQ(c.alpha(10, 30), 0);

    canvas d(40, 40);
    qd_initialize(x.get(), d.g);
    // The last number is a sweep and not an end angle: 180 plus 90 covers the lower left quarter
    // only.
    qd_PaintArc(x.get(), &r, 180, 90); // six to nine o'clock
    EXPECT_TRUE(opaque_black(d, 10, 28));
    EXPECT_EQ(d.alpha(28, 10), 0);
    EXPECT_EQ(d.alpha(28, 28), 0);
}

TEST_F(qd_calls_test, recordings_collect_segments_into_a_path_the_caller_owns)
{
    canvas c(20, 20);
    qd_ptr x(qd_new(c.g));
    // A close that does not match the recording is refused and changes nothing.
    EXPECT_EQ(qd_ClosePoly(x.get()), nullptr);
    // A record has at most one recording at a time, and its kind, 2 for a region, decides which
    // close call is accepted.
    qd_OpenRgn(x.get());
    EXPECT_EQ(x->recording, 2);
    qd_OpenPoly(x.get()); // ignored during a recording
    EXPECT_EQ(x->recording, 2);
    EXPECT_EQ(qd_ClosePoly(x.get()), nullptr);
    EXPECT_EQ(x->recording, 2);
    qd_MoveTo(x.get(), 2, 2);
    qd_LineTo(x.get(), 18, 2);
    qd_LineTo(x.get(), 18, 18);
    // Only three sides are drawn. The fill closes the fourth, so (10, 10) still counts as inside.
    qd_LineTo(x.get(), 2, 18);
    // Nothing is drawn while recording.
    EXPECT_EQ(c.covered_in_row(2), 0);
    t_jpath *rgn = qd_CloseRgn(x.get());
    ASSERT_NE(rgn, nullptr);
    EXPECT_EQ(x->recording, 0);
    qd_PaintRgn(x.get(), rgn);
    EXPECT_TRUE(opaque_black(c, 10, 10));
    EXPECT_EQ(c.alpha(1, 10), 0);
    // The path outlives the recording, so whoever closed it has to dispose of it, once its last
    // drawing is done.
    qd_DisposeRgn(x.get(), rgn);

    canvas d(20, 20);
    qd_initialize(x.get(), d.g);
    // A marker that must be back at 0 after the polygon is closed.
    x->poly = 7;
    qd_OpenPoly(x.get());
    qd_LineSegment(x.get(), 4, 4, 16, 4); // its own sub-path
    t_jpath *poly = qd_ClosePoly(x.get());
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(x->poly, 0);
    // No recording is open any more, so this close has nothing to return.
    EXPECT_EQ(qd_CloseRgn(x.get()), nullptr);
    qd_PenSize(x.get(), 2, 2);
    qd_FramePoly(x.get(), poly);
    // Framing takes its line width from the pen. The pen was set after the recording ended, so the
    // size counts when the path is drawn, not when it is recorded.
    EXPECT_EQ(jgraphics_get_line_width(d.g), 2);
    EXPECT_TRUE(opaque_black(d, 10, 4));
    EXPECT_EQ(d.alpha(10, 8), 0);
    qd_KillPoly(x.get(), poly);
}

// Shapes drawn only through the pen calls, against pictures kept beside this test.
TEST_F(qd_calls_test, shapes_match_their_goldens)
{
    // The scenes are plain function pointers, so their lambdas can't capture anything and have to
    // do all their drawing through the record.
    struct scene {
        const char *name;
        void (*draw)(t_qd *);
    };
    const scene scenes[] = {
        {"qd_ovals_and_rounds",
         [](t_qd *x) {
             const RGBColor white{65535, 65535, 65535};
             qd_RGBBackColor(x, &white);
             // Rect lists top, left, bottom, right, so this is the whole canvas, 200 wide and 80
             // high. It gives the picture an opaque white ground.
             Rect all{0, 0, 80, 200};
             qd_EraseRect(x, &all);
             const RGBColor blue{8000, 20000, 50000};
             qd_RGBForeColor(x, &blue);
             Rect r{10, 10, 70, 60};
             qd_PaintOval(x, &r);
             qd_PenSize(x, 3, 3);
             qd_OffsetRect(&r, 60, 0);
             qd_FrameOval(x, &r);
             qd_OffsetRect(&r, 60, 0);
             // Sets the context's width directly and leaves the pen at 3 by 3, so the rounded
             // frame further down still goes by the pen.
             jgraphics_set_line_width(x->g, 1);
             qd_PaintRoundRect(x, &r, 16, 12);
             const RGBColor red{50000, 8000, 8000};
             qd_RGBForeColor(x, &red);
             Rect s{20, 140, 60, 190};
             qd_FrameRoundRect(x, &s, 20, 20);
         }},
        {"qd_arcs_and_polys",
         [](t_qd *x) {
             const RGBColor white{65535, 65535, 65535};
             qd_RGBBackColor(x, &white);
             Rect all{0, 0, 80, 200};
             qd_EraseRect(x, &all);
             const RGBColor green{6000, 40000, 12000};
             qd_RGBForeColor(x, &green);
             Rect r{10, 10, 70, 70};
             qd_PaintArc(x, &r, 45, 270);
             qd_PenSize(x, 4, 4);
             qd_OffsetRect(&r, 70, 0);
             // A negative start counts back from twelve o'clock, so this sweep runs from nine over
             // the top to three.
             qd_FrameArc(x, &r, -90, 180);
             qd_OpenPoly(x);
             qd_MoveTo(x, 150, 10);
             qd_LineTo(x, 190, 40);
             qd_LineTo(x, 160, 70);
             t_jpath *poly = qd_ClosePoly(x);
             qd_BoxcolorIndexForeColor(x, 5);
             qd_PaintPoly(x, poly);
             qd_Black(x);
             qd_PenSize(x, 1, 1);
             jgraphics_set_line_width(x->g, 1);
             // The path closed as a polygon is framed by the region call: both kinds are the same
             // path type. It is released only after this last use.
             qd_FrameRgn(x, poly);
             qd_KillPoly(x, poly);
             // Drawn after the recording has ended, so the line goes straight onto the canvas
             // again.
             qd_MoveTo(x, 140, 75);
             qd_LineTo(x, 195, 60);
         }},
    };
    for (const auto &k : scenes) {
        SCOPED_TRACE(k.name);
        // Each scene gets a new canvas and record, so pen, colours and line width can't carry over
        // from one picture to the next. The size must match the rectangles the scenes erase.
        canvas c(200, 80);
        qd_ptr x(qd_new(c.g));
        k.draw(x.get());
        // The scene's name also selects its golden picture, so renaming a scene means renaming the
        // picture too.
        zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/graphics/scripted/golden"),
                                        k.name);
    }
}

}
