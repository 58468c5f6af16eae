// Character sets: ICU converters behind the class "charset_converter", the
// Mac Roman converters kept for the process, UTF-8 validity and walking,
// URL encoding, and normalization form C.
#include "core/symbols/text/charset.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <unicode/uclean.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <atomic>
#include <climits>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <mutex>

// Converts text between character sets by taking it through UTF-16 code units with ICU, and tests,
// walks and normalizes UTF-8. A converter object owns a pair of ICU converters, while the two Mac
// Roman shortcuts share cached pairs under a lock; both routes end in convert_bytes, which returns
// a new sysmem block that the caller frees. The class is registered once, by charset_init or the
// first charset_converter_new, and charset_convert finds it by name, so registration has to come
// first. The Unicode functions go through utf8_to_units and units_to_nfc_utf8 instead, which
// reject malformed UTF-8 where the ICU converters substitute for it.
struct _charset_converter {
    t_object c_ob;
    UConverter *c_to;
    // Both names point into s_charsets, which is static, so the destructor leaves them alone.
    const char *c_fromname;
    const char *c_toname;
    UConverter *c_from;
};

namespace {

// name is what a caller's symbol must spell exactly, and icu is what ucnv_open receives. Several
// names may lead to one ICU table, as "utf-16" and "utf-16be" do.
struct charset_name {
    const char *name;
    const char *icu;
};

// ICU 72 knows no "MS-ANSI": Windows ANSI is its windows-1252 table.
const charset_name s_charsets[] = {
    {"utf-8", "UTF-8"},
    {"utf-16", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},
    {"iso-8859-1", "ISO-8859-1"},
    {"us-ascii", "US-ASCII"},
    {"macroman", "MACINTOSH"},
    {"ms-ansi", "windows-1252"},
    {"shift_jis", "SHIFT_JIS"},
};

const char *const k_bad_charset = "charset: could not create new converter (bad or no character set supplied)";
const char *const k_bad_init = "charset: could not create new converter (error initializing converter)";
const char *const k_no_memory = "charset: memory error allocating temporary character buffer";

// The work buffers are 2n + 1 code units and 4n + 1 bytes, and ICU counts
// in int32_t: longer inputs cannot be converted in one call.
constexpr long k_max_input = (INT32_MAX - 1) / 4;

// Written only inside the call_once of converter_class; stays null if class_new failed.
t_class *s_converter_class = nullptr;
std::once_flag s_init_once;

// ICU converters keep state between calls: each cached pair is used by one
// thread at a time.
struct cached_converter {
    std::mutex lock;
    UConverter *from = nullptr;
    UConverter *to = nullptr;
};
// Each pair is opened by its first conversion and then kept open. The two directions have separate
// locks, so they don't wait for each other.
cached_converter s_from_macroman;
cached_converter s_to_macroman;

// Set by the first failed UTF8ToUnicode, so that its message is posted once per process.
std::atomic<bool> s_posted_non_utf8{false};

// Gives null for a null symbol or a name not in the table. The comparison is case-sensitive:
// "utf-8" is found, "UTF-8" is not.
const char *icu_name(const t_symbol *s)
{
    if (!s || !s->s_name)
        return nullptr;
    for (const charset_name &c : s_charsets)
        if (std::strcmp(c.name, s->s_name) == 0)
            return c.icu;
    return nullptr;
}

UConverter *open_converter(const char *name)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *c = ucnv_open(name, &err);
    // U_FAILURE is false for ICU warnings, so a converter opened with a warning is kept.
    if (U_FAILURE(err)) {
        if (c)
            ucnv_close(c);
        return nullptr;
    }
    return c;
}

