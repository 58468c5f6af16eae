/*
 * Runs osc_match_pattern over pairs of pattern and address and checks its number and the two
 * positions it reports. In the table 3 is a full match, 2 means the pattern ended first, 1 that
 * the address ended first and 0 no match; 4 and up are errors.
 */
#include "zov/osc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct match_case {
    const char *pattern;
    std::string address;
    long expected;
};

TEST(OscMatch, results_for_patterns_and_addresses)
{
    // After the slash level100 has 100 characters and level101 has 101: a star copes with the
    // first and runs into the limit, result 11, on the second.
    const std::string level100 = "/" + std::string(99, 'a') + "x";
    const std::string level101 = "/" + std::string(100, 'a') + "x";
    // Against /ab the pattern /{ab,a}b must give up ab, which leaves nothing for the last b, and
    // try a instead. A # repeats the item before it one or more times, so /a# takes /a and /aaa
    // but not /b.
    const match_case cases[] = {
        {"/foo", "/foo", 3},
        {"/foo", "/foo/bar", 2},
        {"/foo/bar", "/foo", 1},
        {"/foo", "/fo", 0},
        {"/Foo", "/foo", 0},
        {"/f*", "/foo", 3},
        {"/f*", "/f", 3},
        {"/f**o", "/foo", 3},
        {"/*", "/foo/bar", 2},
        {"/*/bar", "/foo/bar", 3},
        {"/a*b*c", "/abc", 3},
        {"/a*b*c", "/aXbYc", 3},
        {"/a*b*c", "/acb", 0},
        {"/*x", level100, 3},
        {"/*x", level101, 11},
        {"/?oo", "/foo", 3},
        {"/?", "/", 0},
        {"/[c-a]oo", "/boo", 3},
        {"/[a-c]oo", "/doo", 0},
        {"/[!0-9]x", "/5x", 0},
        {"/[!0-9]x", "/ax", 3},
        {"/[ab-]", "/-", 3},
        {"/[ab-]", "/b", 3},
        {"/[]]", "/]", 3},
        {"/[ab", "/a", 4},
        {"/[ab/]", "/a", 4},
        {"/a]", "/a]", 5},
        {"/{ab,a}b", "/ab", 3},
        {"/{ab,a}b", "/abb", 3},
        {"/{foo,}x", "/x", 3},
        {"/{foo,}x", "/foox", 3},
        {"/{foo,bar}", "/baz", 0},
        {"/{a", "/a", 6},
        {"/a}", "/a}", 7},
        {"//bar", "/foo/bar", 3},
        {"//bar", "/bar", 0},
        {"//bar", "/a/b/bar", 3},
        {"/a//c", "/a/b/c", 3},
        {"/a//c", "/a/c", 0},
        {"/foo/bar", "/*/bar", 3},
        {"/foo/bar", "/*", 1},
        {"#a", "/a", 0},
        {"#", "", 0},
        {"/#a", "/x", 12},
        {"/a#", "/a", 3},
        {"/a#", "/aa", 3},
        {"/a#", "/aaa", 3},
        {"/a#", "/ab", 0},
        {"/a#", "/b", 0},
        {"/[ab]#c", "/abbac", 3},
        {"/a*#", "/abc", 3},
        {"/a##", "/aa", 3},
        {"/{x,y}#", "/xyx", 3},
        {"", "", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " against " + c.address);
        int pp = -1;
        int ap = -1;
        EXPECT_EQ(osc_match_pattern(c.pattern, c.address.c_str(), &pp, &ap), c.expected);
    }
}

TEST(OscMatch, positions_of_the_last_examined_state)
{
    int pp = -1;
    int ap = -1;
    ASSERT_EQ(osc_match_pattern("/foo", "/foo", &pp, &ap), 3);
    EXPECT_EQ(pp, 4);
    EXPECT_EQ(ap, 4);
    ASSERT_EQ(osc_match_pattern("/foo/bar", "/foo", &pp, &ap), 1);
    // The 4 is the second slash in the pattern and the end of the address.
    EXPECT_EQ(pp, 4);
    EXPECT_EQ(ap, 4);
    ASSERT_EQ(osc_match_pattern("/foo", "/foo/bar", &pp, &ap), 2);
    EXPECT_EQ(pp, 4);
    EXPECT_EQ(ap, 4);
}

TEST(OscMatch, a_pattern_beginning_with_hash_leaves_the_positions_alone)
{
    // Odd starting values, so that a write of 0 or -1 would show.
    int pp = 7;
    int ap = 9;
    EXPECT_EQ(osc_match_pattern("#foo", "/foo", &pp, &ap), 0);
    EXPECT_EQ(pp, 7);
    EXPECT_EQ(ap, 9);
}

TEST(OscMatch, error_results_are_no_match_although_their_low_bits_are_set)
{
    // Callers must compare with OSC_MATCH_FULL, not test bits.
    EXPECT_EQ(osc_match_pattern("/a}", "/a}", nullptr, nullptr), OSC_MATCH_ERR_CLOSE_BRACE);
    EXPECT_EQ(osc_match_pattern("/*x", ("/" + std::string(200, 'a')).c_str(), nullptr, nullptr),
              OSC_MATCH_ERR_STACK);
}

} // namespace
