/*
 * Checks the text field that works without a screen: how it measures and wraps text, notifies
 * views, resizes its box and lets an owner take over the measuring. Its fixed-width face makes
 * each expected size simple arithmetic on the number of code points. Most tests make a box, change
 * its field through the interface functions or attributes, and then measure it or read the box's
 * rectangle. Text, margins and the box's size are tied together, so a new text can change the
 * rectangle while the field is being edited.
 */
#include "patcher/boxes/textfield_headless.h"

#include "core/object/interfaces/textfield_interface.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/zstring.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

struct measured {
    double width;
    double height;
    long lines;
    double minwidth;
    double minheight;
};

class textfield_headless_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::test_box_class("textfieldowner", JBOX_TEXTFIELD | JBOX_FONTATTR); }

    t_jbox *box(const char *text)
    {
        return p.make("textfieldowner", box_dictionary({{"text", text}, {"patching_rect", "0 0 200 20"}}));
    }

    // The interface functions take the concrete field type, while the box stores a plain object
    // pointer. The fixture's open view ensures that the field already exists.
    static _textfield *field(t_jbox *b) { return reinterpret_cast<_textfield *>(b->b_textfield); }

    // width works in both directions: it goes in as the width to wrap at, margins included, and
    // comes back as the width the text takes up. The other members are results only.
    static measured measure(t_jbox *b, double width, long wsflag = 0)
    {
        measured m{width, 0, 0, 0, 0};
        interface_textfield_getlayoutinfo(field(b), wsflag, &m.width, &m.height, &m.lines, &m.minwidth,
                                          &m.minheight);
        return m;
    }

    patcher_fixture p{1};
};

TEST_F(textfield_headless_test, the_fixed_face_measures_advances_and_lines)
{
    // 12 points: 7.2 a code point, 14.4 a line; margins 4 3 4 3.
    t_jbox *b = box("abc");
    measured m = measure(b, 200);
    // 3 * 7.2 = 21.6 rounds up to 22, plus 4 + 4 of margins. The minimum width below has room for
    // one code point, 7.2 rounded up to 8.
    EXPECT_DOUBLE_EQ(m.width, 8 + 22);
    EXPECT_DOUBLE_EQ(m.height, 6 + 15);
    EXPECT_EQ(m.lines, 1);
    EXPECT_DOUBLE_EQ(m.minwidth, 8 + 8);
    EXPECT_DOUBLE_EQ(m.minheight, 6 + 15);
}

TEST_F(textfield_headless_test, wraps_at_the_last_space_that_fits_else_between_code_points)
{
    t_jbox *b = box("aaaa bbbb");
    // 5 code points fit in 36 + 8: "aaaa " then "bbbb".
    measured m = measure(b, 44);
    EXPECT_EQ(m.lines, 2);
    // The space at the break is not counted, so the longest line is 4 * 7.2 = 28.8, or 29. Taking
    // off 0.0001 before rounding up keeps a product that lands a hair above a whole number from
    // gaining an extra unit.
    EXPECT_DOUBLE_EQ(m.width, 8 + std::ceil(4 * 7.2 - 0.0001));
    interface_textfield_settext(field(b), "abcdefgh");
    // Without a space to break at, the lines are filled to the limit: "abc", "def", "gh".
    m = measure(b, 8 + 3 * 7.2);
    EXPECT_EQ(m.lines, 3);
    // A code point counts once: e with an acute accent is two bytes.
    interface_textfield_settext(field(b), "\xc3\xa9\xc3\xa9");
    // Two code points give 14.4, rounded up to 15. Counting the four bytes instead would give
    // 28.8, rounded up to 29.
    m = measure(b, 200);
    EXPECT_DOUBLE_EQ(m.width, 8 + std::ceil(2 * 7.2 - 0.0001));
}

TEST_F(textfield_headless_test, line_breaks_at_the_ends_add_whole_lines)
{
    t_jbox *b = box("text");
    double plain = measure(b, 200).height;
    interface_textfield_settext(field(b), "text\n\n");
    // One line of text is 15 high (its em); two more lines add 28.8, rounded up.
    EXPECT_DOUBLE_EQ(measure(b, 200).height, plain + 29);
    // Three breaks separate four lines, and the empty ones count even though there is no text at
    // all.
    interface_textfield_settext(field(b), "\n\n\n");
    measured m = measure(b, 200);
    EXPECT_EQ(m.lines, 4);
}

TEST_F(textfield_headless_test, without_word_wrap_nothing_wraps)
{
    t_jbox *b = box("aaaa bbbb cccc");
    object_attr_setchar(b->b_textfield, s("wordwrap"), 0);
    // 30 less 8 of margins leaves room for three code points, so these fourteen would certainly
    // wrap if word wrap were on.
    EXPECT_EQ(measure(b, 30).lines, 1);
}

