/*
 * Checks the actions behind the style menu: titles, merging library styles into a patcher,
 * renaming, copying to the library, and turning a menu id into a style. The fixture gives each
 * test a patcher, a temporary home and a window interface that answers questions by itself. local
 * puts a style into the patcher and to_library puts one into the shared library, so a test can set
 * up name clashes between the two. Library names are recorded, because the library outlives the
 * test and TearDown has to empty it.
 */
#include "patcher/styles/style_menu.h"

#include "patcher/styles/style.h"
#include "tests/patcher/styles/style_red.h"
#include "patcher/styles/style_define.h"
#include "support/builtin_tables.h"
#include "support/patcher_fixture.h"
#include "support/style_boxes.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/style.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using zov_test::red_of;
using zov_test::with_colour;

using zov_test::set_floats;

// Answers the replace question with a fixed button and keeps the text.
class answering_wind : public zov_test::wind_table {
public:
    // Records the question with its three buttons and returns the preset answer at once, so
    // nothing waits for a user. As the tests use it, 1 is the first button and 2 the second.
    short wind_advise_explain(t_object *, const char *m, const char *, const char *b1, const char *b2,
                              const char *b3) override
    {
        asked.push_back(std::string(m) + " [" + b1 + "|" + b2 + "|" + b3 + "]");
        return answer;
    }
    short answer = 0;
    std::vector<std::string> asked;
};


std::vector<std::string> names_in(t_object *context)
{
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(context, &n, &names);
    std::vector<std::string> out;
    for (long i = 0; i < n; ++i)
        out.emplace_back(names[i]->s_name);
    // The list belongs to the caller, but may be null when there are no names.
    if (names)
        sysmem_freeptr(names);
    return out;
}

class style_menu_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::styled_box_class("stylemenubox");
        set_wind_interface(&wind);
    }
    void TearDown() override
    {
        // Done before the members are destroyed, so the global interface doesn't point at a dead
        // wind.
        set_wind_interface(nullptr);
        for (t_symbol *n : library)
            style_remove(nullptr, n, 0);
    }
    void to_library(t_object *s)
    {
        style_store(nullptr, style_getname(s), s);
        library.push_back(style_getname(s));
    }
    void local(t_object *s)
    {
        // The style learns its patcher before being stored there. The patcher then owns it, and
        // the tests don't free it.
        style_setcontext(s, fixture.patcher());
        style_storeowned(fixture.patcher(), style_getname(s), s);
    }
    // Adding to the library saves it in the user's documents.
    zov_test::temp_home home;
    // Declared after home and so destroyed before it: the patcher goes while the temporary folder
    // still exists.
    zov_test::patcher_fixture fixture;
    answering_wind wind;
    std::vector<t_symbol *> library;
};

TEST_F(style_menu_test, menu_titles_name_the_parent_when_there_is_one)
{
    t_object *plain = with_colour("plainlook", 1);
    t_object *child = with_colour("childlook", 1);
    style_setparentname(child, gensym("plainlook"));
    local(plain);
    local(child);
    struct {
        // The last row asks for a style that doesn't exist; its title is the bare name.
        const char *name;
        const char *title;
    } cases[] = {{"plainlook", "plainlook"}, {"childlook", "childlook (based on plainlook)"}, {"unknown", "unknown"}};
    for (const auto &c : cases) {
        char *title = nullptr;
        style_menutitle(fixture.patcher(), gensym(c.name), &title);
        EXPECT_STREQ(title, c.title);
    }
}

TEST_F(style_menu_test, merging_a_library_style_keeps_an_equal_one_and_renames_on_a_clash)
{
    to_library(with_colour("shared", 0.5));
    to_library(with_colour("fresh", 0.25));
    // None in the patcher: copied under its own name.
    t_symbol *name = gensym("fresh");
    // name is passed by address because the merge may change it: afterwards it holds the name the
    // style has in the patcher.
    style_merge(fixture.patcher(), &name);
    EXPECT_EQ(name, gensym("fresh"));
    EXPECT_EQ(red_of(style_lookup(fixture.patcher(), name)), 0.25);
    EXPECT_NE(style_lookup(fixture.patcher(), name), style_lookup(nullptr, name)) << "a copy of its own";
    // An equal local style: nothing merged.
    local(with_colour("shared", 0.5));
    name = gensym("shared");
    style_merge(fixture.patcher(), &name);
    EXPECT_EQ(name, gensym("shared"));
    EXPECT_EQ(names_in(fixture.patcher()), (std::vector<std::string>{"fresh", "shared"}));
    // A different one of that name: the first free "-N".
    style_remove(nullptr, gensym("shared"), 0);
    to_library(with_colour("shared", 0.75));
    local(with_colour("shared-1", 0));
    name = gensym("shared");
    style_merge(fixture.patcher(), &name);
    EXPECT_EQ(name, gensym("shared-2"));
    EXPECT_EQ(red_of(style_lookup(fixture.patcher(), name)), 0.75);
    EXPECT_EQ(red_of(style_lookup(fixture.patcher(), gensym("shared"))), 0.5);
}

