// Attribute objects. Every class starts with the common head: the plain
// attribute owns its storage and guards it with a mutex of its own, the
// offset kinds read and write their owner's instance unlocked, and the
// thread-specific kind keeps one value per thread in a thread-local map.
#include "core/object/classes/attr.h"
#include "core/object/classes/attr_pending.h"

#include "core/object/classes/attr_filter.h"
#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "core/object/classes/method_object.h"
#include "core/object/instances/object.h"
#include "core/symbols/atoms/common_symbols.h"
#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/charset.h"
#include "zov/common_symbols.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

extern "C" {
t_class *_attribute_class = nullptr;
t_class *_attribute_threadspecific_class = nullptr;
t_class *_attr_offset_class = nullptr;
t_class *_attr_offset_array_class = nullptr;
t_symbol *ps_get_ext = nullptr;
t_symbol *ps_set_ext = nullptr;
}

namespace {

struct t_attribute {
    t_attr a;
    void *storage; // count elements of the type's width
    t_atom_long count;
    // In the record rather than a block of its own: one allocation less for
    // each of the thousands of attributes classes declare. Made with
    // placement new, as the record comes from object_alloc.
    std::mutex mutex;
};

struct t_attribute_threadspecific {
    t_attr a;
    t_atom_ulong key;
};

struct t_attr_offset {
    t_attr a;
    t_atom_long offset;
};

struct t_attr_offset_array {
    t_attr a;
    t_atom_long offset;
    t_atom_long size;
    t_atom_long offsetcount; // 0: the owner keeps no count
};

using getter_fn = t_zov_err (*)(void *, t_attr *, long *, t_atom **);
using setter_fn = t_zov_err (*)(void *, t_attr *, long, t_atom *);
using filter_fn = t_zov_err (*)(t_object *, t_symbol *, long, t_atom *, void *, t_attr *);
using string_fn = void *(*)(void *, t_attr *, char **);
using varargs_fn = void *(*)(void *, t_symbol *, long, t_atom *);

// Keys are never reused, so a freed attribute's stale values in other
// threads are never read again.
std::atomic<t_atom_ulong> threadspecifc_attr_keys{0};

struct threadspecific_values {
    threadspecific_values() { map.max_load_factor(1.0f); }
    std::unordered_map<t_atom_ulong, t_atom> map;
};

thread_local threadspecific_values _threadspecific_attr_values;

// Frees a sysmem block when it goes.
class block_holder {
public:
    explicit block_holder(void *p = nullptr) : m_p(p) {}
    ~block_holder() { sysmem_freeptr(m_p); }
    block_holder(const block_holder &) = delete;
    block_holder &operator=(const block_holder &) = delete;

private:
    void *m_p;
};

struct attr_symbols {
    t_symbol *get_default = gensym("get_default");
    t_symbol *set_default = gensym("set_default");
    t_symbol *string = gensym("string");
    t_symbol *typedfun = gensym("typedfun");
};

const attr_symbols &syms()
{
    static const attr_symbols s;
    return s;
}

long kind_width(attr_kind k)
{
    switch (k) {
    case attr_kind::char_:
        return 1;
    case attr_kind::filepath:
        return 2;
    case attr_kind::int32:
    case attr_kind::float32:
        return 4;
    case attr_kind::long_:
    case attr_kind::float64:
    case attr_kind::symbol:
    case attr_kind::pointer:
    case attr_kind::object:
        return 8;
    case attr_kind::atom:
        return static_cast<long>(sizeof(t_atom));
    case attr_kind::unknown:
        break;
    }
    return 0;
}

bool is_instance_of(const void *x, const t_class *c)
{
    return x && c && object_valid(const_cast<void *>(x)) && object_class_of(const_cast<void *>(x)) == c;
}

template <typename T>
T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// One element as an atom. A null symbol reads as the empty one, so that
// cleared storage never hands out a symbol without a name.
void read_element(attr_kind k, const char *p, t_atom *out, bool filepath_readable)
{
    switch (k) {
    case attr_kind::char_:
        atom_setlong(out, load<unsigned char>(p));
        return;
    case attr_kind::long_:
        atom_setlong(out, load<int64_t>(p));
        return;
    case attr_kind::int32:
        atom_setlong(out, load<int32_t>(p));
        return;
    case attr_kind::float32:
        atom_setfloat(out, load<float>(p));
        return;
    case attr_kind::float64:
        atom_setfloat(out, load<double>(p));
        return;
    case attr_kind::symbol: {
        auto *s = load<t_symbol *>(p);
        atom_setsym(out, s ? s : ps_);
        return;
    }
    case attr_kind::pointer:
    case attr_kind::object:
        atom_setobj(out, load<void *>(p));
        return;
    case attr_kind::atom:
        std::memcpy(out, p, sizeof(t_atom));
        return;
    case attr_kind::filepath:
        atom_setlong(out, filepath_readable ? load<int16_t>(p) : 0);
        return;
    case attr_kind::unknown:
        break;
    }
    atom_setlong(out, 0);
}

void write_element(attr_kind k, char *p, const t_atom *a, bool filepath_writable)
{
    switch (k) {
    case attr_kind::char_:
        store(p, static_cast<unsigned char>(atom_getlong(a)));
        return;
    case attr_kind::long_:
        store(p, static_cast<int64_t>(atom_getlong(a)));
        return;
    case attr_kind::int32:
        store(p, static_cast<int32_t>(static_cast<uint32_t>(atom_getlong(a))));
        return;
    case attr_kind::float32:
        store(p, static_cast<float>(atom_getfloat(a)));
        return;
    case attr_kind::float64:
        store(p, static_cast<double>(atom_getfloat(a)));
        return;
    case attr_kind::symbol:
        store(p, atom_getsym(a));
        return;
    case attr_kind::pointer:
    case attr_kind::object:
        store(p, atom_getobj(a));
        return;
    case attr_kind::atom:
        std::memcpy(p, a, sizeof(t_atom));
        return;
    case attr_kind::filepath:
        if (filepath_writable)
            store(p, static_cast<int16_t>(static_cast<uint16_t>(atom_getlong(a))));
        return;
    case attr_kind::unknown:
        break;
    }
}

// The caller's atoms when it passed room for some, else a new block of n.
// n becomes what will be written; false (count 0) when no block can be had.
bool caller_or_new_atoms(long *ac, t_atom **av, long *n)
{
    if (*ac > 0 && *av) {
        *n = std::min(*n, *ac);
        return true;
    }
    if (*n <= 0) {
        *n = 0;
        *av = nullptr;
        return true;
    }
    *av = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(*n) * static_cast<t_ptr_size>(sizeof(t_atom))));
    if (!*av) {
        *ac = 0;
        return false;
    }
    return true;
}