TEST_F(textfield_headless_test, setting_the_same_text_twice_notifies_once_and_the_buffer_grows_exactly)
{
    t_jbox *b = box("");
    zov_test::recording_view *v = p.add_view();
    std::string forty(40, 'x');
    EXPECT_EQ(interface_textfield_settext(field(b), forty.c_str()), 0);
    // Setting the text it already has still succeeds with 0, but the view must not hear of it a
    // second time.
    EXPECT_EQ(interface_textfield_settext(field(b), forty.c_str()), 0);
    long textchanged = 0;
    for (const std::string &w : *v->words)
        textchanged += w == "textchanged";
    EXPECT_EQ(textchanged, 1);
    char *text = nullptr;
    long capacity = 0;
    // The capacity equals the text length of 40 and leaves out the terminating zero. text points
    // into the field's own buffer, so it is not freed here.
    object_method(b->b_textfield, s("gettextptr"), &text, &capacity);
    EXPECT_EQ(capacity, 40);
    EXPECT_EQ(std::string(text), forty);
    EXPECT_EQ(interface_textfield_settext(field(b), nullptr), -1);
}

TEST_F(textfield_headless_test, a_box_justification_reaches_its_field_as_an_attribute_write)
{
    t_jbox *b = box("centred");
    zov_test::recording_view *v = p.add_view();
    t_object *attr = class_attr_get(object_class(b->b_textfield), s("justification"));
    ASSERT_NE(attr, nullptr);
    auto flags = [attr] { return reinterpret_cast<t_ptr_int>(object_method(attr, s("getflags"))); };
    object_attr_setlong(b->b_textfield, s("justification"), 8 | 1); // a bit above the three it owns
    // The flag sits on the class's attribute object, and the write above may already have set it.
    // It is cleared so that finding it set later can only come from jbox_settextjustification.
    object_method(attr, s("setflags"), reinterpret_cast<void *>(flags() & ~static_cast<t_ptr_int>(ATTR_FLAG_TOUCHED)));
    // The words from the preparation are dropped too, so the count of 1 below belongs to the box's
    // write alone.
    v->words->clear();

    jbox_settextjustification(b, 1);
    // The box's value 1 becomes bit 4 in the field. Only the three low bits are replaced, so 8 + 1
    // turns into 8 + 4.
    EXPECT_EQ(object_attr_getlong(b->b_textfield, s("justification")), 8 | 4);
    EXPECT_TRUE(flags() & ATTR_FLAG_TOUCHED);
    // The field heard its own write: a ready field relays it to the views.
    long heard = 0;
    for (const std::string &w : *v->words)
        heard += w == "justification";
    EXPECT_EQ(heard, 1);
}

TEST_F(textfield_headless_test, a_field_needs_an_owner)
{
    zov_test::console_capture console;
    // The field class has to be registered first; otherwise a null result could just mean that the
    // class is unknown.
    textfield_headless_ensure();
    EXPECT_EQ(object_new_typed(_sym_nobox, _sym_textfield, 0, nullptr), nullptr);
    // Has to stop the test when nothing was printed, because back() on an empty list is undefined.
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "textfield_new: first parameter needs to be the owner.");
}

TEST_F(textfield_headless_test, fitting_sizes_the_box_to_its_text)
{
    t_jbox *b = box("hello");
    interface_textfield_sizeboxtofittext(field(b), _sym_patching_rect, 0, 1200);
    // 5 * 7.2 = 36 plus 8 of margins. The box started 200 wide, so this also shows that fitting
    // can shrink it, unlike typing.
    EXPECT_DOUBLE_EQ(b->b_patching_rect.width, 8 + 36);
    EXPECT_DOUBLE_EQ(b->b_patching_rect.height, 21);
}

struct fit_row {
    const char *what;
    bool editing;     // "isediting"
    bool fixwidth;    // the field's "autofixwidth"
    bool view;        // an edit view whose canvas ends at 300
    size_t letters;   // the new text, without spaces
    double width;     // the box's width after
};

