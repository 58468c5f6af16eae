/*
 * Runs a minimal class with one fill attribute against the fill and style code, checking who owns
 * the fill dictionary and how its entries are read, written, saved and loaded. The class is
 * registered once, and the fixture allocates a fresh object of it for each test. Input fills reach
 * the object through a style, an object atom, a registered name or prefixed keys, and the results
 * are mostly read back through entry attributes such as bgfillcolor_angle. Several tests free or
 * change their input before the last reads, so those reads also show that the object holds a copy.
 */
#include "patcher/styles/fill.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_inheritab.h"
#include "support/atom_builders.h"
#include "support/dictionary_helpers.h"
#include "support/kernel_fixture.h"
#include "support/style_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::attr_floats;
using zov_test::F;
using zov_test::S;

// A class with a fill "bgfillcolor", its saving hook, and no "bgcolor".
struct filled {
    t_object ob;
    void *obex;
    t_object *bgfillcolor;
};

// The static local runs the lambda on the first call only, so the class is registered once however
// many tests ask for it. The kernel and the style class are set up first, inside the same lambda.
t_class *filled_class()
{
    static t_class *c = [] {
        zov_test::kernel_init();
        style_initclass();
        t_class *k = class_new("fillattrtest", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(filled), nullptr, 0, 0);
        class_obexoffset_set(k, offsetof(filled, obex));
        // The attribute is added before the calls that mark it as a fill and as a style attribute,
        // since both refer to it by name. The tests also use bgcolor and names such as
        // bgfillcolor_angle, which are not added here by hand.
        class_addattr(k, attr_offset_new("bgfillcolor", _sym_object, 0, nullptr, nullptr,
                                         offsetof(filled, bgfillcolor)));
        class_attr_setfill(k, gensym("bgfillcolor"), 1);
        class_attr_setstyle(k, gensym("bgfillcolor"));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class fill_attr : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = static_cast<filled *>(object_alloc(filled_class()));
        object_obex_enforce(x);
        object_style_init(&x->ob);
    }
    void TearDown() override { object_free(x); }
    filled *x = nullptr;
};

// Returns a new dictionary that the caller frees. Its keys carry no "bgfillcolor_" prefix, and it
// has no "proportion", "pt1" or "pt2"; the saving test depends on exactly these four keys.
t_dictionary *gradient_fill(double angle)
{
    t_dictionary *f = dictionary_new();
    dictionary_appendsym(f, gensym("type"), gensym("gradient"));
    // The temporary vector lives until the end of the full expression, so its data() pointer is
    // valid for the duration of the call.
    dictionary_appendatoms(f, gensym("color1"), 4, std::vector<t_atom>{F(1), F(0), F(0), F(1)}.data());
    dictionary_appendatoms(f, gensym("color2"), 4, std::vector<t_atom>{F(0), F(0), F(1), F(1)}.data());
    dictionary_appendfloat(f, gensym("angle"), angle);
    return f;
}

