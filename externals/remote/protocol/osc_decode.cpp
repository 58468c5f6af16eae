/*
 * Decodes one OSC message by moving a bounds-checked Reader through the frame: first the address,
 * then the type tags, then one argument per tag. The tag string drives the loop in osc_decode, and
 * each tag decides how many bytes are consumed, so tags and data must be read in step. The
 * conversion helpers afterwards pick the field of OscArgument that matches its type.
 */
#include "osc_decode.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace protocol {

namespace {

// Cursor over a borrowed buffer, which must outlive it. `at` stays at or below `size`, because
// every advance follows a successful `need`.
struct Reader {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;

    void need(std::size_t n, const char *what) const
    {
        // Comparing with the bytes left avoids the overflow that `at + n` could have, and relies
        // on `at` not exceeding `size`.
        if (n > size - at)
            throw std::runtime_error(std::string(what) + " beyond the end of the message");
    }
    // A null-terminated string padded to 4 bytes.
    std::string string(const char *what)
    {
        const void *end = std::memchr(data + at, 0, size - at);
        if (!end)
            throw std::runtime_error(std::string("unterminated ") + what);
        std::size_t length = static_cast<const std::uint8_t *>(end) - (data + at);
        std::string s(reinterpret_cast<const char *>(data + at), length);
        // The terminator is counted too: length 3 takes 4 bytes, while length 4 takes 8.
        std::size_t padded = (length + 4) & ~std::size_t(3);
        need(padded, what);
        at += padded;
        return s;
    }
    std::uint32_t u32()
    {
        need(4, "argument");
        std::uint32_t v = (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
                          (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
        at += 4;
        return v;
    }
    std::uint64_t u64()
    {
        // The high half is read in its own statement, because the order of two u32() calls within
        // one expression would be unspecified.
        std::uint64_t high = u32();
        return (high << 32) | u32();
    }
};

} // namespace

OscMessage osc_decode(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size % 4 != 0)
        throw std::runtime_error("message size " + std::to_string(size) + " is not a positive multiple of 4");
    Reader r{data, size};
    OscMessage m;
    m.address = r.string("address");
    if (m.address == "#bundle")
        throw std::runtime_error("bundles are not accepted");
    // An address with no tag string is accepted as a message without arguments. The check also
    // keeps the next read inside the buffer.
    if (r.at == size)
        return m;
    if (data[r.at] != ',')
        throw std::runtime_error("missing type tags");
    std::string tags = r.string("type tags");
    int depth = 0;
    // Starts at 1 to skip the comma.
    for (std::size_t i = 1; i < tags.size(); ++i) {
        OscArgument a;
        a.type = tags[i];
        switch (a.type) {
        case 'i':
            // The cast to a signed 32-bit value extends the sign: 0xFFFFFFFF becomes -1, whereas
            // 'r' and 'm' would keep 4294967295.
            a.integer = static_cast<std::int32_t>(r.u32());
            break;
        case 'c':
            a.integer = r.u32() & 0xFF;
            break;
        case 'r':
        case 'm':
            a.integer = r.u32();
            break;
        case 'h':
        case 't':
            a.integer = static_cast<std::int64_t>(r.u64());
            break;
        case 'f': {
            std::uint32_t bits = r.u32();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            a.real = f;
            break;
        }
        case 'd': {
            std::uint64_t bits = r.u64();
            std::memcpy(&a.real, &bits, sizeof a.real);
            break;
        }
        case 's':
        case 'S':
            a.text = r.string("string argument");
            break;
        case 'b': {
            std::uint32_t length = r.u32();
            // Blobs have no terminator, so 5 bytes take 8 but 4 take just 4. Only `length` bytes
            // are copied, though the cursor also skips the padding.
            std::size_t padded = (std::size_t(length) + 3) & ~std::size_t(3);
            r.need(padded, "blob");
            a.text.assign(reinterpret_cast<const char *>(data + r.at), length);
            r.at += padded;
            break;
        }
        case 'T':
        case 'F':
        case 'N':
        case 'I':
            break;
        case '[':
            // The depth only checks that brackets balance; the marker itself is still appended as
            // an argument.
            ++depth;
            break;
        case ']':
            if (depth == 0)
                throw std::runtime_error("array end without a beginning");
            --depth;
            break;
        default:
            throw std::runtime_error(std::string("unknown type tag '") + a.type + "'");
        }
        m.arguments.push_back(std::move(a));
    }
    if (depth != 0)
        throw std::runtime_error("unterminated array");
    return m;
}

bool osc_is_numeric(const OscArgument &a) noexcept
{
    return a.type == 'd' || a.type == 'f' || a.type == 'h' || a.type == 'i';
}

double osc_as_double(const OscArgument &a) noexcept
{
    return a.type == 'd' || a.type == 'f' ? a.real : static_cast<double>(a.integer);
}

std::int64_t osc_as_int64(const OscArgument &a) noexcept
{
    if (a.type != 'd' && a.type != 'f')
        return a.integer;
    // A hostile frame may carry NaN or a huge value: converting those is undefined.
    if (std::isnan(a.real))
        return 0;
    // The limit is 2^63, which a double holds exactly, while the largest int64 is one less and has
    // no exact double. Hence >= here, but < below, where -2^63 itself converts.
    if (a.real >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (a.real < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(a.real);
}

} // namespace protocol
