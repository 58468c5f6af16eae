// The icon remapper against what it is built from, counted with callgrind
// in one run (`remap_bench --plain N`, then callgrind_annotate
// --inclusive=yes, per call):
//   remapped_copy   createRemappedCopy of a 50-path icon with two mappings
//                   (black and white): at most 1.3 x copy_and_replace (one
//                   Drawable::createCopy and two replaceColour).
#include "graphics/draw/drawable_remapper.h"

#include "zov/kernel.h"

#include "bench/bench_juce.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const juce::Colour kBlack(0xff000000), kWhite(0xffffffff), kRed(0xffff0000), kBlue(0xff0000ff);

// 50 paths, black and white fills and strokes, as toolbar icons are drawn.
std::unique_ptr<juce::Drawable> icon()
{
    auto root = std::make_unique<juce::DrawableComposite>();
    for (int i = 0; i < 50; ++i) {
        auto *path = new juce::DrawablePath();
        juce::Path p;
        p.addRoundedRectangle(static_cast<float>(i % 10) * 2, static_cast<float>(i / 10) * 2, 8, 8, 2);
        path->setPath(p);
        path->setFill(i % 2 ? kBlack : kWhite);
        path->setStrokeFill(i % 2 ? kWhite : kBlack);
        path->setStrokeThickness(1);
        root->addAndMakeVisible(path);
    }
    return root;
}

[[gnu::noinline]] std::unique_ptr<juce::Drawable> remapped_copy(const juce::Drawable &d)
{
    DrawableRemapper remapper(&d);
    remapper.setMapColor(kBlack, kRed);
    remapper.setMapColor(kWhite, kBlue);
    return remapper.createRemappedCopy();
}

[[gnu::noinline]] std::unique_ptr<juce::Drawable> copy_and_replace(const juce::Drawable &d)
{
    std::unique_ptr<juce::Drawable> copy = d.createCopy();
    copy->replaceColour(kBlack, kRed);
    copy->replaceColour(kWhite, kBlue);
    return copy;
}

int plain(long n)
{
    const std::unique_ptr<juce::Drawable> d = icon();
    for (long i = 0; i < n; ++i) {
        benchmark::DoNotOptimize(remapped_copy(*d));
        benchmark::DoNotOptimize(copy_and_replace(*d));
    }
    return 0;
}

void BM_RemappedCopy(benchmark::State &state)
{
    const std::unique_ptr<juce::Drawable> d = icon();
    for (auto _ : state)
        benchmark::DoNotOptimize(remapped_copy(*d));
}
BENCHMARK(BM_RemappedCopy);

void BM_CopyAndReplace(benchmark::State &state)
{
    const std::unique_ptr<juce::Drawable> d = icon();
    for (auto _ : state)
        benchmark::DoNotOptimize(copy_and_replace(*d));
}
BENCHMARK(BM_CopyAndReplace);

} // namespace

int main(int argc, char **argv)
{
    return zov_bench::run_with_juce(
        argc, argv, [] { zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME); },
        [](int argc, char **argv) { return argc == 3 && !std::strcmp(argv[1], "--plain") ? plain(std::atol(argv[2])) : -1; });
}
