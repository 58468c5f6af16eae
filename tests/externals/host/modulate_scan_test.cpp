// The modulation object's signal scan against the rule written sample by
// sample (limit, send a changed value once the hold has run out, hold),
// over signals with steps, repeats, out-of-range values and NaN, for
// several holds and vector lengths.
#include "externals/host/modulate_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using sent = std::vector<std::pair<long, float>>;

sent reference(const std::vector<double> &in, long hold)
{
    sent out;
    float c = 2147483648.0f;
    long left = 0;
    for (long j = 0; j < static_cast<long>(in.size()); ++j) {
        const double x = in[static_cast<size_t>(j)];
        const float v = x > -1 ? static_cast<float>(std::min(x, 1.0)) : -1.0f;
        if (v != c && left <= 0) {
            out.emplace_back(j, v);
            left = hold;
            c = v;
        }
        if (left > 0)
            --left;
    }
    return out;
}

sent scanned(const std::vector<double> &in, long hold, long vector)
{
    sent out;
    float c = 2147483648.0f;
    long left = 0;
    for (long start = 0; start < static_cast<long>(in.size()); start += vector) {
        const long n = std::min(vector, static_cast<long>(in.size()) - start);
        modulate_scan(in.data() + start, n, c, left, hold, [&](long j, float v) { out.emplace_back(start + j, v); });
    }
    return out;
}

TEST(modulate_scan, sends_what_the_per_sample_rule_sends)
{
    std::vector<double> in;
    for (int i = 0; i < 500; ++i) {
        const double steps[] = {0.25, 0.25, 0.5, 3.0, 1.0, -7.0, -1.0, NAN, 0.1 * (i % 7), 0.25};
        in.push_back(steps[(i / 3) % 10]);
    }
    for (long hold : {0L, 1L, 2L, 5L, 48L})
        for (long vector : {1L, 7L, 64L, 500L})
            EXPECT_EQ(scanned(in, hold, vector), reference(in, hold)) << hold << " " << vector;
}

} // namespace
