// The scope's capture without drawing: samples pushed as the audio thread
// does, taken in by process_tick on this thread, and the columns checked
// against references written from the history and trigger rules.
#include "externals/host/scope_capture.h"

#include "support/console_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace zov_test {
namespace {

// Replaces the drawing side of the scope with plain fields, so that a test sets mode, width,
// sample count and trigger rule directly and reads back the columns. Samples enter through
// push_samples_from_audio_thread, and process_tick takes them in, calling on_trigger and
// new_samples_data_available on the way; calculate_and_get_samples_per_pixels then returns one
// (largest, smallest) pair per column. There is one more column than the width. In mode 0 the
// columns are a running history, in mode 1 a capture started by a trigger.
class test_scope final : public dova_scope_base {
public:
    int direction = 0;
    double threshold = 0;
    double width = 184;
    uint64_t samples = 44100;
    int mode = 0;
    bool active = true;
    std::vector<long> trigger_at; // pushes taken in before each trigger
    long pushed = 0;
    // Rises once per sample taken in while in history mode, but once per completed capture in
    // trigger mode.
    long new_data = 0;

    void on_trigger() override { trigger_at.push_back(pushed); }
    int get_trigger_direction() override { return direction; }
    double get_trigger_threshold() override { return threshold; }
    std::vector<double> get_range() override { return {-1, 1}; }
    double get_object_width() override { return width; }
    uint64_t get_samples_to_capture() override { return samples; }
    int get_mode() override { return mode; }
    bool get_active() override { return active; }
    void new_samples_data_available() override { ++new_data; }

