// User gesture scopes, one per thread: nothing is shared, so nothing locks.
#include "zov/usergesture.h"

#include "core/object/messages/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/sysmem.h"

// Tracks which kinds of user gesture are open on the calling thread, as bits in a scope made by
// the first usergesture_begin and freed when the last bit is cleared. Subscribers added while a
// scope is open are called once by that closing usergesture_end, then freed with the list. Bits
// are not counted: after two begins with 1, a single end with 1 closes it.
struct _usergesture_scope {
    t_atom_ulong bits;
    linklist *subscribers; // made on the first subscription; owns its entries
};

namespace {

struct subscriber_entry {
    usergesture_subscriber fn;
    void *arg;
};

thread_local t_usergesture_scope *t_scope = nullptr;

// Matches on function and argument together, so one function may subscribe again with a different
// argument.
long usergesture_subscribercompare(void *a, void *b)
{
    auto *x = static_cast<subscriber_entry *>(a);
    auto *y = static_cast<subscriber_entry *>(b);
    return x->fn == y->fn && x->arg == y->arg;
}

void usergesture_end_subscriber(void *entry, void *)
{
    auto *e = static_cast<subscriber_entry *>(entry);
    e->fn(e->arg);
}

}

extern "C" {

t_usergesture_scope *usergesture_begin(t_atom_ulong bits)
{
    if (!t_scope) {
        t_scope = static_cast<t_usergesture_scope *>(sysmem_newptrclear(sizeof(t_usergesture_scope)));
        if (!t_scope)
            return nullptr;
        t_scope->bits = bits;
    } else if (!(t_scope->bits & bits)) {
        t_scope->bits |= bits;
    }
    return t_scope;
}

t_usergesture_scope *usergesture_end(t_atom_ulong bits)
{
    t_usergesture_scope *x = t_scope;
    if (!x)
        return nullptr;
    x->bits &= ~bits;
    // Other gestures are still open, so subscribers keep waiting: bits 3 ended with 1 leaves 2.
    if (x->bits)
        return x;
    // The key is cleared first, so a subscriber that begins a gesture gets a new scope.
    t_scope = nullptr;
    if (x->subscribers) {
        linklist_funall(x->subscribers, fn_cast<method>(usergesture_end_subscriber), nullptr);
        object_free(x->subscribers);
    }
    sysmem_freeptr(x);
    return nullptr;
}

long usergesture_isopen(t_atom_ulong bits)
{
    return t_scope && (t_scope->bits & bits) ? 1 : 0;
}

long usergesture_add_dova_undo_subscriber(usergesture_subscriber fn, void *arg)
{
    if (!t_scope || !fn)
        return 0;
    if (!t_scope->subscribers) {
        t_scope->subscribers = linklist_new_locktype(LINKLIST_LOCK_NONE);
        if (!t_scope->subscribers)
            return 0;
        // The list frees its entries with sysmem when it is freed, so they must come from
        // sysmem_newptr.
        linklist_flags(t_scope->subscribers, CONTAINER_FLAG_MEMORY);
    }
    subscriber_entry probe{fn, arg};
    void *found = nullptr;
    linklist_findfirst(t_scope->subscribers, &found, fn_cast<method>(usergesture_subscribercompare), &probe);
    // A pair that is already subscribed answers 0, the same as a failure.
    if (found)
        return 0;
    auto *e = static_cast<subscriber_entry *>(sysmem_newptr(sizeof(subscriber_entry)));
    if (!e)
        return 0;
    *e = probe;
    linklist_append(t_scope->subscribers, e);
    return 1;
}

}
