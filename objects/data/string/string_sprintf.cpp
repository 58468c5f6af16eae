// string.sprintf: a format cut into segments of at most one conversion,
// each formatted with the text of its own inlet read as the value its
// conversion needs.
#include "objects/data/string/string_family.h"

#include "zov/class.h"
#include "zov/sysmem.h"

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace dataobj::strings {

namespace {

// Bounds kinds, so parse_format must stop here; the text of a 34th segment and later ones is
// dropped.
constexpr long kMaxSegments = 33;

enum kind : char { literal = 0, integer = 1, floating = 2, text = 3 };

// kinds[i] describes the string at segments->av[i], and both run up to segment_count. The object
// owns segments and frees the array in sprintf_free.
struct t_sprintf {
    t_object ob;
    char kinds[kMaxSegments];
    long segment_count;
    long inlet_count;
    t_atomarray *segments;
};

t_class *s_sprintf;

// Covers width digits, the precision dot and "*" as well as flags. A space is not accepted, so "%
// d" ends up as a literal segment.
bool is_flag(char c)
{
    return (c >= '0' && c <= '9') || c == '#' || c == '*' || c == '+' || c == '-' || c == '.';
}

bool is_length(char c)
{
    return c == 'h' || c == 'l' || c == 'L';
}

// Skips flags, then lets the first telling letter decide: "%-5.2f" passes "-5.2" and gives
// floating, "%ld" passes "l" and gives integer. "h" itself already answers integer, and "%ls" is a
// literal because of its modifier.
char kind_of_segment(const std::string &seg)
{
    if (seg.empty() || seg[0] != '%')
        return literal;
    size_t i = 1;
    while (i < seg.size() && is_flag(seg[i]))
        ++i;
    bool modified = false;
    for (; i < seg.size(); ++i) {
        const char c = seg[i];
        if (c == 's')
            return modified ? literal : text;
        if (std::strchr("gGeEfF", c))
            return floating;
        if (std::strchr("opxuXdich", c))
            return integer;
        if (c == 'l' || c == 'L') {
            modified = true;
            continue;
        }
        return literal;
    }
    return literal;
}

// Cuts before each "%" that opens a conversion, so literal text stays attached to the conversion
// in front of it. "a%db%s" is cut at 1 and 4 and gives "a", "%db" and "%s". A lone "%" at the very
// end makes no cut.
long parse_format(t_sprintf *x, const std::string &format)
{
    std::vector<size_t> cuts;
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // Step over both characters, or the second "%" of "%%" would be taken for the start of a
        // conversion.
        if (format[i + 1] == '%') {
            ++i;
            continue;
        }
        cuts.push_back(i);
    }
    std::vector<std::string> segs;
    size_t from = 0;
    for (size_t c : cuts) {
        // A conversion at position 0 must not leave an empty segment before it, which would count
        // as a leading literal.
        if (c > from)
            segs.push_back(format.substr(from, c - from));
        from = c;
    }
    if (from < format.size())
        segs.push_back(format.substr(from));
    long n = 0;
    for (const std::string &s : segs) {
        if (n == kMaxSegments)
            break;
        t_atom a;
        atom_setobj(&a, string_new(s.c_str()));
        atomarray_appendatom(x->segments, &a);
        x->kinds[n++] = kind_of_segment(s);
    }
    return n;
}

// "%%" read as "%".
void append_literal(std::string &out, const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        out += s[i];
        if (s[i] == '%' && i + 1 < n && s[i + 1] == '%')
            ++i;
    }
}

// The parts of a conversion: flags, width and precision without "*" and
// what it stands for; the length modifiers; the conversion letter; and
// where the literal rest begins.
struct conversion {
    std::string flags;
    std::string length;
    char letter = 0;
    size_t rest = 0;
};

// Expects seg to start with "%". "%-*.3lf Hz" gives flags "-.3", length "l", letter "f" and rest
// 7, the position of " Hz".
conversion split_conversion(const std::string &seg)
{
    conversion c;
    size_t i = 1;
    for (; i < seg.size() && is_flag(seg[i]); ++i) {
        if (seg[i] == '*') {
            // The dot goes along with its star: "%.*f" becomes "%f" with the default six decimals,
            // while a leftover "%.f" would mean none.
            if (!c.flags.empty() && c.flags.back() == '.')
                c.flags.pop_back();
            continue;
        }
        c.flags += seg[i];
    }
    for (; i < seg.size() && is_length(seg[i]); ++i)
        c.length += seg[i];
    if (i < seg.size())
        c.letter = seg[i++];
    c.rest = i;
    return c;
}

locale_t c_locale()
{
    // Made on the first call and kept for the life of the process, so callers must not free it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr);
    return loc;
}

// Formats into out, measured first; false when the formatter fails.
template <typename T>
bool format_value(std::string &out, const std::string &spec, T value)
{
    // The spec is built at run time, so no check matches it with the value: T must be exactly the
    // type the conversion reads. The extra byte below holds the terminator, which the later resize
    // cuts off again.
    int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n < 0)
        return false;
    std::string piece(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(piece.data(), piece.size(), spec.c_str(), value);
    piece.resize(static_cast<size_t>(n));
    out += piece;
    return true;
}

