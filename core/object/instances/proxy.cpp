// Proxies: inlets whose receiver passes every message on to the owner's
// ordinary methods while telling it, per thread, which inlet it came
// through.
#include "core/object/instances/proxy.h"

#include "core/object/messages/dispatch.h"
#include "core/object/messages/inlet.h"
#include "core/object/messages/outlet.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

namespace {

// A proxy stands as the receiver of an inlet and holds what it needs to forward without a lookup:
// the owner, the number to report and the owner's methods. The inlet and the proxy point at each
// other, through i_receiver and p_inlet, and both ends have to change together.
struct t_proxy {
    // Has to stay first: a pointer to the proxy is cast to t_object and back.
    t_object p_ob;
    t_atom_long *p_slot;     // a word inside the owner, or null
    t_object *p_owner;
    t_atom_long p_number;
    method p_int;            // the owner's methods, looked up once
    method p_bang;
    method p_float;
    method p_list;
    t_symbol *p_anything;    // set by "anythingmap"
    // Null while no inlet is attached.
    t_inlet *p_inlet;
};

t_class *s_proxy_class = nullptr;
// Each thread has its own active proxy and number, so messages passing on different threads don't
// disturb each other there. The word behind p_slot is shared by all threads. A key of 0 counts as
// not made yet.
t_systhread_key s_proxy_activeproxy = 0;
t_systhread_key s_proxy_activeid = 0;

using bang_fn = void *(*)(void *);
using long_fn = void *(*)(void *, t_atom_long);
using double_fn = void *(*)(void *, double);
using varargs_fn = void *(*)(void *, t_symbol *, long, t_atom *);

void *active_proxy()
{
    return s_proxy_activeproxy ? systhread_getspecific(s_proxy_activeproxy) : nullptr;
}

// The number is kept in the thread's pointer value itself, not in memory it points to. A thread
// that has stored nothing reads null, hence 0, the same answer as for no proxy.
t_atom_long active_id()
{
    return s_proxy_activeid ? reinterpret_cast<t_ptr_int>(systhread_getspecific(s_proxy_activeid)) : 0;
}

void set_active(void *proxy, t_atom_long id)
{
    if (!s_proxy_activeproxy || !s_proxy_activeid)
        return;
    systhread_setspecific(s_proxy_activeproxy, proxy);
    systhread_setspecific(s_proxy_activeid, reinterpret_cast<void *>(static_cast<t_ptr_int>(id)));
}

// Whether p receives one of owner's inlets. Only addresses are compared, so
// a proxy freed meanwhile is never read.
bool feeds(void *p, void *owner)
{
    if (!p)
        return false;
    for (auto *in = static_cast<t_inlet *>(inlet_nth(owner, 1)); in; in = in->i_next) {
        if (in->i_receiver == p)
            return true;
    }
    return false;
}

// The steps around every message that passes a proxy; nested passes give
// the outer number back on return.
class passing {
public:
    // The initialisers save the old proxy, number and slot word before the body overwrites them.
    // If a message through number 1 leads to one through number 2 on the same thread, the inner
    // object saves 1 and its destructor puts 1 back.
    explicit passing(t_proxy *x)
        : m_x(x), m_proxy(active_proxy()), m_id(active_id()), m_slot(x->p_slot ? *x->p_slot : 0)
    {
        if (x->p_slot)
            *x->p_slot = x->p_number;
        set_active(x, x->p_number);
    }
    ~passing()
    {
        set_active(m_proxy, m_id);
        if (m_x->p_slot)
            *m_x->p_slot = m_slot;
    }
    passing(const passing &) = delete;
    passing &operator=(const passing &) = delete;

private:
    t_proxy *m_x;
    void *m_proxy;
    t_atom_long m_id;
    t_atom_long m_slot;
};

void proxy_bang(t_proxy *x)
{
    // The named object lives until the function returns, so the owner's method runs with this
    // proxy active and the old state comes back only afterwards.
    passing p(x);
    if (x->p_bang)
        fn_cast<bang_fn>(x->p_bang)(x->p_owner);
    else
        object_error(x->p_owner, "doesn't understand \"%s\"", "bang");
}

void proxy_int(t_proxy *x, t_atom_long v)
{
    passing p(x);
    if (x->p_int)
        fn_cast<long_fn>(x->p_int)(x->p_owner, v);
    else
        object_error(x->p_owner, "doesn't understand \"%s\"", "int");
}

void proxy_float(t_proxy *x, double f)
{
    passing p(x);
    if (x->p_float)
        fn_cast<double_fn>(x->p_float)(x->p_owner, f);
    else
        object_error(x->p_owner, "doesn't understand \"%s\"", "float");
}

void proxy_list(t_proxy *x, t_symbol *s, long ac, t_atom *av)
{
    passing p(x);
    // Without a list method of its own the owner still gets the message by selector, through
    // typedmess, instead of an error as in proxy_bang.
    if (x->p_list)
        fn_cast<varargs_fn>(x->p_list)(x->p_owner, s, ac, av);
    else
        typedmess(x->p_owner, s, static_cast<short>(ac), av);
}

void proxy_anything(t_proxy *x, t_symbol *s, long ac, t_atom *av)
{
    passing p(x);
    // With a mapped method the original selector travels as the first argument, ahead of the count
    // and the atoms, so one method can tell the messages apart.
    if (x->p_anything)
        object_method(x->p_owner, x->p_anything, s, reinterpret_cast<void *>(static_cast<t_ptr_int>(ac)), av);
    else
        typedmess(x->p_owner, s, static_cast<short>(ac), av);
}

void proxy_free(t_proxy *)
{
}

// The owner keeps its inlet when a proxy lets it go.
void adopt(t_proxy *x, t_inlet *in)
{
    x->p_inlet = in;
    if (in)
        in->i_receiver = &x->p_ob;
}

// Finishes a proxy whose inlet was just made with it as receiver, so only the pointer back is
// missing. If no inlet could be made, the proxy is freed and the caller gets null.
void *attached(t_proxy *x, t_inlet *in)
{
    if (!in) {
        object_free(x);
        return nullptr;
    }
    x->p_inlet = in;
    return x;
}

// Null for anything that is not a live proxy, and for every object until the class is registered.
t_proxy *proxy_cast(void *x)
{
    return s_proxy_class && object_valid(x) && object_class(x) == s_proxy_class ? static_cast<t_proxy *>(x)
                                                                                 : nullptr;
}

}

