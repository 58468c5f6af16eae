// dova.scope~'s capture against plain queue loops in the same run: the
// audio side (two appends a sample) against two plain try_enqueue calls,
// and process_tick of one second at 44.1 kHz for a 184-pixel history
// against two try_dequeue calls and one extreme update a sample. The
// "ratio" counters are the figures that matter (targets 2 and 1.5).
#include "bench_timing.h"
#include "externals/host/scope_capture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using bench_timing::seconds;
using plain_queue = moodycamel::ReaderWriterQueue<double, 512>;

// Measures both ends of the scope's capture, each against a pair of plain queues fed with the same
// signal. Every iteration pushes one second of samples and then drains it on both sides; the two
// cases differ only in which half is inside the timer. Times add up over all iterations, and the
// ratio is taken from the totals.
constexpr long kSamples = 44100;

// Gives the base fixed answers, so that a run depends on the samples alone: one second of capture
// over 184 pixels is about 240 samples a pixel.
class bench_scope final : public dova_scope_base {
public:
    bool active = true;
    long new_data = 0;
    void on_trigger() override {}
    int get_trigger_direction() override { return 0; }
    double get_trigger_threshold() override { return 0; }
    std::vector<double> get_range() override { return {-1, 1}; }
    double get_object_width() override { return 184; }
    uint64_t get_samples_to_capture() override { return 44100; }
    int get_mode() override { return 0; }
    bool get_active() override { return active; }
    void new_samples_data_available() override { ++new_data; }
};

std::vector<double> signal()
{
    std::vector<double> s;
    for (long j = 0; j < kSamples; ++j)
        s.push_back(std::sin(j * 0.01));
    return s;
}

// Kept out of line, like the two plain loops below, so that each side is timed as a real call and
// not merged into the benchmark loop.
__attribute__((noinline)) void push_scope(bench_scope &scope, const std::vector<double> &in)
{
    for (double v : in)
        scope.push_samples_from_audio_thread(v, v);
}

__attribute__((noinline)) void push_plain(plain_queue &a, plain_queue &b, const std::vector<double> &in)
{
    for (double v : in) {
        a.try_enqueue(v);
        b.try_enqueue(v);
    }
}

__attribute__((noinline)) double drain_plain(plain_queue &a, plain_queue &b)
{
    // The first value replaces both extremes, since any sample lies between them. The second queue
    // is drained in step, its value unused, to pay for the second dequeue.
    double high = -1e308, low = 1e308, v, t;
    while (a.try_dequeue(v)) {
        b.try_dequeue(t);
        high = v > high ? v : high;
        low = v < low ? v : low;
    }
    return high - low;
}

void BM_audio_side_against_two_plain_appends(benchmark::State &state)
{
    const std::vector<double> in = signal();
    bench_scope scope;
    scope.active = true;
    // Room for ten passes of 44,100 samples. Each pass is drained before the next, so try_enqueue
    // does not run out of space.
    plain_queue a(441000), b(441000);
    double ours = 0, theirs = 0, sink = 0;
    for (auto _ : state) {
        ours += seconds([&] { push_scope(scope, in); });
        // Untimed: it takes up the second just pushed before the next one arrives.
        scope.process_tick();
        theirs += seconds([&] { push_plain(a, b, in); });
        sink += drain_plain(a, b);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = ours / theirs;
    state.counters["ns_per_sample"] = 1e9 * ours / static_cast<double>(state.iterations() * kSamples);
}
BENCHMARK(BM_audio_side_against_two_plain_appends);

void BM_process_tick_of_a_second_against_plain_drain(benchmark::State &state)
{
    const std::vector<double> in = signal();
    bench_scope scope;
    plain_queue a(441000), b(441000);
    double ours = 0, theirs = 0, sink = 0;
    for (auto _ : state) {
        push_scope(scope, in);
        ours += seconds([&] { scope.process_tick(); });
        push_plain(a, b, in);
        theirs += seconds([&] { sink += drain_plain(a, b); });
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(scope.new_data);
    state.counters["ratio"] = ours / theirs;
    state.counters["ns_per_sample"] = 1e9 * ours / static_cast<double>(state.iterations() * kSamples);
}
BENCHMARK(BM_process_tick_of_a_second_against_plain_drain);

} // namespace
