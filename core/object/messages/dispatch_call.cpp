// Direct calls with pointer-size arguments, typed calls with a result atom,
// object values, and the convenience calls that build an atom list first.
#include "core/object/messages/dispatch.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/classes/object_attr.h"
#include "core/object/instances/object.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/object/messages/dispatch_cache.h"
#include "core/symbols/atoms/atom_stack.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

// The array forms build short lists in their frame and lists up to
// kStackAtoms on the thread's pooled atom stack; longer ones get a block of
// exactly their length.
constexpr long kFrameAtoms = 16;
constexpr long kStackAtoms = 2048;
// with_array does not compare a list with the pool's size again, so this bound is what keeps its
// writes inside a pooled stack.
static_assert(kStackAtoms <= kAtomStackSize);

using call8_fn = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
using accessor_fn = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *, void *);
using varargs_result_fn = void *(*)(void *, t_symbol *, long, t_atom *, t_atom *);
using typed_result_fn = t_zov_err (*)(void *, t_symbol *, long, t_atom *, t_atom *);
using decorator_fn = void *(*)(void *, t_symbol *);

const char *sym_name(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

void *as_ptr(t_ptr_int v)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(v));
}

t_zov_err as_err(void *p)
{
    return static_cast<t_zov_err>(reinterpret_cast<intptr_t>(p));
}

// Without a selector, the first atom names the message when it is a symbol;
// otherwise the atoms are a list.
void take_selector(t_symbol *&s, long &ac, t_atom *&av)
{
    // From here on ac is 0 or more, and a null av means that ac is 0, so the first atom can be
    // read below.
    if (ac < 0 || !av)
        ac = 0;
    if (s)
        return;
    // With s null, the atoms (foo, 1, 2) become selector foo with (1, 2), while (1, 2) stays whole
    // under _sym_list.
    if (ac > 0 && av[0].a_type == ATOM_SYMBOL && av[0].a_w.w_sym) {
        s = av[0].a_w.w_sym;
        --ac;
        ++av;
    } else {
        s = _sym_list;
    }
}

// Selectors that the objects of a class were found to answer by none of a
// method, a class attribute's accessor or a decorator: every post asks its
// object for "postname", which most classes lack. While no method and no
// class attribute changed since, the next such call looks the method up and
// asks the object's own attributes, but neither the class's attributes nor
// a decorator. One table for every thread (thread-local storage would not
// fit the kernel loaded by a host); a slot's version is odd while written,
// and a reader that reads the same even version before and after the
// fields read no torn slot.
struct class_miss_stamp {
    uint64_t dispatch;
    t_atom_long attrs;
};

// The alignment gives each slot 64 bytes of its own, so that slots do not share a 64-byte cache
// line. A slot never written matches no call: its class is null and its dispatch is 0, while the
// generation starts at 0x10000.
struct alignas(64) class_miss {
    std::atomic<uint64_t> version{0};
    std::atomic<const t_class *> c{nullptr};
    std::atomic<const t_symbol *> s{nullptr};
    std::atomic<uint64_t> dispatch{0};
    std::atomic<t_atom_long> attrs{-1};
};

constexpr unsigned kClassMissSlots = 64;
class_miss s_class_misses[kClassMissSlots];

// Six bits above the lowest four choose the slot: c 0x1000 and s 0x2350 give 0x335 after the
// shift, slot 53. Pairs that share a slot overwrite each other, so a reader must compare both
// pointers.
class_miss &class_miss_slot(const t_class *c, const t_symbol *s)
{
    uintptr_t key = (reinterpret_cast<uintptr_t>(c) ^ reinterpret_cast<uintptr_t>(s)) >> 4;
    return s_class_misses[key & (kClassMissSlots - 1)];
}

// Read before the look-ups, so that a change made meanwhile leaves a miss stale.
class_miss_stamp class_miss_now()
{
    return {dispatch_cache::generation(), g_class_attr_generation.load(std::memory_order_acquire)};
}

