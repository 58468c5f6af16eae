/*
 * Checks the symbol table from outside: a name goes into gensym or gensym_len, a record pointer
 * comes out, and equal pointers are what makes two names the same symbol. The table lives for the
 * whole process, so a test picks names of its own or compares symtab_total before and after
 * instead of expecting an empty table. The context number and its switch are shared too, and a
 * test that turns the "---" substitution on holds a ContextGuard. Other tests look at the hash,
 * the chains, generated names, sorting, and threads racing to create one name.
 */
#include "core/symbols/atoms/symbol.h"

#include "core/object/interfaces/post.h"
#include "core/symbols/atoms/common_symbols.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/common_symbols.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Set-up runs once for the suite and nothing is torn down, so records, pooled unique names and the
// unique counter carry over from one test to the next.
class SymbolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        mess_init();
    }
};

// Leaves the "---" substitution off with context 000 whatever a test did.
struct ContextGuard {
    // A destructor also runs when a failed ASSERT returns early from the test body, so the next
    // test still starts with the switch off and the number at 0.
    ~ContextGuard()
    {
        utils_usecontext(0);
        utils_setcontext(nullptr, 0);
    }
};

TEST_F(SymbolTest, same_bytes_give_one_record_and_other_bytes_another)
{
    t_symbol *a = gensym("symbol_test_alpha");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->s_name, "symbol_test_alpha");
    EXPECT_EQ(a->s_thing, nullptr);
    // The temporary string holds the same bytes at another address, so a match here comes from the
    // text and not from the pointer passed in.
    EXPECT_EQ(gensym(std::string("symbol_test_alpha").c_str()), a);
    EXPECT_NE(gensym("symbol_test_Alpha"), a);
    EXPECT_NE(gensym("symbol_test_alpha "), a);
}

TEST_F(SymbolTest, empty_and_null_names_give_the_predefined_empty_symbol)
{
    ASSERT_NE(ps_, nullptr);
    EXPECT_STREQ(ps_->s_name, "");
    EXPECT_EQ(gensym(""), ps_);
    EXPECT_EQ(gensym(nullptr), ps_);
}

TEST_F(SymbolTest, names_sharing_their_hashed_characters_stay_apart)
{
    // Both pairs collide on purpose: only the first 16 characters, or the last
    // 16 of a long "obj:" name, are hashed.
    const char *pairs[][2] = {
        {"abcdefghijklmnop_one", "abcdefghijklmnop_two"},
        {"obj:one_0123456789abcdef", "obj:two_0123456789abcdef"},
    };
    for (auto &p : pairs) {
        SCOPED_TRACE(p[0]);
        // Checked first because the rows only mean something if the hashes really are equal. The
        // first pair shares "abcdefghijklmnop", the second shares the tail "0123456789abcdef".
        ASSERT_EQ(rawhash(p[0]), rawhash(p[1]));
        t_symbol *a = gensym(p[0]);
        t_symbol *b = gensym(p[1]);
        EXPECT_NE(a, b);
        EXPECT_STREQ(a->s_name, p[0]);
        EXPECT_STREQ(b->s_name, p[1]);
        EXPECT_EQ(gensym(p[0]), a);
        EXPECT_EQ(gensym(p[1]), b);
    }
}

TEST_F(SymbolTest, rawhash_values)
{
    struct Row {
        const char *name;
        t_atom_ulong expected;
    };
    // The expected values follow h = (h + c) * c, starting from h = 1. For "a" that is (1 + 97) *
    // 97 = 9506, and "ab" goes on to (9506 + 98) * 98 = 941192. With "\xff" c is -1, so (1 - 1) *
    // -1 gives 0, and a negative result wraps to the unsigned type.
    const Row rows[] = {
        {"", 1},
        {nullptr, 1},
        {"a", 97ull * 98},
        {"ab", (97ull * 98 + 98) * 98},
        {"abc", ((97ull * 98 + 98) * 98 + 99) * 99},
        // Bytes of 128 and over count as negative.
        {"\x80", static_cast<t_atom_ulong>(-128LL * -127LL)},
        {"\xff", 0},
        {"\xff" "a", 97ull * 97},
        {"a\xff", static_cast<t_atom_ulong>((97LL * 98 - 1) * -1)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name ? r.name : "(null)");
        EXPECT_EQ(rawhash(r.name), r.expected);
    }
}

