// An operator's error text through the per-thread builder against fmt into a
// reused string: the builder must stay within 1.2× of the latter.
#include "externals/geometry/util/string_builder.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <iterator>
#include <string>

namespace {

const char *const kinds[] = {"surface", "points", "path"};

void BM_error_text_tls_builder(benchmark::State &state)
{
    long i = 0;
    for (auto _ : state) {
        jc::StringBuilder &b = jc::detail::tlsStringBuilder();
        b.clear().append("geom kind {} not accepted by {} ({:.2f})", kinds[i % 3], "vdr_geom_normgen", 0.25 * double(i));
        benchmark::DoNotOptimize(b.c_str());
        ++i;
    }
}
BENCHMARK(BM_error_text_tls_builder);

void BM_error_text_fmt_reused_string(benchmark::State &state)
{
    std::string s;
    long i = 0;
    for (auto _ : state) {
        s.clear();
        fmt::format_to(std::back_inserter(s), "geom kind {} not accepted by {} ({:.2f})", kinds[i % 3], "vdr_geom_normgen",
                       0.25 * double(i));
        benchmark::DoNotOptimize(s.c_str());
        ++i;
    }
}
BENCHMARK(BM_error_text_fmt_reused_string);

} // namespace