// One atom: the caller's first when it has room, else a new one.
bool one_atom(long *ac, t_atom **av)
{
    if (*ac > 0 && *av)
        return true;
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*av) {
        *ac = 0;
        return false;
    }
    return true;
}

// Elements the storage really holds: a type changed behind the attribute's
// back must not make a read or a write run past the block.
t_atom_long held_elements(const t_attribute *x, long width)
{
    if (width <= 0)
        return x->count;
    return std::min<t_atom_long>(x->count, sysmem_ptrsize(x->storage) / width);
}

// A new block for n elements; true when it could be had (or none is
// needed). The old storage is gone either way.
bool replace_storage(t_attribute *x, t_atom_long n, long width, bool clear)
{
    sysmem_freeptr(x->storage);
    x->storage = nullptr;
    t_ptr_size bytes = static_cast<t_ptr_size>(n) * width;
    if (bytes > 0) {
        x->storage = clear ? sysmem_newptrclear(bytes) : sysmem_newptr(bytes);
        if (!x->storage) {
            x->count = 0;
            return false;
        }
    }
    x->count = n;
    return true;
}

void read_storage(const t_attribute *x, attr_kind k, long width, long n, t_atom *out)
{
    const char *p = static_cast<const char *>(x->storage);
    for (long i = 0; i < n; ++i)
        read_element(k, p ? p + i * width : nullptr, &out[i], true);
}

void write_storage(t_attribute *x, attr_kind k, long width, long n, const t_atom *in)
{
    char *p = static_cast<char *>(x->storage);
    if (!p)
        return;
    for (long i = 0; i < n; ++i)
        write_element(k, p + i * width, &in[i], true);
}

// The plain attribute's setter body; the caller holds the mutex.
t_zov_err attribute_write_locked(t_attribute *x, long ac, const t_atom *av)
{
    if (ac <= 0 || !av) {
        replace_storage(x, 0, 0, false);
        return ERR_NONE;
    }
    long width = attr_type_width(x, x->a.type);
    bool fits = width <= 0 || sysmem_ptrsize(x->storage) == static_cast<t_ptr_size>(ac) * width;
    if ((ac != x->count || !fits) && !replace_storage(x, ac, width, false))
        return ERR_NO_MEMORY;
    write_storage(x, attr_kind_of(x->a.type), width, ac, av);
    return ERR_NONE;
}

// The filtered copy lives on the stack, so a filtered write never
// allocates; it also bounds what is passed on.
t_zov_err filtered_write(void *owner, t_attr *x, long ac, t_atom *av, method setter)
{
    long n = ac < 0 || !av ? 0 : std::min(ac, k_attr_filter_maxatoms);
    t_atom copy[k_attr_filter_maxatoms];
    if (n > 0)
        std::memcpy(copy, av, static_cast<size_t>(n) * sizeof(t_atom));
    attr_run_filter(x->filterset, n, copy, owner, x);
    return fn_cast<setter_fn>(setter)(owner, x, n, copy);
}

t_zov_err install_filter(t_object **slot, t_attr *x, t_object *filter)
{
    if (!x)
        return ERR_BAD_POINTER;
    if (filter && !attr_is_filter(filter))
        return ERR_FAILED;
    t_object *old = *slot;
    *slot = filter;
    if (old && old != filter)
        object_free(old);
    return ERR_NONE;
}

method class_default(t_attr *x, t_symbol *which)
{
    return reinterpret_cast<method>(object_method_imp(x, which, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr));
}

void copy_extension_entry(t_attr *src, t_attr *copy, t_symbol *key)
{
    t_object *fn = nullptr;
    if (object_obex_lookup(src, key, &fn) == ERR_NONE && fn)
        object_obex_storeflags(copy, key, fn, CONTAINER_FLAG_DATA);
}

// The symbol held by one of the attribute's own attributes, or null.
t_symbol *attr_attr_sym(t_attr *x, t_symbol *name)
{
    t_atom a{};
    t_atom *ap = &a;
    long n = 1;
    if (object_attr_getvalueof(x, name, &n, &ap) != ERR_NONE || n < 1 || !ap)
        return nullptr;
    t_symbol *s = ap->a_type == ATOM_SYMBOL ? ap->a_w.w_sym : nullptr;
    if (ap != &a)
        sysmem_freeptr(ap);
    return s;
}

// Copies text into a buffer of size bytes, whole characters only.
void copy_bounded(const char *src, char *dst, long size)
{
    if (size <= 0)
        return;
    charset_copyutf8range(src, dst, LONG_MAX, size);
}

void append_bounded(char *dst, long size, const char *tail)
{
    size_t used = std::strlen(dst);
    for (; *tail && static_cast<long>(used) + 1 < size; ++tail)
        dst[used++] = *tail;
    dst[used] = '\0';
}

