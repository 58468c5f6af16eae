/*
 * Checks the theme list and the syntax colour set list: how they are enumerated and searched,
 * which names count as current, and how the word for the default is translated. The tests fill the
 * lists with jcolor_themelist_add and read them back through the getters. Lists and current names
 * are shared by the whole process, so the fixture empties and resets them after each test.
 */
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/jcolor.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the text before freeing it, so s must not be used after the call. A null pointer comes
// back as "(null)", which keeps it apart from an empty string.
std::string taken(char *s)
{
    std::string out = s ? s : "(null)";
    if (s)
        sysmem_freeptr(s);
    return out;
}

// Passing a count of 0 and a null vector leaves the getter to supply the atom, which is freed
// here. The symbol outlives that memory because the atom only points to it. An answer of any
// length but one gives null.
t_symbol *answered(t_zov_err (*get)(void *, void *, long *, t_atom **))
{
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(get(nullptr, nullptr, &ac, &av), 0);
    t_symbol *s = ac == 1 ? atom_getsym(av) : nullptr;
    sysmem_freeptr(av);
    return s;
}

class themecolor_themes : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
    void TearDown() override
    {
        jcolor_themelist_clear(JCOLOR_THEMELIST_THEMES);
        jcolor_themelist_clear(JCOLOR_THEMELIST_SYNTAX);
        // Null brings back the default names that a later test may expect.
        jcolor_setcurrenttheme(nullptr);
        jcolor_setcurrentsyntaxcolorset(nullptr);
    }
};

TEST_F(themecolor_themes, enumerations_list_the_names_in_order_and_are_null_when_empty)
{
    char *s = nullptr;
    jcolor_theme_getenumstring(&s);
    EXPECT_EQ(taken(s), "(null)");
    // With no set added, even the "Theme Default" entry is left out; it appears further down once
    // "mono" is listed.
    jcolor_syntaxcolorset_getenumstring(&s);
    EXPECT_EQ(taken(s), "(null)");
    jcolor_themelist_add(JCOLOR_THEMELIST_THEMES, gensym("light"), 3, gensym("light.zovtheme"));
    jcolor_themelist_add(JCOLOR_THEMELIST_THEMES, gensym("dark"), 3, gensym("dark.zovtheme"));
    jcolor_themelist_add(JCOLOR_THEMELIST_SYNTAX, gensym("mono"), 4, gensym("mono.zovstx"));
    jcolor_theme_getenumstring(&s);
    EXPECT_EQ(taken(s), "light dark");
    jcolor_syntaxcolorset_getenumstring(&s);
    // The name with a space is quoted so that it stays one item in the space-separated list.
    EXPECT_EQ(taken(s), "\"Theme Default\" mono");
}

TEST_F(themecolor_themes, a_named_theme_is_found_by_its_symbol)
{
    jcolor_themelist_add(JCOLOR_THEMELIST_THEMES, gensym("light"), 3, gensym("light.zovtheme"));
    t_jcolor_theme *t = nullptr;
    jcolor_getnamedtheme(gensym("light"), &t);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->path, 3);
    EXPECT_EQ(t->filename, gensym("light.zovtheme"));
    // Names match by case, and a miss writes null over the theme found before.
    jcolor_getnamedtheme(gensym("Light"), &t);
    EXPECT_EQ(t, nullptr);
}

TEST_F(themecolor_themes, the_current_theme_and_syntax_set_have_defaults)
{
    EXPECT_EQ(answered(jcolor_attr_gettheme), gensym("default"));
    EXPECT_EQ(answered(jcolor_getattr_syntaxcolorset), gensym("Theme Default"));
    jcolor_setcurrenttheme(gensym("dark"));
    jcolor_setcurrentsyntaxcolorset(gensym("mono"));
    EXPECT_EQ(answered(jcolor_attr_gettheme), gensym("dark"));
    EXPECT_EQ(answered(jcolor_getattr_syntaxcolorset), gensym("mono"));
}

TEST_F(themecolor_themes, the_theme_default_words_are_translated)
{
    hashtab *words = hashtab_new(0);
    hashtab_flags(words, 2); // values are symbols, never freed
    hashtab_storesym(words, gensym("Theme Default"), gensym("Standard"));
    translation_core_map(words);
    jcolor_themelist_add(JCOLOR_THEMELIST_SYNTAX, gensym("mono"), 4, gensym("mono.zovstx"));
    char *s = nullptr;
    jcolor_syntaxcolorset_getenumstring(&s);
    const std::string listed = taken(s);
    t_symbol *current = answered(jcolor_getattr_syntaxcolorset);
    // Both answers were taken while the map was in place. The map is withdrawn before its table is
    // freed, so that the translation never points to a freed table.
    translation_core_map(nullptr);
    object_free(words);
    // The translated word is quoted although it has no space, unlike "mono".
    EXPECT_EQ(listed, "\"Standard\" mono");
    EXPECT_EQ(current, gensym("Standard"));
}

}
