#include "patcher/documents/document_spans.h"

#include "zov/dictionary.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// As the reader: a text this long gets its large dictionaries sized from
// a count of the colons at their first level, quotes not considered.
constexpr size_t kSizedText = 250000;
constexpr long kSizedColons = 500;

// The first place at or after p of one of the Stops bytes, or n: sixteen
// bytes a step, as the bytes between the stops are most of the text.
template <char... Stops>
size_t next_stop(const char *t, size_t p, size_t n)
{
#if defined(__SSE2__)
    for (; p + 16 <= n; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + p));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(Stops)))), ...);
        if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hits)))
            return p + static_cast<size_t>(__builtin_ctz(bits));
    }
#endif
    while (p < n && ((t[p] != Stops) && ...))
        ++p;
    return p;
}

struct scanner {
    const char *t;
    size_t n;
    size_t p = 0;

    bool blank(char c) const { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skip_blanks()
    {
        while (p < n && blank(t[p]))
            ++p;
    }
    bool at(char c) const { return p < n && t[p] == c; }

    // A string from its quote; its bytes between the quotes.
    bool string(const char **begin, size_t *length)
    {
        if (!at('"'))
            return false;
        size_t start = ++p;
        // A backslash takes the byte after it, a quote among them.
        while ((p = next_stop<'"', '\\'>(t, p, n)) < n && t[p] == '\\')
            p += 2;
        if (p >= n)
            return false;
        *begin = t + start;
        *length = p - start;
        ++p;
        return true;
    }

    // A dictionary or array from its bracket to just past its match,
    // strings passed over.
    bool container()
    {
        long depth = 0;
        while ((p = next_stop<'"', '{', '}', '[', ']'>(t, p, n)) < n) {
            char c = t[p];
            if (c == '"') {
                const char *b;
                size_t l;
                if (!string(&b, &l))
                    return false;
                continue;
            }
            ++p;
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return true;
            }
        }
        return false;
    }

    // Any value, passed over: the reader checks it later, in the rest of
    // the document or on its own.
    bool value()
    {
        if (at('"')) {
            const char *b;
            size_t l;
            return string(&b, &l);
        }
        if (at('{') || at('['))
            return container();
        size_t start = p;
        while (p < n && t[p] != ',' && t[p] != '}' && t[p] != ']' && t[p] != '"' && t[p] != '{' && t[p] != '[' &&
               !blank(t[p]))
            ++p;
        return p > start;
    }

    // The members of a dictionary from its '{', each key given to visit
    // with the scanner at its value, which visit passes over.
    template <class Visit>
    bool members(Visit &&visit)
    {
        if (!at('{'))
            return false;
        ++p;
        skip_blanks();
        if (at('}')) {
            ++p;
            return true;
        }
        for (;;) {
            skip_blanks();
            const char *key;
            size_t length;
            // A key written with escapes could name "patcher", "boxes" or
            // "lines" unseen.
            if (!string(&key, &length) || std::memchr(key, '\\', length))
                return false;
            skip_blanks();
            if (!at(':'))
                return false;
            ++p;
            skip_blanks();
            if (!visit(std::string(key, length)))
                return false;
            skip_blanks();
            if (at(',')) {
                ++p;
                continue;
            }
            if (at('}')) {
                ++p;
                return true;
            }
            return false;
        }
    }

    // The dictionaries of an array from its '['; the array's inner bounds.
    bool elements(std::vector<document_span> *out, size_t *inner_begin, size_t *inner_end)
    {
        if (!at('['))
            return false;
        *inner_begin = ++p;
        skip_blanks();
        if (!at(']')) {
            for (;;) {
                skip_blanks();
                if (!at('{'))
                    return false;
                size_t begin = p;
                if (!container())
                    return false;
                out->push_back({begin, p});
                skip_blanks();
                if (at(',')) {
                    ++p;
                    continue;
                }
                if (at(']'))
                    break;
                return false;
            }
        }
        *inner_end = p++;
        return true;
    }
};

// Whether some dictionary has kSizedColons or more at its first level, as
// the reader counts them.
bool has_sized_dictionary(const char *t, size_t n)
{
    std::vector<long> open;
    for (size_t i = 0; (i = next_stop<'{', ':', '}'>(t, i, n)) < n; ++i) {
        if (t[i] == '{') {
            open.push_back(0);
        } else if (t[i] == ':' && !open.empty()) {
            ++open.back();
        } else if (t[i] == '}' && !open.empty()) {
            if (open.back() >= kSizedColons)
                return true;
            open.pop_back();
        }
    }
    for (long c : open)
        if (c >= kSizedColons)
            return true;
    return false;
}

}

bool document_spans_find(const char *text, size_t length, document_spans *spans)
{
    if (!text || !spans)
        return false;
    // A text read for the loader ends in a NUL, which the reader passes
    // over; a NUL before the end is left to the reader.
    size_t scanned = length;
    if (const void *nul = std::memchr(text, 0, length)) {
        scanned = static_cast<size_t>(static_cast<const char *>(nul) - text);
        for (size_t i = scanned; i < length; ++i)
            if (text[i])
                return false;
    }
    scanner s{text, scanned};
    // A box or cord takes some hundred bytes of text or more: room for the
    // most a text of this size holds, short of a few growths.
    spans->boxes.reserve(spans->boxes.size() + scanned / 128);
    spans->lines.reserve(spans->lines.size() + scanned / 128);
    size_t bounds[2][2] = {};
    bool seen_patcher = false, seen[2] = {false, false};
    s.skip_blanks();
    bool ok = s.members([&](const std::string &key) {
        if (key != "patcher")
            return s.value();
        if (seen_patcher || !s.at('{'))
            return false;
        seen_patcher = true;
        return s.members([&](const std::string &inner) {
            int which = inner == "boxes" ? 0 : inner == "lines" ? 1 : -1;
            if (which < 0)
                return s.value();
            if (seen[which])
                return false;
            seen[which] = true;
            return s.elements(which == 0 ? &spans->boxes : &spans->lines, &bounds[which][0], &bounds[which][1]);
        });
    });
    if (!ok || !seen_patcher || (spans->boxes.empty() && spans->lines.empty()) ||
        (length >= kSizedText && has_sized_dictionary(text, scanned))) {
        spans->boxes.clear();
        spans->lines.clear();
        return false;
    }
    // The rest: the text but for the two arrays' insides, in text order.
    size_t cuts[2][2] = {{bounds[0][0], bounds[0][1]}, {bounds[1][0], bounds[1][1]}};
    if (seen[1] && (!seen[0] || cuts[1][0] < cuts[0][0]))
        std::swap(cuts[0], cuts[1]);
    size_t from = 0;
    spans->rest.clear();
    for (int i = 0; i < 2; ++i) {
        if (cuts[i][1] == 0)
            continue;
        spans->rest.append(text + from, cuts[i][0] - from);
        from = cuts[i][1];
    }
    spans->rest.append(text + from, length - from);
    return true;
}
