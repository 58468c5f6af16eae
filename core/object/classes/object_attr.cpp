// Attributes of objects by name: lookup, the two core operations and their
// extended forms, typed and array accessors, touching, the per-object
// attribute lock and the get and set messages of typed dispatch.
#include "core/object/classes/object_attr.h"

#include "core/containers/hashtab.h"
#include "core/object/classes/attr.h"
#include "core/object/classes/attr_declare.h"
#include "core/object/classes/attr_pending.h"
#include "core/object/classes/class.h"
#include "core/object/classes/class_attrs_waiting.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/local_tls.h"
#include "core/object/instances/object.h"
#include "core/object/instances/table_read.h"
#include "core/object/instances/thread_room.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

namespace {

// The most values the array setters and the touch parser handle; their
// atoms live on the stack.
constexpr long k_stack_atoms = 256;
// Names read by object_attr_dumpout stay below this length.
constexpr size_t k_dumpout_name_max = 256;

struct attr_symbols {
    t_symbol *get_ext = gensym("get_ext");
    t_symbol *set_ext = gensym("set_ext");
    t_symbol *attr_lock = gensym("attr_lock");
    t_symbol *mutex_object = gensym("mutex_object");
};

const attr_symbols &syms()
{
    static const attr_symbols s;
    return s;
}

using getter_fn = t_zov_err (*)(void *owner, t_object *attr, long *ac, t_atom **av);
using setter_fn = t_zov_err (*)(void *owner, t_object *attr, long ac, t_atom *av);
using attr_get_hook = t_object *(*)(void *x, t_symbol *s);
using attr_gettarget_hook = void *(*)(void *x, t_symbol *s);
using attr_getnames_hook = void *(*)(void *x, long *argc, t_symbol ***argv);
using dumpout_fn = void *(*)(void *x, t_symbol *s, long ac, t_atom *av);

void *call0(void *x, t_symbol *s)
{
    return object_method_imp(x, s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void *call1(void *x, t_symbol *s, void *p1)
{
    return object_method_imp(x, s, p1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

long as_long(void *p)
{
    return static_cast<long>(reinterpret_cast<t_ptr_int>(p));
}

/* Class hooks: each slot holds 0 until the first lookup, then the method's
   function, or -1 when the class has none. Any thread may fill a slot; they
   all find the same answer. */

method no_hook()
{
    return reinterpret_cast<method>(static_cast<t_ptr_int>(-1));
}

method class_hook(void *x, method *slot, t_symbol *name)
{
    method m = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (!m) {
        messlist *entry = dispatch_find_entry(x, name);
        m = entry && entry->m_fun && entry->m_fun != fn_cast<method>(method_false) ? entry->m_fun : no_hook();
        __atomic_store_n(slot, m, __ATOMIC_RELEASE);
    }
    return m == no_hook() ? nullptr : m;
}

// Reports a pointer that is no object; answers null of the caller's kind.
template <typename T>
[[gnu::noinline, gnu::cold]] T *bad_object(void *x)
{
    object_error(nullptr, "object_class_internal: bad object %x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(x)));
    return nullptr;
}

t_class *checked_class(void *x)
{
    if (!x)
        return nullptr;
    if (!object_is_valid(x))
        return bad_object<t_class>(x);
    return object_class_of(x);
}

t_object *table_lookup(hashtab *table, t_symbol *name)
{
    void *value = nullptr;
    if (!table || !table_read(table, name, &value))
        return nullptr;
    return static_cast<t_object *>(value);
}

// What a class attribute table answered for a name, per thread. Every box a
// load makes asks its class about each key of its dictionary, most of them
// more than once. An answer stands while no class attribute changes: a
// table gets and changes its entries only through class_addattr, which
// counts the change (g_class_attr_generation), so a table freed and another
// made at its address never answers from the old one's entries.
struct class_answer {
    hashtab *table;
    t_symbol *name;
    t_atom_long generation;
    t_object *attr;
};
struct class_answers {
    class_answer slots[64];
};
ZOV_LOCAL_TLS constinit thread_local class_answers *t_class_answers = nullptr;

// The thread's answers, made at its first ask (thread_room.h); null once
// the thread is ending.
inline class_answers *thread_answers()
{
    class_answers *answers = t_class_answers;
    if (!answers) [[unlikely]]
        answers = thread_room_make(t_class_answers);
    return answers;
}

[[gnu::noinline]] t_object *class_table_read(class_answer &a, hashtab *table, t_symbol *s, t_atom_long generation)
{
    t_object *attr = table_lookup(table, s);
    a = {table, s, generation, attr};
    return attr;
}

inline uintptr_t class_answer_slot(hashtab *table, t_symbol *s)
{
    // The table is mixed before the name joins it: the plain exclusive or
    // of two addresses is the same for many pairs made in like strides, and
    // which pairs share a slot then shifts with every change of the heap.
    uintptr_t mixed = (reinterpret_cast<uintptr_t>(table) * 0x9E3779B97F4A7C15ULL) ^ reinterpret_cast<uintptr_t>(s);
    return (mixed * 0xC2B2AE3D27D4EB4FULL) >> 58;
}

// A class's attribute of the name, or null.
inline t_object *class_table_lookup(t_class *c, t_symbol *s)
{
    hashtab *table = c->c_attributes;
    if (!table)
        return nullptr;
    class_answers *answers = thread_answers();
    if (!answers) [[unlikely]]
        return table_lookup(table, s);
    t_atom_long generation = g_class_attr_generation.load(std::memory_order_acquire);
    class_answer &a = answers->slots[class_answer_slot(table, s)];
    if (a.table == table && a.name == s && a.generation == generation)
        return a.attr;
    return class_table_read(a, table, s, generation);
}

hashtab *instance_table(void *x)
{
    return attr_instance_table(x);
}

// Whether attributes of the kernel's attribute class C answer a message
// with the kernel's own method, as the message would find it. Asked on
// every attribute read and write, so the answer is kept per class with the
// method count it was found at: the count plus one above the low bit, the
// answer in the low bit, 0 before the first ask.
using kernel_answers = std::atomic<t_atom_long>[4];
kernel_answers s_getmethod_answers, s_getflags_answers, s_setflags_answers;

int kernel_attr_class_index(const t_class *c)
{
    if (c == _attr_offset_class)
        return 0;
    if (c == _attr_offset_array_class)
        return 1;
    if (c == _attribute_class)
        return 2;
    if (c == _attribute_threadspecific_class)
        return 3;
    return -1;
}

// ATTR's index among the kernel's attribute classes, or -1 when it is of
// none or has methods of its own (found before the class's).
inline int kernel_index(t_object *attr)
{
    t_class *c = object_is_valid(attr) ? object_class_of(attr) : nullptr;
    if (!c || (c->c_flags & CLASS_FLAG_INSTANCE_METHODS))
        return -1;
    return kernel_attr_class_index(c);
}

[[gnu::noinline]] bool find_kernel_answer(int i, t_object *attr, t_symbol *selector, method kernel_fn,
                                          kernel_answers &answers, t_atom_long stamp)
{
    messlist *m = dispatch_class_entry(attr, object_class_of(attr), selector);
    bool kernel = m && m->m_fun == kernel_fn;
    answers[i].store(stamp | (kernel ? 1 : 0), std::memory_order_release);
    return kernel;
}

// Whether ATTR, of kernel index I, answers SELECTOR with KERNEL_FN.
inline bool answers_kernel_at(int i, t_object *attr, t_symbol *selector, method kernel_fn, kernel_answers &answers)
{
    if (i < 0)
        return false;
    t_atom_long stamp = (class_methods_generation() + 1) << 1;
    t_atom_long kept = answers[i].load(std::memory_order_acquire);
    if ((kept & ~t_atom_long{1}) == stamp)
        return kept & 1;
    return find_kernel_answer(i, attr, selector, kernel_fn, answers, stamp);
}

bool answers_kernel_getmethod(t_object *attr)
{
    return answers_kernel_at(kernel_index(attr), attr, _sym_getmethod, fn_cast<method>(attr_getmethod),
                             s_getmethod_answers);
}

method accessor_of(t_object *attr, t_symbol *which)
{
    if (answers_kernel_getmethod(attr))
        return attr_getmethod(reinterpret_cast<t_attr *>(attr), which);
    return reinterpret_cast<method>(call1(attr, _sym_getmethod, which));
}

void mark_touched(t_object *attr)
{
    // The kernel's own flag methods are called directly: two messages per
    // write cost more than the write. The class is looked at once for both.
    int i = kernel_index(attr);
    if (answers_kernel_at(i, attr, _sym_getflags, fn_cast<method>(attr_getflags), s_getflags_answers) &&
        answers_kernel_at(i, attr, _sym_setflags, fn_cast<method>(attr_setflags), s_setflags_answers)) {
        auto *a = reinterpret_cast<t_attr *>(attr);
        attr_setflags(a, attr_getflags(a) | ATTR_FLAG_TOUCHED);
        return;
    }
    long flags = as_long(call0(attr, _sym_getflags));
    call1(attr, _sym_setflags, reinterpret_cast<void *>(static_cast<t_ptr_int>(flags | ATTR_FLAG_TOUCHED)));
}

// A generic object box passes attributes it lacks on to the object it holds.
struct resolved_attr {
    void *object = nullptr;   // whose attribute it is
    t_object *box = nullptr;  // the box it was reached through, or null
    t_object *attr = nullptr;
    void *target = nullptr;
};

// The class's lookup hook's answer, or null: the last place attr_of asks.
[[gnu::noinline]] t_object *hook_attr(void *x, t_class *c, t_symbol *s)
{
    if (method hook = class_hook(x, &c->c_attr_gethook, _sym_attr_get))
        return fn_cast<attr_get_hook>(hook)(x, s);
    return nullptr;
}

// The class's answer, or else the hook's, for a name whose class answer is
// not kept yet.
[[gnu::noinline]] t_object *class_or_hook_attr(void *x, t_class *c, t_symbol *s)
{
    if (t_object *attr = class_table_lookup(c, s))
        return attr;
    return hook_attr(x, c, s);
}

// attr_of for an object that may have attributes of its own.
[[gnu::noinline]] t_object *attr_of_own(void *x, t_class *c, t_symbol *s)
{
    if (t_object *attr = table_lookup(attr_instance_table_of(static_cast<t_object *>(x), c), s))
        return attr;
    if (t_object *attr = class_table_lookup(c, s))
        return attr;
    return hook_attr(x, c, s);
}

// object_attr_get for an object whose class C is known valid: its own
// attributes, then its class's, then the class's hook. Most objects asked
// have no table of their own attributes (an extension table without one
// in its record), so that answer is read in place and the class's answer
// kept per thread is read without a call.
[[gnu::noinline]] t_object *declared_attr_of(void *x, t_class *c, t_symbol *s)
{
    long ac = 0;
    const t_atom *av = nullptr;
    // Only a declared name needs the attributes made; any other is looked
    // for where an attribute without a table of its own looks.
    if (attr_pending_lookup(static_cast<t_object *>(x), s, &ac, &av) == attr_pending_answer::absent)
        return class_or_hook_attr(x, c, s);
    return attr_of_own(x, c, s);
}

inline t_object *attr_of(void *x, t_class *c, t_symbol *s)
{
    if (attr_pending_holds(static_cast<t_object *>(x), c)) [[unlikely]]
        return declared_attr_of(x, c, s);
    if (hashtab *own = obex_table_of_class(static_cast<t_object *>(x), c)) {
        t_obex_record *rec = obex_record_of_table(own);
        if (!rec || rec->attributes)
            return attr_of_own(x, c, s);
    }
    // Every way on ends in a tail call or a return.
    hashtab *table = c->c_attributes;
    if (!table)
        return hook_attr(x, c, s);
    class_answers *answers = thread_answers();
    if (!answers) [[unlikely]]
        return class_or_hook_attr(x, c, s);
    t_atom_long generation = g_class_attr_generation.load(std::memory_order_acquire);
    class_answer &a = answers->slots[class_answer_slot(table, s)];
    if (a.table == table && a.name == s && a.generation == generation)
        return a.attr ? a.attr : hook_attr(x, c, s);
    return class_or_hook_attr(x, c, s);
}

// object_attr_gettarget for an object whose class C is known valid.
void *target_of(void *x, t_class *c, t_symbol *s)
{
    if (method hook = class_hook(x, &c->c_attr_gettargethook, _sym_attr_gettarget))
        return fn_cast<attr_gettarget_hook>(hook)(x, s);
    return x;
}

// KNOWN, when not null, is what object_attr_get(x, s) answers.
bool resolve(void *x, t_symbol *s, resolved_attr &r, t_object *known = nullptr)
{
    r.object = x;
    t_class *c = checked_class(x);
    r.attr = !c || !s ? nullptr : known ? known : attr_of(x, c, s);
    if (!r.attr && zovcore_isnewex(static_cast<t_object *>(x))) {
        r.box = static_cast<t_object *>(x);
        r.object = zovcore_jbox_get_object(r.box);
        r.attr = r.object ? object_attr_get(r.object, s) : nullptr;
        // An "attr_gettarget" method that answers no object leaves no owner
        // for the accessor to work on.
        r.target = r.attr ? object_attr_gettarget(r.object, s) : nullptr;
        return r.target != nullptr;
    }
    r.target = r.attr ? target_of(x, c, s) : nullptr;
    return r.target != nullptr;
}

/* Reading values into caller arrays. */

// The first value, through a one-atom buffer of the caller's.
bool first_value(void *x, t_symbol *s, t_atom *out)
{
    if (!x || !s)
        return false;
    t_atom one;
    atom_setlong(&one, 0);
    long ac = 1;
    t_atom *av = &one;
    bool ok = object_attr_getvalueof(x, s, &ac, &av) == ERR_NONE && ac > 0 && av;
    if (ok)
        *out = av[0];
    if (av && av != &one)
        sysmem_freeptr(av);
    return ok;
}

template <typename T, typename Convert>
long get_array(void *x, t_symbol *s, long max, T *vals, Convert convert)
{
    if (!x || !s || !vals)
        return 0;
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = object_attr_getvalueof(x, s, &ac, &av);
    if (err != ERR_NONE || !av)
        ac = 0;
    long n = ac < max ? ac : max;
    for (long i = 0; i < n; ++i)
        vals[i] = convert(av + i);
    if (av)
        sysmem_freeptr(av);
    return ac;
}

template <typename T, typename Fill>
t_zov_err set_array(void *x, t_symbol *s, long count, const T *vals, Fill fill)
{
    if (!x || !s || !vals)
        return ERR_FAILED;
    t_atom atoms[k_stack_atoms];
    long n = count <= 0 ? 0 : count < k_stack_atoms ? count : k_stack_atoms;
    for (long i = 0; i < n; ++i)
        fill(atoms + i, vals[i]);
    return object_attr_setvalueof(x, s, n, atoms);
}

// Writes an atom list made elsewhere and frees it.
t_zov_err set_and_free(void *x, t_symbol *s, long ac, t_atom *av)
{
    t_zov_err err = object_attr_setvalueof(x, s, av ? ac : 0, av);
    if (av)
        sysmem_freeptr(av);
    return err;
}

// Dump methods hand the count on as a signed 16-bit number: longer values
// go out cut, never with a wrapped count.
long dump_count(long ac)
{
    return ac > SHRT_MAX ? SHRT_MAX : ac;
}

/* The per-object lock: a "mutex_object" in the extension table. */

struct t_mutex_object {
    t_object ob;
    t_systhread_mutex mutex;
};

t_class *s_mutex_object_class = nullptr;

void mutex_object_free(t_mutex_object *x)
{
    if (x->mutex)
        systhread_mutex_free(x->mutex);
    x->mutex = nullptr;
}

// Flag 2: recursive; flag 1: error-checking; else a normal mutex.
t_mutex_object *mutex_object_new(long flags)
{
    auto *x = static_cast<t_mutex_object *>(object_alloc(s_mutex_object_class));
    if (!x)
        return nullptr;
    long kind = (flags & 2) ? 2 : (flags & 1) ? 1 : 0;
    if (systhread_mutex_new(&x->mutex, kind) != 0) {
        x->mutex = nullptr;
        object_free(x);
        return nullptr;
    }
    return x;
}

void mutex_object_initclass()
{
    t_class *c = class_new("mutex_object", fn_cast<method>(mutex_object_new), fn_cast<method>(mutex_object_free),
                           sizeof(t_mutex_object), nullptr, ATOM_LONG, 0);
    if (c && class_register(_sym_nobox, c) == ERR_NONE)
        s_mutex_object_class = c;
}

// Two threads locking an object for the first time must not both make it a
// mutex: the second store would free the mutex the first one holds.
std::mutex &lock_creation_mutex()
{
    static std::mutex m;
    return m;
}

t_mutex_object *stored_lock(void *x)
{
    t_object *value = nullptr;
    if (object_obex_lookup(x, syms().attr_lock, &value) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_mutex_object *>(value);
}

// The part of object_attr_method that x's own attributes answer.
method instance_attr_method(void *x, t_class *c, t_symbol *name, t_symbol *which, t_object **attr)
{
    t_object *a = table_lookup(attr_instance_table_of(static_cast<t_object *>(x), c), name);
    if (!a)
        return nullptr;
    if (attr)
        *attr = a;
    return accessor_of(a, which);
}

}

t_symbol *attr_attr_getsym(t_object *attr, t_symbol *s)
{
    if (attr && s && object_is_valid(attr) && attr_pending_holds(attr, object_class_of(attr))) {
        long n = 0;
        const t_atom *value = nullptr;
        switch (attr_pending_lookup(attr, s, &n, &value)) {
        case attr_pending_answer::found:
            if (value)
                return n > 0 ? atom_getsym(value) : nullptr;
            break;
        case attr_pending_answer::absent:
            if (!class_or_hook_attr(attr, object_class_of(attr), s) && !zovcore_isnewex(attr))
                return nullptr;
            break;
        case attr_pending_answer::none:
            break;
        }
    }
    return object_attr_getsym(attr, s);
}

bool class_attr_hooked(void *x, t_class *c)
{
    return class_hook(x, &c->c_attr_gethook, _sym_attr_get) != nullptr;
}

t_object *object_attr_get_undeclared(t_object *x, t_symbol *s)
{
    t_class *c = checked_class(x);
    return c && s ? class_or_hook_attr(x, c, s) : nullptr;
}

std::vector<std::pair<t_symbol *, t_object *>> class_attr_entries(t_class *c)
{
    class_attrs_ready(c);
    return class_attr_entries_as_they_stand(c);
}

std::vector<std::pair<t_symbol *, t_object *>> class_attr_entries_as_they_stand(t_class *c)
{
    struct collected {
        std::vector<std::pair<t_symbol *, t_object *>> entries;
        bool failed = false;
    } out;
    hashtab *table = c ? c->c_attributes : nullptr;
    if (!table)
        return {};
    try {
        out.entries.reserve(64); // more than most classes have
    } catch (const std::bad_alloc &) {
        return {};
    }
    hashtab_funall_frozen(table, fn_cast<method>(+[](hashtab_entry *e, collected *to) -> void * {
                              try {
                                  if (!to->failed)
                                      to->entries.emplace_back(e->he_key, static_cast<t_object *>(e->he_value));
                              } catch (const std::bad_alloc &) {
                                  to->failed = true;
                              }
                              return nullptr;
                          }),
                          &out);
    if (out.failed)
        return {};
    return std::move(out.entries);
}

extern "C" {

/* Lookup. */

// The report is a tail call, as every other way out: the common answer
// needs no frame.
t_object *object_attr_get(void *x, t_symbol *attrname)
{
    if (!x)
        return nullptr;
    if (!object_is_valid(x))
        return bad_object<t_object>(x);
    t_class *c = object_class_of(x);
    if (!c || !attrname)
        return nullptr;
    return attr_of(x, c, attrname);
}

t_object *class_attr_get(t_class *c, t_symbol *attrname)
{
    if (!c || !attrname)
        return nullptr;
    class_attrs_ready(c);
    return class_table_lookup(c, attrname);
}

// The class table answers first, unlike object_attr_get: a shadowed class
// attribute still gives its own accessor to direct method calls.
method object_attr_method(void *x, t_symbol *s, t_object **attr, long *get)
{
    if (attr)
        *attr = nullptr;
    if (get)
        *get = 0;
    if (!s || !s->s_name || !object_valid(x))
        return nullptr;
    t_class *c = object_class_of(x);
    if (!c || (c->c_flags & CLASS_FLAG_NOATTRIBUTES))
        return nullptr;
    bool is_get = std::strncmp(s->s_name, "get", 3) == 0;
    t_symbol *name = is_get ? gensym(s->s_name + 3) : s;
    t_symbol *which = is_get ? _sym_get : _sym_set;
    if (get)
        *get = is_get ? 1 : 0;
    if (t_object *a = table_lookup(c->c_attributes, name)) {
        if (method m = accessor_of(a, which)) {
            if (attr)
                *attr = a;
            return m;
        }
    }
    return instance_attr_method(x, c, name, which, attr);
}

method object_attr_instance_method(void *x, t_class *c, t_symbol *s, t_object **attr, long *get)
{
    if (attr)
        *attr = nullptr;
    if (get)
        *get = 0;
    if (!s || !s->s_name || (c->c_flags & CLASS_FLAG_NOATTRIBUTES))
        return nullptr;
    bool is_get = std::strncmp(s->s_name, "get", 3) == 0;
    if (get)
        *get = is_get ? 1 : 0;
    return instance_attr_method(x, c, is_get ? gensym(s->s_name + 3) : s, is_get ? _sym_get : _sym_set, attr);
}

method class_attr_method(t_class *c, const char *s, t_object **attr, long *get)
{
    if (attr)
        *attr = nullptr;
    if (get)
        *get = 0;
    if (!c || !s)
        return nullptr;
    bool is_get = std::strncmp(s, "get", 3) == 0;
    if (get)
        *get = is_get ? 1 : 0;
    class_attrs_ready(c);
    t_object *a = table_lookup(c->c_attributes, gensym(is_get ? s + 3 : s));
    if (!a)
        return nullptr;
    method m = accessor_of(a, is_get ? _sym_get : _sym_set);
    if (m && attr)
        *attr = a;
    return m;
}

void *object_attr_gettarget(void *x, t_symbol *s)
{
    t_class *c = object_valid(x) ? object_class_of(x) : nullptr;
    if (!c)
        return x;
    if (method hook = class_hook(x, &c->c_attr_gettargethook, _sym_attr_gettarget))
        return fn_cast<attr_gettarget_hook>(hook)(x, s);
    return x;
}

t_zov_err object_attr_getnames(void *x, long *argc, t_symbol ***argv)
{
    if (!argc || !argv || !object_valid(x))
        return ERR_FAILED;
    t_class *c = object_class_of(x);
    if (!c)
        return ERR_FAILED;
    if (c->c_flags & CLASS_FLAG_NOATTRIBUTES)
        return ERR_NONE;
    if (method hook = class_hook(x, &c->c_attr_getnameshook, _sym_attr_getnames)) {
        fn_cast<attr_getnames_hook>(hook)(x, argc, argv);
        return ERR_NONE;
    }
    long nclass = 0, ninstance = 0;
    t_symbol **class_keys = nullptr, **instance_keys = nullptr;
    if (c->c_attributes)
        hashtab_getkeys(c->c_attributes, &nclass, &class_keys);
    if (hashtab *instance = instance_table(x))
        hashtab_getkeys(instance, &ninstance, &instance_keys);
    if (!class_keys)
        nclass = 0;
    if (!instance_keys)
        ninstance = 0;

    *argc = 0;
    *argv = nullptr;
    t_zov_err err = ERR_NONE;
    if (nclass + ninstance > 0) {
        auto *names = static_cast<t_symbol **>(
            sysmem_newptr(static_cast<t_ptr_size>(nclass + ninstance) * static_cast<t_ptr_size>(sizeof(t_symbol *))));
        if (names) {
            long n = 0;
            for (long i = 0; i < nclass; ++i)
                names[n++] = class_keys[i];
            for (long i = 0; i < ninstance; ++i) {
                if (!c->c_attributes || !hashtab_hasentry(c->c_attributes, instance_keys[i]))
                    names[n++] = instance_keys[i];
            }
            *argc = n;
            *argv = names;
        } else {
            err = ERR_NO_MEMORY;
        }
    }
    if (class_keys)
        sysmem_freeptr(class_keys);
    if (instance_keys)
        sysmem_freeptr(instance_keys);
    return err;
}

t_zov_err class_attr_getnames(t_class *c, long *argc, t_symbol ***argv)
{
    if (!c || !argc || !argv)
        return ERR_FAILED;
    if ((c->c_flags & CLASS_FLAG_NOATTRIBUTES) || !c->c_attributes)
        return ERR_NONE;
    class_attrs_ready(c);
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(c->c_attributes, &n, &keys);
    *argc = keys ? n : 0;
    *argv = keys;
    return ERR_NONE;
}

/* Values. */

// A declared attribute's value answered as its getter would, without
// making it: into the caller's atoms when it has room, else a new block.
[[gnu::noinline]] attr_pending_answer declared_value(void *x, t_symbol *s, long *ac, t_atom **av)
{
    long n = 0;
    const t_atom *value = nullptr;
    attr_pending_answer answer = attr_pending_lookup(static_cast<t_object *>(x), s, &n, &value);
    if (answer != attr_pending_answer::found)
        return answer;
    if (!value)
        return attr_pending_answer::none;
    if (*ac > 0 && *av) {
        n = std::min(n, *ac);
    } else {
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * static_cast<t_ptr_size>(sizeof(t_atom))));
        if (!*av) {
            *ac = 0;
            return attr_pending_answer::none;
        }
    }
    std::copy(value, value + n, *av);
    *ac = n;
    return attr_pending_answer::found;
}

t_zov_err object_attr_getvalueof_imp(void *x, t_symbol *s, long *ac, t_atom **av, long ext)
{
    t_object *known = nullptr;
    if (x && ac && av && s && object_is_valid(x) &&
        attr_pending_holds(static_cast<t_object *>(x), object_class_of(x))) {
        attr_pending_answer answer = declared_value(x, s, ac, av);
        if (answer == attr_pending_answer::found)
            return ERR_NONE;
        // A name not declared is where resolve would look next: attributes
        // ask each other for names they lack by the thousand.
        if (answer == attr_pending_answer::absent) {
            known = class_or_hook_attr(x, object_class_of(x), s);
            if (!known && !zovcore_isnewex(static_cast<t_object *>(x)))
                return ERR_FAILED;
        }
    }
    resolved_attr r;
    if (!x || !ac || !av || !resolve(x, s, r, known))
        return ERR_FAILED;
    if (ext) {
        if (method f = accessor_of(r.attr, syms().get_ext))
            return fn_cast<getter_fn>(f)(r.target, r.attr, ac, av);
    }
    method f = accessor_of(r.attr, _sym_get);
    if (!f)
        return ERR_FAILED;
    return fn_cast<getter_fn>(f)(r.target, r.attr, ac, av);
}

t_zov_err object_attr_getvalueof_room(void *x, t_symbol *s, long *ac, t_atom **av, t_atom *room, long roomsize,
                                      t_object *known, t_object **attr)
{
    if (attr)
        *attr = nullptr;
    resolved_attr r;
    if (!x || !ac || !av || !resolve(x, s, r, known))
        return ERR_FAILED;
    if (attr && !r.box)
        *attr = r.attr;
    method f = accessor_of(r.attr, _sym_get);
    if (!f)
        return ERR_FAILED;
    return attr_get_into(r.target, reinterpret_cast<t_attr *>(r.attr), f, ac, av, room, roomsize);
}

t_zov_err object_attr_setvalueof_imp(void *x, t_symbol *s, long ac, t_atom *av, long ext)
{
    resolved_attr r;
    if (!x || !resolve(x, s, r))
        return ERR_FAILED;
    // Accessors index the atoms by the count: never hand them a negative one
    // or a count without atoms.
    if (ac < 0 || !av)
        ac = 0;
    if (ext) {
        if (method f = accessor_of(r.attr, syms().set_ext)) {
            t_zov_err err = fn_cast<setter_fn>(f)(r.target, r.attr, ac, av);
            mark_touched(r.attr);
            return err;
        }
    }
    method f = accessor_of(r.attr, _sym_set);
    if (!f)
        return ERR_FAILED;
    t_zov_err err = fn_cast<setter_fn>(f)(r.target, r.attr, ac, av);
    mark_touched(r.attr);
    object_notify(r.box ? static_cast<void *>(r.box) : r.object, _sym_attr_modified, r.attr);
    if (!r.box && r.target != r.object)
        object_notify(r.target, _sym_attr_modified, r.attr);
    return err;
}

t_zov_err object_attr_getvalueof(void *x, t_symbol *s, long *ac, t_atom **av)
{
    return object_attr_getvalueof_imp(x, s, ac, av, 0);
}

t_zov_err object_attr_setvalueof(void *x, t_symbol *s, long ac, t_atom *av)
{
    return object_attr_setvalueof_imp(x, s, ac, av, 0);
}

t_zov_err object_attr_getvalueof_ext(void *x, t_symbol *s, long *ac, t_atom **av)
{
    return object_attr_getvalueof_imp(x, s, ac, av, 1);
}

t_zov_err object_attr_setvalueof_ext(void *x, t_symbol *s, long ac, t_atom *av)
{
    return object_attr_setvalueof_imp(x, s, ac, av, 1);
}

/* One value. */

t_atom_long object_attr_getlong(void *x, t_symbol *s)
{
    t_atom a;
    return first_value(x, s, &a) ? atom_getlong(&a) : 0;
}

signed char object_attr_getchar(void *x, t_symbol *s)
{
    return static_cast<signed char>(static_cast<unsigned char>(object_attr_getlong(x, s) & 0xff));
}

t_atom_float object_attr_getfloat(void *x, t_symbol *s)
{
    t_atom a;
    return first_value(x, s, &a) ? atom_getfloat(&a) : 0.0;
}

t_symbol *object_attr_getsym(void *x, t_symbol *s)
{
    t_atom a;
    return first_value(x, s, &a) ? atom_getsym(&a) : nullptr;
}

t_object *object_attr_getobj(void *x, t_symbol *s)
{
    t_atom a;
    if (!first_value(x, s, &a) || a.a_type != ATOM_OBJECT)
        return nullptr;
    return static_cast<t_object *>(a.a_w.w_obj);
}

t_zov_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c)
{
    if (!x || !s)
        return ERR_FAILED;
    t_atom a;
    atom_setlong(&a, c);
    return object_attr_setvalueof(x, s, 1, &a);
}

t_zov_err object_attr_setchar(void *x, t_symbol *s, signed char c)
{
    return object_attr_setlong(x, s, c);
}

t_zov_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float c)
{
    if (!x || !s)
        return ERR_FAILED;
    t_atom a;
    atom_setfloat(&a, c);
    return object_attr_setvalueof(x, s, 1, &a);
}

t_zov_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c)
{
    if (!x || !s)
        return ERR_FAILED;
    t_atom a;
    atom_setsym(&a, c);
    return object_attr_setvalueof(x, s, 1, &a);
}

t_zov_err object_attr_setobj(void *x, t_symbol *s, t_object *o)
{
    if (!x || !s)
        return ERR_FAILED;
    t_atom a;
    atom_setobj(&a, o);
    return object_attr_setvalueof(x, s, 1, &a);
}

/* Arrays. */

long object_attr_getlong_array(void *x, t_symbol *s, long max, t_atom_long *vals)
{
    return get_array(x, s, max, vals, [](const t_atom *a) { return atom_getlong(a); });
}

long object_attr_getchar_array(void *x, t_symbol *s, long max, unsigned char *vals)
{
    return get_array(x, s, max, vals, [](const t_atom *a) { return static_cast<unsigned char>(atom_getlong(a) & 0xff); });
}

long object_attr_getfloat_array(void *x, t_symbol *s, long max, float *vals)
{
    return get_array(x, s, max, vals, [](const t_atom *a) { return static_cast<float>(atom_getfloat(a)); });
}

long object_attr_getdouble_array(void *x, t_symbol *s, long max, double *vals)
{
    return get_array(x, s, max, vals, [](const t_atom *a) { return atom_getfloat(a); });
}

long object_attr_getsym_array(void *x, t_symbol *s, long max, t_symbol **vals)
{
    return get_array(x, s, max, vals, [](const t_atom *a) { return atom_getsym(a); });
}

t_zov_err object_attr_setlong_array(void *x, t_symbol *s, long count, const t_atom_long *vals)
{
    return set_array(x, s, count, vals, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}

t_zov_err object_attr_setchar_array(void *x, t_symbol *s, long count, const unsigned char *vals)
{
    return set_array(x, s, count, vals, [](t_atom *a, unsigned char v) { atom_setlong(a, v); });
}

t_zov_err object_attr_setfloat_array(void *x, t_symbol *s, long count, const float *vals)
{
    return set_array(x, s, count, vals, [](t_atom *a, float v) { atom_setfloat(a, v); });
}

t_zov_err object_attr_setdouble_array(void *x, t_symbol *s, long count, const double *vals)
{
    return set_array(x, s, count, vals, [](t_atom *a, double v) { atom_setfloat(a, v); });
}

t_zov_err object_attr_setsym_array(void *x, t_symbol *s, long count, t_symbol *const *vals)
{
    return set_array(x, s, count, vals, [](t_atom *a, t_symbol *v) { atom_setsym(a, v); });
}

/* Values from other sources. */

t_zov_err object_attr_setparse(void *x, t_symbol *s, const char *text)
{
    if (!x || !s || !text)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse_flags(&ac, &av, text, 0);
    return set_and_free(x, s, ac, av);
}

t_zov_err object_attr_setbinbuf(void *x, t_symbol *s, struct binbuf *b)
{
    if (!x || !s)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setbinbuf(&ac, &av, b);
    return set_and_free(x, s, ac, av);
}

// A source that cannot be read writes nothing: an empty value would wipe
// the attribute for a missing one.
t_zov_err object_attr_setattrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj)
{
    if (!x || !s)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = object_attr_getvalueof(obj, attrname, &ac, &av);
    if (err != ERR_NONE) {
        if (av)
            sysmem_freeptr(av);
        return err;
    }
    return set_and_free(x, s, ac, av);
}

t_zov_err object_attr_setobjval(void *x, t_symbol *s, t_object *obj)
{
    if (!x || !s || !obj)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    t_zov_err err = object_getvalueof(obj, &ac, &av);
    if (err != ERR_NONE) {
        if (av)
            sysmem_freeptr(av);
        return err;
    }
    return set_and_free(x, s, ac, av);
}

t_zov_err object_attr_setformat(void *x, t_symbol *s, const char *fmt, ...)
{
    if (!x || !s || !fmt)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    va_list args;
    va_start(args, fmt);
    atom_setformat_va(&ac, &av, fmt, args);
    va_end(args);
    return set_and_free(x, s, ac, av);
}

/* Touching. */

t_zov_err object_attr_touch(void *x, t_symbol *attrname)
{
    t_object *attr = object_attr_get(x, attrname);
    if (!attr)
        return ERR_FAILED;
    mark_touched(attr);
    return object_notify(x, _sym_attr_modified, attr);
}

t_zov_err object_attr_touch_parse(void *x, const char *attrnames)
{
    if (!x || !attrnames)
        return ERR_FAILED;
    t_atom atoms[k_stack_atoms];
    long ac = k_stack_atoms;
    t_atom *av = atoms;
    atom_setparse_flags(&ac, &av, attrnames, 0);
    for (long i = 0; av && i < ac; ++i) {
        if (av[i].a_type != ATOM_SYMBOL)
            continue;
        if (t_object *attr = object_attr_get(x, av[i].a_w.w_sym)) {
            mark_touched(attr);
            object_notify(x, _sym_attr_modified, attr);
        }
    }
    if (av && av != atoms)
        sysmem_freeptr(av);
    return ERR_FAILED;
}

/* The per-object lock. */

t_zov_err object_attr_lock(void *x)
{
    static std::once_flag once;
    std::call_once(once, [] {
        syms();
        mutex_object_initclass();
    });
    if (!object_valid(x) || !s_mutex_object_class)
        return ERR_FAILED;
    t_mutex_object *lock = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_creation_mutex());
        lock = stored_lock(x);
        if (!lock) {
            lock = mutex_object_new(2);
            if (!lock)
                return ERR_FAILED;
            if (object_obex_store(x, syms().attr_lock, &lock->ob) != ERR_NONE) {
                object_free(lock);
                return ERR_FAILED;
            }
        }
    }
    return systhread_mutex_lock(lock->mutex);
}

