// The shipped rules resource: it parses, names only accessors that exist,
// and gives the classes the entries the server relies on.
#include "ap_rules.h"
#include "halyx_accessors.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>
#include <jansson.h>

#include <string>

namespace {

// The build supplies the directory, so the tests read the shipped resource itself and not a copy
// of its text.
const std::string rules_path = std::string(OSTRA_RESOURCES_DIR) + "/a_priori.json";

// Joins the shipped rules with the server's own lookup, so the accessors found here are the ones
// the server would call.
class APrioriTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        profiles.rules_path = rules_path;
        profiles.lookup = &HalyxFuncForSymbol;
    }
    void TearDown() override { ap_profiles_clear(&profiles); }
    ap_profiles profiles;
};

TEST_F(APrioriTest, every_accessor_named_exists)
{
    json_error_t error;
    // Read with jansson directly, to see each name as it is written; a profile holds only the
    // resolved functions.
    json_t *root = json_load_file(rules_path.c_str(), 0, &error);
    ASSERT_NE(root, nullptr) << error.text << " line " << error.line;
    const char *pattern;
    json_t *rule;
    json_object_foreach(root, pattern, rule) {
        const char *attr;
        json_t *triple;
        // A rule without "special_cb" gives null here, and the loop then runs zero times.
        json_object_foreach(json_object_get(rule, "special_cb"), attr, triple) {
            // The three names stand for count, values and set, in that order.
            ASSERT_EQ(json_array_size(triple), 3u) << pattern << " " << attr;
            for (size_t i = 0; i < 3; ++i) {
                const char *name = json_string_value(json_array_get(triple, i));
                EXPECT_NE(HalyxFuncForSymbol(gensym(name ? name : "")), nullptr) << pattern << " " << attr << " " << i;
            }
        }
    }
    // The patterns, attribute names and accessor names are borrowed from the root, so it is
    // released last.
    json_decref(root);
}

TEST_F(APrioriTest, classes_get_what_the_server_relies_on)
{
    // Profiles exist only for loaded classes, so loading comes before the queries.
    for (const char *cls : {"ostra.frame", "ostra.motion", "dova.dial", "jpatcher", "comment", "slider"})
        ap_load_classname(&profiles, gensym(cls));

    const ap_accessors *focus = ap_getset_cbs(&profiles, gensym("ostra.frame"), gensym("ostra_focus"));
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ((void *)focus->values, HalyxFuncForSymbol(gensym("WantsFocusGetArgv")));

    // Both start at 0, so a 1 can only come from the class's entry.
    t_atom_long motion = 0, text = 0;
    dictionary_getlong(ap_halyx_attrs(&profiles, gensym("ostra.motion")), gensym("motion"), &motion);
    dictionary_getlong(ap_halyx_attrs(&profiles, gensym("comment")), gensym("text"), &text);
    EXPECT_EQ(motion, 1);
    EXPECT_EQ(text, 1);

    // A slider has a zorder accessor, while a patcher, loaded from the same rules, has none.
    EXPECT_NE(ap_getset_cbs(&profiles, gensym("slider"), gensym("zorder")), nullptr);
    EXPECT_EQ(ap_getset_cbs(&profiles, gensym("jpatcher"), gensym("zorder")), nullptr);
    ASSERT_NE(ap_buddy_attrs(&profiles, gensym("dova.dial"), gensym("value")), nullptr);
}

} // namespace
