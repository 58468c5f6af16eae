/*
 * Checks an onset detector that takes one magnitude spectrum per frame, from its band edges to its
 * decision. Edges spaced 24 to the octave delimit overlapping triangular bands, and the rises of
 * the bands' log energies are summed into one detection value per frame. That value is set against
 * a moving maximum and a moving mean plus delta, with a minimum distance between onsets. Each
 * detector carries its history from frame to frame, so the order and number of frames fed decide
 * the results.
 */
#include "externals/dsp/spectral/onset_detector.h"

#include "externals/dsp/spectral/overlap_add.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using kelmara::blocks::OnsetDetector;
using kelmara::blocks::StftTraits;
using kelmara::blocks::detail::calculateFilterBoundaries;
using kelmara::blocks::detail::Channel;
using kelmara::blocks::detail::createTriangularFilter;
using kelmara::dsp::StereoPair;

namespace {

using Traits512 = StftTraits<StereoPair<float>, 512, 4, 0>;
using Traits1024 = StftTraits<StereoPair<float>, 1024, 4, 0>;
using Detector = OnsetDetector<Traits512>;
using Spectrum = std::array<float, 257>;

// The edges as written: ratio and bin width in single precision, h grown by
// the ratio until it passes the top, rounded half away from zero, repeats
// dropped, held at N/2 + 1.
std::vector<std::size_t> referenceBoundaries(float rate, std::size_t n)
{
    const float ratio = float(std::pow(2.0, 1.0 / 24));
    const float width = rate / float(n);
    const float top = std::fmin(float(n) * 0.5f + 1, 15000.0f / width);
    std::vector<std::size_t> edges;
    // h is tested before it grows, so the first value past the top still gives an edge. At 48000
    // and 512 a bin is 93.75 Hz wide and the top is bin 160, yet the last edge is 164.
    for (float h = 27.5f / width; !(h > top);) {
        h = h * ratio;
        const float rounded = h < 0 ? -std::floor(-h + 0.5f) : std::floor(h + 0.5f);
        std::size_t e = std::size_t(rounded);
        if (e > n / 2 + 1)
            e = n / 2 + 1;
        // At low bins many steps round to the same number: h starts near 0.29 and stays at edge 0
        // until it reaches 0.5. Dropping repeats keeps the edges strictly rising, so no band has a
        // side of width 0.
        if (edges.empty() || edges.back() != e)
            edges.push_back(e);
    }
    return edges;
}

Spectrum flat(float magnitude)
{
    Spectrum s;
    s.fill(magnitude);
    return s;
}

void feed(Detector &d, const Spectrum &s) { d.nextFrame(std::span<const float, 257>(s)); }

} // namespace

TEST(FilterBoundaries, follow_the_single_precision_series)
{
    struct Case {
        float rate;
        std::size_t n;
        std::size_t count; // 0: not stated, only the series is compared
        std::size_t last;
    } cases[] = {
        {48000, 512, 89, 164}, {44100, 512, 92, 178}, {96000, 512, 0, 0}, {48000, 1024, 0, 0},
        {48000, 16384, 0, 0},  {22050, 512, 0, 0},    {8000, 512, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.n);
        const auto edges = calculateFilterBoundaries(c.rate, c.n, 24, 15000);
        EXPECT_EQ(edges, referenceBoundaries(c.rate, c.n));
        if (c.count) {
            EXPECT_EQ(edges.size(), c.count);
            EXPECT_EQ(edges.front(), 0u);
            EXPECT_EQ(edges.back(), c.last);
        }
        for (std::size_t i = 1; i < edges.size(); ++i)
            ASSERT_LT(edges[i - 1], edges[i]);
        // Below about 30.7 kHz the series passes the spectrum: held at N/2 + 1.
        EXPECT_LE(edges.back(), c.n / 2 + 1);
    }
}

// These inputs go to calculateFilterBoundaries alone. With a NaN rate h is never greater than the
// top, and the loop in referenceBoundaries would not end. A negative count of bands gives a ratio
// below 1, which never climbs to the top.
TEST(FilterBoundaries, are_empty_when_no_rising_series_exists)
{
    EXPECT_TRUE(calculateFilterBoundaries(48000, 512, 24, 10).empty());  // top below 27.5 Hz
    EXPECT_TRUE(calculateFilterBoundaries(0, 512, 24, 15000).empty());
    EXPECT_TRUE(calculateFilterBoundaries(std::nanf(""), 512, 24, 15000).empty());
    EXPECT_TRUE(calculateFilterBoundaries(48000, 512, 0, 15000).empty());
    EXPECT_TRUE(calculateFilterBoundaries(48000, 512, -24, 15000).empty());
}

TEST(TriangularFilter, rises_to_one_at_the_centre_and_falls_to_the_stop)
{
    Channel<float> band;
    // Start 3 and stop 9 have weight 0 and are left out, so the band covers bins 4 to 8. The rise
    // is 2 bins wide and gives 0.5 at bin 4; the fall is 4 wide and drops by 0.25 per bin.
    createTriangularFilter(3, 5, 9, band);
    EXPECT_EQ(band.firstBin, 4u);
    EXPECT_EQ(band.lastBin, 8u);
    EXPECT_EQ(band.weights, (std::vector<float>{0.5f, 1.f, 0.75f, 0.5f, 0.25f}));
}

