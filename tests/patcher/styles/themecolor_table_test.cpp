/*
 * Checks the table of theme colours that jcolor_fromdictionary fills: how colours are read, what
 * an update may change, and how entries are found by id, by label and by category. Tests describe
 * an entry as a definition, which define turns into a dictionary and hands over. The table is not
 * emptied between tests, so each test uses ids of its own and the category test skips groups that
 * others may have added.
 */
#include "zov/jcolor.h"

#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::F;
using zov_test::L;
using zov_test::S;

// A null text or an empty off list leaves its key out of the dictionary altogether, which is not
// the same as passing an empty value.
struct definition {
    const char *id;
    std::vector<t_atom> on;
    std::vector<t_atom> off; // empty: no "offcolor"
    const char *label = nullptr;
    const char *category = nullptr;
    const char *visibility = nullptr;
};

// With create 1 the id is entered or redefined in full; with 0 an existing entry takes only the
// colours. The dictionary is freed here, so the caller has nothing to release.
void define(const definition &d, long create)
{
    t_dictionary *dict = dictionary_new();
    dictionary_appendsym(dict, gensym("id"), gensym(d.id));
    // The cast is there because the call takes a non-const pointer.
    dictionary_appendatoms(dict, gensym("oncolor"), static_cast<long>(d.on.size()),
                           const_cast<t_atom *>(d.on.data()));
    if (!d.off.empty())
        dictionary_appendatoms(dict, gensym("offcolor"), static_cast<long>(d.off.size()),
                               const_cast<t_atom *>(d.off.data()));
    if (d.label)
        dictionary_appendstring(dict, gensym("label"), d.label);
    if (d.category)
        dictionary_appendstring(dict, gensym("category"), d.category);
    if (d.visibility)
        dictionary_appendstring(dict, gensym("visibility"), d.visibility);
    jcolor_fromdictionary(dict, create);
    object_free(dict);
}

// Starts from -1, which no definition here uses, so a failed lookup can't pass for black.
t_jrgba on_of(const char *id)
{
    t_jrgba c{-1, -1, -1, -1};
    jcolor_getcolor(gensym(id), &c, nullptr);
    return c;
}

void expect_colour(const t_jrgba &c, double r, double g, double b, double a, const std::string &what)
{
    EXPECT_DOUBLE_EQ(c.red, r) << what;
    EXPECT_DOUBLE_EQ(c.green, g) << what;
    EXPECT_DOUBLE_EQ(c.blue, b) << what;
    EXPECT_DOUBLE_EQ(c.alpha, a) << what;
}

class themecolor_table : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        jcolor_initclass();
    }
};

TEST_F(themecolor_table, integers_scale_floats_stay_and_short_lists_are_opaque_black)
{
    define({"tt_int", {L(255), L(128), L(0)}, {}}, 1);
    define({"tt_float", {F(1), F(0.5), F(0), F(0.5)}, {}}, 1);
    define({"tt_short", {F(1), F(1)}, {}}, 1);
    // Integers count as steps of 255, so 128 becomes about 0.502, while floats are taken as they
    // are. A missing alpha becomes 1.
    expect_colour(on_of("tt_int"), 1, 128 / 255.0, 0, 1, "integers");
    expect_colour(on_of("tt_float"), 1, 0.5, 0, 0.5, "floats");
    // Two atoms are too few for a colour, so neither 1 is used.
    expect_colour(on_of("tt_short"), 0, 0, 0, 1, "two atoms");
}

TEST_F(themecolor_table, without_offcolor_the_off_colour_is_never_read_or_changed)
{
    define({"tt_nooff", {F(1), F(0), F(0)}, {}}, 1);
    define({"tt_off", {F(1), F(0), F(0)}, {F(0), F(0), F(1)}}, 1);
    // The sevens reveal whether the off colour was written at all.
    t_jrgba off{7, 7, 7, 7};
    t_jrgba blue{0, 0, 1, 1};
    // Both calls report success although the entry has no off colour: the blue is dropped, and
    // reading leaves the sevens alone. Only an unknown id gives -1.
    EXPECT_EQ(jcolor_setcolor(gensym("tt_nooff"), nullptr, &blue), 0);
    EXPECT_EQ(jcolor_getcolor(gensym("tt_nooff"), nullptr, &off), 0);
    expect_colour(off, 7, 7, 7, 7, "no off colour");
    EXPECT_EQ(jcolor_getcolor(gensym("tt_off"), nullptr, &off), 0);
    expect_colour(off, 0, 0, 1, 1, "off colour");
    EXPECT_EQ(jcolor_getcolor(gensym("tt_missing"), &off, &off), -1);
    EXPECT_EQ(jcolor_setcolor(gensym("tt_missing"), &blue, nullptr), -1);
}

