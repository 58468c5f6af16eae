// The items of colour, URL and object-name drags: their keys, roles, names
// and reuse.
#include "ui/dragdrop/jdrag.h"

#include "support/kernel_fixture.h"
#include "tests/ui/ui_services_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/sysmem.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// Returns the item's "color" values as doubles, or an empty vector when the attribute can't be
// read. The array starts null, so the attribute call allocates it and this helper has to free it.
std::vector<double> colour_of(t_object *item)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(item, S("color"), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

// An item without a "getname" method and one whose method leaves the pointer null both come back
// as the empty symbol, so callers can compare without a null check.
t_symbol *name_of(t_object *item)
{
    t_symbol *name = nullptr;
    if (my_object_getmethod(item, S("getname")))
        object_method(item, S("getname"), &name);
    return name ? name : S("");
}

class drag_items_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(0x20);
        zov_test::ui_services_init();
    }
    // The drag is shared by all tests in the program, so it is started over after each one;
    // otherwise a key left behind could make a later test's drag count as already known.
    void TearDown() override { jdrag_new(); }
    static t_object *drag_of(const char *text) { return jdrag_fromstring(text); }
};

TEST_F(drag_items_test, colour_keys_are_clamped_argb_with_the_theme_name)
{
    // The key is alpha, red, green, blue, two hex digits each, with components clamped to 0..1
    // first: -0.5 gives 00, 1.5 gives ff, and 0.5 * 255 = 127.5 rounds up to 80. The theme name
    // joins the key only when the dynamic flag is set, as the last two rows show.
    const struct {
        double r, g, b, a;
        int dynamic;
        const char *name;
        const char *key;
    } cases[] = {
        {1, 0, 0, 1, 0, "", "ffff0000"},
        {-0.5, 1.5, 0.5, 1, 0, "", "ff00ff80"},
        {1, 1, 1, 1, 1, "accent", "ffffffff|accent|1"},
        {1, 1, 1, 1, 0, "accent", "ffffffff"},
    };
    for (const auto &c : cases) {
        t_object *drag = drag_of(jdrag_color_tostring(S("label"), c.dynamic, S(c.name), 0, c.r, c.g, c.b, c.a));
        ASSERT_NE(drag, nullptr);
        ASSERT_EQ(jdrag_itemcount(drag), 1);
        t_object *item = jdrag_getobject(drag, 0);
        EXPECT_STREQ(object_classname(item)->s_name, "colordrag");
        EXPECT_EQ(jdrag_matchdragrole(drag, _sym_color, 0), 1);
        // The key is what a second call with it finds again.
        char isnew = 1;
        // The flag starts at 1, so the 0 expected below must have been written by the call.
        jdrag_newhash(S(c.key), &isnew);
        EXPECT_EQ(isnew, 0) << c.key;
        // The item keeps the values as given.
        EXPECT_EQ(colour_of(item), (std::vector<double>{c.r, c.g, c.b, c.a}));
        EXPECT_EQ(name_of(item), S(""));
    }
}

TEST_F(drag_items_test, a_long_theme_name_is_left_out_of_the_key)
{
    // 200 characters are too many for the key. The name is dropped but both separators and the
    // dynamic flag stay, giving "ff000000||1".
    const std::string name(200, 'n');
    jdrag_color_tostring(S(""), 1, S(name.c_str()), 1, 0, 0, 0, 1);
    char isnew = 1;
    jdrag_newhash(S("ff000000||1"), &isnew);
    EXPECT_EQ(isnew, 0);
}

TEST_F(drag_items_test, the_same_colour_again_keeps_its_item_and_takes_the_new_label)
{
    t_object *drag = drag_of(jdrag_color_tostring(S("first"), 0, S(""), 0, 0.2, 0.4, 0.6, 1));
    t_object *item = jdrag_getobject(drag, 0);
    drag_of(jdrag_color_tostring(S("second"), 0, S(""), 0, 0.2, 0.4, 0.6, 1));
    ASSERT_EQ(jdrag_itemcount(drag), 1);
    // The same pointer, not just an equal item: the second call reuses the object and changes only
    // its label.
    EXPECT_EQ(jdrag_getobject(drag, 0), item);
    EXPECT_EQ(object_attr_getsym(item, _sym_label), S("second"));
    // Another colour makes another item.
    drag_of(jdrag_color_tostring(S("third"), 0, S(""), 0, 0.2, 0.4, 0.7, 1));
    // Blue 0.6 is 153 of 255 and 0.7 is 178.5, so the keys differ and the item is replaced in the
    // same drag.
    EXPECT_EQ(colour_of(jdrag_getobject(drag, 0)), (std::vector<double>{0.2, 0.4, 0.7, 1}));
}

TEST_F(drag_items_test, a_colour_item_set_with_two_values_is_blue_0_and_opaque)
{
    // The item starts with blue at 1, so the 0 read back shows that a short list resets blue
    // instead of leaving the old value.
    t_object *item = jdrag_getobject(drag_of(jdrag_color_tostring(S(""), 0, S(""), 0, 1, 1, 1, 1)), 0);
    t_atom av[2];
    atom_setfloat(av, 0.25);
    atom_setfloat(av + 1, 0.5);
    object_attr_setvalueof(item, S("color"), 2, av);
    EXPECT_EQ(colour_of(item), (std::vector<double>{0.25, 0.5, 0, 1}));
}

TEST_F(drag_items_test, dropped_texts_give_url_or_object_items)
{
    // The prefix "object:" with its colon decides the role, and the rest becomes the name. The
    // bare word "object" therefore counts as a URL.
    const struct {
        const char *text, *role, *name;
    } cases[] = {
        {"object:metro", "object", "metro"},
        {"https://example.org/a b", "url", ""},
        {"object", "url", ""},
    };
    for (const auto &c : cases) {
        t_object *drag = drag_of(jdrag_url_tostring(c.text));
        ASSERT_EQ(jdrag_itemcount(drag), 1) << c.text;
        t_object *item = jdrag_getobject(drag, 0);
        EXPECT_EQ(object_attr_getsym(item, _sym_dragrole), S(c.role)) << c.text;
        EXPECT_EQ(name_of(item), S(c.name)) << c.text;
    }
}

TEST_F(drag_items_test, the_same_url_twice_keeps_its_item)
{
    t_object *drag = drag_of(jdrag_url_tostring("https://example.org/"));
    t_object *item = jdrag_getobject(drag, 0);
    // This action serves as a marker: it survives when the same URL comes again, and is gone once
    // another URL starts the drag over.
    jdrag_add(drag, nullptr, S("x"), "x", nullptr);
    drag_of(jdrag_url_tostring("https://example.org/"));
    EXPECT_EQ(jdrag_getobject(drag, 0), item);
    EXPECT_EQ(jdrag_actioncount(drag), 1);
    drag_of(jdrag_url_tostring("https://example.org/other"));
    EXPECT_EQ(jdrag_actioncount(drag), 0);
}

}
