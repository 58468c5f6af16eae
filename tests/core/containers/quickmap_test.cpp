/*
 * Checks quickmap, a two-way map that keeps each pair in two hash tables so that either key finds
 * its partner. Adding and dropping act on both tables, but each table is keyed on its own, so
 * overwritten or mismatched pairs can leave them out of step. An approximate lookup on the second
 * key falls back to the next greater one. The keys are mostly small numbers cast to pointers,
 * which shows that the map compares them and never follows them.
 */
#include "support/kernel_fixture.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/quickmap.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The map is a kernel object, so it has to go through object_free and not delete.
struct quickmap_deleter {
    void operator()(t_quickmap *x) const { object_free(x); }
};
using map_ptr = std::unique_ptr<t_quickmap, quickmap_deleter>;

// Packs a number into a pointer, which must never be dereferenced. It goes through intptr_t so
// that negative values survive the trip back through N.
void *P(intptr_t n)
{
    return reinterpret_cast<void *>(n);
}

intptr_t N(void *p)
{
    return reinterpret_cast<intptr_t>(p);
}

class QuickmapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // A new map for each test, so no keys carry over.
    void SetUp() override { map.reset(quickmap_new()); }
    map_ptr map;
};

TEST_F(QuickmapTest, either_key_finds_the_other)
{
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->m_p1key->h_slotcount, 59);
    EXPECT_EQ(map->m_p2key->h_slotcount, 59);
    // The data flag tells the tables not to free what they hold, which is needed since keys may be
    // bare numbers.
    EXPECT_EQ(hashtab_getflags(map->m_p1key), CONTAINER_FLAG_DATA);
    EXPECT_EQ(hashtab_getflags(map->m_p2key), CONTAINER_FLAG_DATA);

    t_symbol *k = gensym("4n");
    EXPECT_EQ(quickmap_add(map.get(), k, P(480)), ERR_NONE);
    EXPECT_EQ(quickmap_add(map.get(), gensym("8n"), P(240)), ERR_NONE);
    void *out = nullptr;
    EXPECT_EQ(quickmap_lookup_key1(map.get(), k, &out), ERR_NONE);
    EXPECT_EQ(N(out), 480);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(480), &out), ERR_NONE);
    EXPECT_EQ(out, k);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(240), &out), ERR_NONE);
    EXPECT_EQ(out, gensym("8n"));

    EXPECT_EQ(quickmap_drop(map.get(), k, P(480)), ERR_NONE);
    // Set to something other than null first, so the null below shows that a failed lookup clears
    // its out.
    out = P(1);
    EXPECT_EQ(quickmap_lookup_key1(map.get(), k, &out), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    out = P(1);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(480), &out), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(quickmap_lookup_key1(map.get(), gensym("8n"), &out), ERR_NONE) << "the other pair stays";
    EXPECT_EQ(quickmap_drop(map.get(), k, P(480)), ERR_FAILED) << "nothing left to drop";
}

TEST_F(QuickmapTest, keys_are_plain_numbers_and_never_owned)
{
    // Zero and negative numbers are keys like any other.
    quickmap_add(map.get(), P(0), P(-5));
    void *out = P(1);
    EXPECT_EQ(quickmap_lookup_key1(map.get(), P(0), &out), ERR_NONE);
    EXPECT_EQ(N(out), -5);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(-5), &out), ERR_NONE);
    EXPECT_EQ(N(out), 0);
    // An existing key takes its new partner in its own table only.
    quickmap_add(map.get(), P(1), P(10));
    // Only the entry for key 1 is replaced, now leading to 11. In the second table 10 still leads
    // to 1, beside the new 11 to 1.
    quickmap_add(map.get(), P(1), P(11));
    EXPECT_EQ(quickmap_lookup_key1(map.get(), P(1), &out), ERR_NONE);
    EXPECT_EQ(N(out), 11);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(10), &out), ERR_NONE);
    EXPECT_EQ(N(out), 1);
    // Dropping does not check that the keys belong together.
    quickmap_add(map.get(), P(2), P(20));
    // Removes 2 from the first table and 11 from the second, though they were never added
    // together. That leaves 20 still leading to 2, and 1 still leading to 11.
    EXPECT_EQ(quickmap_drop(map.get(), P(2), P(11)), ERR_NONE);
    EXPECT_EQ(quickmap_lookup_key1(map.get(), P(2), &out), ERR_FAILED);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(20), &out), ERR_NONE);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(11), &out), ERR_FAILED);
    // Freeing the map with keys that look like objects frees none of them.
    quickmap_add(map.get(), gensym("object"), map.get());
    // The map holds its own address as a key here, so treating keys as objects would free it a
    // second time.
    map.reset();
}

