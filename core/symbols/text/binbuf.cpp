// Message buffers: the class, building from atoms, and reading with cursors.
#include "core/symbols/text/binbuf.h"

#include "core/object/messages/dispatch.h"
#include "core/object/classes/legacy_class.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

// Keeps a sequence of atoms in one handle: b_capacity bytes of types, ended by a 0 after the first
// b_count, then 8 bytes for each atom that has a value, up to b_size. The building calls convert
// symbols in their own ways and all end in binbuf_insq, which lays out both areas and updates the
// three fields together. Reading goes through binbuf_getatom with two cursors, a type index and a
// byte offset among the values; both start at 0 and must advance together, because separators take
// a type byte but no value. binbuf_new makes the class on its first call.
constexpr t_atom_long kEmptySize = 8;
constexpr int kInsertMaxAtoms = 32;
constexpr long kInshandleBatch = 128;
constexpr size_t kEscapeLimit = 32767; // bytes of an unescaped name
// Names shorter than this are unescaped in a local array; longer ones take a block from the heap.
constexpr size_t kEscapeLocal = 1024;

// The legacy method list of "binbuf", made by the first binbuf_new.
messlist *s_binbuf_class = nullptr;
std::once_flag s_binbuf_class_once;

const char *sym_name(const t_symbol *s)
{
    // A null symbol or null text reads as "", so callers may look at name[0] without a check, and
    // at name[1] once name[0] is known not to be 0.
    return s && s->s_name ? s->s_name : "";
}

unsigned char *storage_of(t_binbuf *x)
{
    // The address holds until the next resize of the handle, which may move the block: fetch it
    // again after each one.
    return reinterpret_cast<unsigned char *>(*x->b_storage);
}

bool storable(short type)
{
    // Separators have no value but are kept as a type byte alone, so they are tested apart from
    // the types with values.
    return binbuf_type_has_value(static_cast<unsigned char>(type)) || type == ATOM_SEMICOLON ||
           type == ATOM_COMMA;
}

bool is_argument_digit(char c)
{
    return c >= '1' && c <= '9';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The name with every backslash removed and the character after it kept.
t_symbol *unescaped(const char *name)
{
    if (!std::strchr(name, '\\'))
        return gensym(name);
    // The limit applies to the text before its backslashes are removed; what lies past 32,767
    // bytes is dropped.
    size_t len = std::strlen(name);
    if (len > kEscapeLimit)
        len = kEscapeLimit;
    char local[kEscapeLocal];
    char *buf = len < kEscapeLocal ? local : static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(len + 1)));
    // Without memory the name is kept as it came, backslashes included.
    if (!buf)
        return gensym(name);
    size_t out = 0;
    for (size_t i = 0; i < len; ++i) {
        // The character after a backslash is copied untested, so two backslashes give one, and
        // a\,b gives a,b. A backslash at the very end has nothing to keep and is dropped.
        if (name[i] == '\\') {
            if (++i >= len)
                break;
        }
        buf[out++] = name[i];
    }
    buf[out] = '\0';
    t_symbol *s = gensym(buf);
    if (buf != local)
        sysmem_freeptr(buf);
    return s;
}

void set_separator(t_atom *a, short type)
{
    a->a_type = type;
    a->a_w.w_long = 0;
}

void set_dollar(t_atom *a, t_atom_long n)
{
    a->a_type = ATOM_DOLLAR;
    a->a_w.w_long = n;
}

void set_dollar_symbol(t_atom *a, t_symbol *s)
{
    a->a_type = ATOM_DOLLAR_SYMBOL;
    a->a_w.w_sym = s;
}

// "$N" alone is argument N; "$N" followed by anything but another argument
// digit is a name made with argument N; any other text stays a symbol.
void dollarprocess(t_atom *a, const char *name)
{
    if (is_argument_digit(name[1])) {
        if (name[2] == '\0') {
            set_dollar(a, name[1] - '0');
            return;
        }
        // "$1" has become argument 1 above; "$1foo" becomes a dollar symbol with the text "1foo",
        // the "$" left off. "$12" and "$0" fall through and stay symbols.
        if (!is_argument_digit(name[2])) {
            set_dollar_symbol(a, unescaped(name + 1));
            return;
        }
    }
    atom_setsym(a, unescaped(name));
}