TEST_F(style_menu_test, renaming_moves_the_key_the_parents_and_the_boxes)
{
    t_object *p = fixture.patcher();
    local(with_colour("old", 1));
    t_object *child = with_colour("kid", 0);
    style_setparentname(child, gensym("old"));
    local(child);
    t_jbox *b = fixture.make("stylemenubox");
    object_attr_setsym(b, _sym_style, gensym("old"));
    t_jbox *other = fixture.make("stylemenubox");
    // The context is a box here, not the patcher, and the styles renamed are those of its patcher.
    // The box never had the style "old", yet with the last argument 1 it ends up with the new
    // name.
    EXPECT_EQ(style_rename(&other->b_ob, gensym("old"), gensym("new"), 1), 0);
    EXPECT_EQ(names_in(p), (std::vector<std::string>{"kid", "new"}));
    EXPECT_EQ(style_getname(style_lookup(p, gensym("new"))), gensym("new"));
    // The child refers to its parent by name, so without this update it would point to a style
    // that no longer exists.
    EXPECT_EQ(style_getparentname(child), gensym("new"));
    EXPECT_EQ(object_attr_getsym(b, _sym_style), gensym("new"));
    EXPECT_EQ(object_attr_getsym(other, _sym_style), gensym("new")) << "the context itself";
    EXPECT_EQ(style_getrename(p, gensym("old")), nullptr) << "renames are cleared again";
}

TEST_F(style_menu_test, renaming_onto_a_taken_name_or_from_a_missing_one)
{
    t_object *p = fixture.patcher();
    local(with_colour("a", 1));
    local(with_colour("b", 0));
    // A taken target is no failure: the call returns 0 and the style gets the first free suffix,
    // "b-1". Its red value 1 shows that it is the former "a" and that the old "b" was left alone.
    EXPECT_EQ(style_rename(p, gensym("a"), gensym("b"), 0), 0);
    EXPECT_EQ(names_in(p), (std::vector<std::string>{"b", "b-1"}));
    EXPECT_EQ(red_of(style_lookup(p, gensym("b-1"))), 1);
    EXPECT_EQ(style_rename(p, gensym("missing"), gensym("c"), 0), -1);
    to_library(with_colour("libonly", 1));
    // The name can be found through the library, but renaming works on the patcher's own styles,
    // so it fails just like a missing one.
    EXPECT_EQ(style_rename(p, gensym("libonly"), gensym("c"), 0), -1) << "not the patcher's to rename";
    EXPECT_EQ(names_in(p), (std::vector<std::string>{"b", "b-1"}));
}

TEST_F(style_menu_test, copying_to_the_library_asks_before_replacing)
{
    t_object *p = fixture.patcher();
    local(with_colour("mine", 0.5));
    style_addtolibrary(nullptr, p, gensym("mine"));
    library.push_back(gensym("mine"));
    t_object *first = style_lookup(nullptr, gensym("mine"));
    ASSERT_NE(first, nullptr);
    // The library gets a copy, so the patcher's style stays separate from it.
    EXPECT_NE(first, style_lookup(p, gensym("mine")));
    EXPECT_FALSE(style_getdirty(first)); // saved at once
    EXPECT_TRUE(wind.asked.empty());
    struct {
        short answer;
        const char *stored;
        bool replaced;
    } cases[] = {{3, nullptr, false}, {0, nullptr, false}, {2, "mine-1", false}, {1, "mine", true}};
    for (const auto &c : cases) {
        wind.answer = c.answer;
        wind.asked.clear();
        style_addtolibrary(nullptr, p, gensym("mine"));
        ASSERT_EQ(wind.asked.size(), 1u);
        EXPECT_EQ(wind.asked[0], "Replace existing style 'mine'? [Replace|New Style|Cancel]");
        EXPECT_EQ(style_lookup(nullptr, gensym("mine")) != first, c.replaced) << c.answer;
        // The added copy needs its own cleanup entry; "mine" was recorded before the loop.
        if (c.stored && !c.replaced) {
            library.push_back(gensym(c.stored));
            EXPECT_EQ(red_of(style_lookup(nullptr, gensym(c.stored))), 0.5);
        }
    }
    wind.asked.clear();
    // Nothing to copy, so no question may be asked either.
    style_addtolibrary(nullptr, p, gensym("notthere"));
    EXPECT_TRUE(wind.asked.empty());
}

