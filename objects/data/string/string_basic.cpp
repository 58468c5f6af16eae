// The string transformation objects: concat, rotate, reverse, length,
// split, iter/chars/bytes/utf8, tosymbol, index/at, substring/sub/slice,
// remove, trim, toupper/tolower, frombytes and its variants, prepend/append.
#include "objects/data/string/string_family.h"

#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/inlet.h"
#include "zov/outlet.h"
#include "zov/outlet_atoms.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace dataobj::strings {

namespace {

// Instance layout for objects with no state beyond their string slots. The t_object stays first
// here and in the other structs, so a pointer to the instance and a pointer to its header share
// one address.
struct t_plain {
    t_object ob;
};

// Free function handed to each class registered here. The structs hold only numbers, flags and an
// outlet pointer, so there is no memory of their own to release.
void plain_free(t_object *) {}

// Expects lo <= hi. split_bang meets that by passing 0 and a character count.
long clamp_l(long v, long lo, long hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Returns the larger value. The negative index code uses it as a floor: with 5 characters, zez(-9,
// -5) is -5, and adding 5 lands on index 0 instead of before the text.
long zez(long a, long b)
{
    return a > b ? a : b;
}

// Stores text into inlet n's slot without computing.
void store_inlet(t_object *x, long n, const std::string &text)
{
    if (t_string *s = stringobj_inlet_value(x, n))
        string_replace(s, text.c_str());
}

// The text is a slice of n bytes and need not end in a zero byte, so it goes through a std::string
// to give gensym a terminated copy. The symbol is sent as a message with no arguments.
void send_symbol(void *outlet, const char *text, size_t n)
{
    outlet_anything(outlet, gensym(std::string(text, n).c_str()), 0, nullptr);
}

// ---- concat ----

t_class *s_concat;

void *concat_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_plain *>(object_alloc(s_concat));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    // Arguments preset the right-hand string. This has to follow setup_object, because store_inlet
    // looks the slot up on the object.
    if (ac > 0)
        store_inlet(&x->ob, 1, atoms_text(ac, av));
    return x;
}

// Joins the two slots as raw bytes, so no character search is needed. Both lengths are read before
// begin_write, which needs the total. An empty side adds zero bytes and the other passes through
// unchanged.
void concat_bang(t_plain *x)
{
    {
        text_lock l(&x->ob);
        const size_t a = l.length(0), b = l.length(1);
        if (char *dst = begin_write(l.out(0), a + b)) {
            std::memcpy(dst, l.text(0), a);
            std::memcpy(dst + a, l.text(1), b);
            commit(l.out(0), a + b);
        }
    }
    // The send sits outside the inner block, so the locks have gone out of scope before receivers
    // run. The other bang methods follow the same pattern.
    stringobj_outlet_send(&x->ob, 0);
}

// ---- rotate, split ----

struct t_numbered {
    t_object ob;
    // Signed number of characters: the rotation distance or the split point. It is stored as given
    // and fitted to the text only at bang time, since the text may change in between.
    t_atom_long number;
};

t_class *s_rotate, *s_split;

void *numbered_new(t_symbol *s, long ac, t_atom *av)
{
    // One constructor serves both classes and picks by creation name; a name other than
    // string.rotate yields a split object.
    auto *x = static_cast<t_numbered *>(object_alloc(s == gensym("string.rotate") ? s_rotate : s_split));
    if (!x)
        return nullptr;
    intin(x, 1);
    setup_object(&x->ob);
    if (ac > 0)
        x->number = atom_getlong(av);
    return x;
}

// Only stores the number; the text is not processed again until the next bang.
void numbered_in1(t_numbered *x, t_atom_long n)
{
    x->number = n;
}

// Turns a rotation into a single cut and swaps the two sides. For "abcde" and 2 the cut is 5 - 2 =
// 3, giving "de" + "abc". For -1 the cut is 1, giving "bcdea".
void rotate_bang(t_numbered *x)
{
    {
        text_lock l(&x->ob);
        const char *t = l.text(0);
        const size_t len = l.length(0);
        char_walk w;
        w.walk(t, len);
        const long n = w.count();
        // Guards the modulo below against zero. The count can be 0 while len is not, when the
        // bytes hold no whole character; they are then copied as they are.
        if (n == 0) {
            set_text(l.out(0), t, len);
        } else {
            // The remainder keeps the sign of number, so 7 on five characters acts as 2 and -6 as
            // -1. The cut therefore stays within 0..n.
            const long r = static_cast<long>(x->number % n);
            const long cut = r > 0 ? n - r : -r;
            // Bytes past the characters stay with the part after the cut.
            const size_t at = w.at(cut);
            if (char *dst = begin_write(l.out(0), len)) {
                std::memcpy(dst, t + at, len - at);
                std::memcpy(dst + (len - at), t, at);
                commit(l.out(0), len);
            }
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

// Cuts at a character boundary and fills both string outlets. With "héllo" and 2, the byte offset
// is 3 because é takes two bytes, so the halves are "hé" and "llo".
void split_bang(t_numbered *x)
{
    {
        text_lock l(&x->ob);
        const char *t = l.text(0);
        const size_t len = l.length(0);
        char_walk w;
        w.walk(t, len);
        // Points outside the text are pulled to its ends: a negative one leaves the first half
        // empty, and one past the count leaves the second half with only bytes that follow the
        // last whole character.
        const long p = clamp_l(static_cast<long>(x->number), 0, w.count());
        const size_t at = w.at(p);
        set_text(l.out(0), t, at);
        set_text(l.out(1), t + at, len - at);
    }
    // The second half goes out first, so it has already been delivered when the first half
    // arrives.
    stringobj_outlet_send(&x->ob, 1);
    stringobj_outlet_send(&x->ob, 0);
}

// ---- reverse ----

t_class *s_reverse;

void *reverse_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_plain *>(object_alloc(s_reverse));
    if (x)
        setup_object(&x->ob);
    return x;
}

// Reverses the order of characters, not bytes, so a multi-byte character keeps its inner byte
// order and stays readable.
void reverse_bang(t_plain *x)
{
    {
        text_lock l(&x->ob);
        const char *t = l.text(0);
        const size_t len = l.length(0);
        // Bytes after the last whole character are dropped, so the result may be shorter than the
        // input.
        const size_t end = whole_bytes(t, len);
        if (char *dst = begin_write(l.out(0), end)) {
            for (size_t i = 0; i < end;) {
                const size_t k = char_at(t, len, i);
                // Each character lands as far from the end as it was from the start. In "aéb" (end
                // = 4), a goes to offset 3, é (i = 1, k = 2) to offset 1 and b to offset 0, giving
                // "béa".
                std::memcpy(dst + end - i - k, t + i, k);
                i += k;
            }
            commit(l.out(0), end);
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

// ---- length ----

struct t_length {
    t_object ob;
    // Outlet for a value other than a string: an int for length, a symbol for tosymbol, which
    // reuses this struct. It is made by the constructor, as both classes are set up with no string
    // outlets.
    void *outlet;
};

t_class *s_length;

void *length_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_length *>(object_alloc(s_length));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = intout(x);
    return x;
}

// Reports characters rather than bytes, so "é" counts as 1. The count is kept in a local so that
// it can be sent after the lock's block has closed.
void length_bang(t_length *x)
{
    long n = 0;
    {
        text_lock l(&x->ob);
        n = char_count(l.text(0), l.length(0));
    }
    outlet_int(x->outlet, n);
}

void length_clear(t_length *x)
{
    text_lock l(&x->ob);
    if (l.in(0))
        string_clear_nolock(l.in(0));
}

// ---- iter, chars, bytes, utf8 ----

struct t_iter {
    t_object ob;
    void *outlet;
    long variant; // 0 characters, 1 bytes, 2 character numbers
};

t_class *s_iter;

void *iter_new(t_symbol *s, long, t_atom *)
{
    auto *x = static_cast<t_iter *>(object_alloc(s_iter));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    // Names other than string.bytes and string.utf8, including the alias string.chars, fall to 0
    // and output characters.
    x->variant = s == gensym("string.bytes") ? 1 : s == gensym("string.utf8") ? 2 : 0;
    return x;
}

// Works on a private copy because it sends many messages in a row. Receivers run without this
// object's string locks held, and a change they make to the input cannot disturb the loop.
void iter_bang(t_iter *x)
{
    std::string copy;
    {
        text_lock l(&x->ob);
        copy.assign(l.text(0), l.length(0));
    }
    const char *t = copy.data();
    const size_t len = copy.size();
    if (x->variant == 1) {
        // Reading as unsigned char keeps bytes above 127 positive, so they go out as 128 to 255.
        for (unsigned char b : copy)
            outlet_int(x->outlet, b);
        // A closing 0 marks the end of the byte run. Empty text therefore still outputs a single
        // 0.
        outlet_int(x->outlet, 0);
        return;
    }
    for (size_t i = 0; i < len;) {
        const size_t k = char_at(t, len, i);
        // A zero size means that no whole character can be read at this offset. Stopping here also
        // keeps the loop from spinning, since i would not advance.
        if (!k)
            break;
        if (x->variant == 0) {
            send_symbol(x->outlet, t + i, k);
        } else {
            t_atom_long v = 0;
            // Packs the character's bytes into one integer, first byte highest. é is C3 A9, which
            // gives 0xC3A9 = 50089. This is the raw byte sequence, not the Unicode code point, and
            // frombytes_build unpacks the same form.
            for (size_t j = 0; j < k; ++j)
                v = (v << 8) | static_cast<unsigned char>(t[i + j]);
            outlet_int(x->outlet, v);
        }
        i += k;
    }
    if (x->variant == 2)
        outlet_int(x->outlet, 0);
}

void iter_helpname(t_iter *x, char *s)
{
    // The order must match the variant numbers assigned in iter_new, since variant is used
    // directly as the index.
    static const char *const names[] = {"string.iter", "string.bytes", "string.utf8"};
    std::snprintf(s, 512, "%s", names[x->variant]);
}

// ---- tosymbol ----

t_class *s_tosymbol;

void *tosymbol_new(t_symbol *, long, t_atom *)
{
    auto *x = static_cast<t_length *>(object_alloc(s_tosymbol));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    return x;
}

// The symbol is made while the lock protects the slot's buffer, and only the symbol pointer leaves
// the block. gensym reads a C string, so the text ends at its first zero byte.
void tosymbol_bang(t_length *x)
{
    t_symbol *s = nullptr;
    {
        text_lock l(&x->ob);
        s = gensym(l.text(0));
    }
    outlet_anything(x->outlet, s, 0, nullptr);
}

// ---- index, at ----

struct t_index {
    t_object ob;
    void *outlet;
    // Zero-based character position, kept as given; a negative one is resolved against the text at
    // bang time.
    t_atom_long position;
};

t_class *s_index;

void *index_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_index *>(object_alloc(s_index));
    if (!x)
        return nullptr;
    intin(x, 1);
    setup_object(&x->ob);
    x->outlet = outlet_new(x, nullptr);
    if (ac > 0)
        x->position = atom_getlong(av);
    return x;
}

void index_in1(t_index *x, t_atom_long n)
{
    x->position = n;
}

// Takes one character out and outputs both it and the remainder. For "abcd" and position 1, the
// string outlet gets "acd" and the other outlet the symbol b.
void index_bang(t_index *x)
{
    std::string taken;
    bool took = false;
    {
        text_lock l(&x->ob);
        const char *t = l.text(0);
        char_walk w;
        w.walk(t, l.length(0));
        const long n = w.count();
        long i = static_cast<long>(x->position);
        // Negative positions count back from the end: -1 on four characters becomes 3. One that is
        // still negative after this, such as -5, is out of range.
        if (i < 0)
            i += n;
        // Offset just after the last whole character. Using it instead of the byte length keeps
        // trailing incomplete bytes out of the result.
        const size_t end = w.at(n);
        if (i >= 0 && i < n) {
            const size_t a = w.at(i), b = w.at(i + 1);
            taken.assign(t + a, b - a);
            took = true;
            if (char *dst = begin_write(l.out(0), end - (b - a))) {
                std::memcpy(dst, t, a);
                std::memcpy(dst + a, t + b, end - b);
                commit(l.out(0), end - (b - a));
            }
        } else {
            // An out-of-range position removes nothing: the whole characters pass through and no
            // symbol is sent.
            set_text(l.out(0), t, end);
        }
    }
    // The shortened string goes out before the removed character. The character was copied into
    // taken, so it does not depend on the slot after the lock is gone.
    stringobj_outlet_send(&x->ob, 0);
    if (took)
        send_symbol(x->outlet, taken.data(), taken.size());
}

// ---- substring, sub, slice ----

struct t_substring {
    t_object ob;
    t_atom_long start;
    t_atom_long end;
    // Tells a missing end from an end of 0, which the value alone cannot do.
    char has_end;
    char slice;
};

t_class *s_substring;

// Reads one or two numbers. A single number clears has_end, so an earlier end is forgotten and the
// range runs to the last character.
void substring_extents(t_substring *x, long ac, const t_atom *av)
{
    x->start = ac > 0 ? atom_getlong(av) : 0;
    x->end = ac > 1 ? atom_getlong(av + 1) : 0;
    x->has_end = ac > 1;
}

void *substring_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_substring *>(object_alloc(s_substring));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    // Must be set from the creation name, as string.substring, string.sub and string.slice share
    // one class and bang, help name and assist all branch on it.
    x->slice = s == gensym("string.slice");
    if (ac > 0)
        substring_extents(x, ac, av);
    return x;
}

// Routes incoming atoms by inlet. The left inlet treats them as text through the default handler;
// the other inlet takes numbers as the new range and stores them without output. Other kinds
// arriving there are ignored without an error.
t_zov_err substring_atomproc(t_substring *x, long ac, t_atom *av, long kind)
{
    if (proxy_getinlet(&x->ob) == 0)
        return stringobj_stringproc_default(&x->ob, atoms_text(ac, av).c_str());
    if (kind == ARRAYOBJ_KIND_INT || kind == ARRAYOBJ_KIND_FLOAT || kind == ARRAYOBJ_KIND_LIST) {
        x->start = x->end = x->has_end = 0;
        substring_extents(x, ac, av);
    }
    return ERR_NONE;
}

// Resolves start and end to character indices, both inclusive outside slice mode, then copies the
// range. "abcde" with 1 and 3 gives "bcd"; with 3 and 1 it gives "dcb".
void substring_bang(t_substring *x)
{
    {
        text_lock l(&x->ob);
        const char *t = l.text(0);
        char_walk w;
        w.walk(t, l.length(0));
        const long n = w.count(), last = n - 1;
        // A start beyond the text is pulled to the last character. A negative one counts from the
        // end and stops at the first: with five characters, -2 becomes 3 and -9 becomes 0.
        long i = static_cast<long>(x->start < last ? x->start : last);
        if (i < 0)
            i = n + zez(i, -n);
        long e = last;
        if (x->has_end) {
            long te = static_cast<long>(x->end < last ? x->end : last);
            if (x->slice && x->end == 0) {
                e = last;
            } else {
                e = te >= 0 ? te : n + zez(te, -n);
                if (x->slice)
                    e -= 1;
            }
        }
        // Empty text must be caught here, before the offset lookups below. A slice whose start
        // lies after its end gives an empty string, whereas substring goes on to read backwards.
        if (n == 0 || (i > e && x->slice)) {
            set_text(l.out(0), "", 0);
        } else if (i <= e) {
            set_text(l.out(0), t + w.at(i), w.at(e + 1) - w.at(i));
        } else if (char *dst = begin_write(l.out(0), w.at(i + 1) - w.at(e))) {
            // Start after end: the characters are copied one by one from i down to e. The size is
            // the byte span of the same range, since reordering does not change the total; for i =
            // 3, e = 1 in "abcde" it is 4 - 1 = 3.
            size_t k = 0;
            for (long c = i; c >= e; --c) {
                const size_t a = w.at(c), b = w.at(c + 1);
                std::memcpy(dst + k, t + a, b - a);
                k += b - a;
            }
            commit(l.out(0), k);
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

void substring_helpname(t_substring *x, char *s)
{
    std::snprintf(s, 512, "%s", x->slice ? "string.slice" : "string.substring");
}

void substring_assist(t_substring *x, void *, long io, long index, char *s)
{
    if (io == 1 && index == 0)
        std::snprintf(s, 512, "string in");
    else if (io == 1)
        std::snprintf(s, 512, "%s indices (0-based)", x->slice ? "slice" : "subsstring");
    else
        std::snprintf(s, 512, "%s out", x->slice ? "sliced string" : "substring");
}

// ---- remove ----

struct t_remove {
    t_object ob;
    t_atom_long start;
    // Inclusive end index. 0 stands for no end given, so only the character at start is removed.
    t_atom_long end;
};

t_class *s_remove;

void *remove_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_remove *>(object_alloc(s_remove));
    if (!x)
        return nullptr;
    intin(x, 2);
    intin(x, 1);
    setup_object(&x->ob);
    if (ac > 0)
        x->start = atom_getlong(av);
    if (ac > 1)
        x->end = atom_getlong(av + 1);
    return x;
}

void remove_in1(t_remove *x, t_atom_long n)
{
    x->start = n;
}

void remove_in2(t_remove *x, t_atom_long n)
{
    x->end = n;
}

// Deletes an inclusive range of characters and joins what is left. For "abcdef" with 1 and 3, a is
// 1 and b is 4, so "a" and "ef" are copied, giving "aef".
void remove_bang(t_remove *x)
{
    {
        text_lock l(&x->ob);
        const char *t = l.text(0);
        char_walk w;
        w.walk(t, l.length(0));
        const long n = w.count(), last = n - 1;
        const size_t end = w.at(n);
        // With no characters, last is -1 and there is no index to clamp to, so the result is
        // simply empty.
        if (n == 0) {
            set_text(l.out(0), "", 0);
        } else {
            const long s = x->start <= 0 ? 0 : static_cast<long>(x->start < last ? x->start : last);
            const long e = x->end == 0 ? s : x->end < 0 ? 0 : static_cast<long>(x->end < last ? x->end : last);
            // The two ends may come in either order; sorting them keeps b - a from going negative,
            // which would wrap in size_t.
            const long lo = s < e ? s : e, hi = zez(s, e);
            const size_t a = w.at(lo), b = w.at(hi + 1);
            if (char *dst = begin_write(l.out(0), end - (b - a))) {
                std::memcpy(dst, t, a);
                std::memcpy(dst + a, t + b, end - b);
                commit(l.out(0), end - (b - a));
            }
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

// ---- trim, toupper ----

struct t_variant {
    t_object ob;
    // Its meaning depends on the class: which ends to trim, which case to convert to, or how
    // frombytes reads its atoms.
    long variant;
};

t_class *s_trim, *s_case;

void *variant_new(t_symbol *s, long, t_atom *)
{
    // The eleven compared characters are exactly "string.trim", so the test also matches
    // string.trimstart and string.trimend. Other names go to the case class.
    const bool trim = std::strncmp(s->s_name, "string.trim", 11) == 0;
    auto *x = static_cast<t_variant *>(object_alloc(trim ? s_trim : s_case));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    if (trim)
        x->variant = s == gensym("string.trimstart") ? 1 : s == gensym("string.trimend") ? 2 : 0;
    else
        x->variant = s == gensym("string.tolower") ? 1 : 0;
    return x;
}

// Accepts the space and codes 9 to 13, tab through carriage return, whatever the locale. In UTF-8
// the bytes of multi-byte characters are 128 or more, so trimming by byte cannot cut into one.
bool ascii_space(unsigned char b)
{
    return b == 32 || (b >= 9 && b <= 13);
}

// Moves two byte offsets towards each other and copies what lies between. Variant 1 leaves the end
// alone and variant 2 the start. Text made only of blanks makes the offsets meet, which yields an
// empty string.
void trim_bang(t_variant *x)
{
    {
        text_lock l(&x->ob);
        const char *t = l.text(0);
        size_t a = 0, b = l.length(0);
        if (x->variant != 2)
            while (a < b && ascii_space(static_cast<unsigned char>(t[a])))
                ++a;
        if (x->variant != 1)
            while (b > a && ascii_space(static_cast<unsigned char>(t[b - 1])))
                --b;
        set_text(l.out(0), t + a, b - a);
    }
    stringobj_outlet_send(&x->ob, 0);
}

// Copies the input first and then converts the copy in place, leaving the input slot unchanged.
// Only ASCII letters change, so the byte length stays the same and accented letters pass through.
void case_bang(t_variant *x)
{
    {
        text_lock l(&x->ob);
        const size_t len = l.length(0);
        set_text(l.out(0), l.text(0), len);
        // Uses the length stored in the output rather than len, because set_text leaves the slot
        // empty if room could not be reserved.
        if (t_string *out = l.out(0); out && out->s_text) {
            for (size_t i = 0; i < static_cast<size_t>(out->s_len); ++i) {
                char &c = out->s_text[i];
                if (x->variant == 0 && c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 32);
                else if (x->variant == 1 && c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
            }
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

void trim_helpname(t_variant *x, char *s)
{
    static const char *const names[] = {"string.trim", "string.trimstart", "string.trimend"};
    std::snprintf(s, 512, "%s", names[x->variant]);
}

void case_helpname(t_variant *x, char *s)
{
    std::snprintf(s, 512, "%s", x->variant ? "string.tolower" : "string.toupper");
}

void case_assist(t_variant *x, void *, long io, long, char *s)
{
    if (io == 1)
        std::snprintf(s, 512, "string in");
    else
        std::snprintf(s, 512, "%s string out", x->variant ? "lowercase" : "uppercase");
}

// ---- frombytes, fromutf8, fromsymlist, fromchars ----

t_class *s_frombytes;

void *frombytes_new(t_symbol *s, long, t_atom *)
{
    auto *x = static_cast<t_variant *>(object_alloc(s_frombytes));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->variant = s == gensym("string.fromutf8") ? 1
                 : (s == gensym("string.fromsymlist") || s == gensym("string.fromchars")) ? 2
                                                                                          : 0;
    return x;
}

// Builds the text in a local string first and takes the lock only to store it. An empty list thus
// stores and sends an empty string.
void frombytes_build(t_variant *x, t_symbol *s, long ac, t_atom *av)
{
    std::string out;
    // A list starting with a word arrives with that word as the selector, so it has to be put back
    // in front: "foo bar" becomes "foobar". The other variants ignore it.
    if (x->variant == 2 && s)
        out += s->s_name;
    for (long i = 0; i < ac; ++i) {
        if (x->variant == 0) {
            // Only the low eight bits count, so 321 gives the same byte as 65, "A". Values whose
            // low byte is 0 are skipped, which keeps terminators out of the text.
            if (const auto b = static_cast<unsigned char>(atom_getlong(av + i)))
                out += static_cast<char>(b);
        } else if (x->variant == 1) {
            const auto v = static_cast<uint32_t>(atom_getlong(av + i));
            // Starts at the highest non-zero byte so that no leading zeros are written. 50089
            // (0xC3A9) starts at shift 8 and appends C3, then A9, which is é. A value of 0 starts
            // at -8 and adds nothing.
            for (int shift = v >> 24 ? 24 : v >> 16 ? 16 : v >> 8 ? 8 : v ? 0 : -8; shift >= 0; shift -= 8)
                out += static_cast<char>((v >> shift) & 0xFF);
        } else {
            out += atoms_text(1, av + i);
        }
    }
    {
        text_lock l(&x->ob);
        set_text(l.out(0), out.data(), out.size());
    }
    stringobj_outlet_send(&x->ob, 0);
}

void frombytes_anything(t_variant *x, t_symbol *s, long ac, t_atom *av)
{
    frombytes_build(x, s, ac, av);
}

// Passes a null selector so that the word "list" does not end up in the text.
void frombytes_list(t_variant *x, t_symbol *, long ac, t_atom *av)
{
    frombytes_build(x, nullptr, ac, av);
}

// Wraps the single number in an atom, so it follows the same path as a one-element list.
void frombytes_int(t_variant *x, t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    frombytes_build(x, nullptr, 1, &a);
}

void frombytes_float(t_variant *x, double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    frombytes_build(x, nullptr, 1, &a);
}

// Sends the stored result again without rebuilding it, as the incoming atoms are not kept.
void frombytes_bang(t_variant *x)
{
    stringobj_outlet_send(&x->ob, 0);
}

void frombytes_helpname(t_variant *x, char *s)
{
    std::snprintf(s, 512, "%s",
                  x->variant == 2 ? "string.fromsymlist" : x->variant == 1 ? "string.fromutf8" : "string.frombytes");
}

void frombytes_assist(t_variant *x, void *, long io, long, char *s)
{
    static const char *const ins[] = {"chars (list)", "bytes (list)", "symbol list"};
    if (io == 1)
        std::snprintf(s, 512, "%s in", ins[x->variant]);
    else
        std::snprintf(s, 512, "string out");
}

// ---- prepend, append ----

struct t_prepend {
    t_object ob;
    char append;
};

t_class *s_prepend;

void *prepend_new(t_symbol *s, long ac, t_atom *av)
{
    auto *x = static_cast<t_prepend *>(object_alloc(s_prepend));
    if (!x)
        return nullptr;
    setup_object(&x->ob);
    x->append = s == gensym("string.append");
    // Only the atoms before the first attribute argument form the preset string; otherwise a
    // separator setting would become part of the text.
    const long plain = attr_args_offset(ac, av);
    if (plain > 0)
        store_inlet(&x->ob, 1, atoms_text(plain, av));
    // Runs after setup_object because the separator setter writes into inlet slot 2.
    attr_args_process(x, ac, av);
    return x;
}

// Places the separator from slot 2 between the two strings, choosing their order by mode. With
// left "b", right "a" and separator "-", prepend gives "a-b" and append gives "b-a". The separator
// is written even when one side is empty.
void prepend_bang(t_prepend *x)
{
    {
        text_lock l(&x->ob);
        const long first = x->append ? 0 : 1, second = x->append ? 1 : 0;
        const size_t a = l.length(first), sep = l.length(2), b = l.length(second);
        if (char *dst = begin_write(l.out(0), a + sep + b)) {
            std::memcpy(dst, l.text(first), a);
            std::memcpy(dst + a, l.text(2), sep);
            std::memcpy(dst + a + sep, l.text(second), b);
            commit(l.out(0), a + sep + b);
        }
    }
    stringobj_outlet_send(&x->ob, 0);
}

t_zov_err prepend_getseparator(t_prepend *x, void *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    std::string sep;
    {
        text_lock l(&x->ob);
        sep = l.text(2);
    }
    // An empty separator is reported under the word emptystring. The setter maps that word back to
    // empty text, so a value read here can be set again unchanged.
    atom_setsym(*av, gensym(sep.empty() ? "emptystring" : sep.c_str()));
    *ac = 1;
    return ERR_NONE;
}

// No atoms, or the single symbol emptystring, clears the separator; other atoms are joined into
// one text. Nothing is sent, so the new value shows at the next bang.
t_zov_err prepend_setseparator(t_prepend *x, void *, long ac, t_atom *av)
{
    std::string sep;
    if (ac > 0 && av && !(ac == 1 && av[0].a_type == ATOM_SYMBOL && av[0].a_w.w_sym == gensym("emptystring")))
        sep = atoms_text(ac, av);
    store_inlet(&x->ob, 2, sep);
    return ERR_NONE;
}

void prepend_helpname(t_prepend *x, char *s)
{
    std::snprintf(s, 512, "%s", x->append ? "string.append" : "string.prepend");
}

void prepend_assist(t_prepend *x, void *, long io, long index, char *s)
{
    if (io != 1)
        std::snprintf(s, 512, "string out");
    else if (index == 0)
        std::snprintf(s, 512, "string in");
    else if (index == 1)
        std::snprintf(s, 512, "string in will be %s to the string in the left inlet",
                      x->append ? "appended" : "prepended");
    else
        std::snprintf(s, 512, "set separator string (or 'emptystring')");
}

}

// Each class pointer must be assigned before its constructor can run, as the constructors pass it
// to object_alloc. The inlet and outlet counts given to begin_class cover string slots only;
// number inlets and other outlets are added by the constructors.
void basic_init()
{
    s_concat = begin_class("string.concat", as_method(concat_new), as_method(plain_free), sizeof(t_plain), 2, 1,
                           as_method(concat_bang),
                           {"left string in will be concatenated with the right string", "set right string"},
                           {"string out"});
    finish(s_concat);
    s_rotate = begin_class("string.rotate", as_method(numbered_new), as_method(plain_free), sizeof(t_numbered), 1,
                           1, as_method(rotate_bang),
                           {"string to rotate", "positions to rotate (negative to rotate left)"}, {"string out"});
    class_addmethod(s_rotate, as_method(numbered_in1), "in1", ATOM_LONG, 0);
    finish(s_rotate);
    s_reverse = begin_class("string.reverse", as_method(reverse_new), as_method(plain_free), sizeof(t_plain), 1, 1,
                            as_method(reverse_bang), {"string in"}, {"reversed string out"});
    finish(s_reverse);
    s_length = begin_class("string.length", as_method(length_new), as_method(plain_free), sizeof(t_length), 1, 0,
                           as_method(length_bang), {"string in"}, {"length out"});
    class_addmethod(s_length, as_method(length_clear), "clear", 0);
    finish(s_length);
    s_split = begin_class("string.split", as_method(numbered_new), as_method(plain_free), sizeof(t_numbered), 1, 2,
                          as_method(split_bang), {"string in", "split point (int)"},
                          {"string < of split point", "string >= of split point"});
    class_addmethod(s_split, as_method(numbered_in1), "in1", ATOM_LONG, 0);
    finish(s_split);
    s_iter = begin_class("string.iter", as_method(iter_new), as_method(plain_free), sizeof(t_iter), 1, 0,
                         as_method(iter_bang), {"string in"}, {"iterated string characters"});
    add_helpname(s_iter, as_method(iter_helpname));
    // The aliases share one class, so the constructor tells them apart by the symbol it receives.
    // A new alias needs a matching case there and in the help name method.
    finish(s_iter, {"string.chars", "string.bytes", "string.utf8"});
    s_tosymbol = begin_class("string.tosymbol", as_method(tosymbol_new), as_method(plain_free), sizeof(t_length), 1,
                             0, as_method(tosymbol_bang), {"string in"}, {"symbol out"});
    finish(s_tosymbol);
}

void basic_init_second()
{
    s_index = begin_class("string.index", as_method(index_new), as_method(plain_free), sizeof(t_index), 1, 1,
                          as_method(index_bang), {"string in", "position in string to extract (0-based)"},
                          {"indexed element of the string", "string with indexed element removed"});
    class_addmethod(s_index, as_method(index_in1), "in1", ATOM_LONG, 0);
    finish(s_index, {"string.at"});
    s_substring = begin_class("string.substring", as_method(substring_new), as_method(plain_free),
                              sizeof(t_substring), 2, 1, as_method(substring_bang), {}, {});
    set_assist(s_substring, as_method(substring_assist));
    add_helpname(s_substring, as_method(substring_helpname));
    // The handler takes over atoms for both string inlets, which is how the second inlet holds a
    // range instead of text.
    class_addmethod(s_substring, as_method(substring_atomproc), "atomproc", ATOM_PRIVATE, 0);
    finish(s_substring, {"string.sub", "string.slice"});
    s_remove = begin_class("string.remove", as_method(remove_new), as_method(plain_free), sizeof(t_remove), 1, 1,
                           as_method(remove_bang),
                           {"string in", "remove start index (0-based)", "remove end index (0-based)"},
                           {"string out"});
    class_addmethod(s_remove, as_method(remove_in1), "in1", ATOM_LONG, 0);
    class_addmethod(s_remove, as_method(remove_in2), "in2", ATOM_LONG, 0);
    finish(s_remove);
}

void basic_init_third()
{
    s_trim = begin_class("string.trim", as_method(variant_new), as_method(plain_free), sizeof(t_variant), 1, 1,
                         as_method(trim_bang), {"string in"}, {"trimmed string out"});
    add_helpname(s_trim, as_method(trim_helpname));
    finish(s_trim, {"string.trimstart", "string.trimend"});
    // Empty text lists make begin_class leave out its own assist method, so the one set below,
    // which depends on the variant, is the only one added.
    s_case = begin_class("string.toupper", as_method(variant_new), as_method(plain_free), sizeof(t_variant), 1, 1,
                         as_method(case_bang), {}, {});
    set_assist(s_case, as_method(case_assist));
    add_helpname(s_case, as_method(case_helpname));
    finish(s_case, {"string.tolower"});

    // No value inlets and none of the value messages: set up with every
    // standard method left out.
    s_frombytes = class_new("string.frombytes", as_method(frombytes_new), as_method(plain_free), sizeof(t_variant),
                            nullptr, ATOM_VARARGS, 0);
    stringobj_setupclass(s_frombytes, 0, 1, 0x7F);
    class_addmethod(s_frombytes, as_method(frombytes_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(s_frombytes, as_method(frombytes_list), "list", ATOM_VARARGS, 0);
    class_addmethod(s_frombytes, as_method(frombytes_int), "int", ATOM_LONG, 0);
    class_addmethod(s_frombytes, as_method(frombytes_float), "float", ATOM_FLOAT, 0);
    class_addmethod(s_frombytes, as_method(frombytes_bang), "bang", 0);
    set_assist(s_frombytes, as_method(frombytes_assist));
    add_helpname(s_frombytes, as_method(frombytes_helpname));
    finish(s_frombytes, {"string.fromutf8", "string.fromsymlist", "string.fromchars"});

    // The third string slot holds the separator, so it can be set through its inlet as well as
    // through the attribute.
    s_prepend = begin_class("string.prepend", as_method(prepend_new), as_method(plain_free), sizeof(t_prepend), 3,
                            1, as_method(prepend_bang), {}, {});
    set_assist(s_prepend, as_method(prepend_assist));
    add_helpname(s_prepend, as_method(prepend_helpname));
    class_addattr(s_prepend, attribute_new("separator", _sym_atom, 0, as_method(prepend_getseparator),
                                           as_method(prepend_setseparator)));
    finish(s_prepend, {"string.append"});
}

}
