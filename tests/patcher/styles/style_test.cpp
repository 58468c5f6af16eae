/*
 * Exercises styles as stores of attribute values: reading by class, defaults, lookup by name,
 * unique naming, comparison and copying. Most tests build bare objects with make, fill styles
 * through define and read them back as doubles through read. A value counts only once its local
 * flag is raised, which define does after storing it. The global style and the library and factory
 * tables are shared between tests, so a test that changes them puts them back before it ends.
 */
#include "patcher/styles/style.h"

#include "core/object/interfaces/preferences_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/styles/style_inheritab.h"
#include "support/atom_builders.h"
#include "support/builtin_tables.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/jcolor.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

using zov_test::F;
using zov_test::L;
using zov_test::S;

// Smallest object that can carry an obex. The header stays first because the pointer is used as a
// t_object, and the offset of obex is handed to the class.
struct plain {
    t_object ob;
    void *obex;
};

// Registers a class of plain objects. Its constructor returns null and is not used here, since
// make allocates straight from the class.
t_class *named_class(const char *name)
{
    t_class *k = class_new(name, fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr, sizeof(plain),
                           nullptr, 0, 0);
    class_obexoffset_set(k, offsetof(plain, obex));
    class_register(_sym_nobox, k);
    return k;
}

// The three classes are registered once, on the first call, which must come after SetUp has
// started the kernel. A name other than "panel" or "comment" yields a jpatcher object.
t_object *make(const char *classname)
{
    static t_class *panel = named_class("panel");
    static t_class *comment = named_class("comment");
    static t_class *patcher = named_class("jpatcher");
    t_class *c = std::string(classname) == "panel" ? panel : std::string(classname) == "comment" ? comment : patcher;
    auto *x = static_cast<t_object *>(object_alloc(c));
    object_obex_enforce(x);
    return x;
}

// Returns the value as doubles, or an empty vector when the lookup fails or has no atoms. With a
// null x no class name is passed either. A value held as a dictionary is a single atom and so
// gives one element.
std::vector<double> read(t_object *style, const char *attr, t_object *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (style_getvalueof(style, gensym(attr), gensym(attr), x ? object_classname(x) : nullptr, &ac, &av, x) == 0)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    if (av)
        sysmem_freeptr(av);
    return out;
}

// Stores the value, then raises its local flag; without the second step the style would answer as
// if it had no such value. Calling it again for the same attribute replaces the value.
void define(t_object *style, const char *attr, const char *classname, std::vector<t_atom> v)
{
    style_setvalueof(style, gensym(attr), gensym(classname), static_cast<long>(v.size()), v.data());
    inheritab_setflag(style, gensym(attr), k_inheritab_local, 1, 0);
}

class style_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel comes first because setting up the style class depends on it.
        zov_test::kernel_init();
        style_initclass();
    }
};

TEST_F(style_test, single_class_styles_answer_every_class_and_multi_class_only_theirs)
{
    t_object *panel = make("panel");
    t_object *comment = make("comment");
    t_object *single = style_new(gensym("single"));
    // Stored under "panel", yet a comment box gets 14 too, because a style that is not multi
    // ignores the class it was defined for.
    define(single, "fontsize", "panel", {F(14)});
    EXPECT_EQ(read(single, "fontsize", comment), (std::vector<double>{14}));
    t_object *multi = style_new(gensym("multi"));
    // From here the class matters: 15 is found for the panel, while the comment box gets nothing.
    style_setmulti(multi, 1);
    define(multi, "fontsize", "panel", {F(15)});
    EXPECT_EQ(read(multi, "fontsize", panel), (std::vector<double>{15}));
    EXPECT_TRUE(read(multi, "fontsize", comment).empty());
    EXPECT_EQ(style_object_attr_containsvalue(multi, comment, gensym("fontsize")), 0);
    EXPECT_EQ(style_object_attr_containsvalue(multi, panel, gensym("fontsize")), 1);
    // A value whose defined flag is clear gives nothing.
    style_setvalueof(single, gensym("fontname"), gensym("panel"), 1, std::vector<t_atom>{S("Courier")}.data());
    EXPECT_EQ(style_object_attr_containsvalue(single, panel, gensym("fontname")), 0);
    EXPECT_TRUE(read(single, "fontname", panel).empty());
    // The global style always holds a value, even when it has none.
    EXPECT_EQ(style_object_attr_containsvalue(style_getglobal(), panel, gensym("nosuch")), 1);
    EXPECT_TRUE(read(style_getglobal(), "nosuch", panel).empty());
    for (t_object *o : {panel, comment, single, multi})
        object_free(o);
}

