// The modulation block's tick against a plain loop doing the same work
// without virtual calls (the phase step, one basic-shapes evaluation and
// two attenuverter steps), in the same run: the "ratio" counter is the
// figure that matters (target at most 1.5; the block budgets three virtual
// calls a sample).

#include "bench_timing.h"
#include "externals/devices/modulators/blocks/pland/modulation_block.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using bench_timing::seconds;
using namespace kelmara::blocks::pland;

constexpr int blockLength = 4800;

void BM_modulation_block_tick_against_plain_loop(benchmark::State &state)
{
    ModulationBlock block(48000.0f);
    block.setGenerator(ModGeneratorType::BasicShapes);
    block.setFrequency(3.0f);
    block.setMacro1(0.2f);
    block.setMacro2(0.3f);
    block.setTransformerType(0, ModTransformerType::Attenuverter);
    block.setTransformerType(1, ModTransformerType::Attenuverter);
    block.setTransformerAmount(0, 0.1f);
    block.setTransformerAmount(1, 0.2f);

    BasicShapesModGenerator shapes;
    shapes.setMacro1(0.2f);
    shapes.setMacro2(0.3f);
    Attenuverter a1, a2;
    a1.setMacro(0.1f);
    a2.setMacro(0.2f);
    float phase = 0;
    const float increment = 3.0f / 48000.0f;

    double ours = 0, plain = 0;
    float sink = 0;
    for (auto _ : state) {
        ours += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                const auto o = block.tick();
                sink += o.generator + o.transformed;
            }
        });
        plain += seconds([&] {
            for (int i = 0; i < blockLength; ++i) {
                const float p = phase;
                phase += increment;
                if (phase >= 1.0f)
                    phase -= 1.0f;
                const float g = shapes.tick(p);
                const float o1 = a1.tick(std::clamp(g, -1.0f, 1.0f), p);
                const float o2 = a2.tick(std::clamp(o1, -1.0f, 1.0f), p);
                sink += g + o2;
            }
        });
    }
    benchmark::DoNotOptimize(sink);
    const double samples = double(state.iterations()) * blockLength;
    state.counters["ratio"] = ours / plain;
    state.counters["ns_per_sample"] = ours / samples * 1e9;
    state.counters["ns_per_sample_plain"] = plain / samples * 1e9;
}
BENCHMARK(BM_modulation_block_tick_against_plain_loop);

} // namespace