// The common methods, in the order every attribute class adds them.
void add_common_methods(t_class *c)
{
    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"getname", fn_cast<method>(attr_getname)},
        {"gettype", fn_cast<method>(attr_gettype)},
        {"getmethod", fn_cast<method>(attr_getmethod)},
        {"getmethodtype", fn_cast<method>(attr_getmethodtype)},
        {"canget", fn_cast<method>(attr_canget)},
        {"canset", fn_cast<method>(attr_canset)},
        {"usercanget", fn_cast<method>(attr_usercanget)},
        {"usercanset", fn_cast<method>(attr_usercanset)},
        {"filterget", fn_cast<method>(attr_filterget)},
        {"filterset", fn_cast<method>(attr_filterset)},
        {"get_filterset", fn_cast<method>(attr_get_filterset)},
        {"get", fn_cast<method>(attr_getter)},
        {"set", fn_cast<method>(attr_setter)},
        {"gettext", fn_cast<method>(attr_gettext)},
        {"setname", fn_cast<method>(attr_setname)},
        {"settype", fn_cast<method>(attr_settype)},
        {"setmethod", fn_cast<method>(attr_setmethod)},
        {"setflags", fn_cast<method>(attr_setflags)},
        {"getflags", fn_cast<method>(attr_getflags)},
        {"getformat", fn_cast<method>(attr_getformat)},
        {"register", fn_cast<method>(attr_register)},
        {"class_attribute", fn_cast<method>(method_true)},
    };
    for (const entry &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

struct method_entry {
    const char *name;
    method fn;
};

template <size_t N>
void add_methods(t_class *c, const method_entry (&methods)[N])
{
    for (const method_entry &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

// --- "attribute" ---

method attribute_get_default(t_attr *)
{
    return fn_cast<method>(attribute_method_get);
}

method attribute_set_default(t_attr *)
{
    return fn_cast<method>(attribute_method_set);
}

t_atom_long attribute_getsize(t_attribute *x)
{
    if (!x)
        return 0;
    std::lock_guard<std::mutex> lock(x->mutex);
    return x->count;
}

// Old bytes are kept and new ones cleared; when no new block can be had the
// attribute holds no value.
t_zov_err attribute_size(t_attribute *x, long n)
{
    if (!x)
        return ERR_BAD_POINTER;
    if (n < 0)
        n = 0;
    std::lock_guard<std::mutex> lock(x->mutex);
    if (n == x->count)
        return ERR_NONE;
    long width = attr_type_width(x, x->a.type);
    t_ptr_size bytes = static_cast<t_ptr_size>(n) * width;
    void *grown = bytes > 0 ? sysmem_newptrclear(bytes) : nullptr;
    if (bytes > 0 && !grown) {
        replace_storage(x, 0, 0, false);
        return ERR_NO_MEMORY;
    }
    if (grown && x->storage)
        std::memcpy(grown, x->storage, static_cast<size_t>(std::min(bytes, sysmem_ptrsize(x->storage))));
    sysmem_freeptr(x->storage);
    x->storage = grown;
    x->count = n;
    return ERR_NONE;
}

t_object *attribute_clone(t_attribute *x)
{
    // The copy starts from the made attributes, never from the declarations.
    attr_pending_make(&x->a.ob);
    auto *y = reinterpret_cast<t_attribute *>(object_clone_generic(&x->a.ob));
    if (!y)
        return nullptr;
    // The generic copy shares the storage and the mutex: both are replaced
    // before anything can reach them through the clone.
    y->storage = nullptr;
    new (&y->mutex) std::mutex;
    {
        std::lock_guard<std::mutex> lock(x->mutex);
        long width = attr_type_width(x, x->a.type);
        if (replace_storage(y, x->count, width, false) && y->storage && x->storage)
            std::memcpy(y->storage, x->storage,
                        static_cast<size_t>(std::min(sysmem_ptrsize(y->storage), sysmem_ptrsize(x->storage))));
    }
    attr_object_clone(&x->a, &y->a);
    return &y->a.ob;
}

void attribute_free(t_attribute *x)
{
    attr_object_delete(&x->a);
    sysmem_freeptr(x->storage);
    x->storage = nullptr;
    x->count = 0;
    x->mutex.~mutex();
}

// --- "attribute_threadspecific" ---

method threadspecific_get_default(t_attr *)
{
    return fn_cast<method>(attribute_threadspecific_method_get);
}

method threadspecific_set_default(t_attr *)
{
    return fn_cast<method>(attribute_threadspecific_method_set);
}

t_atom_long threadspecific_getsize(t_attr *)
{
    return 1;
}

t_zov_err threadspecific_size(t_attr *, long)
{
    return ERR_NONE;
}

t_object *threadspecific_clone(t_attribute_threadspecific *x)
{
    attr_pending_make(&x->a.ob);
    auto *y = reinterpret_cast<t_attribute_threadspecific *>(object_clone_generic(&x->a.ob));
    if (!y)
        return nullptr;
    y->key = threadspecifc_attr_keys.fetch_add(1) + 1;
    auto &values = _threadspecific_attr_values.map;
    if (auto it = values.find(x->key); it != values.end()) {
        t_atom v = it->second;
        values[y->key] = v;
    }
    attr_object_clone(&x->a, &y->a);
    return &y->a.ob;
}

void threadspecific_free(t_attribute_threadspecific *x)
{
    attr_object_delete(&x->a);
    _threadspecific_attr_values.map.erase(x->key);
}

// --- "attr_offset" ---

method offset_get_default(t_attr *)
{
    return fn_cast<method>(attr_offset_get);
}

method offset_set_default(t_attr *)
{
    return fn_cast<method>(attr_offset_set);
}

t_atom_long offset_getsize(t_attr *)
{
    return 1;
}

t_zov_err offset_setoffset(t_attr_offset *x, long offset)
{
    if (!x)
        return ERR_BAD_POINTER;
    x->offset = offset;
    return ERR_NONE;
}

t_atom_long offset_getoffset(t_attr_offset *x)
{
    return x ? x->offset : 0;
}

t_object *offset_clone(t_attr *x)
{
    attr_pending_make(&x->ob);
    auto *y = reinterpret_cast<t_attr *>(object_clone_generic(&x->ob));
    if (y)
        attr_object_clone(x, y);
    return y ? &y->ob : nullptr;
}

void offset_free(t_attr *x)
{
    attr_object_delete(x);
}

// --- "attr_offset_array" ---

method offset_array_get_default(t_attr *)
{
    return fn_cast<method>(attr_offset_array_get);
}

method offset_array_set_default(t_attr *)
{
    return fn_cast<method>(attr_offset_array_set);
}

t_zov_err offset_array_setoffset(t_attr_offset_array *x, long offset)
{
    if (!x)
        return ERR_BAD_POINTER;
    x->offset = offset;
    return ERR_NONE;
}

t_atom_long offset_array_getoffset(t_attr_offset_array *x)
{
    return x ? x->offset : 0;
}

t_zov_err offset_array_setoffsetcount(t_attr_offset_array *x, long offsetcount)
{
    if (!x)
        return ERR_BAD_POINTER;
    x->offsetcount = offsetcount;
    return ERR_NONE;
}

t_atom_long offset_array_getoffsetcount(t_attr_offset_array *x)
{
    return x ? x->offsetcount : 0;
}

t_zov_err offset_array_setsize(t_attr_offset_array *x, long size)
{
    if (!x)
        return ERR_BAD_POINTER;
    x->size = size < 0 ? 0 : size;
    return ERR_NONE;
}

t_atom_long offset_array_getsize(t_attr_offset_array *x)
{
    return x ? x->size : 0;
}

// The owner's count, kept within the array it describes.
t_atom_long offset_array_count(const void *owner, const t_attr_offset_array *x)
{
    if (!x->offsetcount)
        return x->size;
    auto n = load<t_atom_long>(static_cast<const char *>(owner) + x->offsetcount);
    return std::clamp<t_atom_long>(n, 0, x->size);
}

long zero_fill_width(attr_kind k)
{
    switch (k) {
    case attr_kind::char_:
        return 1;
    case attr_kind::int32:
    case attr_kind::float32:
        return 4;
    case attr_kind::long_:
    case attr_kind::float64:
    case attr_kind::symbol:
    case attr_kind::object:
    case attr_kind::pointer:
        return 8;
    default:
        return 0;
    }
}

// Makes an attribute class with the common methods and its own, and
// registers it in "nobox"; null when it cannot be made.
template <size_t N>
t_class *register_attr_class(const char *name, method mnew, method mfree, long size,
                             const method_entry (&own)[N])
{
    t_class *c = class_new(name, mnew, mfree, size, nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return nullptr;
    attr_setup_class(c);
    add_methods(c, own);
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

attr_kind attr_kind_of(const t_symbol *type)
{
    if (!type)
        return attr_kind::unknown;
    if (type == _sym_long || type == ps_atom_long)
        return attr_kind::long_;
    if (type == _sym_float64)
        return attr_kind::float64;
    if (type == _sym_symbol)
        return attr_kind::symbol;
    if (type == _sym_atom)
        return attr_kind::atom;
    if (type == _sym_char)
        return attr_kind::char_;
    if (type == _sym_float32)
        return attr_kind::float32;
    if (type == _sym_int32)
        return attr_kind::int32;
    if (type == _sym_object)
        return attr_kind::object;
    if (type == _sym_pointer)
        return attr_kind::pointer;
    if (type == _sym_filepath)
        return attr_kind::filepath;
    return attr_kind::unknown;
}

long attr_type_width(void *x, const t_symbol *type)
{
    attr_kind k = attr_kind_of(type);
    if (k == attr_kind::unknown)
        object_post(x, "attribute: unknown type '%s'", type && type->s_name ? type->s_name : "NULL");
    return kind_width(k);
}

bool attr_is_filter(t_object *filter)
{
    return object_valid(filter) && zgetfn(filter, _sym_filter);
}

t_zov_err attr_run_filter(t_object *filter, long ac, t_atom *av, void *owner, t_attr *attr)
{
    method f = object_valid(filter) ? zgetfn(filter, _sym_filter) : nullptr;
    if (!f)
        return ERR_FAILED;
    return fn_cast<filter_fn>(f)(filter, _sym_filter, ac, av, owner, attr);
}

extern "C" {

long attr_init(void)
{
    if (_attribute_class)
        return 0;
    ps_atom_long = gensym("atom_long");
    ps_get_ext = gensym("get_ext");
    ps_set_ext = gensym("set_ext");

    const method_entry attribute_own[] = {
        {"object_clone", fn_cast<method>(attribute_clone)},
        {"get_default", fn_cast<method>(attribute_get_default)},
        {"set_default", fn_cast<method>(attribute_set_default)},
        {"getsize", fn_cast<method>(attribute_getsize)},
        {"size", fn_cast<method>(attribute_size)},
    };
    _attribute_class = register_attr_class("attribute", fn_cast<method>(attribute_new),
                                           fn_cast<method>(attribute_free), sizeof(t_attribute), attribute_own);
    const method_entry threadspecific_own[] = {
        {"object_clone", fn_cast<method>(threadspecific_clone)},
        {"get_default", fn_cast<method>(threadspecific_get_default)},
        {"set_default", fn_cast<method>(threadspecific_set_default)},
        {"getsize", fn_cast<method>(threadspecific_getsize)},
        {"size", fn_cast<method>(threadspecific_size)},
    };
    _attribute_threadspecific_class = register_attr_class(
        "attribute_threadspecific", fn_cast<method>(attribute_threadspecific_new),
        fn_cast<method>(threadspecific_free), sizeof(t_attribute_threadspecific), threadspecific_own);
    const method_entry offset_own[] = {
        {"object_clone", fn_cast<method>(offset_clone)},
        {"get_default", fn_cast<method>(offset_get_default)},
        {"set_default", fn_cast<method>(offset_set_default)},
        {"getsize", fn_cast<method>(offset_getsize)},
        {"offset", fn_cast<method>(offset_setoffset)},
        {"getoffset", fn_cast<method>(offset_getoffset)},
    };
    _attr_offset_class = register_attr_class("attr_offset", fn_cast<method>(attr_offset_new),
                                             fn_cast<method>(offset_free), sizeof(t_attr_offset), offset_own);
    const method_entry offset_array_own[] = {
        {"object_clone", fn_cast<method>(offset_clone)},
        {"get_default", fn_cast<method>(offset_array_get_default)},
        {"set_default", fn_cast<method>(offset_array_set_default)},
        {"offset", fn_cast<method>(offset_array_setoffset)},
        {"getoffset", fn_cast<method>(offset_array_getoffset)},
        {"offsetcount", fn_cast<method>(offset_array_setoffsetcount)},
        {"getoffsetcount", fn_cast<method>(offset_array_getoffsetcount)},
        {"size", fn_cast<method>(offset_array_setsize)},
        {"getsize", fn_cast<method>(offset_array_getsize)},
    };
    _attr_offset_array_class =
        register_attr_class("attr_offset_array", fn_cast<method>(attr_offset_array_new),
                            fn_cast<method>(offset_free), sizeof(t_attr_offset_array), offset_array_own);
    attr_filter_initclasses();
    return 0;
}

void attr_setup_class(t_class *c)
{
    if (c)
        add_common_methods(c);
}

void attr_object_setup(t_attr *x, const char *name, t_symbol *type, long flags, method mget, method mset)
{
    if (!x)
        return;
    x->name = name ? gensym(name) : ps_;
    x->type = type && type->s_name && type->s_name[0] ? type : _sym_atom;
    x->flags = flags;
    x->get = mget;
    x->set = mset;
    x->filterget = nullptr;
    x->filterset = nullptr;
    x->reserved = nullptr;
}

void attr_object_delete(t_attr *x)
{
    if (!x)
        return;
    attr_pending_free(x);
    t_object *get = x->filterget, *set = x->filterset;
    x->filterget = x->filterset = nullptr;
    if (get)
        object_free(get);
    if (set && set != get)
        object_free(set);
}

void attr_object_clone(t_attr *src, t_attr *copy)
{
    if (!src || !copy)
        return;
    copy->filterget = src->filterget ? object_clone(src->filterget) : nullptr;
    copy->filterset = src->filterset ? object_clone(src->filterset) : nullptr;
    copy_extension_entry(src, copy, ps_get_ext);
    copy_extension_entry(src, copy, ps_set_ext);
}

// --- constructors ---

t_object *attribute_new(const char *name, t_symbol *type, long flags, method mget, method mset)
{
    auto *x = static_cast<t_attribute *>(object_alloc(_attribute_class));
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name, type, flags, mget ? mget : fn_cast<method>(attribute_method_get),
                      mset ? mset : fn_cast<method>(attribute_method_set));
    new (&x->mutex) std::mutex;
    replace_storage(x, 1, attr_type_width(x, x->a.type), true);
    return &x->a.ob;
}

t_object *attribute_threadspecific_new(const char *name, t_symbol *type, long flags, method mget, method mset)
{
    auto *x = static_cast<t_attribute_threadspecific *>(object_alloc(_attribute_threadspecific_class));
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name, type, flags, mget ? mget : fn_cast<method>(attribute_threadspecific_method_get),
                      mset ? mset : fn_cast<method>(attribute_threadspecific_method_set));
    x->key = threadspecifc_attr_keys.fetch_add(1) + 1;
    return &x->a.ob;
}

t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method mget, method mset, long offset)
{
    auto *x = static_cast<t_attr_offset *>(object_alloc(_attr_offset_class));
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name, type, flags, mget ? mget : fn_cast<method>(attr_offset_get),
                      mset ? mset : fn_cast<method>(attr_offset_set));
    x->offset = offset;
    return &x->a.ob;
}

t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method mget, method mset,
                                long offsetcount, long offset)
{
    auto *x = static_cast<t_attr_offset_array *>(object_alloc(_attr_offset_array_class));
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name, type, flags, mget ? mget : fn_cast<method>(attr_offset_array_get),
                      mset ? mset : fn_cast<method>(attr_offset_array_set));
    x->offset = offset;
    x->size = size < 0 ? 0 : size;
    x->offsetcount = offsetcount;
    return &x->a.ob;
}

