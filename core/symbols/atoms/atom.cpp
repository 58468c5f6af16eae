/*
 * Reads and writes tagged atoms, turns lists of them into text and back, and fills placeholders
 * with arguments. For text output, atom_gettext_imp settles precision and separators, passes each
 * atom through write_atom into a text_builder, and hands the finished bytes to deliver_text. In
 * the other direction, atom_setparse_flags lets the tokenizer count and then read atoms.
 * atom_replacearg swaps placeholder atoms for arguments, using atom_string, and so its one shared
 * buffer, whenever an argument has to be joined to further text. Functions that fill an array
 * treat a nonzero count with a non-null pointer as memory supplied by the caller, and otherwise
 * allocate a block that the caller must release.
 */
#include "core/symbols/atoms/atom.h"

#include "core/symbols/text/scratch_text.h"
#include "core/symbols/atoms/string.h"
#include "core/symbols/text/tokenizer.h"

#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/attr.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// Numbers in text are read in single precision and then widened.
bool atom_text_tofloat(const char *text, double *out)
{
    // The float target sets the precision: "0.1" comes out as about 0.100000001490116 once
    // widened. sscanf accepts a numeric prefix, so "1.5ms" yields 1.5 and counts as success.
    float v = 0;
    const bool ok = text && std::sscanf(text, "%f", &v) == 1;
    *out = ok ? v : 0;
    return ok;
}

