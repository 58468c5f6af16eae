// The shared set-up and helpers of the string processing objects, the
// character search, and the family's registration.
#include "objects/data/string/string_family.h"
#include "objects/data/string_box.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/obex.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace dataobj::strings {

namespace {

// Assist texts of one class, listed by inlet and outlet index.
struct texts {
    std::vector<std::string> inlets;
    std::vector<std::string> outlets;
};

// Guards the map and the lists in it. Both family_assist and begin_class hold it while they use
// them.
std::mutex s_texts_lock;

// The map is built on first use, so it exists whenever the first class is set up. Callers must
// hold s_texts_lock.
std::unordered_map<t_class *, texts> &all_texts()
{
    static std::unordered_map<t_class *, texts> m;
    return m;
}

// Looks up the text by the object's class. An unknown class or an index outside the list leaves
// the caller's buffer untouched.
void family_assist(t_object *x, void *, long io, long index, char *s)
{
    if (!s)
        return;
    std::lock_guard<std::mutex> hold(s_texts_lock);
    auto it = all_texts().find(object_class(x));
    if (it == all_texts().end() || index < 0)
        return;
    const auto &list = io == 1 ? it->second.inlets : it->second.outlets;
    if (index < static_cast<long>(list.size()))
        std::snprintf(s, 512, "%s", list[static_cast<size_t>(index)].c_str());
}

// The class stores the number in the pointer value itself, so the pointer is converted to an
// integer and never followed.
long class_long(t_object *x, const char *key)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(class_extra_lookup(object_class(x), gensym(key))));
}

}

t_class *begin_class(const char *name, method newfn, method freefn, size_t size, long incount, long outcount,
                     method bang, std::initializer_list<const char *> inlets,
                     std::initializer_list<const char *> outlets, long flags)
{
    t_class *c = class_new(name, newfn, freefn, static_cast<long>(size), nullptr, ATOM_VARARGS, 0);
    stringobj_setupclass(c, incount, outcount, flags);
    if (bang)
        class_addmethod(c, bang, "bang", 0);
    // Without texts no assist method is added, which leaves room for the caller to supply one
    // through set_assist.
    if (inlets.size() == 0 && outlets.size() == 0)
        return c;
    class_addmethod(c, as_method(family_assist), "assist", ATOM_PRIVATE, 0);
    std::lock_guard<std::mutex> hold(s_texts_lock);
    texts &t = all_texts()[c];
    t.inlets.assign(inlets.begin(), inlets.end());
    t.outlets.assign(outlets.begin(), outlets.end());
    return c;
}

// Registers the class first, then gives it its other names. Callers add their methods and
// attributes before this.
void finish(t_class *c, std::initializer_list<const char *> aliases)
{
    class_register(_sym_box, c);
    for (const char *a : aliases)
        class_alias(c, gensym(a));
}

void add_helpname(t_class *c, method m)
{
    class_addmethod(c, m, "helpname", ATOM_PRIVATE, 0);
}

void set_assist(t_class *c, method m)
{
    class_addmethod(c, m, "assist", ATOM_PRIVATE, 0);
}

long incount_of(t_object *x)
{
    return class_long(x, "stringobj_incount");
}

long outcount_of(t_object *x)
{
    return class_long(x, "stringobj_outcount");
}

// Uses the counts recorded on the class, so constructors need not repeat the numbers passed to
// begin_class.
void setup_object(t_object *x)
{
    stringobj_setupobject_direct(x, incount_of(x), outcount_of(x));
}

text_lock::text_lock(t_object *x)
    : x_(x), incount_(incount_of(x)), outcount_(outcount_of(x)), wide_(false)
{
    stringobj_lock_direct(x, table_, incount_, outcount_);
}

std::mutex *object_mutex(t_object *x)
{
    t_object *m = nullptr;
    object_obex_lookup(x, gensym("lock"), &m);
    return reinterpret_cast<std::mutex *>(m);
}

text_lock::text_lock(t_object *x, long incount, long outcount)
    : x_(x), incount_(incount), outcount_(outcount), wide_(true)
{
    // Counts of the object's own, any number of them: the same order as the
    // table form (the mutex, read locks, write locks), unlocked by the same
    // counts.
    wide_table_.assign(static_cast<size_t>(incount + outcount), nullptr);
    ins_ = wide_table_.data();
    outs_ = wide_table_.data() + incount;
    if (std::mutex *m = object_mutex(x))
        m->lock();
    // Slots without a string stay null in the table, and release skips them by the same test.
    for (long i = 0; i < incount; ++i)
        if ((ins_[i] = stringobj_inlet_value(x, i)))
            string_rdlock(ins_[i]);
    for (long i = 0; i < outcount; ++i)
        if ((outs_[i] = stringobj_outlet_value(x, i)))
            string_wrlock(outs_[i]);
}

