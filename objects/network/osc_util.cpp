// The small pieces of OSC packets: big-endian numbers, padded strings,
// bundle headers, addresses as symbols, and packets passed out of an outlet.
#include "zov/osc.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <cstring>
#include <string>

namespace {

constexpr char k_bundle_tag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
// What a packet of no bytes is sent as: a bundle without elements.
constexpr char k_empty_bundle[16] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0', 0, 0, 0, 0, 0, 0, 0, 0};

uint32_t read_be32(const unsigned char *b)
{
    // Each byte is widened before its shift, since a first byte of 0x80 or more would not fit a
    // signed int. Reading bytewise works for any alignment and host order: 00 00 01 02 gives 258.
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           b[3];
}

// The address's length within the first length bytes.
long bounded_length(long length, const char *address)
{
    if (!address || length <= 0)
        return 0;
    const void *zero = std::memchr(address, 0, static_cast<size_t>(length));
    // Without a zero in range, all length bytes belong to the address.
    return zero ? static_cast<const char *>(zero) - address : length;
}

t_symbol *symbol_of(const char *text, long n)
{
    // The bytes need not end in a zero, so a terminated copy is made for gensym.
    return n > 0 ? gensym(std::string(text, static_cast<size_t>(n)).c_str()) : _sym_nothing;
}

} // namespace

extern "C" {

// Size of the text in a packet, zero and padding included: "abc" gives 4, "abcd" gives 8, an empty
// text 4, but null gives 0.
long osc_pstrlen(const char *text)
{
    return text ? static_cast<long>((std::strlen(text) + 4) & ~static_cast<size_t>(3)) : 0;
}

int32_t osc_util_readInt32(const void *bytes)
{
    return static_cast<int32_t>(read_be32(static_cast<const unsigned char *>(bytes)));
}

float osc_util_readFloat(const void *bytes)
{
    const uint32_t bits = read_be32(static_cast<const unsigned char *>(bytes));
    float f;
    // Copying the bits reinterprets them without breaking the aliasing rules, which a pointer cast
    // would.
    std::memcpy(&f, &bits, 4);
    return f;
}

double osc_util_readDouble(const void *bytes)
{
    auto *b = static_cast<const unsigned char *>(bytes);
    // The high word comes first in the packet.
    const uint64_t bits = static_cast<uint64_t>(read_be32(b)) << 32 | read_be32(b + 4);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

long osc_util_writeInt32(void *buffer, int32_t value)
{
    auto *at = static_cast<unsigned char *>(buffer);
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
    return 4;
}

long osc_util_writeFloat(void *buffer, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return osc_util_writeInt32(buffer, static_cast<int32_t>(bits));
}

// Returns the padded size but writes only the count characters, so the buffer must already be
// zeroed where terminator and padding go. A null buffer or text just measures: 3 gives 4, 4 gives
// 8.
long osc_util_writeString(void *buffer, long count, const char *text)
{
    if (count <= 0)
        return 4;
    if (buffer && text)
        std::memcpy(buffer, text, static_cast<size_t>(count));
    return (count + 4) & ~3L;
}

// buffer must have room for 16 bytes. A given timetag is copied as it stands, so it must already
// be in packet byte order.
long osc_util_writeOSCBundleHeader(void *buffer, const void *timetag)
{
    auto *b = static_cast<char *>(buffer);
    std::memcpy(b, k_bundle_tag, 8);
    if (timetag)
        std::memcpy(b + 8, timetag, 8);
    else
        std::memset(b + 8, 0, 8);
    return 16;
}

t_symbol *osc_util_OSCAddressToSymbol(long length, const char *address)
{
    return symbol_of(address, bounded_length(length, address));
}

// The symbol of the address from offset on: "/a/b" with offset 2 gives "/b". An offset at or past
// the terminating zero gives _sym_nothing.
t_symbol *osc_util_routeOSCAddressToSymbol(long length, const char *address, long offset)
{
    const long n = bounded_length(length, address);
    if (offset < 0 || offset >= length || offset >= n)
        return _sym_nothing;
    return symbol_of(address + offset, n - offset);
}

void osc_util_DictionaryToOSCBundle(void) {}

void osc_util_outletOSC(void *, void *outlet, long length, const char *bytes)
{
    if (!outlet)
        return;
    if (length <= 0 || !bytes) {
        length = sizeof k_empty_bundle;
        bytes = k_empty_bundle;
    }
    t_atom av[2];
    atom_setlong(av, length);
    // The bytes travel as an address in an integer atom and are not copied here, so the caller
    // must keep them alive until the outlet call returns.
    atom_setlong(av + 1, reinterpret_cast<t_atom_long>(bytes));
    outlet_anything(outlet, gensym("FullPacket"), 2, av);
}

}
