// The JSON writer. Its layout (tabs, " : ", "[ " and " ]", the comma on a
// line of its own after a nested object) is the layout of every saved
// document, so it must not change.
#include "core/containers/jsonwriter.h"

#include "core/object/dispatch.h"
#include "core/object/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

namespace {

t_class *s_jsonwriter_class;
std::once_flag s_class_once;
t_symbol *s_sym_dictionary;
t_symbol *s_sym_atomarray;
t_symbol *s_sym_string;

constexpr t_atom_long k_max_indent = 511;

// Room for n more bytes and the terminator; the handle grows to twice what
// is needed, so writing stays linear.
bool reserve(t_jsonwriter *x, size_t n)
{
    if (!x->w_output)
        return false;
    auto need = static_cast<t_ptr_size>(x->w_length) + static_cast<t_ptr_size>(n) + 1;
    if (need <= sysmem_handlesize(x->w_output))
        return true;
    return sysmem_resizehandle(x->w_output, need * 2) == 0;
}

void append(t_jsonwriter *x, const char *text, size_t n)
{
    if (n == 0 || !reserve(x, n))
        return;
    char *out = *x->w_output + x->w_length;
    // Most pieces are separators of a few bytes.
    if (n <= 8) {
        for (size_t i = 0; i < n; ++i)
            out[i] = text[i];
    } else {
        std::memcpy(out, text, n);
    }
    out[n] = '\0';
    x->w_length += static_cast<t_atom_long>(n);
}

// Room for n more bytes at the end of the text, or null; finish() then
// says where the bytes written there end. A piece made of several parts
// asks once.
char *room(t_jsonwriter *x, size_t n)
{
    return reserve(x, n) ? *x->w_output + x->w_length : nullptr;
}

void finish(t_jsonwriter *x, char *end)
{
    *end = '\0';
    x->w_length = end - *x->w_output;
}

size_t indent_width(const t_jsonwriter *x)
{
    if (!x->format || x->w_depth <= 0)
        return 0;
    return static_cast<size_t>(x->w_depth < k_max_indent ? x->w_depth : k_max_indent);
}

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

// Writes the JSON string of prefix and text at out, which has room for
// escaped_size of both; the prefix needs no escapes. Answers its end.
char *put_escaped(char *out, const char *prefix, size_t np, const char *text)
{
    *out++ = '"';
    std::memcpy(out, prefix, np);
    out += np;
    for (const char *p = text; *p; ++p) {
        // Runs of bytes that need no escape are copied as they are.
        const char *run = p;
        while (!escape_needed[static_cast<unsigned char>(*run)])
            ++run;
        if (run > p) {
            std::memcpy(out, p, static_cast<size_t>(run - p));
            out += run - p;
            p = run;
            if (!*p)
                break;
        }
        char c = *p;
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
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Other control bytes would be skipped by the reader and lost.
            static const char hex[] = "0123456789abcdef";
            const unsigned char u = static_cast<unsigned char>(c);
            *out++ = '\\';
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = hex[u >> 4];
            *out++ = hex[u & 15];
        } else {
            *out++ = c;
        }
    }
    *out++ = '"';
    return out;
}

void write_escaped(t_jsonwriter *x, const char *prefix, const char *text)
{
    size_t np = std::strlen(prefix);
    if (char *out = room(x, np + escaped_size(std::strlen(text))))
        finish(x, put_escaped(out, prefix, np, text));
}

