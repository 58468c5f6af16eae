// A bench main with JUCE's GUI side around the run and no display (JUCE
// would take an unset DISPLAY for ":0.0"): setup runs first, then plain
// (when given) may answer the run itself with a status of 0 or more.
#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace zov_bench {

inline int run_with_juce(int argc, char **argv, void (*setup)(), int (*plain)(int, char **) = nullptr)
{
    setenv("DISPLAY", "no-display", 1);
    juce::ScopedJuceInitialiser_GUI juce;
    setup();
    if (plain) {
        const int status = plain(argc, argv);
        if (status >= 0)
            return status;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}