TEST_F(SymbolTest, rawhash_reads_sixteen_characters)
{
    struct Row {
        const char *a;
        const char *b;
        bool same;
    };
    // "obj:0123456789abcdefgh" has 22 characters, so its hash starts at the seventh and equals
    // that of the plain text "23456789abcdefgh". The window may therefore leave out the "obj:"
    // prefix itself.
    const Row rows[] = {
        {"abcdefghijklmnop", "abcdefghijklmnopq", true},
        {"abcdefghijklmnoX", "abcdefghijklmnoY", false},
        // Longer than 16: the last 16 characters.
        {"obj:0123456789abcdefgh", "456789abcdefgh", false},
        {"obj:0123456789abcdefgh", "0123456789abcdefgh", false},
        {"obj:0123456789abcdefgh", "23456789abcdefgh", true},
        {"obj:zzzz23456789abcdefgh", "obj:0123456789abcdefgh", true},
        // 16 characters or fewer: hashed from the start.
        {"obj:0123456789ab", "obj:0123456789abXYZ", false},
        {"obj:0123456789ab", "obj:0123456789ab", true},
        {"obj:x", "x", false},
        // Only "obj:" names hash their tail.
        {"obk:0123456789abcdefgh", "obk:0123456789abXYZ", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.a) + " / " + r.b);
        EXPECT_EQ(rawhash(r.a) == rawhash(r.b), r.same);
    }
}

// The table places names by all their characters (rawhash keeps the first
// 16): the paths of one folder do not all wait on one chain.
TEST_F(SymbolTest, names_sharing_their_first_sixteen_characters_spread_over_the_chains)
{
    const std::string folder = "/symspread/folder/of/files/";
    for (int i = 0; i < 64; ++i)
        gensym((folder + "made_" + std::to_string(i)).c_str());
    // The "new_" names are only prefetched, never made, so one of them cannot fill a chain that a
    // later one is then counted for.
    int chained = 0;
    for (int i = 0; i < 64; ++i) {
        std::string name = folder + "new_" + std::to_string(i);
        // The folder text alone is longer than 16 characters, so every name in it has one rawhash
        // value. Chains chosen by that value would all be the same chain.
        ASSERT_EQ(rawhash(name.c_str()), rawhash(folder.c_str()));
        // Level 1 says whether the name's chain holds a record already.
        chained += symbol_prefetch(name.c_str(), name.size(), 1);
    }
    // If the names shared a single chain, the 64 "made_" records would already be in it and the
    // count would be 64. A few chance hits are expected in a table that holds other symbols, hence
    // a bound and not zero.
    EXPECT_LT(chained, 32);
}

TEST_F(SymbolTest, context_prefix_substitution)
{
    ContextGuard guard;
    struct Row {
        short inuse;
        t_atom_long context;
        const char *name;
        const char *expected;
    };
    // The replacement is the context modulo 1000, written as three digits: 7 gives "007" and 1234
    // gives "234". It applies only to exactly three dashes at the start, so a fourth dash or
    // dashes at the end leave the name alone.
    const Row rows[] = {
        {1, 42, "---foo", "042foo"},
        // One chain (same first 16 characters), the shorter name made second.
        {1, 42, "---abcdefghijklmnopq", "042abcdefghijklmnopq"},
        {1, 42, "---abcdefghijklmnop", "042abcdefghijklmnop"},
        {1, 42, "---", "042"},
        {1, 42, "----foo", "----foo"},
        {1, 42, "--foo", "--foo"},
        {1, 42, "foo---", "foo---"},
        {0, 42, "---foo", "---foo"},
        {1, 7, "---foo", "007foo"},
        {1, 1234, "---foo", "234foo"},
        {1, 0, "---bar", "000bar"},
        {1, 999, "---", "999"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + " with context " + std::to_string(r.context));
        utils_setcontext(nullptr, r.context);
        utils_usecontext(r.inuse);
        t_symbol *s = gensym(r.name);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->s_name, r.expected);
        // The switch goes off before the second lookup so that the expected text is taken
        // literally, and the record must be found by its stored name.
        utils_usecontext(0);
        EXPECT_EQ(gensym(r.expected), s);
    }
}

TEST_F(SymbolTest, context_number_and_switch_state)
{
    ContextGuard guard;
    EXPECT_EQ(utils_contextinuse(), 0);
    EXPECT_EQ(utils_getcontextnumber(), 0);

    // The call returns the previous state, not the new one. The value 5 is kept as 1, which the
    // next two lines show.
    EXPECT_EQ(utils_usecontext(5), 0);
    EXPECT_EQ(utils_contextinuse(), 1);
    EXPECT_EQ(utils_usecontext(1), 1);
    EXPECT_EQ(utils_usecontext(0), 1);
    EXPECT_EQ(utils_contextinuse(), 0);

    utils_setcontext(nullptr, 1234);
    EXPECT_EQ(utils_getcontextnumber(), 234);
    // 1000 modulo 1000 is 0, which is a valid number and replaces the 234 set before.
    utils_setcontext(nullptr, 1000);
    EXPECT_EQ(utils_getcontextnumber(), 0);
    utils_setcontext(nullptr, 56);
    // A negative number is refused rather than turned into non-digits.
    utils_setcontext(nullptr, -3);
    EXPECT_EQ(utils_getcontextnumber(), 56);
}

