/*
 * Checks the attributes that box classes get, from their effect on the box struct to the
 * descriptions attached to each attribute. Values are given as text, parsed into atoms and sent
 * through the attribute setter or as a message, then compared with the box's fields. The later
 * tests work on classes instead of boxes: they read attributes of attributes both before and after
 * these are made as objects, and check that classes described with the same text keep separate
 * values.
 */
#include "zov/jbox.h"

#include "core/object/classes/attr.h"
#include "patcher/boxes/jbox_internal.h"
#include "support/kernel_fixture.h"
#include "support/message_receiver.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

std::vector<double> color_of(const t_jrgba &c)
{
    return {c.red, c.green, c.blue, c.alpha};
}

std::vector<double> rect_of(const t_rect &r)
{
    return {r.x, r.y, r.width, r.height};
}

// The text is parsed into a newly allocated list of atoms, which is freed after the setter has
// run. The setter's error is returned, so a test can also check that a value was refused.
t_zov_err set(void *x, const char *attr, const char *values)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, values);
    t_zov_err err = object_attr_setvalueof(x, s(attr), ac, av);
    sysmem_freeptr(av);
    return err;
}

// Unlike set, this goes through message dispatch. The two routes matter for "color", where the
// message and the attribute read the same numbers differently.
void send(void *x, const char *selector, const char *values)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, values);
    typedmess(x, s(selector), static_cast<short>(ac), av);
    sysmem_freeptr(av);
}

class jbox_attributes_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each class differs only in its flags: colour with the legacy message, ignoring clicks
        // when locked, and none. SetUp runs before each test, so the names are asked for
        // repeatedly.
        zov_test::test_box_class("jboxattrcolor", JBOX_COLOR | JBOX_LEGACYCOLOR);
        zov_test::test_box_class("jboxattrnoclick", JBOX_IGNORELOCKCLICK);
        zov_test::test_box_class("jboxattrplain", 0);
    }
    patcher_fixture p{1};
};

