// The JSON writer. Its layout (tabs, " : ", "[ " and " ]", the comma on a
// line of its own after a nested object) is the layout of every saved
// document, so it must not change.
#include "core/containers/jsonwriter.h"

#include "core/containers/dictionary.h"
#include "core/containers/linklist.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <mutex>
#include <utility>

namespace {

t_class *s_jsonwriter_class;
std::once_flag s_class_once;
t_symbol *s_sym_dictionary;
t_symbol *s_sym_atomarray;
t_symbol *s_sym_string;

constexpr t_atom_long k_max_indent = 511;

// The same few keys come back in every box: each thread keeps the quoted
// text of the keys it wrote last, by symbol (a symbol and its name live as
// long as the program), so that a key is one copy of a fixed size.
struct key_text {
    const t_symbol *sym;
    uint32_t length;
    char text[52];
};
constexpr size_t k_key_slots = 256;
using key_texts = std::array<key_text, k_key_slots>;
thread_local std::unique_ptr<key_texts> t_key_texts;

key_texts *key_table()
{
    if (!t_key_texts)
        t_key_texts.reset(new (std::nothrow) key_texts{});
    return t_key_texts.get();
}

// The text being written: the writer's handle, with where the text ends
// and where the handle ends held here, so that a piece costs a comparison
// and a copy. Each public call makes one and, when it ends, terminates the
// text and stores its length; nothing between reads the writer's length.
class sink {
public:
    explicit sink(t_jsonwriter *x) : m_x(x), m_tab_mask(x->format ? ~size_t{0} : 0), m_end_char(x->format ? '\n' : ' ')
    {
        set_depth(x->w_depth);
        if (x->w_output) {
            m_base = *x->w_output;
            m_cap = m_base + sysmem_handlesize(x->w_output);
            m_end = m_base + x->w_length;
        }
    }
    ~sink()
    {
        if (m_base && m_end < m_cap) {
            *m_end = '\0';
            m_x->w_length = m_end - m_base;
        }
    }
    sink(const sink &) = delete;
    sink &operator=(const sink &) = delete;

    t_jsonwriter *writer() const { return m_x; }

    // The remembered text of keys, looked up once by each call; null
    // when it could not be made.
    const key_texts *known_keys() const { return m_keys; }
    key_texts *keys()
    {
        if (!m_keys) [[unlikely]]
            m_keys = key_table();
        return m_keys;
    }

    // The indentation of a line at the writer's depth, and what ends a
    // line. The depth is kept here while the call runs, and it is back
    // where it was when the call ends: every deeper() has its shallower().
    size_t tabs() const { return m_tabs; }
    char line_end() const { return m_end_char; }
    void deeper() { set_depth(m_depth + 1); }
    void shallower() { set_depth(m_depth - 1); }

    // Room for n more bytes and the terminator, or null; done() then says
    // where the bytes written there end. A piece made of several parts
    // asks once.
    char *room(size_t n) { return static_cast<size_t>(m_cap - m_end) > n ? m_end : grow(n); }
    // The same without growing: null when the text must grow first.
    char *room_at_hand(size_t n) const { return static_cast<size_t>(m_cap - m_end) > n ? m_end : nullptr; }
    void done(char *end) { m_end = end; }

    // The memory lines from one address to another (both line starts)
    // that will be read soon: asked for a few at a time as pieces are
    // written, since a burst of requests goes faster than memory serves
    // them and the later ones are lost. Lines of the range before that
    // are still waiting are asked for at once.
    void ahead(uintptr_t from, uintptr_t to)
    {
        for (uintptr_t line = m_ahead, last = m_ahead_end; line <= last; line += 64)
            __builtin_prefetch(reinterpret_cast<const void *>(line));
        m_ahead = from;
        m_ahead_end = to;
    }
    [[gnu::always_inline]] void ahead_some()
    {
        if (m_ahead <= m_ahead_end) {
            auto *line = reinterpret_cast<const char *>(m_ahead);
            __builtin_prefetch(line);
            __builtin_prefetch(line + 64);
            __builtin_prefetch(line + 128);
            __builtin_prefetch(line + 192);
            m_ahead += 256;
        }
    }

    void put(const char *text, size_t n)
    {
        if (char *out = room(n)) {
            std::memcpy(out, text, n);
            m_end = out + n;
        }
    }

private:
    void set_depth(t_atom_long depth)
    {
        m_depth = depth;
        t_atom_long tabs = depth < 0 ? 0 : depth;
        tabs = tabs < k_max_indent ? tabs : k_max_indent;
        m_tabs = static_cast<size_t>(tabs) & m_tab_mask;
    }

