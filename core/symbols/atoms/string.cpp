// String objects. The text block grows with room to spare, since strings
// are mostly built by appending; it never shrinks.
#include "core/symbols/atoms/string.h"

#include "core/containers/blocks.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/sched/system/rwlock.h"
#include "core/sched/system/sysmem.h"
#include "core/symbols/atoms/symbol.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Null until string_initclass has finished. It also serves as the test of whether an object is one
// of these strings.
t_class *s_string_class;

// Spare bytes added at each growth, so a run of short appends seldom has to move the block.
constexpr t_atom_long k_growth_slack = 512;
// Half the range of a pointer difference, which keeps the size sums in grow_for from overflowing.
constexpr t_atom_long k_max_size = PTRDIFF_MAX / 2;

// Holds a string's read lock for one scope. A string made without a lock gives a null m_lock, and
// the destructor then does nothing. Copying is forbidden because two guards would release the same
// lock twice.
class read_guard {
public:
    explicit read_guard(t_string *x) : m_lock(string_rdlock(x)) {}
    ~read_guard()
    {
        if (m_lock)
            systhread_rwlock_rdunlock(m_lock);
    }
    read_guard(const read_guard &) = delete;
    read_guard &operator=(const read_guard &) = delete;

private:
    t_systhread_rwlock m_lock;
};

// The same for writing. Code under this guard calls the _nolock functions, since the locking ones
// would ask for the lock again.
class write_guard {
public:
    explicit write_guard(t_string *x) : m_lock(string_wrlock(x)) {}
    ~write_guard()
    {
        if (m_lock)
            systhread_rwlock_wrunlock(m_lock);
    }
    write_guard(const write_guard &) = delete;
    write_guard &operator=(const write_guard &) = delete;

private:
    t_systhread_rwlock m_lock;
};

// A string that has not been given text has a null s_text and reads as empty.
const char *text_or_empty(const t_string *x)
{
    return x->s_text ? x->s_text : "";
}

// Addresses are compared as integers, because ordering pointers into different blocks has no
// defined result. The range is the whole block, not just the s_len characters in use.
bool within_text(const t_string *x, const char *p)
{
    auto b = reinterpret_cast<uintptr_t>(x->s_text);
    auto q = reinterpret_cast<uintptr_t>(p);
    return x->s_text && q >= b && q < b + static_cast<uintptr_t>(x->s_size);
}

// A negative n takes all text up to the terminator; otherwise at most n bytes. For "abc", n = 2
// gives 2 and n = 10 gives 3.
size_t span(const char *text, long n)
{
    return n < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(n));
}

// Room for n more bytes and the terminator; a string without text starts
// from an empty one.
bool grow_for(t_string *x, t_atom_long n)
{
    // The comparison is strict to keep a byte for the terminator. With s_len 10 and n 5, a block
    // of 16 is enough and one of 15 grows.
    if (x->s_text && x->s_len + n < x->s_size)
        return true;
    // Written as a subtraction so that a huge n is refused before any sum is formed.
    if (n > k_max_size - x->s_size - k_growth_slack)
        return false;
    // Grows from the block's size, not the text's length: a block of 16 asked for 5 more becomes
    // 16 + 5 + 512 = 533 bytes.
    t_atom_long want = x->s_size + n + k_growth_slack;
    auto *p = static_cast<char *>(x->s_text ? sysmem_resizeptr(x->s_text, want) : sysmem_newptr(want));
    if (!p)
        return false;
    // A fresh block holds no valid text yet, so it is made an empty string before the caller
    // appends at s_len.
    if (!x->s_text) {
        p[0] = '\0';
        x->s_len = 0;
    }
    x->s_text = p;
    x->s_size = want;
    return true;
}

t_zov_err append_bytes(t_string *x, const char *text, size_t n)
{
    // The text may lie in the block that is about to move.
    ptrdiff_t offset = within_text(x, text) ? text - x->s_text : -1;
    if (!grow_for(x, static_cast<t_atom_long>(n)))
        return ERR_NO_MEMORY;
    // Growing may have moved the block, so a pointer into the old one is rebuilt from its offset.
    // This lets a string be appended to itself.
    if (offset >= 0)
        text = x->s_text + offset;
    std::memmove(x->s_text + x->s_len, text, n);
    x->s_len += static_cast<t_atom_long>(n);
    x->s_text[x->s_len] = '\0';
    return ERR_NONE;
}

