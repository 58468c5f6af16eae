// Compressed patcher text (zlib data in the UI toolkit's base-64 form, cut
// into lines between marker lines) and the MD5 digest: the forms in which
// binary data travels as text.
#include "core/containers/compression.h"
#include "core/symbols/text/crypto_library.h"

#include "zov/dictionary_text.h"
#include "zov/sysmem.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Turns patcher text into zlib data written as base-64 characters and back, and gives MD5 digests
// as hex text. Compressing goes through encode, which deflates and then encodes; the result is
// either cut into lines between markers or stored bare. Decompressing goes through decode_range,
// which filters the characters, decodes them and inflates into the caller's handle. Both
// directions catch std::bad_alloc inside, so that a lack of memory reaches the extern "C" callers
// as an error code.
constexpr char kWrapperOpen[] = "<pre><code>";
constexpr char kBeginMarker[] = "----------begin_zov5_patcher----------";
constexpr char kEndMarker[] = "-----------end_zov5_patcher-----------";
constexpr char kWrapperClose[] = "</code></pre>";
constexpr long kMarkerLength = 38;
constexpr long kLineLength = 60;
constexpr int kCompressionLevel = 9;
// Decompression grows its output by this much whenever less than
// kInflateMinFree bytes are left.
constexpr t_ptr_size kInflateStep = 32768;
constexpr t_ptr_size kInflateMinFree = 1024;

// The marker searches and the writer compare or copy exactly kMarkerLength bytes of either marker,
// so a changed marker text must keep to 38 characters or change the constant.
static_assert(sizeof kBeginMarker - 1 == kMarkerLength && sizeof kEndMarker - 1 == kMarkerLength);

constexpr char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

// Values of the characters '+' to 'z'; characters outside the alphabet in
// that range count as 0.
constexpr signed char kFirstDecoded = '+';
constexpr int kDecodedCount = 'z' - '+' + 1;

// Inverse of kAlphabet, built at compile time: 'A' gives 1 because it stands at index 1. '.' gives
// 0, the same as the gaps, so a zero does not tell a valid character from a gap.
struct decoding_table {
    unsigned char value[kDecodedCount] = {};
    constexpr decoding_table()
    {
        for (int i = 0; i < 64; ++i)
            value[kAlphabet[i] - kFirstDecoded] = static_cast<unsigned char>(i);
    }
};
constexpr decoding_table kDecoding;

// The characters the compressed data consists of.
bool is_data_char(char c)
{
    // Stricter than the decoder, which takes the whole range from '+' to 'z': characters such as
    // '/' would decode as zero bits and shift the rest, so decode_range drops them beforehand.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '.';
}

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The first begin marker starting below length - 38 and before a NUL, or -1.
long find_begin_marker(const char *text, long length)
{
    // The bound keeps memcmp inside the text; it is zero or negative for 38 characters or fewer,
    // and the loop then does not run.
    for (long p = 0; p < length - kMarkerLength && text[p]; ++p)
        if (text[p] == '-' && std::memcmp(text + p, kBeginMarker, kMarkerLength) == 0)
            return p;
    return -1;
}