TEST_F(jbox_attributes_test, color_attribute_takes_palette_entries_and_components)
{
    t_jbox *b = p.make("jboxattrcolor");
    // One number picks a palette entry, three give red, green and blue with an alpha of 1, and
    // four give the alpha as well. Both 16 and -1 answer white.
    struct {
        const char *values;
        std::vector<double> color;
    } cases[] = {
        {"3", {204 / 255.0, 140 / 255.0, 140 / 255.0, 1}},
        {"16", {1, 1, 1, 1}},
        {"-1", {1, 1, 1, 1}},
        {"0.1 0.2 0.3", {0.1, 0.2, 0.3, 1}},
        {"0.1 0.2 0.3 0.4", {0.1, 0.2, 0.3, 0.4}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(set(b, "color", c.values), ERR_NONE) << c.values;
        EXPECT_EQ(color_of(b->b_color), c.color) << c.values;
    }
    // Two numbers fit none of these forms. The attribute refuses them, and the colour stays as the
    // last row left it, so the order of the table matters.
    EXPECT_NE(set(b, "color", "0.5 0.5"), ERR_NONE);
    EXPECT_EQ(color_of(b->b_color), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
}

TEST_F(jbox_attributes_test, legacy_color_message_scales_components_above_one)
{
    t_jbox *b = p.make("jboxattrcolor");
    // Scaling is decided for each component on its own: in "0.5 255 0" the 0.5 stays as it is and
    // the 255 is divided by 255 to give 1. The alpha of 0.5 in the third row is kept too. A single
    // number picks a palette entry here as well, and 40 is a usable index.
    struct {
        const char *values;
        std::vector<double> color;
    } cases[] = {
        {"255 0 0", {1, 0, 0, 1}},
        {"0.5 255 0", {0.5, 1, 0, 1}},
        {"255 255 255 0.5", {1, 1, 1, 0.5}},
        {"5", {255 / 255.0, 227 / 255.0, 23 / 255.0, 1}},
        {"40", {255 / 255.0, 138 / 255.0, 215 / 255.0, 1}},
    };
    for (const auto &c : cases) {
        send(b, "color", c.values);
        EXPECT_EQ(color_of(b->b_color), c.color) << c.values;
    }
    // The message has no error to return, so the refusal shows only in the colour staying at that
    // of entry 40.
    send(b, "color", "1 1");
    EXPECT_EQ(color_of(b->b_color), (std::vector<double>{255 / 255.0, 138 / 255.0, 215 / 255.0, 1}));

    // The message is kept for old patchers and left out of the documentation.
    t_object *method = class_getmethod_object(object_class(b), s("color"));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(object_attr_getlong(method, s("undocumented")), 1);
}

TEST_F(jbox_attributes_test, size_resizes_both_rectangles_in_place)
{
    // The two rectangles get different origins, 10 20 and 50 60, so the test can tell resizing in
    // place from copying one rectangle over the other.
    t_jbox *b = p.make("jboxattrplain", box_dictionary({{"patching_rect", "10 20 30 40"}}));
    set(b, "presentation", "1");
    set(b, "presentation_rect", "50 60 30 40");
    EXPECT_EQ(set(b, "size", "100 20"), ERR_NONE);
    EXPECT_EQ(rect_of(b->b_patching_rect), (std::vector<double>{10, 20, 100, 20}));
    EXPECT_EQ(rect_of(b->b_presentation_rect), (std::vector<double>{50, 60, 100, 20}));
    // A size needs both numbers; width alone is refused.
    EXPECT_NE(set(b, "size", "100"), ERR_NONE);
}

TEST_F(jbox_attributes_test, presentation_copies_or_clears_the_presentation_rectangle)
{
    t_jbox *b = p.make("jboxattrplain", box_dictionary({{"patching_rect", "10 20 30 40"}}));
    set(b, "presentation", "1");
    // Joining the presentation starts the box off at its patching rectangle, and leaving it below
    // resets the rectangle to zeros.
    EXPECT_EQ(rect_of(b->b_presentation_rect), (std::vector<double>{10, 20, 30, 40}));
    set(b, "presentation", "0");
    EXPECT_EQ(rect_of(b->b_presentation_rect), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(jbox_attributes_test, ignoring_lock_clicks_hides_ignoreclick_and_disables_annotation)
{
    // The class flag alone brings this about: nothing is set on the box before the checks.
    t_jbox *b = p.make("jboxattrnoclick");
    EXPECT_EQ(b->b_ignoreclick, 1);
    EXPECT_EQ(object_attr_attr_getlong(b, s("ignoreclick"), s("invisible")), 1);
    long ac = 0;
    t_atom *av = nullptr;
    // The default is 1 as well as the current value, so a box of this class that ignores clicks is
    // at its default.
    object_attr_attr_getvalueof(b, s("ignoreclick"), _sym_default, &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 1);
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_attr_getlong(b, s("annotation"), s("disabled")), 1);
}

TEST_F(jbox_attributes_test, hint_and_annotation_keep_copies_of_their_text)
{
    t_jbox *b = p.make("jboxattrplain");
    EXPECT_EQ(object_attr_getsym(b, s("hint")), s(""));
    // The quotes keep the two words together as one symbol; without them the parser would give two
    // atoms.
    EXPECT_EQ(set(b, "hint", "\"press here\""), ERR_NONE);
    EXPECT_STREQ(b->b_hint, "press here");
    // A number is not accepted as text, so the setter returns an error.
    EXPECT_NE(set(b, "annotation", "5"), ERR_NONE);
    EXPECT_EQ(set(b, "annotation", "notes"), ERR_NONE);
    EXPECT_EQ(object_attr_getsym(b, s("annotation")), s("notes"));
}

TEST_F(jbox_attributes_test, background_sends_the_box_to_the_back_of_its_layer)
{
    t_jbox *a = p.make("jboxattrplain");
    t_jbox *b = p.make("jboxattrplain");
    // The list runs from front to back, with the newest box first, so b comes before a.
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{b, a}));
    set(a, "background", "1");
    // The list now starts with a, although it was made first: setting background has moved it to
    // the other end, past b.
    EXPECT_EQ(p.boxes(), (std::vector<t_jbox *>{a, b}));
    // The background count covers a alone, while the total still includes both boxes.
    EXPECT_EQ(object_attr_getlong(p.patcher(), s("bgcount")), 1);
    EXPECT_EQ(object_attr_getlong(p.patcher(), s("count")), 2);
}

TEST_F(jbox_attributes_test, every_box_attribute_is_marked_as_one)
{
    t_jbox *b = p.make("jboxattrplain");
    for (const char *name : {"rect", "patching_rect", "hidden", "varname", "id", "presentation", "jspainterfile"})
        EXPECT_EQ(object_attr_attr_getlong(b, s(name), s("jboxattr")), 1) << name;
    // Font and colour attributes depend on class flags, so a class without flags must not have
    // them at all.
    EXPECT_EQ(object_attr_get(b, s("fontname")), nullptr);
    EXPECT_EQ(object_attr_get(b, s("color")), nullptr);
}

// What the standard box attributes' own attributes answer, each class
// holding its own: the same before and after they are made.
TEST_F(jbox_attributes_test, box_attributes_answer_their_descriptions)
{
    // Each row names a class, one of its attributes and a key on that attribute, with the expected
    // value as text. The same attribute can answer differently in two classes: "ignoreclick" has
    // the default 0 in the plain class and 1 in the one that ignores locked clicks.
    struct row {
        const char *box, *attr, *key;
        const char *text; // null: not there
        long flags;       // of the attribute of attributes, when there
    } rows[] = {
        {"jboxattrplain", "rect", "jboxattr", "1", 0},
        {"jboxattrplain", "rect", "label", nullptr, 0},
        {"jboxattrplain", "presentation_rect", "default", "0. 0. 0. 0.", 0},
        {"jboxattrplain", "presentation_rect", "style", "rect", 0},
        {"jboxattrplain", "patching_size", "alias", "patching_rect", 0},
        {"jboxattrplain", "patching_size", "min", "10. 10.", 0},
        {"jboxattrplain", "hidden", "label", "\"Hide on Lock\"", 0},
        {"jboxattrplain", "hidden", "save", "1", 0},
        {"jboxattrplain", "valuepopuplabel", "enumvals",
         "None Hint \"Scripting Name\" \"Parameter Long Name\" \"Parameter Short Name\"", 0},
        {"jboxattrplain", "valuepopuplabel", "order", "5", 0},
        {"jboxattrplain", "varname", "filterval", ".:", 0},
        {"jboxattrplain", "varname", "unique", "1", 0},
        {"jboxattrplain", "ignoreclick", "default", "0", 0},
        {"jboxattrplain", "ignoreclick", "invisible", nullptr, 0},
        {"jboxattrplain", "annotation", "disabled", nullptr, 0},
        {"jboxattrplain", "opaque", "jboxattr", "1", ATTR_FLAG_NOT_FROM_DICTIONARY},
        {"jboxattrplain", "prototypename", "invisible", "1", 0},
        {"jboxattrnoclick", "ignoreclick", "default", "1", 0},
        {"jboxattrnoclick", "ignoreclick", "invisible", "1", 0},
        {"jboxattrnoclick", "annotation", "disabled", "1", 0},
        {"jboxattrnoclick", "annotation", "order", "3", 0},
        {"jboxattrcolor", "color", "style", "rgba", 0},
        {"jboxattrcolor", "color", "jboxattr", "1", 0},
    };
    // Reads a value through the class without asking for the attribute object. A failed read
    // becomes the word "error", so a missing key can be compared like any other value.
    auto value = [](t_class *c, const row &r) {
        long ac = 0;
        t_atom *av = nullptr;
        t_zov_err err = class_attr_attr_getvalueof(c, s(r.attr), s(r.key), &ac, &av);
        std::string out = err == ERR_NONE ? zov_test::atoms_text_of(ac, av) : "error";
        sysmem_freeptr(av);
        return out;
    };
    for (const row &r : rows) {
        t_class *c = class_findbyname(_sym_box, s(r.box));
        ASSERT_NE(c, nullptr) << r.box;
        long ac = 0;
        t_atom *av = nullptr;
        if (r.text)
            atom_setparse(&ac, &av, r.text);
        // The expected text is parsed and printed by the same functions as the actual value, so
        // differences in spelling or quoting cannot cause a mismatch.
        std::string expected = r.text ? zov_test::atoms_text_of(ac, av) : "error";
        sysmem_freeptr(av);
        // Read from the declarations first, then from the made attribute.
        EXPECT_EQ(value(c, r), expected) << r.box << " " << r.attr << " " << r.key;
        // Asking for the object itself is what makes it, so this call has to stand between the two
        // reads; moving it up would leave the first read testing the same case as the second.
        t_object *a = class_attr_attr_get(c, s(r.attr), s(r.key));
        EXPECT_EQ(value(c, r), expected) << r.box << " " << r.attr << " " << r.key;
        // The value -1 stands for absent on both sides, so a row without text also checks that no
        // object is returned.
        EXPECT_EQ(a ? attr_getflags(reinterpret_cast<t_attr *>(a)) : -1, r.text ? r.flags : -1)
            << r.box << " " << r.attr << " " << r.key;
    }
}

TEST_F(jbox_attributes_test, jspainterfile_keeps_its_name_without_a_scripting_engine)
{
    // The name must be kept and read back even though nothing here can run the script.
    t_jbox *b = p.make("jboxattrplain");
    EXPECT_EQ(object_attr_getsym(b, s("jspainterfile")), s(""));
    set(b, "jspainterfile", "painter.js");
    EXPECT_EQ(object_attr_getsym(b, s("jspainterfile")), s("painter.js"));
}

}

