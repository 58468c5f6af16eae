// dova.modulate~'s signal routine scanning a constant signal (the object's
// own scan, one 64-sample vector at a time, records sent to a sink) against
// a plain loop comparing each sample with the last sent value, in the same
// run: the "ratio" counter is the figure that matters (target 1.5).
#include "bench_timing.h"
#include "externals/host/modulate_scan.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using bench_timing::seconds;

constexpr long kVector = 64;
constexpr long kVectors = 750; // one second at 48 kHz

__attribute__((noinline)) long routine(const std::vector<double> &in, float &last, long &countdown)
{
    long sent = 0;
    for (long k = 0; k < kVectors; ++k)
        modulate_scan(in.data() + k * kVector, kVector, last, countdown, 48, [&](long, float) { ++sent; });
    return sent;
}

__attribute__((noinline)) long plain(const std::vector<double> &in, double &last)
{
    long sent = 0;
    for (long k = 0; k < kVectors; ++k) {
        const double *x = in.data() + k * kVector;
        for (long j = 0; j < kVector; ++j)
            if (x[j] != last) {
                last = x[j];
                ++sent;
            }
    }
    return sent;
}

void BM_signal_routine_over_a_constant_signal_against_plain_loop(benchmark::State &state)
{
    const std::vector<double> in(static_cast<size_t>(kVector * kVectors), 0.3);
    float last = 0.3f;
    long countdown = 0;
    double last_plain = 0.3;
    double ours = 0, theirs = 0;
    long sink = 0;
    for (auto _ : state) {
        ours += seconds([&] { sink += routine(in, last, countdown); });
        theirs += seconds([&] { sink += plain(in, last_plain); });
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio"] = ours / theirs;
    state.counters["ns_per_sample"] =
        1e9 * ours / static_cast<double>(state.iterations() * kVector * kVectors);
}
BENCHMARK(BM_signal_routine_over_a_constant_signal_against_plain_loop);

} // namespace