// With autofixwidth at 1 the box may grow; at 0 its width stays. 30 letters need 216 + 8 = 224,
// which is more than 200, so the box widens. 60 letters need 440, but a canvas ending at 300
// allows 275 from x 20. Three letters need 30, and the box keeps its 200.
TEST_F(textfield_headless_test, typing_widens_the_box_only_while_editing_with_fixed_widths_off)
{
    // The box starts at x 20, 200 wide; 7.2 a letter and 8 of margins.
    const fit_row rows[] = {
        {"not editing: the width stays", false, true, true, 30, 200},
        {"the field fixes its width", true, false, true, 30, 200},
        {"grows to its text", true, true, true, 30, 8 + 216},
        {"up to 5 short of the canvas' right edge", true, true, true, 60, 300 - 20 - 5},
        {"without a view, no limit", true, true, false, 60, 8 + 432},
        {"never narrower than it was", true, true, true, 3, 200},
    };
    for (const fit_row &r : rows) {
        SCOPED_TRACE(r.what);
        t_jbox *b = p.make("textfieldowner", box_dictionary({{"text", "x"}, {"patching_rect", "20 0 200 20"}}));
        zov_test::recording_patcherview *v = r.view ? zov_test::link_view(p.patcher()) : nullptr;
        if (v)
            v->canvas[2] = 300;
        t_object *tf = b->b_textfield;
        object_attr_setchar(tf, s("editwhenunlocked"), 1);
        object_attr_setchar(tf, s("autofixwidth"), r.fixwidth);
        // Editing starts in one of two ways: through a view, whose canvas then limits the growth,
        // or by writing "isediting" directly when there is no view to give.
        if (r.editing && v)
            object_method(tf, s("seteditview"), v);
        else
            object_attr_setchar(tf, s("isediting"), r.editing);
        interface_textfield_settext(field(b), std::string(r.letters, 'x').c_str());
        EXPECT_DOUBLE_EQ(b->b_patching_rect.width, r.width);
        // The expected height is measured at the box's final width, so it also holds where the
        // text wraps. At 200 wide there is room for 26 letters a line, so 30 letters take two
        // lines.
        double w = r.width, h = 0;
        interface_textfield_getlayoutinfo(field(b), 1, &w, &h, nullptr, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(b->b_patching_rect.height, h) << "the height follows the text";
        // The field lets go of its edit view before the view is freed, or it would be left
        // pointing at freed memory.
        object_method(tf, s("seteditview"), nullptr);
        if (v)
            zov_test::free_view(v);
    }
}

TEST_F(textfield_headless_test, an_unlocked_view_shows_the_text_the_box_was_made_from)
{
    t_jbox *b = box("shown");
    t_string *made = string_new("made from");
    // The attribute is added to this one box, not to its class, so other boxes of the class do not
    // get it.
    ASSERT_EQ(object_addattr(&b->b_ob, attribute_new("frozen_text", _sym_object, 0, nullptr, nullptr)), ERR_NONE);
    object_attr_setobj(&b->b_ob, _sym_frozen_text, reinterpret_cast<t_object *>(made));
    zov_test::recording_patcherview *v = zov_test::link_view(p.patcher());
    // Copies the text into a string at once, so the result does not depend on how long the field
    // keeps its pointer valid.
    auto forview = [b](void *view) {
        return std::string(static_cast<char *>(object_method(b->b_textfield, s("getptr_forview"), view)));
    };
    v->locked = 0;
    EXPECT_EQ(forview(v), "made from");
    v->locked = 1;
    EXPECT_EQ(forview(v), "shown");
    // With no view to ask about its lock, the field gives its own text, as it does for a locked
    // view.
    EXPECT_EQ(forview(nullptr), "shown");
    // Clearing the attribute brings back the field's own text even in an unlocked view. It also
    // means the box no longer refers to the string when the test frees it.
    object_attr_setobj(&b->b_ob, _sym_frozen_text, nullptr);
    v->locked = 0;
    EXPECT_EQ(forview(v), "shown");
    zov_test::free_view(v);
    object_free(reinterpret_cast<t_object *>(made));
}

// An owner that lays its text out itself when "paints" is set.
struct painter {
    // Static because the class methods are plain functions with no fixture to reach. The test
    // switches it between measurements to move the layout from the owner back to the field.
    static inline char paints = 0;
    static inline std::string measured;
    static void willpainttext(t_object *, char *flag) { *flag = paints; }
    // Answers with fixed numbers that the built-in face would not give for "abc", so a result
    // shows who did the measuring.
    static void measuretext(t_object *, void *, const char *text, long, double *w, double *h, double wrap,
                            long *lines)
    {
        measured = text;
        *w = std::min(wrap, 100.0);
        *h = 50;
        *lines = 3;
    }
};

TEST_F(textfield_headless_test, an_owner_that_paints_its_text_measures_it)
{
    t_class *c = zov_test::test_box_class("textfieldpainter", JBOX_TEXTFIELD | JBOX_FONTATTR);
    class_addmethod(c, fn_cast<method>(painter::willpainttext), "willpainttext", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(painter::measuretext), "measuretext", ATOM_PRIVATE, 0);
    painter::paints = 1;
    t_jbox *b = p.make("textfieldpainter", box_dictionary({{"text", "abc"}, {"patching_rect", "0 0 200 20"}}));
    measured m = measure(b, 200);
    EXPECT_EQ(painter::measured, "abc");
    // The owner is given the width without margins, 200 - 8 = 192, and answers 100. The field then
    // adds its margins back: 8 to the width and 6 to the height.
    EXPECT_DOUBLE_EQ(m.width, 8 + 100);
    EXPECT_DOUBLE_EQ(m.height, 6 + 50);
    EXPECT_EQ(m.lines, 3);
    // The wrapping width reaches the owner; a trailing line break adds a line.
    interface_textfield_settext(field(b), "abc\n");
    m = measure(b, 58);
    EXPECT_EQ(painter::measured, "abc");
    // 58 - 8 leaves 50 to wrap at, which the owner returns, and the margins bring it back to 58.
    // The owner is handed the text without its last break, so the field adds that line itself: 3 +
    // 1 = 4.
    EXPECT_DOUBLE_EQ(m.width, 58);
    EXPECT_EQ(m.lines, 4);
    painter::paints = 0;
    interface_textfield_settext(field(b), "abc");
    // With paints off the field measures for itself again and finds one line instead of the
    // owner's three.
    EXPECT_EQ(measure(b, 200).lines, 1);
}

}
