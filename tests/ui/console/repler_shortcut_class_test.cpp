// A command-line button as a "repler.shortcut" object: made from its words
// (text and label default to the name) or from a button record, read back
// field for field.
#include "ui/console/repler_shortcut_class.h"

#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the two ways to make a button object and the one way to read it back. One test passes
// atoms to the general object constructor, the other hands over a filled record; both then compare
// what repler_shortcut_from() returns. The class has to be registered first, and each test frees
// the objects it makes.
class repler_shortcut_class_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        repler_shortcut_initclass();
    }
};

TEST_F(repler_shortcut_class_test, words_make_a_visible_button_whose_text_and_label_default_to_its_name)
{
    // The words stand for name, text, icon and label in that order. In the second case the text is
    // "bar" but the label is "foo", so a missing label falls back to the name and not to the text.
    const struct {
        std::vector<const char *> words;
        long fixed;
        const char *text;
        const char *label;
    } cases[] = {
        {{"foo"}, 0, "foo", "foo"},
        {{"foo", "bar"}, 0, "bar", "foo"},
        {{"?", "?", "", "Documentation"}, 1, "?", "Documentation"},
    };
    for (const auto &c : cases) {
        std::vector<t_atom> av(c.words.size());
        for (size_t i = 0; i < c.words.size(); ++i)
            atom_setsym(&av[i], gensym(c.words[i]));
        // The fixed flag is the fifth atom and a number, so it cannot stand among the words. The
        // case that uses it has four words, and resizing to five opens index 4 for it.
        if (c.fixed) {
            av.resize(5);
            atom_setlong(&av[4], 1);
        }
        auto *o = static_cast<t_object *>(
            object_new_typed(_sym_nobox, gensym("repler.shortcut"), static_cast<long>(av.size()), av.data()));
        ASSERT_NE(o, nullptr);
        const repler_shortcut sc = repler_shortcut_from(o);
        EXPECT_EQ(sc.name, c.words[0]);
        EXPECT_EQ(sc.text, c.text) << c.words[0];
        EXPECT_EQ(sc.label, c.label) << c.words[0];
        // No word sets these two, so they show the defaults: visible and not saved.
        EXPECT_TRUE(sc.visible);
        EXPECT_EQ(sc.fixed, c.fixed != 0);
        EXPECT_FALSE(sc.saved);
        EXPECT_EQ(object_attr_getsym(o, gensym("text")), gensym(c.text));
        object_free(o);
    }
}

TEST_F(repler_shortcut_class_test, a_button_record_comes_back_whole)
{
    // The flags are the reverse of what a button made from one word gets, so a field that was not
    // carried over would show up as its default.
    repler_shortcut in;
    in.name = "less";
    in.text = "less";
    in.icon = "minus.svg";
    in.label = "";
    in.fixed = true;
    in.saved = true;
    in.visible = false;
    const double rect[4] = {18, 12, 15, 15};
    // The rectangle is a plain array and cannot be assigned, so its four numbers are copied in.
    std::copy(rect, rect + 4, in.rect);
    t_object *o = repler_shortcut_object(in);
    ASSERT_NE(o, nullptr);
    const repler_shortcut out = repler_shortcut_from(o);
    EXPECT_EQ(out.name, in.name);
    EXPECT_EQ(out.icon, in.icon);
    // An empty label that is given differs from a missing one, which would become the name.
    EXPECT_EQ(out.label, "") << "an empty label stays empty";
    EXPECT_EQ(out.fixed, in.fixed);
    EXPECT_EQ(out.saved, in.saved);
    EXPECT_EQ(out.visible, in.visible);
    EXPECT_EQ(std::vector<double>(out.rect, out.rect + 4), std::vector<double>(rect, rect + 4));
    object_free(o);
    // Null is accepted and gives a record with an empty name.
    EXPECT_EQ(repler_shortcut_from(nullptr).name, "") << "not a button";
}

}