// Box classes describe their attributes with the same texts: each class
// still holds values of its own, read from the text as it stands.
TEST(jbox_attr_describe, each_class_gets_its_own_attributes_of_attributes)
{
    zov_test::kernel_init();
    t_class *classes[2];
    for (t_class *&c : classes) {
        // Both classes have the same name, which causes no clash because neither is registered;
        // the test frees them itself at the end.
        c = class_new("jboxdescribed", nullptr, nullptr, sizeof(t_jbox), nullptr, 0, 0);
        class_addattr(c, attribute_new("shade", _sym_atom, 0, nullptr, nullptr));
        // Bars separate the entries, and a colon separates a key from its value. A key without a
        // value, such as "save", reads as 1. The words of "enumvals" become separate atoms unless
        // quoted, while "Shade Name" stays one symbol without quotes because a label is a single
        // text.
        jbox_attr_describe(c, "shade", "save|style:enum|enumvals:left \"bold italic\" 3|label:Shade Name|default:0. 1.5|");
    }
    struct {
        const char *key;
        const char *text;
    } cases[] = {
        {"save", "1"},
        {"style", "enum"},
        {"enumvals", "left \"bold italic\" 3"},
        {"label", "\"Shade Name\""},
        {"default", "0. 1.5"},
    };
    for (t_class *c : classes)
        for (const auto &row : cases) {
            long ac = 0;
            t_atom *av = nullptr;
            ASSERT_EQ(class_attr_attr_getvalueof(c, s("shade"), s(row.key), &ac, &av), ERR_NONE) << row.key;
            long expected_ac = 0;
            t_atom *expected = nullptr;
            atom_setparse(&expected_ac, &expected, row.text);
            ASSERT_EQ(ac, expected_ac) << row.key;
            // Type is compared as well as value, so the number 3 in the list must arrive as a
            // number and not as a symbol spelled "3".
            for (long i = 0; i < ac; ++i) {
                EXPECT_EQ(atom_gettype(av + i), atom_gettype(expected + i)) << row.key << " " << i;
                EXPECT_EQ(atom_getsym(av + i), atom_getsym(expected + i)) << row.key << " " << i;
                EXPECT_EQ(atom_getfloat(av + i), atom_getfloat(expected + i)) << row.key << " " << i;
            }
            sysmem_freeptr(av);
            sysmem_freeptr(expected);
        }
    // The texts are equal, but the attribute objects must not be: a shared object would let a
    // change to one class reach the other.
    EXPECT_NE(class_attr_attr_get(classes[0], s("shade"), s("label")),
              class_attr_attr_get(classes[1], s("shade"), s("label")));
    t_atom other;
    atom_setsym(&other, s("Other"));
    // The label is declared again for the first class only. It must then read "Other" there, while
    // the second class keeps "Shade Name".
    class_attr_addattr_atoms(classes[0], s("shade"), "label", _sym_symbol, 0, 1, &other);
    for (auto [c, label] : {std::pair{classes[0], "Other"}, std::pair{classes[1], "Shade Name"}}) {
        long ac = 0;
        t_atom *av = nullptr;
        class_attr_attr_getvalueof(c, s("shade"), s("label"), &ac, &av);
        EXPECT_EQ(ac > 0 ? atom_getsym(av) : nullptr, s(label));
        sysmem_freeptr(av);
    }
    for (t_class *c : classes)
        class_free(c);
}