// True when the slot holds this very pair, kept under the same two generations as seen. False may
// also mean a slot being written or reused, and costs the caller a full look-up.
bool class_missed(const t_class *c, const t_symbol *s, const class_miss_stamp &seen)
{
    class_miss &e = class_miss_slot(c, s);
    const uint64_t version = e.version.load(std::memory_order_acquire);
    if (version & 1)
        return false;
    const bool same = e.c.load(std::memory_order_relaxed) == c && e.s.load(std::memory_order_relaxed) == s &&
                      e.dispatch.load(std::memory_order_relaxed) == seen.dispatch &&
                      e.attrs.load(std::memory_order_relaxed) == seen.attrs;
    std::atomic_thread_fence(std::memory_order_acquire);
    // Version 4 before and 6 after means that a writer was here between the reads, so the fields
    // may mix two misses.
    return same && e.version.load(std::memory_order_relaxed) == version;
}

// Overwrites whatever the slot held, even a miss that is still current; losing one costs only
// another full look-up. seen must come from class_miss_now called before those look-ups began.
void class_miss_keep(const t_class *c, const t_symbol *s, const class_miss_stamp &seen)
{
    class_miss &e = class_miss_slot(c, s);
    uint64_t version = e.version.load(std::memory_order_relaxed);
    // A slot being written by another thread keeps that thread's miss.
    if ((version & 1) || !e.version.compare_exchange_strong(version, version + 1, std::memory_order_acquire))
        return;
    // A reader that sees one of the new fields must also see the odd version; without this fence
    // the stores could show first and the reader could accept a torn slot.
    std::atomic_thread_fence(std::memory_order_release);
    e.c.store(c, std::memory_order_relaxed);
    e.s.store(s, std::memory_order_relaxed);
    e.dispatch.store(seen.dispatch, std::memory_order_relaxed);
    e.attrs.store(seen.attrs, std::memory_order_relaxed);
    // A slot at version 4 was 5 while written and is 6 from here.
    e.version.store(version + 2, std::memory_order_release);
}

// Calls m in the shape its first declared type asks for. The callers clear rv first, because the
// path with converted arguments does not receive it and leaves it at ATOM_NONE.
t_zov_err typed_call(void *x, messlist *m, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    const unsigned type = dispatch_first_type(m);
    if (dispatch_is_varargs_like(type)) {
        fn_cast<varargs_result_fn>(m->m_fun)(x, s, ac, av, rv);
        return ERR_NONE;
    }
    if (type == ATOM_PRIVATE)
        return ERR_FAILED;
    // This shape reports its own error and writes its result to rv, so without an rv it is refused
    // and not called.
    if (type == ATOM_VARARGS_RESULT)
        return rv ? fn_cast<typed_result_fn>(m->m_fun)(x, s, ac, av, rv) : t_zov_err{ERR_FAILED};
    dispatch_typedmess_fun(x, m, s, ac, av);
    return ERR_NONE;
}

bool callable_object(void *x, t_symbol *s)
{
    if (!x || !static_cast<t_object *>(x)->o_messlist) {
        object_warn(nullptr, "method %s called on invalid object", sym_name(s));
        return false;
    }
    return true;
}

void clear_result(t_atom *rv)
{
    if (rv) {
        rv->a_type = ATOM_NONE;
        rv->a_w.w_long = 0;
    }
}

// An atom list built from count values; a null array or a count of 0 or
// less is an empty list.
template <typename T, typename Fill, typename Call>
t_zov_err with_array(long ac, const T *values, Fill fill, Call call)
{
    t_atom frame[kFrameAtoms];
    if (!values || ac <= 0)
        return call(0L, frame);
    auto run = [&](t_atom *atoms) {
        for (long i = 0; i < ac; ++i)
            fill(atoms + i, values[i]);
        return call(ac, atoms);
    };
    // 16 values fit the frame, 17 go to the pool and 2049 get a block of their own.
    if (ac <= kFrameAtoms)
        return run(frame);
    if (ac <= kStackAtoms) {
        // pooled must outlive the call, so run is made inside its scope; when get answers null,
        // control falls through to the allocated block.
        pooled_atom_stack pooled;
        if (pooled.get())
            return run(pooled.get());
    }
    auto *atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(ac) * sizeof(t_atom)));
    if (!atoms)
        return ERR_NO_MEMORY;
    t_zov_err r = run(atoms);
    sysmem_freeptr(atoms);
    return r;
}

