#include "core/symbols/text/tokenizer.h"

#include "core/symbols/text/scratch_text.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t k_token_buffer_size = scratch_text::k_size;
constexpr size_t k_token_max = k_token_buffer_size - 1;
constexpr size_t k_string_token_start = 32768; // first size of the growing token block
constexpr size_t k_static_text_size = 32768;
constexpr size_t k_totext_size = 256;          // the least any caller of appendatom provides
constexpr t_ptr_int k_text_toatoms_max = SHRT_MAX;

// Set on the main thread around a read; readers on any thread look at it.
std::atomic<long> s_cmdlex_oldreadatom{0};

// Shared results, valid until the next call from any thread.
char s_attostr_buf[k_static_text_size];
char s_mayquote_buf[k_static_text_size];

// Token text: the caller's buffer, cut at 32,767 bytes; for string objects a
// growing block beyond that holds the whole token while the caller's buffer
// keeps its first 32,767 bytes.
class token_text {
public:
    token_text(char *out, bool unlimited) : m_out(out), m_unlimited(unlimited) {}
    token_text(const token_text &) = delete;
    token_text &operator=(const token_text &) = delete;
    ~token_text() { sysmem_freeptr(m_big); }

    // Room for one more byte; false when the token must end here.
    bool room()
    {
        if (m_len < k_token_max)
            return true;
        if (!m_unlimited)
            return false;
        if (m_big && m_len + 1 < m_big_size)
            return true;
        return grow();
    }

    // Only after room().
    void put(char c) { (m_big ? m_big : m_out)[m_len++] = c; }

    // Up to n bytes into the caller's buffer while it has room; how many
    // were taken. The byte loop takes over where this stops.
    size_t put_run(const unsigned char *from, size_t n)
    {
        if (m_big || m_len >= k_token_max)
            return 0;
        size_t take = n < k_token_max - m_len ? n : k_token_max - m_len;
        std::memcpy(m_out + m_len, from, take);
        m_len += take;
        return take;
    }

    // Removes the byte at i (old reader only, so always in the caller's buffer).
    void erase(size_t i)
    {
        std::memmove(m_out + i, m_out + i + 1, m_len - i - 1);
        --m_len;
    }

    void finish()
    {
        m_out[m_len < k_token_max ? m_len : k_token_max] = '\0';
        if (m_big)
            m_big[m_len] = '\0';
    }

    const char *text() const { return m_big ? m_big : m_out; }
    size_t size() const { return m_len; }

private:
    bool grow()
    {
        size_t want = m_big ? m_big_size * 2 : k_string_token_start * 2;
        char *p = m_big ? static_cast<char *>(sysmem_resizeptr(m_big, static_cast<t_ptr_size>(want)))
                        : static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(want)));
        if (!p) {
            // The token ends at what it holds; the rest of the text reads as the next one.
            m_unlimited = false;
            return false;
        }
        if (!m_big)
            std::memcpy(p, m_out, m_len);
        m_big = p;
        m_big_size = want;
        return true;
    }

    char *m_out;
    char *m_big = nullptr;
    size_t m_big_size = 0;
    size_t m_len = 0;
    bool m_unlimited;
};

enum class token_kind { end, semicolon, comma, word };

struct token_scan {
    token_kind kind = token_kind::end;
    bool quoted = false; // a quoted stretch was closed in it
    bool dollar = false; // its first character is "$"
};

