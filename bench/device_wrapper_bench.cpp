// The device wrapper's perform against a plain loop over the same block: a
// stereo one-pole low-pass, 64-sample vectors. Settled, the reference loop
// narrows, ticks and widens; with 4 double parameters ramping, it also
// calls the 4 setters every sample. Figures in instructions:
//   valgrind --tool=callgrind --toggle-collect='*device_vectors*' (and
//   '*reference_vectors*', '*ramping_*') build/opt/bench/device_wrapper_bench
// Target: each perform within 1.5 times its reference.
#include "kel.h"

#include "zov/kernel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using kelmara::dsp::StereoPair;
using orv::kel::info;

constexpr long kVs = 64;

// A one-pole low-pass per channel: each tick moves the state by the fraction m_a towards the
// input. With m_a at 0.1 and a constant input of 1, the output runs 0.1, 0.19, 0.271. The values
// b, c and d are stored but tick doesn't read them; they are there so that four setters can be
// called.
class lowpass_block {
public:
    explicit lowpass_block(float) {}
    StereoPair<float> tick(StereoPair<float> x) noexcept
    {
        m_state.left += m_a * (x.left - m_state.left);
        m_state.right += m_a * (x.right - m_state.right);
        return m_state;
    }
    void setA(double v) noexcept { m_a = static_cast<float>(v); }
    void setB(double v) noexcept { m_b = static_cast<float>(v); }
    void setC(double v) noexcept { m_c = static_cast<float>(v); }
    void setD(double v) noexcept { m_d = static_cast<float>(v); }

private:
    StereoPair<float> m_state{0.0f, 0.0f};
    float m_a = 0.1f, m_b = 0.0f, m_c = 0.0f, m_d = 0.0f;
};

class bench_device : public orv::kel::dsp_wrapper<bench_device, lowpass_block, 2, 2> {
public:
    // Each setter lambda holds this, so the device must stay at one address for as long as its
    // attributes can be set. The range 0 to 1 of "a" includes both targets that the ramping
    // benchmark uses.
    bench_device() : dsp_wrapper(44100.0f)
    {
        add_attribute(info{"a", "A", "Coefficient"}, 0.1, {0.0, 1.0}, [this](double v) { block().setA(v); });
        add_attribute(info{"b", "B", "Unused"}, 0.0, {0.0, 1.0}, [this](double v) { block().setB(v); });
        add_attribute(info{"c", "C", "Unused"}, 0.0, {0.0, 1.0}, [this](double v) { block().setC(v); });
        add_attribute(info{"d", "D", "Unused"}, 0.0, {0.0, 1.0}, [this](double v) { block().setD(v); });
        add_io();
    }
    // A set-up at this rate: a long ramp keeps the parameters ramping.
    void setup(double rate)
    {
        set_signal_parameters(rate, kVs);
        (*messages().at("dspsetup"))(orv::min::atoms{}, -1);
    }
    // Gives all four attributes the same target, then prepares the device for processing, so the
    // new values are in place before the next vector.
    void ramp_to(double v)
    {
        for (const char *n : {"a", "b", "c", "d"})
            attributes().at(n)->set(orv::min::atoms{orv::min::make_atom(v)}, false, false);
        prepare_to_process();
    }
};

// ins and outs point into this object's own vectors. A copy would keep pointing at the buffers of
// the original, so pass it by reference. The vectors are declared before the pointers because
// members are initialised in that order.
struct signals {
    std::vector<double> in0, in1, out0, out1;
    double *ins[2];
    double *outs[2];
    signals() : in0(kVs), in1(kVs), out0(kVs), out1(kVs), ins{in0.data(), in1.data()}, outs{out0.data(), out1.data()}
    {
        for (long i = 0; i < kVs; ++i) {
            // Short repeating steps, from -0.3 to 0.3 here and from -0.4 to 0.4 on the second
            // input, so the filter has a changing signal to follow.
            in0[static_cast<size_t>(i)] = (i % 7) * 0.1 - 0.3;
            in1[static_cast<size_t>(i)] = (i % 5) * 0.2 - 0.4;
        }
    }
    orv::min::audio_bundle input() { return {ins, 2, kVs}; }
    orv::min::audio_bundle output() { return {outs, 2, kVs}; }
};