TEST_F(SymbolTest, the_prefix_affects_only_names_made_afterwards)
{
    ContextGuard guard;
    t_symbol *literal = gensym("---later");
    EXPECT_STREQ(literal->s_name, "---later");
    utils_setcontext(nullptr, 12);
    utils_usecontext(1);
    // The table already holds a record with exactly this text, yet the substitution comes before
    // the lookup, so another record is returned and the old one keeps its name.
    t_symbol *prefixed = gensym("---later");
    EXPECT_STREQ(prefixed->s_name, "012later");
    EXPECT_STREQ(literal->s_name, "---later");
}

// The length-taking lookup answers gensym's symbol of the text up to its
// first NUL, whether the name is new (first call) or found (second call).
TEST_F(SymbolTest, a_lookup_with_the_length_gives_gensyms_symbol)
{
    using namespace std::string_literals;
    // The s suffix keeps embedded NULs in the size: "bang\0x"s has size 6 while gensym sees only
    // "bang". The NULs sit at offsets 0, 4, 8, 14 and 16, so the cut falls both inside and on the
    // edge of an 8-byte word.
    const std::string rows[] = {
        ""s,
        "bang"s,
        "symlen_a"s,
        "symlen_sixteen_c"s,
        "symlen_seventeen_"s,
        "obj:symlen_0123456789abcdef"s,
        "\0abc"s,
        "bang\0x"s,
        "symlen_n\0tail"s,
        "symlen_sixteen_d\0rest"s,
        "symlen_0123456\0"s,
        "---symlen_off"s,
        std::string(40000, 'M'),
    };
    for (const std::string &text : rows) {
        SCOPED_TRACE(text.substr(0, 40));
        for (int call = 0; call < 2; ++call) {
            // Asked before gensym, so a name not yet in the table is created by the length-taking
            // function and then found by the other one.
            t_symbol *s = gensym_len(text.c_str(), text.size());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s, gensym(text.c_str()));
        }
    }
    // With the prefix on, the substitution applies as in gensym.
    ContextGuard guard;
    // Turned on only after the loop, because the "---symlen_off" row needs the dashes to stay as
    // they are.
    utils_setcontext(nullptr, 7);
    utils_usecontext(1);
    std::string dashed = "---symlen_on";
    t_symbol *d = gensym_len(dashed.c_str(), dashed.size());
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->s_name, "007symlen_on");
    EXPECT_EQ(d, gensym(dashed.c_str()));
}

// The prefetch reads the table only: it makes no symbol, and says at each
// level whether a further one has anything to bring in.
TEST_F(SymbolTest, prefetch_brings_in_a_names_chain_and_makes_nothing)
{
    const struct {
        std::string text;
        bool chained; // its chain has a first record
        bool applies;
    } rows[] = {
        {"symprefetch_new", false, true},
        {"symprefetch_made", true, true},
        {std::string(40000, 'P'), false, false},
    };
    gensym("symprefetch_made");
    // Taken after the one gensym call, so any growth seen at the end could only come from the
    // prefetch calls.
    t_atom_long before = symtab_total();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text.substr(0, 20));
        EXPECT_EQ(symbol_prefetch(r.text.c_str(), r.text.size(), 0), r.applies);
        // Level 1 is not checked for a row marked false: another name's record may happen to be in
        // that chain.
        if (r.chained) {
            EXPECT_TRUE(symbol_prefetch(r.text.c_str(), r.text.size(), 1));
        }
        EXPECT_FALSE(symbol_prefetch(r.text.c_str(), r.text.size(), 2));
    }
    EXPECT_EQ(symtab_total(), before);
}

