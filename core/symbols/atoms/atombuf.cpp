// Atom buffers: one block holding a count and the atoms of a box's text.
#include "core/symbols/text/binbuf.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/zstring.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Size in atoms of the first heap array in atombuf_text_flags: when the 64 local atoms are full it
// goes straight to 4096, then to 8192, 16384 and so on.
constexpr long kTextAtoms = 4096;
constexpr long kLocalTextAtoms = 64;
// aeval needs one slot more than it has atoms, so messages of up to 255 atoms are evaluated
// without a heap block.
constexpr long kLocalStack = 256;
constexpr long kEvalArgs = 19;
constexpr size_t kSymbolTextSize = 32768;
constexpr size_t kDollarTextSize = 32;

const char *sym_name(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

t_ptr_size block_size(long count)
{
    // Counts 0 and 1 give the same size, so even an empty buffer has a real slot at a_argv[0].
    // atombuf_text_flags relies on that slot when it writes a single atom into an empty buffer.
    return static_cast<t_ptr_size>(offsetof(t_atombuf, a_argv) + sizeof(t_atom) * static_cast<size_t>(count > 1 ? count : 1));
}

// A cleared buffer of count atoms, or null.
t_atombuf *make(long count)
{
    if (count < 0)
        count = 0;
    auto *x = static_cast<t_atombuf *>(sysmem_newptrclear(block_size(count)));
    if (x)
        x->a_argc = count;
    return x;
}

// A null buffer and a negative count both read as 0, so callers can loop or compare without a null
// test of their own.
long count_of(const t_atombuf *x)
{
    return x && x->a_argc > 0 ? static_cast<long>(x->a_argc) : 0;
}

// dst must have room for argc atoms. Conversion is done on the copies, so the caller's atoms stay
// as they were.
void copy_converted(t_atom *dst, long argc, const t_atom *argv)
{
    for (long i = 0; i < argc; ++i) {
        dst[i] = argv[i];
        binbuf_convert_atom(dst + i);
    }
}

// Replaces the holder's buffer; a failed allocation keeps the old one.
void store(t_atombuf **holder, t_atombuf *fresh)
{
    // Callers pass the result of an allocation unchecked, and this test is where a failure ends.
    if (!fresh)
        return;
    // The old buffer is freed only now, with the new one complete, so atoms that were copied out
    // of it were still readable.
    atombuf_free(*holder);
    *holder = fresh;
}

bool is_separator(const t_atom &a)
{
    return a.a_type == ATOM_SEMICOLON || a.a_type == ATOM_COMMA;
}

// The escaped text of a name, or the name itself when it needs no escape.
const char *escaped(char *buf, const char *name)
{
    return slash_flags(buf, name, 0) ? buf : name;
}

t_symbol *dollar_text_symbol(t_atom_long n)
{
    char text[kDollarTextSize];
    // The longest text is "$", a minus sign, 19 digits and the terminator, 22 bytes in all, so it
    // fits in 32.
    std::snprintf(text, sizeof text, "$%lld", static_cast<long long>(n));
    return gensym(text);
}

void *bound_object(t_symbol *s)
{
    // The report does not change the result: an unbound symbol still returns its null s_thing.
    if (!s->s_thing)
        object_error(nullptr, "%s: no such object", sym_name(s));
    return s->s_thing;
}

// Only the first character counts: "1-foo" and "12x" both give 1. A null symbol, an empty name or
// a name that starts with anything but a digit gives -1.
long dollar_digit(const t_symbol *s)
{
    const char c = sym_name(s)[0];
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// "#i1" to "#i9" and "#f1" to "#f9": typed pound arguments of old box text.
bool is_typed_pound(const char *name, char kind)
{
    // The tests run left to right and stop at the first mismatch, so a short name is not read past
    // its terminator. "#i0" and "#i10" both fail.
    return name[0] == '#' && name[1] == kind && name[2] >= '1' && name[2] <= '9' && name[3] == '\0';
}

// The rules of box text: reports name the missing argument's number.
struct atombuf_rules {
    long argc;
    const t_atom *argv;

    // With argc 3, "$1" and "$2" exist while "$0" and "$3" do not.
    bool exists(t_atom_long n) const { return n >= 1 && n < argc; }

    // Finds the object a message goes to, from a name, a "$" argument or a composed name. Null
    // means there is none; each such case is reported except a symbol atom whose pointer is null.
    void *receiver(const t_atom &a) const
    {
        switch (a.a_type) {
        case ATOM_SYMBOL:
            return a.a_w.w_sym ? bound_object(a.a_w.w_sym) : nullptr;
        case ATOM_DOLLAR:
            if (!exists(a.a_w.w_long)) {
                object_error(nullptr, "%s: argument out of range", atom_string(&a));
                return nullptr;
            }
            // The argument exists but may be a number, which cannot name an object.
            if (argv[a.a_w.w_long].a_type != ATOM_SYMBOL || !argv[a.a_w.w_long].a_w.w_sym) {
                object_error(nullptr, "%s: not a symbol", atom_string(argv + a.a_w.w_long));
                return nullptr;
            }
            return bound_object(argv[a.a_w.w_long].a_w.w_sym);
        case ATOM_DOLLAR_SYMBOL: {
            const long digit = dollar_digit(a.a_w.w_sym);
            // Digit 0 is accepted here, unlike in exists, and reads slot 0 of the arguments.
            if (digit < 0 || digit >= argc) {
                object_error(nullptr, "%s: argument out of range", atom_string(&a));
                return nullptr;
            }
            return bound_object(binbuf_compose_dollar_symbol(argv[digit], a.a_w.w_sym));
        }
        default:
            object_error(nullptr, "%s: not a symbol", atom_string(&a));
            return nullptr;
        }
    }

    // Works out the value of one atom of a message. A missing argument is reported but still gives
    // a value and true; false, with out left untouched, is kept for atom types that have no case
    // here.
    bool message_atom(const t_atom &a, t_atom &out) const
    {
        switch (a.a_type) {
        case ATOM_LONG:
        case ATOM_FLOAT:
            out = a;
            return true;
        case ATOM_SYMBOL: {
            const char *name = sym_name(a.a_w.w_sym);
            // Only the exact names match: "#i1" becomes the integer 0 and "#f1" the float 0.0,
            // while a longer name such as "#i1x" stays a symbol.
            if (is_typed_pound(name, 'i'))
                atom_setlong(&out, 0);
            else if (is_typed_pound(name, 'f'))
                atom_setfloat(&out, 0.0);
            else
                out = a;
            return true;
        }
        case ATOM_DOLLAR:
            if (exists(a.a_w.w_long)) {
                out = argv[a.a_w.w_long];
            } else {
                // With argc 3, "$5" is reported and then passed on as the symbol "$5", so the
                // message keeps its number of atoms.
                object_error(nullptr, "\"$\" variable out of range (%ld)", static_cast<long>(a.a_w.w_long));
                atom_setsym(&out, dollar_text_symbol(a.a_w.w_long));
            }
            return true;
        case ATOM_DOLLAR_SYMBOL: {
            const long digit = dollar_digit(a.a_w.w_sym);
            if (digit >= 0 && digit < argc) {
                atom_setsym(&out, binbuf_compose_dollar_symbol(argv[digit], a.a_w.w_sym));
            } else {
                object_error(nullptr, "\"$\" symbol variable out of range");
                // The symbol goes out uncomposed, and a null one is replaced by the empty name, so
                // later code has a name to read.
                atom_setsym(&out, a.a_w.w_sym ? a.a_w.w_sym : gensym(""));
            }
            return true;
        }
        default:
            object_error(nullptr, "bad argument (%d)", static_cast<int>(a.a_type));
            return false;
        }
    }
};

// Feeds an atom array to binbuf_evaluate one atom at a time. Atoms are handed out as copies, and
// once i reaches count further calls keep returning false.
struct array_source {
    const t_atom *atoms;
    long count;
    long i = 0;

    bool next(t_atom &a)
    {
        if (i >= count)
            return false;
        a = atoms[i++];
        return true;
    }
};

} // namespace

extern "C" {

t_atombuf *atombuf_new(long argc, const t_atom *argv)
{
    // A negative argc becomes 0. With a null argv the buffer still gets argc atoms, all cleared,
    // for the caller to fill. Atoms are copied as they are, without the conversion that
    // atombuf_replace does.
    t_atombuf *x = make(argc);
    if (x && argv && argc > 0)
        std::memcpy(x->a_argv, argv, sizeof(t_atom) * static_cast<size_t>(argc));
    return x;
}

void atombuf_free(t_atombuf *x)
{
    sysmem_freeptr(x);
}

long atombuf_count(t_atombuf *x)
{
    return count_of(x);
}

// Returns 0 when *a was set and 1 when there is no atom, in which case *a is left alone.
long atombuf_firstatom(t_atombuf *x, t_atom *a)
{
    if (!a || count_of(x) == 0)
        return 1;
    *a = x->a_argv[0];
    return 0;
}

// The index is the caller's cursor and starts at 0. With three atoms, three calls return 0 and
// leave it at 1, 2 and 3; the fourth returns 1 and changes nothing.
long atombuf_next(t_atombuf *x, long *index, t_atom *a)
{
    if (!index || !a || *index < 0 || *index >= count_of(x))
        return 1;
    *a = x->a_argv[(*index)++];
    return 0;
}

// Overwrites one atom in place; an index outside the buffer is ignored, so the count cannot
// change.
void atombuf_subst(t_atombuf *x, const t_atom *a, long index)
{
    if (a && index >= 0 && index < count_of(x))
        x->a_argv[index] = *a;
}

t_atombuf *atombuf_frombinbuf(t_binbuf *b, long typeoffset, long stuffoffset, long before)
{
    if (!binbuf_usable(b))
        return nullptr;
    // The binbuf's count less before is the most that will be read: 10 atoms with before 4 give
    // room for 6. The two offsets say where reading starts.
    const t_atom_long n = b->b_count - before;
    t_atombuf *x = make(n > 0 ? static_cast<long>(n) : 0);
    if (!x)
        return nullptr;
    long ti = typeoffset;
    long vo = stuffoffset;
    long got = 0;
    while (got < x->a_argc && binbuf_getatom(b, &ti, &vo, x->a_argv + got) == 0)
        ++got;
    // Until here a_argc held the capacity and bounded the loop. It now becomes the number of atoms
    // read, which is lower when the binbuf ended early.
    x->a_argc = got;
    return x;
}

// Returns a set of bits: 1 when the first atom is one of the two patcher names, 2 when a semicolon
// or comma stands before the last atom.
long atombuf_misc(t_atombuf *x)
{
    const long n = count_of(x);
    if (n == 0)
        return 0;
    long bits = 0;
    const t_atom &first = x->a_argv[0];
    if (first.a_type == ATOM_SYMBOL && (first.a_w.w_sym == _sym_patcher || first.a_w.w_sym == _sym_p))
        bits |= 1;
    // The last atom is left out, so a separator that merely ends the text does not count: "a ;"
    // gives 0 and "a ; b" gives 2.
    for (long i = 0; i < n - 1; ++i) {
        if (is_separator(x->a_argv[i])) {
            bits |= 2;
            break;
        }
    }
    return bits;
}

// Converts a range of atoms in place. Start and num both 0 mean the whole buffer; any other range
// with num of 0 or less does nothing.
void atombuf_set(t_atombuf *x, long start, long num)
{
    const long n = count_of(x);
    if (start == 0 && num == 0)
        num = n;
    if (start < 0 || num <= 0 || start >= n)
        return;
    // Comparing num with n - start avoids a sum that could overflow. With n 10, start 8 and num 5,
    // 5 exceeds 2 and the range ends at 10.
    const long end = num > n - start ? n : start + num;
    for (long i = start; i < end; ++i)
        binbuf_convert_atom(x->a_argv + i);
}

void atombuf_replace(t_atombuf **x, t_symbol *, long argc, t_atom *argv)
{
    if (!x)
        return;
    // Missing atoms mean an empty list, so the holder gets an empty buffer instead of keeping its
    // old atoms.
    if (!argv || argc < 0)
        argc = 0;
    t_atombuf *fresh = make(argc);
    if (fresh)
        copy_converted(fresh->a_argv, argc, argv);
    store(x, fresh);
}

// The holder may contain null, which counts as no old atoms. The same holder comes back in every
// case, so the return value does not tell whether memory ran out.
t_atombuf **atombuf_append(t_atombuf **x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || !argv || argc <= 0)
        return x;
    const long old = count_of(*x);
    t_atombuf *fresh = make(old + argc);
    if (fresh) {
        if (old)
            std::memcpy(fresh->a_argv, (*x)->a_argv, sizeof(t_atom) * static_cast<size_t>(old));
        // Only the new atoms are converted; the old ones were copied unchanged.
        copy_converted(fresh->a_argv + old, argc, argv);
    }
    store(x, fresh);
    return x;
}

void atombuf_prepend(t_atombuf **x, t_symbol *, long argc, t_atom *argv)
{
    if (!x || !argv || argc <= 0)
        return;
    const long old = count_of(*x);
    t_atombuf *fresh = make(old + argc);
    if (fresh) {
        // The new atoms take the first argc slots and the old ones follow, so with 2 new atoms the
        // old first atom moves to index 2.
        copy_converted(fresh->a_argv, argc, argv);
        if (old)
            std::memcpy(fresh->a_argv + argc, (*x)->a_argv, sizeof(t_atom) * static_cast<size_t>(old));
    }
    store(x, fresh);
}

long atombuf_replacepoundargs(t_atombuf *x, long argc, t_atom *argv)
{
    return atombuf_replaceargs(x, argc, argv, '#', 0);
}

// Atoms are changed in place. The loop goes on after a hit, so the result 1 says that at least one
// atom was replaced, not how many.
long atombuf_replaceargs(t_atombuf *x, long argc, t_atom *argv, char sign, char flag)
{
    long replaced = 0;
    const long n = count_of(x);
    for (long i = 0; i < n; ++i)
        if (atom_replacearg(x->a_argv + i, argc, argv, sign, flag, 0))
            replaced = 1;
    return replaced;
}

void atombuf_text(t_atombuf **x, t_handle text, long size)
{
    atombuf_text_flags(x, text, size, 0);
}

// Tokens go to a temporary array, on the stack while a box text's few atoms
// fit, then in a block that doubles when full; the buffer gets exactly the
// atoms read. A failed allocation keeps the old buffer.
void atombuf_text_flags(t_atombuf **x, t_handle text, long size, long flags)
{
    if (!x)
        return;
    char *token = binbuf_scratch_text();
    t_atom local[kLocalTextAtoms];
    long capacity = kLocalTextAtoms;
    t_atom *atoms = local;
    long n = 0;
    bool ok = token != nullptr;
    // With no text the loop is skipped but ok stays true, so the holder ends up with an empty
    // buffer. Only a missing token block or a failed growth keeps the old atoms.
    if (ok && text && *text && size > 0) {
        t_ptr_int pos = 0;
        while (readatom_flags(token, text, &pos, size, atoms + n, static_cast<int>(flags))) {
            // One free slot must exist before each read, so the array grows as soon as it is full:
            // the 64th atom already brings the first heap block.
            if (++n < capacity)
                continue;
            const long more = capacity < kTextAtoms ? kTextAtoms : 2 * capacity;
            const auto bytes = static_cast<t_ptr_size>(more) * static_cast<t_ptr_size>(sizeof(t_atom));
            // The local array is not a heap block and cannot be resized, so the first growth
            // allocates and later ones resize.
            auto *bigger = static_cast<t_atom *>(atoms == local ? sysmem_newptr(bytes) : sysmem_resizeptr(atoms, bytes));
            if (!bigger) {
                ok = false;
                break;
            }
            // Growth happens only when the array is full, so all 64 local atoms are valid and are
            // copied.
            if (atoms == local)
                std::memcpy(bigger, local, sizeof local);
            atoms = bigger;
            capacity = more;
        }
    }
    if (ok) {
        // A box's buffer, made empty and then given its text, holds room for
        // one atom at least: text that fits is written in place.
        t_atombuf *held = *x;
        // Room is judged by the current count, not by the block's true size. A buffer of 5 atoms
        // given 2 is reused and then counts 2; given 4 after that, it is replaced.
        const long room = count_of(held) > 1 ? count_of(held) : 1;
        if (held && n <= room) {
            std::memcpy(held->a_argv, atoms, sizeof(t_atom) * static_cast<size_t>(n));
            // Clears the slots behind the new atoms so that none of the old ones remain there.
            std::memset(held->a_argv + n, 0, sizeof(t_atom) * static_cast<size_t>(room - n));
            held->a_argc = n;
        } else {
            store(x, atombuf_new(n, atoms));
        }
    }
    if (atoms != local)
        sysmem_freeptr(atoms);
}

long atombuf_totext(t_atombuf *x, t_handle text, long *size)
{
    return atombuf_totext_flags(x, text, size, 0);
}

long atombuf_totext_flags(t_atombuf *x, t_handle text, long *size, long flags)
{
    // Without a handle there is nowhere to write: the size becomes 0 and the result is 1.
    if (!text) {
        if (size)
            *size = 0;
        return 1;
    }
    const long n = count_of(x);
    // The handle is unlocked while the text is written, and its earlier state is put back below.
    const long was_locked = sysmem_lockhandle(text, 0);
    short result;
    {
        // The inner block ends the writer's life before the handle's lock state is restored.
        message_text_writer out(text, flags, static_cast<t_ptr_size>(n) * 4);
        // The loop stops at the first atom the writer refuses; finish is called even then, since
        // it supplies both the size and the result.
        for (long i = 0; i < n && out.add(x->a_argv[i]); ++i) {
        }
        result = out.finish(size);
    }
    sysmem_lockhandle(text, was_locked);
    return result;
}

// Writes a form of the atoms that holds only numbers and symbols, so "$" atoms and separators
// survive as names. At most count atoms are written, and an atom of a type without a case leaves
// its slot in argv untouched.
void atombuf_save(t_atombuf *x, t_atom *argv, long count)
{
    const long n = count < count_of(x) ? count : count_of(x);
    if (!argv || n <= 0)
        return;
    // One block serves all names in turn: each escaped text is made into a symbol before the next
    // atom overwrites it.
    char *buf = static_cast<char *>(sysmem_newptr(kSymbolTextSize));
    if (!buf)
        return;
    static t_symbol *const semicolon = gensym(";");
    static t_symbol *const comma = gensym(",");
    for (long i = 0; i < n; ++i) {
        const t_atom &a = x->a_argv[i];
        switch (a.a_type) {
        case ATOM_LONG:
        case ATOM_FLOAT:
            argv[i] = a;
            break;
        case ATOM_SYMBOL:
            // A name that needs no escape keeps its own symbol, without another lookup.
            atom_setsym(argv + i, slash_flags(buf, sym_name(a.a_w.w_sym), 0) ? gensym(buf) : a.a_w.w_sym);
            break;
        case ATOM_SEMICOLON:
            atom_setsym(argv + i, semicolon);
            break;
        case ATOM_COMMA:
            atom_setsym(argv + i, comma);
            break;
        case ATOM_DOLLAR:
            atom_setsym(argv + i, dollar_text_symbol(a.a_w.w_long));
            break;
        case ATOM_DOLLAR_SYMBOL: {
            const char *text = escaped(buf, sym_name(a.a_w.w_sym));
            // The sign has to go in front of the text, so the name is built apart: "1-foo" becomes
            // "$1-foo".
            std::string name = std::string("$") + text;
            atom_setsym(argv + i, gensym(name.c_str()));
            break;
        }
        default:
            break;
        }
    }
    sysmem_freeptr(buf);
}

// Reads a list made of key and the integers after it. Returns 1 when the list does not match, -1
// when memory runs out and 0 on success; only then are *h and *count written, and the caller owns
// the handle.
long atombuf_gethandle(long argc, const t_atom *argv, t_handle *h, long *count, t_symbol *key)
{
    if (!argv || argc <= 0 || argv[0].a_type != ATOM_SYMBOL || argv[0].a_w.w_sym != key || !h || !count)
        return 1;
    long n = 0;
    // Stops at the first atom that is not an integer. For key, 3, 5, foo it gives n = 2; one atom
    // is left over, so a warning follows and foo is dropped.
    while (n + 1 < argc && argv[n + 1].a_type == ATOM_LONG)
        ++n;
    if (n + 1 < argc)
        warn("extra baggage after %s", sym_name(key));
    // Each value takes 8 bytes.
    t_handle values = sysmem_newhandle(static_cast<t_ptr_size>(n) * 8);
    if (!values)
        return -1;
    for (long i = 0; i < n; ++i) {
        int64_t v = argv[i + 1].a_w.w_long;
        std::memcpy(*values + i * 8, &v, sizeof v);
    }
    *h = values;
    *count = n;
    return 0;
}

void *atombuf_eval(t_atombuf *x, long argc, t_atom *argv, void *receiver)
{
    const long n = count_of(x);
    if (n == 0)
        return nullptr;
    // With argc 0 every "$" atom counts as out of range.
    if (argc <= 0 || !argv)
        return aeval(n, x->a_argv, 0, argv, receiver);
    // Arguments past the 19th have no "$" to name them.
    t_atom args[kEvalArgs + 1];
    const long given = argc < kEvalArgs ? argc : kEvalArgs;
    // Slot 0 is filler that moves the arguments to the numbers they are called by: 5 and 6 become
    // 0, 5, 6 with a count of 3, and "$2" reads 6.
    atom_setlong(args, 0);
    std::memcpy(args + 1, argv, sizeof(t_atom) * static_cast<size_t>(given));
    return aeval(n, x->a_argv, given + 1, args, receiver);
}

// Unlike atombuf_eval, this takes arguments already in numbered form: argv[0] is slot 0 and "$1"
// reads argv[1].
void *aeval(long count, t_atom *atoms, long argc, t_atom *argv, void *receiver)
{
    if (count < 1 || !atoms)
        return nullptr;
    t_atom local[kLocalStack];
    const long capacity = count + 1;
    t_atom *stack = capacity <= kLocalStack
                        ? local
                        : static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(capacity) * sizeof(t_atom)));
    if (!stack)
        return nullptr;
    // A null argv forces the count to 0, so the rules never index it.
    atombuf_rules rules{argv ? argc : 0, argv};
    array_source src{atoms, count};
    void *result = binbuf_evaluate(src, rules, receiver, stack, capacity);
    if (stack != local)
        sysmem_freeptr(stack);
    return result;
}

}