// n bytes (n > 0) through UTF-16 into a new block, zero-terminated after the
// bytes produced.
t_zov_err convert_bytes(UConverter *from, UConverter *to, const char *in, long n, char **out, long *outbytes)
{
    // This test must precede the int32_t casts below. At the limit of 536870911 bytes, 4n + 1 is
    // 2147483645, which still fits; a longer input is reported as a memory error.
    if (n > k_max_input) {
        error("%s", k_no_memory);
        return ERR_NO_MEMORY;
    }
    // For n = 3 this gives room for 7 units, and 13 bytes further down. A result that needs more
    // makes ICU return an overflow error, which ends in ERR_FAILED, not a cut text.
    const int32_t unit_capacity = static_cast<int32_t>(2 * n + 1);
    auto *units = static_cast<UChar *>(sysmem_newptr(unit_capacity * static_cast<t_ptr_size>(sizeof(UChar))));
    if (!units) {
        error("%s", k_no_memory);
        return ERR_NO_MEMORY;
    }
    UErrorCode err = U_ZERO_ERROR;
    // ICU's default callbacks replace malformed or unmappable input with a substitution character,
    // so bad bytes alone do not make this fail.
    int32_t unit_count = ucnv_toUChars(from, units, unit_capacity, in, static_cast<int32_t>(n), &err);
    if (U_FAILURE(err)) {
        error("charset: error %d converting source to Unicode", static_cast<int>(err));
        sysmem_freeptr(units);
        return ERR_FAILED;
    }

    const int32_t byte_capacity = static_cast<int32_t>(4 * n + 1);
    auto *bytes = static_cast<char *>(sysmem_newptr(byte_capacity));
    if (!bytes) {
        error("%s", k_no_memory);
        sysmem_freeptr(units);
        return ERR_NO_MEMORY;
    }
    // ICU functions return at once when the error code passed in is already a failure, and a
    // warning may be left from the first step, so the code is reset before each one.
    err = U_ZERO_ERROR;
    int32_t byte_count = ucnv_fromUChars(to, bytes, byte_capacity, units, unit_count, &err);
    sysmem_freeptr(units);
    if (U_FAILURE(err)) {
        error("charset: error %d converting character encodings", static_cast<int>(err));
        sysmem_freeptr(bytes);
        return ERR_FAILED;
    }
    // The terminator is not counted in *outbytes. If the output fills the block exactly there is
    // no room for it, and the text is left without one.
    if (byte_count < byte_capacity)
        bytes[byte_count] = 0;
    *out = bytes;
    *outbytes = byte_count;
    return ERR_NONE;
}

// The lock is held through the conversion as well as the opening, since the ICU converters are in
// use until convert_bytes returns. A converter that failed to open stays null and is tried again
// on the next call, while its partner is kept.
t_zov_err cached_convert(cached_converter &c, const char *fromname, const char *toname, const char *in, long n,
                         char **out, long *outbytes)
{
    std::lock_guard<std::mutex> hold(c.lock);
    if (!c.from)
        c.from = open_converter(fromname);
    if (!c.to)
        c.to = open_converter(toname);
    if (!c.from || !c.to) {
        error("%s", k_bad_init);
        return ERR_FAILED;
    }
    return convert_bytes(c.from, c.to, in, n, out, outbytes);
}

bool is_ascii(const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) > 127)
            return false;
    return true;
}

// Length of the character a byte begins; 0 for a continuation byte. Bytes
// 0xF8 to 0xFF stand alone.
long lead_length(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if (c < 0xC0)
        return 0;
    if (c < 0xE0)
        return 2;
    if (c < 0xF0)
        return 3;
    if (c < 0xF8)
        return 4;
    return 1;
}

bool is_continuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Whether the character at p has all its bytes before the terminator.
bool is_whole(const unsigned char *p, long len)
{
    for (long k = 1; k < len; ++k)
        if (!p[k])
            return false;
    return true;
}

// UTF-8 by lead bytes 0xC2 to 0xF4; overlong three-byte forms and
// surrogates pass. *ascii: no byte above 127 met before the scan stopped.
bool scan_utf8(const unsigned char *p, long len, bool *ascii)
{
    *ascii = true;
    if (!p)
        return false;
    for (long i = 0;;) {
        // ASCII without a zero, many bytes at a time: the common case of long texts.
#ifdef __SSE2__
        while (len >= 0 && i + 16 <= len) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            // The comparison turns zero bytes into 0xFF, so after the OR a byte has its top bit
            // set if it was zero or above 127. Either one leaves the block to the byte-wise code
            // below.
            if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_setzero_si128()))))
                break;
            i += 16;
        }
