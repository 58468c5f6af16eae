// "readint32" of 100,000 big-endian values through the file object, against
// reading the same bytes with sysfile_read, swapping them and making the
// atom array: the object should cost at most twice the bare steps (compare
// instruction counts under callgrind where the times drift).
#include "bench_scratch.h"

#include "database/fileobject/obfile.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr long kValues = 100000;

// Makes the file on the first call and returns its path. That call also starts the engine and
// registers the file object's class, so each benchmark has to call it before it uses either.
const std::string &file()
{
    static const std::string path = [] {
        zov_bench::init();
        obfile_init();
        const std::string p = zov_bench::scratch() + "/obfilebench.bin";
        std::ofstream out(p, std::ios::binary);
        for (long i = 0; i < kValues; ++i) {
            // Highest byte first: the last value, 99,999 or 0x1869F, is written as 00 01 86 9F.
            // The file is 400,000 bytes long, and the stream closes it when the initialiser
            // returns.
            const unsigned char b[4] = {static_cast<unsigned char>(i >> 24), static_cast<unsigned char>(i >> 16),
                                        static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)};
            out.write(reinterpret_cast<const char *>(b), 4);
        }
        return p;
    }();
    return path;
}

void BM_readint32(benchmark::State &state)
{
    t_atom args[2];
    atom_setsym(args, gensym(file().c_str()));
    atom_setsym(args + 1, gensym("read"));
    auto *x = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("obfile"), 2, args));
    object_attr_setsym(x, gensym("byteorder"), gensym("big"));
    t_atom count;
    atom_setlong(&count, kValues);
    for (auto _ : state) {
        // Back to the start for each pass, or the second would begin where the first stopped, at
        // the end of the file.
        object_attr_setlong(x, gensym("position"), 0);
        t_atom rv;
        // Begins as a long, so that the type test below also catches a call that leaves the result
        // untouched.
        atom_setlong(&rv, 0);
        object_method_typed(x, gensym("readint32"), 1, &count, &rv);
        if (rv.a_type != ATOM_OBJECT) {
            state.SkipWithError("nothing read");
            break;
        }
        // Each pass gets a new object as its result, and freeing it is part of the time, as it is
        // in the bare loop.
        object_free(atom_getobj(&rv));
    }
    object_free(x);
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_readint32)->Unit(benchmark::kMicrosecond);

void BM_read_swap_array(benchmark::State &state)
{
    short folder = 0;
    char name[MAX_PATH_CHARS];
    path_frompathname(file().c_str(), &folder, name);
    t_filehandle f = nullptr;
    path_opensysfile(name, folder, &f, PATH_READ_PERM);
    // Both buffers are made once, outside the timing; the loop pays only for the read, the swap
    // and the atom array.
    std::vector<unsigned char> bytes(4 * kValues);
    std::vector<t_atom> atoms(kValues);
    for (auto _ : state) {
        sysfile_setpos(f, SYSFILE_FROMSTART, 0);
        // Set again in each pass because sysfile_read gets its address and can change it to the
        // number of bytes read.
        t_ptr_uint n = bytes.size();
        sysfile_read(f, &n, bytes.data());
        for (long i = 0; i < kValues; ++i) {
            const unsigned char *p = bytes.data() + 4 * i;
            // The bytes are widened to uint32_t before the shift, so a high byte of 0x80 or more
            // does not overflow an int. The cast then restores the sign: FF FF FF FF gives -1.
            atom_setlong(&atoms[static_cast<size_t>(i)],
                         static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]));
        }
        object_free(atomarray_new(kValues, atoms.data()));
    }
    sysfile_close(f);
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_read_swap_array)->Unit(benchmark::kMicrosecond);

}
