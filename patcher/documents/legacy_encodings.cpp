// Classic encoding numbers mapped to ICU converters.
#include "patcher/documents/legacy_encodings.h"

#include "zov/sysmem.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// One row ties a classic number to the converter name ICU opens. Names may repeat, as Shift_JIS
// does under 1, 0x420 and 0xA01, but numbers must not: the lookup stops at the first match, so a
// second row would never be reached.
struct legacy_encoding {
    long number;
    const char *name;
};

// The classic numbering: Mac scripts below 0x100, ISO 8859 at 0x2xx,
// DOS code pages at 0x4xx, Windows code pages at 0x5xx, the rest above.
constexpr legacy_encoding kEncodings[] = {
    {0, "macintosh"},
    {1, "Shift_JIS"},
    {2, "Big5"},
    {3, "EUC-KR"},
    {6, "x-mac-greek"},
    {7, "x-mac-cyrillic"},
    {25, "GB2312"},
    {29, "x-mac-centraleurroman"},
    {35, "x-mac-turkish"},
    {0x201, "ISO-8859-1"},
    {0x202, "ISO-8859-2"},
    {0x203, "ISO-8859-3"},
    {0x204, "ISO-8859-4"},
    {0x205, "ISO-8859-5"},
    {0x206, "ISO-8859-6"},
    {0x207, "ISO-8859-7"},
    {0x208, "ISO-8859-8"},
    {0x209, "ISO-8859-9"},
    {0x20F, "ISO-8859-15"},
    {0x400, "IBM437"},
    {0x420, "Shift_JIS"},
    {0x421, "GBK"},
    {0x422, "windows-949"},
    {0x423, "windows-950"},
    {0x500, "windows-1252"},
    {0x501, "windows-1250"},
    {0x502, "windows-1251"},
    {0x503, "windows-1253"},
    {0x504, "windows-1254"},
    {0x505, "windows-1255"},
    {0x506, "windows-1256"},
    {0x507, "windows-1257"},
    {0x508, "windows-1258"},
    {0x820, "ISO-2022-JP"},
    {0x920, "EUC-JP"},
    {0x940, "EUC-KR"},
    {0xA01, "Shift_JIS"},
    {0xA02, "KOI8-R"},
    {0xA03, "Big5"},
    {0x8000100, "UTF-8"},
};

struct converter_closer {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using converter_ptr = std::unique_ptr<UConverter, converter_closer>;

// Records that a substitute was used, then substitutes as ICU does.
void substitute_and_record(const void *context, UConverterToUnicodeArgs *args, const char *bytes, int32_t length,
                           UConverterCallbackReason reason, UErrorCode *err)
{
    // ICU also calls this for reset, close and clone, which say nothing about the text, so only
    // the three reasons that concern bad bytes raise the flag.
    if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
        *static_cast<bool *>(const_cast<void *>(context)) = true;
    // The callback reads a non-null context as its own option string, so it gets null rather than
    // the flag's address.
    UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, bytes, length, reason, err);
}

}

const char *legacy_encoding_name(long encoding)
{
    for (const legacy_encoding &e : kEncodings)
        if (e.number == encoding)
            return e.name;
    return nullptr;
}

long legacy_encoding_to_utf8(long encoding, const char *text, long length, char **out, long *outlen)
{
    const char *name = legacy_encoding_name(encoding);
    // The length cap keeps the unit count below within int32_t: 1073741823 bytes need 2147483647
    // units, exactly its maximum. Null text passes when length is 0 and converts to an empty
    // string.
    if (!name || !out || length < 0 || (length > 0 && !text) || length > std::numeric_limits<int32_t>::max() / 2)
        return kLegacyEncodingUnknown;
    UErrorCode err = U_ZERO_ERROR;
    converter_ptr cnv(ucnv_open(name, &err));
    if (U_FAILURE(err))
        return kLegacyEncodingUnknown;
    bool substituted = false;
    ucnv_setToUCallBack(cnv.get(), substitute_and_record, &substituted, nullptr, nullptr, &err);
    // A byte never yields more than two UTF-16 units.
    std::vector<UChar> units(static_cast<size_t>(length) * 2 + 1);
    int32_t nunits = ucnv_toUChars(cnv.get(), units.data(), static_cast<int32_t>(units.size()), text,
                                   static_cast<int32_t>(length), &err);
    // A failure from ucnv_setToUCallBack shows up here too, since ICU calls do nothing once err
    // holds one.
    if (U_FAILURE(err))
        return kLegacyEncodingUnknown;
    int32_t nbytes = 0;
    err = U_ZERO_ERROR;
    // This pass only measures. Having no room, it reports an overflow for non-empty text, which is
    // expected and let through below.
    u_strToUTF8(nullptr, 0, &nbytes, units.data(), nunits, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err))
        return kLegacyEncodingUnknown;
    auto *buf = static_cast<char *>(sysmem_newptr(nbytes + 1));
    if (!buf)
        return kLegacyEncodingUnknown;
    // The overflow left by the measuring pass must go, or the next call would return without
    // writing.
    err = U_ZERO_ERROR;
    u_strToUTF8(buf, nbytes + 1, &nbytes, units.data(), nunits, &err);
    if (U_FAILURE(err)) {
        sysmem_freeptr(buf);
        return kLegacyEncodingUnknown;
    }
    // Byte 0xE9 under 0x500 becomes one unit, measures 2 bytes and fills a block of 3: C3 A9 00.
    buf[nbytes] = 0;
    *out = buf;
    if (outlen)
        *outlen = nbytes;
    return substituted ? kLegacyEncodingFallbackUsed : 0;
}
