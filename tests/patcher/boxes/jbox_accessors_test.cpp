/*
 * Checks the accessor functions of boxes against the attributes and struct fields they stand for.
 * Two boxes are made for each test, one whose class has font and colour attributes and one with no
 * class flags, so both present and missing attributes can be asked for. Many tests go through
 * tables of setter, getter and attribute name, writing by one route and reading by another. Others
 * cover null arguments, the choice of rectangle for a view, the order in which paired values are
 * set, and answers given by methods of the class.
 */
#include "zov/jbox.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/recording_view.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;

// Symbols are interned, so two calls with the same text give the same pointer and the tests can
// compare symbols with plain equality.
t_symbol *s(const char *text)
{
    return gensym(text);
}

std::vector<double> values_of(const t_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

// The attribute's values as the attribute interface reads them.
std::vector<double> attr_values(t_object *o, const char *name)
{
    // An attribute that cannot be read gives an empty vector, which no comparison with four
    // expected numbers can match.
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(o, s(name), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    // The atoms were allocated for this call, since both count and pointer went in empty, and are
    // freed here after copying.
    if (av)
        sysmem_freeptr(av);
    return out;
}

// An object with a patching rectangle and nothing else.
struct rect_only {
    t_object ob;
    t_rect patching_rect;
};

t_object *new_rect_only()
{
    // The class is registered once and shared by later calls. It has a patching rectangle but no
    // presentation rectangle, which makes the combined setters fail at a known point.
    static t_class *c = [] {
        t_class *k = class_new("accessrectonly", nullptr, nullptr, sizeof(rect_only), nullptr, 0);
        class_addattr(k, attr_offset_array_new("patching_rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(rect_only, patching_rect)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

class jbox_accessors_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes must exist before p.make can find them by name. SetUp runs for each test, so
        // the same names are asked for again and again in one process.
        zov_test::test_box_class("accessbox", JBOX_FONTATTR | JBOX_COLOR);
        zov_test::test_box_class("accessplain", 0);
        // The order of creation matters: the neighbour test relies on box being older than plain.
        box = &p.make("accessbox")->b_ob;
        plain = &p.make("accessplain")->b_ob;
    }

    patcher_fixture p{1};
    t_object *box = nullptr;
    t_object *plain = nullptr;
};

TEST_F(jbox_accessors_test, rectangle_position_and_size_pairs_round_trip_through_their_attributes)
{
    jbox_set_hidden(box, 0);
    // The box joins the presentation before its presentation rectangle is written, so that
    // rectangle is in use for the rest of the test.
    object_attr_setlong(box, _sym_presentation, 1);
    struct {
        t_zov_err (*set)(t_object *, const t_rect *);
        t_zov_err (*get)(t_object *, t_rect *);
        const char *attr;
    } rects[] = {
        {jbox_set_patching_rect, jbox_get_patching_rect, "patching_rect"},
        {jbox_set_presentation_rect, jbox_get_presentation_rect, "presentation_rect"},
    };
    // Each value is checked twice: through the matching getter, and through the attribute, so a
    // getter and setter that agreed on a wrong field would still be caught.
    for (const auto &c : rects) {
        const t_rect in{15, 25, 60, 30};
        EXPECT_EQ(c.set(box, &in), ERR_NONE) << c.attr;
        t_rect out{};
        EXPECT_EQ(c.get(box, &out), ERR_NONE) << c.attr;
        EXPECT_EQ(values_of(out), values_of(in)) << c.attr;
        EXPECT_EQ(attr_values(box, c.attr), values_of(in)) << c.attr;
    }

    struct {
        t_zov_err (*set)(t_object *, const t_pt *);
        t_zov_err (*get)(t_object *, t_pt *);
        const char *attr;
        const char *rect;
    } points[] = {
        {jbox_set_patching_position, jbox_get_patching_position, "patching_position", "patching_rect"},
        {jbox_set_presentation_position, jbox_get_presentation_position, "presentation_position",
         "presentation_rect"},
    };
    // The loops build on each other. The rectangles above left a size of 60 by 30, so setting the
    // position to 101 202 must give 101 202 60 30: the origin moves and the size stays.
    for (const auto &c : points) {
        const t_pt in{101, 202};
        EXPECT_EQ(c.set(box, &in), ERR_NONE) << c.attr;
        t_pt out{};
        EXPECT_EQ(c.get(box, &out), ERR_NONE) << c.attr << ": the position holds exactly two values";
        EXPECT_EQ(out.x, 101) << c.attr;
        EXPECT_EQ(out.y, 202) << c.attr;
        EXPECT_EQ(attr_values(box, c.rect), (std::vector<double>{101, 202, 60, 30})) << c.attr;
    }

    struct {
        t_zov_err (*set)(t_object *, const t_size *);
        t_zov_err (*get)(t_object *, t_size *);
        const char *attr;
        const char *rect;
    } sizes[] = {
        {jbox_set_patching_size, jbox_get_patching_size, "patching_size", "patching_rect"},
        {jbox_set_presentation_size, jbox_get_presentation_size, "presentation_size", "presentation_rect"},
    };
    // Here the position from the previous loop has to survive: 101 202 60 30 becomes 101 202 70
    // 40.
    for (const auto &c : sizes) {
        const t_size in{70, 40};
        EXPECT_EQ(c.set(box, &in), ERR_NONE) << c.attr;
        t_size out{};
        EXPECT_EQ(c.get(box, &out), ERR_NONE) << c.attr;
        EXPECT_EQ(out.width, 70) << c.attr;
        EXPECT_EQ(out.height, 40) << c.attr;
        EXPECT_EQ(attr_values(box, c.rect), (std::vector<double>{101, 202, 70, 40})) << c.attr;
    }
}

TEST_F(jbox_accessors_test, flag_pairs_round_trip_through_their_attributes)
{
    struct {
        const char *attr;
        t_zov_err (*set)(t_object *, char);
        char (*get)(t_object *);
    } cases[] = {
        {"hidden", jbox_set_hidden, jbox_get_hidden},
        {"background", jbox_set_background, jbox_get_background},
        {"ignoreclick", jbox_set_ignoreclick, jbox_get_ignoreclick},
        {"mousedragdelta", jbox_set_mousedragdelta, jbox_get_mousedragdelta},
    };
    // Both values are written, 1 and then 0, so a setter that did nothing would fail at one of
    // them whatever the flag started as.
    for (const auto &c : cases)
        for (char v : {1, 0}) {
            EXPECT_EQ(c.set(box, v), ERR_NONE) << c.attr;
            EXPECT_EQ(c.get(box), v) << c.attr;
            EXPECT_EQ(object_attr_getlong(box, s(c.attr)), v) << c.attr;
        }
}

TEST_F(jbox_accessors_test, class_flag_getters_read_the_box_flags)
{
    // The class flags are fixed when the class is made, so this test needs a class of its own.
    // Four of the six getters have their flag set here; jbox_get_growboth and jbox_get_nogrow must
    // answer 0 for both boxes, which shows that JBOX_GROWY alone does not switch them on.
    zov_test::test_box_class("accessflags", JBOX_DRAWFIRSTIN | JBOX_GROWY | JBOX_HILITE | JBOX_DRAWINLAST);
    t_object *b = &p.make("accessflags")->b_ob;
    struct {
        char (*get)(t_object *);
        char on_flagged;
        char on_plain;
    } cases[] = {
        {jbox_get_drawfirstin, 1, 0}, {jbox_get_growy, 1, 0},    {jbox_get_canhilite, 1, 0},
        {jbox_get_drawinlast, 1, 0},  {jbox_get_growboth, 0, 0}, {jbox_get_nogrow, 0, 0},
    };
    // The table holds no names, so a failure is reported by its row index.
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].get(b), cases[i].on_flagged) << i;
        EXPECT_EQ(cases[i].get(plain), cases[i].on_plain) << i;
    }
}

TEST_F(jbox_accessors_test, symbol_font_and_colour_accessors_round_trip)
{
    EXPECT_EQ(jbox_set_varname(box, s("knob")), ERR_NONE);
    EXPECT_EQ(jbox_get_varname(box), s("knob"));
    EXPECT_EQ(jbox_set_fontname(box, s("Lato")), ERR_NONE);
    EXPECT_EQ(jbox_get_fontname(box), s("Lato"));
    EXPECT_EQ(jbox_set_fontsize(box, 17.5), ERR_NONE);
    EXPECT_EQ(jbox_get_fontsize(box), 17.5);
    // These components are exact in binary, so they can be compared with plain equality even if
    // they pass through a narrower float on the way.
    const t_jrgba in{0.25, 0.5, 0.75, 0.5};
    EXPECT_EQ(jbox_set_color(box, &in), ERR_NONE);
    t_jrgba out{};
    EXPECT_EQ(jbox_get_color(box, &out), ERR_NONE);
    EXPECT_EQ(out.red, 0.25);
    EXPECT_EQ(out.alpha, 0.5);
    EXPECT_EQ(jbox_get_zovclass(box), s("accessbox"));
    // The cast works because the object header b_ob is the start of the box struct, so both
    // pointers have the same address.
    EXPECT_EQ(jbox_get_id(box), reinterpret_cast<t_jbox *>(box)->b_id);
    EXPECT_EQ(jbox_get_patcher(box), p.patcher());
    // For this box the hosted object is the box itself.
    EXPECT_EQ(jbox_get_object(box), box);
}

TEST_F(jbox_accessors_test, neighbours_follow_the_box_list)
{
    // The newest box is at the back: box was made first, so it stands in front.
    EXPECT_EQ(jbox_get_nextobject(plain), box);
    // The previous direction leads towards the back, and both ends of the list answer null.
    EXPECT_EQ(jbox_get_prevobject(box), plain);
    EXPECT_EQ(jbox_get_prevobject(plain), nullptr);
    EXPECT_EQ(jbox_get_nextobject(box), nullptr);
}

TEST_F(jbox_accessors_test, missing_attributes_give_zero_to_getters_and_the_error_to_the_rest)
{
    // The capture covers the whole test: asking for a missing attribute must fail without printing
    // anything.
    zov_test::console_capture console;
    // No font and no colour attributes on a plain box, and no box has "outline".
    EXPECT_EQ(jbox_get_fontname(plain), nullptr);
    EXPECT_EQ(jbox_get_fontsize(plain), 0);
    EXPECT_EQ(jbox_get_outline(box), 0);
    EXPECT_NE(jbox_set_outline(box, 1), ERR_NONE);
    EXPECT_NE(jbox_set_fontname(plain, s("Lato")), ERR_NONE);
    // The nines lie outside the usual colour range, so any write by the failing getter would show.
    t_jrgba color{9, 9, 9, 9};
    EXPECT_NE(jbox_get_color(plain, &color), ERR_NONE);
    EXPECT_EQ(color.red, 9) << "the output stays untouched";
    EXPECT_TRUE(console.texts().empty());
}

TEST_F(jbox_accessors_test, missing_box_or_output_gives_minus_one)
{
    // A function that returns an error code answers -1 here, whether the box, the output or the
    // symbol is missing.
    t_rect r{1, 2, 3, 4};
    t_pt pt{};
    t_size size{};
    EXPECT_EQ(jbox_get_patching_rect(nullptr, &r), -1);
    EXPECT_EQ(jbox_get_patching_rect(box, nullptr), -1);
    EXPECT_EQ(jbox_set_patching_rect(nullptr, &r), -1);
    EXPECT_EQ(jbox_set_patching_rect(box, nullptr), -1);
    EXPECT_EQ(jbox_get_patching_position(nullptr, &pt), -1);
    EXPECT_EQ(jbox_get_presentation_size(box, nullptr), -1);
    EXPECT_EQ(jbox_set_size(nullptr, &size), -1);
    EXPECT_EQ(jbox_set_rect_for_sym(box, nullptr, &r), -1);
    EXPECT_EQ(jbox_set_rect_for_sym(nullptr, _sym_patching_rect, &r), -1);
    EXPECT_EQ(jbox_set_rect_for_view(box, nullptr, nullptr), -1);
    // Getters that return the value itself have no room for an error, so a null box gives 0 or a
    // null symbol.
    EXPECT_EQ(jbox_get_hidden(nullptr), 0);
    EXPECT_EQ(jbox_get_varname(nullptr), nullptr);
}

TEST_F(jbox_accessors_test, a_presentation_view_shows_only_boxes_in_presentation_but_writes_their_presentation_rect)
{
    auto *view = zov_test::link_view(p.patcher());
    view->presentation = 1;
    t_object *pv = &view->ob;
    const t_rect patching{10, 20, 50, 20};
    // Only the patching rectangle is set, and the box is not yet in the presentation.
    jbox_set_patching_rect(box, &patching);

    t_rect r{};
    EXPECT_EQ(jbox_get_rect_for_view(box, pv, &r), ERR_NONE);
    EXPECT_EQ(values_of(r), values_of(patching)) << "the box is not in the presentation";

    const t_rect wanted{300, 310, 40, 30};
    // Writing does not follow the same rule as reading. The read above fell back to the patching
    // rectangle, yet this write goes to the presentation rectangle because only the view's mode
    // decides it. Code that reads, shifts and writes back through such a view therefore changes a
    // different rectangle from the one it read.
    EXPECT_EQ(jbox_set_rect_for_view(box, pv, &wanted), ERR_NONE);
    EXPECT_EQ(values_of(reinterpret_cast<t_jbox *>(box)->b_presentation_rect), values_of(wanted));
    EXPECT_EQ(values_of(reinterpret_cast<t_jbox *>(box)->b_patching_rect), values_of(patching));

    jbox_get_rect_for_view(box, nullptr, &r);
    EXPECT_EQ(values_of(r), values_of(patching)) << "no view: the patching rectangle";
    object_attr_setlong(box, _sym_presentation, 1);
    // The rectangle is written again after the box joins the presentation, because joining can
    // copy the patching rectangle over it.
    jbox_set_presentation_rect(box, &wanted);
    jbox_get_rect_for_view(box, pv, &r);
    EXPECT_EQ(values_of(r), values_of(wanted));
    // With the view out of presentation mode, both reading and writing use the patching rectangle,
    // even though the box is still in the presentation.
    view->presentation = 0;
    jbox_get_rect_for_view(box, pv, &r);
    EXPECT_EQ(values_of(r), values_of(patching));
    jbox_set_rect_for_view(box, pv, &wanted);
    EXPECT_EQ(values_of(reinterpret_cast<t_jbox *>(box)->b_patching_rect), values_of(wanted));
    // The view is freed while the patcher it was linked to still exists; the fixture is destroyed
    // later.
    zov_test::free_view(view);
}

TEST_F(jbox_accessors_test, set_rect_sets_the_presentation_value_first_and_stops_at_its_error)
{
    const t_rect r{40, 50, 60, 70};
    EXPECT_EQ(jbox_set_rect(box, &r), ERR_NONE);
    EXPECT_EQ(values_of(reinterpret_cast<t_jbox *>(box)->b_presentation_rect), values_of(r));
    EXPECT_EQ(values_of(reinterpret_cast<t_jbox *>(box)->b_patching_rect), values_of(r));
    // Position and size are set separately, and each must keep the other's half: 40 50 60 70
    // becomes 5 6 60 70 and then 5 6 20 30, in both rectangles.
    const t_pt pos{5, 6};
    EXPECT_EQ(jbox_set_position(box, &pos), ERR_NONE);
    const t_size size{20, 30};
    EXPECT_EQ(jbox_set_size(box, &size), ERR_NONE);
    EXPECT_EQ(values_of(reinterpret_cast<t_jbox *>(box)->b_presentation_rect), (std::vector<double>{5, 6, 20, 30}));
    EXPECT_EQ(values_of(reinterpret_cast<t_jbox *>(box)->b_patching_rect), (std::vector<double>{5, 6, 20, 30}));

    // This object has no presentation rectangle, so the first of the two writes fails. The
    // patching rectangle staying at 1 2 3 4 proves the order: had it been written first, it would
    // already hold the new values.
    t_object *o = new_rect_only();
    auto *ro = reinterpret_cast<rect_only *>(o);
    ro->patching_rect = {1, 2, 3, 4};
    EXPECT_NE(jbox_set_rect(o, &r), ERR_NONE);
    EXPECT_EQ(values_of(ro->patching_rect), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_NE(jbox_set_position(o, &pos), ERR_NONE);
    EXPECT_NE(jbox_set_size(o, &size), ERR_NONE);
    EXPECT_EQ(values_of(ro->patching_rect), (std::vector<double>{1, 2, 3, 4}));
    // The setter that names one attribute succeeds on the same object, so the failures above come
    // from the missing presentation attribute and not from the object.
    EXPECT_EQ(jbox_set_rect_for_sym(o, _sym_patching_rect, &r), ERR_NONE);
    EXPECT_EQ(values_of(ro->patching_rect), values_of(r));
    object_free(o);
}

TEST_F(jbox_accessors_test, hint_and_annotation_texts_are_never_null_and_set_quietly)
{
    struct {
        const char *(*get)(t_object *);
        void (*set)(t_object *, const char *);
        const char *attr;
    } cases[] = {
        {jbox_get_hintstring, jbox_set_hintstring, "hint"},
        {jbox_get_annotation, jbox_set_annotation, "annotation"},
    };
    for (const auto &c : cases) {
        ASSERT_NE(c.get(box), nullptr) << c.attr;
        EXPECT_STREQ(c.get(box), "") << c.attr;
        std::string text = "turn me";
        c.set(box, text.c_str());
        // The replacement has seven characters like the first text, so it fits the storage that
        // was handed to the setter. A box that kept the pointer would now read "changed".
        text = "changed";
        EXPECT_STREQ(c.get(box), "turn me") << c.attr << ": the box keeps its own copy";
        EXPECT_EQ(object_attr_getsym(box, s(c.attr)), s("turn me")) << c.attr;
        // A null text clears the value; the getter still returns an empty string and not a null
        // pointer, as it does for a null box.
        c.set(box, nullptr);
        EXPECT_STREQ(c.get(box), "") << c.attr;
        EXPECT_STREQ(c.get(nullptr), "") << c.attr;
    }
    // This goes the other way round: a value written through the attribute must show in both the
    // symbol getter and the string getter.
    object_attr_setsym(box, _sym_hint, s("from the attribute"));
    EXPECT_EQ(jbox_get_hint(box), s("from the attribute"));
    EXPECT_STREQ(jbox_get_hintstring(box), "from the attribute");
}

TEST_F(jbox_accessors_test, hint_tracking_is_gone_with_its_errors)
{
    zov_test::console_capture console;
    EXPECT_EQ(jbox_get_hinttrack(), 0);
    EXPECT_EQ(jbox_set_hinttrack(box, 0), ERR_NONE);
    EXPECT_EQ(jbox_set_hinttrack(box, 1), -1);
    // Three calls leave two rows: the getter and switching tracking on each report an error, while
    // switching it off succeeds quietly.
    auto rows = console.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, 1);
    EXPECT_EQ(rows[0].text, "jbox_get_hintrack: no longer supported");
    EXPECT_EQ(rows[1].kind, 1);
    EXPECT_EQ(rows[1].text, "jbox_set_hintrack: no longer supported");
}

TEST_F(jbox_accessors_test, understanding_asks_the_objects_understands_answer)
{
    EXPECT_EQ(jbox_get_understanding(box, s("patchlineupdate")), 1);
    EXPECT_EQ(jbox_get_understanding(box, s("nosuchmessage")), 0);
    EXPECT_EQ(jbox_get_understanding(nullptr, s("int")), 0);
}

TEST_F(jbox_accessors_test, direct_fields_and_default_answers)
{
    EXPECT_EQ(jbox_get_prototypename(box), s(""));
    // The value is set through the direct accessor and read by both routes, so field and attribute
    // must share their storage.
    jbox_set_prototypename(box, s("big"));
    EXPECT_EQ(jbox_get_prototypename(box), s("big"));
    EXPECT_EQ(object_attr_getsym(box, s("prototypename")), s("big"));
    EXPECT_EQ(jbox_get_autocompletion(box), nullptr);
    EXPECT_EQ(jbox_get_dragtarget(box, 1), box) << "no dragtarget method: the hosted object";
    EXPECT_EQ(jbox_get_textfield(box), nullptr);
    // The text field comes from the class flag, so a second class is needed; the box without the
    // flag answers null above.
    zov_test::test_box_class("accesstext", JBOX_TEXTFIELD);
    t_jbox *text = p.make("accesstext");
    EXPECT_NE(text->b_textfield, nullptr);
    EXPECT_EQ(jbox_get_textfield(&text->b_ob), text->b_textfield);
}

// The method below is a plain function with no data of its own, so the test passes its answer in,
// and gets the received flag out, through these two variables.
t_object *s_dragged = nullptr;
char s_dragflag = 0;

t_object *answer_dragtarget(t_object *, char flag)
{
    s_dragflag = flag;
    return s_dragged;
}

TEST_F(jbox_accessors_test, a_box_with_a_drag_target_answers_it)
{
    t_class *c = zov_test::test_box_class("accessdrag", 0);
    // The method is added before the box is made and replaces the default answer, which is the
    // hosted object.
    class_addmethod(c, fn_cast<method>(answer_dragtarget), "dragtarget", ATOM_PRIVATE, 0);
    t_object *b = &p.make("accessdrag")->b_ob;
    s_dragged = plain;
    // The flag 3 differs from the usual 0 and 1, so the check shows that it reaches the method
    // unchanged and is not reduced to a yes or no.
    EXPECT_EQ(jbox_get_dragtarget(b, 3), plain);
    EXPECT_EQ(s_dragflag, 3);
    EXPECT_EQ(jbox_get_dragtarget(nullptr, 1), nullptr);
}

}
