/*
 * Checks how a colour attribute of a box follows a named theme colour. The class marks which
 * colours can follow and may give a default name; object_dynamiccolor_postprocess, run with the
 * box's dictionary, decides which ones start out following; later calls change the name, the on
 * state or the regular colour used when following is off. Changing a theme colour with
 * jcolor_setcolor must reach the boxes that follow it. Boxes keep their entries in a table in
 * their extension store, built late when nothing follows, and classes remember answers about their
 * defaults, so several tests depend on what was asked first.
 */
#include "patcher/styles/dynamiccolor.h"

#include "core/object/classes/attr.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/styles/fill.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_inheritab.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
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
using zov_test::set_floats;

// "framecolor" follows the theme colour "dctest_fg" by default; "plaincolor"
// is a colour that follows nothing.
struct themed {
    // The header comes first, so a pointer to the box is also a pointer to its t_object; the tests
    // pass both forms.
    t_object ob;
    void *obex;
    // Four doubles in the order red, green, blue, alpha, matching the arrays of 4 float64 that the
    // classes declare at these offsets.
    double framecolor[4];
    double plaincolor[4];
    t_object *fillcolor; // unused: fills live in the inheritance table
};

t_class *themed_class()
{
    // The static local runs the lambda once per process, so the class is registered a single time
    // however many tests ask for it. The kernel is started inside it, before the first symbol or
    // class is made.
    static t_class *c = [] {
        zov_test::kernel_init();
        t_class *k = class_new("dctestthemed", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(themed), nullptr, 0, 0);
        class_obexoffset_set(k, offsetof(themed, obex));
        for (auto [name, offset] : {std::pair{"framecolor", offsetof(themed, framecolor)},
                                    std::pair{"plaincolor", offsetof(themed, plaincolor)}}) {
            class_addattr(k, attr_offset_array_new(name, _sym_float64, 4, 0, nullptr, nullptr, 0,
                                                   static_cast<long>(offset)));
            // This runs after class_addattr because it hangs a property on an attribute that must
            // already exist. The "rgba" style is what marks four plain floats as a colour.
            class_attr_addattr_parse(k, gensym(name), "style", _sym_symbol, 0, "rgba");
        }
        // The default is an attribute of the attribute: it holds the id of a theme colour, not a
        // colour value. The id is looked up by name, so the theme colour itself may be defined
        // later, as SetUp does.
        class_attr_addattr_parse(k, gensym("framecolor"), "dynamiccolor_default", _sym_symbol, 0, "dctest_fg");
        class_attr_dynamiccolor_init(k, gensym("framecolor"), 0);
        // A fill that follows "dctest_fg" too.
        class_addattr(k, attr_offset_new("fillcolor", _sym_object, 0, nullptr, nullptr, offsetof(themed, fillcolor)));
        class_attr_setfill(k, gensym("fillcolor"), 0);
        class_attr_setstyle(k, gensym("fillcolor"));
        class_attr_addattr_parse(k, gensym("fillcolor"), "dynamiccolor_default", _sym_symbol, 0, "dctest_fg");
        class_attr_dynamiccolor_init(k, gensym("fillcolor"), 0);
        class_register(_sym_nobox, k); // makes "plaincolor" a colour with an empty default
        return k;
    }();
    return c;
}

// Makes a box but leaves out the postprocess step, so that a test can choose the dictionary it is
// loaded from. The extension store is set up before the style code runs on the box. The caller
// frees the box with object_free.
themed *make_themed()
{
    auto *x = static_cast<themed *>(object_alloc(themed_class()));
    object_obex_enforce(x);
    object_style_init(&x->ob);
    return x;
}

void define_theme(const char *id, t_jrgba c, const char *label)
{
    // The id is what attributes store as the name they follow; the label is the readable text,
    // which a message may use instead. The same value is passed for both colour arguments.
    jcolor_new(gensym(id), &c, &c, 0, label, "Patching", "essential");
}

t_dictionary *saved_with(const char *key, std::vector<double> v)
{
    // An empty vector would add a key without atoms, so the loading test uses a bare dictionary
    // for its unsaved case. The caller owns the result and frees it with object_free.
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> a;
    for (double f : v)
        a.push_back(F(f));
    dictionary_appendatoms(d, gensym(key), static_cast<long>(a.size()), a.data());
    return d;
}

