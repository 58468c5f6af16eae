/*
 * Saves boxes into dictionaries and checks which keys appear, in what order and under which
 * conditions. Most tests make a box in a patcher, change an attribute of the box, its class or the
 * patcher, and save through one helper that returns a new dictionary for the test to inspect and
 * free. Several save the same box twice with a class change in between, because what a save learns
 * about a class is remembered and must follow the change. Classes stay registered from test to
 * test, so tests that alter a class use a class name of their own.
 */
#include "zov/jbox.h"

#include "core/object/messages/dispatch.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/boxes/jbox_save.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/jcolor.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Copies the names into strings before the key array is freed, so the result does not depend on
// the array or the dictionary.
std::vector<std::string> keys_of(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i)
        out.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    return out;
}

// The caller owns the returned dictionary and frees it with object_free.
t_dictionary *saved(t_jbox *b)
{
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(b, d);
    return d;
}

class jbox_save_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("jboxsavetext", JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_FONTATTR);
        zov_test::test_box_class("jboxsaveplain", 0);
    }
    patcher_fixture p{1};
};

TEST_F(jbox_save_test, keys_are_written_in_the_tables_order)
{
    t_jbox *b = p.make("jboxsavetext", box_dictionary({{"text", "hello there"}, {"patching_rect", "1 2 300 20"}}));
    jbox_setname(b, s("greeting"));
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "tip");
    object_attr_setvalueof(b, s("hint"), ac, av);
    // The parsed atoms belong to the test, which frees them as soon as the attribute has been set.
    sysmem_freeptr(av);
    object_attr_setlong(b, s("presentation"), 1);
    t_dictionary *d = saved(b);
    std::vector<std::string> keys = keys_of(d);
    // Only the first six keys are compared, so attributes written after the rectangles can change
    // without touching this test.
    std::vector<std::string> head(keys.begin(), keys.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"zovclass", "hint", "varname", "text", "patching_rect",
                                              "presentation_rect"}));
    const char *text = nullptr;
    dictionary_getstring(d, s("text"), &text);
    EXPECT_STREQ(text, "hello there");
    // At 300 wide the text fits on one line, and a count of one line is not written.
    EXPECT_FALSE(dictionary_hasentry(d, s("linecount")));
    EXPECT_TRUE(dictionary_hasentry(d, s("presentation")));
    // hidden was never changed, so it is left out, while presentation was set to 1 above and is
    // written.
    EXPECT_FALSE(dictionary_hasentry(d, s("hidden")));
    EXPECT_TRUE(dictionary_hasentry(d, s("id")));
    object_free(d);
}

TEST_F(jbox_save_test, several_lines_write_their_count)
{
    // Six words cannot fit on one line in a box 60 wide.
    t_jbox *b = p.make("jboxsavetext", box_dictionary({{"text", "one two three four five six"}, {"patching_rect", "0 0 60 20"}, {"linecount", "3"}}));
    t_dictionary *d = saved(b);
    t_atom_long lines = 0;
    EXPECT_EQ(dictionary_getlong(d, s("linecount"), &lines), ERR_NONE);
    // The exact count depends on the font, so only more than one line is required, not the 3 given
    // in the dictionary.
    EXPECT_GT(lines, 1);
    object_free(d);
}

TEST_F(jbox_save_test, imprint_writes_attributes_at_their_defaults)
{
    t_jbox *b = p.make("jboxsaveplain");
    t_dictionary *plain = saved(b);
    EXPECT_FALSE(dictionary_hasentry(plain, s("hidden")));
    object_free(plain);
    // imprint is set on the patcher, not on the box, and the same unchanged box then writes the
    // attributes that its first save left out.
    object_attr_setlong(p.patcher(), s("imprint"), 1);
    t_dictionary *imprinted = saved(b);
    EXPECT_TRUE(dictionary_hasentry(imprinted, s("hidden")));
    EXPECT_TRUE(dictionary_hasentry(imprinted, s("background")));
    object_free(imprinted);
}

