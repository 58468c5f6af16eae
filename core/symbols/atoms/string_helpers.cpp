/*
 * Works on NUL-terminated byte strings, with a few conversions to and from length-prefixed ones.
 * The anonymous helpers hold the rules (what counts as white, what needs a backslash, how a format
 * is bounded), and the extern "C" functions add null handling and buffer limits around them.
 * Results reach the caller in three ways: written into its own buffer, returned in a shared static
 * buffer, or returned in a new sysmem block that the caller must free. Quoting functions that
 * build a longer text do so apart from the source and copy it out at the end.
 */
#include "core/symbols/atoms/string_helpers.h"

#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t k_quotestring_size = 2048;
constexpr size_t k_quotestring_text = k_quotestring_size - 3; // two quotes and the terminator
constexpr size_t k_symbol_text_size = 32768;                  // requote and slash_flags buffers
constexpr size_t k_slash_max = k_symbol_text_size - 2;

// Shared results, valid until the next call from any thread.
char s_ostype_buf[5];
char s_quotestring_buf[k_quotestring_size];

bool is_white(char c)
{
    // The range 9 to 13 is tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= 9 && c <= 13);
}

bool has_white(const char *s)
{
    for (; *s; ++s)
        if (is_white(*s))
            return true;
    return false;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char ascii_lower(char c)
{
    // Bytes outside A to Z pass unchanged whatever the locale, so the bytes of a multibyte UTF-8
    // character stay intact.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int format_zero(char *buffer, size_t size, const char *format, va_list args)
{
    // Without a buffer the call only measures: vsnprintf accepts a null pointer when the size is 0
    // and still answers the full length.
    if (!buffer)
        size = 0;
    if (!format) {
        if (size)
            buffer[0] = '\0';
        return -1;
    }
    int r = std::vsnprintf(size ? buffer : nullptr, size, format, args);
    if (size) {
        if (r < 0)
            buffer[0] = '\0';
        buffer[size - 1] = '\0';
    }
    // This is the length the whole text needs, so a result of size or more means the text was cut.
    return r;
}

// An optional "-" first, then only digits and at most one ".", with a digit.
bool reads_as_plain_number(const char *s)
{
    size_t digits = 0, points = 0;
    for (const char *p = *s == '-' ? s + 1 : s; *p; ++p) {
        if (is_digit(*p))
            ++digits;
        else if (*p == '.' && points == 0)
            ++points;
        else
            return false;
    }
    // Rejects "", "-" and ".", which pass the loop without a digit.
    return digits > 0;
}

bool needs_slash(char c, long flags)
{
    // Bit 1 of flags exempts commas and bit 2 exempts semicolons; quotes and backslashes are
    // escaped whatever the flags.
    return c == '"' || c == '\\' || (c == ',' && !(flags & 1)) || (c == ';' && !(flags & 2));
}

// Byte-wise matching is exact on UTF-8; case folding covers ASCII letters.
bool matches_at(const char *text, const char *pattern, size_t n, bool ignorecase)
{
    if (!ignorecase)
        return std::memcmp(text, pattern, n) == 0;
    for (size_t i = 0; i < n; ++i)
        if (ascii_lower(text[i]) != ascii_lower(pattern[i]))
            return false;
    return true;
}

char *block_from(const std::string &s)
{
    // The cleared block supplies the terminator, since only the characters are copied.
    auto *p = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(s.size() + 1)));
    if (p)
        std::memcpy(p, s.data(), s.size());
    return p;
}

// Each "_" between square brackets; each "%" the same, or after a backslash.
char *sql_escape(const char *text, bool backslash_percent)
{
    if (!text)
        return nullptr;
    size_t len = std::strlen(text);
    // Three bytes per character covers the worst case, where each one becomes a bracketed triple;
    // the extra zero byte ends the text. "a_b%" gives "a[_]b[%]", or "a[_]b\%" with
    // backslash_percent.
    auto *p = static_cast<char *>(sysmem_newptrclear(static_cast<t_ptr_size>(3 * len + 1)));
    if (!p)
        return nullptr;
    char *o = p;
    for (const char *s = text; *s; ++s) {
        if (*s == '%' && backslash_percent) {
            *o++ = '\\';
            *o++ = '%';
        } else if (*s == '_' || *s == '%') {
            *o++ = '[';
            *o++ = *s;
            *o++ = ']';
        } else {
            *o++ = *s;
        }
    }
    return p;
}

} // namespace

