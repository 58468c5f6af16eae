/*
 * Checks how a style is written into a dictionary and read back, how saved styles join a patcher
 * that has its own, and how a box keeps the look it was saved with. The tests build a style
 * through define, write it with style_appendtodictionary and hand the dictionary to the function
 * under test. The last three first store an own style in the fixture's patcher, then bring in a
 * saved one of the same name but another value. A style passed to style_storeowned is left to the
 * patcher, while loose styles and outer dictionaries are freed by the test.
 */
#include "patcher/styles/style_define.h"

#include "patcher/documents/jpatcher_dictionary.h"

#include "patcher/styles/style.h"
#include "patcher/styles/style_inheritab.h"
#include "support/atom_builders.h"
#include "support/dictionary_helpers.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "patcher/record/jpatcher.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::F;
using zov_test::S;
using zov_test::attr_floats;

std::vector<std::string> keys(t_dictionary *d)
{
    return zov_test::key_names(d);
}

t_dictionary *sub(t_dictionary *d, const char *key)
{
    // Starts null, so a lookup that writes nothing gives null instead of a stray pointer.
    t_object *o = nullptr;
    dictionary_getdictionary(d, gensym(key), &o);
    return reinterpret_cast<t_dictionary *>(o);
}

// Sets the value under one class key and then marks the attribute as defined; the tests need both
// steps before they write or compare the style. The same attribute may be given again under
// another class key. The atoms come by value because the call wants a writable pointer to them.
void define(t_object *style, const char *attr, const char *classkey, std::vector<t_atom> v)
{
    style_setvalueof(style, gensym(attr), gensym(classkey), static_cast<long>(v.size()), v.data());
    style_markdefined(style, gensym(attr));
}

// The caller frees the result.
t_dictionary *full_fill()
{
    t_dictionary *f = dictionary_new();
    // Appended out of order: the writer sorts them.
    for (const char *k : {"type", "pt2", "pt1", "proportion", "color2", "color1", "color", "autogradient", "angle"})
        dictionary_appendfloat(f, gensym(k), 1);
    return f;
}

class style_dictionary : public ::testing::Test {
protected:
    void SetUp() override { zov_test::styled_box_class("styledictbox"); }
    zov_test::patcher_fixture fixture;
    t_object *patcher() const { return fixture.patcher(); }
};

// The expected class order follows from the walk over sorted attributes. bgcolor comes first and
// has values for comment and panel, so both classes are met there, comment before panel. fontsize
// was defined first but sorts last, and by then panel is already known.
TEST_F(style_dictionary, writes_classes_as_first_met_over_sorted_attributes_then_the_record_fields)
{
    t_object *s = style_new(gensym("look"));
    style_setmulti(s, 1);
    style_setparentname(s, gensym("base"));
    define(s, "fontsize", "panel", {F(14)});
    define(s, "bgcolor", "panel", {F(1), F(0), F(0), F(1)});
    define(s, "bgcolor", "comment", {F(0), F(1), F(0), F(1)});
    t_dictionary *fill = full_fill();
    t_atom a = zov_test::O(fill);
    define(s, "bgfillcolor", "panel", {a});
    // Freed before the style is written: the nine keys checked further down must come out of what
    // the style holds, not out of this object.
    object_free(fill);
    t_dictionary *d = dictionary_new();
    style_appendtodictionary(s, d);
    EXPECT_EQ(keys(d), (std::vector<std::string>{"comment", "panel", "parentstyle", "name", "multi"}));
    EXPECT_EQ(keys(sub(d, "panel")), (std::vector<std::string>{"bgcolor", "bgfillcolor", "fontsize"}));
    EXPECT_EQ(keys(sub(sub(d, "panel"), "bgfillcolor")),
              (std::vector<std::string>{"angle", "autogradient", "color", "color1", "color2", "proportion", "pt1",
                                        "pt2", "type"}));
    t_symbol *parent = nullptr;
    dictionary_getsym(d, gensym("parentstyle"), &parent);
    EXPECT_EQ(parent, gensym("base"));

    // The round trip covers what the key lists can't show: the values themselves, compared by
    // style_equal in both classes and in the fill.
    t_object *back = style_fromdictionary(d);
    EXPECT_EQ(style_getname(back), gensym("look"));
    EXPECT_EQ(style_getparentname(back), gensym("base"));
    EXPECT_TRUE(style_equal(s, back));
    object_free(back);
    object_free(d);
    object_free(s);
}

