#include "core/object/classes/method_pending.h"

#include "core/containers/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"

#include <mutex>

namespace {

// Making is rare (once per class at most), so one lock serves every class.
std::mutex &making_lock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

}

messlist *method_pending_lookup(t_class *c, t_symbol *s)
{
    messlist *list = c->c_messlist;
    if (!list || c->c_messcount < 4)
        return nullptr;
    for (messlist *m = list + 2; m->m_sym; ++m) {
        if (m->m_sym == s)
            return m;
    }
    return nullptr;
}

void method_pending_make(t_class *c, hashtab *methods)
{
    if (!method_pending_held(c))
        return;
    std::lock_guard<std::mutex> hold(making_lock());
    if (!method_pending_held(c))
        return;
    if (methods && c->c_messlist) {
        bool frozen = methods->h_readonly != 0;
        for (messlist *m = c->c_messlist + 2; m->m_sym; ++m) {
            t_method_object *mo = method_object_new_messlist(m);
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
    method_pending_setbits(c, kMethodPendingAllowed);
}