    // The handle grows to twice what is needed, so writing stays linear.
    char *grow(size_t n)
    {
        if (!m_base)
            return nullptr;
        auto length = static_cast<t_ptr_size>(m_end - m_base);
        auto need = length + static_cast<t_ptr_size>(n) + 1;
        if (sysmem_resizehandle(m_x->w_output, need * 2) != 0) {
            // The handle may have moved or shrunk all the same.
            m_base = *m_x->w_output;
            t_ptr_size size = sysmem_handlesize(m_x->w_output);
            if (length >= size)
                length = size ? size - 1 : 0;
            m_cap = m_base + size;
            m_end = m_base + length;
            return nullptr;
        }
        m_base = *m_x->w_output;
        m_cap = m_base + sysmem_handlesize(m_x->w_output);
        m_end = m_base + length;
        return m_end;
    }

    t_jsonwriter *m_x;
    key_texts *m_keys = nullptr;
    t_atom_long m_depth = 0;
    size_t m_tabs = 0;
    size_t m_tab_mask;
    char m_end_char;
    char *m_base = nullptr;
    char *m_cap = nullptr;
    char *m_end = nullptr;
    // Empty when the first is past the last.
    uintptr_t m_ahead = 1;
    uintptr_t m_ahead_end = 0;
};

// The bytes a JSON string cannot hold as they are (and the NUL that ends
// the text): control bytes, the double quote and the backslash.
constexpr std::array<bool, 256> make_escape_needed()
{
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b)
        t[b] = true;
    t['"'] = t['\\'] = true;
    return t;
}
constexpr std::array<bool, 256> escape_needed = make_escape_needed();

// The most bytes a JSON string of n text bytes takes: a control byte takes
// six (\u00XX), and the quotes.
constexpr size_t escaped_size(size_t n)
{
    return 6 * n + 2;
}

// Non-zero when one of the eight bytes of w may need an escape: a byte
// below 0x20, a double quote or a backslash. It can answer yes for a word
// that needs none (a borrow from a lower byte), never no for one that does.
constexpr uint64_t may_need_escape(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t high = 0x8080808080808080ULL;
    auto has_zero = [](uint64_t v) { return (v - ones) & ~v & high; };
    return ((w - ones * 0x20) & ~w & high) | has_zero(w ^ (ones * '"')) | has_zero(w ^ (ones * '\\'));
}

inline char *put_escaped_byte(char *out, char c)
{
    if (!escape_needed[static_cast<unsigned char>(c)]) {
        *out++ = c;
        return out;
    }
    char e = 0;
    switch (c) {
    case '\b': e = 'b'; break;
    case '\t': e = 't'; break;
    case '\n': e = 'n'; break;
    case '\r': e = 'r'; break;
    case '"': e = '"'; break;
    case '\\': e = '\\'; break;
    default: break;
    }
    if (e) {
        *out++ = '\\';
        *out++ = e;
        return out;
    }
    // Other control bytes would be skipped by the reader and lost.
    static const char hex[] = "0123456789abcdef";
    const auto u = static_cast<unsigned char>(c);
    std::memcpy(out, "\\u00", 4);
    out[4] = hex[u >> 4];
    out[5] = hex[u & 15];
    return out + 6;
}

// Out of line: keeping it out of the common path keeps that path's
// registers free.
[[gnu::noinline]] char *put_escaped_bytes(char *out, const char *text, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out = put_escaped_byte(out, text[i]);
    return out;
}

// Copies the n < 8 bytes of text to out when none needs an escape, as two
// loads that may overlap; false, with nothing written, when one may.
inline bool copy_short(char *out, const char *text, size_t n)
{
    if (n >= 4) {
        uint32_t lo;
        uint32_t hi;
        std::memcpy(&lo, text, 4);
        std::memcpy(&hi, text + n - 4, 4);
        if (may_need_escape(lo | static_cast<uint64_t>(hi) << 32))
            return false;
        std::memcpy(out, &lo, 4);
        std::memcpy(out + n - 4, &hi, 4);
        return true;
    }
    if (n >= 2) {
        uint16_t lo;
        uint16_t hi;
        std::memcpy(&lo, text, 2);
        std::memcpy(&hi, text + n - 2, 2);
        // The other bytes are spaces, which need no escape.
        if (may_need_escape(lo | static_cast<uint64_t>(hi) << 16 | 0x2020202000000000ULL))
            return false;
        std::memcpy(out, &lo, 2);
        std::memcpy(out + n - 2, &hi, 2);
        return true;
    }
    if (n == 1) {
        if (escape_needed[static_cast<unsigned char>(text[0])])
            return false;
        out[0] = text[0];
    }
    return true;
}

