// Translation files: quoted pairs and comma-separated lines. Both readers
// work on the text's code points, so positions count characters, and store
// each entry so that the table never frees the translated symbol.
#include "zov/translation_file.h"

#include "zov/linklist.h"
#include "zov/symbol.h"

#include <string>
#include <string_view>

namespace {

struct tfcontext {
    size_t position = 0;
    hashtab *table = nullptr;
    size_t length = 0;
};

// Malformed bytes become U+FFFD, one for each.
std::u32string decode_utf8(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
        bool ok = n != 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            ok = (t >> 6) == 2;
            c = (c << 6) | (t & 0x3f);
        }
        out.push_back(ok ? c : U'\uFFFD');
        i += ok ? n : 1;
    }
    return out;
}

std::string encode_utf8(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xe0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        } else {
            out.push_back(static_cast<char>(0xf0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

// The conversions of a text read as a printf format, in order: the length
// and conversion letters of each ("ld", "s"), "*" for a width or precision
// taken from the arguments, "?" for one the text ends inside.
std::u32string conversions(std::u32string_view text)
{
    static const std::u32string_view letters = U"diouxXeEfFgGaAcspn";
    static const std::u32string_view lengths = U"hlLqjzt";
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != U'%')
            continue;
        if (i + 1 < text.size() && text[i + 1] == U'%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        for (; j < text.size() && letters.find(text[j]) == std::u32string_view::npos; ++j) {
            if (text[j] == U'*')
                out += U"*,";
            else if (lengths.find(text[j]) != std::u32string_view::npos)
                out += text[j];
        }
        out += j < text.size() ? text[j] : U'?';
        out += U',';
        i = j;
    }
    return out;
}

// Many callers use a translation as the format its source is. One whose
// conversions differ from its source's would read arguments that were never
// passed, so it is left out and the source's own text stands.
void store(hashtab *table, std::u32string_view source, std::u32string_view translation)
{
    if (conversions(source) != conversions(translation))
        return;
    hashtab_storeflags(table, gensym(encode_utf8(source).c_str()), gensym(encode_utf8(translation).c_str()),
                       CONTAINER_FLAG_REF);
}

// Reads the string after an opening quote up to its closing quote (one
// that follows no backslash); false when the text ends inside it.
bool translation_getstring(tfcontext &cx, std::u32string_view text, std::u32string &out)
{
    out.clear();
    bool escaped = false;
    bool after_percent = false;
    for (; cx.position < cx.length; ++cx.position) {
        const char32_t c = text[cx.position];
        if (c == U'"' && !escaped) {
            ++cx.position;
            return true;
        }
        escaped = c == U'\\';
        if (c == U'\\')
            continue;
        if (c == U' ' && after_percent)
            continue;
        after_percent = false;
        if (c == U'%') {
            const bool last = cx.position + 1 < cx.length && text[cx.position + 1] == U'"';
            if (!last && (out.empty() || out.back() != U' '))
                out.push_back(U' ');
            after_percent = true;
        }
        out.push_back(c);
    }
    return false;
}

bool find_quote(tfcontext &cx, std::u32string_view text)
{
    while (cx.position < cx.length && text[cx.position] != U'"')
        ++cx.position;
    if (cx.position >= cx.length)
        return false;
    ++cx.position;
    return true;
}

bool translation_getentry(tfcontext &cx, std::u32string_view text)
{
    std::u32string source;
    std::u32string translation;
    if (!find_quote(cx, text) || !translation_getstring(cx, text, source))
        return false;
    if (!find_quote(cx, text) || !translation_getstring(cx, text, translation))
        return false;
    store(cx.table, source, translation);
    return true;
}

void translation_parsecsvline(std::u32string_view line, hashtab *table)
{
    std::u32string field;
    std::u32string source;
    std::u32string translation;
    bool inside_quotes = false;
    bool escapes_allowed = false;
    bool separator_seen = false;
    const size_t n = line.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = line[i];
        const bool has_next = i + 1 < n;
        if (c == U'"') {
            if ((inside_quotes || escapes_allowed) && has_next && line[i + 1] == U'"') {
                field.push_back(U'"');
                ++i;
                escapes_allowed = !escapes_allowed;
            } else {
                if (i >= 3 && line[i - 1] != U',' && has_next && line[i + 1] != U',')
                    field.push_back(U'"');
                inside_quotes = !inside_quotes;
                escapes_allowed = !escapes_allowed;
            }
        } else if (c == U',') {
            if (inside_quotes) {
                field.push_back(U',');
                escapes_allowed = true;
            } else {
                (separator_seen ? translation : source) = field;
                field.clear();
                separator_seen = true;
                escapes_allowed = false;
            }
        } else if (c == U'\\') {
            if ((inside_quotes || escapes_allowed) && has_next && (line[i + 1] == U'"' || line[i + 1] == U'\\')) {
                field.push_back(line[i + 1]);
                ++i;
            }
        } else {
            field.push_back(c);
            escapes_allowed = true;
        }
    }
    if (!inside_quotes && !field.empty())
        (separator_seen ? translation : source) = field;
    store(table, source, translation);
}

// The line from the reading position to the next line feed; the last line
// is read whole when no line feed ends it.
bool translation_getcsventry(tfcontext &cx, std::u32string_view text)
{
    if (cx.length - cx.position < 2)
        return false;
    const size_t end = text.find(U'\n', cx.position);
    const size_t stop = end == std::u32string_view::npos ? cx.length : end;
    translation_parsecsvline(text.substr(cx.position, stop - cx.position), cx.table);
    cx.position = end == std::u32string_view::npos ? cx.length : end + 1;
    return true;
}

} // namespace

extern "C" {

void translation_processfile(const char *text, hashtab *table)
{
    if (!text || !table)
        return;
    const std::u32string chars = decode_utf8(text);
    tfcontext cx{0, table, chars.size()};
    while (translation_getentry(cx, chars)) {
    }
}

void translation_processcsvfile(const char *text, hashtab *table)
{
    if (!text || !table)
        return;
    const std::u32string chars = decode_utf8(text);
    tfcontext cx{0, table, chars.size()};
    while (translation_getcsventry(cx, chars)) {
    }
}

}