bool is_white(unsigned char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

bool is_line_break(unsigned char c)
{
    return c == '\n' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes that only ever join the token they are in, whatever the flags:
// no white space, separator, quote, backslash or terminator.
constexpr struct plain_bytes {
    bool of[256];
    constexpr plain_bytes() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = !(c == 0 || c == ' ' || (c >= 9 && c <= 13) || c == ';' || c == ',' || c == '"' || c == '\\');
    }
} k_plain{};

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Leading white space and a lone separator; false when a word starts at p.
bool scan_start(const unsigned char *s, t_ptr_int e, t_ptr_int &p, bool comma_sep, bool semi_sep,
                token_scan &r)
{
    while (p < e && is_white(s[p]))
        ++p;
    if (p >= e || s[p] == 0)
        return true;
    if ((s[p] == ';' && semi_sep) || (s[p] == ',' && comma_sep)) {
        r.kind = s[p] == ';' ? token_kind::semicolon : token_kind::comma;
        ++p;
        return true;
    }
    r.kind = token_kind::word;
    r.dollar = s[p] == '$';
    return false;
}

token_scan scan_current(const unsigned char *s, t_ptr_int e, t_ptr_int &pos, int flags, token_text &tok)
{
    const bool comma_sep = !(flags & READFLAG_COMMA_IS_TEXT);
    const bool semi_sep = !(flags & READFLAG_SEMICOLON_IS_TEXT);
    const bool keep_quotes = flags & READFLAG_KEEP_QUOTES;
    const bool newline_ends = flags & READFLAG_NEWLINE_ENDS_TOKEN;

    token_scan r;
    t_ptr_int p = pos;
    if (scan_start(s, e, p, comma_sep, semi_sep, r)) {
        pos = p;
        return r;
    }
    bool in_quote = false;
    while (p < e) {
        // Most of a token is ordinary bytes: they are copied a run at a time.
        t_ptr_int run = p;
        while (run < e && k_plain.of[s[run]])
            ++run;
        if (run > p) {
            p += static_cast<t_ptr_int>(tok.put_run(s + p, static_cast<size_t>(run - p)));
            if (p >= e)
                break;
        }
        unsigned char c = s[p];
        if (c == 0)
            break;
        if (!in_quote) {
            if (newline_ends && is_line_break(c)) {
                while (p < e && is_line_break(s[p]) && tok.room())
                    tok.put(static_cast<char>(s[p++]));
                break;
            }
            if (is_white(c) || (c == ';' && semi_sep) || (c == ',' && comma_sep))
                break;
        }
        // A dropped quote takes no room, but a full token only closes a stretch:
        // an opening quote is left to start the next token.
        if (c == '"' && !keep_quotes && (in_quote || tok.room())) {
            r.quoted |= in_quote;
            in_quote = !in_quote;
            ++p;
            continue;
        }
        if (!tok.room())
            break;
        if (c == '"') {
            tok.put('"');
            r.quoted |= in_quote;
            in_quote = !in_quote;
            ++p;
        } else if (c == '\\') {
            if (p + 1 >= e || s[p + 1] == 0) {
                ++p;
                break;
            }
            tok.put(static_cast<char>(s[p + 1]));
            p += 2;
        } else {
            tok.put(static_cast<char>(c));
            ++p;
        }
    }
    pos = p;
    tok.finish();
    return r;
}

token_scan scan_old(const unsigned char *s, t_ptr_int e, t_ptr_int &pos, token_text &tok)
{
    token_scan r;
    t_ptr_int p = pos;
    if (scan_start(s, e, p, true, true, r)) {
        pos = p;
        return r;
    }
    bool in_quote = false;
    bool stretch_white = false; // the open stretch holds white space: it loses its quotes
    bool after_open = false;    // the last character taken opened a stretch
    size_t open_at = 0;
    while (p < e) {
        unsigned char c = s[p];
        if (c == 0)
            break;
        if (c == ';' || c == ',') {
            if (after_open && tok.room())
                tok.put(' ');
            break;
        }
        if (!in_quote && is_white(c))
            break;
        if (c == '"' && in_quote) {
            in_quote = false;
            after_open = false;
            r.quoted = true;
            ++p;
            if (stretch_white)
                tok.erase(open_at);
            else if (tok.room())
                tok.put('"');
            continue;
        }
        if (!tok.room())
            break;
        after_open = false;
        if (c == '"') {
            open_at = tok.size();
            tok.put('"');
            in_quote = true;
            stretch_white = false;
            after_open = true;
            ++p;
        } else if (c == '\\') {
            if (p + 1 >= e || s[p + 1] == 0) {
                ++p;
                break;
            }
            tok.put(static_cast<char>(s[p + 1]));
            p += 2;
        } else {
            stretch_white |= is_white(c);
            tok.put(static_cast<char>(c));
            ++p;
        }
    }
    if (in_quote && stretch_white)
        tok.erase(open_at);
    pos = p;
    tok.finish();
    return r;
}

enum class number_kind { none, integer, hex, real };

// An optional "-", then digits, "0x" and hexadecimal digits (no sign), or
// digits with exactly one point. A token without any digit is no number.
number_kind number_test(const char *t, size_t len)
{
    if (len > 2 && t[0] == '0' && t[1] == 'x') {
        for (size_t i = 2; i < len; ++i)
            if (!is_hex_digit(t[i]))
                return number_kind::none;
        return number_kind::hex;
    }
    size_t digits = 0, points = 0;
    for (size_t i = t[0] == '-' ? 1 : 0; i < len; ++i) {
        if (is_digit(t[i]))
            ++digits;
        else if (t[i] == '.')
            ++points;
        else
            return number_kind::none;
    }
    if (!digits || points > 1)
        return number_kind::none;
    return points ? number_kind::real : number_kind::integer;
}

// Out-of-range values saturate, as the scanned conversions do.
bool number_atom(const char *t, size_t len, atom *ap)
{
    switch (number_test(t, len)) {
    case number_kind::integer:
        atom_setlong(ap, std::strtoll(t, nullptr, 10));
        return true;
    case number_kind::hex:
        atom_setlong(ap, static_cast<t_atom_long>(std::strtoull(t + 2, nullptr, 16)));
        return true;
    case number_kind::real:
        atom_setfloat(ap, std::strtod(t, nullptr));
        return true;
    default:
        return false;
    }
}

// A word that is neither number nor dollar argument. Should no string
// object be had, its text stands as a symbol.
void word_atom(const char *t, size_t len, bool string_objects, atom *ap)
{
    if (string_objects) {
        if (t_string *s = string_new_fromcstring(t, static_cast<long>(len))) {
            atom_setobj(ap, s);
            return;
        }
    }
    atom_setsym(ap, gensym(t));
}

// The atom of a scanned word; false for an empty unquoted one. A null atom
// only counts.
bool token_atom(const token_scan &r, const token_text &tok, bool string_objects, atom *ap)
{
    const char *t = tok.text();
    size_t len = tok.size();
    if (!r.quoted) {
        if (len == 0)
            return false;
        if (r.dollar && len >= 2 && is_digit(t[1])) {
            if (len == 2) {
                if (ap) {
                    ap->a_type = ATOM_DOLLAR;
                    ap->a_w.w_long = t[1] - '0';
                }
                return true;
            }
            if (t[2] < '1' || t[2] > '9') {
                if (ap) {
                    ap->a_type = ATOM_DOLLAR_SYMBOL;
                    ap->a_w.w_sym = gensym(t + 1);
                }
                return true;
            }
        }
        if (!ap)
            return true;
        if (number_atom(t, len, ap))
            return true;
    }
    if (ap)
        word_atom(t, len, string_objects, ap);
    return true;
}

void set_separator(atom *ap, short type)
{
    if (!ap)
        return;
    ap->a_type = type;
    ap->a_w.w_long = 0;
}

// One atom from text[*n .. e) into ap, or only counted when ap is null.
short read_next(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, atom *ap, int flags, bool old)
{
    if (!outstr || !text || !*text || !n || *n < 0 || *n >= e)
        return 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(*text);
    const bool string_objects = !old && (flags & READFLAG_STRING_OBJECTS);
    token_text tok(outstr, string_objects);
    token_scan r = old ? scan_old(s, e, *n, tok) : scan_current(s, e, *n, flags, tok);
    switch (r.kind) {
    case token_kind::semicolon:
        set_separator(ap, ATOM_SEMICOLON);
        return 1;
    case token_kind::comma:
        set_separator(ap, ATOM_COMMA);
        return 1;
    case token_kind::word:
        return token_atom(r, tok, string_objects, ap) ? 1 : 0;
    default:
        return 0;
    }
}

bool old_reader_on()
{
    return s_cmdlex_oldreadatom.load(std::memory_order_relaxed) != 0;
}

// The whole text by the reader the switch selects; av null only counts.
t_ptr_int read_text(const char *text, t_ptr_int len, int flags, atom *av, t_ptr_int capacity)
{
    if (!text || len <= 0 || capacity <= 0)
        return 0;
    scratch_text buf; // whole-text reads: no 32 KB frame, no allocation per call
    if (!buf.get())
        return 0;
    const bool old = old_reader_on();
    char *p = const_cast<char *>(text); // the readers never write to the text
    t_ptr_int pos = 0;
    t_ptr_int count = 0;
    while (count < capacity && read_next(buf.get(), &p, &pos, len, av ? av + count : nullptr, flags, old))
        ++count;
    return count;
}

// The class name of an object in an atom: empty for null and class-less
// objects; a broken one is reported.
const char *class_name_text(void *o)
{
    if (!o)
        return "";
    if (!object_valid(o)) {
        error("object_class_internal: bad object %x", static_cast<unsigned int>(reinterpret_cast<uintptr_t>(o)));
        return "";
    }
    symbol *s = object_classname(o);
    return s && s->s_name ? s->s_name : "";
}

const char *symbol_text(const symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

} // namespace

bool tokenizer_plain_integer(const char *text, size_t len, t_atom_long *value)
{
    size_t i = text[0] == '-' ? 1 : 0;
    size_t digits = len - i;
    if (len == 0 || digits == 0 || digits > 18 || (text[i] == '0' && (digits > 1 || i == 1)))
        return false;
    t_atom_long n = 0;
    for (; i < len; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        n = n * 10 + (text[i] - '0');
    }
    *value = text[0] == '-' ? -n : n;
    return true;
}

t_ptr_int tokenizer_count(const char *text, t_ptr_int len, int flags, t_ptr_int limit)
{
    return read_text(text, len, flags, nullptr, limit);
}

t_ptr_int tokenizer_read(const char *text, t_ptr_int len, int flags, atom *av, t_ptr_int capacity)
{
    return av ? read_text(text, len, flags, av, capacity) : 0;
}

void appendatom_size(const atom *a, char *text, size_t size)
{
    if (!a || !text || size == 0)
        return;
    size_t used = strnlen(text, size);
    if (used >= size) // not terminated within the bound: nothing can be added safely
        return;
    char *dst = text + used;
    size_t room = size - used;
    switch (a->a_type) {
    case ATOM_LONG:
        std::snprintf(dst, room, "%lld ", static_cast<long long>(a->a_w.w_long));
        break;
    case ATOM_FLOAT:
        std::snprintf(dst, room, "%f ", a->a_w.w_float);
        break;
    case ATOM_SYMBOL:
        std::snprintf(dst, room, "%s ", symbol_text(a->a_w.w_sym));
        break;
    case ATOM_OBJECT:
        std::snprintf(dst, room, "%s ", class_name_text(a->a_w.w_obj));
        break;
    case ATOM_DOLLAR:
        std::snprintf(dst, room, "$%lld ", static_cast<long long>(a->a_w.w_long));
        break;
    case ATOM_DOLLAR_SYMBOL:
        std::snprintf(dst, room, "$%s ", symbol_text(a->a_w.w_sym));
        break;
    default:
        break;
    }
}

void atoms_totext_size(char *text, size_t size, short ac, const atom *av)
{
    if (!text || size == 0)
        return;
    text[0] = '\0';
    if (av)
        for (short i = 0; i < ac; ++i)
            appendatom_size(&av[i], text, size);
    size_t len = std::strlen(text);
    if (len && text[len - 1] == ' ')
        text[len - 1] = '\0';
}

extern "C" {

short readatom_new_flags(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap, int flags)
{
    return ap ? read_next(outstr, text, n, e, ap, flags, false) : 0;
}

short readatom_old(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap)
{
    return ap ? read_next(outstr, text, n, e, ap, 0, true) : 0;
}

short readatom(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap)
{
    return readatom_flags(outstr, text, n, e, ap, 0);
}

short readatom_flags(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap, int flags)
{
    if (old_reader_on())
        return readatom_old(outstr, text, n, e, ap);
    return readatom_new_flags(outstr, text, n, e, ap, flags);
}

long cmdlex_setoldreadatom(long way)
{
    return s_cmdlex_oldreadatom.exchange(way);
}

void text_toatoms(const char *text, short *ac, t_atom *av)
{
    if (!ac)
        return;
    t_ptr_int len = text ? static_cast<t_ptr_int>(std::strlen(text)) : 0;
    *ac = static_cast<short>(tokenizer_read(text, len, 0, av, k_text_toatoms_max));
}

long text_toatomcount(const char *text)
{
    if (!text)
        return 0;
    return static_cast<long>(tokenizer_count(text, static_cast<t_ptr_int>(std::strlen(text)), 0, LONG_MAX));
}

char *attostr(long type, const union word *w)
{
    char *buf = s_attostr_buf;
    const size_t size = sizeof s_attostr_buf;
    word v{};
    if (w)
        std::memcpy(&v, w, sizeof v);
    const bool valued = w != nullptr;
    switch (type) {
    case ATOM_NONE:
        std::snprintf(buf, size, "(end)");
        break;
    case ATOM_LONG:
        if (valued)
            std::snprintf(buf, size, "%lld", static_cast<long long>(v.w_long));
        else
            std::snprintf(buf, size, "?");
        break;
    case ATOM_SYMBOL:
        std::snprintf(buf, size, "%s", valued ? symbol_text(v.w_sym) : "?");
        break;
    case ATOM_OBJECT:
        std::snprintf(buf, size, "%s", valued ? class_name_text(v.w_obj) : "?");
        break;
    case ATOM_SEMICOLON:
        std::snprintf(buf, size, ";");
        break;
    case ATOM_COMMA:
        std::snprintf(buf, size, ",");
        break;
    case ATOM_DOLLAR:
        if (valued)
            std::snprintf(buf, size, "$%lld", static_cast<long long>(v.w_long));
        else
            std::snprintf(buf, size, "?");
        break;
    case ATOM_DOLLAR_SYMBOL:
        if (valued)
            std::snprintf(buf, size, "$%s", symbol_text(v.w_sym));
        else
            std::snprintf(buf, size, "?");
        break;
    default:
        std::snprintf(buf, size, "?");
        break;
    }
    return buf;
}

void appendatom(const t_atom *a, char *text)
{
    appendatom_size(a, text, k_totext_size);
}

void atoms_totext(char *text, short ac, const t_atom *av)
{
    atoms_totext_size(text, k_totext_size, ac, av);
}

const char *mayquote(const char *s)
{
    if (!s)
        return "";
    size_t len = std::strlen(s);
    if ((len > 0 && s[0] == '"' && s[len - 1] == '"') || !std::memchr(s, ' ', len))
        return s;
    size_t n = len < sizeof s_mayquote_buf - 3 ? len : sizeof s_mayquote_buf - 3;
    s_mayquote_buf[0] = '"';
    std::memcpy(s_mayquote_buf + 1, s, n);
    s_mayquote_buf[n + 1] = '"';
    s_mayquote_buf[n + 2] = '\0';
    return s_mayquote_buf;
}

long text_is_numeric(const char *s)
{
    if (!s)
        return 0;
    char *end = nullptr;
    std::strtol(s, &end, 10);
    if (*end == '\0')
        return 1;
    std::strtod(s, &end);
    return *end == '\0';
}

}