// The JSON string of n >= 8 bytes of text without its opening quote:
// words without escapes are copied as they are, the last eight bytes
// overlapping those before. Out of line, so that short text does not pay
// for the constants this keeps in registers.
[[gnu::noinline]] char *put_escaped_words(char *out, const char *text, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, text + i, 8);
        if (!may_need_escape(w)) {
            std::memcpy(out, &w, 8);
            out += 8;
        } else {
            out = put_escaped_bytes(out, text + i, 8);
        }
    }
    if (size_t rest = n - i) {
        // The bytes before the rest that this word repeats need no escape
        // when it needs none, so they were written as they are.
        uint64_t w;
        std::memcpy(&w, text + n - 8, 8);
        if (!may_need_escape(w)) {
            std::memcpy(out - (8 - rest), &w, 8);
            out += rest;
        } else {
            out = put_escaped_bytes(out, text + i, rest);
        }
    }
    *out++ = '"';
    return out;
}

// Writes the JSON string of the n bytes of text at out, which has room for
// escaped_size(n). Answers its end.
inline char *put_escaped(char *out, const char *text, size_t n)
{
    *out++ = '"';
    if (n >= 8)
        return put_escaped_words(out, text, n);
    out = copy_short(out, text, n) ? out + n : put_escaped_bytes(out, text, n);
    *out++ = '"';
    return out;
}

// Tabs for the indentation: eight are stored at once, so out needs room
// for eight even when fewer are asked for. Answers their end.
inline char *put_tabs(char *out, size_t tabs)
{
    if (tabs <= 8) {
        std::memcpy(out, "\t\t\t\t\t\t\t\t", 8);
    } else {
        std::memset(out, '\t', tabs);
    }
    return out + tabs;
}
constexpr size_t k_tab_slack = 8;

void write_string(sink &s, const char *text)
{
    if (!text)
        text = "";
    size_t n = std::strlen(text);
    if (char *out = s.room(escaped_size(n)))
        s.done(put_escaped(out, text, n));
}

// The text of a value below 1e15 whose binary fraction has at most 10
// bits (coordinates, sizes, most numbers of a patcher): its decimal
// expansion ends within 10 digits, so it is written exactly, digit by
// digit, as the general form below would write it. Null for other values.
char *short_float(char *buf, double f)
{
    double a = std::fabs(f);
    if (!(a < 1e15))
        return nullptr;
    // a * 1024 is exact and below 2^63: a whole number exactly when the
    // fraction has at most 10 bits. The digits then come from the whole
    // number of 1024ths, as the fraction's would in binary floating point.
    const double scaled = a * 1024.0;
    const auto units = static_cast<uint64_t>(static_cast<int64_t>(scaled));
    if (static_cast<double>(units) != scaled)
        return nullptr;
    char *p = buf;
    if (std::signbit(f))
        *p++ = '-';
    p = std::to_chars(p, p + 20, units >> 10).ptr;
    *p++ = '.';
    uint64_t fraction = units & 1023;
    do {
        fraction *= 10;
        *p++ = static_cast<char>('0' + (fraction >> 10));
        fraction &= 1023;
    } while (fraction != 0);
    return p;
}

// %0.15f without the zeros that follow the first digit after the point.
// Written at buf, which has room for the longest: the 309 digits of the
// largest double, the point and 15 more. Answers the end.
constexpr size_t k_longest_float = 400;

char *put_float(char *buf, double f)
{
    if (char *end = short_float(buf, f))
        return end;
    char *end = std::to_chars(buf, buf + k_longest_float, f, std::chars_format::fixed, 15).ptr;
    const char *point = static_cast<const char *>(std::memchr(buf, '.', static_cast<size_t>(end - buf)));
    if (point)
        while (end - point > 2 && end[-1] == '0')
            --end;
    return end;
}

constexpr size_t k_longest_long = 24;

void write_float(sink &s, double f)
{
    if (illegalfloat(f)) {
        object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
        s.put("0.0", 3);
        return;
    }
    if (char *out = s.room(k_longest_float))
        s.done(put_float(out, f));
}