// Texts built while running may be rebuilt at one address with other
// contents: each class reads the text it was given, not one kept for the
// address.
TEST(jbox_attr_describe, a_text_rebuilt_at_one_address_is_read_anew)
{
    zov_test::kernel_init();
    // There are two ways to declare a label from text: the combined description and the parser for
    // a single attribute. Both are held to the same rule, with their own spelling of the input.
    struct way {
        const char *what;
        void (*declare)(t_class *c, const char *text);
        const char *first, *second; // the texts, and what "label" reads after each
        const char *first_label, *second_label;
    } ways[] = {
        {"described", [](t_class *c, const char *text) { jbox_attr_describe(c, "shade", text); },
         "label:First Shade|save", "label:Other Shade|paint", "\"First Shade\"", "\"Other Shade\""},
        {"declared from text",
         [](t_class *c, const char *text) { class_attr_addattr_parse(c, s("shade"), "label", _sym_symbol, 0, text); },
         "\"First Shade\"", "\"Other Shade\"", "\"First Shade\"", "\"Other Shade\""},
    };
    for (const way &w : ways) {
        // The buffer lives outside the inner loop on purpose: both classes are handed the same
        // address with different contents.
        char text[64] = {};
        t_class *classes[2];
        for (int i = 0; i < 2; ++i) {
            classes[i] = class_new("jboxrebuilt", nullptr, nullptr, sizeof(t_jbox), nullptr, 0, 0);
            class_addattr(classes[i], attribute_new("shade", _sym_atom, 0, nullptr, nullptr));
            // The second pass overwrites the text the first class was declared with. Anything
            // remembered by address alone would then give the second class "First Shade".
            std::snprintf(text, sizeof text, "%s", i == 0 ? w.first : w.second);
            w.declare(classes[i], text);
        }
        // Reading starts only after both declarations, when the buffer holds the second text. The
        // first class must still answer "First Shade", so its value cannot depend on the buffer at
        // the time of reading.
        for (int i = 0; i < 2; ++i) {
            long ac = 0;
            t_atom *av = nullptr;
            EXPECT_EQ(class_attr_attr_getvalueof(classes[i], s("shade"), s("label"), &ac, &av), ERR_NONE) << w.what;
            long expected_ac = 0;
            t_atom *expected = nullptr;
            atom_setparse(&expected_ac, &expected, i == 0 ? w.first_label : w.second_label);
            EXPECT_EQ(zov_test::atoms_text_of(ac, av), zov_test::atoms_text_of(expected_ac, expected))
                << w.what << " " << i;
            sysmem_freeptr(av);
            sysmem_freeptr(expected);
        }
        // The classes are freed before the next way is tried, which builds a new pair under the
        // same name.
        for (t_class *c : classes)
            class_free(c);
    }
}
