// The box text field with the toolkit: text measured, laid out and painted
// in the box's font.
#include "ui/textfield/textfield_toolkit.h"

#include "core/object/interfaces/textfield_interface.h"
#include "core/object/messages/dispatch.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "support/canvas_view.h"
#include "support/patcher_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using zov_test::box_dictionary;

t_symbol *s(const char *text)
{
    return gensym(text);
}

using zov_test::canvas_view;
using zov_test::canvas_view_new;

class textfield_toolkit_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        // The class is set up before anything else, because box() asks the patcher for "tfbox" by
        // name. JBOX_TEXTFIELD gives each box the field that field() and the tests reach through
        // b_textfield.
        zov_test::test_box_class("tfbox", JBOX_TEXTFIELD | JBOX_FONTATTR);
        textfield_initclass();
        // Repeated on purpose of the setup: each test in this class runs after the field class has
        // been initialised twice in a row.
        textfield_initclass();
        // An existing definition of the colour is left as it is, so this registers the grey at
        // most once however often SetUp runs. A channel of 0.541 is about 138 of 255, inside the
        // 100 to 200 band that the paint test counts as grey.
        if (!jcolor_lookup(s("toolbar_searchbar_emptytext"))) {
            const t_jrgba hint{0.541, 0.541, 0.541, 1};
            jcolor_new(s("toolbar_searchbar_emptytext"), &hint, nullptr, 0, "Search Field Hint", "Toolbar", nullptr);
        }
    }

    t_jbox *box(const char *text, const char *rect = "0 0 200 20")
    {
        return p.make("tfbox", box_dictionary({{"text", text}, {"patching_rect", rect}}));
    }
    // The box holds its field as a plain object pointer, so the cast is valid just for boxes whose
    // class was made with JBOX_TEXTFIELD.
    static _textfield *field(t_jbox *b) { return reinterpret_cast<_textfield *>(b->b_textfield); }

    // What the font itself measures for the text at the wrapping width.
    static void font_measure(t_jbox *b, const char *text, double wrap, double *w, double *h, long *lines)
    {
        // The font returned here belongs to this helper and is destroyed below. If it is null, the
        // ASSERT leaves the helper but not the calling test, which then carries on with the zeros
        // it passed in.
        t_jfont *font = jbox_createfont(&b->b_ob);
        ASSERT_NE(font, nullptr);
        jfont_text_measuretext_wrapped(font, text, wrap, 1, w, h, lines);
        jfont_destroy(font);
    }

    zov_test::patcher_fixture p{1};
};

TEST_F(textfield_toolkit_test, text_is_measured_in_the_box_font)
{
    for (double size : {12.0, 24.0}) {
        SCOPED_TRACE(size);
        t_jbox *b = box("hello world");
        object_attr_setfloat(&b->b_ob, _sym_fontsize, size);
        double fw = 0, fh = 0;
        long flines = 0;
        // The reference measurement wraps at 1000 less 8, the width left for text once the field's
        // horizontal margins are taken off the 1000 given to it below.
        font_measure(b, "hello world", 1000 - 8, &fw, &fh, &flines);
        // The width goes both ways: it enters as the room on offer and comes back as the width the
        // field needs, so it must be set before the call.
        double w = 1000, h = 0;
        long lines = 0;
        interface_textfield_getlayoutinfo(field(b), 1, &w, &h, &lines, nullptr, nullptr);
        // Text sizes are rounded up to a whole pixel before the margins are added: 61.3 becomes 62
        // and then 70. Taking off 0.0001 first keeps a hair of floating point excess from costing
        // a pixel, so 60.00005 gives 60 and not 61.
        EXPECT_DOUBLE_EQ(w, 8 + std::ceil(fw - 0.0001));
        EXPECT_DOUBLE_EQ(h, 6 + std::ceil(fh - 0.0001));
        EXPECT_EQ(lines, flines);
    }
}

TEST_F(textfield_toolkit_test, a_new_font_size_lays_the_text_out_again)
{
    t_jbox *b = box("some words to wrap");
    double w = 60, h = 0;
    long lines = 0;
    interface_textfield_getlayoutinfo(field(b), 0, &w, &h, &lines, nullptr, nullptr);
    const double small = h;
    // Nothing but the font size changes between the two calls. A layout kept from the first call
    // would give the same height and line count again, and both comparisons at the end would fail.
    object_attr_setfloat(&b->b_ob, _sym_fontsize, 30);
    // The first call may have overwritten the width, so 60 is set again to make both layouts wrap
    // at the same place.
    w = 60;
    h = 0;
    long more = 0;
    interface_textfield_getlayoutinfo(field(b), 0, &w, &h, &more, nullptr, nullptr);
    EXPECT_GT(h, small);
    EXPECT_GT(more, lines);
}

TEST_F(textfield_toolkit_test, the_field_font_is_the_box_font_underlined_when_set)
{
    t_jbox *b = box("x");
    for (char underline : {0, 1}) {
        object_attr_setchar(b->b_textfield, s("underline"), underline);
        // Each pass asks for a new font after the attribute is set and destroys it at the end, so
        // the underline seen is the one in force at the time of the call. The size is compared
        // with the box's own, since the field is expected to take it from there.
        auto *font = static_cast<t_jfont *>(object_method(b->b_textfield, s("createfont")));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(jfont_get_underline(font), underline);
        EXPECT_DOUBLE_EQ(jfont_get_font_size(font), b->b_fontsize);
        jfont_destroy(font);
    }
}