// An atom array's separator of two bytes and, when the atom is a number
// that writes as it is, the number, as one piece. False for other atoms:
// nothing is written.
bool write_number_after(sink &s, const char *sep, const t_atom *a)
{
    const bool whole = a->a_type == ATOM_LONG;
    if (!whole && !(a->a_type == ATOM_FLOAT && std::isfinite(a->a_w.w_float)))
        return false;
    char *out = s.room(2 + (whole ? k_longest_long : k_longest_float));
    if (!out)
        return true;
    out[0] = sep[0];
    out[1] = sep[1];
    s.done(whole ? std::to_chars(out + 2, out + 2 + k_longest_long, a->a_w.w_long).ptr
                 : put_float(out + 2, a->a_w.w_float));
    return true;
}

[[gnu::noinline]] void write_separator(sink &s, char c)
{
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "\"\\u%04x\"", static_cast<unsigned>(static_cast<unsigned char>(c)));
    s.put(buf, static_cast<size_t>(n));
}

// Written escaped, so that the reader gives them back as text rather than
// as separators.
void write_symbol(sink &s, const t_symbol *sym)
{
    const char *text = sym && sym->s_name ? sym->s_name : "";
    if ((text[0] == ';' || text[0] == ',' || text[0] == '$') && text[1] == '\0')
        write_separator(s, text[0]);
    else
        write_string(s, text);
}

[[gnu::noinline]] void write_dollar(sink &s, t_atom_long n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%lld", n);
    write_string(s, buf);
}

[[gnu::noinline]] void write_unsupported(sink &s, long type)
{
    error("jsonwriter_writeatom: unsupported atom type: %d", static_cast<int>(type));
    s.put("null", 4);
}

// "$" and the name, which is escaped as any text.
void write_dollar_symbol(sink &s, const t_symbol *sym)
{
    if (!sym || !sym->s_name) {
        write_string(s, "");
        return;
    }
    size_t n = std::strlen(sym->s_name);
    char *out = s.room(1 + escaped_size(n));
    if (!out)
        return;
    *out = '"';
    // put_escaped writes its opening quote where the "$" goes.
    char *end = put_escaped(out + 1, sym->s_name, n);
    out[1] = '$';
    s.done(end);
}

// The line of text, indented, and its end (a space in the one-line layout).
void write_line(sink &s, const char *text, size_t n)
{
    size_t tabs = s.tabs();
    char *out = s.room(tabs + k_tab_slack + n + 1);
    if (!out)
        return;
    out = put_tabs(out, tabs);
    std::memcpy(out, text, n);
    out[n] = s.line_end();
    s.done(out + n + 1);
}

// A line of one brace.
void write_brace(sink &s, char brace)
{
    size_t tabs = s.tabs();
    char *out = s.room(tabs + k_tab_slack + 2);
    if (!out)
        return;
    out = put_tabs(out, tabs);
    out[0] = brace;
    out[1] = s.line_end();
    s.done(out + 2);
}

// The end of a dictionary: the end of its last line, then a line of one
// brace, as one piece.
void write_close(sink &s)
{
    size_t tabs = s.tabs();
    char *out = s.room(1 + tabs + k_tab_slack + 2);
    if (!out)
        return;
    const char end = s.line_end();
    *out++ = end;
    out = put_tabs(out, tabs);
    out[0] = '}';
    out[1] = end;
    s.done(out + 2);
}

void write_newline(sink &s)
{
    const char end = s.line_end();
    s.put(&end, 1);
}

t_zov_err write_atom(sink &s, const t_atom *a);

template <typename Table>
auto &key_slot(Table &table, const t_symbol *sym)
{
    auto h = (reinterpret_cast<uintptr_t>(sym) >> 4) * 0x9E3779B97F4A7C15ULL;
    return table[static_cast<size_t>(h >> 56) % k_key_slots];
}

// The separator from the entry before, when there is one, and the
// indentation; answers where the key goes.
inline char *put_entry_start(sink &s, char *out, size_t tabs)
{
    t_jsonwriter *x = s.writer();
    if (x->w_hasentry) {
        out[0] = ',';
        out[1] = s.line_end();
        out += 2;
    } else {
        x->w_hasentry = 1;
    }
    return put_tabs(out, tabs);
}