t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long ac, t_atom *av)
{
    t_object *x = attribute_new(name, type, flags, nullptr, nullptr);
    if (!x)
        return nullptr;
    auto *a = reinterpret_cast<t_attr *>(x);
    t_atom empty;
    if ((ac <= 0 || !av) && a->type == _sym_symbol) {
        atom_setsym(&empty, ps_);
        ac = 1;
        av = &empty;
    }
    attr_setter(a, nullptr, ac, av);
    return x;
}

t_object *attribute_new_sym(const char *name, t_symbol *type, long flags, t_symbol *value)
{
    t_atom a;
    atom_setsym(&a, value ? value : ps_);
    return attribute_new_atoms(name, type, flags, 1, &a);
}

t_object *attribute_new_long(const char *name, t_symbol *type, long flags, t_atom_long value)
{
    t_atom a;
    atom_setlong(&a, value);
    return attribute_new_atoms(name, type, flags, 1, &a);
}

t_object *attribute_new_float(const char *name, t_symbol *type, long flags, double value)
{
    t_atom a;
    atom_setfloat(&a, value);
    return attribute_new_atoms(name, type, flags, 1, &a);
}

t_object *attribute_new_obj(const char *name, t_symbol *type, long flags, t_object *value)
{
    t_atom a;
    atom_setobj(&a, value);
    return attribute_new_atoms(name, type, flags, 1, &a);
}