TEST_F(fill_attr, an_entry_written_on_an_inherited_fill_gives_the_object_its_own_copy)
{
    t_object *style = style_new(gensym("fillattrstyle"));
    t_dictionary *f = gradient_fill(90);
    t_atom a = zov_test::O(f);
    style_setvalueof(style, gensym("bgfillcolor"), gensym("default"), 1, &a);
    style_markdefined(style, gensym("bgfillcolor"));
    object_free(f);
    style_store(nullptr, gensym("fillattrstyle"), style);
    object_attr_setvalueof(x, _sym_style, 1, std::vector<t_atom>{S("fillattrstyle")}.data());
    // Nothing was set on x itself, so the 90 can only come through the named style.
    EXPECT_EQ(attr_floats(x, "bgfillcolor_angle"), (std::vector<double>{90}));

    // Writing one entry must first give x a fill of its own. If it went into the inherited
    // dictionary, the 45 would show up in the style and in whatever else uses it.
    object_attr_setvalueof(x, gensym("bgfillcolor_angle"), 1, std::vector<t_atom>{F(45)}.data());
    EXPECT_EQ(attr_floats(x, "bgfillcolor_angle"), (std::vector<double>{45}));
    EXPECT_FALSE(object_attr_getinherited(&x->ob, gensym("bgfillcolor")));
    long ac = 0;
    t_atom *av = nullptr;
    // Reads the style directly instead of through x. The atom array is allocated for the caller
    // and freed below, while the dictionary inside the atom still belongs to the style and is left
    // alone.
    ASSERT_EQ(style_getvalueof(style, gensym("bgfillcolor"), gensym("bgfillcolor"), nullptr, &ac, &av, nullptr), 0);
    double angle = 0;
    dictionary_getfloat(static_cast<t_dictionary *>(atom_getobj(av)), gensym("angle"), &angle);
    EXPECT_DOUBLE_EQ(angle, 90) << "the style's fill is unchanged";
    sysmem_freeptr(av);
    // The style leaves the name table before it is freed, so the name cannot lead to a dead
    // object.
    style_remove(nullptr, gensym("fillattrstyle"), 0);
    object_free(style);
}

TEST_F(fill_attr, a_fill_named_by_a_registered_dictionary_is_a_copy_of_it)
{
    t_symbol *name = gensym("fillattr_named");
    // The name is passed by address and may come back changed, so the attribute is set with
    // name->s_name and not with the literal.
    t_dictionary *named = dictobj_register(gradient_fill(30), &name);
    ASSERT_NE(named, nullptr);
    object_attr_setvalueof(x, gensym("bgfillcolor"), 2, std::vector<t_atom>{S("dictionary"), S(name->s_name)}.data());
    EXPECT_EQ(attr_floats(x, "bgfillcolor_angle"), (std::vector<double>{30}));
    EXPECT_EQ(attr_floats(x, "bgfillcolor_color2"), (std::vector<double>{0, 0, 1, 1}));
    // Changing the registered dictionary to 60 after the assignment must leave the object's 30 as
    // it was.
    dictionary_appendfloat(named, gensym("angle"), 60);
    EXPECT_EQ(attr_floats(x, "bgfillcolor_angle"), (std::vector<double>{30})) << "its own copy";
    // No dictionary of that name: the fill stays.
    object_attr_setvalueof(x, gensym("bgfillcolor"), 2, std::vector<t_atom>{S("dictionary"), S("nosuchfill")}.data());
    EXPECT_EQ(attr_floats(x, "bgfillcolor_angle"), (std::vector<double>{30}));
    object_free(named);
}

TEST_F(fill_attr, bgcolor_of_a_fill_class_is_the_plain_colour_of_its_fill)
{
    // The class adds no bgcolor, so the write lands in the fill as a plain colour and reading
    // bgcolor takes it from there.
    object_attr_setvalueof(x, gensym("bgcolor"), 4, std::vector<t_atom>{F(0.5), F(0.25), F(0), F(1)}.data());
    EXPECT_EQ(attr_floats(x, "bgcolor"), (std::vector<double>{0.5, 0.25, 0, 1}));
    EXPECT_EQ(attr_floats(x, "bgfillcolor_type"), (std::vector<double>{0})) << "stored as the long 0";
    t_fillspec spec{};
    ASSERT_EQ(object_attr_getfillspec(&x->ob, gensym("bgfillcolor"), &spec), 0);
    EXPECT_FALSE(spec.gradient);
}

