// Decoding OSC messages into atoms and bundles into dictionaries. Every
// read is checked against the length the caller gives: datagrams come from
// the network, and their own size fields are not to be trusted.
#include "zov/osc.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstring>

namespace {

constexpr char k_bundle_tag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
// Blobs nest; past this depth a packet is taken as malformed rather than
// let it run the decoding thread out of stack.
constexpr int k_max_blob_depth = 32;
// Kept per thread, so decodings on different threads do not add to each other's depth.
thread_local int t_blob_depth = 0;
// Makes the enclosing levels fail too, since blob_dictionary drops the error its decoder returns;
// cleared when an outermost payload call starts.
thread_local bool t_too_deep = false;

// Bytes [pos, end) of one message.
struct reader {
    const char *bytes;
    long end;

    // n is compared with end - pos because pos + n could overflow; a span of 0 bytes at end
    // passes.
    bool has(long pos, long n) const { return pos >= 0 && n >= 0 && pos <= end && n <= end - pos; }

    // The length of the string at pos, or -1 when its zero is missing.
    long string_at(long pos) const
    {
        if (!has(pos, 1))
            return -1;
        const void *zero = std::memchr(bytes + pos, 0, static_cast<size_t>(end - pos));
        return zero ? static_cast<const char *>(zero) - (bytes + pos) : -1;
    }

    // Has no range check of its own; has() must cover 4 bytes at pos first.
    uint32_t be32(long pos) const { return static_cast<uint32_t>(osc_util_readInt32(bytes + pos)); }
};

// A string takes its n bytes, at least one zero and padding to a multiple of 4: 3 gives 4, 4 gives
// 8.
inline long padded(long n)
{
    return (n + 4) & ~3L;
}

// Atoms decoded but kept by nobody: the objects inside them are ours.
void free_objects(long ac, t_atom *av)
{
    for (long i = 0; i < ac; ++i)
        if (atom_gettype(av + i) == ATOM_OBJECT)
            object_free(atom_getobj(av + i));
}

// A blob holds a nested bundle or a single message. Malformed content still gives a dictionary,
// perhaps an empty one; null means that none could be made.
t_dictionary *blob_dictionary(const char *data, long size)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    if (size >= 8 && std::memcmp(data, k_bundle_tag, 8) == 0) {
        osc_util_OSCBundleToDictionary(size, data, d);
        return d;
    }
    // The values decoded before a failure still go in under the address.
    t_symbol *address = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    osc_util_OSCMessageToZovAtoms(size, data, &address, &ac, &av);
    if (address && address != _sym_nothing) {
        if (ac == 1)
            dictionary_appendatom(d, address, av);
        else
            dictionary_appendatoms(d, address, ac, av);
    } else {
        free_objects(ac, av);
    }
    sysmem_freeptr(av);
    return d;
}

// The argument at pos for the tag into *a; the position after it, or -1.
long decode_argument(const reader &r, char tag, long pos, t_atom *a)
{
    switch (tag) {
    case 'i':
        if (!r.has(pos, 4))
            return -1;
        // The cast to int32_t keeps the sign: 0xFFFFFFFF becomes -1, not 4294967295.
        atom_setlong(a, static_cast<int32_t>(r.be32(pos)));
        return pos + 4;
    case 'f': {
        if (!r.has(pos, 4))
            return -1;
        uint32_t bits = r.be32(pos);
        float f;
        std::memcpy(&f, &bits, 4);
        atom_setfloat(a, f);
        return pos + 4;
    }
    case 'd': {
        if (!r.has(pos, 8))
            return -1;
        uint64_t bits = static_cast<uint64_t>(r.be32(pos)) << 32 | r.be32(pos + 4);
        double f;
        std::memcpy(&f, &bits, 8);
        atom_setfloat(a, f);
        return pos + 8;
    }
    case 's': {
        long n = r.string_at(pos);
        if (n < 0)
            return -1;
        t_string *s = string_new_fromcstring(r.bytes + pos, n);
        if (!s)
            return -1;
        atom_setobj(a, s);
        // May step past the end when the padding of a last string is missing; that is accepted,
        // and has() rejects the position if another argument follows.
        return pos + padded(n);
    }
    case 'b': {
        if (!r.has(pos, 4))
            return -1;
        long size = static_cast<int32_t>(r.be32(pos));
        if (!r.has(pos + 4, size))
            return -1;
        if (t_blob_depth >= k_max_blob_depth) {
            // Returning -1 alone would fail just this message and leave the outer dictionaries
            // looking valid; the flag carries the failure to the top.
            t_too_deep = true;
            return -1;
        }
        ++t_blob_depth;
        t_dictionary *d = blob_dictionary(r.bytes + pos + 4, size);
        --t_blob_depth;
        // d was built around the blob that went too deep, so it is dropped at each level on the
        // way out.
        if (t_too_deep && d)
            object_free(d);
        if (t_too_deep || !d)
            return -1;
        atom_setobj(a, d);
        return pos + 4 + size;
    }
    default:
        // The size of an unknown argument is not known, so nothing after it could be located.
        return -1;
    }
}

} // namespace

