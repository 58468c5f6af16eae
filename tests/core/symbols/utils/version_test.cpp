/*
 * Holds the semver functions and the versioncmp family to tables of texts with their expected
 * answers. Parsing fills a t_semver that owns its prerelease and metadata strings, so tests that
 * need a record mostly go through a small wrapper that frees them at the end of its scope. The
 * semver comparison tests parse both sides and insist on success before comparing, while
 * versioncmp and versioncanparse take raw text. A null string and an empty one are different
 * answers: null means the part was absent, empty that its sign stood there with nothing after it.
 */
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Quotes a real string and leaves null bare, so that null and an empty string compare as different
// values. It also makes EXPECT_EQ compare contents, where the raw pointers would compare
// addresses.
std::string or_null(const char *s)
{
    return s ? std::string("\"") + s + "\"" : "null";
}

// A parsed record that frees its strings.
struct parsed {
    // The destructor calls semver_free whatever the result was, so a failed parse must leave v in
    // a state that can be freed. Copying an instance would hand the same strings to two
    // destructors.
    explicit parsed(const char *text) { result = semver_parse(text, &v); }
    ~parsed() { semver_free(&v); }
    long result;
    t_semver v;
};

TEST(semver_parse, splits_numbers_prerelease_and_metadata)
{
    struct row {
        const char *text;
        long result;
        int major, minor, patch;
        const char *prerelease, *metadata;
    };
    // Missing and empty number parts read as 0: "8.1" gives 8, 1, 0 and "1..3" gives 1, 0, 3. A
    // fourth part must be numeric but is not stored. Later hyphens belong to the text they stand
    // in, so "1.0.0-rc-1" has the prerelease "rc-1". Refused texts expect zeros and null strings
    // besides -1, so a failure leaves no half-filled record.
    const row rows[] = {
        {"1.2.3-beta.1+build.7", 0, 1, 2, 3, "beta.1", "build.7"},
        {"1.2.3", 0, 1, 2, 3, nullptr, nullptr},
        {"1.2.3.4", 0, 1, 2, 3, nullptr, nullptr},
        {"8.1", 0, 8, 1, 0, nullptr, nullptr},
        {"7", 0, 7, 0, 0, nullptr, nullptr},
        {"", 0, 0, 0, 0, nullptr, nullptr},
        {"1..3", 0, 1, 0, 3, nullptr, nullptr},
        {"010.002.0003", 0, 10, 2, 3, nullptr, nullptr},
        {"1.0.0+meta-data", 0, 1, 0, 0, nullptr, "meta-data"},
        {"1.0.0-rc-1", 0, 1, 0, 0, "rc-1", nullptr},
        {"1.0.0-", 0, 1, 0, 0, "", nullptr},
        {"1.0.0+", 0, 1, 0, 0, nullptr, ""},
        {"2147483647.0.0", 0, 2147483647, 0, 0, nullptr, nullptr},
        {"1.x", -1, 0, 0, 0, nullptr, nullptr},
        {"1.2.3.4.5", -1, 0, 0, 0, nullptr, nullptr},
        {"1.2.3.x", -1, 0, 0, 0, nullptr, nullptr},
        {"1.2a.3", -1, 0, 0, 0, nullptr, nullptr},
        {"2147483648.0.0", -1, 0, 0, 0, nullptr, nullptr},
        {"1.2 .3", -1, 0, 0, 0, nullptr, nullptr},
        {"1.2.3_beta", -1, 0, 0, 0, nullptr, nullptr},
        {"x-1.0.0", -1, 0, 0, 0, nullptr, nullptr},
        {nullptr, -1, 0, 0, 0, nullptr, nullptr},
    };
    for (const row &r : rows) {
        // The text may be null, from which a std::string cannot be built directly.
        SCOPED_TRACE(or_null(r.text));
        parsed p(r.text);
        EXPECT_EQ(p.result, r.result);
        EXPECT_EQ(p.v.major, r.major);
        EXPECT_EQ(p.v.minor, r.minor);
        EXPECT_EQ(p.v.patch, r.patch);
        EXPECT_EQ(or_null(p.v.prerelease), or_null(r.prerelease));
        EXPECT_EQ(or_null(p.v.metadata), or_null(r.metadata));
    }
}

