// Interfaces: objects held in an instance answer what its owner's class
// lacks, each the names its own class knows. A class may carry several;
// they are asked in the order they were attached, after the class itself.
// The kernel reaches them through the class's decorator and attribute
// hooks; the layer's own calls pick the target first.
#include "zov/vidra.h"

#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <atomic>
#include <cstring>

namespace {

struct interface_entry {
    t_class *owner;
    t_class *iface;
    long offset;
};

// Appended while classes are set up, read by every dispatch without a lock:
// an entry is complete before the count that shows it.
constexpr int k_max_interfaces = 256;
interface_entry s_entries[k_max_interfaces];
std::atomic<int> s_count{0};

bool has_interface(t_class *c)
{
    const int n = s_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (s_entries[i].owner == c)
            return true;
    return false;
}

// The first interface object of x, in attaching order, that pred accepts;
// null when none does (or x's class has none, or none is made yet).
template <typename Pred> void *first_interface(void *x, Pred pred)
{
    t_class *c = object_class(x);
    const int n = s_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) {
        const interface_entry &e = s_entries[i];
        if (e.owner != c)
            continue;
        void *iface = *reinterpret_cast<void **>(static_cast<char *>(x) + e.offset);
        if (iface && pred(iface))
            return iface;
    }
    return nullptr;
}

bool class_answers(t_class *c, t_symbol *s)
{
    if (!c || !s)
        return false;
    messlist *m = class_mess(c, s);
    if (m && m->m_fun && m->m_fun != reinterpret_cast<method>(reinterpret_cast<void (*)()>(method_false)))
        return true;
    if (class_attr_get(c, s))
        return true;
    // "getname" reads the attribute "name".
    return std::strncmp(s->s_name, "get", 3) == 0 && s->s_name[3] && class_attr_get(c, gensym(s->s_name + 3));
}

void *answering_interface(void *x, t_symbol *s)
{
    return first_interface(x, [s](void *iface) { return class_answers(object_class(iface), s); });
}

// A name no interface knows goes to the first one, which answers it as an
// object that lacks it.
void *interface_decorator(void *x, t_symbol *s)
{
    if (void *iface = answering_interface(x, s))
        return iface;
    return first_interface(x, [](void *) { return true; });
}

t_object *interface_attr_get(void *x, t_symbol *s)
{
    t_object *attr = nullptr;
    first_interface(x, [&](void *iface) { return (attr = object_attr_get(iface, s)) != nullptr; });
    return attr;
}

void *interface_attr_gettarget(void *x, t_symbol *s)
{
    if (class_attr_get(object_class(x), s))
        return x;
    void *iface = first_interface(x, [s](void *i) { return object_attr_get(i, s) != nullptr; });
    return iface ? iface : x;
}

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

} // namespace

t_zov_err vdr_class_addinterface(void *c, void *interfaceclass, long byteoffset, long)
{
    auto *k = static_cast<t_class *>(c);
    if (!k || !interfaceclass || byteoffset < long(sizeof(t_object)) || byteoffset + long(sizeof(void *)) > k->c_size)
        return ERR_BAD_POINTER;
    const int n = s_count.load(std::memory_order_relaxed);
    if (n == k_max_interfaces)
        return ERR_FAILED;
    for (int i = 0; i < n; ++i) {
        const interface_entry &e = s_entries[i];
        if (e.owner != k)
            continue;
        if (e.iface == interfaceclass)
            return ERR_FAILED;
        // Two interfaces sharing any byte of their place would read each
        // other's pointer.
        if (byteoffset < e.offset + long(sizeof(void *)) && e.offset < byteoffset + long(sizeof(void *)))
            return ERR_BAD_POINTER;
    }
    const bool first = !has_interface(k);
    s_entries[n] = {k, static_cast<t_class *>(interfaceclass), byteoffset};
    s_count.store(n + 1, std::memory_order_release);
    if (first) {
        class_addmethod(k, to_method(interface_decorator), "decorator", ATOM_PRIVATE, 0);
        class_addmethod(k, to_method(interface_attr_get), "attr_get", ATOM_PRIVATE, 0);
        class_addmethod(k, to_method(interface_attr_gettarget), "attr_gettarget", ATOM_PRIVATE, 0);
    }
    return ERR_NONE;
}

void *vdr_object_target(void *x, t_symbol *s)
{
    if (!x || !s || !object_valid(x))
        return x;
    if (class_answers(object_class(x), s))
        return x;
    void *iface = answering_interface(x, s);
    return iface ? iface : x;
}
