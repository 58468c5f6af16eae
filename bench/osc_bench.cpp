// Encoding and decoding the message /p 1 2.5 "ab", beside liblo doing the
// same: building and serialising, and reading the arguments back.
#include "zov/atom.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <cstring>
#include <vector>

namespace {

void start()
{
    static bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        return true;
    }();
    (void)started;
}

void zov_encode(benchmark::State &state)
{
    start();
    t_symbol *ab = gensym("ab");
    // Capacity and buffer are both passed by address. The buffer is made once outside the loop and
    // reused, so its allocation is not timed.
    int32_t cap = 256;
    char *buf = static_cast<char *>(sysmem_newptrclear(cap));
    for (auto _ : state) {
        t_atom av[3];
        atom_setlong(av, 1);
        atom_setfloat(av + 1, 2.5);
        atom_setsym(av + 2, ab);
        // Starts from 0 for each message, so they do not pile up behind one another.
        int32_t end = 0;
        osc_util_ZovAtomsToOSCMessage("/p", 3, av, &end, &cap, &buf);
        benchmark::DoNotOptimize(buf);
        benchmark::DoNotOptimize(end);
    }
    sysmem_freeptr(buf);
}
BENCHMARK(zov_encode);

void liblo_encode(benchmark::State &state)
{
    // The message takes 24 bytes: 4 for "/p", 8 for the type tags ",ifs", 4 for each number and 4
    // for "ab", padding included.
    char buf[256];
    for (auto _ : state) {
        lo_message m = lo_message_new();
        lo_message_add_int32(m, 1);
        lo_message_add_float(m, 2.5f);
        lo_message_add_string(m, "ab");
        size_t size = sizeof buf;
        lo_message_serialise(m, "/p", buf, &size);
        lo_message_free(m);
        benchmark::DoNotOptimize(buf);
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(liblo_encode);

// The message bytes without the element's size field.
std::vector<char> p_message()
{
    t_atom av[3];
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 2.5);
    atom_setsym(av + 2, gensym("ab"));
    int32_t end = 0;
    int32_t cap = 0;
    // With no buffer and a capacity of 0 the encoder allocates one itself, which is released below
    // with sysmem_freeptr.
    char *buf = nullptr;
    osc_util_ZovAtomsToOSCMessage("/p", 3, av, &end, &cap, &buf);
    // The first 4 bytes are the size field. Both decoders are given what follows it.
    std::vector<char> m(buf + 4, buf + end);
    sysmem_freeptr(buf);
    return m;
}

void zov_decode(benchmark::State &state)
{
    start();
    const std::vector<char> m = p_message();
    for (auto _ : state) {
        t_symbol *address = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        osc_util_OSCMessageToZovAtoms(static_cast<long>(m.size()), m.data(), &address, &ac, &av);
        benchmark::DoNotOptimize(atom_getlong(av));
        benchmark::DoNotOptimize(atom_getfloat(av + 1));
        // The string argument comes back as an object that the caller frees, and this must happen
        // before the atom array holding its pointer goes.
        object_free(atom_getobj(av + 2));
        sysmem_freeptr(av);
    }
}
BENCHMARK(zov_decode);

void liblo_decode(benchmark::State &state)
{
    // Needed on the liblo side too, because p_message makes its bytes with the zov encoder and
    // gensym.
    start();
    std::vector<char> m = p_message();
    for (auto _ : state) {
        int result = 0;
        lo_message msg = lo_message_deserialise(m.data(), m.size(), &result);
        // The array belongs to the message, so lo_message_free releases it and it must not be used
        // afterwards.
        lo_arg **argv = lo_message_get_argv(msg);
        benchmark::DoNotOptimize(argv[0]->i);
        benchmark::DoNotOptimize(argv[1]->f);
        // Only the address is taken; the string is read in place and not copied.
        benchmark::DoNotOptimize(&argv[2]->s);
        lo_message_free(msg);
    }
}
BENCHMARK(liblo_decode);

} // namespace