void proxy_initclass()
{
    if (s_proxy_class)
        return;
    // The keys are tested one by one, so a call after a failed class_new reuses those already
    // made.
    if (!s_proxy_activeproxy)
        systhread_key_create(&s_proxy_activeproxy, nullptr);
    if (!s_proxy_activeid)
        systhread_key_create(&s_proxy_activeid, nullptr);
    t_class *c = class_new("proxy", fn_cast<method>(proxy_new), fn_cast<method>(proxy_free), sizeof(t_proxy),
                           nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(proxy_bang), "bang", 0);
    class_addmethod(c, fn_cast<method>(proxy_int), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(proxy_float), "float", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(proxy_list), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(proxy_anything), "anything", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(proxy_anythingmap), "anythingmap", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(proxy_checkin), "checkin", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    // Set last: until then proxy_construct and proxy_cast answer null.
    s_proxy_class = c;
}

t_class *proxy_class()
{
    return s_proxy_class;
}

// Makes a proxy without an inlet; the callers attach one. A null owner is accepted and leaves the
// four methods null, while an invalid one is refused.
void *proxy_construct(void *owner, t_atom_long number, t_atom_long *slot)
{
    if (!s_proxy_class || (owner && !object_valid(owner)))
        return nullptr;
    auto *x = static_cast<t_proxy *>(object_alloc(s_proxy_class));
    if (!x)
        return nullptr;
    auto *o = static_cast<t_object *>(owner);
    x->p_slot = slot;
    x->p_owner = o;
    x->p_number = number;
    // The lookup happens here only, so a method the owner's class gains later is not seen by this
    // proxy.
    x->p_int = o ? zgetfn(o, _sym_int) : nullptr;
    x->p_bang = o ? zgetfn(o, _sym_bang) : nullptr;
    x->p_float = o ? zgetfn(o, _sym_float) : nullptr;
    x->p_list = o ? zgetfn(o, _sym_list) : nullptr;
    x->p_anything = nullptr;
    x->p_inlet = nullptr;
    if (slot)
        *slot = 0;
    // The flag goes on the class, so it holds for all instances of the owner's class.
    if (o)
        object_class(o)->c_flags |= kClassFlagHasProxies;
    return x;
}

// Hides the number while the owner sends from an outlet. With 2 active it returns 2 and leaves 0;
// handing that 2 to proxy_exitoutlet_formaster restores it. The active proxy itself stays set,
// which is how the exit call still recognises the owner.
t_atom_long proxy_enteroutlet_formaster(void *owner)
{
    t_atom_long id = active_id();
    if (id == 0 || !feeds(active_proxy(), owner))
        return 0;
    systhread_setspecific(s_proxy_activeid, nullptr);
    return id;
}

void proxy_exitoutlet_formaster(void *owner, t_atom_long number)
{
    if (number != 0 && feeds(active_proxy(), owner))
        systhread_setspecific(s_proxy_activeid, reinterpret_cast<void *>(static_cast<t_ptr_int>(number)));
}

void proxy_anythingmap(void *x, t_symbol *selector)
{
    if (t_proxy *p = proxy_cast(x))
        p->p_anything = selector;
}

// Answers 0 if the owner can take the type and 1 if not. A float to an owner with only an int
// method finds no direct match, then passes on the number test and gives 0.
long proxy_checkin(void *x, void *outlet, t_symbol *type)
{
    t_proxy *p = proxy_cast(x);
    if (!p || !p->p_owner)
        return 1;
    t_object *o = p->p_owner;
    if (egetfn(o, type) != fn_cast<method>(nullfn))
        return 0;
    // An exact outlet accepts a direct match only, so this comes before the fallbacks.
    if (outlet && outlet_getexact(outlet))
        return 1;
    if (zgetfn(o, _sym_anything))
        return 0;
    if ((type == _sym_list || type == _sym_float || type == _sym_int) &&
        (zgetfn(o, _sym_int) || zgetfn(o, _sym_float)))
        return 0;
    return 1;
}

extern "C" {

void *proxy_new(void *owner, t_atom_long number, t_atom_long *slot)
{
    auto *x = static_cast<t_proxy *>(proxy_construct(owner, number, slot));
    if (!x)
        return nullptr;
    return attached(x, static_cast<t_inlet *>(inlet4(owner, x, nullptr, nullptr)));
}

void *proxy_append(void *owner, t_atom_long number, t_atom_long *slot)
{
    auto *x = static_cast<t_proxy *>(proxy_construct(owner, number, slot));
    if (!x)
        return nullptr;
    return attached(x, static_cast<t_inlet *>(inlet_append(owner, x, nullptr, nullptr)));
}

void *proxy_insert(void *owner, t_atom_long number, t_atom_long *slot, void *after)
{
    t_proxy *a = nullptr;
    // Tested before anything is made, so a wrong neighbour leaves nothing to undo.
    if (after && !(a = proxy_cast(after)))
        return nullptr;
    auto *x = static_cast<t_proxy *>(proxy_construct(owner, number, slot));
    if (!x)
        return nullptr;
    return attached(x, static_cast<t_inlet *>(
                           inlet_insert_after(owner, x, nullptr, nullptr, a ? a->p_inlet : nullptr)));
}

void *proxy_new_forinlet(void *owner, t_atom_long number, t_atom_long *slot, void *inlet)
{
    auto *x = static_cast<t_proxy *>(proxy_construct(owner, number, slot));
    // Something that is not an inlet leaves the proxy unattached but still returned, unlike
    // proxy_new, which fails without one.
    if (x)
        adopt(x, inlet_isinlet(inlet) ? static_cast<t_inlet *>(inlet) : nullptr);
    return x;
}

void proxy_setinletptr(void *x, void *inlet)
{
    t_proxy *p = proxy_cast(x);
    if (!p)
        return;
    // The old inlet goes back to the owner before adopt overwrites p_inlet, the only record of it
    // here. Passing the same inlet again ends with the proxy as receiver once more.
    if (p->p_inlet)
        p->p_inlet->i_receiver = p->p_owner;
    adopt(p, inlet_isinlet(inlet) ? static_cast<t_inlet *>(inlet) : nullptr);
}

void *proxy_getinletptr(void *x)
{
    t_proxy *p = proxy_cast(x);
    return p ? p->p_inlet : nullptr;
}

void proxy_delete(void *x)
{
    t_proxy *p = proxy_cast(x);
    if (!p)
        return;
    // The inlet goes first, so that it is never left with a freed receiver.
    if (p->p_inlet)
        inlet_delete(p->p_inlet);
    object_free(p);
}

t_atom_long proxy_getinlet(void *owner)
{
    // An object further along the chain may ask while another object's proxy is active; it feeds
    // none of its inlets, so the answer is 0.
    void *p = active_proxy();
    return p && feeds(p, owner) ? active_id() : 0;
}

}