TEST_F(QuickmapTest, lookups_reject_missing_outs_and_maps)
{
    quickmap_add(map.get(), P(1), P(2));
    EXPECT_EQ(quickmap_lookup_key1(map.get(), P(1), nullptr), ERR_FAILED);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(2), nullptr), ERR_FAILED);
    void *out = P(7);
    EXPECT_EQ(quickmap_lookup_key1(nullptr, P(1), &out), ERR_FAILED);
    EXPECT_EQ(quickmap_lookup_key2_approximate(nullptr, P(1), &out, &out), ERR_FAILED);
    EXPECT_EQ(quickmap_add(nullptr, P(1), P(2)), ERR_FAILED);
    EXPECT_EQ(quickmap_drop(nullptr, P(1), P(2)), ERR_FAILED);
    // There is no result to check; the call only has to return when given no map.
    quickmap_readonly(nullptr, 1);
}

TEST_F(QuickmapTest, approximate_lookup_falls_back_to_the_next_greater_key)
{
    // Added as 10, 30, 20, so the walk has to sort the keys: unsorted, a search for 15 could meet
    // 30 before 20.
    quickmap_add(map.get(), gensym("ten"), P(10));
    quickmap_add(map.get(), gensym("thirty"), P(30));
    quickmap_add(map.get(), gensym("twenty"), P(20));
    const struct {
        intptr_t target;
        t_zov_err result;
        const char *partner; // null: none written
        // What lands in the key out: the key that was found, or the target itself when there is
        // none, as with 35.
        intptr_t key2;
    } cases[] = {
        {15, ERR_NONE, "twenty", 20},
        {20, ERR_NONE, "twenty", 20},
        {5, ERR_NONE, "ten", 10},
        {-1, ERR_NONE, "ten", 10},
        {29, ERR_NONE, "thirty", 30},
        {35, ERR_FAILED, nullptr, 35},
        {-2, ERR_FAILED, nullptr, -2}, // below -1 the walk finds nothing
    };
    for (const auto &c : cases) {
        // Both outs are filled anew for each case, so a value left from the previous one cannot
        // pass for a result.
        void *p1 = P(99);
        void *p2 = P(99);
        EXPECT_EQ(quickmap_lookup_key2_approximate(map.get(), P(c.target), &p1, &p2), c.result) << c.target;
        EXPECT_EQ(p1, c.partner ? gensym(c.partner) : nullptr) << c.target;
        EXPECT_EQ(N(p2), c.key2) << c.target;
    }
}

TEST_F(QuickmapTest, approximate_lookup_without_a_partner_out_only_reports_the_key)
{
    quickmap_add(map.get(), gensym("ten"), P(10));
    quickmap_add(map.get(), gensym("twenty"), P(20));
    quickmap_add(map.get(), gensym("thirty"), P(30));
    // Without a partner out the result is a failure even when a greater key exists, so callers
    // have to compare the reported key with the target. For 15 it reports 20, and for 35 it gives
    // back 35.
    const struct {
        intptr_t target;
        intptr_t key2;
    } cases[] = {
        {15, 20},
        {20, 30}, // no exact lookup: the walk passes the equal key
        {35, 35},
    };
    for (const auto &c : cases) {
        void *p2 = P(99);
        EXPECT_EQ(quickmap_lookup_key2_approximate(map.get(), P(c.target), nullptr, &p2), ERR_FAILED) << c.target;
        EXPECT_EQ(N(p2), c.key2) << c.target;
    }
    void *p1 = P(99);
    // The other way round, the key out may be missing: 25 lies between 20 and 30 and gives the
    // partner of 30.
    EXPECT_EQ(quickmap_lookup_key2_approximate(map.get(), P(25), &p1, nullptr), ERR_NONE);
    EXPECT_EQ(p1, gensym("thirty"));
    map.reset(quickmap_new());
    // p1 still holds the partner from the last lookup, so the null checked next has to be written
    // by this call.
    EXPECT_EQ(quickmap_lookup_key2_approximate(map.get(), P(1), &p1, nullptr), ERR_FAILED) << "an empty map";
    EXPECT_EQ(p1, nullptr);
}

