// Interfaces: an object held in an instance answers what its owner's class
// lacks. The kernel reaches it through the class's decorator and attribute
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

const interface_entry *entry_of(t_class *c)
{
    const int n = s_count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i)
        if (s_entries[i].owner == c)
            return &s_entries[i];
    return nullptr;
}

void *interface_of(void *x, const interface_entry *e)
{
    return e ? *reinterpret_cast<void **>(static_cast<char *>(x) + e->offset) : nullptr;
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

void *interface_decorator(void *x, t_symbol *)
{
    return interface_of(x, entry_of(object_class(x)));
}

t_object *interface_attr_get(void *x, t_symbol *s)
{
    void *iface = interface_of(x, entry_of(object_class(x)));
    return iface ? object_attr_get(iface, s) : nullptr;
}

void *interface_attr_gettarget(void *x, t_symbol *s)
{
    t_class *c = object_class(x);
    if (class_attr_get(c, s))
        return x;
    void *iface = interface_of(x, entry_of(c));
    return iface && object_attr_get(iface, s) ? iface : x;
}

template <typename F> method to_method(F f) { return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f)); }

} // namespace

t_zov_err vdr_class_addinterface(void *c, void *interfaceclass, long byteoffset, long)
{
    auto *k = static_cast<t_class *>(c);
    if (!k || !interfaceclass || byteoffset < long(sizeof(t_object)) || byteoffset + long(sizeof(void *)) > k->c_size)
        return ERR_BAD_POINTER;
    const int n = s_count.load(std::memory_order_relaxed);
    if (n == k_max_interfaces || entry_of(k))
        return ERR_FAILED;
    s_entries[n] = {k, static_cast<t_class *>(interfaceclass), byteoffset};
    s_count.store(n + 1, std::memory_order_release);
    class_addmethod(k, to_method(interface_decorator), "decorator", ATOM_PRIVATE, 0);
    class_addmethod(k, to_method(interface_attr_get), "attr_get", ATOM_PRIVATE, 0);
    class_addmethod(k, to_method(interface_attr_gettarget), "attr_gettarget", ATOM_PRIVATE, 0);
    return ERR_NONE;
}

void *vdr_object_target(void *x, t_symbol *s)
{
    if (!x || !s || !object_valid(x))
        return x;
    t_class *c = object_class(x);
    const interface_entry *e = entry_of(c);
    if (!e || class_answers(c, s))
        return x;
    void *iface = interface_of(x, e);
    return iface && class_answers(object_class(iface), s) ? iface : x;
}