// Empties the string and appends the new text, reusing the block when it is large enough. Null
// text just empties it and counts as success. When growing fails the string stays empty, since the
// clearing came first.
t_zov_err replace_bytes(t_string *x, const char *text, size_t n)
{
    if (text && within_text(x, text)) {
        // Clearing writes a zero over the first byte, which could destroy text that lies in this
        // same block, so that text is copied out first.
        std::string copy(text, n);
        string_clear_nolock(x);
        return append_bytes(x, copy.data(), copy.size());
    }
    string_clear_nolock(x);
    if (!text)
        return ERR_NONE;
    return append_bytes(x, text, n);
}

// Inline in each way of making a string: the reader makes one for nearly
// every string value it reads.
[[gnu::always_inline]] inline t_string *make_string(const char *text, size_t len, bool locked)
{
    auto *x = static_cast<t_string *>(object_alloc(s_string_class));
    if (!x)
        return nullptr;
    // The class leaves instances uncleared: each field is written once.
    char *copy = nullptr;
    if (text) {
        // The block is exactly len + 1 bytes, without slack; the first append to the string is
        // what adds room.
        copy = static_cast<char *>(block_new(static_cast<t_ptr_size>(len + 1)));
        if (copy) [[likely]] {
            std::memcpy(copy, text, len);
            copy[len] = '\0';
        }
    }
    // All fields are set before any failure is acted on, because object_free below leads to
    // string_free, which reads the text and lock pointers.
    x->s_text = copy;
    x->s_size = copy ? static_cast<t_atom_long>(len + 1) : 0;
    x->s_len = copy ? static_cast<t_atom_long>(len) : 0;
    x->s_flags = locked ? STRING_FLAG_LOCKED : 0;
    x->s_lock = nullptr;
    // Null text is a valid string without a block, so a missing copy is an error only when text
    // was given.
    if ((text && !copy) || (locked && systhread_rwlock_new(&x->s_lock, SYSTHREAD_RWLOCK_NORMAL) != 0)) [[unlikely]] {
        object_free(x);
        return nullptr;
    }
    return x;
}

} // namespace