TEST_F(SymbolTest, long_names_are_cut_to_32767_characters_before_lookup)
{
    ContextGuard guard;
    struct Row {
        size_t length;
        size_t stored;
    };
    // The last three rows all end up as the same 32767 characters and so share one record; the
    // first is one character shorter and keeps its own.
    const Row rows[] = {{32766, 32766}, {32767, 32767}, {32768, 32767}, {40000, 32767}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.length);
        std::string name(r.length, 'L');
        t_symbol *s = gensym(name.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::strlen(s->s_name), r.stored);
        EXPECT_EQ(gensym(name.c_str()), s);
        // The cut text, looked up by itself, must lead to the record that the full text gave.
        EXPECT_EQ(gensym(name.substr(0, r.stored).c_str()), s);
    }
    EXPECT_NE(gensym(std::string(32766, 'L').c_str()), gensym(std::string(32767, 'L').c_str()));

    // Cut after the context digits replace the prefix: the stored text finds it.
    utils_setcontext(nullptr, 5);
    utils_usecontext(1);
    // "---" becomes "005" and then the whole is cut, which leaves 3 digits and 32764 of the 40000
    // letters. That is the text built for the lookup below.
    t_symbol *prefixed = gensym(("---" + std::string(40000, 'C')).c_str());
    utils_usecontext(0);
    ASSERT_NE(prefixed, nullptr);
    EXPECT_EQ(std::strlen(prefixed->s_name), 32767u);
    EXPECT_EQ(gensym(("005" + std::string(32764, 'C')).c_str()), prefixed);

    // A long "obj:" name hashes the tail of what is stored.
    std::string obj = "obj:" + std::string(40000, 'o');
    // Index 32766 is the last character that is kept. The stored tail therefore ends in X while
    // the tail of the text passed in is all 'o', so the two tails hash differently and the choice
    // of tail matters.
    obj[32766] = 'X';
    t_symbol *o = gensym(obj.c_str());
    EXPECT_EQ(std::strlen(o->s_name), 32767u);
    EXPECT_EQ(o->s_name[32766], 'X');
    EXPECT_EQ(gensym(obj.substr(0, 32767).c_str()), o);

    // With the prefix the expanded name keeps the same limit.
    utils_setcontext(nullptr, 42);
    utils_usecontext(1);
    std::string dashed = "---" + std::string(40000, 'D');
    t_symbol *d = gensym(dashed.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::strlen(d->s_name), 32767u);
    EXPECT_EQ(std::strncmp(d->s_name, "042DDD", 6), 0);
    // Asked again while the switch is still on: the long dashed text has to be expanded and cut in
    // the same way to reach the record it made.
    EXPECT_EQ(gensym(dashed.c_str()), d);
}

TEST_F(SymbolTest, names_fill_many_string_blocks)
{
    // 20,000-byte names leave most of each 32,768-byte block unused; every one
    // must still come out whole.
    std::vector<t_symbol *> made;
    // Two of these names need more than 40,000 bytes, so no two fit in one block and each name
    // forces a new one.
    for (char c = 'a'; c <= 'f'; ++c) {
        std::string name(20000, c);
        made.push_back(gensym(name.c_str()));
    }
    // Checked in a second pass, after all six exist, so that a later name written over an earlier
    // one would show up.
    for (size_t i = 0; i < made.size(); ++i) {
        std::string name(20000, static_cast<char>('a' + i));
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(made[i]->s_name, name);
        EXPECT_EQ(gensym(name.c_str()), made[i]);
    }
}

TEST_F(SymbolTest, concurrent_creation_gives_one_record_per_name)
{
    constexpr int k_threads = 8;
    constexpr int k_names = 2000;
    // All slots exist before the threads start and each thread writes only its own row, so the
    // results need no lock. They are read after the joins.
    std::vector<std::vector<t_symbol *>> seen(k_threads, std::vector<t_symbol *>(k_names));
    // Each thread waits here until all eight have arrived, so that they begin creating names at
    // about the same moment.
    std::latch start(k_threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        threads.emplace_back([&, t] {
            char name[64];
            start.arrive_and_wait();
            // Half the threads walk the names backwards so creation and lookup interleave.
            for (int i = 0; i < k_names; ++i) {
                // Odd threads start at 1999 and go down while even ones start at 0 and go up, so
                // they meet in the middle of the range.
                int n = (t % 2) ? k_names - 1 - i : i;
                std::snprintf(name, sizeof name, "concurrent_%d", n);
                seen[t][n] = gensym(name);
            }
        });
    }
    for (auto &th : threads)
        th.join();
    // Taken after the threads have finished: the lookups below must find every name and add none.
    t_atom_long before = symtab_total();
    for (int n = 0; n < k_names; ++n) {
        std::string name = "concurrent_" + std::to_string(n);
        t_symbol *s = gensym(name.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->s_name, name.c_str());
        for (int t = 0; t < k_threads; ++t)
            ASSERT_EQ(seen[t][n], s) << name << " thread " << t;
    }
    EXPECT_EQ(symtab_total(), before);
}