t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (text)
        atom_setparse(&ac, &av, text);
    block_holder hold(av);
    return attribute_new_atoms(name, type, flags, ac, av);
}

t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, void *buf)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (buf && atom_setbinbuf(&ac, &av, static_cast<struct binbuf *>(buf)) != ERR_NONE)
        ac = 0;
    block_holder hold(av);
    return attribute_new_atoms(name, type, flags, ac, av);
}

t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname, t_object *obj)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (obj && attrname && object_attr_getvalueof(obj, attrname, &ac, &av) != ERR_NONE)
        ac = 0;
    block_holder hold(av);
    return attribute_new_atoms(name, type, flags, ac, av);
}

t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, t_object *obj)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (obj && object_getvalueof(obj, &ac, &av) != ERR_NONE)
        ac = 0;
    block_holder hold(av);
    return attribute_new_atoms(name, type, flags, ac, av);
}

t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_object *x = attribute_new_format_valist(name, type, flags, fmt, args);
    va_end(args);
    return x;
}

t_object *attribute_new_format_valist(const char *name, t_symbol *type, long flags, const char *fmt, va_list args)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (fmt && atom_setformat_va(&ac, &av, fmt, args) != ERR_NONE)
        ac = 0;
    block_holder hold(av);
    return attribute_new_atoms(name, type, flags, ac, av);
}

// --- common methods ---

t_symbol *attr_getname(t_attr *x)
{
    return x && x->name ? x->name : ps_;
}