// The start of an entry whose key was not found among those remembered:
// its name is escaped, and remembered when the key has one and it fits.
// False when nothing could be written.
[[gnu::noinline]] bool write_new_key(sink &s, const t_symbol *key, key_text *slot)
{
    const bool named = key && key->s_name;
    const char *name = named ? key->s_name : "";
    if (!named)
        slot = nullptr; // only a key with a name is remembered
    size_t n = std::strlen(name);
    size_t tabs = s.tabs();
    char *out = s.room(2 + tabs + k_tab_slack + escaped_size(n) + 3);
    if (!out)
        return false;
    out = put_entry_start(s, out, tabs);
    char *quoted = out;
    out = put_escaped(out, name, n);
    auto length = static_cast<size_t>(out - quoted);
    if (slot && length <= sizeof slot->text) {
        slot->sym = key;
        slot->length = static_cast<uint32_t>(length);
        std::memcpy(slot->text, quoted, length);
    }
    std::memcpy(out, " : ", 3);
    s.done(out + 3);
    return true;
}

// An entry as write_entry writes it, whatever its key and the room left.
[[gnu::noinline]] void write_entry_anyhow(sink &s, const t_dictionary_entry *entry)
{
    const t_symbol *key = entry->de_key;
    key_texts *table = key ? s.keys() : nullptr;
    key_text *slot = table ? &key_slot(*table, key) : nullptr;
    if (slot && slot->sym == key) {
        size_t tabs = s.tabs();
        char *out = s.room(2 + tabs + k_tab_slack + sizeof slot->text + 3);
        if (!out)
            return;
        out = put_entry_start(s, out, tabs);
        std::memcpy(out, slot->text, sizeof slot->text);
        out += slot->length;
        std::memcpy(out, " : ", 3);
        s.done(out + 3);
    } else if (!write_new_key(s, key, slot)) {
        return;
    }
    write_atom(s, &entry->de_value);
}

// The separator, indentation, key and colon are one piece. A key found
// among those written before needs nothing of its symbol: with room at
// hand and a few tabs, it is written here without a call, and the value
// after it.
void write_entry(sink &s, const t_dictionary_entry *entry)
{
    s.ahead_some();
    const t_symbol *key = entry->de_key;
    const key_texts *table = s.known_keys();
    const size_t tabs = s.tabs();
    if (key && table && tabs <= k_tab_slack) {
        const key_text &slot = key_slot(*table, key);
        char *out = slot.sym == key ? s.room_at_hand(2 + k_tab_slack + sizeof slot.text + 3) : nullptr;
        if (out) [[likely]] {
            out = put_entry_start(s, out, tabs);
            std::memcpy(out, slot.text, sizeof slot.text);
            out += slot.length;
            std::memcpy(out, " : ", 3);
            s.done(out + 3);
            write_atom(s, &entry->de_value);
            return;
        }
    }
    write_entry_anyhow(s, entry);
}

void *write_entry_cb(void *entry, void *s)
{
    write_entry(*static_cast<sink *>(s), static_cast<t_dictionary_entry *>(entry));
    return nullptr;
}

// The prefetches are always inlined: a function that only prefetches
// writes nothing, and the compiler drops calls to it as having no effect.
[[gnu::always_inline]] inline void prefetch_value(const t_atom *a)
{
    if (a->a_type == ATOM_OBJECT)
        __builtin_prefetch(a->a_w.w_obj);
}

// The memory that writing an object reads after its header: a dictionary's
// entry list, an array's atoms, a string's text. Its header must have been
// asked for a while before, or this waits for it. Only pointers held in
// the object are read, and nothing at them: one may be changing (the
// object is not locked yet), and then a line is asked for in vain.
[[gnu::always_inline]] inline void prefetch_parts(const t_atom *a)
{
    if (a->a_type != ATOM_OBJECT || !object_is_valid(a->a_w.w_obj))
        return;
    const void *o = a->a_w.w_obj;
    const t_class *c = object_class_of(o);
    if (!c)
        return;
    const void *part = nullptr;
    if (c->c_sym == s_sym_dictionary)
        part = __atomic_load_n(&static_cast<const t_dictionary *>(o)->d_linklist, __ATOMIC_RELAXED);
    else if (c->c_sym == s_sym_atomarray)
        part = __atomic_load_n(&static_cast<const t_atomarray *>(o)->av, __ATOMIC_RELAXED);
    else if (c->c_sym == s_sym_string)
        part = __atomic_load_n(&static_cast<const t_string *>(o)->s_text, __ATOMIC_RELAXED);
    if (part)
        __builtin_prefetch(part);
}

// A list's elements, when they lie close together (made one after another,
// they share runs of blocks): the lines from the first to the last are
// asked for at once, so that following the chain does not wait at each
// element. A list spread wider is followed as it lies.
constexpr uintptr_t k_list_span_most = 2048; // bytes