TEST_F(SymbolTest, symtab_total_counts_static_and_new_symbols)
{
    // symtab_total also posts a line with the number of static symbols, which the capture collects
    // for the checks below.
    zov_test::console_capture console;
    t_atom_long before = symtab_total();
    // The total takes in symbols made at run time as well as the 536 static ones, so it must be
    // larger than that number.
    EXPECT_GT(before, 536);
    ASSERT_EQ(console.rows().size(), 1u);
    EXPECT_EQ(console.rows()[0], (zov_test::console_row{0, 7, nullptr, "", "536 static symbols"}));

    gensym("symtab_total_fresh_name");
    EXPECT_EQ(symtab_total(), before + 1);
    gensym("symtab_total_fresh_name");
    // "bang" is one of the predefined names, so like the repeated name above it is found and does
    // not raise the total.
    gensym("bang");
    EXPECT_EQ(symtab_total(), before + 1);
}

TEST_F(SymbolTest, unique_form)
{
    struct Row {
        const char *name;
        long expected;
    };
    // The form is a small 'u' and exactly nine digits. "u12300004" has eight and "u1230000456" has
    // ten, so both fail, as does a letter among the digits.
    const Row rows[] = {
        {"u123000045", 1}, {"u000000000", 1}, {"u12300004", 0}, {"u1230000456", 0},
        {"U123000045", 0}, {"u12300004a", 0}, {"x123000045", 0}, {"u", 0}, {"", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(symbol_is_unique(gensym(r.name)), r.expected);
    }
    EXPECT_EQ(symbol_is_unique(nullptr), 0);
}

TEST_F(SymbolTest, unique_names_count_up_with_three_random_digits)
{
    t_symbol *a = symbol_unique();
    t_symbol *b = symbol_unique();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(symbol_is_unique(a), 1);
    EXPECT_EQ(symbol_is_unique(b), 1);
    // The name is 'u', three random digits and a six-digit counter, so skipping four characters
    // leaves the counter: "u123000045" gives 45.
    long counter_a = std::strtol(a->s_name + 4, nullptr, 10);
    long counter_b = std::strtol(b->s_name + 4, nullptr, 10);
    EXPECT_GE(counter_a, 1);
    // The counters follow each other only while symbol_unique makes new names, that is, while the
    // pool of released names holds no more than 10,000.
    EXPECT_EQ(counter_b, counter_a + 1);
}

TEST_F(SymbolTest, released_unique_names_rest_until_more_than_ten_thousand)
{
    // Counters of 500,000 and up cannot come from symbol_unique in this test.
    auto pooled = [](int i) {
        char name[16];
        std::snprintf(name, sizeof name, "u%09d", 500000 + i);
        return gensym(name);
    };
    // Fills the pool to exactly the threshold. The pool is shared by the process, so the counts in
    // this test hold only if it was empty at the start.
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ(symbol_unique_release(pooled(i)), ERR_NONE);
    // A name already resting in the pool is refused, and the two calls below are refused as well.
    // None of them may change the pool's size, or the next steps would be off by one.
    EXPECT_EQ(symbol_unique_release(pooled(0)), ERR_DUPLICATE);
    EXPECT_EQ(symbol_unique_release(gensym("not_unique")), ERR_FAILED);
    EXPECT_EQ(symbol_unique_release(nullptr), ERR_FAILED);

    t_symbol *fresh = symbol_unique();
    // Ten thousand is not yet more than ten thousand, so the name is still a new one.
    EXPECT_LT(std::strtol(fresh->s_name + 4, nullptr, 10), 500000);

    // The 10,001st name passes the threshold, so the next request takes from the pool, and it
    // takes the name that was released first.
    ASSERT_EQ(symbol_unique_release(pooled(10000)), ERR_NONE);
    {
        zov_test::console_capture console;
        // The reuse message is posted only in debug mode, so the flag is on for this one call. The
        // EXPECT between the two stores does not return on failure, so the flag is always put
        // back.
        g_zov_debug.store(1);
        EXPECT_EQ(symbol_unique(), pooled(0));
        g_zov_debug.store(0);
        EXPECT_EQ(console.texts(), std::vector<std::string>{"symbol_unique: reusing u000500000"});
    }
    // 10,000 remain, so the next name is new again.
    EXPECT_LT(std::strtol(symbol_unique()->s_name + 4, nullptr, 10), 500000);
    // The reused name left the pool and may be released again.
    EXPECT_EQ(symbol_unique_release(pooled(0)), ERR_NONE);
    // Releasing the first name again brought the pool back to 10,001 but put that name at the end,
    // so the oldest one is now the second.
    EXPECT_EQ(symbol_unique(), pooled(1));
}

TEST_F(SymbolTest, stripquotes)
{
    struct Row {
        const char *name;
        const char *expected;
        bool same;
    };
    // Quotes go only when the name both begins and ends with one. A lone quote counts as both and
    // leaves the empty name, and a quote inside the text stays.
    const Row rows[] = {
        {"\"abc\"", "abc", false},
        {"\"abc", "\"abc", true},
        {"abc\"", "abc\"", true},
        {"\"", "", false},
        {"\"\"", "", false},
        {"\"a\"b\"", "a\"b", false},
        {"", "", true},
        {"abc", "abc", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        t_symbol *s = gensym(r.name);
        t_symbol *out = symbol_stripquotes(s);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out->s_name, r.expected);
        // A name without the pair of quotes comes back as the very same record.
        EXPECT_EQ(out == s, r.same);
        EXPECT_EQ(out, gensym(r.expected));
    }
    EXPECT_EQ(symbol_stripquotes(gensym("\"")), ps_);
    EXPECT_EQ(symbol_stripquotes(nullptr), nullptr);
}

TEST_F(SymbolTest, compare_is_an_in_order_test_by_unsigned_bytes)
{
    struct Row {
        const char *a;
        const char *b;
        long expected;
    };
    // 1 means that a may stand before b, so equal names give 1 as well. The bytes "\xc3\xa9" come
    // after "z" because 0xc3 is larger than 0x7a when read as unsigned; read as signed they would
    // be negative and come first.
    const Row rows[] = {
        {"a", "b", 1}, {"b", "a", 0}, {"a", "a", 1}, {"B", "a", 1}, {"a", "ab", 1},
        {"ab", "a", 0}, {"", "a", 1}, {"z", "\xc3\xa9", 1}, {"\xc3\xa9", "z", 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.a) + " / " + r.b);
        EXPECT_EQ(symbol_compare(gensym(r.a), gensym(r.b)), r.expected);
    }
    // A missing item sorts first.
    EXPECT_EQ(symbol_compare(nullptr, gensym("a")), 1);
    EXPECT_EQ(symbol_compare(gensym("a"), nullptr), 0);
}