TEST(semver_parse, part_length_and_text_length_limits)
{
    // 49 zeros and a 1 make a part of 50 characters with the value 1, which separates the limit on
    // length from the limit on value. One more zero in front leaves the value at 1, yet the part
    // is refused.
    std::string part50(49, '0');
    part50 += '1';
    parsed ok((part50 + ".2").c_str());
    EXPECT_EQ(ok.result, 0);
    EXPECT_EQ(ok.v.major, 1);
    parsed too_long(("0" + part50 + ".2").c_str());
    EXPECT_EQ(too_long.result, -1);

    // The 6 characters before the fill and 249 letters reach the longest text accepted; one more
    // letter makes 256 and is refused.
    std::string text = "1.2.3-" + std::string(249, 'a'); // 255 characters
    EXPECT_EQ(semver_is_valid(text.c_str()), 1);
    EXPECT_EQ(semver_is_valid((text + "a").c_str()), 0);
    EXPECT_EQ(semver_is_valid("1.0.0-Beta+Z9"), 1);
    EXPECT_EQ(semver_is_valid("1.0.0 "), 0);
    EXPECT_EQ(semver_is_valid("1.0.0\xc3\xa9"), 0);
    EXPECT_EQ(semver_is_valid(nullptr), 0);
}

TEST(semver_parse_version, reads_the_numeric_part_alone)
{
    // Starting from nines shows that a part missing from the text is written as 0, not left as it
    // was.
    t_semver v{9, 9, 9, nullptr, nullptr};
    EXPECT_EQ(semver_parse_version("4.5", &v), 0);
    EXPECT_EQ(v.major, 4);
    EXPECT_EQ(v.minor, 5);
    EXPECT_EQ(v.patch, 0);
    EXPECT_EQ(semver_parse_version("4.5-beta", &v), -1);
    EXPECT_EQ(semver_parse_version(nullptr, &v), -1);
    EXPECT_EQ(semver_parse_version("1", nullptr), -1);
}

// The precedence list of Semantic Versioning 2.0.0, and numbers beside it.
TEST(semver_compare, orders_by_semantic_version_precedence)
{
    const char *ascending[] = {
        "0.9.99",        "1.0.0-alpha",      "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
        "1.0.0-beta.2",  "1.0.0-beta.11",    "1.0.0-rc.1",    "1.0.0",            "1.0.1",
        "1.2.0",         "1.10.0",           "2.0.0",         "10.0.0",
    };
    const size_t n = sizeof ascending / sizeof *ascending;
    // All 14 by 14 pairs are tried, so each order is checked from both sides and each version also
    // against itself.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " vs " + ascending[j]);
            parsed a(ascending[i]), b(ascending[j]);
            // A refused text leaves zeros in the record, which would still compare, so a
            // comparison means something only after both parses succeed.
            ASSERT_EQ(a.result, 0);
            ASSERT_EQ(b.result, 0);
            // The position in the list serves as the rank. For i = 5 and j = 6, "1.0.0-beta.2"
            // against "1.0.0-beta.11", the answer is -1 because 2 is less than 11, although as
            // text "2" sorts after "11".
            long expected = i < j ? -1 : i > j ? 1 : 0;
            EXPECT_EQ(semver_compare(a.v, b.v), expected);
            EXPECT_EQ(semver_gte(a.v, b.v), i >= j ? 1 : 0);
        }
    }
}