TEST_F(jbox_save_test, frozen_attributes_are_listed_unless_frozen_by_arguments)
{
    t_dictionary *src = box_dictionary({{"frozen_box_attributes", "hidden"}});
    t_jbox *b = p.make("jboxsaveplain", src);
    EXPECT_EQ(object_attr_attr_getlong(b, s("hidden"), s("frozen")), 1);
    t_dictionary *d = saved(b);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, s("frozen_box_attributes"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), s("hidden"));
    // The box never gave hidden a value, and an unfrozen box would leave it out at its default;
    // being frozen is enough to have it written.
    EXPECT_TRUE(dictionary_hasentry(d, s("hidden")));
    object_free(d);

    // autofrozen marks an attribute as frozen by argument replacement. With it set by hand, the
    // next save drops hidden from the list but still writes its value.
    object_attr_addattr_parse(b, s("hidden"), "autofrozen", _sym_long, 0, "1");
    t_dictionary *e = saved(b);
    EXPECT_FALSE(dictionary_hasentry(e, s("frozen_box_attributes")));
    EXPECT_TRUE(dictionary_hasentry(e, s("hidden")));
    object_free(e);
}

TEST_F(jbox_save_test, instance_attributes_round_trip)
{
    t_dictionary *inner = box_dictionary({{"mood", "calm"}});
    t_dictionary *src = dictionary_new();
    dictionary_appenddictionary(src, s("instance_attributes"), reinterpret_cast<t_object *>(inner));
    t_jbox *b = p.make("jboxsaveplain", src);
    // The test never adds mood to the class: reading the instance_attributes entry is what creates
    // it on this one box.
    EXPECT_EQ(object_attr_getsym(b, s("mood")), s("calm"));
    t_dictionary *d = saved(b);
    t_object *written = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, s("instance_attributes"), &written), ERR_NONE);
    t_symbol *mood = nullptr;
    dictionary_getsym(reinterpret_cast<t_dictionary *>(written), s("mood"), &mood);
    EXPECT_EQ(mood, s("calm"));
    object_free(d);
}

}

