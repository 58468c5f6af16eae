/*
 * Checks how rules written as JSON become a profile for one class. A class name is tested against
 * each rule's pattern, and the rules that match are merged in the order they are written into
 * attribute flags, buddies, accessors and halyx attributes, which the query functions then return.
 * Most tests pass the rules as text, and the last one goes through a file. The accessor names are
 * resolved by a small lookup of this file's own, so the results do not depend on the server's
 * accessors.
 */
#include "ap_rules.h"

#include "support/kernel_fixture.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int32_t count_one(HLXState *, HLXStateNode *, HLXStateNode *, void *) { return 1; }
void values_zero(HLXState *, HLXStateNode *, HLXStateNode *, int32_t, HLXAtom *) {}
void set_nothing(HLXState *, HLXStateNode *, HLXStateNode *, int32_t, const HLXAtom *) {}

// Knows three names and answers null for others, which is how a rule with an unknown accessor is
// tried out.
void *lookup(t_symbol *name)
{
    std::string n = name->s_name;
    if (n == "CountOne")
        return (void *)&count_one;
    if (n == "ValuesZero")
        return (void *)&values_zero;
    if (n == "SetNothing")
        return (void *)&set_nothing;
    return nullptr;
}

class ApRulesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { profiles.lookup = &lookup; }
    void TearDown() override { ap_profiles_clear(&profiles); }
    ap_profiles profiles;
};

TEST_F(ApRulesTest, patterns_take_alternatives_wildcards_and_negation)
{
    // A leading "!" turns round the whole list, so "!jpatcher|patcherview" refuses both names and
    // not just the first. Alone it negates an empty pattern, which matches nothing, and so it
    // matches everything. An alternative has to cover the full name: "button" does not match
    // "buttons". Wildcards and sets work inside an alternative, as "[dk]ial" does for "kial".
    struct {
        const char *pattern;
        const char *cls;
        bool matches;
    } rows[] = {
        {"dova.*", "dova.dial", true},
        {"dova.*", "dova.grid", true},
        {"dova.*", "dial", false},
        {"!jpatcher|patcherview", "jpatcher", false},
        {"!jpatcher|patcherview", "patcherview", false},
        {"!jpatcher|patcherview", "slider", true},
        {"toggle|button", "button", true},
        {"toggle|button", "buttons", false},
        {"*", "meter~", true},
        {"!", "slider", true},
        {"", "slider", false},
        {"sl?der|[dk]ial", "kial", true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ap_pattern_matches(row.pattern, row.cls), row.matches) << row.pattern << " " << row.cls;
}

TEST_F(ApRulesTest, later_rules_replace_and_buddies_accumulate)
{
    // For "dova.dial" the first two rules match and are applied in this order; "slider" does not
    // match, so its 7 must not show up.
    const char *rules = R"({
        "*": {"attr_flags": {"value": 1}, "buddies": {"value": ["size"]},
              "special_cb": {"value": ["CountOne", "ValuesZero", "SetNothing"]},
              "halyx_attrs": {"mod": "value", "text": true}},
        "dova.*": {"attr_flags": {"value": 3}, "buddies": {"value": ["min", "max"]},
                   "special_cb": {"value": ["CountOne", "NoSuchAccessor", "SetNothing"]},
                   "halyx_attrs": {"mod": "distance", "motion": 2, "scale": 0.5, "off": false,
                                   "nested": {"a": 1}, "list": [1], "none": null}},
        "slider": {"attr_flags": {"value": 7}}
    })";
    t_symbol *cls = gensym("dova.dial");
    t_symbol *value = gensym("value");
    ASSERT_TRUE(ap_load_rules_text(&profiles, cls, rules));

    EXPECT_EQ(ap_halyx_class_attr_flags(&profiles, cls, value), 3);
    // An attribute that no rule gives flags to has 0.
    EXPECT_EQ(ap_halyx_class_attr_flags(&profiles, cls, gensym("size")), 0);

    const std::vector<t_symbol *> *buddies = ap_buddy_attrs(&profiles, cls, value);
    ASSERT_NE(buddies, nullptr);
    // Buddies are added up in rule order: "size" from "*", then "min" and "max" from "dova.*".
    EXPECT_EQ(*buddies, (std::vector<t_symbol *>{gensym("size"), gensym("min"), gensym("max")}));

    const ap_accessors *a = ap_getset_cbs(&profiles, cls, value);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count, &count_one);
    // The later triple replaces the earlier one as a whole. Its middle name is unknown and becomes
    // null; the first rule's ValuesZero does not stay behind.
    EXPECT_EQ(a->values, nullptr);
    EXPECT_EQ(a->set, &set_nothing);
    EXPECT_EQ(ap_getset_cbs(&profiles, cls, gensym("size")), nullptr);

    t_dictionary *d = ap_halyx_attrs(&profiles, cls);
    ASSERT_NE(d, nullptr);
    t_symbol *mod = nullptr;
    // "off" starts at 7, so reading 0 shows that false was stored as a number and not left out.
    t_atom_long motion = 0, text = 0, off = 7;
    double scale = 0;
    EXPECT_EQ(dictionary_getsym(d, gensym("mod"), &mod), ERR_NONE);
    // Entries are merged key by key: "mod" takes the later value, while "text", which only "*"
    // has, stays.
    EXPECT_EQ(mod, gensym("distance"));
    dictionary_getlong(d, gensym("motion"), &motion);
    dictionary_getlong(d, gensym("text"), &text);
    dictionary_getlong(d, gensym("off"), &off);
    dictionary_getfloat(d, gensym("scale"), &scale);
    EXPECT_EQ(motion, 2);
    EXPECT_EQ(text, 1);
    EXPECT_EQ(off, 0);
    EXPECT_DOUBLE_EQ(scale, 0.5);
    // Only plain values are kept; an object, a list and null leave no entry.
    for (const char *skipped : {"nested", "list", "none"})
        EXPECT_FALSE(dictionary_hasentry(d, gensym(skipped))) << skipped;
}