[[gnu::always_inline]] inline void prefetch_elements(const linklist *ll)
{
    const auto from = reinterpret_cast<uintptr_t>(ll->l_head);
    const auto to = reinterpret_cast<uintptr_t>(ll->l_tail);
    if (!from || to < from || to - from > k_list_span_most)
        return;
    for (uintptr_t line = from & ~uintptr_t{63}; line <= to + sizeof(linklistelem) - 1; line += 64)
        __builtin_prefetch(reinterpret_cast<const void *>(line));
}

// The entries from e on. Each is far from the last in memory: a batch of
// them, and then of their values, is asked for before any is written, so
// that the waits overlap; what a value holds is asked for two entries
// ahead of its turn.
void write_entries(sink &s, const linklistelem *e)
{
    constexpr size_t k_batch = 16;
    constexpr size_t k_parts_ahead = 2;
    const t_dictionary_entry *batch[k_batch];
    while (e) {
        size_t n = 0;
        for (; e && n < k_batch; e = e->le_next) {
            if (const void *item = e->le_item) {
                __builtin_prefetch(item);
                batch[n++] = static_cast<const t_dictionary_entry *>(item);
            }
        }
        // A lone entry's value is read at once: asking for it first gains
        // nothing.
        if (n > 1) {
            for (size_t i = 0; i < n; ++i)
                prefetch_value(&batch[i]->de_value);
            for (size_t i = 0; i < k_parts_ahead; ++i)
                prefetch_parts(&batch[i]->de_value);
        }
        for (size_t i = 0; i < n; ++i) {
            if (i + k_parts_ahead < n)
                prefetch_parts(&batch[i + k_parts_ahead]->de_value);
            write_entry(s, batch[i]);
        }
    }
}

// Objects made one after another often lie close in memory (small blocks
// of one size share runs of blocks). The lines between the objects two
// ahead are asked for while these are written, so that their loads
// overlap instead of each pointer followed waiting for the last. Only
// addresses are worked out; nothing there is read. Objects far apart hold
// too much, or were not made together: nothing is asked for.
constexpr long k_span_ahead = 2;
constexpr uintptr_t k_span_most = 16384; // bytes

void prefetch_span(sink &s, const t_atom *a)
{
    if (a[0].a_type != ATOM_OBJECT || a[1].a_type != ATOM_OBJECT)
        return;
    constexpr uintptr_t line_mask = ~uintptr_t{63};
    uintptr_t from = reinterpret_cast<uintptr_t>(a[0].a_w.w_obj) & line_mask;
    uintptr_t to = reinterpret_cast<uintptr_t>(a[1].a_w.w_obj) & line_mask;
    if (from > to)
        std::swap(from, to);
    if (to - from > k_span_most)
        return;
    s.ahead(from, to);
}

t_zov_err write_dictionary(sink &s, t_dictionary *d)
{
    t_jsonwriter *x = s.writer();
    write_brace(s, '{');
    s.deeper();
    char had_entry = x->w_hasentry;
    x->w_hasentry = 0;
    {
        // Under the dictionary's lock (recursive: the caller may hold it)
        // nothing can change the entries, and writing them calls no one
        // who could: they are read in place. A list given a lock of its
        // own is walked as every walk is.
        zov_dictionary::lock_guard lock(d);
        linklist *ll = d->d_linklist;
        if (ll && linklist_unlocked(ll)) {
            prefetch_elements(ll);
            write_entries(s, ll->l_head);
        } else if (ll) {
            linklist_funall(ll, fn_cast<method>(write_entry_cb), &s);
        }
    }
    x->w_hasentry = had_entry;
    s.shallower();
    write_close(s);
    return ERR_NONE;
}

// The atom at i of an array, after its separator.
inline void write_item(sink &s, long i, const t_atom *a)
{
    const char *sep = i ? ", " : "[ ";
    if (write_number_after(s, sep, a))
        return;
    s.put(sep, 2);
    write_atom(s, a);
}

// The objects of a long array (a patcher's boxes) are asked for a few
// ahead of their turn, and what they hold fewer ahead. An array of
// numbers and symbols (a rectangle, outlet types) asks for nothing.
constexpr long k_ahead = 8;
constexpr long k_parts_ahead = 4;

void write_objects(sink &s, long ac, const t_atom *av)
{
    for (long i = 0; i < ac && i < k_ahead; ++i)
        prefetch_value(av + i);
    for (long i = 0; i < ac && i < k_parts_ahead; ++i)
        prefetch_parts(av + i);
    for (long i = 0; i + 1 < ac && i < k_span_ahead; ++i)
        prefetch_span(s, av + i);
    for (long i = 0; i < ac; ++i) {
        if (i + k_ahead < ac)
            prefetch_value(av + i + k_ahead);
        if (i + k_parts_ahead < ac)
            prefetch_parts(av + i + k_parts_ahead);
        if (i + k_span_ahead + 1 < ac)
            prefetch_span(s, av + i + k_span_ahead);
        write_item(s, i, av + i);
    }
}