namespace {

TEST_F(jbox_save_test, arguments_freeze_the_attributes_they_replace_without_listing_them)
{
    long ac = 0;
    t_atom *av = nullptr;
    // With these arguments "#1" stands for 5, so the varname below is replaced as the box is made.
    atom_setparse(&ac, &av, "0 5");
    object_attr_setvalueof(p.patcher(), s("arguments"), ac, av);
    sysmem_freeptr(av);
    t_dictionary *src = box_dictionary({{"varname", "#1"}});
    t_dictionary *keep = src;
    // A second reference keeps the dictionary readable after the box has been made from it; it is
    // given back once replaced_args has been looked up.
    object_retain(reinterpret_cast<t_object *>(keep));
    t_jbox *b = p.make("jboxsaveplain", src);
    EXPECT_EQ(object_attr_attr_getlong(b, s("varname"), s("frozen")), 1);
    // Both marks are set: frozen holds the attribute, and autofrozen is what keeps it out of the
    // saved list.
    EXPECT_EQ(object_attr_attr_getlong(b, s("varname"), s("autofrozen")), 1);
    t_object *replaced = nullptr;
    EXPECT_EQ(dictionary_getdictionary(keep, s("replaced_args"), &replaced), ERR_NONE);
    object_release(reinterpret_cast<t_object *>(keep));
    t_dictionary *d = saved(b);
    EXPECT_FALSE(dictionary_hasentry(d, s("frozen_box_attributes")));
    object_free(d);
}

TEST_F(jbox_save_test, legacy_defaults_fill_only_old_dictionaries_that_use_them)
{
    // The static runs the set-up once, so the attribute is added to the class a single time even
    // if the test is repeated in one process.
    static t_class *c = [] {
        t_class *k = zov_test::test_box_class("jboxsavelegacy", 0);
        class_addattr(k, attribute_new("level", _sym_float64, 0, nullptr, nullptr));
        class_attr_addattr_parse(k, s("level"), "legacydefault", _sym_atom, 0, "0.5");
        return k;
    }();
    ASSERT_NE(c, nullptr);
    t_jbox *b = p.make("jboxsavelegacy");
    t_dictionary *old = dictionary_new();
    // The old pointer is kept because the symbol is shared by the whole process. It is put back
    // before the dictionary it points to meanwhile is freed, and only EXPECT checks stand in
    // between, so a failed check cannot leave the test early with the symbol still changed.
    void *was = s("#PD")->s_thing;
    s("#PD")->s_thing = old;

    t_dictionary *untouched = box_dictionary({{"patching_rect", "0 0 20 20"}});
    // With 0 as the last argument the dictionary gains nothing; the same dictionary passed with 1
    // gains level from the class's legacydefault.
    jbox_processlegacydefaults(&b->b_ob, untouched, 0);
    EXPECT_FALSE(dictionary_hasentry(untouched, s("level")));
    jbox_processlegacydefaults(&b->b_ob, untouched, 1);
    EXPECT_TRUE(dictionary_hasentry(untouched, s("level")));

    // A class without legacy defaults is asked once; one given later counts.
    t_class *late = zov_test::test_box_class("jboxsavelatelegacy", 0);
    class_addattr(late, attribute_new("depth", _sym_float64, 0, nullptr, nullptr));
    t_jbox *lb = p.make("jboxsavelatelegacy");
    // This first call finds no legacy default in the class. The second call must notice the one
    // added after it, or depth would stay missing.
    jbox_processlegacydefaults(&lb->b_ob, untouched, 1);
    EXPECT_FALSE(dictionary_hasentry(untouched, s("depth")));
    class_attr_addattr_parse(late, s("depth"), "legacydefault", _sym_atom, 0, "0.25");
    jbox_processlegacydefaults(&lb->b_ob, untouched, 1);
    EXPECT_TRUE(dictionary_hasentry(untouched, s("depth")));

    s("#PD")->s_thing = was;
    object_free(untouched);
    object_free(old);
}

// What decides a class attribute's default is read once per class: a change
// to the class's attributes after a save must show in the next one.
TEST(jbox_save_class_changes, a_changed_default_or_a_new_attribute_shows_in_the_next_save)
{
    t_class *c = zov_test::test_box_class("jboxsavechanging", 0);
    class_addattr(c, attribute_new("gain", _sym_long, 0, nullptr, nullptr));
    // save has to be on for the attribute to be written at all; the default then decides whether a
    // given value is left out.
    class_attr_addattr_parse(c, s("gain"), "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, s("gain"), "default", _sym_long, 0, "0");
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxsavechanging");
    object_attr_setlong(b, s("gain"), 5);
    auto written = [b](const char *key) {
        t_dictionary *d = saved(b);
        bool has = dictionary_hasentry(d, s(key));
        object_free(d);
        return has;
    };
    EXPECT_TRUE(written("gain"));
    // The box still holds 5. Moving the default from 0 to 5 makes that value the default one, so
    // the next save leaves it out.
    class_attr_addattr_parse(c, s("gain"), "default", _sym_long, 0, "5");
    EXPECT_FALSE(written("gain"));
    t_atom zero;
    atom_setlong(&zero, 0);
    // The default goes back to 0 through a different call than the parse above, and this route too
    // must reach the next save: 5 differs from 0 and is written again.
    class_attr_attr_setvalueof(c, s("gain"), s("default"), 1, &zero);
    EXPECT_TRUE(written("gain"));

    // level joins the class after the box was made and saved three times, so a list of attributes
    // kept from those saves would miss it.
    class_addattr(c, attribute_new("level", _sym_long, 0, nullptr, nullptr));
    class_attr_addattr_parse(c, s("level"), "save", _sym_long, 0, "1");
    object_attr_setlong(b, s("level"), 3);
    EXPECT_TRUE(written("level"));
}

// A box whose "dctcolor" follows the theme colour "jboxsave_fg" by default.
struct themed_box {
    // The box comes first so that a pointer to the whole struct is also a pointer to its t_jbox,
    // which is how the box functions receive it.
    t_jbox box;
    double dctcolor[4];
};

// Builds the class on the first call and returns the same one afterwards. Its constructor
// allocates the struct, runs jbox_new and then jbox_ready, and frees the object and returns null
// if jbox_new fails.
t_class *themed_box_class()
{
    static t_class *c = [] {
        t_class *k = class_new("jboxsavethemed",
                               fn_cast<method>(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                                   auto *x = static_cast<themed_box *>(object_alloc(class_findbyname(
                                       _sym_box, gensym("jboxsavethemed"))));
                                   if (jbox_new(&x->box, 0, argc, argv) != ERR_NONE) {
                                       object_free(x);
                                       return nullptr;
                                   }
                                   jbox_ready(&x->box);
                                   return x;
                               }),
                               fn_cast<method>(+[](themed_box *x) { jbox_free(&x->box); }), sizeof(themed_box),
                               nullptr, ATOM_VARARGS, 0);
        jbox_initclass(k, 0);
        class_addattr(k, attr_offset_array_new("dctcolor", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                               static_cast<long>(offsetof(themed_box, dctcolor))));
        class_attr_addattr_parse(k, gensym("dctcolor"), "style", _sym_symbol, 0, "rgba");
        // save is on, so when the colour is missing from a saved dictionary the cause is that it
        // follows its theme colour, not that it is never saved.
        class_attr_addattr_parse(k, gensym("dctcolor"), "save", _sym_long, 0, "1");
        class_attr_addattr_parse(k, gensym("dctcolor"), "dynamiccolor_default", _sym_symbol, 0, "jboxsave_fg");
        class_attr_dynamiccolor_init(k, gensym("dctcolor"), 0);
        class_register(_sym_box, k);
        return k;
    }();
    return c;
}

TEST(jbox_save_dynamic_colours, a_colour_following_its_theme_colour_is_left_out)
{
    patcher_fixture p(1);
    themed_box_class();
    // The theme colour is registered before the box is made, so that the name in
    // dynamiccolor_default leads to an existing colour.
    t_jrgba fg{0.25, 0.5, 0.75, 1};
    jcolor_new(gensym("jboxsave_fg"), &fg, &fg, 0, "Save Test Foreground", "Patching", "essential");
    t_jbox *b = p.make("jboxsavethemed");
    ASSERT_NE(b, nullptr);
    auto written = [b]() {
        t_dictionary *d = saved(b);
        bool has = dictionary_hasentry(d, s("dctcolor"));
        object_free(d);
        return has;
    };
    object_attr_dynamiccolor_seton(&b->b_ob, s("dctcolor"), 1);
    ASSERT_TRUE(object_attr_dynamiccolor_geton(&b->b_ob, s("dctcolor")));
    EXPECT_FALSE(written());
    // Once it stops following, the colour is the box's own and has to be saved, even though
    // nothing has assigned it a new value.
    object_attr_dynamiccolor_seton(&b->b_ob, s("dctcolor"), 0);
    EXPECT_TRUE(written());
}

// Serves as the jsave method: it adds one key to the dictionary being saved, which shows that the
// box was asked.
void write_jsave_mark(t_jbox *, t_dictionary *d)
{
    dictionary_appendlong(d, gensym("jsave_mark"), 1);
}

// Saves remember which box classes answer "jsave": a class that gains the
// method between two saves is asked at the second.
TEST(jbox_save_class_changes, a_class_given_jsave_after_a_save_is_asked_at_the_next)
{
    t_class *c = zov_test::test_box_class("jboxsavegainsjsave", 0);
    patcher_fixture p(1);
    t_jbox *b = p.make("jboxsavegainsjsave");
    auto marked = [b]() {
        t_dictionary *d = saved(b);
        bool has = dictionary_hasentry(d, s("jsave_mark"));
        object_free(d);
        return has;
    };
    // This save has to come before the method is added. It makes the saving code note that the
    // class has no jsave, and without it the check below would not test that the note is dropped.
    EXPECT_FALSE(marked());
    class_addmethod(c, fn_cast<method>(write_jsave_mark), "jsave", ATOM_PRIVATE, 0);
    EXPECT_TRUE(marked());
}

}