#endif
        constexpr uint64_t kHigh = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
        while (len >= 0 && i + 8 <= len) {
            uint64_t w;
            // memcpy reads the word at any alignment.
            std::memcpy(&w, p + i, 8);
            // The second test is nonzero exactly when some byte is zero: subtracting 1 from 0x00
            // borrows into its top bit, and ~w rules out bytes whose top bit was already set.
            if ((w & kHigh) || ((w - kOnes) & ~w & kHigh))
                break;
            i += 8;
        }
        if (len >= 0 && i >= len)
            return true;
        unsigned char c = p[i];
        // With a given length, a zero is accepted only as the last byte, so "ab" plus its
        // terminator passes with len 3, but a zero in the middle makes the text invalid.
        if (c == 0)
            return len < 0 || i == len - 1;
        if (c < 0x80) {
            ++i;
            continue;
        }
        *ascii = false;
        // extra is the number of continuation bytes expected, or -1 for a byte that cannot lead:
        // 0x80 to 0xC1 and 0xF5 to 0xFF.
        long extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : -1;
        if (extra < 0)
            return false;
        for (long k = 1; k <= extra; ++k) {
            if (len >= 0 && i + k >= len)
                return false;
            // For text without a length this also stops at the terminator, because zero is not a
            // continuation byte.
            if (!is_continuation(p[i + k]))
                return false;
        }
        i += extra + 1;
    }
}

// Strict UTF-8 to UTF-16 in a new zero-terminated block; null for invalid
// text or no memory.
UChar *utf8_to_units(const char *s, int32_t n, int32_t *count)
{
    UErrorCode err = U_ZERO_ERROR;
    int32_t need = 0;
    u_strFromUTF8(nullptr, 0, &need, s, n, &err);
    // Asking for the size with no buffer normally reports an overflow, which is the expected
    // result here. Other failures mean invalid UTF-8.
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return nullptr;
    auto *units = static_cast<UChar *>(sysmem_newptr((need + 1) * static_cast<t_ptr_size>(sizeof(UChar))));
    if (!units)
        return nullptr;
    err = U_ZERO_ERROR;
    u_strFromUTF8(units, need + 1, count, s, n, &err);
    if (U_FAILURE(err)) {
        sysmem_freeptr(units);
        return nullptr;
    }
    units[*count] = 0;
    return units;
}

// Code units in normalization form C, written as UTF-8 into a new block of
// three bytes per normalized unit plus one (the most UTF-8 they can need).
// Lone surrogates become U+FFFD.
char *units_to_nfc_utf8(const UChar *units, int32_t n, long *blocksize, long *bytes)
{
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&err);
    if (U_FAILURE(err))
        return nullptr;
    int32_t need = unorm2_normalize(nfc, units, n, nullptr, 0, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return nullptr;
    // Keeps count * 3 + 1 below within int32_t.
    if (need > (INT32_MAX - 1) / 3)
        return nullptr;
    auto *normal = static_cast<UChar *>(sysmem_newptr((need + 1) * static_cast<t_ptr_size>(sizeof(UChar))));
    if (!normal)
        return nullptr;
    err = U_ZERO_ERROR;
    int32_t count = unorm2_normalize(nfc, units, n, normal, need + 1, &err);
    if (U_FAILURE(err)) {
        sysmem_freeptr(normal);
        return nullptr;
    }
    // Cleared, so that every byte of the block past the text reads 0.
    const int32_t size = count * 3 + 1;
    auto *out = static_cast<char *>(sysmem_newptrclear(size));
    if (!out) {
        sysmem_freeptr(normal);
        return nullptr;
    }
    int32_t written = 0;
    err = U_ZERO_ERROR;
    u_strToUTF8WithSub(out, size, &written, normal, count, 0xFFFD, nullptr, &err);
    sysmem_freeptr(normal);
    if (U_FAILURE(err)) {
        sysmem_freeptr(out);
        return nullptr;
    }
    out[written] = 0;
    // blocksize is the size of the allocation with its zero tail, and bytes is the length of the
    // text alone. Callers choose which one they report.
    if (blocksize)
        *blocksize = size;
    if (bytes)
        *bytes = written;
    return out;
}