namespace {

// Together with k_float_text_size this bounds write_float: the longest fixed text is a sign, 309
// integer digits, a point and 256 decimals, 567 bytes in all. Raising the limit means checking the
// buffer again.
constexpr long k_precision_max = 256;
constexpr long k_precision_default = 6;
constexpr long k_precision_low = 2;
constexpr long k_precision_high = 12;
constexpr size_t k_float_text_size = 1024;
constexpr size_t k_atom_string_size = 32768;
constexpr t_ptr_int k_parse_max = 1048576;

// Shared by every caller; valid until the next call from any thread.
char s_atom_string_buf[k_atom_string_size];

// Truncation toward zero that stays defined for NaN and out-of-range values.
t_atom_long float_to_long(double f)
{
    // A cast from NaN or from a value outside the range is undefined in C++, so these cases must
    // be settled before the cast.
    if (std::isnan(f))
        return 0;
    // The bound is 2^63, one above LLONG_MAX, because LLONG_MAX itself has no exact double. The
    // lower bound -2^63 is exact and can be cast, hence the strict comparison there.
    if (f >= 9223372036854775808.0)
        return LLONG_MAX;
    if (f < -9223372036854775808.0)
        return LLONG_MIN;
    return static_cast<t_atom_long>(f);
}

// Tells atom_equal whether float_to_long would clamp. Without it 1e300 would compare equal to an
// atom holding LLONG_MAX. NaN fails both comparisons and gives false.
bool float_in_long_range(double f)
{
    return f >= -9223372036854775808.0 && f < 9223372036854775808.0;
}

const char *sym_name(const symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// A numeric prefix is enough: "12abc" gives 12 and "3.7" gives 3, both without a warning. Text
// with no leading number warns and gives 0.
t_atom_long sym_to_long(const symbol *s)
{
    const char *name = sym_name(s);
    long long v = 0;
    if (std::sscanf(name, "%lld", &v) != 1) {
        warn("%s: bad number", name);
        return 0;
    }
    return v;
}

// Goes through atom_text_tofloat, so symbols convert with the same single-precision rounding as
// other number text. On failure v has already been set to 0, which is what is returned.
double sym_to_float(const symbol *s)
{
    const char *name = sym_name(s);
    double v = 0;
    if (!atom_text_tofloat(name, &v))
        warn("%s: bad number", name);
    return v;
}

// The class name where it is needed for an object that may be broken: the
// empty symbol, with an error, when the magic word is wrong.
symbol *checked_classname(void *o)
{
    if (!object_valid(o)) {
        error("object_class_internal: bad object %x",
              static_cast<unsigned int>(reinterpret_cast<uintptr_t>(o)));
        return ps_;
    }
    return object_classname(o);
}

// Cached on first use so that the class tests need no lookup afterwards.
symbol *sym_string()
{
    static symbol *s = gensym("string");
    return s;
}

symbol *sym_dictionary()
{
    static symbol *s = gensym("dictionary");
    return s;
}

symbol *sym_atomarray()
{
    static symbol *s = gensym("atomarray");
    return s;
}

// Classes are compared by symbol pointer, which works because gensym returns one symbol per name.
// The object is validated before its class is asked for; with post_bad set, checked_classname is
// called on a bad object just for the error it posts.
long is_object_of(const atom *a, symbol *cls, bool post_bad)
{
    if (!a || a->a_type != ATOM_OBJECT)
        return 0;
    void *o = a->a_w.w_obj;
    if (!object_valid(o)) {
        if (post_bad)
            checked_classname(o);
        return 0;
    }
    return object_classname(o) == cls;
}

// Growable text of atom text: a block on the stack first, the heap only
// for long lists.
class text_builder {
public:
    text_builder() = default;
    // Copying is disabled because m_data may point at the object's own m_local, and a heap block
    // would be freed twice.
    text_builder(const text_builder &) = delete;
    text_builder &operator=(const text_builder &) = delete;
    ~text_builder()
    {
        if (m_data != m_local)
            std::free(m_data);
    }

    bool failed() const { return m_failed; }
    size_t size() const { return m_size; }
    const char *data() const { return m_data; }

    // Room for n more bytes; false (and failed from then on) when there is none.
    bool reserve(size_t n)
    {
        // Failure is sticky, so callers may append a series of pieces and test failed() once at
        // the end instead of after each one.
        if (m_failed)
            return false;
        if (m_capacity - m_size >= n)
            return true;
        // Capacity doubles unless the request needs more: from an empty 1024-byte buffer, a
        // 3000-byte append makes want 2048, then raises it to 3000.
        size_t want = m_capacity * 2;
        if (want < m_size + n)
            want = m_size + n;
        // The first move to the heap must be malloc plus a copy, since m_local did not come from
        // the allocator. If realloc fails, m_data still owns the old block and the destructor
        // frees it.
        char *p = m_data == m_local ? static_cast<char *>(std::malloc(want))
                                    : static_cast<char *>(std::realloc(m_data, want));
        if (!p) {
            m_failed = true;
            return false;
        }
        if (m_data == m_local)
            std::memcpy(p, m_local, m_size);
        m_data = p;
        m_capacity = want;
        return true;
    }

    void append(const char *s, size_t n)
    {
        if (!reserve(n))
            return;
        std::memcpy(m_data + m_size, s, n);
        m_size += n;
    }

    void append(const char *s) { append(s, std::strlen(s)); }

    // Only after reserve().
    void put(char c) { m_data[m_size++] = c; }

private:
    char m_local[1024];
    // Points at m_local until the first growth; comparing the two is how reserve and the
    // destructor tell stack from heap. The bytes carry no terminating zero, so they must be read
    // together with size().
    char *m_data = m_local;
    size_t m_size = 0;
    size_t m_capacity = sizeof(m_local);
    bool m_failed = false;
};

// An explicit precision of 0 or more wins over the flags, capped so that 300 becomes 256. A
// negative one, such as the -1 from atom_gettext, lets the flags decide, with high taking
// precedence over low.
long effective_precision(long flags, long precision)
{
    if (precision > k_precision_max)
        return k_precision_max;
    if (precision >= 0)
        return precision;
    if (flags & TEXTFLAG_PRECISION_HIGH)
        return k_precision_high;
    if (flags & TEXTFLAG_PRECISION_LOW)
        return k_precision_low;
    return k_precision_default;
}

void write_float(text_builder &out, double f, long flags, long precision)
{
    char buf[k_float_text_size];
    // Only large positive values switch to exponent notation.
    bool exponent = f > 1e15;
    int n = std::snprintf(buf, sizeof buf, exponent ? "%.*e" : "%.*f",
                          static_cast<int>(precision), f);
    if (n < 0)
        return;
    // snprintf returns the length it wanted to write, which may exceed the buffer, so the length
    // is clamped to what is really there.
    size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
    // Trimming needs a decimal point in fixed notation. Otherwise "100" at precision 0 would
    // shrink to "1", and an exponent such as e+20 would lose its last digit. The point itself
    // stays: at precision 6, 1.5 gives "1.5" and 2.0 gives "2.", which keeps it distinct from the
    // integer 2.
    if (!exponent && !(flags & TEXTFLAG_KEEP_ZEROS) && std::memchr(buf, '.', len)) {
        while (len > 0 && buf[len - 1] == '0')
            --len;
    }
    out.append(buf, len);
}

// The whole name must be consumed: "12" passes through strtol, "1.5" and "1e5" through strtod,
// while "1.5x" fails. An empty name also counts as a number, because strtol stops right at its
// terminator.
bool reads_as_number(const char *name)
{
    char *end = nullptr;
    std::strtol(name, &end, 10);
    if (*end == '\0')
        return true;
    std::strtod(name, &end);
    return *end == '\0';
}

bool is_line_break(char c)
{
    return c == '\n' || c == '\r';
}

bool is_symbol_tag(short type)
{
    return type == ATOM_SYMBOL || type == ATOM_DOLLAR_SYMBOL;
}

bool is_single_line_break(const atom &a)
{
    if (!is_symbol_tag(a.a_type) || !a.a_w.w_sym || !a.a_w.w_sym->s_name)
        return false;
    const char *name = a.a_w.w_sym->s_name;
    return is_line_break(name[0]) && name[1] == '\0';
}

// Writes a symbol or dollar symbol; returns whether its name ends in a line break.
bool write_symbol(text_builder &out, const atom &a, long flags)
{
    const symbol *s = a.a_w.w_sym;
    if (!s || !s->s_name) {
        out.append("<unknown>");
        return false;
    }
    const char *name = s->s_name;
    size_t len = std::strlen(name);
    bool dollar = a.a_type == ATOM_DOLLAR_SYMBOL;

    // With neither style flag, a name is quoted if it contains a space and special characters are
    // escaped in any case. With a style flag, TEXTFLAG_SYMBOL_QUOTE alone decides both.
    bool quoted, escaped;
    if (!(flags & (TEXTFLAG_SYMBOL_PLAIN | TEXTFLAG_SYMBOL_QUOTE))) {
        quoted = std::memchr(name, ' ', len) != nullptr;
        escaped = true;
    } else {
        quoted = escaped = (flags & TEXTFLAG_SYMBOL_QUOTE) != 0;
    }
    // Applied after the style choice so that it overrides even the plain style: a symbol named 12
    // is written with quotes and is not mistaken for the number.
    if ((flags & TEXTFLAG_QUOTE_NUMERIC) && reads_as_number(name))
        quoted = escaped = true;

    // Worst case: every byte escaped, two quotes and the dollar sign.
    if (!out.reserve(2 * len + 3))
        return false;
    // The puts from here on do no bounds check and rely on the single reserve above. Any extra
    // byte written in this function must be added to that worst case.
    if (quoted)
        out.put('"');
    if (dollar)
        out.put('$');
    if (escaped && !(flags & TEXTFLAG_NO_ESCAPE)) {
        for (const char *p = name; *p; ++p) {
            char c = *p;
            // Inside quotes, comma, semicolon and dollar need no backslash; a quote or backslash
            // still does. So the name a;b becomes a\;b, whereas a b;c is written as "a b;c".
            bool special = c == '"' || c == '\\' ||
                           (!quoted && (c == ',' || c == ';' || c == '$'));
            if (special)
                out.put('\\');
            out.put(c);
        }
    } else if (escaped && (flags & TEXTFLAG_QUOTE_NUMERIC) && len >= 2 && name[0] == '"' &&
               name[len - 1] == '"') {
        // An already quoted name keeps its quotes, escaped, so that it reads back as it was.
        out.put('\\');
        // Stops one short of the closing quote, which is then written with its own backslash. The
        // two added backslashes stay within the reserved space because len is at least 2 here.
        for (size_t i = 0; i + 1 < len; ++i)
            out.put(name[i]);
        out.put('\\');
        out.put('"');
    } else {
        for (const char *p = name; *p; ++p)
            out.put(*p);
    }
    if (quoted)
        out.put('"');
    return len > 0 && is_line_break(name[len - 1]);
}

void write_object(text_builder &out, void *o)
{
    if (!o) {
        out.append("<nogood_object>");
        return;
    }
    if (!object_valid(o)) {
        checked_classname(o);
        out.append("<nogood_object>");
        return;
    }
    // An object's own value text stands unquoted; else its class name.
    long size = 0;
    char *text = nullptr;
    // The method is looked up first so that objects without a value text go straight to the class
    // name.
    method m = zgetfn(static_cast<t_object *>(o), gensym("getvaluetext"));
    if (m)
        object_method_imp(o, gensym("getvaluetext"), &size, &text, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
    // The text is appended up to its terminator; size merely has to be positive. The block
    // returned by the object belongs to this function, so it is freed on both paths, including
    // when it is unused.
    if (text && size > 0) {
        out.append(text);
        sysmem_freeptr(text);
        return;
    }
    if (text)
        sysmem_freeptr(text);
    out.append(sym_name(object_classname(o)));
}

// Writes one atom; returns whether it was a symbol ending in a line break.
bool write_atom(text_builder &out, const atom &a, long flags, long precision)
{
    // Large enough for a dollar sign, the 20 characters of the longest 64-bit integer and the
    // terminator.
    char buf[32];
    switch (a.a_type) {
    case ATOM_LONG:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(a.a_w.w_long));
        out.append(buf);
        return false;
    case ATOM_FLOAT:
        write_float(out, a.a_w.w_float, flags, precision);
        return false;
    case ATOM_SYMBOL:
    case ATOM_DOLLAR_SYMBOL:
        return write_symbol(out, a, flags);
    case ATOM_OBJECT:
        write_object(out, a.a_w.w_obj);
        return false;
    case ATOM_SEMICOLON:
        out.append(";", 1);
        return false;
    case ATOM_COMMA:
        out.append(",", 1);
        return false;
    case ATOM_DOLLAR:
        std::snprintf(buf, sizeof buf, "$%lld", static_cast<long long>(a.a_w.w_long));
        out.append(buf);
        return false;
    default:
        out.append("<unknown>");
        return false;
    }
}

// Copies the text out: into the caller's buffer when it supplies one, else
// into a new block of the text length plus one.
t_zov_err deliver_text(const char *s, size_t len, long *textsize, char **text)
{
    // In this branch the size counts the terminator and is left unchanged: a size of 8 with a
    // 10-byte text copies 7 bytes and a zero. A negative size writes nothing.
    if (*textsize && *text) {
        if (*textsize < 0)
            return ERR_NONE;
        size_t room = static_cast<size_t>(*textsize) - 1;
        size_t n = len < room ? len : room;
        std::memcpy(*text, s, n);
        (*text)[n] = '\0';
        return ERR_NONE;
    }
    char *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(len + 1)));
    *text = p;
    // Running out of memory is still reported as ERR_NONE, so callers must look at the returned
    // pointer or at the zero size.
    if (!p) {
        *textsize = 0;
        return ERR_NONE;
    }
    std::memcpy(p, s, len);
    p[len] = '\0';
    *textsize = static_cast<long>(len + 1);
    return ERR_NONE;
}

