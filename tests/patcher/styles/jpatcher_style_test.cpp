/*
 * Checks how colours and fills move between a patcher's attributes, a saved dictionary and the
 * global style, and in which order a box looks them up. The helpers turn either source into a list
 * of floats, where an empty list means that nothing was found. The global style is shared by the
 * whole process, so TearDown resets it after each test.
 */
#include "patcher/styles/jpatcher_style.h"

#include "patcher/styles/style.h"
#include "patcher/styles/style_inheritab.h"
#include "support/atom_builders.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::attr_floats;
using zov_test::set_floats;

// The atoms remain the dictionary's, so they are not freed here, unlike those in global_value. A
// missing key gives an empty list.
std::vector<double> floats_at(t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) == 0)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    return out;
}

std::vector<double> global_value(const char *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (style_getvalueof(style_getglobal(), gensym(attr), gensym(attr), gensym("default"), &ac, &av, nullptr) == 0)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    // The atom array is allocated for the caller. It is released outside the success branch, so it
    // is freed whatever the call returned.
    if (av)
        sysmem_freeptr(av);
    return out;
}

class jpatcher_style : public ::testing::Test {
protected:
    void SetUp() override { zov_test::styled_box_class("patcherstylebox"); }
    // The fixture is a member and is destroyed only after TearDown, so the patcher is still alive
    // while the global style is reset.
    void TearDown() override { style_resetdefault(); }
    zov_test::patcher_fixture fixture;
    t_object *patcher() const { return fixture.patcher(); }
};

TEST_F(jpatcher_style, colours_are_saved_only_when_local_under_the_patcher_keys)
{
    // The saved keys are shifted against the attribute names: locked_bgcolor is saved as
    // "bgcolor", and bgcolor as "default_bgcolor". Two different colours are used so that a mix-up
    // would show.
    set_floats(patcher(), "locked_bgcolor", {0.1, 0.2, 0.3, 1});
    set_floats(patcher(), "bgcolor", {0.4, 0.5, 0.6, 1});
    t_dictionary *d = dictionary_new();
    jpatcher_stylecolors_appendtodictionary(patcher(), d);
    EXPECT_EQ(floats_at(d, "bgcolor"), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(floats_at(d, "default_bgcolor"), (std::vector<double>{0.4, 0.5, 0.6, 1}));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("locked_bgcolor")));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("elementcolor"))) << "never set locally";
    EXPECT_FALSE(dictionary_hasentry(d, gensym("bgfillcolor_type")));

    // A patcher with no colours of its own, so that what it reads back must come from d. The
    // loaded colours count as local, not inherited.
    zov_test::patcher_fixture other;
    jpatcher_stylecolors_fromdictionary(other.patcher(), d);
    EXPECT_EQ(attr_floats(other.patcher(), "locked_bgcolor"), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    EXPECT_EQ(attr_floats(other.patcher(), "bgcolor"), (std::vector<double>{0.4, 0.5, 0.6, 1}));
    EXPECT_FALSE(object_attr_getinherited(other.patcher(), gensym("bgcolor")));
    object_free(d);
}

TEST_F(jpatcher_style, a_box_reads_its_patchers_local_colour_then_the_override_then_the_global_style)
{
    t_jbox *b = fixture.make("patcherstylebox");
    // With nothing set on the box or the patcher, the value falls through to the global style.
    EXPECT_EQ(attr_floats(b, "bgcolor"), global_value("bgcolor"));
    set_floats(patcher(), "bgcolor", {0.3, 0.3, 0.3, 1});
    EXPECT_EQ(attr_floats(b, "bgcolor"), (std::vector<double>{0.3, 0.3, 0.3, 1}));
    // The box's mycolor follows elementcolor, so the local bgcolor set on the patcher does not
    // affect it.
    EXPECT_EQ(attr_floats(b, "mycolor"), global_value("elementcolor"));
    t_object *override = style_new(gensym("override"));
    style_setvalueof(override, gensym("elementcolor"), gensym("default"), 4,
                     std::vector<t_atom>{zov_test::F(1), zov_test::F(0), zov_test::F(1), zov_test::F(1)}.data());
    style_markdefined(override, gensym("elementcolor"));
    // The lookup finds the override in the patcher's obex under this name. The test does not free
    // the style itself after handing it over.
    object_obex_store(patcher(), gensym("styleoverride"), override);
    EXPECT_EQ(attr_floats(b, "mycolor"), (std::vector<double>{1, 0, 1, 1}));
}

TEST_F(jpatcher_style, the_patcher_fill_is_saved_entry_by_entry_without_dynamiccolor)
{
    // Three components are given and four are saved, with the alpha filled in as 1.
    set_floats(patcher(), "bgfillcolor", {1, 0, 0});
    // This is the patcher's own dictionary and not a copy: the entry added below has to be visible
    // to saving for the last check to mean anything, and the test must not free it.
    t_dictionary *fill = inheritab_getfill(patcher(), gensym("bgfillcolor"));
    ASSERT_NE(fill, nullptr);
    dictionary_appendsym(fill, gensym("dynamiccolor"), gensym("x"));
    t_dictionary *d = dictionary_new();
    jpatcher_stylecolors_appendtodictionary(patcher(), d);
    EXPECT_EQ(floats_at(d, "bgfillcolor_color"), (std::vector<double>{1, 0, 0, 1}));
    t_symbol *type = nullptr;
    dictionary_getsym(d, gensym("bgfillcolor_type"), &type);
    EXPECT_EQ(type, gensym("color"));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("bgfillcolor_dynamiccolor")));
    object_free(d);
}

