// Message buffers to and from text.
#include "core/symbols/text/binbuf.h"
#include "core/symbols/text/tokenizer.h"

#include "zov/atom.h"
#include "zov/charset.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/zstring.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr size_t kTokenBufferSize = 32768;
constexpr short kTextBatch = 4096;
constexpr size_t kSymbolTextSize = 32768; // the escaping and quoting buffers
constexpr size_t kNumberTextSize = 512;   // "%f" of the largest double

const char *sym_name(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// The integer part eatzeros corrects against; defined for every double.
long integer_part(double f)
{
    if (!(f > -9.2e18 && f < 9.2e18))
        return 0;
    return static_cast<long>(f);
}

// Blocks that live for one call.
struct scratch_block {
    explicit scratch_block(t_ptr_size size) : p(static_cast<char *>(sysmem_newptr(size))) {}
    scratch_block(const scratch_block &) = delete;
    scratch_block &operator=(const scratch_block &) = delete;
    ~scratch_block() { sysmem_freeptr(p); }
    char *p;
};

// Replaces each U+2018 and U+2019 by one '"'; returns the new length.
t_ptr_int straighten_single_quotes(char *text, t_ptr_int len)
{
    t_ptr_int out = 0;
    for (t_ptr_int i = 0; i < len; ++i) {
        if (i + 2 < len && static_cast<unsigned char>(text[i]) == 0xE2 &&
            static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0x98 || static_cast<unsigned char>(text[i + 2]) == 0x99)) {
            text[out++] = '"';
            i += 2;
            continue;
        }
        text[out++] = text[i];
    }
    return out;
}

// Made on first use and kept; text is loaded on the main thread.
t_charset_converter *s_macroman_converter = nullptr;

// Mac Roman text in UTF-8 in a new block, or null (the text is then read as it is).
char *text_from_macroman(const char *text, t_ptr_int len, t_ptr_int *outlen)
{
    if (!s_macroman_converter)
        s_macroman_converter = charset_converter_new(gensym("macroman"), gensym("utf-8"));
    char *out = nullptr;
    long outbytes = 0;
    if (!s_macroman_converter ||
        charset_converter_convert(s_macroman_converter, text, static_cast<long>(len), &out, &outbytes) != ERR_NONE)
        return nullptr;
    *outlen = outbytes;
    return out;
}

} // namespace

message_text_writer::message_text_writer(t_handle h, long escape_flags, t_ptr_size initial)
    : m_handle(h), m_flags(escape_flags)
{
    if (!h) {
        m_failed = true;
        return;
    }
    if (initial > sysmem_handlesize(h) && sysmem_resizehandle(h, initial) != 0)
        m_failed = true;
}

bool message_text_writer::put(const char *text, size_t len)
{
    const t_ptr_size needed = m_len + static_cast<t_ptr_size>(len);
    t_ptr_size have = sysmem_handlesize(m_handle);
    if (needed > have) {
        t_ptr_size want = have * 2 > needed ? have * 2 : needed;
        if (sysmem_resizehandle(m_handle, want) != 0 && sysmem_resizehandle(m_handle, needed) != 0) {
            m_failed = true;
            return false;
        }
    }
    std::memcpy(*m_handle + m_len, text, len);
    m_len = needed;
    return true;
}

bool message_text_writer::add(const t_atom &a)
{
    if (m_failed)
        return false;
    const bool separator = a.a_type == ATOM_SEMICOLON || a.a_type == ATOM_COMMA;
    if (!m_first && !m_after_semicolon && !separator && !put(" ", 1))
        return false;
    m_first = false;
    m_after_semicolon = a.a_type == ATOM_SEMICOLON;

    char number[kNumberTextSize];
    switch (a.a_type) {
    case ATOM_LONG:
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(a.a_w.w_long));
        return put(number, std::strlen(number));
    case ATOM_FLOAT:
        std::snprintf(number, sizeof number, "%f", a.a_w.w_float);
        eatzeros(number, integer_part(a.a_w.w_float));
        return put(number, std::strlen(number));
    case ATOM_OBJECT:
        std::snprintf(number, sizeof number, "(%s)", sym_name(object_classname(a.a_w.w_obj)));
        return put(number, std::strlen(number));
    case ATOM_DOLLAR:
        std::snprintf(number, sizeof number, "$%lld", static_cast<long long>(a.a_w.w_long));
        return put(number, std::strlen(number));
    case ATOM_SYMBOL:
    case ATOM_DOLLAR_SYMBOL: {
        char *text = binbuf_scratch_text();
        if (!text) {
            m_failed = true;
            return false;
        }
        const char *name = sym_name(a.a_w.w_sym);
        if (!slash_flags(text, name, m_flags)) {
            // Only the name is copied: the room past it is never read.
            size_t len = strnlen(name, kSymbolTextSize - 1);
            std::memcpy(text, name, len);
            text[len] = '\0';
        }
        if (a.a_type == ATOM_DOLLAR_SYMBOL)
            return put("$", 1) && put(text, std::strlen(text));
        requote(text);
        return put(text, std::strlen(text));
    }
    case ATOM_SEMICOLON:
        return put(";\r", 2);
    case ATOM_COMMA:
        return put(",", 1);
    default:
        return put("???", 3);
    }
}

short message_text_writer::finish(long *size)
{
    if (m_failed) {
        if (m_handle)
            sysmem_resizehandle(m_handle, 1);
        if (size)
            *size = 0;
        return 1;
    }
    sysmem_resizehandle(m_handle, m_len);
    if (size)
        *size = static_cast<long>(m_len);
    return 0;
}

message_text_writer::~message_text_writer() = default;

