/*
 * Tests making a style out of the local values of existing boxes, and the clean-up of styles that
 * come along with a paste. Defining a style moves the values: they are stored in the style, the
 * boxes are pointed at it, and their attributes become inherited again. One box gives a style for
 * any class, while several boxes give one keyed by class name. The fixture's patcher holds the
 * styles, so lookups go through it.
 */
#include "patcher/styles/style_define.h"

#include "patcher/styles/style.h"
#include "patcher/styles/style_inheritab.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zov_test::attr_floats;
using zov_test::S;
using zov_test::set_floats;

// An empty result means the style holds nothing for that attribute and class key, which the tests
// use to check for absence. The atoms are handed to the caller and freed here.
std::vector<double> stored(t_object *style, const char *attr, const char *classkey)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (style_getvalueof(style, gensym(attr), gensym(attr), gensym(classkey), &ac, &av, nullptr) == 0)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    if (av)
        sysmem_freeptr(av);
    return out;
}

// The returned array is the caller's to free, though not the symbols in it. It may be null when
// there are no names, which gives an empty vector.
std::vector<t_symbol *> names_of(t_object *patcher)
{
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(patcher, &n, &names);
    std::vector<t_symbol *> out(names, names + n);
    if (names)
        sysmem_freeptr(names);
    return out;
}

class style_define_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::styled_box_class("styledefbox"); }
    t_jbox *box() const { return fixture.make("styledefbox"); }
    zov_test::patcher_fixture fixture;
};

TEST_F(style_define_test, one_box_gives_a_single_class_style_of_its_local_values)
{
    t_jbox *b = box();
    set_floats(b, "bgcolor", {1, 0, 0, 1});
    t_object *o = &b->b_ob;
    t_object *s = style_define(1, &o, gensym("red"));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(style_getmulti(s));
    EXPECT_EQ(stored(s, "bgcolor", "default"), (std::vector<double>{1, 0, 0, 1}));
    // The font size was only inherited by the box, and inherited values are not copied into the
    // style.
    EXPECT_FALSE(style_defines(s, gensym("fontsize")));
    EXPECT_EQ(style_getparentname(s), _sym_nothing);
    EXPECT_TRUE(object_attr_getinherited(o, gensym("bgcolor")));
    EXPECT_EQ(attr_floats(b, "bgcolor"), (std::vector<double>{1, 0, 0, 1})) << "now from the style";
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("red"));
    EXPECT_EQ(style_lookup(fixture.patcher(), gensym("red")), s);
}

TEST_F(style_define_test, two_boxes_give_a_multi_class_style_keyed_by_class)
{
    t_jbox *a = box();
    t_jbox *b = box();
    set_floats(a, "fontsize", {20});
    // Stored in the style as elementcolor, the name mycolor maps to, so other classes that use the
    // same style name can share the value.
    set_floats(b, "mycolor", {0, 0, 1, 1});
    t_object *objects[] = {&a->b_ob, &b->b_ob};
    t_object *s = style_define(2, objects, gensym("pair"));
    EXPECT_TRUE(style_getmulti(s));
    EXPECT_EQ(stored(s, "fontsize", "styledefbox"), (std::vector<double>{20}));
    EXPECT_EQ(stored(s, "elementcolor", "styledefbox"), (std::vector<double>{0, 0, 1, 1})) << "under its style name";
    EXPECT_EQ(stored(s, "fontsize", "otherclass"), (std::vector<double>{}));
}

TEST_F(style_define_test, redefining_keeps_the_old_values_and_parent)
{
    t_jbox *b = box();
    set_floats(b, "bgcolor", {1, 0, 0, 1});
    t_object *o = &b->b_ob;
    t_object *first = style_define(1, &o, gensym("look"));
    style_setparentname(first, gensym("base"));
    set_floats(b, "fontsize", {30});
    // After the first definition the background is no longer local to the box, so only the font
    // size is new. The red has to be carried over from the old style of that name, as does its
    // parent.
    t_object *second = style_define(1, &o, gensym("look"));
    EXPECT_EQ(stored(second, "bgcolor", "default"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(stored(second, "fontsize", "default"), (std::vector<double>{30}));
    EXPECT_EQ(style_getparentname(second), gensym("base"));
    EXPECT_EQ(style_lookup(fixture.patcher(), gensym("look")), second);
}

TEST_F(style_define_test, a_paste_drops_only_the_unused_styles_it_brought)
{
    t_object *p = fixture.patcher();
    style_storeowned(p, gensym("old_unused"), style_new(gensym("old_unused")));
    // Records which styles are present before the paste. The old_unused style is already there, so
    // the clean-up that follows must spare it although no box uses it.
    jpatcher_prepastestyles(p);
    EXPECT_TRUE(jpatcher_getpastingstyles(p));
    style_storeowned(p, gensym("pasted_unused"), style_new(gensym("pasted_unused")));
    style_storeowned(p, gensym("pasted_used"), style_new(gensym("pasted_used")));
    style_storeowned(p, gensym("pasted_parent"), style_new(gensym("pasted_parent")));
    // No box names the parent directly. It counts as used because pasted_used, which the box has
    // chosen, inherits from it.
    style_setparentname(style_lookup(p, gensym("pasted_used")), gensym("pasted_parent"));
    t_jbox *b = box();
    object_attr_setvalueof(b, _sym_style, 1, std::vector<t_atom>{S("pasted_used")}.data());
    jpatcher_postpastestyles(p);
    EXPECT_FALSE(jpatcher_getpastingstyles(p));
    EXPECT_EQ(names_of(p),
              (std::vector<t_symbol *>{gensym("old_unused"), gensym("pasted_parent"), gensym("pasted_used")}));
    // This removal is not limited to a paste, so old_unused goes as well, while the style in use
    // and its parent stay.
    style_removeunused(p, 0);
    EXPECT_EQ(names_of(p), (std::vector<t_symbol *>{gensym("pasted_parent"), gensym("pasted_used")}));
}

TEST_F(style_define_test, identical_compares_which_attributes_are_local)
{
    t_jbox *a = box();
    t_jbox *b = box();
    t_object *objects[] = {&a->b_ob, &b->b_ob};
    EXPECT_TRUE(object_style_identical(2, objects));
    set_floats(a, "fontsize", {20});
    EXPECT_FALSE(object_style_identical(2, objects));
    // The sizes are 20 and 25, yet the boxes count as identical: only the set of local attributes
    // is compared, not their values.
    set_floats(b, "fontsize", {25});
    EXPECT_TRUE(object_style_identical(2, objects));
}

TEST_F(style_define_test, dumpcolors_posts_each_box_colour_names_then_labels)
{
    t_jbox *b = box();
    zov_test::console_capture console;
    object_method(b, gensym("dumpcolors"), _sym_nothing);
    // Both lines list the colours in the same order, so a field's position links a name to its
    // label. Only textcolor has a label, which leaves the first three label fields empty.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"styledefbox,accentcolor,bgcolor,mycolor,textcolor",
                                                         "styledefbox,,,,Text Color"}));
}

}