TEST(semver_compare, prerelease_identifier_rules)
{
    struct row {
        const char *a, *b;
        long expected;
    };
    // The identifiers of 20 and 21 digits are too large for a 64-bit integer, so ordering them by
    // value must not depend on converting them to one.
    const row rows[] = {
        {"1.0.0+build.1", "1.0.0+build.2", 0},               // metadata never counts
        {"1.0.0-1.2", "1.0.0-1.2+x", 0},
        {"1.0.0-2", "1.0.0-10", -1},                         // numeric by value
        {"1.0.0-007", "1.0.0-7", 0},
        {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000", -1},
        {"1.0.0-9", "1.0.0-a", -1},                          // numeric below non-numeric
        {"1.0.0-1a", "1.0.0-1", 1},                          // "1a" is not numeric
        {"1.0.0-Beta", "1.0.0-beta", -1},                    // bytes, upper case first
        {"1.0.0-alpha", "1.0.0-alphabet", -1},               // common part equal, shorter less
        {"1.0.0-a.b.c", "1.0.0-a.b", 1},                     // more identifiers greater
        {"1.0.0-", "1.0.0", -1},                             // an empty prerelease is still one
        {"1.0.0.7", "1.0.0.9", 0},                           // a fourth part is ignored
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.a) + " vs " + r.b);
        parsed a(r.a), b(r.b);
        ASSERT_EQ(a.result, 0);
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(semver_compare(a.v, b.v), r.expected);
        // Swapping the sides must flip the sign, and a tie stays 0.
        EXPECT_EQ(semver_compare(b.v, a.v), -r.expected);
        // Major, minor and patch are equal in each row, so the prerelease alone decides and both
        // functions must agree.
        EXPECT_EQ(semver_compare_prerelease(a.v, b.v), r.expected);
    }
}

TEST(semver_free, frees_and_clears_both_strings)
{
    t_semver v;
    ASSERT_EQ(semver_parse("1.0.0-a+b", &v), 0);
    semver_free(&v);
    EXPECT_EQ(v.prerelease, nullptr);
    EXPECT_EQ(v.metadata, nullptr);
    // The first call cleared the pointers, which lets a second call on the same record pass
    // without freeing anything twice.
    semver_free(&v);
    semver_free(nullptr);
}

TEST(versioncmp, answers_which_is_newer)
{
    struct row {
        const char *a, *b;
        long flags;
        long expected;
    };
    // The sign runs opposite to semver_compare: 1 says that the second text is the newer one.
    // Equal versions and texts that cannot be parsed give 0. An answer of -1 does not prove the
    // first is newer, since "beta.2" and "alpha.1" give -1 in either order.
    const row rows[] = {
        {"8.0.0", "8.1.0", 0, 1},
        {"8.1.0", "8.0.0", 0, -1},
        {"8.1.0", "8.1.0", 0, 0},
        {"8.1", "8.1.0", 0, 0},
        {"8.1.0+abc", "8.1.0+def", 0, 0},
        {"9.0.0-beta.1", "9.0.0-beta.2", 0, 1},
        {"9.0.0-beta.2", "9.0.0-beta.1", 0, -1},
        {"9.0.0-beta.2", "9.0.0-alpha.1", 0, -1},           // different kinds do not compare
        {"9.0.0-alpha.1", "9.0.0-beta.2", 0, -1},
        {"9.0.0-beta", "9.0.0-beta.3", 0, 1},                // "beta" leads "beta.3"
        {"9.0.0-beta.3", "9.1.0-betafix", 0, 1},             // "beta" leads "betafix"
        {"9.0.0-beta.1", "9.0.0", 0, 1},
        {"9.0.0", "9.1.0-beta.1", 0, 1},
        {"9.0.0", "9.1.0-beta.1", 1, -1},                    // flag: a release never yields to a prerelease
        {"9.0.0-beta.1", "9.1.0-beta.1", 1, 1},
        {"9.1.0", "9.0.0", 1, -1},
        {"8.0 .0", "8.1.0", 0, 0},                           // a space: not parsable
        {"8.0.0", "eight", 0, 0},
        {nullptr, "8.1.0", 0, 0},
        {"8.0.0", nullptr, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(or_null(r.a) + " vs " + or_null(r.b) + " flags " + std::to_string(r.flags));
        EXPECT_EQ(versioncmp_flags(r.a, r.b, r.flags), r.expected);
        // versioncmp takes no flags, so it is compared on the rows with flags 0 alone.
        if (r.flags == 0) {
            EXPECT_EQ(versioncmp(r.a, r.b), r.expected);
        }
    }
}

TEST(versioncanparse, answers_whether_the_text_is_a_version)
{
    EXPECT_EQ(versioncanparse("9.0.1-rc.2+4f2a"), 1);
    EXPECT_EQ(versioncanparse("1.x"), 0);
    EXPECT_EQ(versioncanparse("1.0 beta"), 0);
    EXPECT_EQ(versioncanparse(nullptr), 0);
}

} // namespace
