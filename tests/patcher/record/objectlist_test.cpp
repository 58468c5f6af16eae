/*
 * Exercises object lists on boxes, on a patcher and on a plain object: matching, removal, the
 * attributes elements share, and setting one value on all elements. It also checks how a single
 * attribute is judged to be at its default. Lists are built from plain arrays of object pointers
 * and freed by the test that made them, while the boxes are left to the patcher fixture.
 */
#include "zov/objectlist.h"

#include "patcher/styles/style_hooks.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jpatcher_api.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;

class objectlist_test : public ::testing::Test {
protected:
    // Runs after p is constructed but before the test body, so the class is there by the first
    // p.make("listbox").
    void SetUp() override { zov_test::test_box_class("listbox", JBOX_DRAWFIRSTIN); }
    patcher_fixture p;
};

// Returns the elements in list order. The atom array from objectlist_toatoms belongs to the
// caller, so it is freed here once the object pointers are copied out; the objects themselves are
// untouched.
std::vector<t_object *> contents(t_objectlist *l)
{
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_toatoms(l, &ac, &av);
    std::vector<t_object *> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(static_cast<t_object *>(atom_getobj(av + i)));
    sysmem_freeptr(av);
    return out;
}

TEST_F(objectlist_test, membership_matching_and_removal)
{
    t_object *a = &p.make("listbox")->b_ob, *b = &p.make("listbox")->b_ob;
    t_object *ab[] = {a, b}, *ba[] = {b, a}, *aa[] = {a, a}, *aba[] = {a, b, a};
    t_objectlist *l = objectlist_new(2, ab);
    EXPECT_EQ(objectlist_matchlist(l, 2, ba), 1);
    // {a, a} has the right count and each entry is a member, which is enough although b is absent.
    // A match therefore does not prove that both sides hold the same set.
    EXPECT_EQ(objectlist_matchlist(l, 2, aa), 1);
    // a is a member, but one object against a list of two is no match.
    EXPECT_EQ(objectlist_matchlist(l, 1, ab), 0);
    EXPECT_EQ(objectlist_matchlist(nullptr, 0, nullptr), 1);
    EXPECT_EQ(objectlist_sameclass(l), 1);
    object_free(l);

    t_objectlist *r = objectlist_new(3, aba);
    // One call takes out one occurrence. {a, b, a} becomes {a, b} and not {b, a}, so callers can't
    // assume that the first match goes and the rest move down.
    objectlist_remove(r, a);
    EXPECT_EQ(contents(r), (std::vector<t_object *>{a, b}));
    // The patcher was never in the list, so the count stays 2.
    objectlist_remove(r, p.patcher());
    EXPECT_EQ(objectlist_count(r), 2);
    object_free(r);
}

TEST_F(objectlist_test, a_selection_offers_shared_attributes_but_never_unique_ones)
{
    t_object *a = &p.make("listbox")->b_ob, *b = &p.make("listbox")->b_ob;
    t_object *ab[] = {a, b};
    t_objectlist *l = objectlist_new(2, ab);
    long n = 0;
    t_symbol **names = nullptr;
    objectlist_getcommonboxattributes(l, &n, &names);
    std::vector<t_symbol *> common(names, names + n);
    // The name array is the caller's to free; the symbols were copied out first.
    sysmem_freeptr(names);
    EXPECT_EQ(std::count(common.begin(), common.end(), gensym("varname")), 0);
    // Guards the check above, which an empty result would also pass.
    EXPECT_GT(n, 0);
    object_free(l);
}

// An object that is not a box: no box record follows its header.
struct small_thing {
    // The header has to come first, because the same pointer is used as a t_object and as a
    // small_thing.
    t_object ob;
    t_atom_long level;
};

TEST_F(objectlist_test, setting_an_attribute_of_an_object_that_is_not_a_box)
{
    // The static initializer runs once per process, so the class is registered only once.
    static t_class *c = [] {
        t_class *k = class_new("olsmall", nullptr, nullptr, sizeof(small_thing), nullptr, 0);
        class_addattr(k, attr_offset_new("level", _sym_long, 0, nullptr, nullptr, offsetof(small_thing, level)));
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *thing = static_cast<small_thing *>(object_alloc(c));
    t_object *o = &thing->ob;
    t_objectlist *l = objectlist_new(1, &o);
    t_atom v;
    atom_setlong(&v, 3);
    EXPECT_EQ(objectlist_attr_setvalueof(l, gensym("level"), 1, &v), ERR_NONE);
    EXPECT_EQ(thing->level, 3);
    object_free(l);
    object_free(o);
}

TEST_F(objectlist_test, defaults_compare_by_default_value_or_by_default_name)
{
    t_object *x = p.patcher();
    // "objectsnaponopen" declares the default 1, the value it starts with.
    EXPECT_EQ(object_isdefaultattribute(x, gensym("objectsnaponopen")), 1);
    object_attr_setlong(x, gensym("objectsnaponopen"), 0);
    EXPECT_EQ(object_isdefaultattribute(x, gensym("objectsnaponopen")), 0);
    // A named default is compared with the user's object defaults, none here.
    object_attr_addattr_parse(x, gensym("objectsnaponopen"), "defaultname", gensym("symbol"), 0, "snap");
    // The value equals the declared default 1 again, so the 0 expected next can only come from the
    // name "snap" having taken over the comparison.
    object_attr_setlong(x, gensym("objectsnaponopen"), 1);
    EXPECT_EQ(object_isdefaultattribute(x, gensym("objectsnaponopen")), 0);
    EXPECT_EQ(object_isdefaultattribute(x, gensym("nosuchattribute")), 0);
}

// A dictionary value is one attribute per key, named "<attribute>_<key>".
TEST_F(objectlist_test, a_dictionary_value_sets_each_key_on_every_element)
{
    t_object *a = &p.make("listbox")->b_ob, *b = &p.make("listbox")->b_ob;
    // Both attributes start at 0, so the 90 and 0.25 read back later can only come from the
    // dictionary. The key "angle" under "fill" ends up in "fill_angle".
    for (t_object *o : {a, b}) {
        object_addattr_parse(o, "fill_angle", _sym_float64, 0, "0.");
        object_addattr_parse(o, "fill_proportion", _sym_float64, 0, "0.");
    }
    t_object *ab[] = {a, b};
    t_objectlist *l = objectlist_new(2, ab);
    t_dictionary *d = dictionary_fromjson("{ \"angle\" : 90.0, \"proportion\" : 0.25 }");
    ASSERT_NE(d, nullptr);
    t_atom v;
    atom_setobj(&v, d);
    objectlist_setattr(l, gensym("fill"), jpatcher_get_controller(p.patcher()), 1, &v);
    // Freed before the values are read, so the elements must hold their own values by then and not
    // refer to the dictionary.
    object_free(d);
    for (t_object *o : {a, b}) {
        EXPECT_EQ(object_attr_getfloat(o, gensym("fill_angle")), 90.0);
        EXPECT_EQ(object_attr_getfloat(o, gensym("fill_proportion")), 0.25);
    }
    object_free(l);
}

}