namespace {

// Whether c's "getname" is attr_getname: looked up again only when some
// class's methods have changed since. Generation and answer share one word.
bool answers_with_attr_getname(t_class *c)
{
    static std::atomic<t_atom_long> memos[4] = {-1, -1, -1, -1};
    std::atomic<t_atom_long> &memo = memos[c == _attribute_class ? 0 : c == _attr_offset_class ? 1
                                           : c == _attr_offset_array_class                  ? 2
                                                                                            : 3];
    t_atom_long now = class_methods_generation();
    t_atom_long held = memo.load(std::memory_order_acquire);
    if (held >= 0 && (held >> 1) == now)
        return held & 1;
    messlist *m = class_methodtable_lookup(c, _sym_getname);
    bool own = m && m->m_fun == fn_cast<method>(attr_getname);
    memo.store((now << 1) | (own ? 1 : 0), std::memory_order_release);
    return own;
}

}

t_symbol *attr_name_of_known(t_object *x)
{
    t_class *c = object_is_valid(x) ? object_class_of(x) : nullptr;
    if (!c || (c != _attribute_class && c != _attr_offset_class && c != _attr_offset_array_class &&
               c != _attribute_threadspecific_class))
        return nullptr;
    // An instance method or a replaced "getname" answers differently.
    if (c->c_flags & CLASS_FLAG_INSTANCE_METHODS)
        return nullptr;
    if (!answers_with_attr_getname(c))
        return nullptr;
    return attr_getname(reinterpret_cast<t_attr *>(x));
}

t_symbol *attr_gettype(t_attr *x)
{
    return x && x->type ? x->type : ps_;
}

method attr_getmethod(t_attr *x, t_symbol *which)
{
    if (!x || !which)
        return nullptr;
    if (which == _sym_get)
        return x->filterget ? fn_cast<method>(attr_filterget_wrap) : x->get;
    if (which == _sym_set)
        return x->filterset ? fn_cast<method>(attr_filterset_wrap) : x->set;
    if (which == ps_get_ext || which == ps_set_ext) {
        t_object *fn = nullptr;
        object_obex_lookup(x, which, &fn);
        return reinterpret_cast<method>(fn);
    }
    return nullptr;
}

long attr_getmethodtype(t_attr *x, t_symbol *which)
{
    if (!x || !which)
        return ATOM_VARARGS;
    int shift;
    if (which == _sym_get)
        shift = 0;
    else if (which == _sym_set)
        shift = 8;
    else
        return ATOM_VARARGS;
    const struct {
        t_atom_long flag;
        long code;
    } codes[] = {{ATTR_FLAG_GETTER_CODE_68, 68}, {ATTR_FLAG_GETTER_CODE_66, 66}, {ATTR_FLAG_GETTER_CODE_67, 67},
                 {ATTR_FLAG_GETTER_CODE_65, 65}};
    for (const auto &c : codes)
        if (x->flags & (c.flag << shift))
            return c.code;
    return ATOM_VARARGS;
}

long attr_canget(t_attr *x)
{
    return x && !(x->flags & ATTR_FLAG_NO_GET) ? 1 : 0;
}

long attr_canset(t_attr *x)
{
    return x && !(x->flags & ATTR_FLAG_NO_SET) ? 1 : 0;
}

long attr_usercanget(t_attr *x)
{
    return x && !(x->flags & ATTR_FLAG_NO_USER_GET) ? 1 : 0;
}

long attr_usercanset(t_attr *x)
{
    return x && !(x->flags & ATTR_FLAG_NO_USER_SET) ? 1 : 0;
}

t_zov_err attr_filterget(t_attr *x, t_object *filter)
{
    return install_filter(x ? &x->filterget : nullptr, x, filter);
}

t_zov_err attr_filterset(t_attr *x, t_object *filter)
{
    return install_filter(x ? &x->filterset : nullptr, x, filter);
}

t_object *attr_get_filterset(t_attr *x)
{
    return x ? x->filterset : nullptr;
}

t_zov_err attr_getter(t_attr *x, void *owner, long *ac, t_atom **av)
{
    if (!x || !x->get || !ac || !av)
        return ERR_NONE;
    if (fn_cast<getter_fn>(x->get)(owner, x, ac, av) == ERR_NONE && x->filterget && *ac > 0 && *av)
        attr_run_filter(x->filterget, *ac, *av, owner, x);
    return ERR_NONE;
}

t_zov_err attr_setter(t_attr *x, void *owner, long ac, t_atom *av)
{
    if (!x || !x->set)
        return ERR_NONE;
    if (x->filterset)
        filtered_write(owner, x, ac, av, x->set);
    else
        fn_cast<setter_fn>(x->set)(owner, x, ac, av);
    return ERR_NONE;
}

t_zov_err attr_gettext(t_attr *x, void *owner, long *textsize, char **text, long maxatoms, long maxchars,
                       long flags)
{
    if (!x || !owner || !textsize || !text)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    attr_getter(x, owner, &ac, &av);
    block_holder value(av);
    attr_kind k = attr_kind_of(x->type);
    bool numeric = k == attr_kind::long_ || k == attr_kind::int32 || k == attr_kind::char_ ||
                   k == attr_kind::float32 || k == attr_kind::float64;
    if (ac <= 0 || !av || !(numeric || k == attr_kind::symbol || k == attr_kind::atom))
        return ERR_NONE;

    char *made = nullptr;
    bool from_method = false;
    if (t_symbol *name = attr_attr_sym(x, syms().string)) {
        from_method = true;
        if (method m = object_valid(owner) ? zgetfn(owner, name) : nullptr)
            fn_cast<string_fn>(m)(owner, x, &made);
    } else {
        long use = numeric && maxatoms > 0 ? std::min(ac, maxatoms) : ac;
        long size = 0;
        atom_gettext(use, av, &size, &made, flags);
    }
    block_holder made_hold(made);
    if (!made || !made[0])
        return ERR_NONE;

    bool cut = false;
    if (maxchars > 0) {
        long bytes = 0;
        if (charset_utf8_count(made, &bytes) > maxchars) {
            long offset = 0;
            if (charset_utf8_offset(made, maxchars, &offset) && offset >= 0) {
                made[offset] = '\0';
                cut = true;
            }
        }
    }
    if (maxatoms > 0 && maxatoms < ac && (from_method || numeric))
        cut = true;

    if (!*text || *textsize <= 0) {
        long size = static_cast<long>(std::strlen(made)) + 1 + (cut ? 4 : 0);
        *text = static_cast<char *>(sysmem_newptr(size));
        if (!*text) {
            *textsize = 0;
            return ERR_NO_MEMORY;
        }
        *textsize = size;
    }
    copy_bounded(made, *text, *textsize);
    if (cut)
        append_bounded(*text, *textsize, " ...");
    return ERR_NONE;
}