TEST_F(SymbolTest, symbolarray_sort_orders_by_unsigned_bytes)
{
    struct Row {
        std::vector<const char *> in;
        std::vector<const char *> out;
    };
    const Row rows[] = {
        {{"a", "B", "ab", ""}, {"", "B", "a", "ab"}},
        {{"\xc3\xa9", "z", "Z", "0"}, {"0", "Z", "z", "\xc3\xa9"}},
        {{"same", "x", "same"}, {"same", "same", "x"}},
        {{"one"}, {"one"}},
    };
    for (const Row &r : rows) {
        std::vector<t_symbol *> syms;
        for (const char *n : r.in)
            syms.push_back(gensym(n));
        // The pointers are sorted in place, by the text they point to. The same symbol may occur
        // twice and both entries are kept.
        ASSERT_EQ(symbolarray_sort(static_cast<t_atom_long>(syms.size()), syms.data()), ERR_NONE);
        ASSERT_EQ(syms.size(), r.out.size());
        for (size_t i = 0; i < syms.size(); ++i)
            EXPECT_STREQ(syms[i]->s_name, r.out[i]) << "position " << i;
    }
    // A null array is accepted with a count of 0 and refused with any count that would need
    // reading it, here 3.
    EXPECT_EQ(symbolarray_sort(0, nullptr), ERR_NONE);
    EXPECT_EQ(symbolarray_sort(3, nullptr), ERR_FAILED);
}

TEST_F(SymbolTest, mess_init_again_keeps_the_table)
{
    t_symbol *s = gensym("kept_across_init");
    t_atom_long total = symtab_total();
    // A second call must neither drop the records made so far nor add any, so both the pointer and
    // the total are compared.
    mess_init();
    EXPECT_EQ(gensym("kept_across_init"), s);
    EXPECT_EQ(symtab_total(), total);
}

// The first length characters of a text whose every character differs from
// its neighbours, so that names of successive lengths are each other's
// prefixes and end within every position of a word.
std::string boundary_name(const char *stem, size_t length)
{
    // The part after the stem has 63 characters. A length beyond stem and tail returns the whole
    // text, shorter than asked, so callers wanting more have to pad it themselves.
    std::string text = std::string(stem) + "_abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return text.substr(0, length);
}

