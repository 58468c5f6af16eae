#include "core/object/classes/method_pending.h"
#include "core/object/classes/method_object.h"

#include "core/containers/hashtab.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/obex.h"
#include "zov/object.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

// What some waiting methods carry. Copies of the class's sticky method
// attributes, one set for each state of its sticky table that methods were
// added in: each method's object is given, when made, the attributes the
// table held at its addition. And the objects asked for by name before
// the rest: they go into the table in their turn, so its order is the
// order of the additions.
struct method_sticky {
    using set = std::vector<t_object *>;
    std::vector<std::unique_ptr<set>> sets; // the copies, owned
    const hashtab *source = nullptr;        // the table the newest set copies
    uint64_t generation = 0;                // the changes it has seen
    std::unordered_map<t_symbol *, const set *> of;
    std::unordered_map<t_symbol *, t_method_object *> ahead; // owned until stored

    ~method_sticky()
    {
        for (const auto &s : sets) {
            for (t_object *attr : *s)
                object_free(attr);
        }
        for (const auto &[name, mo] : ahead)
            object_free(mo);
    }
};

namespace {

// Making is rare (once per class at most), so one lock serves every class.
// Recursive: a clone or an attribute added while making sends messages,
// which may ask another class for a method object.
std::recursive_mutex &making_lock()
{
    static auto *lock = new std::recursive_mutex;
    return *lock;
}

std::atomic<uint64_t> s_sticky_generation{1};

void *copy_attr_cb(hashtab_entry *e, method_sticky::set *into)
{
    auto *attr = e ? static_cast<t_object *>(e->he_value) : nullptr;
    if (!object_valid(attr))
        return nullptr;
    if (t_object *copy = object_clone(attr))
        into->push_back(copy);
    return nullptr;
}

// The sticky attributes given to a method object added with them.
void apply_sticky(t_object *to, const method_sticky::set &attrs)
{
    for (t_object *attr : attrs) {
        t_object *clone = object_clone(attr);
        if (clone && object_addattr(to, clone) != ERR_NONE)
            object_free(clone);
    }
}

t_ptr_int first_waiting(method_waiting *w)
{
    return w && w->from > 2 ? w->from : 2;
}

messlist *waiting_entry(t_class *c, method_waiting *w, t_symbol *s)
{
    messlist *list = c->c_messlist;
    t_ptr_int from = first_waiting(w);
    if (!list || c->c_messcount <= from + 1)
        return nullptr;
    // Most often asked for: the method added last.
    if (list[c->c_messcount - 2].m_sym == s)
        return list + c->c_messcount - 2;
    for (messlist *m = list + from; m->m_sym; ++m) {
        if (m->m_sym == s)
            return m;
    }
    return nullptr;
}

// A new method object for the waiting entry M, with the sticky attributes
// it was added with.
t_method_object *made_object(method_sticky *kept, messlist *m)
{
    t_method_object *mo = method_object_new_messlist(m);
    if (mo && kept) {
        auto found = kept->of.find(m->m_sym);
        if (found != kept->of.end())
            apply_sticky(&mo->ob, *found->second);
    }
    return mo;
}

t_method_object *ahead_of(method_sticky *kept, t_symbol *s)
{
    if (!kept || kept->ahead.empty())
        return nullptr;
    auto found = kept->ahead.find(s);
    return found == kept->ahead.end() ? nullptr : found->second;
}

}

messlist *method_pending_lookup(t_class *c, t_symbol *s)
{
    method_waiting *w = method_waiting_of(c);
    messlist *m = waiting_entry(c, w, s);
    if (!m || !w || !w->sticky)
        return m;
    std::lock_guard<std::recursive_mutex> hold(making_lock());
    t_method_object *mo = ahead_of(w->sticky, s);
    return mo ? &mo->messlist_entry : m;
}