TEST_F(style_menu_test, adding_to_the_library_saves_the_new_style)
{
    local(with_colour("saved", 0.5));
    style_addtolibrary(nullptr, fixture.patcher(), gensym("saved"));
    library.push_back(gensym("saved"));
    t_object *s = style_lookup(nullptr, gensym("saved"));
    ASSERT_NE(s, nullptr);
    // Adding writes the file straight away, without waiting for a separate save, and so clears the
    // dirty flag.
    EXPECT_FALSE(style_getdirty(s));
    char dir[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(style_getlibrarypath(), "", dir);
    EXPECT_TRUE(std::filesystem::exists(std::string(dir) + "/saved.zovstyle"));
}

TEST_F(style_menu_test, a_chosen_id_names_the_style_of_its_section)
{
    t_object *p = fixture.patcher();
    local(with_colour("alpha", 0.5));
    local(with_colour("beta", 0.5));
    to_library(with_colour("alpha", 0.75)); // differs from the local one
    to_library(with_colour("gamma", 0.25));
    t_object *f = with_colour("factory", 0);
    hashtab_store(style_factorytable(), gensym("factory"), f);
    struct choice {
        long id;
        const char *name; // null: none
    };
    // Sections start at 2000 for the patcher, 4000 for the library and 6000 for the factory, with
    // sorted names counted from there: 2001 is the second local style, "beta". An id past the end
    // of a section gives null. The order matters: choosing 4001 merges "gamma" into the patcher,
    // after which 2002 would name a style. Choosing 4000 clashes with the local "alpha" and gives
    // "alpha-1".
    const choice cases[] = {{-1, nullptr}, {0, ""},       {1, ""},          {1999, ""},
                            {2001, "beta"}, {2002, nullptr}, {4001, "gamma"}, {4000, "alpha-1"},
                            {6000, "factory"}, {6001, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // Starts as a real symbol, so a null afterwards must have been written by the call.
        t_symbol *chosen = gensym("unset");
        style_handlemenu(p, c.id, &chosen);
        if (!c.name)
            EXPECT_EQ(chosen, nullptr);
        else
            EXPECT_EQ(chosen, gensym(c.name));
    }
    // The library styles chosen were merged into the patcher.
    EXPECT_EQ(red_of(style_lookup(p, gensym("alpha-1"))), 0.75);
    EXPECT_EQ(red_of(style_lookup(p, gensym("gamma"))), 0.25);
    // TearDown clears the library alone, so the factory entry is taken out here, before its style
    // is freed.
    hashtab_chuckkey(style_factorytable(), gensym("factory"));
    object_free(f);
}

TEST_F(style_menu_test, greenroom_names_come_sorted)
{
    hashtab *g = style_greenroomtable();
    t_object *z = style_new(gensym("zeta")), *a = style_new(gensym("alpha"));
    // Stored in reverse order, so the sorted result can't come from the order of insertion.
    hashtab_store(g, gensym("zeta"), z);
    hashtab_store(g, gensym("alpha"), a);
    long n = 0;
    t_symbol **names = nullptr;
    style_getfactorygreenroomnames(&n, &names);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(names[0], gensym("alpha"));
    EXPECT_EQ(names[1], gensym("zeta"));
    sysmem_freeptr(names);
    hashtab_chuckkey(g, gensym("zeta"));
    hashtab_chuckkey(g, gensym("alpha"));
    object_free(z);
    object_free(a);
    // names still holds the freed pointer from before; with an empty table the call has to
    // overwrite it with null and set the count to 0.
    style_getfactorygreenroomnames(&n, &names);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(names, nullptr);
}

}