TEST_F(textfield_toolkit_test, the_layout_fills_the_box_less_its_margins)
{
    struct row {
        const char *text;
        const char *emptytext;
        char wordwrap;
        long chars; // -1: not asked (one line keeps the glyphs that fit)
        bool wraps;
    };
    // The character counts show which text was laid out: "one two three four five six" has 22
    // letters and 5 spaces, 27 in all, while the last row has no text and must yield the 9
    // characters of "type here".
    const row rows[] = {
        {"one two three four five six", "", 1, 27, true},
        {"one two three four five six", "", 0, -1, false},
        {"", "type here", 1, 9, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        t_jbox *b = box(r.text);
        // A width of 60 leaves 52 for the text after 8 of margins, narrow enough for the long text
        // to need several lines when wrapping is on.
        const t_rect narrow{0, 0, 60, 200};
        jbox_set_rect_for_sym(&b->b_ob, _sym_patching_rect, &narrow);
        // The width limit checked further down is worked out from 60, so the test stops here if
        // the box did not take the new rectangle.
        ASSERT_DOUBLE_EQ(b->b_patching_rect.width, 60);
        object_attr_setsym(b->b_textfield, s("emptytext"), s(r.emptytext));
        object_attr_setchar(b->b_textfield, s("wordwrap"), r.wordwrap);
        t_jtextlayout *layout = jtextlayout_create();
        // The layout is filled from the field's state at this call, so the placeholder and the
        // wrap setting have to be in place before it.
        textfield_setuptextlayout(b->b_textfield, nullptr, layout);
        if (r.chars >= 0) {
            EXPECT_EQ(jtextlayout_getnumchars(layout), r.chars);
        }
        double w = 0, h = 0;
        long lines = 0;
        jtextlayout_measuretext(layout, 0, -1, 0, &w, &h, &lines);
        EXPECT_EQ(lines > 1, r.wraps);
        if (r.wraps) {
            EXPECT_LE(w, 60 - 8);
        }
        jtextlayout_destroy(layout);
    }
}

// Answers "willpainttext" through the caller's flag, not a return value. With the flag at 1 the
// field is expected to leave the text to its owner, so the "ownerpaints" row finds neither colour.
void paints_itself(t_object *, char *flag)
{
    *flag = 1;
}

struct paint_row {
    const char *name;
    const char *text;
    bool editing; // the view is the edit view
    bool painter; // the owner answers "willpainttext"
    int blue;     // pixels drawn in the box's blue text colour
    int grey;     // pixels drawn in the placeholder grey
};

TEST_F(textfield_toolkit_test, paints_the_text_or_its_placeholder)
{
    // The two numbers serve as yes or no: the checks below ask whether such pixels exist, not how
    // many. The last two rows expect neither colour, though the box has text, since an edit view
    // or the owner is in charge of it.
    const paint_row rows[] = {
        {"text", "hello", false, false, 1, 0},
        {"placeholder", "", false, false, 0, 1},
        {"editing", "hello", true, false, 0, 0},
        {"ownerpaints", "hello", false, true, 0, 0},
    };
    // This class has the same flags as "tfbox" and differs by its "willpainttext" method, so a
    // different result comes from that answer alone.
    t_class *painter = zov_test::test_box_class("tfpainterbox", JBOX_TEXTFIELD | JBOX_FONTATTR);
    class_addmethod(painter, fn_cast<method>(paints_itself), "willpainttext", ATOM_PRIVATE, 0);
    for (const paint_row &r : rows) {
        SCOPED_TRACE(r.name);
        t_jbox *b = p.make(r.painter ? "tfpainterbox" : "tfbox",
                           box_dictionary({{"text", r.text}, {"patching_rect", "0 0 80 24"}}));
        const t_jrgba blue{0, 0, 1, 1};
        object_attr_setcolor(&b->b_ob, _sym_textcolor, &blue);
        object_attr_setsym(b->b_textfield, s("emptytext"), s("type here"));
        zov_test::canvas c(80, 24);
        // The canvas starts out white. A white pixel has red at 255 and so fails both colour tests
        // below, which leaves just the painted text to be counted.
        jgraphics_set_source_rgba(c.g, 1, 1, 1, 1);
        jgraphics_paint(c.g);
        canvas_view *v = canvas_view_new(c.g);
        if (r.editing)
            object_method(b->b_textfield, s("seteditview"), v);
        object_method(b->b_textfield, s("paint"), v);
        // The edit view is cleared before the view is freed at the end of the pass, or the field
        // would be left with a pointer to a dead object. Rows that never set one go through the
        // same call.
        object_method(b->b_textfield, s("seteditview"), nullptr);
        int blues = 0, greys = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x) {
                const juce::Colour px = c.at(x, y);
                // The comparison adds 0 or 1. Blue blended half into white at a glyph's edge is
                // near (127, 127, 255) and is not counted here because of its red, nor below as
                // grey because red and blue lie 128 apart.
                blues += px.getBlue() > 200 && px.getRed() < 100;
                greys += px.getRed() < 200 && std::abs(px.getRed() - px.getBlue()) < 8 && px.getRed() > 100;
            }
        EXPECT_EQ(blues > 0, r.blue > 0);
        EXPECT_EQ(greys > 0, r.grey > 0);
        zov_test::expect_matches_golden(c.surface->image, zov_test::source_folder("tests/ui/textfield/golden"),
                                        std::string("textfield_") + r.name);
        object_free(v);
    }
}

}
