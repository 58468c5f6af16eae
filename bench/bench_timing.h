// Wall time of a run, for benches that compare two loops of the same run.
#pragma once

#include <chrono>

namespace bench_timing {

template <typename F> double seconds(F &&run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}