// "#N" arguments of old box text, "#0" included.
void convert_pound(t_atom *a)
{
    if (a->a_type != ATOM_SYMBOL)
        return;
    const char *name = sym_name(a->a_w.w_sym);
    if (name[0] != '#' || !is_digit(name[1]))
        return;
    // "#0" becomes argument 0 and "#1x" a dollar symbol "1x", while "#12" is left as it is.
    // Backslashes are kept here, unlike in dollarprocess.
    if (name[2] == '\0')
        set_dollar(a, name[1] - '0');
    else if (!is_digit(name[2]))
        set_dollar_symbol(a, gensym(name + 1));
}

void *binbuf_set_method(t_binbuf *x, t_symbol *s, long argc, t_atom *argv)
{
    // The count is cut to 32,767 before the cast, since a larger one would wrap in a short,
    // possibly to a negative count.
    binbuf_set(x, s, static_cast<short>(argc > SHRT_MAX ? SHRT_MAX : argc), argv);
    return nullptr;
}

void *binbuf_append_method(t_binbuf *x, t_symbol *s, long argc, t_atom *argv)
{
    binbuf_append(x, s, static_cast<short>(argc > SHRT_MAX ? SHRT_MAX : argc), argv);
    return nullptr;
}

// The compact class "binbuf", answering "set" and "append" like the calls.
void c_binbuf()
{
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(gensym("binbuf"), fn_cast<method>(binbuf_free), sizeof(t_binbuf), 1, 0);
    addmess(fn_cast<method>(binbuf_set_method), "set", ATOM_VARARGS, 0);
    addmess(fn_cast<method>(binbuf_append_method), "append", ATOM_VARARGS, 0);
    c_install(&s_binbuf_class);
}

// The value offset of type index `index`, walking from the start.
t_atom_long value_offset_at(t_binbuf *x, t_atom_long index)
{
    const unsigned char *st = storage_of(x);
    t_atom_long offset = 0;
    // The walk costs time in proportion to the index. With the types long, comma, symbol, index 2
    // gives 8 and index 3 gives 16.
    for (t_atom_long i = 0; i < index; ++i)
        if (binbuf_type_has_value(st[i]))
            offset += 8;
    return offset;
}

} // namespace

// The count must stay strictly below the capacity to leave room for the 0 that ends the types. The
// handle may be larger than b_size, but never smaller, so every offset below b_size lies inside
// it.
bool binbuf_usable(const t_binbuf *x)
{
    // binbuf_delete may leave the capacity below 8: any value above the count holds.
    return x && x->b_magic == OB_MAGIC && x->b_storage && x->b_count >= 0 && x->b_count < x->b_capacity &&
           x->b_size >= x->b_capacity &&
           sysmem_handlesize(x->b_storage) >= x->b_size;
}

void binbuf_convert_atom(t_atom *a)
{
    if (!a || a->a_type != ATOM_SYMBOL)
        return;
    const char *name = sym_name(a->a_w.w_sym);
    switch (name[0]) {
    case '$':
        dollarprocess(a, name);
        break;
    // The first character alone decides, so a longer name that starts with a comma also becomes a
    // plain separator. An escaped comma starts with its backslash, reaches the default case and
    // ends up as an ordinary "," symbol.
    case ',':
        set_separator(a, ATOM_COMMA);
        break;
    case ';':
        set_separator(a, ATOM_SEMICOLON);
        break;
    default:
        if (std::strchr(name, '\\'))
            atom_setsym(a, unescaped(name));
        break;
    }
}

