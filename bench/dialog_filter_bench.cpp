// The open panel's filter over 10,000 names against the toolkit's wildcard
// filter on the same names and patterns. Counted with callgrind:
// `dialog_filter_bench --plain panel N` against `--plain juce N` (at most
// 1.5 times).
#include "app/platform/file_panels.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const kPatterns = "*.zovpat;*.zovhelp;*.json;*.txt";

// Holds the same names in the form each filter takes, with both filters parsed ahead, so a pass
// measures matching and not the reading of patterns.
struct inputs {
    std::vector<std::string> names;
    std::vector<juce::File> files;
    std::vector<std::string> filters = panel_filters(kPatterns);
    juce::WildcardFileFilter wildcard{kPatterns, "*", "bench"};
    inputs()
    {
        // Four of the eight suffixes occur in the patterns, one of them in capitals: 5,000 names
        // match if case is ignored and 3,750 if not.
        const char *suffixes[] = {".zovpat", ".wav", ".JSON", ".txt", ".aif", ".zovhelp", ".png", ".md"};
        for (int i = 0; i < 10000; ++i) {
            names.push_back("patcher number " + std::to_string(i) + suffixes[i % 8]);
            // juce::File expects an absolute path, hence the folder; the files need not exist.
            files.emplace_back(juce::String("/tmp/") + names.back());
        }
    }
};

inputs &in()
{
    static inputs x;
    return x;
}

long panel_pass()
{
    long shown = 0;
    for (const std::string &n : in().names)
        shown += panel_name_matches(n.c_str(), in().filters);
    return shown;
}

long juce_pass()
{
    long shown = 0;
    for (const juce::File &f : in().files)
        shown += in().wildcard.isFileSuitable(f);
    return shown;
}

void BM_PanelFilter(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(panel_pass());
}
BENCHMARK(BM_PanelFilter);

void BM_JuceWildcardFilter(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(juce_pass());
}
BENCHMARK(BM_JuceWildcardFilter);

// Runs n passes without the benchmark library, so the count of work is fixed. Returns 2 for an
// unknown filter name, 1 if nothing matched, which includes n of 0, and 0 otherwise.
int plain(const char *what, long n)
{
    long (*fn)() = !std::strcmp(what, "panel") ? panel_pass : !std::strcmp(what, "juce") ? juce_pass : nullptr;
    if (!fn)
        return 2;
    // Builds the inputs before the loop; their cost is the same for either filter.
    in();
    long total = 0;
    for (long i = 0; i < n; ++i)
        total += fn();
    return total > 0 ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    // Must come before benchmark::Initialize, which would otherwise be handed these arguments.
    if (argc == 4 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