class dynamiccolor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes first because its first call starts the kernel, which the gensym calls in
        // define_theme need.
        themed_class();
        // The theme colours are defined again before each test, since a test may have changed
        // dctest_fg with jcolor_setcolor while later ones expect 0.25 0.5 0.75 again.
        define_theme("dctest_fg", {0.25, 0.5, 0.75, 1}, "DC Test Foreground");
        define_theme("dctest_other", {1, 0, 0, 1}, "DC Test Other");
        x = make_themed();
        // As made from a box dictionary without saved attribute-attributes.
        t_dictionary *d = dictionary_new();
        // With no "framecolor" key in the dictionary, the colour starts out following dctest_fg,
        // the state that the tests below build on.
        object_dynamiccolor_postprocess(ob(), d);
        object_free(d);
    }
    void TearDown() override { object_free(x); }
    t_object *ob() const { return &x->ob; }
    themed *x = nullptr;
};

TEST_F(dynamiccolor, a_colour_follows_its_default_theme_colour_and_takes_its_value)
{
    EXPECT_TRUE(object_attr_dynamiccolor_supported(ob(), gensym("framecolor")));
    EXPECT_TRUE(object_attr_dynamiccolor_geton(ob(), gensym("framecolor")));
    EXPECT_EQ(object_attr_dynamiccolor_getname(ob(), gensym("framecolor")), gensym("dctest_fg"));
    EXPECT_TRUE(object_attr_dynamiccolor_equalsdefault(ob(), gensym("framecolor")));
    // Following and having the value are separate things: apply is what copies the theme colour
    // into the attribute here. The later change through jcolor_setcolor must arrive without a
    // second apply.
    object_attr_dynamiccolor_apply(ob(), gensym("framecolor"));
    EXPECT_EQ(attr_floats(x, "framecolor"), (std::vector<double>{0.25, 0.5, 0.75, 1}));
    t_jrgba changed{0, 1, 0, 1};
    jcolor_setcolor(gensym("dctest_fg"), &changed, nullptr);
    EXPECT_EQ(attr_floats(x, "framecolor"), (std::vector<double>{0, 1, 0, 1}));
}