TEST_F(ApRulesTest, a_matching_rule_makes_the_profile_even_without_entries)
{
    // The empty rule for "toggle" matches, so the class gets a profile with an empty dictionary.
    // That differs from null, which means that no rule matched or none was loaded.
    ASSERT_TRUE(ap_load_rules_text(&profiles, gensym("toggle"), R"({"toggle": {}, "slider": {"halyx_attrs": {"a": 1}}})"));
    t_dictionary *d = ap_halyx_attrs(&profiles, gensym("toggle"));
    ASSERT_NE(d, nullptr);
    // "a" belongs to the rule for "slider" and must not leak into this class.
    EXPECT_FALSE(dictionary_hasentry(d, gensym("a")));
    EXPECT_EQ(ap_halyx_attrs(&profiles, gensym("umenu")), nullptr);
}

TEST_F(ApRulesTest, a_bad_file_prints_its_position_and_loads_nothing)
{
    testing::internal::CaptureStdout();
    // The stray comma is in the second line of the text, hence "line: 2" below.
    EXPECT_FALSE(ap_load_rules_text(&profiles, gensym("toggle"), "{\n  \"toggle\": {,}\n}"));
    std::string out = testing::internal::GetCapturedStdout();
    // Finding the text at position 0 means the output starts with it; the column and the parser's
    // message after it are left open.
    EXPECT_EQ(out.rfind("Error loading a_priori.json:line: 2, column: ", 0), 0u) << out;
    EXPECT_EQ(ap_halyx_attrs(&profiles, gensym("toggle")), nullptr);
}

TEST_F(ApRulesTest, the_resource_is_read_afresh_for_each_class)
{
    std::string path = ::testing::TempDir() + "ap_rules_test_a_priori.json";
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(R"({"button": {"attr_flags": {"value": 1}}})", f);
    fclose(f);
    // The path is read at each load, so it can be changed between two classes.
    profiles.rules_path = path;
    ap_load_classname(&profiles, gensym("button"));
    EXPECT_EQ(ap_halyx_class_attr_flags(&profiles, gensym("button"), gensym("value")), 1);

    // With no file to open, the class is left without a profile, and the load does not stop the
    // test.
    profiles.rules_path = path + ".missing";
    ap_load_classname(&profiles, gensym("toggle"));
    EXPECT_EQ(ap_halyx_attrs(&profiles, gensym("toggle")), nullptr);
    remove(path.c_str());
}

} // namespace