// The text of a value below 1e15 whose binary fraction has at most 10
// bits (coordinates, sizes, most numbers of a patcher): its decimal
// expansion ends within 10 digits, so it is written exactly, digit by
// digit, as the general form below would write it. Null for other values.
char *short_float(char *buf, double f)
{
    double a = std::fabs(f);
    if (!(a < 1e15) || a * 1024.0 != std::floor(a * 1024.0))
        return nullptr;
    auto whole = static_cast<uint64_t>(a);
    double fraction = a - static_cast<double>(whole);
    char *p = buf;
    if (std::signbit(f))
        *p++ = '-';
    p = std::to_chars(p, p + 20, whole).ptr;
    *p++ = '.';
    do {
        fraction *= 10.0;
        auto digit = static_cast<int>(fraction);
        *p++ = static_cast<char>('0' + digit);
        fraction -= digit;
    } while (fraction != 0.0);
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

void write_float(t_jsonwriter *x, double f)
{
    if (illegalfloat(f)) {
        object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
        append(x, "0.0", 3);
        return;
    }
    if (char *out = room(x, k_longest_float))
        finish(x, put_float(out, f));
}

// An atom array's separator of two bytes and, when the atom is a number
// that writes as it is, the number, as one piece. False for other atoms:
// nothing is written.
bool write_number_after(t_jsonwriter *x, const char *sep, const t_atom *a)
{
    const bool whole = a->a_type == ATOM_LONG;
    if (!whole && !(a->a_type == ATOM_FLOAT && !illegalfloat(a->a_w.w_float)))
        return false;
    char *out = room(x, 2 + (whole ? k_longest_long : k_longest_float));
    if (!out)
        return true;
    out[0] = sep[0];
    out[1] = sep[1];
    finish(x, whole ? std::to_chars(out + 2, out + 2 + k_longest_long, a->a_w.w_long).ptr
                    : put_float(out + 2, a->a_w.w_float));
    return true;
}

// Written escaped, so that the reader gives them back as text rather than
// as separators.
void write_symbol(t_jsonwriter *x, const t_symbol *s)
{
    const char *text = s && s->s_name ? s->s_name : "";
    if ((text[0] == ';' || text[0] == ',' || text[0] == '$') && text[1] == '\0') {
        char buf[16];
        int n = std::snprintf(buf, sizeof buf, "\"\\u%04x\"", static_cast<unsigned>(static_cast<unsigned char>(text[0])));
        append(x, buf, static_cast<size_t>(n));
        return;
    }
    jsonwriter_writestring(x, text);
}

t_zov_err write_object(t_jsonwriter *x, void *o)
{
    t_symbol *cls = o ? object_classname(o) : nullptr;
    if (o && cls == s_sym_dictionary) {
        jsonwriter_writedictionary(x, static_cast<t_dictionary *>(o));
        return ERR_NONE;
    }
    if (o && cls == s_sym_atomarray) {
        jsonwriter_writeatomarray(x, static_cast<t_atomarray *>(o));
        return ERR_NONE;
    }
    if (o && cls == s_sym_string) {
        const char *text = string_getptr(static_cast<t_string *>(o));
        jsonwriter_writestring(x, text ? text : "");
        return ERR_NONE;
    }
    jsonwriter_writestring(x, cls && cls->s_name ? cls->s_name : "");
    return ERR_FAILED;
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
    if (x && text)
        append(x, text, std::strlen(text));
}

void jsonwriter_writenewline(t_jsonwriter *x)
{
    if (x)
        append(x, x->format ? "\n" : " ", 1);
}

void jsonwriter_writeline(t_jsonwriter *x, const char *text)
{
    if (!x)
        return;
    size_t tabs = indent_width(x);
    size_t n = text ? std::strlen(text) : 0;
    char *out = room(x, tabs + n + 1);
    if (!out)
        return;
    std::memset(out, '\t', tabs);
    std::memcpy(out + tabs, text ? text : "", n);
    out[tabs + n] = x->format ? '\n' : ' ';
    finish(x, out + tabs + n + 1);
}

void jsonwriter_writestring(t_jsonwriter *x, const char *text)
{
    if (x)
        write_escaped(x, "", text ? text : "");
}

void jsonwriter_writeentry(t_dictionary_entry *entry, t_jsonwriter *x)
{
    if (!entry || !x)
        return;
    // The separator, indentation, key and colon are one piece.
    t_symbol *key = dictionary_entry_getkey(entry);
    const char *name = key && key->s_name ? key->s_name : "";
    size_t tabs = indent_width(x);
    char *out = room(x, 2 + tabs + escaped_size(std::strlen(name)) + 3);
    if (!out)
        return;
    if (x->w_hasentry) {
        *out++ = ',';
        *out++ = x->format ? '\n' : ' ';
    } else {
        x->w_hasentry = 1;
    }
    std::memset(out, '\t', tabs);
    out = put_escaped(out + tabs, "", 0, name);
    std::memcpy(out, " : ", 3);
    finish(x, out + 3);
    t_atom value;
    dictionary_entry_getvalue(entry, &value);
    jsonwriter_writeatom(x, &value);
}

t_zov_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d)
{
    if (!x || !d)
        return ERR_FAILED;
    jsonwriter_writeline(x, "{");
    ++x->w_depth;
    char had_entry = x->w_hasentry;
    x->w_hasentry = 0;
    dictionary_funall(d, fn_cast<method>(jsonwriter_writeentry), x);
    x->w_hasentry = had_entry;
    --x->w_depth;
    jsonwriter_writenewline(x);
    jsonwriter_writeline(x, "}");
    return ERR_NONE;
}