t_zov_err object_attr_unlock(void *x)
{
    if (!object_valid(x))
        return ERR_FAILED;
    t_mutex_object *lock = stored_lock(x);
    if (!lock || !lock->mutex)
        return ERR_FAILED;
    return systhread_mutex_unlock(lock->mutex);
}

/* Queries. */

long object_attr_usercanget(void *x, t_symbol *s)
{
    t_object *attr = object_attr_get(x, s);
    return attr ? as_long(call0(attr, _sym_usercanget)) : 0;
}

long object_attr_usercanset(void *x, t_symbol *s)
{
    t_object *attr = object_attr_get(x, s);
    return attr ? as_long(call0(attr, _sym_usercanset)) : 0;
}

long object_attr_hasdefault(void *x, t_symbol *s)
{
    t_object *attr = object_attr_get(x, s);
    if (!attr)
        return 0;
    return object_attr_get(attr, _sym_default) || object_attr_get(attr, _sym_defaultname) ? 1 : 0;
}

/* Attributes as messages. */

void *object_attr_getdump(void *x, t_symbol *s, long, t_atom *)
{
    if (!object_valid(x) || !s || !s->s_name || std::strncmp(s->s_name, "get", 3) != 0)
        return nullptr;
    method dumpout = zgetfn(x, _sym_dumpout);
    if (!dumpout)
        return nullptr;
    t_symbol *name = gensym(s->s_name + 3);
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av) == ERR_NONE)
        fn_cast<dumpout_fn>(dumpout)(x, name, av ? dump_count(ac) : 0, av);
    if (av)
        sysmem_freeptr(av);
    return nullptr;
}

t_zov_err object_attr_dumpout(void *x, t_symbol *s, long, t_atom *)
{
    if (!s || !s->s_name)
        return ERR_FAILED;
    const char *text = s->s_name;
    if (std::strlen(text) <= 3 || std::strncmp(text, "get", 3) != 0 || std::strlen(text + 3) >= k_dumpout_name_max)
        return ERR_FAILED;
    t_symbol *name = gensym(text + 3);
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(x, name, &ac, &av) != ERR_NONE) {
        if (av)
            sysmem_freeptr(av);
        return ERR_FAILED;
    }
    object_method_imp(x, _sym_dumpout, name, reinterpret_cast<void *>(static_cast<t_ptr_int>(av ? dump_count(ac) : 0)),
                      av, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (av)
        sysmem_freeptr(av);
    return ERR_NONE;
}

}
