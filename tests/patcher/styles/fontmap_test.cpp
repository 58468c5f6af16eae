/*
 * Checks two separate font lists: the map used for lookups, which holds one row per name, and the
 * save map, which keeps every pair added to it. Both outlive a test, so SetUp empties them each
 * time through fontmap_init, while the kernel is started once for the whole suite.
 */
#include "patcher/styles/fontmap.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

class FontmapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { fontmap_init(); }

    // The replacement's name, or "-" when the name is not mapped.
    static std::string mapped(const char *font)
    {
        // Starts at -1 so that a lookup which fails to write it counts as found and shows up in
        // the result. The check below only bites when found is 0, as otherwise it compares s with
        // itself.
        long found = -1;
        t_symbol *s = fontmap_getmapping(gensym(font), &found);
        EXPECT_EQ(s, found ? s : gensym(font)) << "an unmapped name answers itself";
        return found ? s->s_name : "-";
    }

    // A saved value of 0 reads the lookup map and 1 the save map. The flag starts at -1, so it
    // cannot pass for a real 0 or 1.
    static std::tuple<std::string, std::string, int> entry(long saved, long index)
    {
        t_symbol *font = nullptr, *replacement = nullptr;
        int16_t generic = -1;
        EXPECT_EQ(fontmap_getentry(saved, index, &font, &replacement, &generic), 0);
        return {font ? font->s_name : "", replacement ? replacement->s_name : "", generic};
    }
};

TEST_F(FontmapTest, a_mapped_name_takes_the_latest_replacement_and_flag)
{
    fontmap_map(gensym("Geneva"), gensym("Arial"), 0);
    fontmap_map(gensym("Monaco"), gensym("Courier"), 1);
    // Mapping Geneva again rewrites its row in place: the count stays 2 and Geneva keeps index 0,
    // ahead of Monaco.
    fontmap_map(gensym("Geneva"), gensym("Helvetica"), 1);
    EXPECT_EQ(mapped("Geneva"), "Helvetica");
    ASSERT_EQ(fontmap_count(0), 2);
    EXPECT_EQ(entry(0, 0), std::make_tuple("Geneva", "Helvetica", 1));
    EXPECT_EQ(entry(0, 1), std::make_tuple("Monaco", "Courier", 1));
    fontmap_map(gensym("Geneva"), gensym("Lato"), 0);
    EXPECT_EQ(entry(0, 0), std::make_tuple("Geneva", "Lato", 0));
    // Index 2 is one past the last row, and the three output pointers may be null in this case.
    EXPECT_EQ(fontmap_getentry(0, 2, nullptr, nullptr, nullptr), -1);
}

TEST_F(FontmapTest, names_compare_exactly)
{
    fontmap_map(gensym("Geneva"), gensym("Arial"), 0);
    EXPECT_EQ(mapped("Geneva"), "Arial");
    // A difference in case or a trailing space is enough to miss the row.
    EXPECT_EQ(mapped("geneva"), "-");
    EXPECT_EQ(mapped("Geneva "), "-");
    EXPECT_EQ(mapped("Times"), "-");
}

TEST_F(FontmapTest, the_save_map_keeps_every_pair_and_never_changes_a_lookup)
{
    fontmap_map(gensym("Geneva"), gensym("Arial"), 0);
    fontmap_savemap(gensym("Geneva"), gensym("Helvetica"), 0);
    // The same pair with another flag is kept as a row of its own, which gives three rows with
    // this one at index 1.
    fontmap_savemap(gensym("Geneva"), gensym("Helvetica"), 1);
    fontmap_savemap(gensym("Chicago"), gensym("Lato"), 0);
    EXPECT_EQ(mapped("Geneva"), "Arial");
    EXPECT_EQ(mapped("Chicago"), "-");
    ASSERT_EQ(fontmap_count(1), 3);
    EXPECT_EQ(entry(1, 1), std::make_tuple("Geneva", "Helvetica", 1));
    EXPECT_EQ(fontmap_count(0), 1);
}

TEST_F(FontmapTest, start_up_empties_both_lists)
{
    fontmap_map(gensym("Geneva"), gensym("Arial"), 0);
    fontmap_savemap(gensym("Geneva"), gensym("Arial"), 0);
    fontmap_init();
    EXPECT_EQ(fontmap_count(0), 0);
    EXPECT_EQ(fontmap_count(1), 0);
    EXPECT_EQ(mapped("Geneva"), "-");
}

} // namespace
