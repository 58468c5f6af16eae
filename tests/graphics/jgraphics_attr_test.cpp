/*
 * Exercises the colour attribute getter and setters on a small class made for the purpose. Values
 * go in through object_attr_setvalueof() and are read straight from the struct, which shows both
 * what was stored and in which array. Two tests call an accessor directly with no object. The
 * class is built on first use and shared by the tests, so kernel_init() has to run before
 * painted_class().
 */
#include "zov/jgraphics.h"

#include "core/object/messages/dispatch.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// The object header comes first so that a pointer to this struct also serves as an object pointer.
// Each array holds red, green, blue and alpha in that order, and having several of them lets a
// test tell a stored value from a redirected one.
struct painted {
    t_object ob;
    double color[4];
    double shown[4];
    double older[4];
    double relayed[4];
};

t_class *painted_class()
{
    // The static local registers the class once; later calls return the same pointer.
    static t_class *c = [] {
        // The constructor can return null because the tests get their instances from
        // object_alloc() and never create one by class name.
        t_class *k = class_new("jgraphicsattrtest", fn_cast<method>(+[]() -> void * { return nullptr; }),
                               nullptr, sizeof(painted), nullptr, 0, 0);
        class_addattr(k, attr_offset_array_new("color", _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0,
                                               offsetof(painted, color)));
        class_addattr(k, attr_offset_array_new("shown", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               offsetof(painted, shown)));
        // The attribute must already be on the class before properties such as its style can be
        // attached to it by name.
        class_attr_addattr_parse(k, gensym("shown"), "style", _sym_symbol, 0, "rgba");
        // "alias" writes go to "shown", which has a style.
        class_addattr(k, attr_offset_array_new("alias", _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgba), 0,
                                               offsetof(painted, color)));
        // This attribute has the same offset as "color", so a write that was not redirected would
        // show up in the color array.
        class_attr_addattr_parse(k, gensym("alias"), "alias", _sym_symbol, 0, "shown");
        // Older 0..255 colours: "older" stores itself, "relayed" goes to "shown".
        class_addattr(k, attr_offset_array_new("older", _sym_float64, 4, 0,
                                               fn_cast<method>(jgraphics_attr_getrgba),
                                               fn_cast<method>(jgraphics_attr_setrgb_alias), 0,
                                               offsetof(painted, older)));
        // Unlike "alias", this one has an array of its own, which must stay unchanged when the
        // value is passed on.
        class_addattr(k, attr_offset_array_new("relayed", _sym_float64, 4, 0, nullptr,
                                               fn_cast<method>(jgraphics_attr_setrgb_alias), 0,
                                               offsetof(painted, relayed)));
        class_attr_addattr_parse(k, gensym("relayed"), "stylealias", _sym_symbol, 0, "shown");
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// The atoms belong to the returned vector, so it must stay alive until the call that reads them
// has returned.
std::vector<t_atom> floats(std::initializer_list<double> v)
{
    std::vector<t_atom> out(v.size());
    size_t i = 0;
    for (double d : v)
        atom_setfloat(&out[i++], d);
    return out;
}

TEST(jgraphics_attr_test, stores_missing_components_as_black_opaque_and_unclamped)
{
    zov_test::kernel_init();
    auto *x = static_cast<painted *>(object_alloc(painted_class()));
    // Absent red, green and blue become 0 and absent alpha becomes 1. In the last row values
    // outside 0..1 are kept as they are and the fifth atom is ignored.
    struct {
        std::vector<t_atom> in;
        t_jrgba want;
    } rows[] = {
        {{}, {0, 0, 0, 1}},
        {floats({0.5}), {0.5, 0, 0, 1}},
        {floats({0.5, 0.25}), {0.5, 0.25, 0, 1}},
        {floats({0.5, 0.25, 0.125}), {0.5, 0.25, 0.125, 1}},
        {floats({-0.5, 1.5, 2, 0.5, 9}), {-0.5, 1.5, 2, 0.5}},
    };
    for (auto &r : rows) {
        object_attr_setvalueof(x, gensym("color"), static_cast<long>(r.in.size()), r.in.data());
        EXPECT_DOUBLE_EQ(x->color[0], r.want.red) << r.in.size();
        EXPECT_DOUBLE_EQ(x->color[1], r.want.green) << r.in.size();
        EXPECT_DOUBLE_EQ(x->color[2], r.want.blue) << r.in.size();
        EXPECT_DOUBLE_EQ(x->color[3], r.want.alpha) << r.in.size();
    }
    object_free(x);
}

TEST(jgraphics_attr_test, an_alias_with_a_style_sets_its_target)
{
    zov_test::kernel_init();
    auto *x = static_cast<painted *>(object_alloc(painted_class()));
    // A marker in the field that "alias" points at; it has to survive the write.
    x->color[0] = 7;
    auto v = floats({0.1, 0.2, 0.3, 0.4});
    EXPECT_EQ(object_attr_setvalueof(x, gensym("alias"), 4, v.data()), ERR_NONE);
    EXPECT_DOUBLE_EQ(x->shown[2], 0.3);
    EXPECT_DOUBLE_EQ(x->color[0], 7);
    object_free(x);
}

TEST(jgraphics_attr_test, without_an_object_nothing_is_stored)
{
    zov_test::kernel_init();
    // The attribute is fetched from the class and handed to the setter directly, since the usual
    // route needs an object. The setter reports success although it has nowhere to store the
    // colour.
    t_object *attr = class_attr_get(painted_class(), gensym("color"));
    auto v = floats({1, 1, 1, 1});
    EXPECT_EQ(jgraphics_attr_setrgba(nullptr, attr, 4, v.data()), ERR_NONE);
}

TEST(jgraphics_attr_test, older_integer_colours_become_rgba)
{
    zov_test::kernel_init();
    auto *x = static_cast<painted *>(object_alloc(painted_class()));
    // Integers are limited to 0..255 and divided by 255: 51 gives 0.2, 102 gives 0.4, 300 becomes
    // 1 and -5 becomes 0. Alpha is 1 in every row.
    struct {
        std::vector<long> in;
        t_jrgba want;
    } rows[] = {
        {{255}, {1, 0, 0, 1}},
        {{0, 51}, {0, 0.2, 0, 1}},
        {{300, -5, 102}, {1, 0, 0.4, 1}},
        {{}, {0, 0, 0, 1}},
    };
    // The same object serves all rows, so the empty last row also shows that a write without atoms
    // resets the colour left by the row before.
    for (auto &r : rows) {
        std::vector<t_atom> av(r.in.size());
        for (size_t i = 0; i < r.in.size(); ++i)
            atom_setlong(&av[i], r.in[i]);
        object_attr_setvalueof(x, gensym("older"), static_cast<long>(av.size()), av.data());
        EXPECT_DOUBLE_EQ(x->older[0], r.want.red) << r.in.size();
        EXPECT_DOUBLE_EQ(x->older[1], r.want.green) << r.in.size();
        EXPECT_DOUBLE_EQ(x->older[2], r.want.blue) << r.in.size();
        EXPECT_DOUBLE_EQ(x->older[3], r.want.alpha) << r.in.size();
    }
    t_atom one;
    atom_setlong(&one, 255);
    // The converted value, 255 / 255 = 1, must land in the target's array while the attribute's
    // own array stays 0.
    object_attr_setvalueof(x, gensym("relayed"), 1, &one);
    EXPECT_DOUBLE_EQ(x->shown[0], 1);
    EXPECT_DOUBLE_EQ(x->relayed[0], 0);
    object_free(x);
}

TEST(jgraphics_attr_test, the_getter_gives_four_floats)
{
    zov_test::kernel_init();
    auto *x = static_cast<painted *>(object_alloc(painted_class()));
    // The array is filled directly with fractions, so the test also shows that the getter returns
    // them as stored and does not scale them back to 0..255.
    x->older[0] = 0.25;
    x->older[3] = 0.5;
    long ac = 0;
    // With a zero count and a null pointer the getter allocates the atoms, and the caller has to
    // free them.
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_getvalueof(x, gensym("older"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_gettype(av), ATOM_FLOAT);
    EXPECT_DOUBLE_EQ(atom_getfloat(av), 0.25);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 3), 0.5);
    sysmem_freeptr(av);
    t_object *attr = class_attr_get(painted_class(), gensym("older"));
    long none = 0;
    t_atom *untouched = nullptr;
    // Without an object the getter fails with -1, where the setter returned ERR_NONE, and it
    // leaves the count and pointer alone.
    EXPECT_EQ(jgraphics_attr_getrgba(nullptr, attr, &none, &untouched), -1);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(untouched, nullptr);
    object_free(x);
}

}
