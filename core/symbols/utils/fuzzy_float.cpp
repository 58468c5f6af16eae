// Tolerant floating-point comparison and its diagnostic run.
#include "zov/post.h"
#include "zov/utils.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kMinNormal = DBL_MIN; // 2^-1022
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
// Subnormal, so against 0 the outcome turns on the tolerance: the bound e * kMinNormal is about
// 2.2e-310 for e = 0.01, which takes this value in, and about 2.2e-314 for e = 1e-6, which does
// not.
constexpr double kFloatSmall = 4.940656e-312;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Between 1e-6 and 1e-4 the cases hold; 1000 against 1000.01 also needs it
// below 1e-5.
constexpr double kCommonTolerance = 5e-6;

// One row of the run. The operands go to fuzzy_floatcmp in the order given, so symmetry is checked
// only where a second row swaps them.
struct fuzzy_case {
    const char *section; // posted before the first case of a new section
    double a;
    double b;
    bool equal;          // the expected relation
    double e;            // its own tolerance, or negative for the common one
};

// A negative value selects kCommonTolerance. Zero can't play that part, because the last two rows
// pass 0.0 as a real tolerance, meaning exact comparison.
constexpr double kOwn = -1;

// Only the first row of a section carries its heading, so a row added at the head of a section has
// to take the heading over from the old first one.
const fuzzy_case s_cases[] = {
    {"\nBIG POS", 1000000, 1000001, true, kOwn},
    {nullptr, 1000001, 1000000, true, kOwn},
    {nullptr, 10000, 10001, false, kOwn},
    {nullptr, 10001, 10000, false, kOwn},
    {nullptr, 1e20, 1.000001e20, true, kOwn},
    {nullptr, 1e20, 1.0001e20, false, kOwn},

    {"\nBIG NEG", -1000000, -1000001, true, kOwn},
    {nullptr, -1000001, -1000000, true, kOwn},
    {nullptr, -10000, -10001, false, kOwn},
    {nullptr, -10001, -10000, false, kOwn},
    {nullptr, -1e20, -1.000001e20, true, kOwn},
    {nullptr, -1e20, -1.0001e20, false, kOwn},

    {"\nMID", 1.0000001, 1.0000002, true, kOwn},
    {nullptr, 1.0000002, 1.0000001, true, kOwn},
    {nullptr, 1.0002, 1.0001, false, kOwn},
    {nullptr, 1.0001, 1.0002, false, kOwn},
    {nullptr, 1.5, 1.5, true, kOwn},
    {nullptr, 1.5, 1.6, false, kOwn},

    {"\nMID NEG", -1.0000001, -1.0000002, true, kOwn},
    {nullptr, -1.0000002, -1.0000001, true, kOwn},
    {nullptr, -1.0002, -1.0001, false, kOwn},
    {nullptr, -1.0001, -1.0002, false, kOwn},
    {nullptr, -1.5, -1.5, true, kOwn},
    {nullptr, -1.5, -1.6, false, kOwn},

    {"\nSMALL", 1.000001e-9, 1.000002e-9, true, kOwn},
    {nullptr, 1.000002e-9, 1.000001e-9, true, kOwn},
    {nullptr, 1.002e-12, 1.001e-12, false, kOwn},
    {nullptr, 1.001e-12, 1.002e-12, false, kOwn},
    {nullptr, 1e-100, 1.000001e-100, true, kOwn},
    {nullptr, 1e-100, 1.0001e-100, false, kOwn},

    {"\nSMALL NEG", -1.000001e-9, -1.000002e-9, true, kOwn},
    {nullptr, -1.000002e-9, -1.000001e-9, true, kOwn},
    {nullptr, -1.002e-12, -1.001e-12, false, kOwn},
    {nullptr, -1.001e-12, -1.002e-12, false, kOwn},
    {nullptr, -1e-100, -1.000001e-100, true, kOwn},
    {nullptr, -1e-100, -1.0001e-100, false, kOwn},

    {"\nSMALL DIFFS", 0.3, 0.30000000000000004, true, kOwn},
    {nullptr, 100.0, 100.0000001, true, kOwn},
    {nullptr, 1.0, 1.000001, true, kOwn},
    {nullptr, 1.0, 1.00001, false, kOwn},
    {nullptr, -1.0, -1.000001, true, kOwn},
    {nullptr, -1.0, -1.00001, false, kOwn},

    {"\nZERO", 0.0, 0.0, true, kOwn},
    {nullptr, 0.0, -0.0, true, kOwn},
    {nullptr, -0.0, -0.0, true, kOwn},
    {nullptr, 0.0, 1e-300, false, kOwn},
    {nullptr, 1e-300, 0.0, false, kOwn},
    {nullptr, 0.0, kFloatSmall, true, 0.01},
    {nullptr, kFloatSmall, 0.0, true, 0.01},
    {nullptr, 0.0, kFloatSmall, false, 1e-6},
    {nullptr, -kFloatSmall, 0.0, false, 1e-6},

    {"\nEXTREME ZEZ", DBL_MAX, DBL_MAX, true, kOwn},
    {nullptr, DBL_MAX, DBL_MAX / 2, false, kOwn},
    {nullptr, DBL_MAX / 2, DBL_MAX, false, kOwn},
    {nullptr, -DBL_MAX, -DBL_MAX, true, kOwn},
    {nullptr, -DBL_MAX, -DBL_MAX / 2, false, kOwn},
    {nullptr, DBL_MAX, -DBL_MAX, false, kOwn},

    {"\nINFINITIES", kInf, kInf, true, kOwn},
    {nullptr, -kInf, -kInf, true, kOwn},
    {nullptr, kInf, -kInf, false, kOwn},
    {nullptr, -kInf, kInf, false, kOwn},
    {nullptr, kInf, DBL_MAX, false, kOwn},
    {nullptr, DBL_MAX, kInf, false, kOwn},
    {nullptr, -kInf, -DBL_MAX, false, kOwn},
    {nullptr, kInf, 0.0, false, kOwn},

    {"\nNaN", kNaN, kNaN, false, kOwn},
    {nullptr, kNaN, 0.0, false, kOwn},
    {nullptr, 0.0, kNaN, false, kOwn},
    {nullptr, kNaN, 1.0, false, kOwn},
    {nullptr, kNaN, kInf, false, kOwn},
    {nullptr, kInf, kNaN, false, kOwn},

    {"\nOPPOSITE", 1.000000001, -1.0, false, kOwn},
    {nullptr, -1.0, 1.000000001, false, kOwn},
    {nullptr, 1e-300, -1e-300, false, kOwn},

    {"\nULP", 1.0, 1.0000000000000002, true, kOwn},
    {nullptr, 1.0, 0.99999999999999989, true, kOwn},
    {nullptr, kMinSubnormal, -kMinSubnormal, true, kOwn},
    {nullptr, kMinSubnormal, 0.0, true, kOwn},
    {nullptr, 0.0, kMinSubnormal, true, kOwn},
    {nullptr, kMinSubnormal, 1e-9, false, kOwn},
    {nullptr, kMinNormal, 2.2250738585072009e-308, true, kOwn}, // the largest subnormal

    {"\nUSER", 1000.0, 1000.01, false, kOwn},
    {nullptr, 1000.0, 1000.001, true, kOwn},
    {nullptr, 1.0, 1.0, true, 0.0},
    {nullptr, 1.0, 1.0000000000000002, false, 0.0},
};

} // namespace