// The atom lists of another object's value: an attribute's, or its
// "getvalueof" answer. Freed by the destructor.
struct value_list {
    long ac = 0;
    t_atom *av = nullptr;
    value_list() = default;
    value_list(const value_list &) = delete;
    value_list &operator=(const value_list &) = delete;
    ~value_list()
    {
        if (av)
            sysmem_freeptr(av);
    }
};

void read_attrval(value_list &v, t_symbol *attrname, void *obj)
{
    // On an error the count is forced to 0, yet av stays in v, so that the destructor frees a list
    // set before the failure.
    if (object_attr_getvalueof_imp(obj, attrname, &v.ac, &v.av, 0) != ERR_NONE || !v.av)
        v.ac = 0;
}

void read_objval(value_list &v, void *obj)
{
    // The addresses of ac and av travel as the first two arguments. Both start empty, so an object
    // that falls to the default answer gets a new one-atom list here.
    object_method_imp(obj, _sym_getvalueof, &v.ac, &v.av, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!v.av)
        v.ac = 0;
}

// Unlike typed_call it looks at no declared types: m must be non-null and have exactly this
// five-argument shape, s is passed on even when null, and rv is not cleared.
t_zov_err call_direct(method m, void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    return fn_cast<typed_result_fn>(m)(x, s, ac, av, rv);
}

// These setters share the form (atom, value), so that with_array and the macros below can take one
// as a parameter.
void set_char(t_atom *a, unsigned char v)
{
    atom_setlong(a, v);
}
void set_long(t_atom *a, t_atom_long v)
{
    atom_setlong(a, v);
}
void set_float(t_atom *a, float v)
{
    atom_setfloat(a, v);
}
void set_double(t_atom *a, double v)
{
    atom_setfloat(a, v);
}
void set_sym(t_atom *a, t_symbol *v)
{
    atom_setsym(a, v);
}
void set_obj(t_atom *a, void *v)
{
    atom_setobj(a, v);
}

}

// Answers from the miss table and never fills it: object_method_imp records the misses, so until a
// call has gone through there the answer is false.
bool dispatch_call_unanswered(void *x, t_symbol *s)
{
    if (!s || s == _sym_free || !dispatch_is_obex_object(x))
        return false;
    t_class *c = object_class_of(x);
    if (c->c_flags & CLASS_FLAG_INSTANCE_METHODS)
        return false;
    // The class's remembered miss covers its methods, its attributes and a
    // decorator; only the object's own attributes are left to ask.
    if (!class_missed(c, s, class_miss_now()))
        return false;
    return !object_attr_instance_method(x, c, s, nullptr, nullptr);
}