// One segment with its inlet's text, appended to out.
void format_segment(std::string &out, const std::string &seg, char k, const char *t)
{
    if (k == literal)
        return;
    const conversion c = split_conversion(seg);
    // Only modifiers that fit the value passed: "h" and "hh" with an int,
    // "l" or "L" as "ll" with a long long.
    const bool wide = c.length.find_first_of("lL") != std::string::npos;
    const std::string narrow = !wide && (c.length == "h" || c.length == "hh") ? c.length : "";
    std::string spec = "%" + c.flags;
    bool ok = false;
    if (k == text) {
        ok = c.letter == 's' && format_value(out, spec + "s", t);
    } else if (k == floating) {
        // Text without a leading number reads as 0, and "3.5abc" as 3.5. The decimal point follows
        // the thread's locale, which sprintf_bang has set to "C" by now.
        const double v = std::strtod(t, nullptr);
        if (std::strchr("gGeEfF", c.letter)) {
            if (c.length.find('L') != std::string::npos)
                ok = format_value(out, spec + "L" + c.letter, static_cast<long double>(v));
            else
                ok = format_value(out, spec + c.letter, v);
        }
    } else if (c.letter && std::strchr("diouxXcp", c.letter)) {
        errno = 0;
        // Reading stops at the first character that is not a digit, so "12.9" gives 12 and "abc"
        // gives 0; values out of range stick at the limits of long long. Without "l" or "L" only
        // the low 32 bits survive below: 4294967297 prints as 1 with "%d", and -1 as 4294967295
        // with "%u".
        const long long v = std::strtoll(t, nullptr, 10);
        if (c.letter == 'p')
            ok = format_value(out, spec + "p", reinterpret_cast<void *>(static_cast<intptr_t>(v)));
        else if (c.letter == 'c')
            ok = format_value(out, spec + "c", static_cast<int>(v));
        else if (wide)
            ok = format_value(out, spec + "ll" + c.letter, v);
        else if (c.letter == 'd' || c.letter == 'i')
            ok = format_value(out, spec + narrow + c.letter, static_cast<int>(static_cast<int32_t>(v)));
        else
            ok = format_value(out, spec + narrow + c.letter, static_cast<unsigned>(static_cast<uint32_t>(v)));
    }
    // The literal tail depends on its value: a conversion that could not be formatted adds nothing
    // at all.
    if (ok)
        append_literal(out, seg.data() + c.rest, seg.size() - c.rest);
}

void *sprintf_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_sprintf *>(object_alloc(s_sprintf));
    if (!x)
        return nullptr;
    x->segments = atomarray_newflags(0, nullptr, 1);
    const std::string format = atoms_text(ac, av);
    x->segment_count = format.empty() ? 0 : parse_format(x, format);
    // A leading literal needs no inlet, yet the object keeps at least one. "Hz %d" has two
    // segments and one inlet, "%d %d" has two and two, and plain "abc" gets one inlet that no
    // segment reads.
    long inlets = x->segment_count - (x->segment_count > 0 && x->kinds[0] == literal ? 1 : 0);
    x->inlet_count = inlets < 1 ? 1 : inlets;
    // Comes after parsing because the number of inlets follows from the format. sprintf_bang
    // builds its lock with the same inlet_count.
    stringobj_setupobject_direct(&x->ob, x->inlet_count, 1);
    return x;
}

void sprintf_free(t_sprintf *x)
{
    if (x->segments)
        object_free(x->segments);
}

void sprintf_bang(t_sprintf *x)
{
    {
        // Lives in the inner block so that it is destroyed before the outlet send below.
        text_lock l(&x->ob, x->inlet_count, 1);
        if (x->segment_count > 0) {
            // C number forms whatever the process's locale.
            locale_t before = uselocale(c_locale());
            std::string out;
            long j = 0;
            for (long i = 0; i < x->segment_count; ++i) {
                auto *seg = reinterpret_cast<t_string *>(x->segments->av[i].a_w.w_obj);
                const std::string text = string_getptr(seg) ? string_getptr(seg) : "";
                // Only the first segment can be printed without an inlet. After it j trails i by
                // one: in "Hz %d" segment 1 reads inlet 0.
                if (i == 0 && x->kinds[0] == literal) {
                    append_literal(out, text.data(), text.size());
                    continue;
                }
                format_segment(out, text, x->kinds[i], l.text(j));
                ++j;
            }
            uselocale(before);
            // Not reached with an empty format; the output text is then sent as it stands.
            set_text(l.out(0), out.data(), out.size());
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

void sprintf_assist(t_sprintf *, void *, long io, long index, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "string in (argument %ld in format string)", index + 1);
    else
        std::snprintf(s, 512, "string out");
}

}

void sprintf_init()
{
    // sprintf_new allocates from this pointer, so it has to be set before an object can be made.
    s_sprintf = begin_class("string.sprintf", as_method(sprintf_new), as_method(sprintf_free), sizeof(t_sprintf), 0,
                            0, as_method(sprintf_bang), {}, {});
    set_assist(s_sprintf, as_method(sprintf_assist));
    finish(s_sprintf);
    join_init();
}

}