void write_atoms(sink &s, long ac, const t_atom *av)
{
    if (ac > 1 && av[0].a_type == ATOM_OBJECT) {
        s.deeper();
        write_objects(s, ac, av);
        s.shallower();
    } else {
        // Only objects write lines, so only they need the array's depth.
        bool deeper = false;
        for (long i = 0; i < ac; ++i) {
            if (!deeper && av[i].a_type == ATOM_OBJECT) {
                s.deeper();
                deeper = true;
            }
            write_item(s, i, av + i);
        }
        if (deeper)
            s.shallower();
    }
    if (ac > 0)
        s.put(" ]", 2);
    else
        s.put("[  ]", 4);
}

t_zov_err write_atomarray(sink &s, t_atomarray *aa)
{
    if (!aa->lock) {
        // Nothing else may change an array without a lock while it is
        // written: its atoms are read in place.
        write_atoms(s, aa->av ? static_cast<long>(aa->ac) : 0, aa->av);
        return ERR_NONE;
    }
    systhread_rwlock_rdunlock(atomarray_rdlock(aa));
    // A locked array is copied under its lock, so that writing what it
    // holds does not keep its writers waiting; short arrays into a buffer
    // here.
    t_atom local[16];
    long ac = static_cast<long>(std::size(local));
    t_atom *av = local;
    char owned = 0;
    if (atomarray_copyatoms_alloc(aa, &ac, &av, &owned) != ERR_NONE || !av)
        ac = 0;
    write_atoms(s, ac, av);
    if (owned)
        sysmem_freeptr(av);
    return ERR_NONE;
}

// The class name of an object; an invalid object is reported, as
// object_classname reports one, and named "".
t_symbol *class_name_of(void *o)
{
    if (!object_is_valid(o)) [[unlikely]]
        return object_classname(o);
    const t_class *c = object_class_of(o);
    return c && c->c_sym ? c->c_sym : object_classname(o);
}

[[gnu::noinline]] t_zov_err write_object(sink &s, void *o)
{
    t_symbol *cls = o ? class_name_of(o) : nullptr;
    if (o && cls == s_sym_dictionary)
        return write_dictionary(s, static_cast<t_dictionary *>(o));
    if (o && cls == s_sym_atomarray)
        return write_atomarray(s, static_cast<t_atomarray *>(o));
    if (o && cls == s_sym_string) {
        // A string without a lock is read in place, as string_getptr
        // would read it.
        auto *str = static_cast<t_string *>(o);
        write_string(s, str->s_lock ? string_getptr(str) : str->s_text);
        return ERR_NONE;
    }
    write_string(s, cls ? cls->s_name : "");
    return ERR_FAILED;
}

// Each kind of atom is written out of line and answers the atom's
// result, so that writing an atom is a jump to its kind with nothing to
// save first.
[[gnu::noinline]] t_zov_err write_null(sink &s)
{
    s.put("null", 4);
    return ERR_NONE;
}

[[gnu::noinline]] t_zov_err write_long(sink &s, t_atom_long n)
{
    if (char *out = s.room(k_longest_long))
        s.done(std::to_chars(out, out + k_longest_long, n).ptr);
    return ERR_NONE;
}

[[gnu::noinline]] t_zov_err write_float_atom(sink &s, double f)
{
    write_float(s, f);
    return ERR_NONE;
}

[[gnu::noinline]] t_zov_err write_symbol_atom(sink &s, const t_symbol *sym)
{
    write_symbol(s, sym);
    return ERR_NONE;
}

[[gnu::noinline]] t_zov_err write_other(sink &s, const t_atom *a)
{
    switch (a->a_type) {
    case ATOM_SEMICOLON:
        write_string(s, ";");
        return ERR_FAILED;
    case ATOM_COMMA:
        write_string(s, ",");
        return ERR_FAILED;
    case ATOM_DOLLAR:
        write_dollar(s, a->a_w.w_long);
        return ERR_FAILED;
    case ATOM_DOLLAR_SYMBOL:
        write_dollar_symbol(s, a->a_w.w_sym);
        return ERR_FAILED;
    default:
        write_unsupported(s, a->a_type);
        return ERR_FAILED;
    }
}