t_zov_err attr_setname(t_attr *x, t_symbol *s)
{
    if (!x)
        return ERR_BAD_POINTER;
    x->name = s ? s : ps_;
    return ERR_NONE;
}

// A plain attribute holding values converts them to the new type, so that
// its storage always fits count elements of the type it has.
t_zov_err attr_settype(t_attr *x, t_symbol *s)
{
    if (!x)
        return ERR_BAD_POINTER;
    if (!s || !s->s_name || !s->s_name[0])
        s = _sym_atom;
    if (!is_instance_of(x, _attribute_class)) {
        x->type = s;
        return ERR_NONE;
    }
    auto *a = reinterpret_cast<t_attribute *>(x);
    std::lock_guard<std::mutex> lock(a->mutex);
    if (s == x->type || a->count <= 0) {
        x->type = s;
        return ERR_NONE;
    }
    long oldwidth = attr_type_width(x, x->type);
    long n = static_cast<long>(held_elements(a, oldwidth));
    auto *values = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * static_cast<t_ptr_size>(sizeof(t_atom))));
    block_holder hold(values);
    if (values)
        read_storage(a, attr_kind_of(x->type), oldwidth, n, values);
    x->type = s;
    if (!values) {
        replace_storage(a, 0, 0, false);
        return ERR_NO_MEMORY;
    }
    long width = attr_type_width(x, s);
    if (!replace_storage(a, n, width, true))
        return ERR_NO_MEMORY;
    write_storage(a, attr_kind_of(s), width, n, values);
    return ERR_NONE;
}

t_zov_err attr_setmethod(t_attr *x, t_symbol *which, method m)
{
    if (!x || !which)
        return ERR_NONE;
    if (which == _sym_get)
        x->get = m ? m : class_default(x, syms().get_default);
    else if (which == _sym_set)
        x->set = m ? m : class_default(x, syms().set_default);
    else if ((which == ps_get_ext || which == ps_set_ext) &&
             !attr_pending_store_data(&x->ob, which, reinterpret_cast<void *>(m)))
        object_obex_storeflags(x, which, reinterpret_cast<t_object *>(m), CONTAINER_FLAG_DATA);
    return ERR_NONE;
}

t_zov_err attr_setflags(t_attr *x, long flags)
{
    if (!x)
        return ERR_BAD_POINTER;
    x->flags = flags;
    return ERR_NONE;
}

long attr_getflags(t_attr *x)
{
    return x ? static_cast<long>(x->flags) : 0;
}