const char *text_lock::text(long n) const
{
    t_string *s = in(n);
    return s && s->s_text ? s->s_text : "";
}

size_t text_lock::length(long n) const
{
    t_string *s = in(n);
    return s && s->s_text ? static_cast<size_t>(s->s_len) : 0;
}

void text_lock::release()
{
    // The flag makes release run once, so a repeated call cannot unlock twice.
    if (!held_)
        return;
    held_ = false;
    if (!wide_) {
        stringobj_unlock(x_, table_);
        return;
    }
    if (std::mutex *m = object_mutex(x_))
        m->unlock();
    for (long i = 0; i < incount_; ++i)
        if (ins_[i])
            string_rdunlock(ins_[i]);
    for (long i = 0; i < outcount_; ++i)
        if (outs_[i])
            string_wrunlock(outs_[i]);
}

// Empties the string and reserves n bytes plus one for the terminator. The caller must hold the
// write lock, fill the buffer and then call commit. On null the string must not be written, and
// its old text is already gone.
char *begin_write(t_string *out, size_t n)
{
    if (!out)
        return nullptr;
    string_clear_nolock(out);
    if (string_reserve_nolock(out, static_cast<t_atom_long>(n + 1)) != ERR_NONE || !out->s_text)
        return nullptr;
    return out->s_text;
}

void commit(t_string *out, size_t n)
{
    // The length n must be smaller than the buffer, because the terminator goes at index n. If it
    // does not fit, nothing is changed.
    if (!out || !out->s_text || static_cast<t_atom_long>(n) >= out->s_size)
        return;
    out->s_text[n] = '\0';
    out->s_len = static_cast<t_atom_long>(n);
}

void set_text(t_string *out, const char *text, size_t n)
{
    if (char *dst = begin_write(out, n)) {
        if (n)
            std::memmove(dst, text, n);
        commit(out, n);
    }
}

// Records the byte offset at which each character starts, stopping at the first place where no
// whole character can be read.
void char_walk::walk(const char *s, size_t len)
{
    starts.clear();
    size_t i = 0;
    while (i < len) {
        const size_t k = char_at(s, len, i);
        if (!k)
            break;
        starts.push_back(i);
        i += k;
    }
    // One extra entry marks the end, so character c spans at(c) to at(c + 1) even for the last
    // one. "aé" gives 0, 1, 3, and empty text gives just 0.
    starts.push_back(i);
}

long char_count(const char *s, size_t len)
{
    long n = 0;
    for (size_t i = 0; i < len;) {
        const size_t k = char_at(s, len, i);
        if (!k)
            break;
        i += k;
        ++n;
    }
    return n;
}

// Returns the number of leading bytes that form whole characters. An incomplete character at the
// end is left out.
size_t whole_bytes(const char *s, size_t len)
{
    size_t i = 0;
    while (i < len && char_at(s, len, i))
        i += char_at(s, len, i);
    return i;
}

// Joins atoms into one text. No atoms, or a conversion that yields nothing, gives an empty string.
std::string atoms_text(long ac, const t_atom *av)
{
    long size = 0;
    char *text = nullptr;
    if (ac > 0 && av)
        atom_gettext(ac, av, &size, &text, 386);
    std::string out = text ? text : "";
    // The buffer from atom_gettext is released only after its content has been copied into out.
    sysmem_freeptr(text);
    return out;
}

}

extern "C" {

// Returns a character index, not a byte offset, or -1 if nothing is found. Looking for "a" in "éa"
// gives 1, although the byte offset is 2. start also counts characters.
long stringobj_indexof_impl(const char *text, const char *sought, long start)
{
    using namespace dataobj::strings;
    if (!text || !sought || start < 0)
        return -1;
    const size_t tlen = std::strlen(text), slen = std::strlen(sought);
    // Only whole characters of the sought text are compared. If it has none, the search fails at
    // once rather than matching everywhere.
    const size_t sbytes = whole_bytes(sought, slen);
    if (sbytes == 0)
        return -1;
    // Same bytes at a character start mean the same characters, each read
    // by its own lead byte.
    long p = 0;
    size_t i = 0;
    const size_t end = whole_bytes(text, tlen);
    // i steps through bytes and p through characters together. Positions before start are still
    // walked, since character offsets can only be found from the beginning.
    for (; i < end; i += char_at(text, tlen, i), ++p)
        if (p >= start && i + sbytes <= end && std::memcmp(text + i, sought, sbytes) == 0)
            return p;
    return -1;
}

// Sets up the whole family at most once, even if several threads call it. The classes are
// registered in the order of the calls below.
void string_internals_init(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        gensym("emptystring");
        using namespace dataobj::strings;
        basic_init();
        search_init_first();
        basic_init_second();
        search_init_second();
        basic_init_third();
        search_init_third();
        regexp_init();
        sprintf_init();
    });
}

}