// Text standing for argument i of a placeholder with more text after it.
void argument_text(char *buf, size_t size, long i, long argc, const atom *argv, char missing_as_text)
{
    // atom_string formats floats with two decimals, so 1.5 joined to "ms" becomes "1.50ms". Its
    // result lies in the shared buffer and is copied out at once.
    if (i < argc)
        std::snprintf(buf, size, "%s", atom_string(&argv[i]));
    else if (missing_as_text)
        std::snprintf(buf, size, "#%ld", i);
    else
        std::snprintf(buf, size, "0");
}

// Argument i whole, or what stands for a missing one.
void replace_whole(atom *ap, long i, long argc, const atom *argv, char missing_as_text)
{
    // The atom is copied as it stands, so its type and full precision survive, unlike in
    // argument_text. An object argument is shared by pointer, not duplicated.
    if (i >= 0 && i < argc) {
        *ap = argv[i];
    } else if (missing_as_text) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "#%ld", i);
        atom_setsym(ap, gensym(buf));
    } else {
        atom_setlong(ap, 0);
    }
}

// Argument i as text followed by the rest of the placeholder, at most
// 32,767 bytes, into buf of scratch_text::k_size bytes.
void compose_text(char *buf, long i, long argc, const atom *argv, char missing_as_text, const char *rest)
{
    argument_text(buf, scratch_text::k_size, i, argc, argv, missing_as_text);
    // The first write was cut to the buffer size, so used is below k_size and at least the
    // terminator still fits.
    size_t used = std::strlen(buf);
    std::snprintf(buf + used, scratch_text::k_size - used, "%s", rest);
}