TEST(OnsetDetector, converts_its_times_to_frames_of_the_hop)
{
    // The hop is 512 / 4 = 128 samples, or 375 frames a second at 48000. The counts agree with
    // 0.03 s and 0.1 s cut to whole frames: 11.25 gives 11 and 37.5 gives 37. At 4000 the history
    // would be 3 frames but is held at 5.
    struct Case {
        float rate;
        std::size_t distance, history;
    } cases[] = {{48000, 11, 37}, {44100, 10, 34}, {96000, 22, 75}, {4000, 0, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rate);
        const auto d = std::make_unique<Detector>(c.rate);
        EXPECT_EQ(d->minimumOnsetDistance, c.distance);
        EXPECT_EQ(d->detectionHistory.capacity, c.history);
        EXPECT_EQ(d->detectionHistory.size(), c.history);
        // Starting at 100, above the distances in this table, lets a first onset fire without a
        // wait.
        EXPECT_EQ(d->framesSinceOnset, 100u);
        EXPECT_EQ(d->delta, 1.f);
    }
    const auto larger = std::make_unique<OnsetDetector<Traits1024>>(48000.f);
    EXPECT_EQ(larger->minimumOnsetDistance, 5u);
    EXPECT_EQ(larger->detectionHistory.capacity, 18u);
}

TEST(OnsetDetector, sets_delta_along_the_sensitivity_curve)
{
    Detector d(48000);
    const auto expected = [](double s) {
        // a runs from 0 at s = 0 to 1 at s = 1, steeply at first, and takes delta from 60 down to
        // 0.001. At s = 0.5, a is about 0.818 and delta about 10.95.
        const double a = (std::exp(-3 * s) - 1) / (std::exp(-3.0) - 1);
        return (1 - a) * 60 + a * 0.001;
    };
    for (const float s : {0.f, 0.25f, 0.5f, 0.9f, 1.f}) {
        d.setSensitivity(s);
        EXPECT_NEAR(d.delta, expected(s), 2e-3) << s;
    }
    d.setSensitivity(0);
    EXPECT_EQ(d.delta, 60.f);
}

TEST(OnsetDetector, never_fires_on_silence)
{
    Detector d(48000);
    for (int f = 0; f < 100; ++f) {
        feed(d, flat(0));
        ASSERT_FALSE(d.onset) << f;
        ASSERT_EQ(d.newestDetection(), 0.f);
    }
    EXPECT_EQ(d.framesSinceOnset, 200u);
}

TEST(OnsetDetector, sums_the_positive_band_changes_into_the_history)
{
    Detector d(48000);
    feed(d, flat(0));
    // Bands from the edges, energies in double: after silence the previous
    // maxima are all log10(1) = 0.
    const auto edges = referenceBoundaries(48000, 512);
    double expected = 0;
    for (std::size_t i = 0; i + 2 < edges.size(); ++i) {
        // The energy starts at 1 so that silence has logarithm 0. A band with edges 3, 5 and 9 has
        // weights adding up to 3, so magnitude 2 gives 1 + 6 = 7 and adds about 0.845.
        double e = 1;
        for (std::size_t j = edges[i] + 1; j < edges[i + 2]; ++j) {
            const double w = j < edges[i + 1] ? edges[i + 1] - edges[i] : edges[i + 2] - edges[i + 1];
            e += (1 - std::fabs(double(j) - double(edges[i + 1])) / w) * 2.0;
        }
        expected += std::log10(e);
    }
    feed(d, flat(2));
    EXPECT_NEAR(d.newestDetection(), expected, 1e-4 * expected);
    // The mean already includes the newest value, the only one of the 37 that is not 0. The
    // maximum leaves it out and stays 0; otherwise no value could ever exceed it.
    EXPECT_NEAR(d.movingMean, expected / 37, 1e-4 * expected);
    EXPECT_EQ(d.movingMaximum, 0.f);
    EXPECT_TRUE(d.onset);
}

TEST(OnsetDetector, keeps_the_minimum_distance_between_onsets)
{
    Detector d(48000);
    struct Frame {
        float magnitude;
        bool onset;
    };
    // At 48000 the minimum distance is 11 frames, which blocks frame 24 and allows frame 40. Falls
    // back to 0 add nothing, as only rises are summed. Frames 20 and 24 are still in the 37-frame
    // history at frame 40, so the jump to 1000 has to beat both.
    std::vector<Frame> frames(20, {0, false});
    frames.push_back({1, true});         // frame 20: from silence
    frames.insert(frames.end(), 3, {0, false});
    frames.push_back({10, false});       // frame 24: above the maximum, but 4 frames after
    frames.insert(frames.end(), 15, {0, false});
    frames.push_back({1000, true});      // frame 40: 16 frames after
    frames.push_back({1000, false});     // a steady level is no change
    for (std::size_t f = 0; f < frames.size(); ++f) {
        feed(d, flat(frames[f].magnitude));
        ASSERT_EQ(d.onset, frames[f].onset) << f;
    }
    EXPECT_EQ(d.framesSinceOnset, 1u);
}

TEST(OnsetDetector, needs_the_mean_plus_delta_as_well_as_the_maximum)
{
    Detector d(48000);
    d.setSensitivity(0); // delta 60: no single step of this spectrum reaches it
    feed(d, flat(0));
    feed(d, flat(1));
    // The maximum is passed, so only the mean plus delta can hold the onset back.
    EXPECT_GT(d.newestDetection(), d.movingMaximum);
    EXPECT_LT(d.newestDetection(), 60.f);
    EXPECT_FALSE(d.onset);
    // The counter begins at 100 and grows by one for each frame without an onset.
    EXPECT_EQ(d.framesSinceOnset, 102u);
}