extern "C" {

t_zov_err osc_util_OSCMessageToZovAtoms(long length, const char *message, t_symbol **address, long *argc,
                                        t_atom **argv)
{
    if (address)
        *address = _sym_nothing;
    if (!message) {
        if (argc)
            *argc = 0;
        if (argv)
            *argv = nullptr;
        return ERR_FAILED;
    }
    reader r{message, length};
    // The zero must be found before gensym reads the address up to it.
    long n = r.string_at(0);
    if (n < 0) {
        if (argc)
            *argc = 0;
        if (argv)
            *argv = nullptr;
        return ERR_FAILED;
    }
    if (address)
        *address = gensym(message);
    // The address stays set when this fails, which blob_dictionary uses to keep the values decoded
    // so far.
    return osc_util_OSCMessagePayloadToZovAtoms(length, message, argc, argv);
}

t_zov_err osc_util_routeOSCMessageToZovAtoms(long length, const char *message, long offset, t_symbol **address,
                                             long *argc, t_atom **argv)
{
    if (address)
        *address = osc_util_routeOSCAddressToSymbol(length, message, offset);
    return osc_util_OSCMessagePayloadToZovAtoms(length, message, argc, argv);
}

t_zov_err osc_util_OSCMessageElemToZovAtoms(const char *element, t_symbol **address, long *argc, t_atom **argv)
{
    return osc_util_routeOSCMessageElemToZovAtoms(element, 0, address, argc, argv);
}

t_zov_err osc_util_routeOSCMessageElemToZovAtoms(const char *element, long offset, t_symbol **address, long *argc,
                                                 t_atom **argv)
{
    const long size = element ? osc_util_readInt32(element) : -1;
    if (size < 0) {
        if (address)
            *address = _sym_nothing;
        if (argc)
            *argc = 0;
        if (argv)
            *argv = nullptr;
        return ERR_FAILED;
    }
    return osc_util_routeOSCMessageToZovAtoms(size, element + 4, offset, address, argc, argv);
}

// On a bad argument it returns ERR_FAILED but leaves the earlier atoms in argc and argv, so the
// caller has the array and its objects to free either way.
t_zov_err osc_util_OSCMessagePayloadToZovAtoms(long length, const char *message, long *argc, t_atom **argv)
{
    if (!argc || !argv)
        return ERR_FAILED;
    *argc = 0;
    *argv = nullptr;
    if (!message)
        return ERR_FAILED;
    // A nested call runs with a depth above 0 and must leave the flag for the levels around it.
    if (t_blob_depth == 0)
        t_too_deep = false;
    const reader r{message, length};
    const long address_length = r.string_at(0);
    if (address_length < 0)
        return ERR_FAILED;
    const long tags_at = padded(address_length);
    // A message that ends after its address has no arguments.
    long ntags = r.has(tags_at, 1) ? r.string_at(tags_at) : 0;
    if (ntags < 0)
        return ERR_FAILED;
    *argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>((ntags > 0 ? ntags : 1) * sizeof(t_atom))));
    if (!*argv)
        return ERR_FAILED;
    // The array has been allocated even here, so a message without arguments still leaves one to
    // free.
    if (ntags < 2)
        return ERR_NONE;
    // For the address "/a" and the tags ",if", tags_at is 4 and ntags is 3, so the first argument
    // is at 8 and the second at 12. The loop starts at 1 to skip the comma.
    long pos = tags_at + padded(ntags);
    for (long i = 1; i < ntags; ++i) {
        pos = decode_argument(r, message[tags_at + i], pos, *argv + *argc);
        if (pos < 0)
            return ERR_FAILED;
        ++*argc;
    }
    return ERR_NONE;
}

t_zov_err osc_util_OSCBundleToDictionary(long length, const char *bundle, t_dictionary *d)
{
    // 16 bytes hold the tag and 8 bytes that are passed over, so no element fits; this succeeds
    // before d or the tag is checked.
    if (length <= 16 || !bundle)
        return ERR_NONE;
    if (length % 4 != 0 || std::memcmp(bundle, k_bundle_tag, 8) != 0)
        return ERR_FAILED;
    const reader r{bundle, length};
    // Every element must lie inside the bundle before any is added.
    for (long pos = 16; pos < length;) {
        if (!r.has(pos, 4))
            return ERR_FAILED;
        long size = static_cast<int32_t>(r.be32(pos));
        if (!r.has(pos + 4, size))
            return ERR_FAILED;
        // size is at least 0 here, so pos grows by 4 or more and the loop ends.
        pos += 4 + size;
    }
    if (!d)
        return ERR_FAILED;
    for (long pos = 16; pos < length;) {
        // Needs no check, as the first pass covered the same positions.
        long size = static_cast<int32_t>(r.be32(pos));
        t_symbol *address = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        // An element without an address has no key to go under.
        if (osc_util_OSCMessageToZovAtoms(size, bundle + pos + 4, &address, &ac, &av) == ERR_NONE && address &&
            address != _sym_nothing) {
            if (ac == 1)
                dictionary_appendatom(d, address, av);
            else
                dictionary_appendatoms(d, address, ac, av);
        } else {
            // Unlike in blob_dictionary, values decoded before a failure are dropped; the loop
            // goes on to the next element and the result stays ERR_NONE.
            free_objects(ac, av);
        }
        sysmem_freeptr(av);
        pos += 4 + size;
    }
    return ERR_NONE;
}

}