// Argument i as text followed by the rest of the placeholder, as a symbol.
// False, the atom untouched, when there is no memory for the text.
bool replace_with_text(atom *ap, long i, long argc, const atom *argv, char missing_as_text, const char *rest)
{
    scratch_text buf;
    if (!buf.get())
        return false;
    compose_text(buf.get(), i, argc, argv, missing_as_text, rest);
    atom_setsym(ap, gensym(buf.get()));
    return true;
}

// The argument index of a placeholder text (marker, then a digit), or -1.
long placeholder_index(const char *text, char marker)
{
    // The test for an empty text matters when marker is itself zero; without it text[1] would be
    // read past the terminator.
    if (text[0] == '\0' || text[0] != marker || text[1] < '0' || text[1] > '9')
        return -1;
    // The digit indexes argv directly, so "#1" takes argv[1], the second atom, and counts as
    // missing when argc is 1. One digit is read: "#12" is argument 1 followed by the text "2".
    return text[1] - '0';
}

// A string-object placeholder, read under the string's lock: its index, and
// with more text after the digit, the replacement text in buf.
struct string_placeholder {
    char marker;
    long argc;
    const atom *argv;
    char missing_as_text;
    char *buf;
    // Stays -1 unless a placeholder is recognised, so replace_string leaves the atom alone if the
    // callback finds nothing.
    long index = -1;
    bool with_text = false;
};

// Composes the replacement here because the text is read under the lock; the result goes into the
// buffer owned by replace_string, which uses it after the read has returned.
void read_string_placeholder(void *context, const char *text)
{
    auto *p = static_cast<string_placeholder *>(context);
    p->index = placeholder_index(text, p->marker);
    if (p->index < 0 || text[2] == '\0')
        return;
    p->with_text = true;
    compose_text(p->buf, p->index, p->argc, p->argv, p->missing_as_text, text + 2);
}

// Returns 1 when the atom was replaced and 0 when it was left as it was. After a replacement the
// old string is freed unless keep_string is set, so a caller without that flag must hold no other
// use of it.
long replace_string(atom *ap, long argc, const atom *argv, char marker, char missing_as_text, char keep_string)
{
    // Saved now because both kinds of replacement overwrite the atom, and the old pointer is
    // needed afterwards for the comparison and the release.
    void *old = ap->a_w.w_obj;
    scratch_text buf;
    if (!buf.get())
        return 0;
    string_placeholder p{marker, argc, argv, missing_as_text, buf.get()};
    string_object_readtext(old, read_string_placeholder, &p);
    if (p.index < 0)
        return 0;
    if (p.with_text) {
        t_string *s = string_new(buf.get());
        if (!s)
            return 0; // not replaced: the atom keeps its string
        atom_setobj(ap, s);
    } else {
        replace_whole(ap, p.index, argc, argv, missing_as_text);
    }
    // An argument may hold the very string that was replaced.
    if (!keep_string && !(ap->a_type == ATOM_OBJECT && ap->a_w.w_obj == old))
        object_free(old);
    return 1;
}

} // namespace

