/*
 * Checks the conversion between a fill dictionary and t_fillspec in both directions, the
 * recognition of an older default gradient under prefixed keys, and the angle worked out from two
 * points. Each test builds its own dictionaries and frees them, so the tests share nothing but the
 * started kernel.
 */
#include "patcher/styles/fill.h"

#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zov_test::F;
using zov_test::L;
using zov_test::S;

// One atom is stored as a single entry and several as a list, so {F(90)} is a plain number while
// {F(0.5), F(0.05)} is a pair. An empty vector would take the list branch with a count of 0.
void put(t_dictionary *d, const char *key, std::vector<t_atom> v)
{
    if (v.size() == 1)
        dictionary_appendatom(d, gensym(key), v.data());
    else
        dictionary_appendatoms(d, gensym(key), static_cast<long>(v.size()), v.data());
}

class fill_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(fill_test, missing_keys_read_as_plain_black_at_270)
{
    t_dictionary *d = dictionary_new();
    // The braces zero the spec, so the 270, the 0.5 and the alpha of 1 must come from the read.
    t_fillspec s{};
    fillspec_fromdictionary(d, &s);
    EXPECT_EQ(s.gradient, 0);
    EXPECT_EQ(s.points_given, 0);
    EXPECT_DOUBLE_EQ(s.angle, 270);
    EXPECT_DOUBLE_EQ(s.proportion, 0.5);
    EXPECT_DOUBLE_EQ(s.color.alpha, 1);
    EXPECT_NEAR(s.pt1_x, 0.5, 1e-12);
    EXPECT_NEAR(s.pt1_y, 0.05, 1e-12);
    EXPECT_NEAR(s.pt2_y, 0.95, 1e-12);
    // The box setter stores "type" as the long 0: a plain colour.
    put(d, "type", {L(0)});
    fillspec_fromdictionary(d, &s);
    EXPECT_EQ(s.gradient, 0);
    object_free(d);
}

TEST_F(fill_test, points_decide_the_angle_only_in_pairs)
{
    t_dictionary *d = dictionary_new();
    put(d, "type", {S("gradient")});
    put(d, "angle", {F(90)});
    // One point alone is ignored: points_given stays 0 and the stored angle of 90 stands.
    put(d, "pt1", {F(0.5), F(0.05)});
    t_fillspec s{};
    fillspec_fromdictionary(d, &s);
    EXPECT_EQ(s.gradient, 1);
    EXPECT_EQ(s.points_given, 0);
    EXPECT_DOUBLE_EQ(s.angle, 90);
    // With both points present, the line from (0.5, 0.05) to (0.5, 0.95) gives 270, which wins
    // over the stored 90.
    put(d, "pt2", {F(0.5), F(0.95)});
    fillspec_fromdictionary(d, &s);
    EXPECT_EQ(s.points_given, 1);
    EXPECT_DOUBLE_EQ(s.angle, 270);
    object_free(d);
}

TEST_F(fill_test, written_back_in_key_order)
{
    t_fillspec s{};
    s.gradient = 1;
    s.points_given = 1;
    s.pt2_y = 1;
    s.angle = 270;
    s.proportion = 0.39;
    s.color1 = {1, 0, 0, 1};
    t_dictionary *d = dictionary_new();
    fillspec_setdictionary(&s, d);
    long n = 0;
    t_symbol **keys = nullptr;
    // The names are copied into strings before the key array is released.
    dictionary_getkeys_ordered(d, &n, &keys);
    std::vector<std::string> got;
    for (long i = 0; i < n; ++i)
        got.push_back(keys[i]->s_name);
    dictionary_freekeys(d, n, keys);
    EXPECT_EQ(got, (std::vector<std::string>{"type", "color", "color1", "color2", "angle", "proportion",
                                             "autogradient", "pt1", "pt2"}));
    t_fillspec back{};
    fillspec_fromdictionary(d, &back);
    EXPECT_EQ(back.gradient, 1);
    EXPECT_DOUBLE_EQ(back.color1.red, 1);
    EXPECT_DOUBLE_EQ(back.proportion, 0.39);
    object_free(d);
}

TEST_F(fill_test, the_older_default_gradient_is_recognised)
{
    // Builds a fresh dictionary per call, which the caller frees. The 0.3765, the 0.395 and the
    // long 1 differ slightly from 0.376471, 0.39 and a float 1, so a match shows that the
    // comparison has a tolerance and accepts longs.
    auto old_default = [] {
        t_dictionary *d = dictionary_new();
        put(d, "bgfillcolor_type", {S("gradient")});
        put(d, "bgfillcolor_color1", {F(0.3765), F(0.384314), F(0.4), L(1)});
        put(d, "bgfillcolor_color2", {F(0.290196), F(0.309804), F(0.301961), F(1)});
        put(d, "bgfillcolor_angle", {F(270)});
        put(d, "bgfillcolor_proportion", {F(0.395)});
        return d;
    };
    t_dictionary *d = old_default();
    EXPECT_EQ(fill_iszov7default(d), 1);
    object_free(d);
    struct {
        const char *key;
        std::vector<t_atom> value;
    } breaks[] = {{"bgfillcolor_type", {S("color")}},
                  {"bgfillcolor_color1", {F(0.378), F(0.384314), F(0.4), F(1)}},
                  {"bgfillcolor_angle", {F(270.5)}},
                  {"bgfillcolor_proportion", {F(0.41)}},
                  {"bgfillcolor_color2", {F(0.290196), F(0.309804), F(0.301961)}}};
    // Each row spoils one key in two ways, first by its absence and then by a wrong value. A red
    // of 0.378 is already too far off, and the last row fails for having three components instead
    // of four.
    for (auto &b : breaks) {
        d = old_default();
        dictionary_deleteentry(d, gensym(b.key));
        EXPECT_EQ(fill_iszov7default(d), 0) << b.key << " missing";
        put(d, b.key, b.value);
        EXPECT_EQ(fill_iszov7default(d), 0) << b.key;
        object_free(d);
    }
}

TEST_F(fill_test, default_gradient_and_angles)
{
    t_dictionary *d = fill_default_dictionary();
    t_fillspec s{};
    fillspec_fromdictionary(d, &s);
    EXPECT_EQ(s.gradient, 1);
    // Colour parts are bytes divided by 255, so 96 becomes about 0.376471.
    EXPECT_DOUBLE_EQ(s.color1.red, 96 / 255.0);
    EXPECT_DOUBLE_EQ(s.color.green, 79 / 255.0);
    EXPECT_DOUBLE_EQ(s.proportion, 0.39);
    object_free(d);
    double a = 0;
    // The angle is both returned and written through the pointer, which may be null as in the last
    // check. A line with growing y gives 270, and one from left to right gives 0.
    EXPECT_DOUBLE_EQ(fillspec_anglefrompoints(&a, 0.5, 0.05, 0.5, 0.95), 270);
    EXPECT_DOUBLE_EQ(a, 270);
    EXPECT_NEAR(fillspec_anglefrompoints(nullptr, 0, 0.5, 1, 0.5), 0, 1e-12);
}

}
