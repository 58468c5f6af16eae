/*
 * Checks the tolerant comparison of doubles directly, through a table of edge cases, and then
 * through the self-test that ships with it. The table states the contract: a bound relative to the
 * larger magnitude, an absolute one near zero, and exact equality at tolerance 0. The self-test
 * reports through the console, so its posted rows are captured and taken apart into values,
 * headings, cases and a final count.
 */
#include "zov/utils.h"

#include "support/console_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <string>
#include <vector>

using zov_test::console_capture;
using zov_test::console_row;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The smallest positive subnormal, printed as 4.94066e-324 in the self-test's rows.
constexpr double kDenormMin = std::numeric_limits<double>::denorm_min();

TEST(fuzzy_floatcmp, compares_relatively_away_from_zero_and_absolutely_near_it)
{
    struct row {
        const char *what;
        double a, b, e;
        long expected;
    };
    // For 10 and 15 with e = 0.4 the difference 5 is below 0.4 * 15 = 6, so they are equal;
    // measured against 10 the bound would be 4 and they would not be. For 4 and 8 with 0.5 the
    // difference 4 meets the bound 4 exactly, which is not enough. Near zero the bound is e times
    // DBL_MIN: 0.01 gives about 2.2e-310, above 4.94e-312, while 1e-6 gives about 2.2e-314, below
    // it.
    const row rows[] = {
        {"within the relative tolerance", 1, 1.000001, 1e-5, 1},
        {"outside it", 1, 1.0001, 1e-5, 0},
        {"relative to the larger magnitude", 10, 15, 0.4, 1},
        {"difference equal to the bound is unequal", 4, 8, 0.5, 0},
        {"just inside the bound", 4, 7.99, 0.5, 1},
        {"large values", 1000000, 1000001, 1e-5, 1},
        {"zero against a tiny normal", 0, 1e-300, 1e-5, 0},
        {"zero against a subnormal within e times the smallest normal", 0, 4.940656e-312, 0.01, 1},
        {"the same subnormal with a smaller tolerance", 0, 4.940656e-312, 1e-6, 0},
        {"two subnormals of opposite sign", kDenormMin, -kDenormMin, 1e-5, 1},
        {"smallest normal and largest subnormal", DBL_MIN, 2.2250738585072009e-308, 1e-5, 1},
        {"opposite signs", 1.000000001, -1, 1e-5, 0},
        {"tolerance 0 is exact", 1, 1.0000000000000002, 0, 0},
        {"tolerance 0 with itself", 3.25, 3.25, 0, 1},
        {"minus zero and zero", -0.0, 0.0, 0, 1},
        {"infinity with itself", kInf, kInf, 1e-5, 1},
        {"infinity and minus infinity", kInf, -kInf, 1e-5, 0},
        {"infinity and the largest double", kInf, DBL_MAX, 1e-5, 0},
        {"largest double and its half", DBL_MAX, DBL_MAX / 2, 1e-5, 0},
        {"NaN with itself", kNaN, kNaN, 1e-5, 0},
        {"NaN with itself, tolerance 0", kNaN, kNaN, 0, 0},
        {"NaN and a number with a huge tolerance", kNaN, 1, 1e300, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(fuzzy_floatcmp(r.a, r.b, r.e), r.expected);
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(fuzzy_floatcmp(r.b, r.a, r.e), r.expected);
    }
}

// A strict bound alone would fail here, since a difference of 0 is not below 0, and infinity minus
// itself is NaN. Equal values therefore have to be accepted apart from the bound.
TEST(fuzzy_floatcmp, any_number_equals_itself_with_tolerance_zero)
{
    for (double x : {0.0, -0.0, 1.0, -7.5, 1e-310, DBL_MAX, -DBL_MAX, kInf, -kInf, kDenormMin})
        EXPECT_EQ(fuzzy_floatcmp(x, x, 0), 1) << x;
}

TEST(fuzzy_floatcmp_runtests, posts_every_case_as_passed_and_the_counts)
{
    console_capture cap;
    fuzzy_floatcmp_runtests();
    std::vector<console_row> rows = cap.rows();
    for (const console_row &r : rows) {
        EXPECT_EQ(r.kind, 0) << r.text;
        EXPECT_EQ(r.object, nullptr) << r.text;
    }
    std::vector<std::string> texts = cap.texts();
    // Six opening rows, 14 headings, 85 cases and the final count, 106 in all. The assertion also
    // guards the fixed positions used below.
    ASSERT_EQ(texts.size(), 6u + 14u + 85u + 1u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"\nVALS", "float_min_value: 2.22507e-308", "float_min: 4.94066e-324",
                                        "float_zez: 1.79769e+308", "float_small: 4.94066e-312", "huge_val: inf"}));
    EXPECT_EQ(texts.back(), "\nPASSED: 85, FAILED: 0");

    std::vector<std::string> sections;
    size_t cases = 0;
    // Begins after the six opening rows and stops before the last one, which starts with a newline
    // too and would be taken for a heading.
    for (size_t i = 6; i + 1 < texts.size(); ++i) {
        if (texts[i][0] == '\n')
            sections.push_back(texts[i]);
        else if (texts[i].rfind("PASSED: ", 0) == 0)
            ++cases;
        else
            ADD_FAILURE() << "unexpected row " << texts[i];
    }
    EXPECT_EQ(cases, 85u);
    EXPECT_EQ(sections, (std::vector<std::string>{"\nBIG POS", "\nBIG NEG", "\nMID", "\nMID NEG", "\nSMALL",
                                                  "\nSMALL NEG", "\nSMALL DIFFS", "\nZERO", "\nEXTREME ZEZ",
                                                  "\nINFINITIES", "\nNaN", "\nOPPOSITE", "\nULP", "\nUSER"}));

    auto has = [&texts](const std::string &t) {
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    };
    // Samples from the sections, matched as whole rows. Numbers show six significant digits, so
    // different values can look alike: 1000000 and 1000001 both print as 1e+06.
    for (const char *t : {"PASSED: 1e+06 == 1e+06", "PASSED: 10000 != 10001", "PASSED: 1.0002 != 1.0001",
                          "PASSED: 0 == 4.94066e-312 (e = 0.01)", "PASSED: 0 != 4.94066e-312 (e = 1e-06)",
                          "PASSED: -0 == -0", "PASSED: inf != -inf", "PASSED: nan != nan",
                          "PASSED: 1 != -1", "PASSED: 4.94066e-324 == -4.94066e-324", "PASSED: 1000 != 1000.01"})
        EXPECT_TRUE(has(t)) << t;
}

} // namespace