extern "C" {

// Like the other setters, writes tag and value together and does not release an object the atom
// held before. A caller that owns such an object must keep its pointer and free it.
t_zov_err atom_setlong(atom *a, t_atom_long b)
{
    if (!a)
        return ERR_BAD_POINTER;
    a->a_type = ATOM_LONG;
    a->a_w.w_long = b;
    return ERR_NONE;
}

t_zov_err atom_setfloat(atom *a, double b)
{
    if (!a)
        return ERR_BAD_POINTER;
    a->a_type = ATOM_FLOAT;
    a->a_w.w_float = b;
    return ERR_NONE;
}

t_zov_err atom_setsym(atom *a, symbol *b)
{
    if (!a)
        return ERR_BAD_POINTER;
    a->a_type = ATOM_SYMBOL;
    a->a_w.w_sym = b;
    return ERR_NONE;
}

t_zov_err atom_setobj(atom *a, void *b)
{
    if (!a)
        return ERR_BAD_POINTER;
    a->a_type = ATOM_OBJECT;
    a->a_w.w_obj = b;
    return ERR_NONE;
}

long atom_gettype(const atom *a)
{
    return a ? a->a_type : 0;
}

// Symbols are parsed as numbers and may post a warning; use atom_toint where a symbol should
// quietly give 0. Objects and the remaining types give 0.
t_atom_long atom_getlong(const atom *a)
{
    if (!a)
        return 0;
    switch (a->a_type) {
    case ATOM_LONG:
        return a->a_w.w_long;
    case ATOM_FLOAT:
        return float_to_long(a->a_w.w_float);
    case ATOM_SYMBOL:
        return sym_to_long(a->a_w.w_sym);
    default:
        return 0;
    }
}

t_atom_float atom_getfloat(const atom *a)
{
    if (!a)
        return 0;
    switch (a->a_type) {
    case ATOM_FLOAT:
        return a->a_w.w_float;
    case ATOM_LONG:
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        return static_cast<double>(a->a_w.w_long);
    case ATOM_SYMBOL:
        return sym_to_float(a->a_w.w_sym);
    default:
        return 0;
    }
}

symbol *atom_getsym(const atom *a)
{
    if (a && a->a_type == ATOM_SYMBOL)
        return a->a_w.w_sym;
    if (atomisstring(a))
        return string_object_getsym(a->a_w.w_obj);
    return ps_;
}

void *atom_getobj(const atom *a)
{
    return a && a->a_type == ATOM_OBJECT ? a->a_w.w_obj : nullptr;
}

// The two number types use different scales. A float is a fraction of 255, so 1.0 gives 255 and
// 0.5 gives 127 (127.5 truncated), while an integer is taken as it is and clamped, so 1 gives 1.
long atom_getcharfix(const atom *a)
{
    if (!a)
        return 0;
    if (a->a_type == ATOM_FLOAT) {
        double v = a->a_w.w_float * 255.0;
        if (!(v > 0)) // NaN included
            return 0;
        return v >= 255.0 ? 255 : static_cast<long>(v);
    }
    if (a->a_type == ATOM_LONG) {
        t_atom_long v = a->a_w.w_long;
        return v < 0 ? 0 : v > 255 ? 255 : static_cast<long>(v);
    }
    return 0;
}

t_atom_long atom_toint(const atom *a)
{
    if (!a)
        return 0;
    if (a->a_type == ATOM_FLOAT)
        return float_to_long(a->a_w.w_float);
    if (a->a_type == ATOM_LONG)
        return a->a_w.w_long;
    return 0;
}

t_atom_float atom_tofloat(const atom *a)
{
    if (!a)
        return 0;
    if (a->a_type == ATOM_FLOAT)
        return a->a_w.w_float;
    if (a->a_type == ATOM_LONG)
        return static_cast<double>(a->a_w.w_long);
    return 0;
}

// Copies the atoms as raw bytes, so both arrays then refer to the same objects and symbols.
void atom_copy(long argc1, const atom *argv1, atom *argv2)
{
    if (argc1 <= 0 || !argv1 || !argv2)
        return;
    sysmem_copyptr(argv1, argv2, static_cast<t_ptr_size>(argc1) * static_cast<t_ptr_size>(sizeof(atom)));
}

long atom_equal(const atom *a, const atom *b)
{
    if (!a || !b)
        return 0;
    // Puts the integer first so that the mixed comparison is written once and the result does not
    // depend on argument order.
    if (a->a_type == ATOM_FLOAT && b->a_type == ATOM_LONG)
        std::swap(a, b);
    switch (a->a_type) {
    case ATOM_LONG:
        if (b->a_type == ATOM_LONG)
            return a->a_w.w_long == b->a_w.w_long;
        if (b->a_type == ATOM_FLOAT) {
            double f = b->a_w.w_float;
            // The float is truncated before it is compared, so the tolerance reaches away from
            // zero but not towards it: 3 equals 3.0005, yet 2.9995 truncates to 2 and differs.
            // fabs makes -3 and -3.0005 behave the same way.
            if (!float_in_long_range(f) || float_to_long(f) != a->a_w.w_long)
                return 0;
            double m = std::fabs(f);
            return m - std::floor(m) < 0.001;
        }
        return 0;
    case ATOM_FLOAT:
        return b->a_type == ATOM_FLOAT && a->a_w.w_float == b->a_w.w_float;
    case ATOM_SYMBOL:
        return b->a_type == ATOM_SYMBOL && a->a_w.w_sym == b->a_w.w_sym;
    default:
        return 0;
    }
}

// Posts nothing for a broken object, unlike the dictionary and atomarray tests, so atom_getsym can
// probe with it quietly.
long atomisstring(const atom *a)
{
    return is_object_of(a, sym_string(), false);
}

long atomisdictionary(const atom *a)
{
    return is_object_of(a, sym_dictionary(), true);
}

long atomisatomarray(const atom *a)
{
    return is_object_of(a, sym_atomarray(), true);
}

void *atom_getobjclass(const atom *a, symbol *cls)
{
    return is_object_of(a, cls, false) ? a->a_w.w_obj : nullptr;
}

// A negative index fails like one past the end: there is no atom to read.
t_zov_err atom_arg_getlong(t_atom_long *c, long idx, long ac, const atom *av)
{
    // On failure the output is left untouched, here and in the sibling functions, so a caller can
    // set a default first and ignore the error.
    if (!c || !av || ac == 0 || idx < 0 || idx >= ac)
        return ERR_FAILED;
    *c = atom_getlong(&av[idx]);
    return ERR_NONE;
}

t_zov_err atom_arg_getfloat(float *c, long idx, long ac, const atom *av)
{
    if (!c || !av || ac == 0 || idx < 0 || idx >= ac)
        return ERR_FAILED;
    *c = static_cast<float>(atom_getfloat(&av[idx]));
    return ERR_NONE;
}

t_zov_err atom_arg_getdouble(double *c, long idx, long ac, const atom *av)
{
    if (!c || !av || ac == 0 || idx < 0 || idx >= ac)
        return ERR_FAILED;
    *c = atom_getfloat(&av[idx]);
    return ERR_NONE;
}

t_zov_err atom_arg_getsym(symbol **c, long idx, long ac, const atom *av)
{
    if (!c || !av || ac == 0 || idx < 0 || idx >= ac)
        return ERR_FAILED;
    *c = atom_getsym(&av[idx]);
    return ERR_NONE;
}

t_zov_err atom_alloc(long *ac, atom **av, char *alloc)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    // Both count and pointer must be nonzero for the array to count as supplied. The alloc flag
    // then reports 0, and it becomes 1 when a new block was made that the caller has to free.
    if (*ac && *av) {
        if (alloc)
            *alloc = 0;
        return ERR_NONE;
    }
    *ac = 0;
    *av = static_cast<atom *>(sysmem_newptrclear(sizeof(atom)));
    if (!*av) {
        if (alloc)
            *alloc = 0;
        return ERR_NO_MEMORY;
    }
    if (alloc)
        *alloc = 1;
    *ac = 1;
    return ERR_NONE;
}