t_zov_err jsonwriter_writeatomarray(t_jsonwriter *x, t_atomarray *aa)
{
    if (!x || !aa)
        return ERR_FAILED;
    // The atoms are copied (under the array's lock when it has one); short
    // arrays, the most of a patcher's, into a buffer here.
    t_atom local[16];
    long ac = static_cast<long>(std::size(local));
    t_atom *av = local;
    char owned = 0;
    bool opened = false;
    if (atomarray_copyatoms_alloc(aa, &ac, &av, &owned) == ERR_NONE && av) {
        ++x->w_depth;
        for (long i = 0; i < ac; ++i) {
            const char *sep = i ? ", " : "[ ";
            opened = true;
            if (write_number_after(x, sep, av + i))
                continue;
            append(x, sep, 2);
            jsonwriter_writeatom(x, av + i);
        }
        --x->w_depth;
        if (owned)
            sysmem_freeptr(av);
    }
    if (!opened)
        append(x, "[ ", 2);
    append(x, " ]", 2);
    return ERR_NONE;
}

t_zov_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a)
{
    if (!x || !a)
        return ERR_FAILED;
    char buf[32];
    switch (a->a_type) {
    case ATOM_NONE:
        append(x, "null", 4);
        return ERR_NONE;
    case ATOM_LONG:
        if (char *out = room(x, k_longest_long))
            finish(x, std::to_chars(out, out + k_longest_long, a->a_w.w_long).ptr);
        return ERR_NONE;
    case ATOM_FLOAT:
        write_float(x, a->a_w.w_float);
        return ERR_NONE;
    case ATOM_SYMBOL:
        write_symbol(x, a->a_w.w_sym);
        return ERR_NONE;
    case ATOM_OBJECT:
        return write_object(x, a->a_w.w_obj);
    case ATOM_SEMICOLON:
        jsonwriter_writestring(x, ";");
        return ERR_FAILED;
    case ATOM_COMMA:
        jsonwriter_writestring(x, ",");
        return ERR_FAILED;
    case ATOM_DOLLAR:
        std::snprintf(buf, sizeof buf, "$%lld", a->a_w.w_long);
        jsonwriter_writestring(x, buf);
        return ERR_FAILED;
    case ATOM_DOLLAR_SYMBOL: {
        const t_symbol *s = a->a_w.w_sym;
        if (s && s->s_name)
            write_escaped(x, "$", s->s_name);
        else
            jsonwriter_writestring(x, "");
        return ERR_FAILED;
    }
    default:
        error("jsonwriter_writeatom: unsupported atom type: %d", static_cast<int>(a->a_type));
        append(x, "null", 4);
        return ERR_FAILED;
    }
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