extern "C" {

t_binbuf *binbuf_new(void)
{
    // The class is made once even when several threads ask for their first buffer together.
    std::call_once(s_binbuf_class_once, c_binbuf);
    if (!s_binbuf_class)
        return nullptr;
    auto *x = static_cast<t_binbuf *>(newobject(s_binbuf_class));
    if (!x)
        return nullptr;
    x->b_storage = sysmem_newhandle(kEmptySize);
    if (!x->b_storage) {
        freeobject(reinterpret_cast<t_object *>(x));
        return nullptr;
    }
    // With no values yet, size and capacity are equal: their difference is the number of value
    // bytes in use.
    x->b_capacity = kEmptySize;
    x->b_count = 0;
    x->b_size = kEmptySize;
    storage_of(x)[0] = 0;
    return x;
}

void binbuf_free(t_binbuf *x)
{
    if (!x)
        return;
    // An inlet's comment read from old text waits under "g_inout_binlet"
    // for its inlet or outlet box: freed by anything else, it leaves it.
    if (_sym_g_inout_binlet->s_thing == x)
        _sym_g_inout_binlet->s_thing = nullptr;
    if (!x->b_storage)
        return;
    sysmem_freehandle(x->b_storage);
    // The null pointer makes a later call return early and makes binbuf_usable refuse the buffer.
    x->b_storage = nullptr;
}

void binbuf_clear(t_binbuf *x)
{
    // This asks for less than binbuf_usable does, so a buffer whose fields disagree with its
    // storage can still be brought back to empty.
    if (!x || x->b_magic != OB_MAGIC || !x->b_storage)
        return;
    // Shrinking a block keeps it; a refusal leaves a larger handle, which is allowed.
    sysmem_resizehandle(x->b_storage, kEmptySize);
    if (sysmem_handlesize(x->b_storage) < kEmptySize)
        return;
    x->b_capacity = kEmptySize;
    x->b_count = 0;
    x->b_size = kEmptySize;
    storage_of(x)[0] = 0;
}

void binbuf_set(t_binbuf *x, t_symbol *, short argc, t_atom *argv)
{
    if (!binbuf_usable(x))
        return;
    // Conversion works in place: the caller's own atoms are changed. With no atoms the buffer is
    // just emptied.
    if (argc > 0 && argv)
        for (short i = 0; i < argc; ++i)
            binbuf_convert_atom(argv + i);
    binbuf_clear(x);
    if (argc > 0 && argv)
        binbuf_insq(x, argc, argv, 0, 0);
}

void binbuf_append(t_binbuf *x, t_symbol *, short argc, t_atom *argv)
{
    if (!binbuf_usable(x) || argc <= 0 || !argv)
        return;
    for (short i = 0; i < argc; ++i)
        binbuf_convert_atom(argv + i);
    binbuf_insq(x, argc, argv, 1, 0);
}

void binbuf_insert(t_binbuf *x, t_symbol *, short argc, t_atom *argv)
{
    if (!binbuf_usable(x) || argc <= 0 || !argv)
        return;
    for (short i = 0; i < argc; ++i)
        convert_pound(argv + i);
    // If the atoms could not be stored, no semicolon is added either, so a failed insert leaves
    // the buffer as it was.
    if (binbuf_insq(x, argc, argv, 1, 0) != 0)
        return;
    t_atom semi;
    set_separator(&semi, ATOM_SEMICOLON);
    binbuf_insq(x, 1, &semi, 1, 0);
}

void binbuf_vinsert(t_binbuf *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    binbuf_valistinsert(x, fmt, ap);
    va_end(ap);
}

// Letters past the 32nd atom are not read, nor are their arguments.
void binbuf_valistinsert(t_binbuf *x, const char *fmt, va_list args)
{
    if (!binbuf_usable(x) || !fmt)
        return;
    t_atom atoms[kInsertMaxAtoms];
    short n = 0;
    for (const char *p = fmt; *p && n < kInsertMaxAtoms; ++p) {
        switch (*p) {
        case 'l':
            // The argument is read as an int, so callers must pass one of that width, not a 64-bit
            // integer.
            atom_setlong(atoms + n++, va_arg(args, int));
            break;
        case 'f':
            atom_setfloat(atoms + n++, static_cast<float>(va_arg(args, double)));
            break;
        case 's':
            atom_setsym(atoms + n++, va_arg(args, t_symbol *));
            break;
        case 'o':
            atom_setobj(atoms + n++, va_arg(args, void *));
            break;
        // Other characters, such as spaces, make no atom and take no argument.
        default:
            break;
        }
    }
    binbuf_insert(x, nullptr, n, atoms);
}

void binbuf_inshandle(t_binbuf *x, t_handle h, long count)
{
    if (!binbuf_usable(x) || !h || count <= 0)
        return;
    // Only whole 8-byte values held by the handle count, whatever count the caller gives.
    const t_ptr_size held = sysmem_handlesize(h) / 8;
    if (count > held)
        count = static_cast<long>(held);
    t_atom batch[kInshandleBatch];
    for (long done = 0; done < count;) {
        // A count of 300 goes in as batches of 128, 128 and 44. If one fails, the batches before
        // it stay in the buffer.
        short n = static_cast<short>(count - done < kInshandleBatch ? count - done : kInshandleBatch);
        for (short i = 0; i < n; ++i) {
            int64_t v;
            std::memcpy(&v, *h + (done + i) * 8, sizeof v);
            atom_setlong(batch + i, v);
        }
        if (binbuf_insq(x, n, batch, 0, 0) != 0)
            return;
        done += n;
    }
}

// Atoms of no storable type (a placeholder of no kind, a method argument
// code) are left out: stored, they would end or misalign every walk.
long binbuf_insq(t_binbuf *x, short argc, const t_atom *argv, long headroom, long growonly)
{
    if (!binbuf_usable(x) || argc < 0 || (argc > 0 && !argv))
        return -1;
    t_atom_long n = 0;
    t_atom_long values = 0;
    // Counting first gives the final size, so the handle is resized at most once, before anything
    // is written.
    for (short i = 0; i < argc; ++i) {
        if (!storable(argv[i].a_type))
            continue;
        ++n;
        if (binbuf_type_has_value(static_cast<unsigned char>(argv[i].a_type)))
            ++values;
    }
    if (n == 0)
        return 0;

    // Rounds up to a multiple of 8 strictly above the new count, leaving a byte for the ending 0:
    // 7 atoms need 8 bytes, 8 atoms need 16. Headroom adds a quarter, rounded down to 8s: 40
    // becomes 48, while 16 stays 16.
    const t_atom_long required = ((x->b_count + n) / 8 + 1) * 8;
    t_atom_long capacity = x->b_capacity;
    if (required > capacity)
        capacity = required + (headroom ? (required / 4) / 8 * 8 : 0);
    const t_atom_long growth = capacity - x->b_capacity;
    const t_atom_long size = x->b_size + values * 8 + growth;
    // With growonly, a handle that is already large enough is left alone; otherwise it is set to
    // exactly the new size.
    if (!(growonly && sysmem_handlesize(x->b_storage) >= size) &&
        sysmem_resizehandle(x->b_storage, size) != 0) {
        warn("couldn't grow binbuf to %ld", static_cast<long>(size));
        return -1;
    }

    unsigned char *st = storage_of(x);
    const t_atom_long used_values = x->b_size - x->b_capacity;
    // A larger type area pushes the values up. Old and new places may overlap, hence memmove, and
    // it must happen before new type bytes are written over the old values.
    if (growth > 0 && used_values > 0)
        std::memmove(st + capacity, st + x->b_capacity, static_cast<size_t>(used_values));
    unsigned char *type = st + x->b_count;
    unsigned char *value = st + capacity + used_values;
    for (short i = 0; i < argc; ++i) {
        const unsigned char t = static_cast<unsigned char>(argv[i].a_type);
        if (!storable(argv[i].a_type))
            continue;
        *type++ = t;
        if (binbuf_type_has_value(t)) {
            std::memcpy(value, &argv[i].a_w, 8);
            value += 8;
        }
    }
    *type = 0;
    // The fields change only after the resize has succeeded, so a failure above leaves the old
    // contents valid.
    x->b_count += n;
    x->b_capacity = capacity;
    x->b_size = size;
    return 0;
}

// Cursors that do not match each other or the buffer change nothing.
void binbuf_delete(t_binbuf *x, long fromtype, long totype, long fromdata, long todata)
{
    if (!binbuf_usable(x) || fromtype < 0 || totype <= fromtype || totype > x->b_count)
        return;
    // Both value cursors are checked against a walk of the types, since a wrong pair would cut
    // values that belong to atoms that stay.
    if (value_offset_at(x, fromtype) != fromdata || value_offset_at(x, totype) != todata)
        return;
    unsigned char *st = storage_of(x);
    const t_atom_long removed = totype - fromtype;
    // Rounded down to an even number, the shrink never exceeds the atoms removed, so the capacity
    // stays above the count. Removing 2 atoms, one with a value, from capacity 8 and size 24 gives
    // capacity 6 and size 14. Values may then be off 8-byte boundaries, so reach them by memcpy.
    const t_atom_long shrink = removed / 2 * 2;
    const t_atom_long cap = x->b_capacity;
    const t_atom_long newcap = cap - shrink;
    const t_atom_long value_bytes = x->b_size - cap;
    // Every move goes down, so each may overlap its own source only.
    std::memmove(st + fromtype, st + totype, static_cast<size_t>(cap - totype));
    std::memmove(st + newcap, st + cap, static_cast<size_t>(fromdata));
    std::memmove(st + newcap + fromdata, st + cap + todata, static_cast<size_t>(value_bytes - todata));
    x->b_count -= removed;
    x->b_capacity = newcap;
    x->b_size = newcap + value_bytes - (todata - fromdata);
    st[x->b_count] = 0;
    sysmem_resizehandle(x->b_storage, x->b_size > kEmptySize ? x->b_size : kEmptySize);
}

t_atom_long binbuf_countatoms(t_binbuf *x)
{
    return binbuf_usable(x) ? x->b_count : 0;
}

short binbuf_getatom(t_binbuf *x, long *typeoffset, long *stuffoffset, t_atom *ap)
{
    if (!ap)
        return 1;
    // Set before the checks, so a failed read answers ATOM_NONE; neither cursor moves then.
    ap->a_type = ATOM_NONE;
    if (!binbuf_usable(x) || !typeoffset || !stuffoffset || *typeoffset < 0 || *typeoffset >= x->b_count ||
        *stuffoffset < 0)
        return 1;
    const unsigned char *st = storage_of(x);
    const unsigned char t = st[*typeoffset];
    if (t == 0)
        return 1;
    // A separator leaves the value cursor and the value in *ap untouched.
    if (binbuf_type_has_value(t)) {
        if (x->b_capacity + *stuffoffset + 8 > x->b_size)
            return 1;
        std::memcpy(&ap->a_w, st + x->b_capacity + *stuffoffset, 8);
        *stuffoffset += 8;
    }
    ap->a_type = t;
    ++*typeoffset;
    return 0;
}

short binbuf_getint32(t_binbuf *x, long *typeoffset, long *stuffoffset, int32_t *value)
{
    t_atom a;
    // An atom of another type is still consumed: the cursors have moved past it although the
    // answer is 1.
    if (binbuf_getatom(x, typeoffset, stuffoffset, &a) != 0 || a.a_type != ATOM_LONG)
        return 1;
    // Keeps the low 32 bits, so 4294967297 gives 1.
    if (value)
        *value = static_cast<int32_t>(static_cast<uint32_t>(a.a_w.w_long));
    return 0;
}

short binbuf_getsemi(t_binbuf *x, long *typeoffset, long *stuffoffset)
{
    t_atom a;
    if (binbuf_getatom(x, typeoffset, stuffoffset, &a) != 0)
        return 1;
    return a.a_type == ATOM_SEMICOLON ? 0 : 1;
}

short binbuf_gethandle(t_binbuf *x, t_handle *h, long *count, t_symbol *key)
{
    // On success the caller receives a new handle of 8-byte integers; on every failure *h and
    // *count are left unchanged.
    if (!h || !count)
        return 1;
    long ti = 0;
    long vo = 0;
    t_atom a;
    if (binbuf_getatom(x, &ti, &vo, &a) != 0 || a.a_type != ATOM_SYMBOL || a.a_w.w_sym != key)
        return 1;
    // The cursors just after the key are remembered because the integers are walked twice, once to
    // count them and once to copy them.
    const long first_ti = ti;
    const long first_vo = vo;
    long n = 0;
    while (binbuf_getatom(x, &ti, &vo, &a) == 0) {
        if (a.a_type != ATOM_LONG) {
            warn("extra baggage after table");
            break;
        }
        ++n;
    }
    t_handle values = sysmem_newhandle(static_cast<t_ptr_size>(n) * 8);
    if (!values) {
        // Answered as no table, so that no caller builds one from a missing handle.
        cpost("no space for table");
        return 1;
    }
    ti = first_ti;
    vo = first_vo;
    for (long i = 0; i < n && binbuf_getatom(x, &ti, &vo, &a) == 0; ++i) {
        int64_t v = a.a_w.w_long;
        std::memcpy(*values + i * 8, &v, sizeof v);
    }
    *h = values;
    *count = n;
    return 0;
}

short binbuf_chkload(t_binbuf *x)
{
    long ti = 0;
    long vo = 0;
    t_atom a;
    if (binbuf_getatom(x, &ti, &vo, &a) != 0 || a.a_type != ATOM_SYMBOL)
        return 0;
    static t_symbol *const pound_n = gensym("#N");
    t_symbol *s = a.a_w.w_sym;
    // Only the first atom is looked at, and symbols are compared by address, not by text.
    return s == _sym_zov || s == _sym_new || s == pound_n || s == _sym_table ? 1 : 0;
}

short ispound(const t_atom *a)
{
    if (!a || a->a_type != ATOM_SYMBOL)
        return 0;
    const char *name = sym_name(a->a_w.w_sym);
    // Looser than convert_pound: "#12" answers 1 here though it is not converted there.
    return name[0] == '#' && is_digit(name[1]) ? 1 : 0;
}

}