t_zov_err atom_alloc_array(long minsize, long *ac, atom **av, char *alloc)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    if (*ac && *av) {
        if (alloc)
            *alloc = 0;
        // A supplied array is not grown. One that is too short fails with its count unchanged; a
        // longer one has its count lowered, so 8 atoms with a minsize of 3 are reported as 3.
        if (*ac < minsize)
            return ERR_FAILED;
        *ac = minsize;
        return ERR_NONE;
    }
    atom *p = nullptr;
    // The division keeps the byte count from overflowing. A minsize of 0 or less also leaves p
    // null and therefore ends in ERR_NO_MEMORY.
    if (minsize > 0 && static_cast<unsigned long>(minsize) <= PTRDIFF_MAX / sizeof(atom))
        p = static_cast<atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(minsize * sizeof(atom))));
    *av = p;
    if (!p) {
        // No count may claim atoms that are not there.
        *ac = 0;
        if (alloc)
            *alloc = 0;
        return ERR_NO_MEMORY;
    }
    if (alloc)
        *alloc = 1;
    *ac = minsize;
    return ERR_NONE;
}

// Returns the local array when it is large enough, else an uncleared heap block, or null on
// failure. Pair it with atom_dynamic_end and pass the same local array, since that comparison
// decides whether anything is freed.
atom *atom_dynamic_start(const atom *local_array, long local_count, long needed_count)
{
    if (needed_count <= 0 || needed_count <= local_count)
        return const_cast<atom *>(local_array);
    if (static_cast<unsigned long>(needed_count) > PTRDIFF_MAX / sizeof(atom))
        return nullptr;
    return static_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>(needed_count * sizeof(atom))));
}