// Calls fn with the text of any string-like object. For this class the read lock is held during
// the call, so fn must not change the same string, and it must copy what it wants to keep. Other
// objects are asked through their getptr method, and a null answer is passed on as "".
void string_object_readtext(void *o, void (*fn)(void *context, const char *text), void *context)
{
    if (s_string_class && object_class_of(o) == s_string_class) {
        auto *x = static_cast<t_string *>(o);
        read_guard lock(x);
        fn(context, text_or_empty(x));
        return;
    }
    auto *text = static_cast<const char *>(
        object_method_imp(o, _sym_getptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    fn(context, text ? text : "");
}

t_symbol *string_object_getsym(void *o)
{
    // The reader's string values take this way to their symbols: a string
    // of this class is read without the callback.
    if (s_string_class && object_class_of(o) == s_string_class) [[likely]] {
        auto *x = static_cast<t_string *>(o);
        // The guard lives until the symbol has been made, so the text cannot change under
        // gensym_len.
        read_guard lock(x);
        // The text keeps its terminator at s_len.
        return x->s_text ? gensym_len(x->s_text, static_cast<size_t>(x->s_len)) : ps_;
    }
    t_symbol *s = ps_;
    string_object_readtext(
        o, [](void *context, const char *text) { *static_cast<t_symbol **>(context) = gensym(text); }, &s);
    return s;
}

// Takes exactly len bytes without looking for a terminator, so that many must be readable. Null
// text gives a string without a block, whatever len says.
t_string *string_new_len(const char *text, size_t len)
{
    return make_string(text, text ? len : 0, false);
}

void string_object_toatom(t_atom *a)
{
    // The object is kept aside because the symbol takes its place in the atom. The atom's
    // reference is used up: the object is freed once its text has become a symbol.
    void *o = a->a_w.w_obj;
    // a is known to hold an object: set in place rather than through
    // atom_setsym's test of the pointer.
    a->a_w.w_sym = string_object_getsym(o);
    a->a_type = ATOM_SYMBOL;
    // Most often a string of a parsed document, read while a patcher is
    // made from it: its blocks go back to the document's runs.
    sysmem_cold_scope cold;
    object_free(o);
}

extern "C" {

void string_initclass(void)
{
    if (s_string_class)
        return;
    t_class *c = class_new("string", fn_cast<method>(string_new), fn_cast<method>(string_free), sizeof(t_string),
                           nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    // Instances arrive with undefined contents, so a field added to t_string must also be set in
    // make_string.
    c->c_flags |= CLASS_FLAG_NOCLEAR;
    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"getptr", fn_cast<method>(string_getptr)},
        {"reserve", fn_cast<method>(string_reserve)},
        {"append", fn_cast<method>(string_append)},
        {"clear", fn_cast<method>(string_clear)},
        {"replace", fn_cast<method>(string_replace)},
        {"substitute", fn_cast<method>(string_substitute)},
        {"chop", fn_cast<method>(string_chop)},
        {"getvalueof", fn_cast<method>(string_getvalueof)},
        {"setvalueof", fn_cast<method>(string_setvalueof)},
        {"getvaluetext", fn_cast<method>(string_getvaluetext)},
        {"setvaluetext", fn_cast<method>(string_setvaluetext)},
        {"object_clone", fn_cast<method>(string_clone)},
        {"setptr", fn_cast<method>(string_setptr)},
        {"serializeblob", fn_cast<method>(string_serializeblob)},
        {"deserializeblob", fn_cast<method>(string_deserializeblob)},
    };
    for (const entry &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    // Set last, so a failed class_new leaves it null and a later call can try again.
    s_string_class = c;
}

t_string *string_new(const char *text)
{
    return make_string(text, text ? std::strlen(text) : 0, false);
}

t_string *string_new_lock(const char *text)
{
    return make_string(text, text ? std::strlen(text) : 0, true);
}

// A length of 0 or less means up to the terminator, unlike the _len functions, where 0 takes
// nothing: "abc" with 2 gives "ab", and with 0 gives "abc".
t_string *string_new_fromcstring(const char *text, long length)
{
    return make_string(text, text ? span(text, length > 0 ? length : -1) : 0, false);
}

const char *string_getptr(t_string *x)
{
    if (!x)
        return nullptr;
    // The lock covers only the reading of the pointer. The block still belongs to the string, so
    // the result is good until the next change to its text. It is null when there is no text.
    read_guard lock(x);
    return x->s_text;
}

char *string_copycstr(t_string *x)
{
    if (!x)
        return nullptr;
    read_guard lock(x);
    // Copied while the lock is held, so the result does not depend on later changes to the string.
    return newstr(text_or_empty(x));
}

t_zov_err string_reserve(t_string *x, t_atom_long size)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return string_reserve_nolock(x, size);
}

// The size counts the terminator: ask for 101 to hold 100 characters. The block gets exactly this
// size, without the slack that appending adds.
t_zov_err string_reserve_nolock(t_string *x, t_atom_long size)
{
    if (!x)
        return ERR_FAILED;
    // Requests the block already meets do nothing, and this covers zero and negative sizes too.
    if (size <= x->s_size)
        return ERR_NONE;
    auto *p = static_cast<char *>(x->s_text ? sysmem_resizeptr(x->s_text, size) : sysmem_newptr(size));
    if (!p)
        return ERR_NO_MEMORY;
    if (!x->s_text) {
        p[0] = '\0';
        x->s_len = 0;
    }
    x->s_text = p;
    x->s_size = size;
    return ERR_NONE;
}

t_zov_err string_append(t_string *x, const char *text)
{
    return string_append_len(x, text, -1);
}

t_zov_err string_append_nolock(t_string *x, const char *text)
{
    return string_append_len_nolock(x, text, -1);
}

t_zov_err string_append_len(t_string *x, const char *text, long n)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return string_append_len_nolock(x, text, n);
}

// Null text adds nothing and is a success. The caller must hold the write lock when the string has
// one.
t_zov_err string_append_len_nolock(t_string *x, const char *text, long n)
{
    if (!x)
        return ERR_FAILED;
    if (!text)
        return ERR_NONE;
    return append_bytes(x, text, span(text, n));
}

void string_clear(t_string *x)
{
    if (!x)
        return;
    write_guard lock(x);
    string_clear_nolock(x);
}

// Keeps the block and its size, so text added later can go in without allocating.
void string_clear_nolock(t_string *x)
{
    if (!x)
        return;
    if (x->s_text)
        x->s_text[0] = '\0';
    x->s_len = 0;
}

t_zov_err string_replace(t_string *x, const char *text)
{
    return string_replace_len(x, text, -1);
}

// For callers that already hold the write lock; null text empties the string.
t_zov_err string_replace_nolock(t_string *x, const char *text)
{
    if (!x)
        return ERR_FAILED;
    return replace_bytes(x, text, text ? std::strlen(text) : 0);
}

t_zov_err string_replace_len(t_string *x, const char *text, long n)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return replace_bytes(x, text, text ? span(text, n) : 0);
}

