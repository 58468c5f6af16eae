// Six-bit coding of a 1 MB block into a dictionary entry and back, in bytes
// of data per second.
#include "zov/binarydata.h"

#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times the coding of a fixed 1 MB block into a dictionary entry and the decoding of that entry,
// each in its own benchmark. Both start the kernel through a function that does so once per
// process, then build the same block before the timed loop. Throughput counts the raw bytes, not
// the longer coded text.
constexpr long kBytes = 1 << 20;

void start()
{
    static const bool started = (zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME), true);
    (void)started;
}

std::vector<unsigned char> block()
{
    std::vector<unsigned char> b(kBytes);
    // A fixed nonzero seed gives the same bytes on each call, and this shift-and-xor generator
    // never reaches zero from a nonzero state, so the block can't decay into a run of zeros.
    uint32_t x = 2463534242u;
    for (auto &c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<unsigned char>(x);
    }
    return b;
}

void BM_binarydata_encode(benchmark::State &state)
{
    start();
    std::vector<unsigned char> data = block();
    for (auto _ : state) {
        // Making and freeing the dictionary is part of the timed pass, so each pass encodes into
        // an empty one.
        t_dictionary *d = dictionary_new();
        binarydata_appendtodictionary(data.data(), kBytes, gensym("preview_image"), gensym("png"), d);
        object_free(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_binarydata_encode)->Unit(benchmark::kMillisecond);

void BM_binarydata_decode(benchmark::State &state)
{
    start();
    std::vector<unsigned char> data = block();
    t_dictionary *d = dictionary_new();
    binarydata_appendtodictionary(data.data(), kBytes, gensym("preview_image"), gensym("png"), d);
    t_object *array = nullptr;
    // The array is not freed here; only the dictionary is, after the loop, because the array is
    // read in each pass.
    dictionary_getatomarray(d, gensym("preview_image"), &array);
    for (auto _ : state) {
        char *bytes = nullptr;
        long n = 0;
        t_symbol *type = nullptr;
        atomarray_decodebinarydata(reinterpret_cast<t_atomarray *>(array), &bytes, &n, &type);
        benchmark::DoNotOptimize(bytes);
        sysmem_freeptr(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
    object_free(d);
}
BENCHMARK(BM_binarydata_decode)->Unit(benchmark::kMillisecond);

}