    // Pushes one sample at a time so trigger_at counts samples before it.
    void feed(const std::vector<double> &values)
    {
        for (double v : values) {
            push_samples_from_audio_thread(v, v);
            process_tick();
            // Raised after the tick, so on_trigger still sees the number of samples that came
            // before the one that fired.
            ++pushed;
        }
    }
};

// Each value equals its own position, so the extremes of a column tell exactly which samples went
// into it.
std::vector<double> ramp(long n)
{
    std::vector<double> v;
    for (long j = 0; j < n; ++j)
        v.push_back(static_cast<double>(j));
    return v;
}

std::vector<double> sine(long n, double period)
{
    std::vector<double> v;
    // The phase of 0.1 keeps samples off zero, so no crossing depends on rounding. With a period
    // of 20 the first samples above zero are 0, 20, 40 and so on, and the first below are 10, 30,
    // 50.
    for (long j = 0; j < n; ++j)
        v.push_back(std::sin(2 * M_PI * j / period + 0.1));
    return v;
}

// 44100 samples over 185 columns give 238.4, cut to 238 whole samples per column.
TEST(scope_capture, history_of_44100_samples_at_184_pixels_has_185_columns_of_238)
{
    test_scope scope;
    scope.feed(ramp(2380));
    const std::vector<scope_column> &out = scope.calculate_and_get_samples_per_pixels();
    ASSERT_EQ(out.size(), 185u);
    // The first column starts (0, 0) and takes 237 samples; every 238th
    // sample opens a column, the one at 2379 the tenth.
    std::vector<scope_column> ring(185, scope_column{0, 0});
    ring[0] = {236, 0};
    // Column 1, for instance, holds samples 237 to 474: smallest 238 - 1, largest 238 + 236.
    for (int c = 1; c <= 9; ++c)
        ring[c] = {238.0 * c + 236, 238.0 * c - 1};
    ring[10] = {2379, 2379};
    // The oldest column comes first. Column 10 was written last, so reading starts at 11 and wraps
    // round, and the last entry is (11 + 184) % 185 = 10.
    for (size_t i = 0; i < 185; ++i)
        EXPECT_EQ(out[i], ring[(11 + i) % 185]) << i;
    EXPECT_EQ(scope.new_data, 2380);
}

TEST(scope_capture, history_with_fewer_samples_than_columns_gives_each_sample_a_column)
{
    test_scope scope;
    scope.samples = 1;
    scope.feed(ramp(200));
    const std::vector<scope_column> &out = scope.calculate_and_get_samples_per_pixels();
    ASSERT_EQ(out.size(), 185u);
    // 200 samples went into 185 columns, so the first 15 were overwritten and the oldest one left
    // is 15.
    for (size_t i = 0; i < 185; ++i)
        EXPECT_EQ(out[i], (scope_column{15.0 + i, 15.0 + i})) << i;
}

TEST(scope_capture, history_resize_keeps_the_write_position_inside_the_ring)
{
    test_scope scope;
    scope.samples = 1;
    scope.feed(ramp(150));
    scope.width = 9;
    scope.feed({1000});
    const std::vector<scope_column> &out = scope.calculate_and_get_samples_per_pixels();
    ASSERT_EQ(out.size(), 10u);
    // The position was limited to 9 and wrapped to 0 for the new sample.
    EXPECT_EQ(out[9], (scope_column{1000, 1000}));
}

TEST(scope_capture, trigger_fires_on_crossings_only_after_a_complete_capture)
{
    struct {
        int direction;
        std::vector<long> triggers;
    } cases[] = {
        {0, {0, 40, 80}},  // armed at start: the first sample above 0 fires
        {1, {10, 50, 90}}, // falling crossings
    };
    for (const auto &c : cases) {
        test_scope scope;
        scope.mode = 1;
        // 30 samples over 30 columns put one sample in each. A capture begun at 0 lasts through
        // 29, so the crossing at 20 is passed over and the next trigger is at 40; in the same way
        // 60 is skipped and 80 fires.
        scope.samples = 30;
        scope.width = 29;
        scope.direction = c.direction;
        const std::vector<double> in = sine(100, 20);
        scope.feed(in);
        EXPECT_EQ(scope.trigger_at, c.triggers) << c.direction;
        // The shown capture is the one started by the last complete trigger.
        const std::vector<scope_column> &out = scope.calculate_and_get_samples_per_pixels();
        ASSERT_EQ(out.size(), 30u);
        // The third capture starts at 80 or 90 and needs 30 samples, but the input ends after 100,
        // so the second one is still shown.
        const long start = c.triggers[1];
        for (size_t i = 0; i < 30; ++i)
            EXPECT_EQ(out[i], (scope_column{in[start + i], in[start + i]})) << c.direction << " " << i;
    }
}

TEST(scope_capture, trigger_shows_zeros_until_the_first_capture_completes)
{
    test_scope scope;
    scope.mode = 1;
    scope.samples = 10;
    scope.width = 4;
    scope.feed({0.5, 0.7, 0.9});
    EXPECT_EQ(scope.trigger_at, std::vector<long>{0});
    EXPECT_EQ(scope.new_data, 0);
    for (const scope_column &c : scope.calculate_and_get_samples_per_pixels())
        EXPECT_EQ(c, (scope_column{0, 0}));
    // Eleven samples have now arrived, enough for the capture of ten, which is announced once as a
    // whole.
    scope.feed(std::vector<double>(8, 0.25));
    EXPECT_EQ(scope.new_data, 1);
    // A constant signal never returns across the threshold: one trigger.
    EXPECT_EQ(scope.trigger_at, std::vector<long>{0});
}

// Column extents: sample floor(i*S/M) widens column floor(i*N/M).
TEST(scope_capture, trigger_columns_take_the_extremes_of_their_samples)
{
    // The cases cover many samples per column, fewer samples than columns, an uneven split and an
    // exact match. With 7 samples in 3 columns, for example, the columns take samples 0 to 2, 3 to
    // 4 and 5 to 6.
    struct {
        uint64_t samples;
        double width;
    } cases[] = {{100, 9}, {4, 9}, {7, 2}, {10, 9}};
    for (const auto &c : cases) {
        test_scope scope;
        scope.mode = 1;
        scope.samples = c.samples;
        scope.width = c.width;
        std::vector<double> in;
        // One sample more than the capture length is fed, so the capture is complete by the end.
        // The values start at 1 and never drop below it, so the first one fires at threshold 0 and
        // no later crossing occurs; their jumps keep a column's extremes from simply being its
        // first and last sample.
        for (uint64_t j = 0; j < c.samples + 1; ++j)
            in.push_back(1 + std::fmod(j * 7.0, 11.0));
        scope.feed(in);
        const uint64_t n = static_cast<uint64_t>(c.width) + 1, s = c.samples, m = std::max(n, s);
        // Each column starts with its extremes reversed, so the first sample replaces both.
        std::vector<scope_column> expected(n, scope_column{std::numeric_limits<double>::lowest(),
                                                           std::numeric_limits<double>::max()});
        for (uint64_t i = 0; i < m; ++i) {
            const double v = in[i * s / m];
            scope_column &e = expected[i * n / m];
            e.first = std::max(e.first, v);
            e.second = std::min(e.second, v);
        }
        EXPECT_EQ(scope.calculate_and_get_samples_per_pixels(), expected) << c.samples << " " << c.width;
    }
}

TEST(scope_capture, switching_the_mode_discards_the_picture)
{
    test_scope scope;
    scope.samples = 1;
    scope.feed({0.5, 0.5});
    scope.mode = 1;
    // A tick is needed while the mode is 1; without it the scope would not notice that the mode
    // had changed and come back.
    scope.process_tick();
    scope.mode = 0;
    scope.process_tick();
    for (const scope_column &c : scope.calculate_and_get_samples_per_pixels())
        EXPECT_EQ(c, (scope_column{0, 0}));
}

TEST(scope_capture, inactive_scope_keeps_its_backlog_and_drops_what_does_not_fit)
{
    test_scope scope;
    // With one sample per column, new_data counts exactly the samples that were accepted.
    scope.samples = 1;
    scope.active = false;
    for (long j = 0; j < 500000; ++j)
        scope.push_samples_from_audio_thread(1, 1);
    scope.process_tick();
    EXPECT_EQ(scope.new_data, 0);
    scope.active = true;
    scope.process_tick();
    // At least 441000 samples have to survive the wait and at most 442880 can, so more than 57000
    // of the 500000 pushed were dropped.
    EXPECT_GE(scope.new_data, 441000);
    EXPECT_LE(scope.new_data, 865 * 512);
}

TEST(scope_capture, samples_pushed_on_another_thread_all_arrive)
{
    test_scope scope;
    scope.samples = 1;
    // Kept below the 441000 samples the backlog is known to hold, so none are dropped even if this
    // thread falls far behind.
    constexpr long count = 200000;
    std::thread audio([&] {
        for (long j = 0; j < count; ++j)
            scope.push_samples_from_audio_thread(static_cast<double>(j), 0);
    });
    while (scope.new_data < count) {
        scope.process_tick();
        std::this_thread::yield();
    }
    audio.join();
    // Joining first means no push is still under way, so this last tick would reveal a surplus
    // sample.
    scope.process_tick();
    EXPECT_EQ(scope.new_data, count);
    // The second argument was 0 for all pushes and leaves no trace here: the column is made from
    // the first.
    EXPECT_EQ(scope.calculate_and_get_samples_per_pixels().back(), (scope_column{count - 1.0, count - 1.0}));
}

TEST(scope_capture, samples_too_large_fail_to_resize_and_capturing_goes_on)
{
    console_capture console;
    test_scope scope;
    scope.mode = 1;
    // The conversion stops at the largest unsigned value, a length no capture buffer can be
    // allocated for.
    scope.samples = scope_samples_count(1e300);
    scope.feed({0.5, 0.5});
    // The resize is tried again on each tick, hence one message per sample, yet the trigger still
    // fires on the first.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"dova.scope~: failed to resize", "dova.scope~: failed to resize"}));
    EXPECT_EQ(scope.trigger_at, std::vector<long>{0});
    // The history allocates its columns only and keeps running.
    console.clear();
    scope.mode = 0;
    scope.feed({0.5});
    EXPECT_EQ(console.size(), 0u);
    EXPECT_EQ(scope.calculate_and_get_samples_per_pixels().size(), 185u);
}

TEST(scope_capture, samples_count_truncates_within_the_unsigned_range)
{
    // 18446744073709549568 is the largest double below 2^64 and converts exactly; 2^64 itself no
    // longer fits and gives the maximum. Negative numbers and NaN give 0.
    struct {
        double in;
        uint64_t out;
    } cases[] = {
        {44100.9, 44100},
        {1, 1},
        {0.5, 0},
        {-3, 0},
        {std::nan(""), 0},
        {18446744073709549568.0, 18446744073709549568u},
        {18446744073709551616.0, std::numeric_limits<uint64_t>::max()},
        {std::numeric_limits<double>::max(), std::numeric_limits<uint64_t>::max()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scope_samples_count(c.in), c.out) << c.in;
}

}
}