void atom_dynamic_end(const atom *local_array, atom *heap_array)
{
    if (heap_array && heap_array != local_array)
        sysmem_freeptr(heap_array);
}

t_zov_err atom_gettext(long ac, const atom *av, long *textsize, char **text, long flags)
{
    return atom_gettext_imp(ac, av, textsize, text, flags, -1);
}

t_zov_err atom_gettext_precision(long ac, const atom *av, long *textsize, char **text, long flags,
                                 long precision)
{
    return atom_gettext_imp(ac, av, textsize, text, flags, precision);
}

t_zov_err atom_gettext_imp(long ac, const atom *av, long *textsize, char **text, long flags,
                           long precision)
{
    if (ac < 0 || !av || !textsize || !text)
        return ERR_FAILED;
    precision = effective_precision(flags, precision);
    const char *sep = (flags & TEXTFLAG_COMMA_SEPARATED) ? ", " : " ";
    size_t sep_len = std::strlen(sep);
    bool join_lines = (flags & TEXTFLAG_NEWLINE_JOIN) != 0;

    text_builder out;
    for (long i = 0; i < ac && !out.failed(); ++i) {
        bool ends_in_break = write_atom(out, av[i], flags, precision);
        // No separator follows the last atom. An ac of 0 skips the loop and delivers an empty
        // text, which as a new block has a textsize of 1.
        if (i + 1 == ac)
            break;
        const atom &next = av[i + 1];
        // A comma atom attaches to the text before it: the atoms 1, comma and 2 give "1, 2" with
        // the plain space separator.
        if (next.a_type == ATOM_COMMA)
            continue;
        // Drops the separator on either side of a line break, so that joined lines neither end nor
        // begin with a stray space.
        if (join_lines && (ends_in_break || is_single_line_break(next)))
            continue;
        out.append(sep, sep_len);
    }
    if (out.failed()) {
        // The caller's buffer keeps nothing half-written; a new text is not made.
        if (*textsize && *text) {
            if (*textsize > 0)
                (*text)[0] = '\0';
        } else {
            *text = nullptr;
            *textsize = 0;
        }
        return ERR_NONE;
    }
    return deliver_text(out.data(), out.size(), textsize, text);
}

char *atom_string(const atom *a)
{
    char *buf = s_atom_string_buf;
    const size_t size = sizeof s_atom_string_buf;
    if (!a) {
        std::snprintf(buf, size, "?");
        return buf;
    }
    switch (a->a_type) {
    case ATOM_NONE:
        std::snprintf(buf, size, "(end)");
        break;
    case ATOM_LONG:
        std::snprintf(buf, size, "%lld", static_cast<long long>(a->a_w.w_long));
        break;
    case ATOM_FLOAT:
        std::snprintf(buf, size, "%.2f", a->a_w.w_float);
        break;
    case ATOM_SYMBOL:
        std::snprintf(buf, size, "%s", sym_name(a->a_w.w_sym));
        break;
    case ATOM_OBJECT:
        // An object is shown by its class name, not by its value text as in write_object.
        if (!a->a_w.w_obj)
            std::snprintf(buf, size, "NULL");
        else
            std::snprintf(buf, size, "%s", sym_name(checked_classname(a->a_w.w_obj)));
        break;
    case ATOM_SEMICOLON:
        std::snprintf(buf, size, ";");
        break;
    case ATOM_COMMA:
        std::snprintf(buf, size, ",");
        break;
    case ATOM_DOLLAR:
        std::snprintf(buf, size, "$%lld", static_cast<long long>(a->a_w.w_long));
        break;
    case ATOM_DOLLAR_SYMBOL:
        std::snprintf(buf, size, "$%s", sym_name(a->a_w.w_sym));
        break;
    default:
        std::snprintf(buf, size, "?");
        break;
    }
    return buf;
}

t_zov_err atom_setparse(long *ac, atom **av, const char *parsestr)
{
    return atom_setparse_flags(ac, av, parsestr, 0);
}