extern "C" {

// Returns 1 when a and b differ by less than e times the larger magnitude, else 0. With e = 5e-6,
// 1000 and 1000.001 differ by 0.001, under the bound of about 0.005, and are equal; 1000 and
// 1000.01 differ by 0.01 and are not. A NaN operand makes the difference NaN, which is less than
// nothing, so the result is 0 even for NaN against itself.
long fuzzy_floatcmp(double a, double b, double e)
{
    if (e == 0)
        return a == b;
    // Infinities of the same sign must leave here: their difference is NaN and would come out as
    // unequal. 0.0 and -0.0 leave here too.
    if (a == b)
        return 1;
    double d = std::fabs(a - b);
    if (a != 0 && b != 0) {
        double A = std::fabs(a), B = std::fabs(b);
        // For two values this close to zero the product with e can round to 0, and no difference
        // would be below it, so they go to the fixed bound instead. A sum that overflows to
        // infinity stays on this branch: DBL_MAX against -DBL_MAX has an infinite difference,
        // which is not below DBL_MAX * 5e-6.
        if (!(A + B < kMinNormal))
            return d < (A > B ? A : B) * e;
    }
    // Against a zero the difference is the larger magnitude itself, so a relative bound with e up
    // to 1 could not hold. The fixed one is about 1.1e-313 for e = 5e-6: denorm_min equals 0,
    // while 1e-300 does not.
    return d < e * kMinNormal;
}

// Returns nothing, so a failed row shows only in the posted text and the final tally.
void fuzzy_floatcmp_runtests(void)
{
    post("\nVALS");
    post("float_min_value: %g", kMinNormal);
    post("float_min: %g", kMinSubnormal);
    post("float_zez: %g", DBL_MAX);
    post("float_small: %g", kFloatSmall);
    post("huge_val: %g", HUGE_VAL);

    int passed = 0, failed = 0;
    for (const fuzzy_case &c : s_cases) {
        if (c.section)
            post("%s", c.section);
        char own[64] = "";
        double e = kCommonTolerance;
        // Zero counts as a row's own tolerance, hence >= and not >.
        if (c.e >= 0) {
            e = c.e;
            std::snprintf(own, sizeof own, " (e = %g)", e);
        }
        bool equal = fuzzy_floatcmp(c.a, c.b, e) != 0;
        // The sign posted is the expected relation, not the one found: a FAILED line with == means
        // the two compared as different.
        const char *rel = c.equal ? "==" : "!=";
        if (equal == c.equal) {
            ++passed;
            post("PASSED: %g %s %g%s", c.a, rel, c.b, own);
        } else {
            ++failed;
            post("FAILED: %g %s %g%s", c.a, rel, c.b, own);
        }
    }
    post("\nPASSED: %d, FAILED: %d", passed, failed);
}

}