extern "C" {

int snprintf_zero(char *buffer, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int r = format_zero(buffer, size, format, args);
    va_end(args);
    return r;
}

void vsnprintf_zero(char *buffer, size_t size, const char *format, va_list args)
{
    format_zero(buffer, size, format, args);
}

char *strncpy_zero(char *dst, const char *src, long size)
{
    if (!dst || !src || size <= 0)
        return nullptr;
    // size counts the terminator, so size 4 turns "hello" into "hel". The bounded scan means src
    // needs no terminator within its first size - 1 bytes.
    size_t n = strnlen(src, static_cast<size_t>(size - 1));
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char *strncat_zero(char *dst, const char *src, long size)
{
    if (!dst || !src || size <= 0)
        return nullptr;
    // size is that of the whole dst buffer, not the space left. If no terminator lies within it,
    // dst is left untouched and the answer is null. With size 8, "abcde" plus "fghi" has room for
    // 2 more and becomes "abcdefg".
    size_t used = strnlen(dst, static_cast<size_t>(size));
    if (used >= static_cast<size_t>(size))
        return nullptr;
    size_t n = strnlen(src, static_cast<size_t>(size) - 1 - used);
    std::memmove(dst + used, src, n);
    dst[used + n] = '\0';
    return dst;
}

char *newstr(const char *text)
{
    if (!text)
        return nullptr;
    size_t len = std::strlen(text);
    auto *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(len + 1)));
    if (p)
        std::memcpy(p, text, len + 1);
    return p;
}

void freestring(char *block)
{
    sysmem_freeptr(block);
}

void lower_string(char *text)
{
    for (char *p = text; p && *p; ++p)
        *p = ascii_lower(*p);
}

void upper_string(char *text)
{
    for (char *p = text; p && *p; ++p)
        *p = ascii_upper(*p);
}

char char_tolower(char c)
{
    return ascii_lower(c);
}

char char_toupper(char c)
{
    return ascii_upper(c);
}

void ctopcpy(unsigned char *pdst, const char *src)
{
    if (!pdst || !src)
        return;
    size_t n = strnlen(src, 255);
    // The text moves before the length byte is stored, so converting in place works; storing the
    // length first would overwrite src[0].
    std::memmove(pdst + 1, src, n);
    pdst[0] = static_cast<unsigned char>(n);
}

void ptoccpy(char *dst, const unsigned char *psrc)
{
    if (!dst || !psrc)
        return;
    // The length is read before the move, which may overwrite it when both pointers are the same.
    // dst needs room for n + 1 bytes, up to 256.
    size_t n = psrc[0];
    std::memmove(dst, psrc + 1, n);
    dst[n] = '\0';
}

void pstrcpy(const unsigned char *psrc, unsigned char *pdst)
{
    if (!psrc || !pdst)
        return;
    std::memmove(pdst, psrc, static_cast<size_t>(psrc[0]) + 1);
}