// Without a caller array the text is read twice: once to size the block,
// once to fill it.
t_zov_err atom_setparse_flags(long *ac, atom **av, const char *parsestr, int flags)
{
    if (!ac || !av)
        return ERR_NONE;
    const bool supplied = *ac > 0 && *av;
    const t_ptr_int len = parsestr ? static_cast<t_ptr_int>(std::strlen(parsestr)) : 0;
    // Attribute declarations parse thousands of "0" and "1" at start-up.
    t_atom_long v = 0;
    // The shortcut handles a lone plain integer without counting or tokenizing. It is limited to
    // flags of 0 because other flags might change how the text is read.
    if (flags == 0 && len > 0 && tokenizer_plain_integer(parsestr, static_cast<size_t>(len), &v)) {
        if (!supplied && !(*av = static_cast<atom *>(sysmem_newptr(sizeof(atom))))) {
            *ac = 0;
            return ERR_NONE;
        }
        atom_setlong(*av, v);
        *ac = 1;
        return ERR_NONE;
    }
    t_ptr_int capacity = supplied ? *ac : 0;
    if (!supplied) {
        *av = nullptr;
        // The count is passed k_parse_max as its limit. Empty or null text keeps a capacity of 0
        // and ends with a null array and a count of 0.
        if (len > 0)
            capacity = tokenizer_count(parsestr, len, flags, k_parse_max);
        if (capacity > 0)
            *av = static_cast<atom *>(sysmem_newptr(capacity * static_cast<t_ptr_size>(sizeof(atom))));
        if (!*av) {
            *ac = 0;
            return ERR_NONE;
        }
    }
    *ac = static_cast<long>(tokenizer_read(parsestr, len, flags, *av, capacity));
    return ERR_NONE;
}

// A supplied array shorter than the buffer receives what fits.
t_zov_err atom_setbinbuf(long *ac, atom **av, binbuf *buf)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    const bool supplied = *ac > 0 && *av;
    const t_atom_long n = binbuf_countatoms(buf);
    if (n <= 0) {
        if (!supplied)
            *av = nullptr;
        *ac = 0;
        return ERR_NONE;
    }
    const t_atom_long capacity = supplied ? *ac : n;
    if (!supplied) {
        *av = static_cast<atom *>(sysmem_newptr(n * static_cast<t_ptr_size>(sizeof(atom))));
        if (!*av) {
            *ac = 0;
            return ERR_FAILED;
        }
    }
    // Both positions start at 0 and are handed back to binbuf_getatom on each pass, so they must
    // not be reset inside the loop.
    long ti = 0;
    long vo = 0;
    long got = 0;
    atom a;
    a.a_w.w_long = 0; // separators carry no value
    // The capacity is tested before the read, so no atom is fetched that has no slot. The count
    // reports atoms actually read, even if that is fewer than were counted.
    while (got < capacity && binbuf_getatom(buf, &ti, &vo, &a) == 0) {
        (*av)[got++] = a;
        a.a_w.w_long = 0;
    }
    *ac = got;
    return ERR_NONE;
}

t_zov_err atom_setattrval(long *ac, atom **av, t_symbol *attrname, t_object *obj)
{
    return object_attr_getvalueof(obj, attrname, ac, av);
}

t_zov_err atom_setobjval(long *ac, atom **av, t_object *obj)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    return object_getvalueof(obj, ac, av);
}

// Returns 1 when the atom was replaced, else 0 with the atom unchanged. Plain symbols and string
// objects are matched against marker; the two dollar types apply when marker is '$'.
long atom_replacearg(atom *ap, long argc, const atom *argv, char marker, char missing_as_text,
                     char keep_string)
{
    if (!ap)
        return 0;
    // Without an array, every index must count as missing, or replace_whole would read through a
    // null pointer.
    if (!argv || argc < 0)
        argc = 0;

    if (ap->a_type == ATOM_SYMBOL) {
        const char *name = sym_name(ap->a_w.w_sym);
        long i = placeholder_index(name, marker);
        if (i < 0)
            return 0;
        // A placeholder that fills the whole name takes the argument with its type. With more text
        // the result is a symbol: if argv[1] is 7, "#1" gives the integer 7 and "#1-foo" gives the
        // symbol 7-foo.
        if (name[2] == '\0') {
            replace_whole(ap, i, argc, argv, missing_as_text);
            return 1;
        }
        return replace_with_text(ap, i, argc, argv, missing_as_text, name + 2) ? 1 : 0;
    }
    if (atomisstring(ap))
        return replace_string(ap, argc, argv, marker, missing_as_text, keep_string);

    if (marker != '$')
        return 0;
    if (ap->a_type == ATOM_DOLLAR) {
        t_atom_long n = ap->a_w.w_long;
        // An index that does not fit in a long is passed as -1, which replace_whole treats as
        // missing, instead of being narrowed to some unrelated index.
        replace_whole(ap, n >= 0 && n <= LONG_MAX ? static_cast<long>(n) : -1, argc, argv,
                      missing_as_text);
        return 1;
    }
    if (ap->a_type == ATOM_DOLLAR_SYMBOL) {
        // The name of a dollar symbol does not include the dollar sign, which write_symbol adds on
        // output. The digit is therefore at position 0 and the rest starts at 1: "1foo" is
        // argument 1 followed by "foo".
        const char *name = sym_name(ap->a_w.w_sym);
        if (name[0] < '0' || name[0] > '9')
            return 0;
        return replace_with_text(ap, name[0] - '0', argc, argv, missing_as_text, name + 1) ? 1 : 0;
    }
    return 0;
}

}