namespace {

// Per byte: the writer copies it as it is inside a symbol and the reader
// keeps it in its token (plain); it may be part of a plain number (numeric).
constexpr unsigned char k_plain = 1, k_numeric = 2;
constexpr struct symbol_bytes {
    unsigned char of[256];
    constexpr symbol_bytes() : of()
    {
        for (int c = 0; c < 256; ++c) {
            bool plain = !(c <= ' ' || c == 127 || c == '"' || c == '\\' || c == ',' || c == ';');
            bool numeric = (c >= '0' && c <= '9') || c == '.' || c == '-';
            of[c] = static_cast<unsigned char>((plain ? k_plain : 0) | (numeric ? k_numeric : 0));
        }
    }
} k_symbol_bytes{};

// The integer as "%lld" writes it: no sign but "-", no leading zero, no "-0".
bool integer_text_matches(t_atom_long v, const char *t, size_t len)
{
    t_atom_long n = 0;
    return tokenizer_plain_integer(t, len, &n) && n == v;
}

// The symbol's name is the word at T (up to a space or END), and the writer
// neither escapes, quotes nor cuts it: no "$" first (a dollar argument), and
// some byte that keeps it from reading as a plain number (which the writer
// quotes). The word's length, or 0 when it does not match.
size_t symbol_text_matches(const t_symbol *s, const char *t, const char *end)
{
    if (!s || !s->s_name || t == end || t[0] == '$')
        return 0;
    const char *name = s->s_name;
    size_t n = 0;
    unsigned char all = k_numeric;
    for (; t + n < end && t[n] != ' '; ++n) {
        unsigned char bits = k_symbol_bytes.of[static_cast<unsigned char>(t[n])];
        if (name[n] != t[n] || !(bits & k_plain))
            return 0;
        all &= bits;
    }
    return !name[n] && !(all & k_numeric) && n < kSymbolTextSize - 1 ? n : 0;
}

}

bool message_text_matches(long argc, const t_atom *argv, const char *text, size_t len)
{
    if (argc <= 0 || !argv || !text || len == 0)
        return false;
    size_t at = 0;
    for (long i = 0; i < argc; ++i) {
        if (i > 0) {
            if (at >= len || text[at] != ' ')
                return false;
            ++at;
        }
        const t_atom &a = argv[i];
        size_t n = 0;
        if (a.a_type == ATOM_SYMBOL) {
            n = symbol_text_matches(a.a_w.w_sym, text + at, text + len);
        } else if (a.a_type == ATOM_LONG) {
            while (at + n < len && text[at + n] != ' ')
                ++n;
            if (n && !integer_text_matches(a.a_w.w_long, text + at, n))
                n = 0;
        }
        if (n == 0)
            return false;
        at += n;
    }
    return at == len;
}

char *binbuf_scratch_text()
{
    static_assert(kScratchTextSize == kSymbolTextSize && kScratchTextSize == kTokenBufferSize);
    thread_local std::unique_ptr<char[]> room;
    if (!room)
        room.reset(new (std::nothrow) char[kScratchTextSize]);
    return room.get();
}

extern "C" {

short binbuf_text(t_binbuf *x, t_handle text, long n)
{
    return binbuf_dotext(x, text, n, 1);
}

short binbuf_addtext(t_binbuf *x, t_handle text, long n)
{
    return binbuf_dotext(x, text, n, 0);
}

short binbuf_dotext(t_binbuf *x, t_handle text, long n, long replace)
{
    if (!binbuf_usable(x))
        return 1;
    if (replace)
        binbuf_clear(x);
    if (!text || !*text)
        return 0;
    const char *src = *text;
    t_ptr_int len = n < 0 ? static_cast<t_ptr_int>(std::strlen(src)) : n;

    // Text that is not UTF-8 comes from old files written in Mac Roman.
    char *converted = nullptr;
    if (!charset_isvalidutf8(src, n < 0 ? -1 : n, nullptr)) {
        t_ptr_int clen = 0;
        converted = text_from_macroman(src, n < 0 ? len + 1 : len, &clen);
        if (converted) {
            src = converted;
            len = straighten_single_quotes(converted, clen);
        }
    }

    scratch_block token(kTokenBufferSize);
    scratch_block batch_block(static_cast<t_ptr_size>(kTextBatch) * static_cast<t_ptr_size>(sizeof(t_atom)));
    auto *batch = reinterpret_cast<t_atom *>(batch_block.p);
    short result = 0;
    if (!token.p || !batch) {
        result = 1;
    } else {
        static t_symbol *const comma = gensym(",");
        static t_symbol *const semicolon = gensym(";");
        char *p = const_cast<char *>(src); // the readers never write to the text
        t_ptr_int pos = 0;
        short k = 0;
        while (result == 0) {
            bool more = readatom(token.p, &p, &pos, len, batch + k) != 0;
            if (more) {
                if (!replace && batch[k].a_type == ATOM_COMMA)
                    atom_setsym(batch + k, comma);
                else if (!replace && batch[k].a_type == ATOM_SEMICOLON)
                    atom_setsym(batch + k, semicolon);
                ++k;
            }
            if ((k == kTextBatch || (!more && k > 0)) && binbuf_insq(x, k, batch, 1, 1) != 0)
                result = 1;
            if (k == kTextBatch)
                k = 0;
            if (!more)
                break;
        }
    }
    if (result)
        binbuf_clear(x);
    sysmem_freeptr(converted);
    return result;
}

short binbuf_totext(t_binbuf *x, t_handle text, long *size)
{
    if (!binbuf_usable(x) || !text) {
        if (size)
            *size = 0;
        return 1;
    }
    message_text_writer out(text, 0, 0);
    long ti = 0;
    long vo = 0;
    t_atom a;
    while (binbuf_getatom(x, &ti, &vo, &a) == 0 && out.add(a)) {
    }
    return out.finish(size);
}

}