t_zov_err write_atom(sink &s, const t_atom *a)
{
    s.ahead_some();
    switch (a->a_type) {
    case ATOM_NONE:
        return write_null(s);
    case ATOM_LONG:
        return write_long(s, a->a_w.w_long);
    case ATOM_FLOAT:
        return write_float_atom(s, a->a_w.w_float);
    case ATOM_SYMBOL:
        return write_symbol_atom(s, a->a_w.w_sym);
    case ATOM_OBJECT:
        return write_object(s, a->a_w.w_obj);
    default:
        return write_other(s, a);
    }
}

void make_class()
{
    s_sym_dictionary = gensym("dictionary");
    s_sym_atomarray = gensym("atomarray");
    s_sym_string = gensym("string");
    t_class *c = class_new("jsonwriter", fn_cast<method>(jsonwriter_new), fn_cast<method>(jsonwriter_free),
                           sizeof(t_jsonwriter), nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(jsonwriter_writedictionary), "writedictionary", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsonwriter_writeatomarray), "writeatomarray", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsonwriter_writeatom), "writeatom", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsonwriter_getoutput), "getoutput", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jsonwriter_detachoutput), "detachoutput", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("format", gensym("long"), 0, nullptr, nullptr, offsetof(t_jsonwriter, format)));
    class_register(gensym("nobox"), c);
    s_jsonwriter_class = c;
}

} // namespace

extern "C" {

void jsonwriter_initclass(void)
{
    std::call_once(s_class_once, make_class);
}

t_jsonwriter *jsonwriter_new(void)
{
    jsonwriter_initclass();
    auto *x = static_cast<t_jsonwriter *>(object_alloc(s_jsonwriter_class));
    if (!x)
        return nullptr;
    x->w_depth = 0;
    x->w_length = 0;
    x->w_hasentry = 0;
    x->w_detached = 0;
    x->format = 1;
    x->w_output = sysmem_newhandle(1);
    if (x->w_output)
        (*x->w_output)[0] = '\0';
    return x;
}

void jsonwriter_free(t_jsonwriter *x)
{
    if (!x)
        return;
    if (!x->w_detached)
        sysmem_freehandle(x->w_output);
    x->w_output = nullptr;
}

void jsonwriter_write(t_jsonwriter *x, const char *text)
{
    if (!x || !text)
        return;
    sink s(x);
    s.put(text, std::strlen(text));
}

void jsonwriter_writenewline(t_jsonwriter *x)
{
    if (!x)
        return;
    sink s(x);
    write_newline(s);
}

void jsonwriter_writeline(t_jsonwriter *x, const char *text)
{
    if (!x)
        return;
    sink s(x);
    write_line(s, text ? text : "", text ? std::strlen(text) : 0);
}

void jsonwriter_writestring(t_jsonwriter *x, const char *text)
{
    if (!x)
        return;
    sink s(x);
    write_string(s, text);
}

void jsonwriter_writeentry(t_dictionary_entry *entry, t_jsonwriter *x)
{
    if (!entry || !x)
        return;
    sink s(x);
    write_entry(s, entry);
}

t_zov_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d)
{
    if (!x || !d)
        return ERR_FAILED;
    sink s(x);
    write_dictionary(s, d);
    return ERR_NONE;
}

t_zov_err jsonwriter_writeatomarray(t_jsonwriter *x, t_atomarray *aa)
{
    if (!x || !aa)
        return ERR_FAILED;
    sink s(x);
    write_atomarray(s, aa);
    return ERR_NONE;
}

t_zov_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a)
{
    if (!x || !a)
        return ERR_FAILED;
    sink s(x);
    return write_atom(s, a);
}

t_zov_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *h)
{
    if (!x || !h)
        return ERR_FAILED;
    if (x->w_output)
        sysmem_resizehandle(x->w_output, static_cast<t_ptr_size>(x->w_length) + 1);
    *h = x->w_output;
    return ERR_NONE;
}

t_zov_err jsonwriter_detachoutput(t_jsonwriter *x, long flag)
{
    if (!x)
        return ERR_FAILED;
    x->w_detached = flag ? 1 : 0;
    return ERR_NONE;
}

void postdictionary(t_dictionary *d)
{
    if (!d)
        return;
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return;
    jsonwriter_writedictionary(w, d);
    if (w->w_output && *w->w_output)
        zovcore_object_poststring(nullptr, POST_KIND_POST, POST_ROWFLAGS_DATA, *w->w_output);
    object_free(w);
}

}