// A caller's buffer smaller than the format receives as many placeholders
// as it holds.
t_zov_err attr_getformat(t_attr *x, void *owner, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_BAD_POINTER;
    auto n = reinterpret_cast<t_atom_long>(
        object_method_imp(x, _sym_getsize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    if (n > 4) {
        long vc = 0;
        t_atom *vv = nullptr;
        attr_getter(x, owner, &vc, &vv);
        sysmem_freeptr(vv);
        if (vc > 0)
            n = vc;
    }
    long count = static_cast<long>(std::clamp<t_atom_long>(n, 1, 9));
    if (!caller_or_new_atoms(ac, av, &count))
        return ERR_NO_MEMORY;
    for (long i = 0; i < count; ++i) {
        (*av)[i].a_type = ATOM_DOLLAR;
        (*av)[i].a_w.w_long = i + 1;
    }
    *ac = count;
    return ERR_NONE;
}

void *attr_register(t_attr *x, t_symbol *name_space, t_symbol *name)
{
    return x ? object_register(name_space, name, x) : nullptr;
}

// --- default accessors ---

t_zov_err attribute_method_get(void *, t_attr *x, long *ac, t_atom **av)
{
    if (!is_instance_of(x, _attribute_class) || !ac || !av)
        return ERR_BAD_POINTER;
    auto *a = reinterpret_cast<t_attribute *>(x);
    std::lock_guard<std::mutex> lock(a->mutex);
    attr_kind k = attr_kind_of(x->type);
    long width = attr_type_width(x, x->type);
    long n = static_cast<long>(held_elements(a, width));
    if (!caller_or_new_atoms(ac, av, &n))
        return ERR_NO_MEMORY;
    read_storage(a, k, width, n, *av);
    *ac = n;
    return ERR_NONE;
}

t_zov_err attribute_method_set(void *, t_attr *x, long ac, t_atom *av)
{
    if (!is_instance_of(x, _attribute_class))
        return ERR_BAD_POINTER;
    auto *a = reinterpret_cast<t_attribute *>(x);
    std::lock_guard<std::mutex> lock(a->mutex);
    return attribute_write_locked(a, ac, av);
}

t_zov_err attribute_threadspecific_method_get(void *, t_attr *x, long *ac, t_atom **av)
{
    if (!is_instance_of(x, _attribute_threadspecific_class) || !ac || !av)
        return ERR_BAD_POINTER;
    if (!one_atom(ac, av))
        return ERR_NO_MEMORY;
    auto key = reinterpret_cast<t_attribute_threadspecific *>(x)->key;
    **av = _threadspecific_attr_values.map.try_emplace(key, t_atom{}).first->second;
    *ac = 1;
    return ERR_NONE;
}

t_zov_err attribute_threadspecific_method_set(void *, t_attr *x, long ac, t_atom *av)
{
    if (!is_instance_of(x, _attribute_threadspecific_class))
        return ERR_BAD_POINTER;
    auto key = reinterpret_cast<t_attribute_threadspecific *>(x)->key;
    _threadspecific_attr_values.map[key] = ac >= 1 && av ? av[0] : t_atom{};
    return ERR_NONE;
}

t_zov_err attr_offset_get(void *owner, t_attr *x, long *ac, t_atom **av)
{
    if (!is_instance_of(x, _attr_offset_class) || !owner || !ac || !av)
        return ERR_BAD_POINTER;
    if (!one_atom(ac, av))
        return ERR_NO_MEMORY;
    const char *p = static_cast<const char *>(owner) + reinterpret_cast<t_attr_offset *>(x)->offset;
    read_element(attr_kind_of(x->type), p, *av, true);
    *ac = 1;
    return ERR_NONE;
}

t_zov_err attr_get_into(void *owner, t_attr *x, method f, long *ac, t_atom **av, t_atom *room, long roomsize)
{
    if (room && owner && f == fn_cast<method>(attr_offset_get) && roomsize >= 1 &&
        is_instance_of(x, _attr_offset_class)) {
        // attr_offset_get's own steps, into the room.
        read_element(attr_kind_of(x->type), static_cast<const char *>(owner) + reinterpret_cast<t_attr_offset *>(x)->offset,
                     room, true);
        *ac = 1;
        *av = room;
        return ERR_NONE;
    }
    if (room && owner && f == fn_cast<method>(attr_offset_array_get) && is_instance_of(x, _attr_offset_array_class) &&
        offset_array_count(owner, reinterpret_cast<t_attr_offset_array *>(x)) <= roomsize) {
        *ac = roomsize;
        *av = room;
    }
    return fn_cast<getter_fn>(f)(owner, x, ac, av);
}

t_zov_err attr_offset_set(void *owner, t_attr *x, long ac, t_atom *av)
{
    if (!is_instance_of(x, _attr_offset_class) || !owner || ac <= 0 || !av)
        return ERR_BAD_POINTER;
    char *p = static_cast<char *>(owner) + reinterpret_cast<t_attr_offset *>(x)->offset;
    write_element(attr_kind_of(x->type), p, av, true);
    return ERR_NONE;
}

t_zov_err attr_offset_array_get(void *owner, t_attr *x, long *ac, t_atom **av)
{
    if (!is_instance_of(x, _attr_offset_array_class) || !owner || !ac || !av)
        return ERR_BAD_POINTER;
    auto *a = reinterpret_cast<t_attr_offset_array *>(x);
    long n = static_cast<long>(offset_array_count(owner, a));
    if (!caller_or_new_atoms(ac, av, &n))
        return ERR_NO_MEMORY;
    attr_kind k = attr_kind_of(x->type);
    long width = attr_type_width(x, x->type);
    const char *base = static_cast<const char *>(owner) + a->offset;
    for (long i = 0; i < n; ++i)
        read_element(k, base + i * width, &(*av)[i], false);
    *ac = n;
    return ERR_NONE;
}

t_zov_err attr_offset_array_set(void *owner, t_attr *x, long ac, t_atom *av)
{
    if (!is_instance_of(x, _attr_offset_array_class) || !owner)
        return ERR_BAD_POINTER;
    auto *a = reinterpret_cast<t_attr_offset_array *>(x);
    t_atom_long n = ac > 0 && av ? std::min<t_atom_long>(a->size, ac) : 0;
    attr_kind k = attr_kind_of(x->type);
    long width = attr_type_width(x, x->type);
    char *base = static_cast<char *>(owner) + a->offset;
    for (t_atom_long i = 0; i < n; ++i)
        write_element(k, base + i * width, &av[i], false);
    if (a->offsetcount) {
        store(static_cast<char *>(owner) + a->offsetcount, n);
    } else if (long zero = zero_fill_width(k); zero > 0 && n < a->size) {
        // "atom" elements beyond the written ones keep their contents.
        std::memset(base + n * width, 0, static_cast<size_t>((a->size - n) * zero));
    }
    return ERR_NONE;
}

// --- filter wrappers ---

t_zov_err attr_filterget_wrap(void *owner, t_attr *x, long *ac, t_atom **av)
{
    if (!x || !x->get || !ac || !av)
        return ERR_BAD_POINTER;
    t_zov_err err = fn_cast<getter_fn>(x->get)(owner, x, ac, av);
    if (err == ERR_NONE && x->filterget && *ac > 0 && *av)
        attr_run_filter(x->filterget, *ac, *av, owner, x);
    return err;
}

t_zov_err attr_filterset_wrap(void *owner, t_attr *x, long ac, t_atom *av)
{
    if (!x || !x->set)
        return ERR_BAD_POINTER;
    if (!x->filterset)
        return fn_cast<setter_fn>(x->set)(owner, x, ac, av);
    return filtered_write(owner, x, ac, av, x->set);
}

t_zov_err attr_filterset_wrap_method(void *owner, t_attr *x, long ac, t_atom *av, method setter)
{
    if (!x || !x->filterset || !setter)
        return ERR_BAD_POINTER;
    return filtered_write(owner, x, ac, av, setter);
}

// --- method-backed setter ---

t_zov_err attr_typedfun_set(void *owner, t_attr *attr, long ac, t_atom *av)
{
    if (!attr)
        return ERR_BAD_POINTER;
    t_atom a{};
    t_atom *ap = &a;
    long n = 1;
    t_object *mo = nullptr;
    if (object_attr_getvalueof(attr, syms().typedfun, &n, &ap) == ERR_NONE && n >= 1 && ap) {
        if (ap->a_type == ATOM_OBJECT && is_instance_of(ap->a_w.w_obj, method_object_class()))
            mo = static_cast<t_object *>(ap->a_w.w_obj);
        if (ap != &a)
            sysmem_freeptr(ap);
    }
    if (!mo) {
        object_error(nullptr, "attr_typedfun_set: no method object");
        return ERR_NONE;
    }
    messlist *m = &reinterpret_cast<t_method_object *>(mo)->messlist_entry;
    if (!m->m_fun)
        return ERR_NONE;
    unsigned first = dispatch_first_type(m);
    if (dispatch_is_varargs_like(first))
        fn_cast<varargs_fn>(m->m_fun)(owner, m->m_sym, ac, av);
    else if (first != ATOM_PRIVATE && first != ATOM_VARARGS_RESULT)
        dispatch_typedmess_fun(owner, m, m->m_sym, ac < 0 ? 0 : ac, av);
    return ERR_NONE;
}

}