// The zlib stream of the text in the toolkit's base-64 form; false when
// memory fails.
bool encode(const char *text, long length, std::string *encoded)
{
    try {
        uLongf size = compressBound(static_cast<uLong>(length));
        std::vector<unsigned char> packed(size);
        if (compress2(packed.data(), &size, reinterpret_cast<const Bytef *>(text), static_cast<uLong>(length),
                      kCompressionLevel) != Z_OK)
            return false;
        *encoded = zov_compression::toolkit_base64_encode(packed.data(), size);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// Sizes the handle and clears it, so that the text written ends with NULs.
bool size_output(t_handle h, t_ptr_size size)
{
    if (sysmem_resizehandle(h, size))
        return false;
    std::memset(*h, 0, static_cast<size_t>(size));
    return true;
}

// Inflates data into the handle, NUL-terminated. complete tells whether
// the stream ended as a zlib stream must; false only when memory fails.
bool inflate_into(const unsigned char *data, size_t size, t_handle h, bool *complete)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef *>(data);
    zs.avail_in = static_cast<uInt>(size);
    t_ptr_size used = 0;
    int ret = Z_OK;
    for (;;) {
        // The handle's present size is used first and its old content overwritten. An empty handle
        // grows to 32768 bytes, and to 65536 once fewer than 1024 of those are left.
        t_ptr_size capacity = sysmem_handlesize(h);
        if (capacity - used < kInflateMinFree) {
            capacity += kInflateStep;
            if (sysmem_resizehandle(h, capacity)) {
                inflateEnd(&zs);
                return false;
            }
        }
        uInt room = static_cast<uInt>(std::min<t_ptr_size>(capacity - used, UINT32_MAX));
        // Taken from *h anew in each round, since the resize above may have moved the block.
        zs.next_out = reinterpret_cast<Bytef *>(*h + used);
        zs.avail_out = room;
        ret = inflate(&zs, Z_NO_FLUSH);
        used += room - zs.avail_out;
        // Z_BUF_ERROR: the input ran out before the stream's end.
        if (ret != Z_OK)
            break;
    }
    inflateEnd(&zs);
    *complete = ret == Z_STREAM_END;
    // Damaged or cut data also gets here: what was inflated so far stays in the handle, trimmed to
    // its length, and complete alone tells the difference.
    return sysmem_resizehandle(h, used) == 0 && sysmem_nullterminatehandle(h) == 0;
}

// Keeps the data characters of text[from, to), stopping at a NUL or, when
// stop_at_end is set, at the end marker; decodes and inflates them.
t_zov_err decode_range(const char *text, long from, long to, bool stop_at_end, t_handle h, bool *complete,
                       bool *has_data)
{
    long span = to - from;
    auto *kept = static_cast<char *>(sysmem_newptr(span > 0 ? span : 1));
    if (!kept)
        return ERR_FAILED;
    long n = 0;
    for (long i = from; i < to && text[i]; ++i) {
        // The marker's own letters and digits are data characters, so filtering alone would add
        // them to the data. The length test comes before memcmp to keep it within the range.
        if (stop_at_end && text[i] == '-' && to - i >= kMarkerLength &&
            std::memcmp(text + i, kEndMarker, kMarkerLength) == 0)
            break;
        if (is_data_char(text[i]))
            kept[n++] = text[i];
    }
    std::vector<unsigned char> bytes;
    bool decoded;
    try {
        // Without a '.' the decoder leaves bytes empty; inflating nothing then ends with complete
        // false and no text, not with an error.
        decoded = zov_compression::toolkit_base64_decode(kept, static_cast<size_t>(n), &bytes);
    } catch (const std::bad_alloc &) {
        sysmem_freeptr(kept);
        return ERR_FAILED;
    }
    sysmem_freeptr(kept);
    *has_data = decoded;
    return inflate_into(bytes.data(), bytes.size(), h, complete) ? ERR_NONE : ERR_FAILED;
}

} // namespace

namespace zov_compression {

// Fills a bit buffer with bytes from above and takes six bits off its low end per character. The
// single byte 65 (binary 01000001) gives 1 for the low six bits and 1 for the remaining two, hence
// "1.AA".
std::string toolkit_base64_encode(const unsigned char *data, size_t size)
{
    std::string out = std::to_string(size);
    out += '.';
    size_t chars = (size * 8 + 5) / 6;
    out.reserve(out.size() + chars);
    uint32_t bits = 0;
    int nbits = 0;
    size_t next = 0;
    for (size_t i = 0; i < chars; ++i) {
        // One byte is enough to refill, as it brings 8 bits and a character takes 6. After the
        // last byte the missing high bits are zero.
        if (nbits < 6 && next < size) {
            bits |= static_cast<uint32_t>(data[next++]) << nbits;
            nbits += 8;
        }
        out += kAlphabet[bits & 63];
        bits >>= 6;
        nbits = nbits > 6 ? nbits - 6 : 0;
    }
    return out;
}

bool toolkit_base64_decode(const char *text, size_t length, std::vector<unsigned char> *out)
{
    out->clear();
    size_t end = 0;
    while (end < length && text[end])
        ++end;
    const char *dot = static_cast<const char *>(std::memchr(text, '.', end));
    if (!dot)
        return false;

    // The count reads as a 32-bit number would: white space, a sign, digits.
    const char *p = text;
    while (p < dot && is_space(*p))
        ++p;
    bool negative = p < dot && *p == '-';
    if (negative)
        ++p;
    // Unsigned arithmetic wraps in a defined way: 4294967297 reads as 1, and 3000000000 turns
    // negative as int32_t, which gives an empty block.
    uint32_t count = 0;
    for (; p < dot && *p >= '0' && *p <= '9'; ++p)
        count = count * 10 + static_cast<uint32_t>(*p - '0');
    int32_t declared = static_cast<int32_t>(negative ? 0u - count : count);

    const char *chars = dot + 1;
    const char *chars_end = text + end;
    size_t valid = 0;
    for (const char *c = chars; c < chars_end; ++c)
        if (*c >= kFirstDecoded && *c < kFirstDecoded + kDecodedCount)
            ++valid;
    // Rounded up to whole bytes: "1000000.AAAA" has 4 characters, 24 bits, and so gets 3 bytes
    // instead of a million.
    size_t fillable = (valid * 6 + 7) / 8;
    size_t size = declared > 0 ? std::min(static_cast<size_t>(declared), fillable) : 0;
    out->assign(size, 0);

    // Counts bits, not bytes. For "1.AA" the first 'A' sets bit 0 and the second bit 6, giving 65
    // again; the last four bits fall past the end.
    size_t pos = 0;
    for (const char *c = chars; c < chars_end && pos < size * 8; ++c) {
        if (*c < kFirstDecoded || *c >= kFirstDecoded + kDecodedCount)
            continue;
        uint32_t v = kDecoding.value[*c - kFirstDecoded];
        // Six bits at pos, least significant first; bits past the end drop.
        for (int b = 0; b < 6 && pos + b < size * 8; ++b)
            if (v & (1u << b))
                (*out)[(pos + b) >> 3] |= static_cast<unsigned char>(1u << ((pos + b) & 7));
        pos += 6;
    }
    return true;
}

}

