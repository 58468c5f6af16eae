// Resampling 1024 x 768 up to 1280 x 960 and down to 512 x 384 with the
// Mitchell and Lanczos filters, beside JUCE's high-quality rescale.
//   bitwrap_bench [benchmark options]   the timings
//   bitwrap_bench --count N WHICH       N resamplings and nothing else, for
//                                       bench/count-instructions; WHICH is
//                                       mitchell|lanczos|juce and up|down
#include "zov/bitwrap.h"

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Resamples one shared noise picture with two filters and with JUCE, either under the benchmark
// library or as a bare loop for counting instructions. The picture is held twice with the same
// bytes, as a plain buffer and as a JUCE image, so both sides work on equal input. Both modes go
// through the same two resampling functions, so the counts and the timings cover the same work.
constexpr int kWidth = 1024, kHeight = 768;

struct images {
    images()
    {
        // The fixed seed makes the noise the same in each run, so results can be compared between
        // runs.
        juce::Random random(7);
        for (auto &b : source)
            b = static_cast<unsigned char>(random.nextInt(256));
        const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
        // Copied row by row because the image's rows may lie further apart than the 4096 bytes of
        // a packed row.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(pixels.getLinePointer(y), &source[static_cast<size_t>(y) * kWidth * 4], kWidth * 4);
    }

    std::vector<unsigned char> source = std::vector<unsigned char>(static_cast<size_t>(kWidth) * kHeight * 4);
    juce::Image picture{juce::Image::ARGB, kWidth, kHeight, false};
};

images &shared()
{
    static images i;
    return i;
}

struct size {
    int w, h;
};

size target(bool up)
{
    // Up is 1.25 times each side and down is half, so both keep the 4:3 shape.
    return up ? size{1280, 960} : size{512, 384};
}

// The output must hold width x height x 4 bytes of the target: 4,915,200 going up, 786,432 going
// down. Nothing here checks it.
void resample(t_bitwrap_filter filter, bool up, std::vector<unsigned char> &out)
{
    const size t = target(up);
    t_bitwrap src{shared().source.data(), kWidth, kHeight, kWidth * 4, 4, 8};
    t_bitwrap dst{out.data(), t.w, t.h, t.w * 4, 4, 8};
    bitwrap_interp(&src, &dst, filter, 0);
}

void juce_rescale(bool up)
{
    const size t = target(up);
    // Returns a new image each time, so its allocation is part of JUCE's figure, while the other
    // side reuses one buffer made before the loop.
    juce::Image scaled = shared().picture.rescaled(t.w, t.h, juce::Graphics::highResamplingQuality);
    benchmark::DoNotOptimize(scaled.getPixelAt(1, 1));
}

void ours(benchmark::State &state, t_bitwrap_filter filter, bool up)
{
    const size t = target(up);
    std::vector<unsigned char> out(static_cast<size_t>(t.w) * t.h * 4);
    for (auto _ : state) {
        resample(filter, up, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void theirs(benchmark::State &state, bool up)
{
    for (auto _ : state)
        juce_rescale(up);
}

BENCHMARK_CAPTURE(ours, mitchell_up, bitwrap_mitchell_filter, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, lanczos3_up, bitwrap_lanczos3_filter, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(theirs, juce_up, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, mitchell_down, bitwrap_mitchell_filter, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, lanczos3_down, bitwrap_lanczos3_filter, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(theirs, juce_down, false)->Unit(benchmark::kMillisecond);

}

int main(int argc, char **argv)
{
    // Five arguments are the program name, --count, N, the filter and the direction; any other
    // number goes on to the timings.
    if (argc == 5 && std::strcmp(argv[1], "--count") == 0) {
        const int n = std::atoi(argv[2]);
        const std::string which = argv[3];
        // Any word but "up" means down, just as any filter name but juce or lanczos means
        // Mitchell.
        const bool up = std::strcmp(argv[4], "up") == 0;
        // Sized for the larger target, so one buffer serves both directions.
        std::vector<unsigned char> out(static_cast<size_t>(1280) * 960 * 4);
        // Builds the pictures before the loop, so a run with N of 0 costs just the start-up, which
        // can be taken off a longer run's count.
        shared();
        for (int i = 0; i < n; ++i) {
            if (which == "juce")
                juce_rescale(up);
            else
                resample(which == "lanczos" ? bitwrap_lanczos3_filter : bitwrap_mitchell_filter, up, out);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