TEST_F(style_test, the_global_style_holds_the_default_look)
{
    t_object *g = style_getglobal();
    EXPECT_EQ(read(g, "fontsize", nullptr), (std::vector<double>{12}));
    std::vector<double> bg = read(g, "bgcolor", nullptr);
    ASSERT_EQ(bg.size(), 4u);
    // The default is kept in steps of 255, about 0.29 here.
    EXPECT_DOUBLE_EQ(bg[0], 74 / 255.0);
    EXPECT_EQ(read(g, "patchlinecolor", nullptr), (std::vector<double>{0.65, 0.65, 0.65, 0.9}));
    // Without an object the fill comes as its plain colour.
    std::vector<double> fill = read(g, "bgfillcolor", nullptr);
    ASSERT_EQ(fill.size(), 1u); // the fill dictionary itself
    t_jrgba black{0, 0, 0, 1};
    // The theme entry has to exist before the default is set, as setting "bgfillcolor" also writes
    // the entry named with "theme_" in front.
    jcolor_new(gensym("theme_bgfillcolor"), &black, &black, 0, nullptr, nullptr, nullptr);
    // Nine atoms are the kind, then two colours of four: 1 0 0 1 and 0 0 1 1. The theme entry can
    // hold just one plain colour and takes the second, so blue reads 1 and red 0.
    style_setdefaultvalue(gensym("bgfillcolor"), 9,
                          std::vector<t_atom>{S("gradient"), F(1), F(0), F(0), F(1), F(0), F(0), F(1), F(1)}.data());
    t_jrgba theme{};
    ASSERT_EQ(jcolor_getcolor(gensym("theme_bgfillcolor"), &theme, nullptr), 0);
    EXPECT_DOUBLE_EQ(theme.blue, 1) << "the gradient's plain colour, color2";
    EXPECT_DOUBLE_EQ(theme.red, 0);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(style_getvalueof(g, gensym("bgfillcolor"), gensym("bgfillcolor"), nullptr, &ac, &av, nullptr), 0);
    auto *d = static_cast<t_dictionary *>(atom_getobj(av));
    // Both start at 0, so the 270 and 0.39 below must come from the dictionary, although the nine
    // atoms gave neither.
    double angle = 0, proportion = 0;
    dictionary_getfloat(d, gensym("angle"), &angle);
    dictionary_getfloat(d, gensym("proportion"), &proportion);
    EXPECT_DOUBLE_EQ(angle, 270);
    EXPECT_DOUBLE_EQ(proportion, 0.39);
    sysmem_freeptr(av);
    // Takes the gradient out of the shared global style again, so that later tests see the
    // built-in look.
    style_resetdefault();
}

// The application's default font; the rest built in.
class font_prefs final : public zov_test::preferences_table {
public:
    t_symbol *preferences_getdefaultfontname() override { return gensym("Lato Regular"); }
    double preferences_getdefaultfontsize() override { return 14.5; }
};