// Read a word at a time, a name must give the same record wherever its bytes
// lie in memory and whatever its length around the 8, 16 and 24 byte words.
TEST_F(SymbolTest, names_around_the_word_boundaries_keep_their_own_record)
{
    std::set<t_symbol *> made;
    // With the buffer aligned to 8, the offsets 0 to 7 are the true positions within a word. The
    // largest use is 7 + 40 + 1 = 48 bytes, which fits in 64.
    alignas(8) char buffer[64];
    for (size_t length = 0; length <= 40; ++length) {
        std::string name = boundary_name("wordedge", length);
        SCOPED_TRACE(name);
        t_symbol *s = gensym(name.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::string(s->s_name), name);
        made.insert(s);
        for (size_t offset = 0; offset < 8; ++offset) {
            // Bytes after the terminator must not count.
            std::memset(buffer, 'Z', sizeof buffer);
            std::memcpy(buffer + offset, name.c_str(), length + 1);
            EXPECT_EQ(gensym(buffer + offset), s) << "at offset " << offset;
            EXPECT_EQ(gensym_len(buffer + offset, length), s) << "at offset " << offset;
        }
    }
    // Lengths 0 to 40 make 41 different names, the empty one included, so no two lengths may share
    // a record.
    EXPECT_EQ(made.size(), 41u);

    // One byte changed anywhere gives another name.
    const std::string base = boundary_name("onebyte", 33);
    t_symbol *original = gensym(base.c_str());
    for (size_t i = 0; i < base.size(); ++i) {
        std::string changed = base;
        // '#' does not occur in the base text, so each replacement really changes it. At 33
        // characters the name spans four 8-byte words and one byte more.
        changed[i] = '#';
        SCOPED_TRACE(changed);
        t_symbol *s = gensym(changed.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, original);
        EXPECT_EQ(std::string(s->s_name), changed);
        EXPECT_EQ(gensym_len(changed.c_str(), changed.size()), s);
    }
}

// Names whose chain already holds another name: only the stored text decides.
TEST_F(SymbolTest, names_sharing_a_chain_keep_their_own_record)
{
    struct Shape {
        const char *stem;
        size_t padding;
    };
    const Shape shapes[] = {{"cm", 0}, {"chainmate_", 0}, {"chainmate_", 12}, {"chainmate_", 30}};
    std::vector<std::string> sharing;
    for (const Shape &shape : shapes) {
        size_t found = 0;
        // Tries numbered names until eight fall on a chain that is already in use. The prefetch
        // makes no symbol, so the search leaves the table as it was, and the limit on i ends it if
        // too few turn up.
        for (int i = 0; found < 8 && i < 200000; ++i) {
            std::string name = shape.stem + std::to_string(i) + std::string(shape.padding, 'p');
            if (symbol_prefetch(name.c_str(), name.size(), 1)) {
                sharing.push_back(name);
                ++found;
            }
        }
        ASSERT_EQ(found, 8u) << shape.stem;
    }
    zov_test::console_capture console;
    t_atom_long before = symtab_total();
    std::set<t_symbol *> made;
    for (const std::string &name : sharing) {
        SCOPED_TRACE(name);
        t_symbol *s = gensym(name.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(std::string(s->s_name), name);
        EXPECT_EQ(gensym(name.c_str()), s);
        made.insert(s);
    }
    EXPECT_EQ(made.size(), sharing.size());
    // All 32 names were new even though their chains were not empty, so each must add exactly one
    // record.
    EXPECT_EQ(symtab_total(), before + static_cast<t_atom_long>(sharing.size()));
}

// A name whose terminator is the last byte before an unreadable page is
// read without touching that page, and one running on into the next page
// is read whole.
TEST_F(SymbolTest, names_at_the_end_of_a_page_are_read_within_it)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void *map = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto *first = static_cast<char *>(map);
    // The third page is made unreadable, so reading even one byte past the second page stops the
    // process with a fault.
    ASSERT_EQ(mprotect(first + 2 * page, page, PROT_NONE), 0);
    char *const guard = first + 2 * page;

    struct Row {
        size_t length;
        size_t start_before_guard; // the name's first byte lies this far before the guard
    };
    // In the first group the terminator is the last readable byte: a name of length 5 starts six
    // bytes before the guard. In the last group, with 4096-byte pages and in_first 5, a name of
    // 4100 characters starts 4101 bytes before it.
    std::vector<Row> rows;
    for (size_t length = 0; length <= 40; ++length)
        rows.push_back({length, length + 1});
    // Starting in the last bytes of the first page, ending in the second.
    for (size_t length = 0; length <= 40; ++length)
        for (size_t in_first : {1, 3, 7, 8, 9, 23})
            rows.push_back({length, page + in_first});
    // Starting in the first page, the terminator the second page's last byte.
    for (size_t in_first : {1, 5, 8, 20})
        rows.push_back({page + in_first - 1, page + in_first});

    for (const Row &r : rows) {
        // boundary_name cannot supply a page-long name, so it gives at most 60 characters and the
        // resize fills the rest with 'q'.
        std::string name = boundary_name("pageend", std::min<size_t>(r.length, 60));
        name.resize(r.length, 'q');
        SCOPED_TRACE("length " + std::to_string(r.length) + ", start " + std::to_string(r.start_before_guard));
        // Wipes the text of the previous row and leaves no other zero byte in the two pages, so a
        // lookup that missed the terminator would run on.
        std::memset(first, 'X', 2 * page);
        char *text = guard - r.start_before_guard;
        std::memcpy(text, name.c_str(), r.length + 1);
        // The record is made from the ordinary string first; the copy at the page edge then has to
        // find it.
        t_symbol *s = gensym(name.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(gensym(text), s);
        EXPECT_EQ(gensym_len(text, r.length), s);
        EXPECT_EQ(std::string(s->s_name), name);
    }
    munmap(map, 3 * page);
}

TEST_F(SymbolTest, every_predefined_name_gives_its_static_record)
{
    for (size_t i = 0; i < s_predefined_symbol_count; ++i) {
        std::string name = s_predefined_symbols[i].s_name;
        SCOPED_TRACE(name);
        // Compared by address: a predefined name must give its entry in the static array and not a
        // new record with the same text.
        EXPECT_EQ(gensym(name.c_str()), &s_predefined_symbols[i]);
        EXPECT_EQ(gensym_len(name.c_str(), name.size()), &s_predefined_symbols[i]);
    }
}

// The context digits make names of other lengths: they must be found again
// by their expanded text, before and after it was made.
TEST_F(SymbolTest, context_digit_names_of_every_length_are_found_by_their_text)
{
    ContextGuard guard;
    for (t_atom_long context : {7, 123}) {
        // Three digits and the terminator, which is enough because both contexts are below 1000.
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(context));
        for (size_t length = 0; length <= 30; ++length) {
            std::string rest = boundary_name(context == 7 ? "dig" : "Dig", length);
            SCOPED_TRACE(std::string(digits) + rest);
            // Every other name exists before the prefixed lookup.
            t_symbol *plain_first = length % 2 ? gensym((digits + rest).c_str()) : nullptr;
            utils_setcontext(nullptr, context);
            utils_usecontext(1);
            std::string dashed = "---" + rest;
            t_symbol *s = gensym(dashed.c_str());
            // The switch is still on here, so the length-taking lookup has to expand the dashes
            // too and reach the same record.
            EXPECT_EQ(gensym_len(dashed.c_str(), dashed.size()), s);
            utils_usecontext(0);
            ASSERT_NE(s, nullptr);
            // A rest that began with a dash would make four in a row, which blocks the
            // substitution, so the expanded text is expected only without one.
            if (rest.empty() || rest[0] != '-') {
                EXPECT_EQ(std::string(s->s_name), digits + rest);
                EXPECT_EQ(gensym((digits + rest).c_str()), s);
            }
            // For odd lengths the name with its digits written out already existed, so the dashed
            // form has to find that record and not make a second.
            if (plain_first) {
                EXPECT_EQ(s, plain_first);
            }
        }
    }
}