t_zov_err string_substitute(t_string *x, const char *oldtext, const char *newtext, long ignorecase)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    if (!x->s_text)
        return ERR_NONE;
    // The result is a block of its own, so the old text can be overwritten from it; it is freed
    // once copied.
    char *result = stringutils_substitute(x->s_text, oldtext, newtext, ignorecase);
    if (!result)
        return ERR_NO_MEMORY;
    t_zov_err r = replace_bytes(x, result, std::strlen(result));
    sysmem_freeptr(result);
    return r;
}

void string_chop(t_string *x, long n)
{
    if (!x)
        return;
    write_guard lock(x);
    if (!x->s_text || n <= 0)
        return;
    // Removes n characters from the end: "hello" with 2 becomes "hel", and with 5 or more becomes
    // empty. The block keeps its size.
    x->s_len = n >= x->s_len ? 0 : x->s_len - n;
    x->s_text[x->s_len] = '\0';
}

// Makes block the string's text without copying, so the string owns it from now on and the caller
// must not free it. A null block leaves the string without text.
void string_setptr(t_string *x, char *block)
{
    if (!x)
        return;
    write_guard lock(x);
    // Handing back the string's own block must not free it; only the length and size are then
    // worked out again.
    if (block != x->s_text)
        sysmem_freeptr(x->s_text);
    x->s_text = block;
    x->s_size = x->s_len = 0;
    if (!block)
        return;
    t_atom_long size = sysmem_ptrsize(block);
    // When the block's size cannot be learned, its text must end in a zero, and the block is taken
    // to end right there.
    if (size <= 0) {
        x->s_len = static_cast<t_atom_long>(std::strlen(block));
        x->s_size = x->s_len + 1;
        return;
    }
    // A block without a terminator keeps what fits before its last byte.
    x->s_len = static_cast<t_atom_long>(strnlen(block, static_cast<size_t>(size)));
    // A block of 4 bytes holding "abcd" without a zero gives length 4, equal to the size: the last
    // character is given up and the text becomes "abc".
    if (x->s_len == size)
        block[--x->s_len] = '\0';
    x->s_size = size;
}

t_zov_err string_getvalueof(t_string *x, long *ac, t_atom **av)
{
    if (!x)
        return ERR_FAILED;
    read_guard lock(x);
    atom_setparse_flags(ac, av, text_or_empty(x), 0);
    return ERR_NONE;
}

t_zov_err string_setvalueof(t_string *x, long ac, t_atom *av)
{
    if (!x)
        return ERR_FAILED;
    // No atoms means empty text. Passing "" and not null gives a string without a block one, so
    // its pointer is not null afterwards.
    if (ac <= 0) {
        write_guard lock(x);
        return replace_bytes(x, "", 0);
    }
    // The text is made before the lock is taken: an atom may hold this string.
    long size = 0;
    char *text = nullptr;
    t_zov_err r = atom_gettext(ac, av, &size, &text, 0);
    if (r != ERR_NONE)
        return r;
    if (!text)
        return ERR_NO_MEMORY;
    write_guard lock(x);
    t_zov_err w = replace_bytes(x, text, std::strlen(text));
    sysmem_freeptr(text);
    return w;
}

// Works in two ways: with a nonzero *textsize and a non-null *text it fills the caller's buffer,
// otherwise it allocates one that the caller then owns.
t_zov_err string_getvaluetext(t_string *x, long *textsize, char **text)
{
    if (!x || !textsize || !text)
        return ERR_FAILED;
    read_guard lock(x);
    const char *src = text_or_empty(x);
    size_t len = static_cast<size_t>(x->s_len);
    if (*textsize && *text) {
        if (*textsize < 0)
            return ERR_FAILED;
        // One byte is kept for the terminator and longer text is cut: a buffer of 4 given "hello"
        // receives "hel".
        size_t n = len < static_cast<size_t>(*textsize) - 1 ? len : static_cast<size_t>(*textsize) - 1;
        std::memcpy(*text, src, n);
        (*text)[n] = '\0';
        return ERR_NONE;
    }
    // The reported size includes the terminator, so "hello" gives 6.
    auto *p = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(len + 1)));
    if (!p) {
        *text = nullptr;
        *textsize = 0;
        return ERR_NO_MEMORY;
    }
    std::memcpy(p, src, len);
    p[len] = '\0';
    *text = p;
    *textsize = static_cast<long>(len + 1);
    return ERR_NONE;
}