// The dictionary has neither a name nor a parentstyle entry. The missing name becomes a unique
// symbol, so two nameless styles can't collide, and the missing parent becomes _sym_nothing rather
// than null.
TEST_F(style_dictionary, reading_skips_empty_values_and_names_a_nameless_style_uniquely)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *cls = dictionary_new();
    // An entry with zero atoms: the key exists but has no value, so reading must not mark fontsize
    // as defined.
    dictionary_appendatoms(cls, gensym("fontsize"), 0, nullptr);
    dictionary_appendfloat(cls, gensym("bgcolor"), 0.5);
    // From here cls is reached through d, and the test frees d alone.
    dictionary_appenddictionary(d, gensym("default"), &cls->d_obj);
    t_object *s = style_fromdictionary(d);
    EXPECT_TRUE(symbol_is_unique(style_getname(s)));
    EXPECT_EQ(style_getparentname(s), _sym_nothing);
    EXPECT_EQ(style_getclassname(s), gensym("default"));
    EXPECT_TRUE(style_defines(s, gensym("bgcolor")));
    EXPECT_FALSE(style_defines(s, gensym("fontsize")));
    object_free(s);
    object_free(d);
}

TEST_F(style_dictionary, merging_drops_an_equal_style_flags_a_different_one_and_stores_a_new_one)
{
    t_object *own = style_new(gensym("mine"));
    define(own, "fontsize", "default", {F(14)});
    style_storeowned(patcher(), gensym("mine"), own);
    struct {
        const char *name;
        double size;
        char conflict;
        // True when a lookup by this name finds a style other than own. For "mine" it must stay
        // own even when the sizes differ, 14 against 15: the conflict is flagged and nothing is
        // overwritten.
        bool stored;
    } cases[] = {
        {"mine", 14, 0, false},
        {"mine", 15, 1, false},
        {"fresh", 9, 0, true},
    };
    for (const auto &c : cases) {
        t_object *saved = style_new(gensym(c.name));
        define(saved, "fontsize", "default", {F(c.size)});
        t_dictionary *d = dictionary_new();
        style_appendtodictionary(saved, d);
        object_free(saved);
        // Reset for each case, so the flag raised by the size 15 case can't leak into the "fresh"
        // one.
        char conflict = 0;
        style_mergetopatcher(patcher(), d, &conflict);
        object_free(d);
        EXPECT_EQ(conflict, c.conflict) << c.name << " " << c.size;
        t_object *found = style_lookup(patcher(), gensym(c.name));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found != own, c.stored) << c.name;
    }
}

