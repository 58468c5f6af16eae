// Parameters over OSC in patchers of 10 and 1,000 known parameters: one
// received message against what the plain matching of its address against
// every parameter's address (plus one decode) costs, and the unchanged
// all-values bundle against a plain copy of its bytes.
//
// For callgrind (the same work, N times):
//   paraminfo_bench --plain dispatch|match|allvalues|copy PARAMS N
#include "bench/bench_osc.h"
#include "zov/osc.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string message(const char *address, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    int32_t length = 0, capacity = 0;
    char *buffer = nullptr;
    osc_util_ZovAtomsToOSCMessage(address, 1, &a, &length, &capacity, &buffer);
    std::string bytes(buffer + 4, static_cast<size_t>(length - 4));
    sysmem_freeptr(buffer);
    return bytes;
}

// The OSC patcher with a message to its middle parameter.
struct message_patcher : zov_bench::osc_patcher {
    std::string received;

    explicit message_patcher(long n) : zov_bench::osc_patcher(n)
    {
        received = message(addresses[static_cast<size_t>(n / 2)].c_str(), 0.5);
        // Routes and caches are built once, as the first message does.
        dispatch(0);
        t_osc_packet p{};
        paraminfo_getoscvaluesforallparams(info, &p);
        osc_packet_freecontents(&p);
    }

    long dispatch(long i)
    {
        // Alternate values, so that every message really sets.
        std::memcpy(&received[received.size() - 4], i & 1 ? "\x3f\x00\x00\x00" : "\x3e\x80\x00\x00", 4);
        return paraminfo_FullPacket(info, static_cast<long>(received.size()), received.data());
    }

    // What the matching alone costs: the address against every parameter's.
    long match()
    {
        t_symbol *address = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        osc_util_OSCMessageToZovAtoms(static_cast<long>(received.size()), received.data(), &address, &ac, &av);
        sysmem_freeptr(av);
        long hits = 0;
        for (const std::string &a : addresses) {
            int po = 0, ao = 0;
            hits += osc_match_pattern(address->s_name, a.c_str(), &po, &ao) == OSC_MATCH_FULL;
        }
        return hits;
    }
};

message_patcher &patcher_of(long n)
{
    static message_patcher *small = nullptr, *large = nullptr;
    message_patcher *&p = n <= 10 ? small : large;
    if (!p)
        p = new message_patcher(n);
    return *p;
}

void BM_dispatch(benchmark::State &state)
{
    message_patcher &p = patcher_of(state.range(0));
    long i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.dispatch(++i));
}
BENCHMARK(BM_dispatch)->Arg(10)->Arg(1000);

void BM_plain_match(benchmark::State &state)
{
    message_patcher &p = patcher_of(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.match());
}
BENCHMARK(BM_plain_match)->Arg(10)->Arg(1000);

void BM_allvalues_unchanged(benchmark::State &state)
{
    message_patcher &p = patcher_of(state.range(0));
    t_osc_packet out{};
    paraminfo_getoscvaluesforallparams(p.info, &out);
    for (auto _ : state) {
        paraminfo_getoscvaluesforallparams(p.info, &out);
        benchmark::DoNotOptimize(out.buffer);
    }
    state.counters["bytes"] = out.length;
    osc_packet_freecontents(&out);
}
BENCHMARK(BM_allvalues_unchanged)->Arg(10)->Arg(1000);

void BM_plain_copy(benchmark::State &state)
{
    message_patcher &p = patcher_of(state.range(0));
    t_osc_packet src{};
    paraminfo_getoscvaluesforallparams(p.info, &src);
    std::vector<char> dst(static_cast<size_t>(src.capacity));
    for (auto _ : state) {
        std::memcpy(dst.data(), src.buffer, static_cast<size_t>(src.length));
        benchmark::DoNotOptimize(dst.data());
    }
    osc_packet_freecontents(&src);
}
BENCHMARK(BM_plain_copy)->Arg(10)->Arg(1000);

int plain(const char *what, long params, long n)
{
    message_patcher &p = patcher_of(params);
    t_osc_packet out{};
    paraminfo_getoscvaluesforallparams(p.info, &out);
    std::vector<char> dst(static_cast<size_t>(out.capacity));
    long sum = 0;
    for (long i = 0; i < n; ++i) {
        if (!std::strcmp(what, "dispatch"))
            sum += p.dispatch(i);
        else if (!std::strcmp(what, "match"))
            sum += p.match();
        else if (!std::strcmp(what, "allvalues"))
            paraminfo_getoscvaluesforallparams(p.info, &out);
        else if (!std::strcmp(what, "copy"))
            std::memcpy(dst.data(), out.buffer, static_cast<size_t>(out.length));
        else
            return 2;
        benchmark::DoNotOptimize(dst.data());
    }
    osc_packet_freecontents(&out);
    return sum < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && !std::strcmp(argv[1], "--plain"))
        return plain(argv[2], std::atol(argv[3]), std::atol(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