TEST_F(QuickmapTest, sort_test_and_walk_step)
{
    // The number sits in the entry's key slot. As an unsigned value -3 would be larger than 4, and
    // the order would turn round.
    hashtab_entry *a = hashtab_entry_new(static_cast<t_symbol *>(P(-3)), nullptr);
    hashtab_entry *b = hashtab_entry_new(static_cast<t_symbol *>(P(4)), nullptr);
    EXPECT_EQ(quickmap_compare_keys_numeric(a, b), 1) << "compared as signed numbers";
    EXPECT_EQ(quickmap_compare_keys_numeric(b, a), 0);
    EXPECT_EQ(quickmap_compare_keys_numeric(a, a), 0);
    // The search looks for a key greater than 2. At -3 nothing is found, so found stays -1 and
    // previous becomes -3; at 4 both take 4.
    t_quickmap_search search{2, -1, -1};
    quickmap_find_p2(a, &search);
    EXPECT_EQ(search.found, -1);
    EXPECT_EQ(search.previous, -3);
    quickmap_find_p2(b, &search);
    EXPECT_EQ(search.found, 4);
    EXPECT_EQ(search.previous, 4);
    // These entries never went into a table, so the test has to free them itself.
    object_free(a);
    object_free(b);
}

TEST_F(QuickmapTest, the_class_answers_by_message_and_switches_locks)
{
    EXPECT_EQ(object_classname(map.get()), gensym("quickmap"));
    object_method(map.get(), gensym("add"), gensym("16n"), P(120));
    void *out = nullptr;
    object_method(map.get(), gensym("lookup_key1"), gensym("16n"), &out);
    EXPECT_EQ(N(out), 120);
    object_method(map.get(), gensym("lookup_key2"), P(120), &out);
    EXPECT_EQ(out, gensym("16n"));
    void *p2 = nullptr;
    // The target 100 has no entry, so the message has to fall back to 120.
    object_method(map.get(), gensym("lookup_key2_approximate"), P(100), &out, &p2);
    EXPECT_EQ(N(p2), 120);
    object_method(map.get(), gensym("drop"), gensym("16n"), P(120));
    EXPECT_EQ(quickmap_lookup_key1(map.get(), gensym("16n"), &out), ERR_FAILED);

    quickmap_add(map.get(), gensym("4n"), P(480));
    // One call switches both tables, so they must agree afterwards. Lookups keep working in this
    // mode.
    quickmap_readonly(map.get(), 1);
    EXPECT_NE(map->m_p1key->h_readonly, 0);
    EXPECT_NE(map->m_p2key->h_readonly, 0);
    EXPECT_EQ(quickmap_lookup_key2(map.get(), P(480), &out), ERR_NONE);
    EXPECT_EQ(out, gensym("4n"));
    quickmap_readonly(map.get(), 0);
    EXPECT_EQ(map->m_p1key->h_readonly, 0);
    EXPECT_EQ(map->m_p2key->h_readonly, 0);

    // Making the map by name has to build the tables too, just as quickmap_new does.
    auto *byname = static_cast<t_quickmap *>(object_new_typed(gensym("nobox"), gensym("quickmap"), 0, nullptr));
    ASSERT_NE(byname, nullptr);
    EXPECT_NE(byname->m_p1key, nullptr);
    object_free(byname);
}

}