TEST_F(dynamiccolor, the_method_named_like_the_colour_turns_following_on_by_label_and_off_by_numbers)
{
    dynamiccolor_attr_alloc(ob(), gensym("framecolor"));
    // The message carries the label, yet the name read back is the id dctest_other, so the label
    // has been looked up among the theme colours.
    t_atom label = S("DC Test Other");
    object_method_typed(x, gensym("framecolor"), 1, &label, nullptr);
    EXPECT_TRUE(object_attr_dynamiccolor_geton(ob(), gensym("framecolor")));
    EXPECT_EQ(object_attr_dynamiccolor_getname(ob(), gensym("framecolor")), gensym("dctest_other"));
    EXPECT_EQ(attr_floats(x, "framecolor"), (std::vector<double>{1, 0, 0, 1}));
    // Following is still on, but the name is now dctest_other while the class default is
    // dctest_fg, so the two no longer agree.
    EXPECT_FALSE(object_attr_dynamiccolor_equalsdefault(ob(), gensym("framecolor")));

    // Three numbers leave out the alpha, which must then become 1. Giving numbers also ends the
    // following.
    std::vector<t_atom> three{F(0.1), F(0.2), F(0.3)};
    object_method_typed(x, gensym("framecolor"), 3, three.data(), nullptr);
    EXPECT_FALSE(object_attr_dynamiccolor_geton(ob(), gensym("framecolor")));
    EXPECT_EQ(attr_floats(x, "framecolor"), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    // The theme colour followed until a moment ago is changed to blue; a link left behind would
    // overwrite 0.1 0.2 0.3 with 0 0 1.
    t_jrgba other{0, 0, 1, 1};
    jcolor_setcolor(gensym("dctest_other"), &other, nullptr);
    EXPECT_EQ(attr_floats(x, "framecolor"), (std::vector<double>{0.1, 0.2, 0.3, 1})) << "no longer linked";
}

TEST_F(dynamiccolor, expression_takes_themecolor_names_and_anything_else_stops_following)
{
    dynamiccolor_attr_alloc(ob(), gensym("framecolor"));
    // The rows run in order on one box, each starting from the state the last one left. A prefix
    // without a name fails with -1 and changes nothing. "foo" turns following off but keeps
    // dctest_other from the second row, so a stored name alone does not mean that the colour
    // follows it.
    struct {
        const char *text;
        t_zov_err result;
        bool on;
        const char *name;
    } cases[] = {
        {"themecolor.", -1, true, "dctest_fg"},
        {"themecolor.dctest_other", 0, true, "dctest_other"},
        {"foo", 0, false, "dctest_other"},
    };
    for (const auto &c : cases) {
        t_atom a = S(c.text);
        EXPECT_EQ(object_attr_attr_setvalueof(x, gensym("framecolor"), gensym("expression"), 1, &a), c.result)
            << c.text;
        EXPECT_EQ(object_attr_dynamiccolor_geton(ob(), gensym("framecolor")), c.on) << c.text;
        EXPECT_EQ(object_attr_dynamiccolor_getname(ob(), gensym("framecolor")), gensym(c.name)) << c.text;
    }
    // After "foo" the name is still stored in the entry, but the "dynamiccolor" property reads as
    // the empty symbol because following is off.
    EXPECT_EQ(object_attr_attr_getsym(x, gensym("framecolor"), gensym("dynamiccolor")), _sym_nothing);
}

TEST_F(dynamiccolor, a_colour_following_nothing_is_never_set_by_applying)
{
    // A distinct value is set first, so that an apply that wrote something would show.
    set_floats(x, "plaincolor", {1, 0, 0, 1});
    object_attr_dynamiccolor_apply(ob(), gensym("plaincolor"));
    EXPECT_EQ(attr_floats(x, "plaincolor"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(object_attr_dynamiccolor_getname(ob(), gensym("plaincolor")), nullptr) << "no entry was made";
    long ac = 0;
    t_atom *av = nullptr;
    // Without an entry there is no regular colour to hand out, so the call reports -1 and the test
    // has no array to free.
    EXPECT_EQ(object_attr_dynamiccolor_getregular(ob(), gensym("plaincolor"), &ac, &av), -1);
}

TEST_F(dynamiccolor, the_inspector_gets_twelve_atoms_for_a_following_colour)
{
    dynamiccolor_attr_alloc(ob(), gensym("framecolor"));
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(object_attr_dynamiccolor_getatomsforinspector(ob(), gensym("framecolor"), &ac, &av), 0);
    // The count is asserted before the atoms are indexed. Atom 4 is the name, atom 5 the on state,
    // atom 8 the blue of dctest_fg (0.75) and atom 10 its label.
    ASSERT_EQ(ac, 12);
    EXPECT_EQ(atom_getsym(av + 4), gensym("dctest_fg"));
    EXPECT_EQ(atom_getlong(av + 5), 1);
    EXPECT_DOUBLE_EQ(atom_getfloat(av + 8), 0.75);
    EXPECT_EQ(atom_getsym(av + 10), gensym("DC Test Foreground"));
    EXPECT_EQ(atom_getlong(av + 11), -1);
    // The array was allocated for the caller, who frees it.
    sysmem_freeptr(av);
}

// Only "plaincolor", which follows nothing: a table of placeholders.
t_class *plain_class()
{
    // Reuses the layout of themed, so the size and the offsets stay valid; the other colour fields
    // are just storage that no attribute of this class describes.
    static t_class *c = [] {
        t_class *k = class_new("dctestplain", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(themed), nullptr, 0, 0);
        class_obexoffset_set(k, offsetof(themed, obex));
        class_addattr(k, attr_offset_array_new("plaincolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               static_cast<long>(offsetof(themed, plaincolor))));
        class_attr_addattr_parse(k, gensym("plaincolor"), "style", _sym_symbol, 0, "rgba");
        t_atom none = S("");
        class_attr_addattr_atoms(k, gensym("plaincolor"), "dynamiccolor_default", _sym_symbol, 0, 1, &none);
        class_attr_dynamiccolor_init(k, gensym("plaincolor"), 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

bool colour_table_stored(t_object *x)
{
    // Looks straight into the extension store. Asking through a function such as
    // object_attr_dynamiccolor_geton would build the table and so change the very thing being
    // checked.
    t_object *t = nullptr;
    return object_obex_lookup(x, gensym("dynamiccolor"), &t) == ERR_NONE && t;
}

// A box whose colours would all be placeholders keeps no table, nor anything
// in its extension store for it, until an entry is first asked for.
TEST_F(dynamiccolor, a_table_of_placeholders_is_made_when_an_entry_is_first_asked_for)
{
    auto *y = static_cast<themed *>(object_alloc(plain_class()));
    object_obex_enforce(y);
    object_style_init(&y->ob);
    t_dictionary *d = dictionary_new();
    object_dynamiccolor_postprocess(&y->ob, d);
    object_free(d);
    // The store itself exists, since object_obex_enforce made it. Its size of 0 shows that loading
    // left neither a table nor a marker there. These checks must come before the first question
    // about a colour, because asking is what builds the table.
    t_hashtab *store = object_obex_get(y);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(colour_table_stored(&y->ob));
    EXPECT_EQ(hashtab_getsize(store), 0);
    ASSERT_TRUE(object_attr_dynamiccolor_supported(&y->ob, gensym("plaincolor")));
    // The answer is 0, as the colour follows nothing, but giving it needs an entry, and that makes
    // the table which the next line finds.
    EXPECT_EQ(object_attr_dynamiccolor_geton(&y->ob, gensym("plaincolor")), 0);
    EXPECT_TRUE(colour_table_stored(&y->ob));
    object_free(y);
    // The themed box follows a colour: its table is made at once.
    EXPECT_TRUE(colour_table_stored(ob()));
}

TEST_F(dynamiccolor, a_loaded_colour_keeps_following_only_when_saved_as_its_theme_colour)
{
    // An unsaved colour follows its default. A saved 0.25 + 1e-8 is close enough to the theme's
    // 0.25 to count as the same colour, which allows for rounding in saved files. A saved 0.26 is
    // a colour of its own, so following goes off and 0.26 becomes the regular colour.
    struct {
        std::vector<double> saved;
        bool on;
    } cases[] = {
        {{}, true},
        {{0.25 + 1e-8, 0.5, 0.75, 1}, true},
        {{0.26, 0.5, 0.75, 1}, false},
    };
    for (const auto &c : cases) {
        // A new box is made for each row because the decision is taken while loading, and the
        // fixture's box has been loaded already.
        themed *y = make_themed();
        t_dictionary *d = c.saved.empty() ? dictionary_new() : saved_with("framecolor", c.saved);
        object_dynamiccolor_postprocess(&y->ob, d);
        EXPECT_EQ(object_attr_dynamiccolor_geton(&y->ob, gensym("framecolor")), c.on) << c.saved.size();
        t_jrgba regular{};
        object_attr_dynamiccolor_getregularrgba(&regular, &y->ob, gensym("framecolor"));
        // The margin of 1e-7 accepts either 0.25 or 0.25 + 1e-8 in the second row, yet tells 0.25
        // from 0.26.
        EXPECT_NEAR(regular.red, c.on ? 0.25 : 0.26, 1e-7);
        object_free(d);
        object_free(y);
    }
}

TEST_F(dynamiccolor, a_gradient_fill_turned_on_and_off_again_is_a_gradient_with_the_regular_colour)
{
    // The fill is made a gradient first, so that the end of the test can tell whether the switches
    // kept its type or turned it into a plain colour.
    t_dictionary *gradient = dictionary_new();
    dictionary_appendsym(gradient, gensym("type"), gensym("gradient"));
    t_atom a = zov_test::O(gradient);
    object_attr_setvalueof(x, gensym("fillcolor_dictionary"), 1, &a);
    object_free(gradient);
    t_jrgba regular{0.1, 0.2, 0.3, 1};
    // The regular colour is kept apart from the theme colour, so it survives while following is
    // on: the fill goes to 0.25 0.5 0.75 and must come back to 0.1 0.2 0.3.
    object_attr_dynamiccolor_setregularrgba(ob(), gensym("fillcolor"), &regular);
    object_attr_dynamiccolor_seton(ob(), gensym("fillcolor"), 0);
    object_attr_dynamiccolor_apply(ob(), gensym("fillcolor"));

    object_attr_dynamiccolor_seton(ob(), gensym("fillcolor"), 1);
    object_attr_dynamiccolor_apply(ob(), gensym("fillcolor"));
    EXPECT_EQ(attr_floats(x, "fillcolor_color"), (std::vector<double>{0.25, 0.5, 0.75, 1})) << "following";

    // Each switch is followed by an apply, so that the fill itself is brought up to date and not
    // just the state of its entry.
    object_attr_dynamiccolor_seton(ob(), gensym("fillcolor"), 0);
    object_attr_dynamiccolor_apply(ob(), gensym("fillcolor"));
    t_fillspec spec{};
    ASSERT_EQ(object_attr_getfillspec(ob(), gensym("fillcolor"), &spec), 0);
    EXPECT_TRUE(spec.gradient);
    // A blue of 0.3 comes from the regular colour; 0.75 would mean that the theme colour had
    // stayed in the fill.
    EXPECT_DOUBLE_EQ(spec.color.blue, 0.3);
}

TEST_F(dynamiccolor, the_extended_accessors_give_and_take_six_atoms)
{
    // The accessors are fetched from the attribute and called directly, with the attribute as
    // second argument. Both pointers are asserted before use, as a colour without dynamic support
    // need not have them.
    auto *attr = reinterpret_cast<t_attr *>(class_attr_get(themed_class(), gensym("framecolor")));
    auto get = fn_cast<t_zov_err (*)(void *, t_attr *, long *, t_atom **)>(attr_getmethod(attr, ps_get_ext));
    auto set = fn_cast<t_zov_err (*)(void *, t_attr *, long, t_atom *)>(attr_getmethod(attr, ps_set_ext));
    ASSERT_TRUE(get && set);
    // Four floats for the regular colour, then the theme name, then the on state. With the state
    // at 0 the name is stored but the attribute shows 0.1 0.2 0.3, not the red of dctest_other.
    std::vector<t_atom> six{F(0.1), F(0.2), F(0.3), F(1), S("dctest_other"), zov_test::L(0)};
    ASSERT_EQ(set(x, attr, 6, six.data()), 0);
    EXPECT_EQ(object_attr_dynamiccolor_getname(ob(), gensym("framecolor")), gensym("dctest_other"));
    EXPECT_FALSE(object_attr_dynamiccolor_geton(ob(), gensym("framecolor")));
    EXPECT_EQ(attr_floats(x, "framecolor"), (std::vector<double>{0.1, 0.2, 0.3, 1}));
    long ac = 0;
    t_atom *av = nullptr;
    // The getter gives the same six-atom layout back in an array that the caller frees.
    ASSERT_EQ(get(x, attr, &ac, &av), 0);
    ASSERT_EQ(ac, 6);
    EXPECT_EQ(atom_getsym(av + 4), gensym("dctest_other"));
    EXPECT_EQ(atom_getlong(av + 5), 0);
    sysmem_freeptr(av);
}

TEST(dynamiccolor_style, a_style_colour_follows_no_theme_colour_since_the_global_style_has_it)
{
    zov_test::styled_box_class("dcstylebox");
    zov_test::patcher_fixture fixture;
    t_jbox *b = fixture.make("dcstylebox");
    // Supported means that the colour can follow a theme colour, not that it does: here it can,
    // but it is off and does not count as being at its default.
    EXPECT_TRUE(object_attr_dynamiccolor_supported(&b->b_ob, gensym("bgcolor")));
    EXPECT_FALSE(object_attr_dynamiccolor_geton(&b->b_ob, gensym("bgcolor")));
    EXPECT_FALSE(object_attr_dynamiccolor_equalsdefault(&b->b_ob, gensym("bgcolor")));
}

// Every colour of such a box stays plain when it is loaded: its entries are
// made when first asked for, and loading again changes nothing.
TEST(dynamiccolor_style, a_box_loaded_with_plain_colours_follows_a_theme_colour_once_given_one)
{
    zov_test::styled_box_class("dcstylebox");
    zov_test::patcher_fixture fixture;
    t_jbox *b = fixture.make("dcstylebox");
    t_symbol *bg = gensym("bgcolor");
    // The name serves as the probe because it comes back null while there is no entry, and asking
    // for it does not make one: it is still null after the loading below.
    EXPECT_EQ(object_attr_dynamiccolor_getname(&b->b_ob, bg), nullptr) << "no entry before one is asked for";
    t_dictionary *d = dictionary_new();
    object_dynamiccolor_postprocess(&b->b_ob, d);
    object_free(d);
    EXPECT_EQ(object_attr_dynamiccolor_getname(&b->b_ob, bg), nullptr);
    // Setting the name makes the entry, and turning it on is a separate step. The test defines no
    // theme colour called dcstyle_theme, so it checks the name and the state but no colour value.
    ASSERT_EQ(object_attr_dynamiccolor_setname(&b->b_ob, bg, gensym("dcstyle_theme")), 0);
    ASSERT_EQ(object_attr_dynamiccolor_seton(&b->b_ob, bg, 1), 0);
    EXPECT_TRUE(object_attr_dynamiccolor_geton(&b->b_ob, bg));
    EXPECT_EQ(object_attr_dynamiccolor_getname(&b->b_ob, bg), gensym("dcstyle_theme"));
}

// The keys of a box's colour table, in the table's order.
std::vector<t_symbol *> table_keys(t_object *x)
{
    t_object *t = nullptr;
    std::vector<t_symbol *> out;
    // A box without a table gives an empty list; the lookup does not build one, so the caller sees
    // the table as earlier calls left it.
    if (object_obex_lookup(x, gensym("dynamiccolor"), &t) != 0 || !t)
        return out;
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(reinterpret_cast<hashtab *>(t), &n, &keys);
    // The symbol pointers are copied out before the key array is freed. The array belongs to the
    // caller, the symbols do not.
    out.assign(keys, keys + n);
    if (keys)
        sysmem_freeptr(keys);
    return out;
}

// The table is built when a colour is first asked for, with a key for each
// colour of the class as a table built at loading has them, so that the
// entries made later keep that table's order whatever order they come in.
TEST(dynamiccolor_style, a_table_built_late_has_the_keys_in_the_order_of_one_built_at_loading)
{
    zov_test::styled_box_class("dcstylebox");
    zov_test::patcher_fixture fixture;
    t_jbox *b = fixture.make("dcstylebox");
    t_dictionary *d = dictionary_new();
    object_dynamiccolor_postprocess(&b->b_ob, d);
    object_free(d);
    // The class keeps its candidate colours in this table. Its key order, less the colours this
    // box does not support, is the order that a box's own table is expected to have.
    auto *possible = static_cast<hashtab *>(class_extra_lookup(object_class(b), gensym("possible_dynamic_colors")));
    ASSERT_NE(possible, nullptr);
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(possible, &n, &keys);
    std::vector<t_symbol *> expected;
    for (long i = 0; i < n; ++i)
        if (object_attr_dynamiccolor_supported(&b->b_ob, keys[i]))
            expected.push_back(keys[i]);
    sysmem_freeptr(keys);
    // With fewer than three keys the test would prove little. Take keys A, B, C: the loop turns on
    // C and then B, so a table filled on request would read C, B, whereas the expected table reads
    // A, B, C.
    ASSERT_GE(expected.size(), 3u);
    // The last two, last first.
    for (auto k = expected.rbegin(); k != expected.rbegin() + 2; ++k)
        ASSERT_EQ(object_attr_dynamiccolor_seton(&b->b_ob, *k, 1), 0) << (*k)->s_name;
    EXPECT_EQ(table_keys(&b->b_ob), expected);
}

// A box loaded without its table, given a theme colour by name, follows it
// and its later changes as a box whose table was built at loading does.
TEST(dynamiccolor_style, a_box_whose_table_is_made_late_follows_a_theme_colour_and_its_changes)
{
    zov_test::styled_box_class("dcstylebox");
    define_theme("dclate_fg", {0.25, 0.5, 0.75, 1}, "DC Late Foreground");
    zov_test::patcher_fixture fixture;
    t_jbox *b = fixture.make("dcstylebox");
    t_dictionary *d = dictionary_new();
    object_dynamiccolor_postprocess(&b->b_ob, d);
    object_free(d);
    t_symbol *bg = gensym("bgcolor");
    // Set as the value of the colour attribute itself, one symbol is taken as the id of a theme
    // colour to follow, unlike the message test above, which gives a label.
    t_atom name = S("dclate_fg");
    object_attr_setvalueof(b, bg, 1, &name);
    EXPECT_TRUE(object_attr_dynamiccolor_geton(&b->b_ob, bg));
    EXPECT_EQ(object_attr_dynamiccolor_getname(&b->b_ob, bg), gensym("dclate_fg"));
    // The theme value is already there without a call to apply.
    EXPECT_EQ(attr_floats(b, "bgcolor"), (std::vector<double>{0.25, 0.5, 0.75, 1}));
    t_jrgba changed{0, 1, 0, 1};
    // Changing the theme colour afterwards checks that the late table is linked to it, and did not
    // just copy its value once.
    jcolor_setcolor(gensym("dclate_fg"), &changed, nullptr);
    EXPECT_EQ(attr_floats(b, "bgcolor"), (std::vector<double>{0, 1, 0, 1}));
}

// A class of its own for each call (the tests change their classes), with
// a dynamic colour "framecolor", and a box of it made from a dictionary
// without colour keys.
t_class *frame_class(const char *stem)
{
    // The counter is shared by all stems and never goes back, so names stay unique even when tests
    // are repeated in one process: the first calls could give dclaterthemed0, dcturnsplain1 and
    // dcturnsthemed2.
    static int runs = 0;
    std::string name = stem + std::to_string(runs++);
    t_class *c = class_new(name.c_str(), fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                           sizeof(themed), nullptr, 0, 0);
    class_obexoffset_set(c, offsetof(themed, obex));
    class_addattr(c, attr_offset_array_new("framecolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(themed, framecolor))));
    // The colour is made dynamic without a "dynamiccolor_default", so a box of this class starts
    // with nothing to follow until a test adds one.
    class_attr_dynamiccolor_init(c, gensym("framecolor"), 0);
    class_register(_sym_nobox, c);
    return c;
}

themed *loaded_box(t_class *c)
{
    // The extension store has to exist before postprocess runs, as that is where a colour table is
    // kept. The caller frees the box.
    auto *x = static_cast<themed *>(object_alloc(c));
    object_obex_enforce(x);
    t_dictionary *d = dictionary_new();
    object_dynamiccolor_postprocess(&x->ob, d);
    object_free(d);
    return x;
}

// Whether a class's boxes have any colour to follow is decided once per
// class: a colour given a default later is followed by the boxes made after.
TEST(dynamiccolor_class, a_colour_given_a_default_later_is_followed_by_later_boxes)
{
    zov_test::kernel_init();
    t_class *c = frame_class("dclaterthemed");
    t_symbol *frame = gensym("framecolor");
    define_theme("dclater_fg", {0.5, 0.5, 0.5, 1}, "DC Later Foreground");

    // This box is loaded first on purpose: it makes the class settle that it has nothing to
    // follow. Without it, the test would pass even if a remembered answer were kept after the
    // default is added.
    themed *before = loaded_box(c);
    EXPECT_FALSE(object_attr_dynamiccolor_geton(&before->ob, frame));
    class_attr_addattr_parse(c, frame, "dynamiccolor_default", _sym_symbol, 0, "dclater_fg");
    themed *after = loaded_box(c);
    EXPECT_TRUE(object_attr_dynamiccolor_geton(&after->ob, frame));
    EXPECT_EQ(object_attr_dynamiccolor_getname(&after->ob, frame), gensym("dclater_fg"));
    object_free(before);
    object_free(after);
}

// Boxes of two classes made in turn each get their own class's answer.
TEST(dynamiccolor_class, boxes_of_two_classes_made_in_turn_keep_their_own_class_answer)
{
    zov_test::kernel_init();
    t_symbol *frame = gensym("framecolor");
    define_theme("dcturns_fg", {0.25, 0.5, 0.75, 1}, "DC Turns Foreground");
    t_class *plain = frame_class("dcturnsplain");
    t_class *themed_one = frame_class("dcturnsthemed");
    class_attr_addattr_parse(themed_one, frame, "dynamiccolor_default", _sym_symbol, 0, "dcturns_fg");

    std::vector<themed *> boxes;
    // The order switches class in both directions and also has the themed class twice in a row, so
    // an answer remembered for the last class but used for the next one would show up in some box.
    for (t_class *c : {plain, themed_one, plain, themed_one, themed_one, plain}) {
        themed *x = loaded_box(c);
        // The result is a number, so it is compared with 0 before being matched against the bool.
        EXPECT_EQ(object_attr_dynamiccolor_geton(&x->ob, frame) != 0, c == themed_one) << c->c_sym->s_name;
        boxes.push_back(x);
    }
    for (themed *x : boxes)
        object_free(x);
}

// The class's colour defaults are read once per class: a default given
// after the first question must still be found.
TEST(dynamiccolor_class, a_default_given_to_the_class_later_is_found)
{
    t_class *c = zov_test::test_box_class("dcchangingbox", 0);
    class_addattr(c, attribute_new("tint", _sym_atom, 0, nullptr, nullptr));
    zov_test::patcher_fixture fixture;
    t_jbox *b = fixture.make("dcchangingbox");
    t_symbol *tint = gensym("tint");
    // Starting from -1 tells a 0 that was written from an output that was left alone.
    long has = -1;
    // This first question is what makes the class read its defaults. Only after it does the late
    // default test whether the remembered answer is renewed.
    EXPECT_EQ(object_attr_dynamiccolor_getdefault_ext_plus(&b->b_ob, tint, &has, nullptr, 0), nullptr);
    EXPECT_EQ(has, 0);
    class_attr_addattr_parse(c, tint, "dynamiccolor_default", _sym_symbol, 0, "dcchanging_theme");
    EXPECT_EQ(object_attr_dynamiccolor_getdefault_ext_plus(&b->b_ob, tint, &has, nullptr, 0),
              gensym("dcchanging_theme"));
    EXPECT_EQ(has, 1);
}


// The table of an application without windows, laid out slot for slot as
// every application's is, with nothing after its last slot: the dynamic
// colour slots reach the style code, console rows the log and the hook.
class bare_application_table final : public zovcore_interface {
public:
    // Installs itself for the length of a scope and puts the earlier table back at the end, so the
    // remaining tests run with the one they had. The earlier table is only borrowed.
    bare_application_table() : previous_(zovcore_get_interface()) { zovcore_set_interface(this); }
    ~bare_application_table() { zovcore_set_interface(previous_); }

    // The leading :: matters here and in the dynamic colour slots below: without it the name would
    // find this member function, which would call itself without end.
    long attribute_isstyleattr(t_object *a) override { return ::attribute_isstyleattr(a); }
    long class_buildprototype(zovclass *) override { return 0; }
    // Callers get a real, empty dictionary and not null, marked read-only; a new one is made for
    // each call.
    dictionary *class_cloneprototype(zovclass *) override
    {
        dictionary *d = dictionary_new();
        dictionary_readonly(d, 1);
        return d;
    }
    long class_parameter_init(zovclass *) override { return 0; }
    long dictionary_copyunique_defaults(dictionary *, zovclass *) override { return 0; }
    // Clears the caller's pointer when one is given and returns null either way, so no stale
    // project is left behind.
    t_object *event_getproject(t_object **p) override { return p ? *p = nullptr : nullptr; }
    short event_locatefile_collectiveload(char *, short *, uint32_t *, const uint32_t *, short) override
    {
        // Reports that nothing was found and leaves the output arguments untouched.
        return -1;
    }
    short external_load(const char *, short, symbol *) override { return -1; }
    void filepreferences_update() override {}
    long isnewex(t_object *) override { return 0; }
    t_object *jbox_get_object(t_object *b) override { return jbox_getobject(b); }
    void loadbang_clearqueue() override {}
    void loadbang_dequeue() override {}
    long loader_setdisablesetoldreadatom(long) override { return 0; }
    void loader_setpath(uint32_t, short) override {}
    void *zov_unlockoverdrive(t_object *, long) override { return nullptr; }
    void object_consolepurge(t_object *) override {}
    long object_parameter_alloc(t_object *) override { return 0; }
    void object_poststring(t_object *x, long kind, long flags, const char *t) override
    {
        zovcore_default_postrow(x, kind, flags, zovcore_postname(x), t);
    }
    void *object_refpage_get_class_info_fromclassname(symbol *) override { return nullptr; }
    t_object *object_reveal(t_object *, long) override { return nullptr; }
    void ouchstring(const char *, va_list) override {}
    void object_error_obtrusive(t_object *, const char *, va_list) override {}
    short packages_getpackagepath_caseinsensitive(const char *) override { return 0; }
    const char **packages_getsearchpaths() override { return nullptr; }
    void packages_path_build() override {}
    void packages_resume_startup() override {}
    long packages_suspend_startup() override { return -1; }
    void packages_handlesupportfolder(short) override {}
    void parameter_free() override {}
    void parameter_map_global_midievent(_midi_eventnotification *) override {}
    t_object *primload(const char *, short) override { return nullptr; }
    long single_check() override { return 0; }
    short textpreferences_default(short) override { return -1; }
    int wiretap_redraw() override { return 0; }
    void zovwindow_showoutput(t_object *) override {}
    t_object *popup_new() override { return nullptr; }
    void popup_free(t_object *) override {}
    void popup_show(t_object *, t_object *, const char *) override {}
    void zovwindowcontroller_showstandalone() override {}
    void zovwindowcontroller_showstandalone_frominterface() override {}
    // This slot and the next do real work, unlike the stubs around them: the test below needs its
    // box colour to gain dynamic support and loaded boxes to be processed while this table is
    // installed.
    long class_attr_dynamiccolor_init(zovclass *c, symbol *s, long f) override
    {
        return ::class_attr_dynamiccolor_init(c, s, f);
    }
    void object_dynamiccolor_postprocess(t_object *x, dictionary *d) override
    {
        ::object_dynamiccolor_postprocess(x, d);
    }

private:
    zovcore_interface *previous_;
};

// A box colour without a theme colour of its own, in a class registered
// under an application's table, can still be told to follow one by name.
TEST(dynamiccolor_class, a_plain_colour_follows_the_theme_colour_it_is_set_to_under_an_application_table)
{
    zov_test::kernel_init();
    // Installed after the kernel has started, so the table it remembers is the running one, and
    // before the class is made, so registration goes through its slots. The fixture is declared
    // later and is therefore destroyed while this table is still in place.
    bare_application_table app;
    zov_test::plain_colour_box_class("dcbareappbox");
    define_theme("dcbare_fg", {0.25, 0.5, 0.75, 1}, "DC Bare Foreground");
    zov_test::patcher_fixture fixture;
    t_jbox *b = fixture.make("dcbareappbox");
    t_symbol *bg = gensym("bgcolor");
    // The colour can follow although it follows nothing yet; setting it by name below needs
    // exactly this support.
    EXPECT_TRUE(object_attr_dynamiccolor_supported(&b->b_ob, bg));
    EXPECT_FALSE(object_attr_dynamiccolor_geton(&b->b_ob, bg)) << "no theme colour by default";
    t_atom name = S("dcbare_fg");
    object_attr_setvalueof(b, bg, 1, &name);
    EXPECT_TRUE(object_attr_dynamiccolor_geton(&b->b_ob, bg));
    EXPECT_EQ(object_attr_dynamiccolor_getname(&b->b_ob, bg), gensym("dcbare_fg"));
    EXPECT_EQ(attr_floats(b, "bgcolor"), (std::vector<double>{0.25, 0.5, 0.75, 1}));
    // As with the late-built table above, the new value must arrive through the link, with no
    // further call on the box.
    t_jrgba changed{0, 1, 0, 1};
    jcolor_setcolor(gensym("dcbare_fg"), &changed, nullptr);
    EXPECT_EQ(attr_floats(b, "bgcolor"), (std::vector<double>{0, 1, 0, 1}));
}
}