// Many threads asking at once for the same new names, short and long, all
// get one record for each.
TEST_F(SymbolTest, concurrent_lookups_of_the_same_new_names_give_one_record)
{
    constexpr int k_threads = 8;
    std::vector<std::string> names;
    for (size_t length : {1, 7, 8, 15, 16, 23, 24, 31, 40, 100})
        for (int i = 0; i < 100; ++i) {
            std::string name = "@" + std::to_string(length) + "." + std::to_string(i);
            // The max keeps a name from being shortened. Cut to length 1, "@1.0" and "@1.1" would
            // both become "@" and no longer be different names.
            name.resize(std::max(length, name.size()), 's');
            names.push_back(name);
        }
    zov_test::console_capture console;
    t_atom_long before = symtab_total();
    std::vector<std::vector<t_symbol *>> seen(k_threads, std::vector<t_symbol *>(names.size()));
    std::latch start(k_threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        threads.emplace_back([&, t] {
            // All threads walk the list in the same order from a common start, so they tend to ask
            // for the same new name at once, half through gensym and half through gensym_len.
            start.arrive_and_wait();
            for (size_t i = 0; i < names.size(); ++i)
                seen[t][i] = t % 2 ? gensym_len(names[i].c_str(), names[i].size()) : gensym(names[i].c_str());
        });
    }
    for (auto &th : threads)
        th.join();
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(seen[0][i], nullptr);
        EXPECT_EQ(std::string(seen[0][i]->s_name), names[i]);
        for (int t = 1; t < k_threads; ++t)
            ASSERT_EQ(seen[t][i], seen[0][i]) << names[i] << " thread " << t;
    }
    // The total grows by one for each of the 1000 names, so a thread that lost the race must not
    // leave a second record behind.
    EXPECT_EQ(symtab_total(), before + static_cast<t_atom_long>(names.size()));
}

}