TEST_F(style_test, the_global_style_takes_its_font_from_the_preferences)
{
    font_prefs prefs;
    set_preferences_interface(&prefs);
    // The preferences are read during the reset and the results kept. The interface can thus be
    // cleared at once, and must be before prefs goes out of scope, while 14.5 still reads back
    // below.
    style_resetdefault();
    set_preferences_interface(nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(style_getvalueof(style_getglobal(), gensym("fontname"), gensym("fontname"), nullptr, &ac, &av, nullptr), 0);
    EXPECT_EQ(atom_getsym(av), gensym("Lato Regular"));
    sysmem_freeptr(av);
    EXPECT_EQ(read(style_getglobal(), "fontsize", nullptr), (std::vector<double>{14.5}));
    // With no preferences installed the second reset falls back to 12, which also restores the
    // style for other tests.
    style_resetdefault();
    EXPECT_EQ(read(style_getglobal(), "fontsize", nullptr), (std::vector<double>{12}));
}

TEST_F(style_test, lookup_sees_patcher_and_factory_styles_never_library_ones_by_plain_name)
{
    t_object *patcher = make("jpatcher");
    t_object *library = style_new(gensym("shared"));
    t_object *factory = style_new(gensym("shared"));
    t_object *own = style_new(gensym("own"));
    // A null patcher selects the library table. The same name asked for through a patcher finds
    // nothing until a factory style carries it.
    style_store(nullptr, gensym("shared"), library);
    EXPECT_EQ(style_lookup(nullptr, gensym("shared")), library);
    EXPECT_EQ(style_lookup(patcher, gensym("shared")), nullptr);
    hashtab_store(style_factorytable(), gensym("shared"), factory);
    EXPECT_EQ(style_lookup(patcher, gensym("shared")), factory);
    style_store(patcher, gensym("own"), own);
    EXPECT_EQ(style_lookup(patcher, gensym("own")), own);
    EXPECT_EQ(style_lookup(nullptr, gensym("own")), nullptr);
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(patcher, &n, &names);
    // The list holds the patcher's own styles only: "shared" can be looked up through this patcher
    // but is not counted.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(names[0], gensym("own"));
    // Frees the array alone; the symbols in it are not the caller's to free.
    sysmem_freeptr(names);
    style_remove(patcher, gensym("own"), 0);
    EXPECT_EQ(style_lookup(patcher, gensym("own")), nullptr);
    // Takes the entry out without freeing the style, which the loop below does. Each table drops
    // its pointer before that.
    hashtab_chuckkey(style_factorytable(), gensym("shared"));
    style_remove(nullptr, gensym("shared"), 0);
    for (t_object *o : {library, factory, own, patcher})
        object_free(o);
}

TEST_F(style_test, unique_names_skip_taken_ones_and_keep_the_serial)
{
    t_object *patcher = make("jpatcher");
    t_object *panel = make("panel");
    // The box finds its patcher through "#P", and that patcher's styles decide which names are
    // taken.
    object_obex_store(panel, gensym("#P"), patcher);
    t_object *s = style_new(gensym("panel001"));
    style_store(patcher, gensym("panel001"), s);
    EXPECT_EQ(style_makeuniquename(panel, 0), gensym("panel002"));
    // The serial is worked out from the class name and only then is the prefix swapped. So the
    // result is multi002, although no multi001 exists.
    EXPECT_EQ(style_makeuniquename(panel, 1), gensym("multi002"));
    // Undoes the link without freeing the patcher, which is freed below.
    object_obex_chuck(panel, gensym("#P"));
    for (t_object *o : {s, panel, patcher})
        object_free(o);
}

TEST_F(style_test, colours_compare_at_255_steps_and_styles_compare_by_value)
{
    // Channels are rounded to whole steps before comparing. 0.5 and 1.4 both become 1 and are
    // equal; 0.4 and 0.6 become 0 and 1 and differ, though they lie closer together. 254.6 becomes
    // 255, the same as 1.0.
    struct {
        double a, b;
        long equal;
    } rows[] = {{0.5 / 255, 1.4 / 255, 1}, {0.4 / 255, 0.6 / 255, 0}, {1, 254.6 / 255, 1}, {0, 0.6 / 255, 0}};
    for (auto &r : rows) {
        std::vector<t_atom> a = {F(r.a), F(0), F(0), F(1)};
        std::vector<t_atom> b = {F(r.b), F(0), F(0), F(1)};
        EXPECT_EQ(style_color_equal(a.data(), b.data()), r.equal) << r.a << " " << r.b;
    }
    t_object *x = style_new(gensym("x"));
    t_object *y = style_new(gensym("y"));
    define(x, "bgcolor", "default", {F(0.5 / 255), F(0), F(0), F(1)});
    define(y, "bgcolor", "default", {F(1.4 / 255), F(0), F(0), F(1)});
    // The names differ and the colours differ within one step, yet the styles are equal: neither
    // counts.
    EXPECT_EQ(style_equal(x, y), 1);
    define(y, "fontsize", "default", {F(10)});
    // A value that only one side defines makes the styles unequal; below, both define it but 10
    // and 11 differ.
    EXPECT_EQ(style_equal(x, y), 0);
    define(x, "fontsize", "default", {F(11)});
    EXPECT_EQ(style_equal(x, y), 0);
    object_free(x);
    object_free(y);
}

TEST_F(style_test, copying_carries_the_inherited_values)
{
    t_object *patcher = make("jpatcher");
    t_object *parent = style_new(gensym("parent"));
    t_object *child = style_new(gensym("child"));
    t_object *to = style_new(gensym("to"));
    style_store(patcher, gensym("parent"), parent);
    // The child knows its parent by name alone, so the copy can reach the parent's values only
    // because the parent is stored in the patcher handed to style_copy.
    style_setparentname(child, gensym("parent"));
    define(parent, "fontsize", "default", {F(20)});
    define(parent, "fontname", "default", {S("Courier")});
    define(child, "fontsize", "default", {F(9)});
    style_copy(patcher, child, to);
    // The child's own 9 wins over the parent's 20, while "fontname", defined only on the parent,
    // is carried along.
    EXPECT_EQ(read(to, "fontsize", nullptr), (std::vector<double>{9}));
    EXPECT_EQ(style_object_attr_containsvalue(to, nullptr, gensym("fontname")), 1);
    // Merging returns 1 when the source has no such value and 0 when it was taken over. A merged
    // value replaces the one already there, so 9 becomes 20.
    EXPECT_EQ(style_mergevalue(parent, to, gensym("nosuch"), gensym("default")), 1);
    EXPECT_EQ(style_mergevalue(parent, to, gensym("fontsize"), gensym("default")), 0);
    EXPECT_EQ(read(to, "fontsize", nullptr), (std::vector<double>{20}));
    for (t_object *o : {parent, child, to, patcher})
        object_free(o);
}

}