TEST_F(themecolor_table, update_changes_only_colours_and_new_ids_become_hidden)
{
    define({"tt_upd", {F(1), F(0), F(0)}, {}, "Upd", "Updated", "essential"}, 1);
    // The id exists and create is 0, so of this definition only the green is taken; label,
    // category and visibility stay as first given.
    define({"tt_upd", {F(0), F(1), F(0)}, {}, "Other", "Toolbar", "visible"}, 0);
    t_object *e = jcolor_lookup(gensym("tt_upd"));
    ASSERT_TRUE(e);
    EXPECT_STREQ(jcolor_getlabel(e), "Upd");
    EXPECT_STREQ(jcolor_getcategory(e), "Updated");
    EXPECT_STREQ(jcolor_getvisibility(e), "essential");
    expect_colour(on_of("tt_upd"), 0, 1, 0, 1, "updated");

    // An unknown id is still added during an update, but as "hidden", which keeps it out of the
    // categorised labels.
    define({"tt_newupd", {F(0), F(0), F(1)}, {}, "New", "Updated"}, 0);
    EXPECT_STREQ(jcolor_getvisibility(jcolor_lookup(gensym("tt_newupd"))), "hidden");
    // This category name is replaced by another when stored, so readers have to ask for the new
    // one.
    define({"tt_window", {F(0), F(0), F(1)}, {}, "Win", "Zov Window"}, 1);
    EXPECT_STREQ(jcolor_getcategory(jcolor_lookup(gensym("tt_window"))), "Zov Console");
}

TEST_F(themecolor_table, a_redefined_id_leaves_no_label_naming_the_old_entry)
{
    define({"tt_relabel", {F(1), F(0), F(0)}, {}, "Before"}, 1);
    EXPECT_EQ(jcolor_lookup_label(gensym("Before")), jcolor_lookup(gensym("tt_relabel")));
    // Labels are looked up apart from ids. Redefining the id must also drop "Before", or that
    // label would still lead to the replaced entry.
    define({"tt_relabel", {F(1), F(0), F(0)}, {}, "After"}, 1);
    EXPECT_EQ(jcolor_lookup_label(gensym("Before")), nullptr);
    EXPECT_EQ(jcolor_lookup_label(gensym("After")), jcolor_lookup(gensym("tt_relabel")));
}

TEST_F(themecolor_table, categorised_labels_sort_with_theme_colours_last)
{
    define({"tt_c1", {F(1), F(0), F(0)}, {}, "Zeta", "Toolbar", "essential"}, 1);
    define({"tt_c2", {F(1), F(0), F(0)}, {}, "Alpha", "Zov Theme Colors", "essential"}, 1);
    define({"tt_c3", {F(1), F(0), F(0)}, {}, "Beta", "Patching", "essential"}, 1);
    define({"tt_c4", {F(1), F(0), F(0)}, {}, "Gamma", "Patching", "visible"}, 1);
    // The category "Unused" is missing from both expected lists, even though this entry is
    // essential.
    define({"tt_c5", {F(1), F(0), F(0)}, {}, "Delta", "Unused", "essential"}, 1);
    define({"tt_c6", {F(1), F(0), F(0)}, {}, "Eps", "Patching", "hidden"}, 1);
    struct {
        // 1 keeps essential entries only; 0 adds the visible ones, so "Gamma" joins "Beta". The
        // hidden "Eps" appears in neither.
        long essential;
        std::vector<std::string> categories;
        std::vector<std::string> patching;
    } rows[] = {{1, {"Patching", "Toolbar", "Zov Theme Colors"}, {"Beta"}},
                {0, {"Patching", "Toolbar", "Zov Theme Colors"}, {"Beta", "Gamma"}}};
    for (auto &r : rows) {
        t_dictionary *d = jcolor_get_categorized_labels(r.essential);
        ASSERT_TRUE(d);
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &n, &keys);
        std::vector<std::string> got;
        // Leaves out the two groups that other tests in this file may have filled, so the result
        // doesn't depend on which tests ran before.
        for (long i = 0; i < n; ++i)
            if (std::string(keys[i]->s_name) != "Zov Console" && std::string(keys[i]->s_name) != "Updated")
                got.push_back(keys[i]->s_name);
        // The keys are released before n and keys are used again for the inner dictionary.
        dictionary_freekeys(d, n, keys);
        EXPECT_EQ(got, r.categories) << r.essential;
        // The inner dictionary belongs to d and goes with it, so it is not freed on its own.
        t_object *sub = nullptr;
        dictionary_getdictionary(d, gensym("Patching"), &sub);
        auto *patching = reinterpret_cast<t_dictionary *>(sub);
        dictionary_getkeys_ordered(patching, &n, &keys);
        std::vector<std::string> labels;
        for (long i = 0; i < n; ++i)
            labels.push_back(keys[i]->s_name);
        dictionary_freekeys(patching, n, keys);
        EXPECT_EQ(labels, r.patching) << r.essential;
        const char *id = nullptr;
        // Each label maps to the id of its colour. The text lives in the dictionary, so it is
        // compared before d is freed.
        dictionary_getstring(patching, gensym("Beta"), &id);
        EXPECT_STREQ(id, "tt_c3");
        object_free(d);
    }
}

}