t_method_object *method_pending_ahead(t_class *c, t_symbol *s, hashtab *methods)
{
    method_waiting *w = method_waiting_of(c);
    if (!w || !method_object_class())
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(making_lock());
    if (!method_pending_held(c))
        return nullptr;
    messlist *m = waiting_entry(c, w, s);
    if (!m)
        return nullptr;
    if (t_method_object *mo = ahead_of(w->sticky, s))
        return mo;
    if (!w->sticky) {
        w->sticky = new (std::nothrow) method_sticky;
        if (!w->sticky)
            return nullptr;
    }
    t_method_object *mo = made_object(w->sticky, m);
    if (!mo)
        return nullptr;
    w->sticky->ahead[s] = mo;
    // Its place in a frozen table waits, but it is read like the others.
    if (methods && methods->h_readonly)
        obex_recursive_readonly_cb(&mo->ob);
    return mo;
}

bool method_pending_is_ahead(t_class *c, t_symbol *s)
{
    method_waiting *w = method_waiting_of(c);
    if (!w || !w->sticky)
        return false;
    std::lock_guard<std::recursive_mutex> hold(making_lock());
    return ahead_of(w->sticky, s) != nullptr;
}

void method_pending_make(t_class *c, hashtab *methods)
{
    if (!method_pending_held(c))
        return;
    std::lock_guard<std::recursive_mutex> hold(making_lock());
    method_waiting *w = method_waiting_of(c);
    // A message sent while making the class's objects finds them being made.
    if (!method_pending_held(c) || (w && w->making))
        return;
    if (w)
        w->making = true;
    method_sticky *sticky = w ? w->sticky : nullptr;
    if (methods && c->c_messlist && c->c_messcount > first_waiting(w) + 1) {
        bool frozen = methods->h_readonly != 0;
        for (messlist *m = c->c_messlist + first_waiting(w); m->m_sym; ++m) {
            t_method_object *mo = ahead_of(sticky, m->m_sym);
            if (mo)
                sticky->ahead.erase(m->m_sym);
            else
                mo = made_object(sticky, m);
            if (!mo)
                continue;
            hashtab_storeflags(methods, m->m_sym, mo, CONTAINER_FLAG_OBJ);
            if (frozen)
                obex_recursive_readonly_cb(&mo->ob);
        }
        // The slot lists made just now are read without locks too.
        if (frozen)
            hashtab_readonly(methods, 1);
    }
    if (w) {
        w->sticky = nullptr;
        w->any_sticky = false;
        w->making = false;
        delete sticky;
    }
    method_pending_setbits(c, kMethodPendingAllowed);
}

bool method_pending_sticky(t_class *c, t_symbol *name, hashtab *sticky)
{
    method_waiting *w = method_waiting_of(c);
    if (!w)
        return false;
    bool any = sticky && hashtab_getsize(sticky) > 0;
    // Only the thread adding the class's methods sets the flag.
    if (!any && !w->any_sticky)
        return true;
    std::lock_guard<std::recursive_mutex> hold(making_lock());
    if (!w->sticky) {
        w->sticky = new (std::nothrow) method_sticky;
        if (!w->sticky)
            return false;
    }
    method_sticky &k = *w->sticky;
    if (!any) {
        k.of.erase(name);
        return true;
    }
    uint64_t generation = s_sticky_generation.load(std::memory_order_relaxed);
    if (k.sets.empty() || k.source != sticky || k.generation != generation) {
        auto made = std::make_unique<method_sticky::set>();
        hashtab_funall(sticky, fn_cast<method>(copy_attr_cb), made.get());
        k.sets.push_back(std::move(made));
        k.source = sticky;
        k.generation = generation;
    }
    k.of[name] = k.sets.back().get();
    w->any_sticky = true;
    return true;
}

void method_pending_sticky_changed()
{
    s_sticky_generation.fetch_add(1, std::memory_order_relaxed);
}

void method_pending_forget(t_class *c)
{
    method_waiting *w = method_waiting_of(c);
    if (!w || !w->sticky)
        return;
    std::lock_guard<std::recursive_mutex> hold(making_lock());
    delete w->sticky;
    w->sticky = nullptr;
    w->any_sticky = false;
}