// Three saved values meet the patcher's own style. fontsize 20 against 10 becomes a local value of
// the box. bgcolor 0.2005 against 0.2 differs by 0.0005, under the 0.001 tolerance, and stays
// inherited. elementcolor is missing from the own style, yet the box's mycolor, set beforehand,
// must not change.
TEST_F(style_dictionary, differences_become_local_values_and_values_the_box_was_made_with_stay)
{
    t_object *own = style_new(gensym("look"));
    define(own, "fontsize", "default", {F(10)});
    define(own, "bgcolor", "default", {F(0.2), F(0.2), F(0.2), F(1)});
    style_storeowned(patcher(), gensym("look"), own);
    t_jbox *b = fixture.make("styledictbox");
    // The temporary vector lives until the end of the full expression, so its data is valid
    // throughout the call.
    object_attr_setvalueof(b, _sym_style, 1, std::vector<t_atom>{S("look")}.data());
    // Saved with the box (its own value), before the differences arrive.
    zov_test::set_floats(b, "mycolor", {0, 1, 0, 1});
    EXPECT_EQ(attr_floats(b, "fontsize"), (std::vector<double>{10}));
    EXPECT_EQ(attr_floats(b, "bgcolor"), (std::vector<double>{0.2, 0.2, 0.2, 1}));
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("look"));

    t_object *saved = style_new(gensym("look"));
    define(saved, "fontsize", "default", {F(20)});
    define(saved, "bgcolor", "default", {F(0.2005), F(0.2), F(0.2), F(1)});
    define(saved, "elementcolor", "default", {F(1), F(0), F(0), F(1)});
    t_dictionary *d = dictionary_new();
    style_appendtodictionary(saved, d);
    object_free(saved);
    style_applydifferences(patcher(), &b->b_ob, gensym("look"), d);
    object_free(d);

    EXPECT_EQ(attr_floats(b, "fontsize"), (std::vector<double>{20}));
    EXPECT_FALSE(object_attr_getinherited(&b->b_ob, gensym("fontsize")));
    EXPECT_TRUE(object_attr_getinherited(&b->b_ob, gensym("bgcolor"))) << "closer than 0.001 counts as equal";
    EXPECT_EQ(attr_floats(b, "mycolor"), (std::vector<double>{0, 1, 0, 1}));
    EXPECT_FALSE(object_attr_getinherited(&b->b_ob, gensym("mycolor")));
    t_symbol *style = object_attr_getsym(b, _sym_style);
    EXPECT_EQ(style, gensym("look"));
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(patcher(), &n, &names);
    // Applying differences reads the saved style for comparison; the patcher must still list just
    // its own "look".
    EXPECT_EQ(n, 1) << "the saved style is not kept";
    sysmem_freeptr(names);
}

TEST_F(style_dictionary, a_pasted_patcher_dictionary_merges_its_styles_and_its_boxes_keep_their_saved_look)
{
    t_object *own = style_new(gensym("look"));
    define(own, "fontsize", "default", {F(10)});
    style_storeowned(patcher(), gensym("look"), own);
    // ASSERT_NE leaves just this lambda when the text doesn't parse, not the whole test.
    auto paste = [&](const char *json) {
        t_dictionary *d = dictionary_fromjson(json);
        ASSERT_NE(d, nullptr);
        jpatcher_pastefromdictionary(patcher(), d);
        object_free(d);
    };
    // A pasted box goes to the head of the patcher's list.
    auto last_box = [&] { return jpatcher_get_firstobject(patcher()); };
    paste(R"({"styles": [{"name": "look", "default": {"fontsize": [20]}},
                         {"name": "fresh", "default": {"fontsize": [9]}}],
              "boxes": [{"box": {"zovclass": "styledictbox", "id": "obj-1", "style": "look",
                                 "patching_rect": [10, 10, 50, 20]}}],
              "lines": []})");
    t_object *saved = last_box();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(style_lookup(patcher(), gensym("look")), own) << "the patcher's own style stays";
    EXPECT_NE(style_lookup(patcher(), gensym("fresh")), nullptr) << "a new style joins the patcher";
    // The box gets the 20 of the pasted "look" as a local value, although the patcher's own "look"
    // still says 10.
    EXPECT_EQ(attr_floats(saved, "fontsize"), (std::vector<double>{20}));
    EXPECT_FALSE(object_attr_getinherited(saved, gensym("fontsize")));

    // The conflict belonged to that paste: a later box of the style follows it.
    paste(R"({"boxes": [{"box": {"zovclass": "styledictbox", "id": "obj-2", "style": "look",
                                 "patching_rect": [10, 40, 50, 20]}}],
              "lines": []})");
    t_object *later = last_box();
    ASSERT_NE(later, saved);
    EXPECT_EQ(attr_floats(later, "fontsize"), (std::vector<double>{10}));
    EXPECT_TRUE(object_attr_getinherited(later, gensym("fontsize")));
}

}