// One device, created after the kernel is started and never deleted, serves both benchmarks. Each
// of them therefore calls setup first, to replace the rate that the other may have left.
bench_device &device()
{
    static bench_device *d = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return new bench_device;
    }();
    return *d;
}

// Kept out of line so that the function has a symbol of its own, which callgrind needs to switch
// counting on and off by name.
__attribute__((noinline)) void device_vectors(bench_device &d, signals &s, long n)
{
    for (long v = 0; v < n; ++v)
        d(s.input(), s.output());
}

// Narrows, ticks, widens: the wrapper's step for one sample.
inline void reference_sample(lowpass_block &b, signals &s, long i)
{
    const auto y = b.tick({static_cast<float>(s.ins[0][i]), static_cast<float>(s.ins[1][i])});
    s.outs[0][i] = static_cast<double>(y.left);
    s.outs[1][i] = static_cast<double>(y.right);
}

__attribute__((noinline)) void reference_vectors(lowpass_block &b, signals &s, long n)
{
    for (long v = 0; v < n; ++v)
        for (long i = 0; i < kVs; ++i)
            reference_sample(b, s, i);
}

// Only forwards the call, which gives the ramping run a name that can be picked out apart from the
// settled one.
__attribute__((noinline)) void ramping_device_vectors(bench_device &d, signals &s, long n)
{
    device_vectors(d, s, n);
}

// The same tick with the four setters called every sample.
__attribute__((noinline)) void ramping_reference_vectors(lowpass_block &b, signals &s, long n,
                                                         const orv::kel::setter<double> (&setters)[4])
{
    // The value starts again at 0.1 on each call and grows by 1e-7 a sample, about 0.00064 over
    // 100 vectors, so the setters get a new number each time, as in a ramp.
    double value = 0.1;
    for (long v = 0; v < n; ++v)
        for (long i = 0; i < kVs; ++i) {
            for (const auto &set : setters)
                set(value);
            value += 1e-7;
            reference_sample(b, s, i);
        }
}

void BM_settled_perform(benchmark::State &state)
{
    bench_device &d = device();
    d.setup(44100.0);
    signals s;
    device_vectors(d, s, 4); // settles the defaults
    for (auto _ : state)
        device_vectors(d, s, 100);
    benchmark::DoNotOptimize(s.out0.data());
    state.SetItemsProcessed(state.iterations() * 100);
}
// A fixed count makes the device and its reference process the same 200,000 vectors, so their
// instruction totals can be compared directly.
BENCHMARK(BM_settled_perform)->Iterations(2000);

void BM_settled_reference(benchmark::State &state)
{
    lowpass_block b(44100.0f);
    signals s;
    for (auto _ : state)
        reference_vectors(b, s, 100);
    benchmark::DoNotOptimize(s.out0.data());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_settled_reference)->Iterations(2000);

void BM_ramping_perform(benchmark::State &state)
{
    bench_device &d = device();
    // Ramps of 100,000 samples: 1,560 vectors, longer than the run's 100 per target.
    d.setup(20000000.0);
    signals s;
    double target = 1.0;
    for (auto _ : state) {
        d.ramp_to(target);
        // Switches between 1 and 0, so each iteration asks for a value other than the last target.
        // The 6,400 samples that follow cover only a small part of the 100,000-sample ramp, so it
        // is still running when the next target arrives.
        target = 1.0 - target;
        ramping_device_vectors(d, s, 100);
    }
    benchmark::DoNotOptimize(s.out0.data());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ramping_perform)->Iterations(2000);

void BM_ramping_reference(benchmark::State &state)
{
    lowpass_block b(44100.0f);
    // The lambdas refer to b, which must outlive them; they are called in the order a, b, c, d,
    // like the attributes in ramp_to.
    const orv::kel::setter<double> setters[4] = {[&b](double v) { b.setA(v); }, [&b](double v) { b.setB(v); },
                                                 [&b](double v) { b.setC(v); }, [&b](double v) { b.setD(v); }};
    signals s;
    for (auto _ : state)
        ramping_reference_vectors(b, s, 100, setters);
    benchmark::DoNotOptimize(s.out0.data());
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ramping_reference)->Iterations(2000);

} // namespace
