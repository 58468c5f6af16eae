/*
 * Checks the conversions between scale degrees and note numbers against worked values, a slow
 * reference and a round trip. Degree 0 at root 0 is note 24, every s.size degrees add twelve
 * notes, and negative degrees run on downwards. The one-line helpers wrap plain numbers in the
 * typed arguments, so the tables can hold bare values.
 */
#include "externals/dsp/scales/scales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kelmara::scales;

namespace {

const ScaleDefinition major{{0, 2, 4, 5, 7, 9, 11}, 7};

int note(int degree, int root, const ScaleDefinition &s) { return toNoteNumber(ScaleDegree<int>{degree}, Root{root}, s).value; }
float note(float degree, int root, const ScaleDefinition &s) { return toNoteNumber(ScaleDegree<float>{degree}, Root{root}, s).value; }
int fit(float n, int root, const ScaleDefinition &s) { return fitToScaleDegree(NoteNumber<float>{n}, Root{root}, s).value; }
float map(float n, int root, const ScaleDefinition &s) { return mapToScaleDegree(NoteNumber<float>{n}, Root{root}, s).value; }

// N(g) by repeated octave steps, no division.
int referenceNote(long long g, int root, const ScaleDefinition &s)
{
    long long octave = 0;
    const long long n = static_cast<long long>(s.size);
    // Ends with g in 0 to n - 1 and octave as the floor of the quotient, also below zero. For g =
    // -8 and n = 7 two additions give g = 6 and octave = -2, so the note is 24 - 24 + 11 = 11.
    while (g < 0)
        g += n, --octave;
    while (g >= n)
        g -= n, ++octave;
    return int(root + 24 + 12 * octave + s.steps[g]);
}

} // namespace

TEST(Scales, maps_whole_degrees_to_notes_in_every_octave)
{
    struct Case {
        int degree, root, expected;
    } cases[] = {{0, 0, 24}, {7, 0, 36}, {-1, 0, 23}, {-7, 0, 12}, {-8, 0, 11}, {3, 2, 31}, {16, 0, 52}};
    for (const Case &c : cases)
        EXPECT_EQ(note(c.degree, c.root, major), c.expected) << c.degree;
    // Far below -1024 octaves the floor is still exact.
    for (const int g : {-7 * 1024, -7 * 1024 - 1, -7 * 5000 - 3, -1000000})
        EXPECT_EQ(note(g, 0, major), referenceNote(g, 0, major)) << g;
}

TEST(Scales, interpolates_fractional_degrees_in_note_numbers)
{
    // Degrees 2 and 3 are notes 28 and 29, so 2.5 lies at 28.5. Below zero, -0.5 lies between
    // degree -1 at 23 and degree 0 at 24.
    EXPECT_FLOAT_EQ(note(2.5f, 0, major), 28.5f);
    EXPECT_FLOAT_EQ(note(-0.5f, 0, major), 23.5f);
    EXPECT_FLOAT_EQ(note(7.f, 0, major), 36.f);
}

TEST(Scales, fits_to_the_nearest_degree_with_ties_to_the_lower_note)
{
    // Note 25 is as far from 24 as from 26 and goes to degree 0. At 23.5 the tie crosses the
    // octave border and goes to -1.
    struct Case {
        float note;
        int degree;
    } cases[] = {
        {25, 0}, {35.4f, 6}, {35.6f, 7}, {24, 0}, {23.5f, -1}, {23.4f, -1}, {23.6f, 0}, {12, -7}, {29.9f, 3}, {30, 3}, {30.1f, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fit(c.note, 0, major), c.degree) << c.note;
}

TEST(Scales, maps_notes_to_fractional_degrees_that_convert_back)
{
    EXPECT_FLOAT_EQ(map(25, 0, major), 0.5f);
    EXPECT_FLOAT_EQ(map(36, 0, major), 7.f);
    std::mt19937 g(11);
    std::uniform_real_distribution<float> d(-20, 100);
    for (int i = 0; i < 2000; ++i) {
        const float n = d(g);
        const float degree = map(n, 3, major);
        ASSERT_NEAR(note(degree, 3, major), n, 1e-4) << n;
    }
    // One step: whole octaves are whole degrees.
    const ScaleDefinition single{{0}, 1};
    // With one step an octave is a single interval, so k = -2 and f = 0.25 at root 5 is note 8 and
    // degree -1.75.
    for (const float f : {0.f, 0.25f, 0.75f})
        for (const int k : {-2, 0, 3})
            EXPECT_NEAR(map(5 + 24 + 12 * k + 12 * f, 5, single), k + f, 1e-5) << k << " " << f;
}

TEST(Scales, holds_a_size_outside_one_to_twelve_and_equal_steps_to_sound_results)
{
    const ScaleDefinition empty{{0, 2, 4}, 0}; // as one degree
    // Three degrees of one step each are three octaves: 24 + 36 = 60. In the next check note 31 is
    // 7 above 24 but 5 below 36, hence degree 1.
    EXPECT_EQ(note(3, 0, empty), 60);
    EXPECT_EQ(fit(31, 0, empty), 1);
    ScaleDefinition oversized{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 40}; // as twelve
    EXPECT_EQ(note(13, 0, oversized), 37);
    EXPECT_FLOAT_EQ(map(30.5f, 0, oversized), 6.5f);
    // Degrees 1 and 2 are both note 28: between them lies no interval, so
    // the lower degree stands for both.
    const ScaleDefinition repeated{{0, 4, 4, 7}, 4};
    EXPECT_EQ(map(28.f, 0, repeated), 1.f);
    EXPECT_EQ(map(28.2f, 0, repeated), 1.f);
    // Below the repeated step the interval is an ordinary one: 27.9 is 3.9 of the four notes from
    // 24 to 28.
    EXPECT_FLOAT_EQ(map(27.9f, 0, repeated), 3.9f / 4);
}