extern "C" {

/* Direct calls. */

void *(object_method)(void *x, t_symbol *s, ...)
{
    // Eight arguments are read whatever the caller passed.
    va_list ap;
    va_start(ap, s);
    // Read in a loop because va_arg calls written as the arguments of one call would run in an
    // unspecified order.
    void *p[8];
    for (void *&v : p)
        v = va_arg(ap, void *);
    va_end(ap);
    return object_method_imp(x, s, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

// Tries the sources of x in order: for an obex object its method, an attribute's accessor, its
// decorator and the default value; for others free, the method entry and the object held in a box.
// A decorator or box only replaces x and goes round again with the same arguments. Null comes back
// both from a failed search and from a method that answers null.
void *object_method_imp(void *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                        void *p7, void *p8)
{
    if (!s) {
        object_warn(object_valid(x) ? x : nullptr, "trying to call NULL method");
        return nullptr;
    }
    while (object_valid(x) && static_cast<t_object *>(x)->o_messlist) {
        if (dispatch_is_obex_object(x)) {
            const class_miss_stamp seen = class_miss_now();
            messlist *m = object_mess(x, s);
            // All eight pointers are passed whatever the method declares, so its parameters must
            // be pointers or pointer-size integers; a floating one would not be received.
            if (m && m->m_fun)
                return fn_cast<call8_fn>(m->m_fun)(x, p1, p2, p3, p4, p5, p6, p7, p8);
            t_class *c = object_class_of(x);
            // Methods of an instance's own are not the class's to answer.
            const bool by_class = s != _sym_free && !(c->c_flags & CLASS_FLAG_INSTANCE_METHODS);
            // A hit skips the class attributes and the decorator search below; the object's own
            // attributes are still asked, since the table knows only classes.
            const bool missed = by_class && class_missed(c, s, seen);
            t_object *attr = nullptr;
            long get = 0;
            method accessor = missed ? object_attr_instance_method(x, c, s, &attr, &get)
                                     : object_attr_method(x, s, &attr, &get);
            if (accessor) {
                // The accessor takes the attribute as its second argument, which moves p1 to p8
                // one place along.
                void *r = fn_cast<accessor_fn>(accessor)(x, attr, p1, p2, p3, p4, p5, p6, p7, p8);
                // get is zero for a setter: listeners hear of the change only after it was made,
                // and a getter sends no notice.
                if (!get)
                    object_notify(x, _sym_attr_modified, attr);
                return r;
            }
            messlist *dm = missed ? nullptr : object_mess(x, _sym_decorator);
            // Recorded only when method, attribute and decorator all came up empty; a decorator's
            // target may still answer, so its presence prevents a miss. The first "postname" call
            // on a class ends here, the next finds missed set.
            if (by_class && !missed && !(dm && dm->m_fun))
                class_miss_keep(c, s, seen);
            if (dm && dm->m_fun) {
                void *target = fn_cast<decorator_fn>(dm->m_fun)(x, s);
                // A decorator that answers with itself would never end.
                if (!target || target == x)
                    return nullptr;
                x = target;
                continue;
            }
            if (s == _sym_getvalueof && p1 && p2)
                return as_ptr(object_getvalueof_default(x, static_cast<long *>(p1), static_cast<t_atom **>(p2)));
            return nullptr;
        }

        // Handled ahead of the entry search, so freeobject runs even if the object has an entry
        // for free.
        if (s == _sym_free) {
            freeobject(static_cast<t_object *>(x));
            return nullptr;
        }
        messlist *m = dispatch_find_entry(x, s);
        if (m && m->m_fun)
            return fn_cast<call8_fn>(m->m_fun)(x, p1, p2, p3, p4, p5, p6, p7, p8);
        // A generic object box passes the call on to the object it holds.
        if (!zovcore_isnewex(static_cast<t_object *>(x)))
            return nullptr;
        t_object *inner = zovcore_jbox_get_object(static_cast<t_object *>(x));
        if (!inner || inner == x)
            return nullptr;
        x = inner;
    }
    // Reached only when x, or a replacement for it, failed the loop's test; such a pointer cannot
    // be the reporter.
    object_warn(nullptr, "method %s called on invalid object", sym_name(s));
    return nullptr;
}

/* Typed calls with a result atom. */

t_zov_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    // Done before the check so that the warning names the selector that was really meant.
    take_selector(s, ac, av);
    if (!callable_object(x, s))
        return ERR_FAILED;
    messlist *m = typedmess_lookup(x, s, 0);
    // rv is cleared before the arguments are read, so it must not point into av. A missing method
    // leaves it at ATOM_NONE; an invalid object leaves it untouched.
    clear_result(rv);
    if (!m)
        return ERR_FAILED;
    return typed_call(x, m, s, ac, av, rv);
}

// For a caller that already has the entry: m is not compared with x or s, and s only goes along to
// the method.
t_zov_err object_method_typedfun(void *x, messlist *m, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    take_selector(s, ac, av);
    if (!callable_object(x, s))
        return ERR_FAILED;
    clear_result(rv);
    if (!m || !m->m_fun)
        return ERR_FAILED;
    return typed_call(x, m, s, ac, av, rv);
}

/* Values. */

t_zov_err object_getvalueof(void *x, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_BAD_POINTER;
    return as_err(object_method_imp(x, _sym_getvalueof, ac, av, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

t_zov_err object_setvalueof(void *x, long ac, t_atom *av)
{
    if (!x || (ac > 0 && !av))
        return ERR_BAD_POINTER;
    t_zov_err r = as_err(object_method_imp(x, _sym_setvalueof, as_ptr(ac), av, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr));
    // Sent after the call and whatever it returned, so that listeners read the object after the
    // change.
    object_notify(x, _sym_setvalueof, nullptr);
    return r;
}

t_zov_err object_getvalueof_ext(void *x, long *ac, t_atom **av, void *extra)
{
    if (!x || !ac || !av)
        return ERR_BAD_POINTER;
    t_symbol *ext = gensym("getvalueof_ext");
    // Asked first, because the null that object_method_imp returns for a missing method looks like
    // a method's own null answer. Without the extended method, extra is dropped.
    if (object_valid(x) && zgetfn(x, ext))
        return as_err(object_method_imp(x, ext, ac, av, extra, nullptr, nullptr, nullptr, nullptr, nullptr));
    return as_err(object_method_imp(x, _sym_getvalueof, ac, av, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

t_zov_err object_setvalueof_ext(void *x, long ac, t_atom *av, void *extra)
{
    if (!x || (ac > 0 && !av))
        return ERR_BAD_POINTER;
    t_symbol *ext = gensym("setvalueof_ext");
    t_zov_err r;
    if (object_valid(x) && zgetfn(x, ext))
        r = as_err(object_method_imp(x, ext, as_ptr(ac), av, extra, nullptr, nullptr, nullptr, nullptr, nullptr));
    else
        r = as_err(object_method_imp(x, _sym_setvalueof, as_ptr(ac), av, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr));
    object_notify(x, _sym_setvalueof, nullptr);
    return r;
}

t_zov_err object_getvalueof_default(void *x, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_BAD_POINTER;
    // An array is reused only when its count is nonzero and its pointer non-null, and must then
    // have room for one atom. Otherwise the caller receives a new block and has to free it.
    if (*ac == 0 || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
        if (!*av) {
            *ac = 0;
            return ERR_NO_MEMORY;
        }
    }
    // A class foo gives the symbol "object (foo)"; snprintf cuts names above 246 characters to fit
    // the 255 that text can hold.
    char text[256];
    std::snprintf(text, sizeof text, "object (%s)", sym_name(object_classname(x)));
    *ac = 1;
    atom_setsym(*av, gensym(text));
    return ERR_NONE;
}

void object_method_obsolete(void)
{
}

/* Convenience calls through typed dispatch. */

t_zov_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, void *obj, t_atom *rv)
{
    // v is destroyed after the call has returned, so the atoms stay valid for the method. When the
    // value cannot be read, the call still goes out with an empty list.
    value_list v;
    read_attrval(v, attrname, obj);
    return object_method_typed(x, s, v.ac, v.av, rv);
}

t_zov_err object_method_objval(void *x, t_symbol *s, void *obj, t_atom *rv)
{
    value_list v;
    read_objval(v, obj);
    return object_method_typed(x, s, v.ac, v.av, rv);
}

t_zov_err object_method_char(void *x, t_symbol *s, unsigned char v, t_atom *rv)
{
    t_atom a;
    set_char(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

t_zov_err object_method_long(void *x, t_symbol *s, t_atom_long v, t_atom *rv)
{
    t_atom a;
    set_long(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

t_zov_err object_method_float(void *x, t_symbol *s, float v, t_atom *rv)
{
    t_atom a;
    set_float(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

t_zov_err object_method_double(void *x, t_symbol *s, double v, t_atom *rv)
{
    t_atom a;
    set_double(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

// With s null, a non-null v becomes the selector itself and the message has no arguments.
t_zov_err object_method_sym(void *x, t_symbol *s, t_symbol *v, t_atom *rv)
{
    t_atom a;
    set_sym(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

t_zov_err object_method_obj(void *x, t_symbol *s, void *v, t_atom *rv)
{
    t_atom a;
    set_obj(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

// The lambda uses n and not ac, because with_array turns a null array or a negative count into 0;
// the message is sent even then.
#define ZOV_OBJECT_METHOD_ARRAY(NAME, T, FILL)                                                                         \
    t_zov_err object_method_##NAME##_array(void *x, t_symbol *s, long ac, T const *av, t_atom *rv)                   \
    {                                                                                                                  \
        return with_array(ac, av, FILL, [&](long n, t_atom *list) { return object_method_typed(x, s, n, list, rv); }); \
    }

ZOV_OBJECT_METHOD_ARRAY(char, unsigned char, set_char)
ZOV_OBJECT_METHOD_ARRAY(long, t_atom_long, set_long)
ZOV_OBJECT_METHOD_ARRAY(float, float, set_float)
ZOV_OBJECT_METHOD_ARRAY(double, double, set_double)
ZOV_OBJECT_METHOD_ARRAY(sym, t_symbol *, set_sym)
ZOV_OBJECT_METHOD_ARRAY(obj, void *, set_obj)

/* Convenience calls straight to a function. */

t_zov_err call_method_typed(method m, void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    if (!m)
        return ERR_BAD_POINTER;
    return call_direct(m, x, s, ac, av, rv);
}

t_zov_err call_method_attrval(method m, void *x, t_symbol *s, t_symbol *attrname, void *obj, t_atom *rv)
{
    if (!m)
        return ERR_BAD_POINTER;
    value_list v;
    read_attrval(v, attrname, obj);
    return call_direct(m, x, s, v.ac, v.av, rv);
}

t_zov_err call_method_objval(method m, void *x, t_symbol *s, void *obj, t_atom *rv)
{
    if (!m)
        return ERR_BAD_POINTER;
    value_list v;
    read_objval(v, obj);
    return call_direct(m, x, s, v.ac, v.av, rv);
}

// Each use defines one function, for example call_method_long for long. These do not look at x and
// do not turn a leading symbol into a selector, as object_method_typed does.
#define ZOV_CALL_METHOD_ONE(NAME, T, FILL)                                                                             \
    t_zov_err call_method_##NAME(method m, void *x, t_symbol *s, T v, t_atom *rv)                                    \
    {                                                                                                                  \
        if (!m)                                                                                                        \
            return ERR_BAD_POINTER;                                                                                    \
        t_atom a;                                                                                                      \
        FILL(&a, v);                                                                                                   \
        return call_direct(m, x, s, 1, &a, rv);                                                                        \
    }

ZOV_CALL_METHOD_ONE(char, unsigned char, set_char)
ZOV_CALL_METHOD_ONE(long, t_atom_long, set_long)
ZOV_CALL_METHOD_ONE(float, float, set_float)
ZOV_CALL_METHOD_ONE(double, double, set_double)
ZOV_CALL_METHOD_ONE(sym, t_symbol *, set_sym)
ZOV_CALL_METHOD_ONE(obj, void *, set_obj)

#define ZOV_CALL_METHOD_ARRAY(NAME, T, FILL)                                                                           \
    t_zov_err call_method_##NAME##_array(method m, void *x, t_symbol *s, long ac, T const *av, t_atom *rv)           \
    {                                                                                                                  \
        if (!m)                                                                                                        \
            return ERR_BAD_POINTER;                                                                                    \
        return with_array(ac, av, FILL, [&](long n, t_atom *list) { return call_direct(m, x, s, n, list, rv); });     \
    }

ZOV_CALL_METHOD_ARRAY(char, unsigned char, set_char)
ZOV_CALL_METHOD_ARRAY(long, t_atom_long, set_long)
ZOV_CALL_METHOD_ARRAY(float, float, set_float)
ZOV_CALL_METHOD_ARRAY(double, double, set_double)
ZOV_CALL_METHOD_ARRAY(sym, t_symbol *, set_sym)
ZOV_CALL_METHOD_ARRAY(obj, void *, set_obj)

}
