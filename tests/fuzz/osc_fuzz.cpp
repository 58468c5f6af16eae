// libFuzzer target for the OSC packet decoders (built by tests/fuzz/build.sh
// osc). The input, in a block of exactly its size, is read as a message (its
// arguments, routed, as a bundle element when its size field fits), as a
// bundle into a dictionary, and as addresses; whatever decodes is encoded
// again and must decode back to as many atoms. Nothing may read outside the
// bytes given, leak or hang.
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/osc.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void quiet(void *, t_object *, long, long, const char *, const char *) {}

void free_atoms(long ac, t_atom *av)
{
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT)
            object_free(atom_getobj(av + i));
    sysmem_freeptr(av);
}

// Atoms of a decoded message written as one element and read back.
void round_trip(t_symbol *address, long ac, t_atom *av)
{
    int32_t end = 0, capacity = 0;
    char *buffer = nullptr;
    if (osc_util_ZovAtomsToOSCMessage(address ? address->s_name : "", ac, av, &end, &capacity, &buffer) == ERR_NONE) {
        t_symbol *again = nullptr;
        long bc = 0;
        t_atom *bv = nullptr;
        if (osc_util_OSCMessageElemToZovAtoms(buffer, &again, &bc, &bv) != ERR_NONE || bc != ac)
            std::abort(); // what the encoder wrote must read back whole
        free_atoms(bc, bv);
    }
    sysmem_freeptr(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        zov_core_init(ZOV_TARGET_RTAPP | ZOV_TARGET_RUNTIME);
        zovcore_default_set_posthook(quiet, nullptr, nullptr);
        return true;
    }();
    (void)started;

    char *bytes = static_cast<char *>(std::malloc(size ? size : 1));
    std::memcpy(bytes, data, size);
    const long length = static_cast<long>(size);

    t_symbol *address = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (osc_util_OSCMessageToZovAtoms(length, bytes, &address, &ac, &av) == ERR_NONE)
        round_trip(address, ac, av);
    free_atoms(ac, av);

    ac = 0;
    av = nullptr;
    osc_util_routeOSCMessageToZovAtoms(length, bytes, size > 0 ? data[0] % 16 : 0, &address, &ac, &av);
    free_atoms(ac, av);

    // An element's size field bounds its message: a caller takes elements
    // only from inside a packet, so only sizes that fit are tried.
    if (size >= 4 && osc_util_readInt32(bytes) >= 0 && osc_util_readInt32(bytes) <= length - 4) {
        ac = 0;
        av = nullptr;
        osc_util_routeOSCMessageElemToZovAtoms(bytes, size > 4 ? data[4] % 8 : 0, &address, &ac, &av);
        free_atoms(ac, av);
    }

    t_dictionary *d = dictionary_new();
    osc_util_OSCBundleToDictionary(length, bytes, d);
    object_free(d);

    osc_util_OSCAddressToSymbol(length, bytes);
    osc_util_routeOSCAddressToSymbol(length, bytes, 1);
    std::free(bytes);
    return 0;
}