extern "C" {

long compression_istextcompressedjson(const char *text, long length)
{
    return text && find_begin_marker(text, length) >= 0 ? 1 : 0;
}

t_zov_err compression_compressjson(const char *text, long length, t_handle h)
{
    if (!h || length < 0 || (!text && length > 0))
        return ERR_FAILED;
    std::string encoded;
    if (!encode(text ? text : "", length, &encoded))
        return ERR_FAILED;
    auto e = static_cast<t_ptr_size>(encoded.size());
    // Markers, wrappers and their line ends take 104 bytes, and the data needs one carriage return
    // per started line of 60. For 121 characters that is 104 + 121 + 3 = 228 of the 238 bytes
    // reserved; the rest stays NUL.
    if (!size_output(h, e + e / kLineLength + 115))
        return ERR_FAILED;
    char *out = *h;
    auto put = [&out](const char *s, size_t n) {
        std::memcpy(out, s, n);
        out += n;
        *out++ = '\r';
    };
    put(kWrapperOpen, sizeof kWrapperOpen - 1);
    put(kBeginMarker, kMarkerLength);
    for (size_t i = 0; i < encoded.size(); i += kLineLength)
        put(encoded.data() + i, std::min<size_t>(kLineLength, encoded.size() - i));
    put(kEndMarker, kMarkerLength);
    put(kWrapperClose, sizeof kWrapperClose - 1);
    return ERR_NONE;
}

t_zov_err compression_compressjson_headless(const char *text, long length, t_handle h)
{
    if (!h || length < 0 || (!text && length > 0))
        return ERR_FAILED;
    std::string encoded;
    if (!encode(text ? text : "", length, &encoded))
        return ERR_FAILED;
    auto e = static_cast<t_ptr_size>(encoded.size());
    if (!size_output(h, e + e / kLineLength + 11))
        return ERR_FAILED;
    std::memcpy(*h, encoded.data(), encoded.size());
    return ERR_NONE;
}

t_zov_err compression_decompressjson(const char *text, long length, t_handle h)
{
    if (!text || !h)
        return ERR_FAILED;
    long begin = find_begin_marker(text, length);
    if (begin < 0)
        return ERR_FAILED;
    bool complete = false;
    bool has_data = false;
    // Neither flag is looked at here, so a text whose end is lost still yields the part that could
    // be inflated, with ERR_NONE.
    return decode_range(text, begin + kMarkerLength, length, true, h, &complete, &has_data);
}

t_zov_err compression_decompressjson_headless(const char *text, long length, t_handle h)
{
    if (!text || !h || length < 0)
        return ERR_FAILED;
    bool complete = false;
    bool has_data = false;
    t_zov_err err = decode_range(text, 0, length, false, h, &complete, &has_data);
    if (err != ERR_NONE)
        return err;
    // Stricter than the form with markers: a stream that does not reach its proper end is an
    // error, though the handle may then hold partial text.
    return has_data && complete ? ERR_NONE : ERR_FAILED;
}

// On success the caller owns *text, a block from sysmem_newptr with 32 hex digits and a NUL; on
// failure *text is left as it was. Empty data is refused.
t_zov_err md5_hash(const char *data, long length, char **text)
{
    if (!data || length <= 0 || !text)
        return ERR_FAILED;
    const crypto_calls *c = crypto_library();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The size test also keeps the digits within the 33 bytes allocated below.
    if (!c || !c->evp_digest(data, static_cast<size_t>(length), digest, &size, c->evp_md5(), nullptr) || size != 16)
        return ERR_FAILED;
    auto *out = static_cast<char *>(sysmem_newptr(2 * 16 + 1));
    if (!out)
        return ERR_FAILED;
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < size; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    out[2 * 16] = 0;
    *text = out;
    return ERR_NONE;
}

}