TEST_F(jpatcher_style, a_theme_import_sets_the_global_colours_and_their_theme_colours_but_never_light_or_dark)
{
    t_dictionary *d = dictionary_new();
    for (const char *name : {"bgcolor", "lightcolor", "darkcolor"})
        dictionary_appendatoms(d, gensym(name), 4,
                               std::vector<t_atom>{zov_test::F(0.5), zov_test::F(0.25), zov_test::F(0), zov_test::F(1)}
                                   .data());
    // Taken before the import, because the test compares against whatever the defaults are rather
    // than against fixed numbers.
    std::vector<double> light = global_value("lightcolor");
    std::vector<double> dark = global_value("darkcolor");
    style_defaultcolors_fromdictionary(d);
    EXPECT_EQ(global_value("bgcolor"), (std::vector<double>{0.5, 0.25, 0, 1}));
    EXPECT_EQ(global_value("lightcolor"), light);
    EXPECT_EQ(global_value("darkcolor"), dark);
    t_jrgba theme{};
    // Importing bgcolor also updates the named colour theme_bgcolor, whose green is the 0.25 from
    // the dictionary.
    ASSERT_EQ(jcolor_getcolor(gensym("theme_bgcolor"), &theme, nullptr), 0);
    EXPECT_DOUBLE_EQ(theme.green, 0.25);
    EXPECT_STREQ(jcolor_getcategory(jcolor_lookup(gensym("theme_bgcolor"))), "Zov Theme Colors");

    t_dictionary *out = dictionary_new();
    // Exporting is wider than importing: lightcolor is written out although an import ignores it,
    // and the global fill is flattened into prefixed keys.
    style_defaultcolors_appendtodictionary(out);
    EXPECT_EQ(floats_at(out, "lightcolor"), light) << "exporting writes them";
    EXPECT_EQ(floats_at(out, "bgcolor"), (std::vector<double>{0.5, 0.25, 0, 1}));
    EXPECT_TRUE(dictionary_hasentry(out, gensym("bgfillcolor_color1")));
    object_free(out);
    object_free(d);
}

TEST_F(jpatcher_style, a_theme_fill_takes_its_angle_and_proportion_defaults_only_with_a_type)
{
    // Without a type the given angle of 90 is ignored and the default fill stays at 270. With a
    // type but no angle, 270 and 0.39 are filled in. With both, the 90 is used. The proportion is
    // 0.39 in each row, so the angle and the type tell the cases apart.
    struct {
        bool type;
        bool angle;
        double want_angle;
        double want_proportion;
    } cases[] = {{false, true, 270, 0.39}, {true, false, 270, 0.39}, {true, true, 90, 0.39}};
    for (const auto &c : cases) {
        // Each row must start from the default fill, since the import of the row before has
        // changed the global style.
        style_resetdefault();
        t_dictionary *d = dictionary_new();
        if (c.type)
            dictionary_appendsym(d, gensym("bgfillcolor_type"), gensym("color"));
        if (c.angle) {
            dictionary_appendfloat(d, gensym("bgfillcolor_angle"), 90);
            dictionary_appendfloat(d, gensym("bgfillcolor_proportion"), 0.39);
        }
        style_defaultcolors_fromdictionary(d);
        object_free(d);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(style_getvalueof(style_getglobal(), gensym("bgfillcolor"), gensym("bgfillcolor"), nullptr, &ac,
                                   &av, nullptr),
                  0);
        // The atom only points to the style's fill, so the atom array is freed at the end of the
        // row and the dictionary is not.
        auto *fill = static_cast<t_dictionary *>(atom_getobj(av));
        double angle = 0, proportion = 0;
        t_symbol *type = nullptr;
        dictionary_getfloat(fill, gensym("angle"), &angle);
        dictionary_getfloat(fill, gensym("proportion"), &proportion);
        dictionary_getsym(fill, gensym("type"), &type);
        // With no type given, the "gradient" of the default fill is still in place.
        EXPECT_EQ(type, gensym(c.type ? "color" : "gradient")) << c.type << c.angle;
        EXPECT_DOUBLE_EQ(angle, c.want_angle) << c.type << c.angle;
        EXPECT_DOUBLE_EQ(proportion, c.want_proportion);
        sysmem_freeptr(av);
    }
}

// A box saves its "style" only when it names one: the empty name is the
// attribute's default.
TEST_F(jpatcher_style, a_box_without_a_named_style_saves_no_style_entry)
{
    t_jbox *plain = fixture.make("patcherstylebox");
    t_jbox *named = fixture.make("patcherstylebox");
    t_atom s = zov_test::S("savedstyle");
    object_attr_setvalueof(named, _sym_style, 1, &s);
    // The two boxes differ only in the style name set on one of them, so the entry's presence
    // depends on that alone.
    for (auto [box, saved] : {std::pair{plain, false}, std::pair{named, true}}) {
        t_dictionary *d = dictionary_new();
        jbox_appendtodictionary(box, d);
        t_symbol *value = nullptr;
        // A missing key becomes a null pointer, which is the value expected for the plain box.
        t_symbol *found = dictionary_getsym(d, _sym_style, &value) == 0 ? value : nullptr;
        EXPECT_EQ(found, saved ? gensym("savedstyle") : nullptr);
        object_free(d);
    }
}

}