TEST_F(fill_attr, saving_writes_prefixed_entries_and_loading_reads_only_entries_the_fill_has)
{
    t_dictionary *f = gradient_fill(30);
    // Added only to show that saving skips it: the expected key list ends at bgfillcolor_angle.
    dictionary_appendsym(f, gensym("dynamiccolor"), gensym("x"));
    t_atom a = zov_test::O(f);
    object_attr_setvalueof(x, gensym("bgfillcolor_dictionary"), 1, &a);
    object_free(f);
    t_dictionary *d = dictionary_new();
    object_method(x, gensym("jsave"), d);
    EXPECT_EQ(zov_test::key_names(d), (std::vector<std::string>{"bgfillcolor_type", "bgfillcolor_color1", "bgfillcolor_color2",
                                               "bgfillcolor_angle"}));

    // A second object needs the same three steps as SetUp. Its fill starts at angle 0, so a later
    // 30 must have come from d.
    filled *y = static_cast<filled *>(object_alloc(filled_class()));
    object_obex_enforce(y);
    object_style_init(&y->ob);
    t_dictionary *plain = gradient_fill(0);
    a = zov_test::O(plain);
    object_attr_setvalueof(y, gensym("bgfillcolor_dictionary"), 1, &a);
    object_free(plain);
    // The saved dictionary now offers a point that y's fill lacks. Loading updates entries the
    // fill already has and adds none, so pt1 stays empty.
    dictionary_appendatoms(d, gensym("bgfillcolor_pt1"), 2, std::vector<t_atom>{F(0.1), F(0.2)}.data());
    fill_fromdictionary(&y->ob, gensym("bgfillcolor"), d, 1);
    EXPECT_EQ(attr_floats(y, "bgfillcolor_angle"), (std::vector<double>{30}));
    EXPECT_EQ(attr_floats(y, "bgfillcolor_pt1"), (std::vector<double>{})) << "the fill had no pt1";
    object_free(y);
    object_free(d);
}

TEST_F(fill_attr, a_subpatcher_template_with_the_older_default_gradient_is_not_read)
{
    t_dictionary *d = dictionary_new();
    // This key, together with the gradient below and a last argument of 1, is what makes the load
    // skip the fill.
    dictionary_appendsym(d, gensym("subpatcher_template"), gensym("tmpl"));
    dictionary_appendsym(d, gensym("bgfillcolor_type"), gensym("gradient"));
    dictionary_appendatoms(d, gensym("bgfillcolor_color1"), 4,
                           std::vector<t_atom>{F(0.376471), F(0.384314), F(0.4), F(1)}.data());
    dictionary_appendatoms(d, gensym("bgfillcolor_color2"), 4,
                           std::vector<t_atom>{F(0.290196), F(0.309804), F(0.301961), F(1)}.data());
    dictionary_appendfloat(d, gensym("bgfillcolor_angle"), 270);
    dictionary_appendfloat(d, gensym("bgfillcolor_proportion"), 0.39);
    t_dictionary *f = gradient_fill(10);
    t_atom a = zov_test::O(f);
    object_attr_setvalueof(x, gensym("bgfillcolor_dictionary"), 1, &a);
    object_free(f);
    // With 1 the gradient is recognised and passed over, so x keeps 10. With 0 the same dictionary
    // is read and the angle becomes 270.
    fill_fromdictionary(&x->ob, gensym("bgfillcolor"), d, 1);
    EXPECT_EQ(attr_floats(x, "bgfillcolor_angle"), (std::vector<double>{10}));
    fill_fromdictionary(&x->ob, gensym("bgfillcolor"), d, 0);
    EXPECT_EQ(attr_floats(x, "bgfillcolor_angle"), (std::vector<double>{270}));
    object_free(d);
}

TEST_F(fill_attr, the_colour_at_a_position_of_an_object_without_fill_is_opaque_black)
{
    // Starts as transparent white, the opposite of the expected result, so a call that left the
    // colour untouched would fail both checks.
    t_jrgba c{1, 1, 1, 0};
    object_attr_getfillcolor_atposition(&x->ob, "bgfillcolor", &c, 0.5);
    EXPECT_EQ(c.red + c.green + c.blue, 0);
    EXPECT_EQ(c.alpha, 1);
}

}
