// Byte blocks stored in dictionaries as six-bit text.
#include "zov/binarydata.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
constexpr uint8_t kInvalid = 0xFF;

// Character to value, kInvalid for every character outside the alphabet.
constexpr std::array<uint8_t, 256> make_values()
{
    std::array<uint8_t, 256> v{};
    v.fill(kInvalid);
    for (uint8_t i = 0; i < 64; ++i)
        v[static_cast<unsigned char>(kAlphabet[i])] = i;
    return v;
}
constexpr std::array<uint8_t, 256> kValues = make_values();

constexpr long encoded_length(long count)
{
    return (8 * count + 5) / 6;
}

// Three bytes are four characters of the stream; a tail of one or two bytes
// gives two or three, the bits past the data read as 0.
void encode(const unsigned char *bytes, long count, char *text)
{
    long i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t v = bytes[i] | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16;
        *text++ = kAlphabet[v & 63];
        *text++ = kAlphabet[(v >> 6) & 63];
        *text++ = kAlphabet[(v >> 12) & 63];
        *text++ = kAlphabet[v >> 18];
    }
    long rest = count - i;
    if (rest) {
        uint32_t v = bytes[i] | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        for (long c = 0; c < encoded_length(rest); ++c, v >>= 6)
            *text++ = kAlphabet[v & 63];
    }
    *text = 0;
}

// Writes the value's six bits at bit 6 * index of the zero-filled block,
// dropping those past its end.
void put_bits(unsigned char *bytes, long count, long index, uint32_t value)
{
    long bit = 6 * index;
    long byte = bit / 8;
    int shift = static_cast<int>(bit % 8);
    if (byte < count)
        bytes[byte] |= static_cast<unsigned char>(value << shift);
    if (shift > 2 && byte + 1 < count)
        bytes[byte + 1] |= static_cast<unsigned char>(value >> (8 - shift));
}

// Every character is checked, also those whose bits lie past the block.
bool decode(const char *text, unsigned char *bytes, long count)
{
    long i = 0;
    const auto *t = reinterpret_cast<const unsigned char *>(text);
    // Whole groups of four characters that fill three bytes of the block.
    for (; 3 * (i / 4) + 3 <= count; i += 4) {
        uint8_t a = kValues[t[i]];
        if (a == kInvalid)
            break;
        uint8_t b = kValues[t[i + 1]], c = 0, d = 0;
        if (b == kInvalid || (c = kValues[t[i + 2]]) == kInvalid || (d = kValues[t[i + 3]]) == kInvalid)
            break;
        uint32_t v = a | uint32_t(b) << 6 | uint32_t(c) << 12 | uint32_t(d) << 18;
        long o = 3 * (i / 4);
        bytes[o] = static_cast<unsigned char>(v);
        bytes[o + 1] = static_cast<unsigned char>(v >> 8);
        bytes[o + 2] = static_cast<unsigned char>(v >> 16);
    }
    for (; t[i]; ++i) {
        uint8_t v = kValues[t[i]];
        if (v == kInvalid)
            return false;
        put_bits(bytes, count, i, v);
    }
    return true;
}

t_string *string_of(const t_atom *a)
{
    if (atom_gettype(a) != ATOM_OBJECT)
        return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(a));
    return o && object_valid(o) && object_classname(o) == gensym("string") ? reinterpret_cast<t_string *>(o)
                                                                           : nullptr;
}

} // namespace

extern "C" {

t_zov_err binarydata_appendtodictionary(const void *bytes, long count, t_symbol *key, t_symbol *type,
                                        t_dictionary *d)
{
    if (!d || !key || count < 0 || (count && !bytes))
        return -1;
    auto *text = static_cast<char *>(sysmem_newptr(encoded_length(count) + 1));
    if (!text)
        return -1;
    encode(static_cast<const unsigned char *>(bytes), count, text);
    t_string *s = string_new(nullptr);
    if (!s) {
        sysmem_freeptr(text);
        return -1;
    }
    string_setptr(s, text);
    t_atom av[3];
    atom_setlong(&av[0], count);
    atom_setsym(&av[1], type ? type : gensym(""));
    atom_setobj(&av[2], s);
    t_atomarray *array = atomarray_newflags(3, av, ATOMARRAY_FLAG_OWNED);
    if (!array) {
        object_free(s);
        return -1;
    }
    dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(array));
    return 0;
}

t_zov_err atomarray_decodebinarydata(t_atomarray *a, char **bytes, long *count, t_symbol **type)
{
    if (bytes)
        *bytes = nullptr;
    if (count)
        *count = 0;
    if (type)
        *type = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (!a || !bytes || !count || !type || atomarray_getatoms(a, &ac, &av) != 0 || ac < 3)
        return -1;
    t_atom_long n = atom_getlong(&av[0]);
    t_string *s = string_of(&av[2]);
    const char *text = s ? string_getptr(s) : nullptr;
    if (n < 1 || !s)
        return -1;
    auto *block = static_cast<unsigned char *>(sysmem_newptrclear(n));
    if (!block)
        return -1;
    if (text && !decode(text, block, static_cast<long>(n))) {
        sysmem_freeptr(block);
        return -1;
    }
    *bytes = reinterpret_cast<char *>(block);
    *count = static_cast<long>(n);
    *type = atom_getsym(&av[1]);
    return 0;
}

}