char *OSTypeString(uint32_t code)
{
    // The highest byte comes first: 0x41424344 gives "ABCD". A zero byte in the code ends the
    // string early.
    for (int i = 0; i < 4; ++i)
        s_ostype_buf[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
    s_ostype_buf[4] = '\0';
    return s_ostype_buf;
}

void debracket(char *text)
{
    if (!text)
        return;
    size_t len = std::strlen(text);
    size_t start = 0;
    // Each leading bracket takes one character off both ends: "[[a]]" goes from length 5 to 3 to 1
    // and leaves "a". A lone "[" has no partner and becomes empty.
    while (len > 0 && text[start] == '[') {
        if (len == 1) {
            len = 0;
            break;
        }
        ++start;
        len -= 2;
    }
    std::memmove(text, text + start, len);
    text[len] = '\0';
}

char *unquote_string(char *text)
{
    if (!text || (text[0] != '"' && text[0] != '\''))
        return text;
    size_t len = std::strlen(text);
    if (text[len - 1] != text[0])
        return text;
    // The buffer is changed in place and the result points inside it, so it must not be freed in
    // place of text. A single quote character alone gives an empty string.
    text[len - 1] = '\0';
    return text + 1;
}

const char *quotestring(const char *text)
{
    if (!text || !text[0])
        return text;
    size_t len = std::strlen(text);
    // Text already in double quotes comes back as the caller's own pointer, as does text that
    // needs no quotes; only otherwise is the shared buffer used.
    if (len >= 2 && text[0] == '"' && text[len - 1] == '"')
        return text;
    size_t n = len < k_quotestring_text ? len : k_quotestring_text;
    bool white = false;
    for (size_t i = 0; i < n && !white; ++i)
        white = is_white(text[i]);
    if (!white)
        return text;
    s_quotestring_buf[0] = '"';
    std::memcpy(s_quotestring_buf + 1, text, n);
    s_quotestring_buf[n + 1] = '"';
    s_quotestring_buf[n + 2] = '\0';
    return s_quotestring_buf;
}

void quotestring_copy(const char *src, char *dst, long force, long escape_quoted)
{
    if (!dst)
        return;
    if (!src) {
        dst[0] = '\0';
        return;
    }
    size_t len = std::strlen(src);
    std::string out;
    if (escape_quoted && len >= 2 && src[0] == '"' && src[len - 1] == '"') {
        // Drops the final quote and appends its escaped form, so "a b" with its quotes becomes \"a
        // b\".
        out.append("\\").append(src, len - 1).append("\\\"");
    } else if (has_white(src)) {
        out = force ? "\"\\\"" + std::string(src) + "\\\"\"" : "\"" + std::string(src) + "\"";
    } else {
        out = force ? "\"" + std::string(src) + "\"" : std::string(src);
    }
    // dst has no size parameter: the caller must provide up to strlen(src) + 7 bytes, as forced
    // quoting of text with white space adds six characters and the terminator one. src is no
    // longer read here, so it may be dst.
    std::memcpy(dst, out.c_str(), out.size() + 1);
}

// A backslash survives only where it escapes a backslash or a double quote.
void requote(char *text)
{
    if (!text || (!std::strchr(text, ' ') && !reads_as_plain_number(text)))
        return;
    // The result is written back over text and can be longer than it, so text must sit in a buffer
    // with room for the growth, at most k_symbol_text_size bytes.
    std::string out = "\"";
    const size_t room = k_symbol_text_size - 2; // the closing quote and the terminator
    for (const char *p = text; *p;) {
        if (*p == '\\' && (p[1] == '\\' || p[1] == '"')) {
            // An escape pair is added whole or not at all, so the cut never leaves a backslash
            // that would escape the closing quote.
            if (out.size() + 2 > room)
                break;
            out += p[0];
            out += p[1];
            p += 2;
        } else if (*p == '\\') {
            ++p;
        } else {
            if (out.size() + 1 > room)
                break;
            out += *p++;
        }
    }
    out += '"';
    std::memcpy(text, out.c_str(), out.size() + 1);
}

long slash_flags(char *dst, const char *src, long flags)
{
    if (!dst)
        return 0;
    dst[0] = '\0';
    if (!src)
        return 0;
    size_t n = 0;
    // Text starting with $1 to $9 gets one leading backslash and is otherwise copied as it is,
    // without escaping the characters after it.
    if (src[0] == '$' && src[1] >= '1' && src[1] <= '9') {
        dst[n++] = '\\';
        for (const char *p = src; *p && n < k_slash_max; ++p)
            dst[n++] = *p;
        dst[n] = '\0';
        return 1;
    }
    const char *p = src;
    while (*p && !needs_slash(*p, flags))
        ++p;
    // A result of 0 leaves dst empty, not a copy of src; the caller goes on using src.
    if (!*p)
        return 0;
    for (p = src; *p; ++p) {
        bool slash = needs_slash(*p, flags);
        if (n + (slash ? 2 : 1) > k_slash_max)
            break;
        if (slash)
            dst[n++] = '\\';
        dst[n++] = *p;
    }
    dst[n] = '\0';
    return 1;
}

// Undoes the binary rounding that "%f" shows: 12.129990 reads 12.13.
void eatzeros(char *text, long intpart)
{
    if (!text)
        return;
    char *point = std::strchr(text, '.');
    if (!point)
        return;
    size_t len = std::strlen(text);
    // The point itself stays: "12.000000" becomes "12.".
    while (len > static_cast<size_t>(point - text) + 1 && text[len - 1] == '0')
        text[--len] = '\0';
    if (intpart >= -1 && intpart <= 1)
        return;
    char *f = point + 1;
    if (std::strlen(f) < 5)
        return;
    const char d0 = f[0], d1 = f[1], d2 = f[2], d3 = f[3];
    if (d1 == '9' && d2 == '9') {
        if (d0 != '9') {
            f[0] = static_cast<char>(d0 + 1);
            f[1] = '\0';
        } else {
            long away = intpart > 0 ? intpart + 1 : intpart - 1;
            // The carry passes into the integer part, which is rebuilt from intpart, away from
            // zero: "12.999990" with 12 gives "13.", and with -12 "-13.". At least five fraction
            // digits are dropped, so an added integer digit still fits.
            std::snprintf(text, len + 1, "%ld.", away);
        }
    } else if (d2 == '9' && (d3 == '8' || d3 == '9')) {
        // d1 cannot be '9' here, as the branch above took that case, so adding one stays a digit.
        f[1] = static_cast<char>(d1 + 1);
        f[2] = '\0';
    } else if (d2 == '0' && d3 == '0') {
        // Cuts after the last nonzero digit of the first two: "12.34001" gives "12.34", "12.50001"
        // gives "12.5" and "12.00001" gives "12.".
        f[d1 != '0' ? 2 : d0 != '0' ? 1 : 0] = '\0';
    } else if (d2 == '0' && d1 == '0') {
        f[d0 != '0' ? 1 : 0] = '\0';
    }
}

char *stringutils_substitute(const char *text, const char *oldtext, const char *newtext, long ignorecase)
{
    if (!text)
        return nullptr;
    size_t oldlen = oldtext ? std::strlen(oldtext) : 0;
    if (!newtext)
        newtext = "";
    std::string out;
    for (const char *p = text; *p;) {
        // The strnlen test keeps matches_at from reading past the terminator near the end of text.
        // An empty or null oldtext matches nothing, so the result is a plain copy.
        if (oldlen && strnlen(p, oldlen) == oldlen && matches_at(p, oldtext, oldlen, ignorecase != 0)) {
            out += newtext;
            // Scanning resumes after the match and inserted text is not searched again: replacing
            // "aa" by "b" in "aaa" gives "ba".
            p += oldlen;
        } else {
            out += *p++;
        }
    }
    return block_from(out);
}

char *sqlstring_escape(const char *text)
{
    return sql_escape(text, false);
}

char *sqlstring_escape_backslash(const char *text)
{
    return sql_escape(text, true);
}

}