// Threads that arrive during the first call wait for it to finish. Registration is tried once: if
// class_new fails, this and all later calls return null.
t_class *converter_class()
{
    std::call_once(s_init_once, [] {
        UErrorCode err = U_ZERO_ERROR;
        u_init(&err);
        for (const charset_name &c : s_charsets)
            gensym(c.name);
        gensym("binary");
        gensym("convert");
        gensym("charset_converter");

        t_class *c = class_new("charset_converter", fn_cast<method>(charset_converter_new),
                               fn_cast<method>(charset_converter_free), sizeof(t_charset_converter), nullptr,
                               ATOM_DEFAULT_SYMBOL, ATOM_DEFAULT_SYMBOL, 0);
        if (!c)
            return;
        class_addmethod(c, fn_cast<method>(charset_converter_convert), "convert", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_converter_class = c;
    });
    return s_converter_class;
}

} // namespace

extern "C" {

void charset_init(void)
{
    converter_class();
}

// Both converters always exist: UTF-16 sources, big-endian included, go
// through ICU so that their bytes are read in their own order.
t_charset_converter *charset_converter_new(t_symbol *src, t_symbol *dest)
{
    const char *from = icu_name(src);
    const char *to = icu_name(dest);
    if (!from || !to) {
        error("%s", k_bad_charset);
        return nullptr;
    }
    t_class *c = converter_class();
    auto *x = c ? static_cast<t_charset_converter *>(object_alloc(c)) : nullptr;
    if (!x) {
        error("%s", k_bad_init);
        return nullptr;
    }
    x->c_fromname = from;
    x->c_toname = to;
    // Both fields are set before either is checked, because object_free runs the destructor, which
    // closes whatever is not null.
    x->c_to = open_converter(to);
    x->c_from = open_converter(from);
    if (!x->c_to || !x->c_from) {
        error("%s", k_bad_init);
        object_free(x);
        return nullptr;
    }
    return x;
}

// The class's destructor: the object itself goes with object_free.
void charset_converter_free(t_charset_converter *x)
{
    if (!x)
        return;
    if (x->c_from)
        ucnv_close(x->c_from);
    if (x->c_to)
        ucnv_close(x->c_to);
    x->c_from = nullptr;
    x->c_to = nullptr;
}

// The outputs are cleared first, so a failure leaves null and 0. Empty input counts as a failure,
// and a negative length is not taken to mean zero-terminated. The converter has no lock here, so
// one object must not be used by two threads at once.
t_zov_err charset_converter_convert(t_charset_converter *x, const char *in, long inbytes, char **out,
                                    long *outbytes)
{
    if (out)
        *out = nullptr;
    if (outbytes)
        *outbytes = 0;
    if (!x || !in || inbytes <= 0 || !out || !outbytes || !x->c_from || !x->c_to)
        return ERR_FAILED;
    return convert_bytes(x->c_from, x->c_to, in, inbytes, out, outbytes);
}

// Unlike charset_converter_convert, the length returned here counts a final zero byte. "abc"
// passed as 3 bytes to "macroman" returns 4, and passed as 4 bytes with its terminator also
// returns 4.
t_zov_err charset_convert(t_symbol *src, const char *in, long inbytes, t_symbol *dest, char **out, long *outbytes)
{
    if (out)
        *out = nullptr;
    if (outbytes)
        *outbytes = 0;
    if (!out || !outbytes)
        return ERR_FAILED;
    void *conv = object_new(gensym("nobox"), gensym("charset_converter"), src, dest);
    if (!conv)
        return ERR_FAILED;
    char *text = nullptr;
    long len = 0;
    // The message call carries arguments and result as pointers, so the byte count and the error
    // code are cast through t_ptr_int.
    auto r = static_cast<t_zov_err>(reinterpret_cast<t_ptr_int>(
        object_method(conv, gensym("convert"), in, reinterpret_cast<void *>(static_cast<t_ptr_int>(inbytes)),
                      &text, &len)));
    // The text is a block of its own and outlives the converter.
    object_free(conv);
    if (r != ERR_NONE || !text) {
        if (text)
            sysmem_freeptr(text);
        return r != ERR_NONE ? r : static_cast<t_zov_err>(ERR_FAILED);
    }
    if (len == 0 || text[len - 1] != 0) {
        // The block from convert_bytes is usually larger than the text, so it is resized only when
        // the extra byte does not fit. If resizing fails, the old block is still ours to free.
        if (sysmem_ptrsize(text) < len + 1) {
            char *grown = static_cast<char *>(sysmem_resizeptr(text, len + 1));
            if (!grown) {
                sysmem_freeptr(text);
                return ERR_NO_MEMORY;
            }
            text = grown;
        }
        text[len++] = 0;
    }
    *out = text;
    *outbytes = len;
    return ERR_NONE;
}

char *charset_utf8tomacroman(const char *utf8, long len, long *outlen)
{
    if (outlen)
        *outlen = 0;
    if (!utf8)
        return nullptr;
    // The terminator is converted with the text, so *outlen counts it when len was negative. With
    // an explicit len, only those bytes are converted and counted.
    if (len < 0)
        len = static_cast<long>(std::strlen(utf8)) + 1;
    if (len == 0)
        return nullptr;
    char *out = nullptr;
    long n = 0;
    if (cached_convert(s_to_macroman, "UTF-8", "MACINTOSH", utf8, len, &out, &n) != ERR_NONE)
        return nullptr;
    if (outlen)
        *outlen = n;
    return out;
}

// Falls back to the symbol it was given on any failure, so the result is null only when s is.
t_symbol *charset_macromantoutf8_sym(t_symbol *s)
{
    if (!s || !s->s_name)
        return s;
    const size_t n = std::strlen(s->s_name);
    // Bytes up to 127 are the same in both sets, so ASCII names, the empty one included, skip the
    // lock and the conversion.
    if (is_ascii(s->s_name, n))
        return s;
    char *out = nullptr;
    long len = 0;
    if (cached_convert(s_from_macroman, "MACINTOSH", "UTF-8", s->s_name, static_cast<long>(n), &out, &len) !=
        ERR_NONE)
        return s;
    // out is terminated, as gensym needs: a Mac Roman byte becomes at most 3 bytes of UTF-8, which
    // leaves room in a block of 4n + 1.
    t_symbol *converted = gensym(out);
    sysmem_freeptr(out);
    return converted ? converted : s;
}

t_charset_unichar *charset_utf8tounicode(const char *s, long *outlen)
{
    return UTF8ToUnicode(s, outlen);
}

char *charset_unicodetoutf8(const t_charset_unichar *s, long len, long *outlen)
{
    return UnicodeToUTF8(s, len, outlen);
}

// Returns a zero-terminated block that the caller frees, with the count in UTF-16 units, not
// characters. Malformed text still gives a result: the bytes 63 61 66 E9 become "caf*" with a
// count of 4.
t_charset_unichar *UTF8ToUnicode(const char *s, long *outlen)
{
    if (outlen)
        *outlen = 0;
    if (!s)
        return nullptr;
    const size_t n = std::strlen(s);
    if (n > static_cast<size_t>(INT32_MAX - 1))
        return nullptr;
    int32_t count = 0;
    UChar *units = utf8_to_units(s, static_cast<int32_t>(n), &count);
    if (!units) {
        // exchange sets the flag and reads its old value in one step, so two threads failing
        // together still post one message.
        if (!s_posted_non_utf8.exchange(true))
            error("Attempting to convert non UTF-8 characters");
        // Each byte above 127 stands as '*': the copy is ASCII, one unit a byte.
        units = static_cast<UChar *>(sysmem_newptr((n + 1) * sizeof(UChar)));
        if (!units)
            return nullptr;
        for (size_t i = 0; i < n; ++i) {
            auto c = static_cast<unsigned char>(s[i]);
            units[i] = c > 127 ? u'*' : c;
        }
        units[n] = 0;
        count = static_cast<int32_t>(n);
    }
    if (outlen)
        *outlen = count;
    return reinterpret_cast<t_charset_unichar *>(units);
}

// The out length is the text's byte count for ASCII text, and otherwise the
// size of the block, which is zero past the text.
char *UnicodeToUTF8(const t_charset_unichar *s, long len, long *outlen)
{
    if (outlen)
        *outlen = 0;
    if (!s)
        return nullptr;
    const auto *units = reinterpret_cast<const UChar *>(s);
    // A length of 0 or less means the units end with a zero unit.
    if (len <= 0)
        len = u_strlen(units);
    if (len > (INT32_MAX - 1) / 3)
        return nullptr;
    bool ascii = true;
    for (long i = 0; i < len && ascii; ++i)
        ascii = units[i] < 128;
    // ASCII is already in normalization form C and needs one byte per unit, so it is copied
    // directly.
    if (ascii) {
        auto *out = static_cast<char *>(sysmem_newptr(len + 1));
        if (!out)
            return nullptr;
        for (long i = 0; i < len; ++i)
            out[i] = static_cast<char>(units[i]);
        out[len] = 0;
        if (outlen)
            *outlen = len;
        return out;
    }
    // The block size goes to outlen: a single U+00E9 reports 4, although its text is 2 bytes long.
    return units_to_nfc_utf8(units, static_cast<int32_t>(len), outlen, nullptr);
}

// *isascii describes only the part scanned, so it has meaning only with a result of 1. A null text
// returns 0 with *isascii set to 1, and so does ASCII text with a zero in the middle.
long charset_isvalidutf8(const char *s, long len, long *isascii)
{
    bool ascii = true;
    bool valid = scan_utf8(reinterpret_cast<const unsigned char *>(s), len, &ascii);
    if (isascii)
        *isascii = ascii ? 1 : 0;
    return valid ? 1 : 0;
}

// The step-3 walk needs a whole pair, so an odd tail never reads past the
// buffer. The last test looks at the start of the buffer: a text whose
// terminator is counted in len still reads as Mac Roman.
t_symbol *charset_whichencoding(const char *buf, long len, long *isascii)
{
    const auto *p = reinterpret_cast<const unsigned char *>(buf);
    bool ascii = true;
    bool valid = scan_utf8(p, len, &ascii);
    if (isascii)
        *isascii = ascii ? 1 : 0;
    // Plain ASCII and empty text are reported as "utf-8" too. Of the names returned, "binary" is
    // the only one missing from s_charsets, so charset_converter_new refuses it.
    if (valid)
        return gensym("utf-8");
    if (!p)
        return gensym("binary");
    // Without a length the text ends at its first zero, so the tests for zeros below have nothing
    // to work on.
    if (len < 0)
        return gensym("macroman");
    if (len >= 2) {
        if (p[0] == 0xFE && p[1] == 0xFF)
            return gensym("utf-16be");
        if (p[0] == 0xFF && p[1] == 0xFE)
            return gensym("utf-16le");
    }
    long threshold = static_cast<long>(static_cast<double>(len) * 0.1);
    // For 50 bytes, a tenth is 5 and is raised to 10: the walk then stops at i = 40 with 10 bytes
    // left. For 200 bytes the threshold is 20.
    if (len > 40 && threshold < 10)
        threshold = 10;
    bool high_then_zero = false;
    bool zero_then_high = false;
    long i = 0;
    while (len - i > threshold && len - i >= 2) {
        unsigned char a = p[i];
        unsigned char b = p[i + 1];
        if (!a && !b)
            return gensym("binary");
        if (a && !b)
            high_then_zero = true;
        else if (!a && b)
            zero_then_high = true;
        // Zeros in the second place of a pair suggest little-endian UTF-16 and zeros in the first
        // place big-endian; text with both is neither.
        if (high_then_zero && zero_then_high)
            return gensym("binary");
        i += 2;
    }
    long left = len - i;
    if (left > 0 && std::memchr(p, 0, static_cast<size_t>(left)))
        return gensym("binary");
    return gensym("macroman");
}

// Counts up to the terminator, a stray continuation byte or a character cut short. *bytecount
// tells where it stopped: 61 C3 A9 gives 2 characters and 3 bytes.
long charset_utf8_count(const char *s, long *bytecount)
{
    long n = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    if (p) {
        while (*p) {
            long l = lead_length(*p);
            if (!l || !is_whole(p, l))
                break;
            p += l;
            ++n;
        }
    }
    if (bytecount)
        *bytecount = s ? static_cast<long>(reinterpret_cast<const char *>(p) - s) : 0;
    return n;
}

// 0 stands for null, the end of the text and a continuation byte alike, so a loop that advances by
// this result must stop on 0.
long charset_utf8_char_bytelength(const char *s)
{
    if (!s || !*s)
        return 0;
    return lead_length(static_cast<unsigned char>(*s));
}

// A forward walk stops at the terminator if the text has fewer than n characters, and returns null
// on a continuation byte where a character should begin.
char *charset_utf8_offset(const char *s, long n, long *byteoffset)
{
    if (byteoffset)
        *byteoffset = 0;
    if (!s)
        return nullptr;
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    if (n >= 0) {
        for (long i = 0; i < n && *p; ++i) {
            long l = lead_length(*p);
            if (!l)
                return nullptr;
            // Goes byte by byte so that a character cut short by the terminator does not carry p
            // past it.
            for (long k = 0; k < l && *p; ++k)
                ++p;
        }
    } else {
        // There is no start to stop at, so the buffer must hold at least -n characters before s.
        // From the "b" of 61 C3 A9 62, n = -1 skips A9, lands on C3 and gives the offset -2.
        for (long i = 0; i < -n; ++i) {
            --p;
            while (is_continuation(*p))
                --p;
        }
    }
    if (byteoffset)
        *byteoffset = static_cast<long>(reinterpret_cast<const char *>(p) - s);
    return const_cast<char *>(reinterpret_cast<const char *>(p));
}

// size counts the terminator, and the result is in characters, not bytes. With size 4, the text 61
// C3 A9 C3 A9 copies 2 characters in 3 bytes, since the last one would need bytes 4 and 5. dst is
// left untouched when 0 is returned for a null pointer or a size of 0 or less.
long charset_copyutf8range(const char *src, char *dst, long n, long size)
{
    if (!src || !dst || size <= 0)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(src);
    long copied = 0;
    long used = 0;
    while (copied < n && p[used]) {
        long l = lead_length(p[used]);
        if (!l || !is_whole(p + used, l) || used + l > size - 1)
            break;
        std::memcpy(dst + used, p + used, static_cast<size_t>(l));
        used += l;
        ++copied;
    }
    dst[used] = 0;
    return copied;
}

// dst has no size argument: it must have room for three bytes per source byte plus the terminator,
// and must not overlap src. A space becomes "%20" and C3 A9 becomes "%C3%A9".
t_zov_err charset_urlencode(const char *src, char *dst)
{
    if (!src || !dst)
        return ERR_FAILED;
    static const char hex[] = "0123456789ABCDEF";
    for (const auto *p = reinterpret_cast<const unsigned char *>(src); *p; ++p) {
        unsigned char c = *p;
        // "%" is not kept, so text that is already encoded is encoded again; "/", "?" and "&" are
        // kept, so separators in a whole URL survive.
        bool keep = c == '!' || c == '$' || c == '&' || (c >= '*' && c <= '9') || c == ';' || c == '=' ||
                    (c >= '?' && c <= 'Z') || (c >= '_' && c <= 'z');
        if (keep) {
            *dst++ = static_cast<char>(c);
        } else {
            *dst++ = '%';
            *dst++ = hex[c >> 4];
            *dst++ = hex[c & 0x0F];
        }
    }
    *dst = 0;
    return ERR_NONE;
}

long charset_isspace(long c)
{
    // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. Spaces outside
    // ASCII are not counted.
    return c == ' ' || (c >= 9 && c <= 13) ? 1 : 0;
}

// Returns 1 when *out holds a new block for the caller to free, even if the text was already
// normalized. On 0, *out and *outsize are untouched and the caller goes on with s.
long zovstring_conform(const char *s, long len, char **out, long *outsize)
{
    if (!s || !out)
        return 0;
    bool high = false;
    // len limits only this search for a byte above 127. The conversion below reads up to the
    // terminator, so s must have one.
    for (long i = 0; i < len && s[i] && !high; ++i)
        high = static_cast<unsigned char>(s[i]) > 127;
    if (!high)
        return 0;
    const size_t n = std::strlen(s);
    if (n > static_cast<size_t>(INT32_MAX - 1))
        return 0;
    int32_t count = 0;
    UChar *units = utf8_to_units(s, static_cast<int32_t>(n), &count);
    if (!units)
        return 0;
    long size = 0;
    char *normal = units_to_nfc_utf8(units, count, &size, nullptr);
    sysmem_freeptr(units);
    if (!normal)
        return 0;
    *out = normal;
    if (outsize)
        *outsize = size;
    return 1;
}

}