t_zov_err string_setvaluetext(t_string *x, const char *text)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    return replace_bytes(x, text, text ? std::strlen(text) : 0);
}

t_string *string_clone(t_string *x)
{
    if (!x)
        return nullptr;
    read_guard lock(x);
    // A string with a lock gives a clone with a new lock of its own; the two do not share one.
    return make_string(x->s_text, static_cast<size_t>(x->s_len), (x->s_flags & STRING_FLAG_LOCKED) != 0);
}

t_zov_err string_clone_to_existing(t_string *src, t_string *dst)
{
    // Source and target must differ: taking the write lock while holding the read lock of the same
    // string would wait for itself.
    if (!src || !dst || src == dst)
        return ERR_FAILED;
    read_guard source(src);
    // A source without text is a failure and leaves the target as it was.
    if (!src->s_text)
        return ERR_FAILED;
    write_guard destination(dst);
    return replace_bytes(dst, src->s_text, static_cast<size_t>(src->s_len));
}

t_zov_err string_serializeblob(t_string *x, t_handle *h)
{
    if (!x || !h)
        return ERR_FAILED;
    read_guard lock(x);
    size_t len = static_cast<size_t>(x->s_len);
    // The blob is the text with its terminator, len + 1 bytes. The caller owns the handle, and *h
    // is written only on success.
    t_handle blob = sysmem_newhandle(static_cast<t_ptr_size>(len + 1));
    if (!blob || !*blob)
        return ERR_FAILED;
    std::memcpy(*blob, text_or_empty(x), len);
    (*blob)[len] = '\0';
    *h = blob;
    return ERR_NONE;
}

t_zov_err string_deserializeblob(t_string *x, long size, const char *text)
{
    if (!x)
        return ERR_FAILED;
    write_guard lock(x);
    // A size of 0 or less drops the text and its block, yet still returns an error.
    if (size <= 0) {
        sysmem_freeptr(x->s_text);
        x->s_text = nullptr;
        x->s_size = x->s_len = 0;
        return ERR_FAILED;
    }
    // The old text stays when the new block cannot be had.
    auto *p = static_cast<char *>(sysmem_newptr(size));
    if (!p)
        return ERR_FAILED;
    // The size is that of the new block, so at most size - 1 characters are taken: a size of 4
    // with "hello" keeps "hel". Null text gives an empty string.
    size_t n = text ? strnlen(text, static_cast<size_t>(size) - 1) : 0;
    if (n)
        std::memcpy(p, text, n);
    p[n] = '\0';
    sysmem_freeptr(x->s_text);
    x->s_text = p;
    x->s_size = size;
    x->s_len = static_cast<t_atom_long>(n);
    return ERR_NONE;
}

// Returns the lock to be released, or null when there is none; the guards store this value.
t_systhread_rwlock string_rdlock(t_string *x)
{
    return x ? rwlock_rdlock_optional(x->s_lock) : nullptr;
}

void string_rdunlock(t_string *x)
{
    if (x && x->s_lock)
        systhread_rwlock_rdunlock(x->s_lock);
}

t_systhread_rwlock string_wrlock(t_string *x)
{
    return x ? rwlock_wrlock_optional(x->s_lock) : nullptr;
}

void string_wrunlock(t_string *x)
{
    if (x && x->s_lock)
        systhread_rwlock_wrunlock(x->s_lock);
}

// Atoms that do not hold a string are left as they are.
void string_toatom(t_atom *a)
{
    if (atomisstring(a))
        string_object_toatom(a);
}

// Runs from object_free, also for a string that make_string could not finish, so text and lock may
// each be null here.
void string_free(t_string *x)
{
    if (!x)
        return;
    block_free(x->s_text);
    x->s_text = nullptr;
    x->s_size = x->s_len = 0;
    if (x->s_lock) {
        systhread_rwlock_free(x->s_lock);
        x->s_lock = nullptr;
    }
}

}
