// Weak pointers, deletion watchers and object references. The first two
// learn of their object's end by attaching to it, which needs the object
// registered: they register it under a unique name when it is not.
#include "core/object/instances/weakptr.h"

#include "core/object/messages/dispatch.h"

#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

// Made by weakptr_new. A null name means the attachment did not succeed or there was no object:
// weakptr_lock then gives null and weakptr_detach has nothing to undo.
struct _weakptr {
    t_object ob;
    t_object *thing;      // null once the object has been freed
    t_symbol *name;       // the object's registered name
    t_symbol *name_space; // and its name space, which need not be "nobox"
};

// deleted is the answer, not thing: thing keeps its old address after the object's end, so it may
// be used only while deleted is 0.
struct _objectdeletionwatcher {
    t_object ob;
    t_object *thing;
    long deleted;
};

// Holds a bare pointer: it neither attaches to the object nor retains it, so thing is not cleared
// when the object goes.
struct _object_reference {
    t_object ob;
    t_object *thing;
};

namespace {

t_class *s_weakptr_class = nullptr;
t_class *s_watcher_class = nullptr;
t_class *s_object_reference_class = nullptr;

// The reference taken by a successful lookup is dropped the way
// weakptr_unlock drops its own.
void weakptr_detach(t_weakptr *x)
{
    if (!x->thing || !x->name)
        return;
    // Looks the object up by name instead of using thing directly, so the detach works on an
    // object held by its own reference. When the lookup finds nothing there is nothing to detach.
    if (auto *found = static_cast<t_object *>(object_findregistered_retain(x->name_space, x->name))) {
        object_detach_byptr(x, found);
        object_release(found);
    }
}

void weakptr_notify(t_weakptr *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    // Other messages, and a free sent by some other object, leave the pointer as it is. Clearing
    // thing here is what makes weakptr_lock give null afterwards and weakptr_free skip its detach.
    if (msg == _sym_free && sender && sender == x->thing) {
        object_detach_byptr(x, sender);
        x->thing = nullptr;
    }
}

void weakptr_free(t_weakptr *x)
{
    weakptr_detach(x);
    x->thing = nullptr;
}

void watcher_notify(t_objectdeletionwatcher *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == _sym_free)
        x->deleted = 1;
}

void watcher_free(t_objectdeletionwatcher *x)
{
    // The flag is tested first because thing is stale once the object has been freed.
    if (!x->deleted && x->thing)
        object_detach_byptr(x, x->thing);
}

void watcher_initclass()
{
    if (s_watcher_class)
        return;
    t_class *c = class_new("objectdeletionwatcher", fn_cast<method>(objectdeletionwatcher_new),
                           fn_cast<method>(watcher_free), sizeof(t_objectdeletionwatcher), nullptr,
                           ATOM_PRIVATE, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(watcher_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    // Set last, so a failed class_new leaves it null and the next objectdeletionwatcher_new tries
    // again.
    s_watcher_class = c;
}

void object_reference_free(t_object_reference *) {}

void *object_reference_decorator(t_object_reference *x, t_symbol *)
{
    return x->thing;
}

}

void weakptr_initclass()
{
    if (s_weakptr_class)
        return;
    t_class *c = class_new("weakptr", fn_cast<method>(weakptr_new), fn_cast<method>(weakptr_free),
                           sizeof(t_weakptr), nullptr, ATOM_PRIVATE, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(weakptr_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_weakptr_class = c;
}

void object_reference_initclass()
{
    if (s_object_reference_class)
        return;
    t_class *c = class_new("object_reference", fn_cast<method>(object_reference_new),
                           fn_cast<method>(object_reference_free), sizeof(t_object_reference), nullptr,
                           ATOM_PRIVATE, 0);
    if (!c)
        return;
    class_addmethod(c, fn_cast<method>(object_reference_decorator), "decorator", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(object_clone_generic), "object_clone", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_object_reference_class = c;
}

extern "C" {

t_weakptr *weakptr_new(t_object *x)
{
    if (!s_weakptr_class)
        return nullptr;
    auto *w = static_cast<t_weakptr *>(object_alloc(s_weakptr_class));
    if (!w)
        return nullptr;
    w->thing = x;
    w->name = nullptr;
    w->name_space = nullptr;
    // The object may already be registered under another name or name space, so the pair actually
    // in force is read back for later lookups.
    if (x && object_attach_byptr_register(w, x, _sym_nobox) == ERR_NONE)
        object_findregisteredbyptr(&w->name_space, &w->name, x);
    return w;
}

// A non-null result carries a reference, to be given back through weakptr_unlock.
t_object *weakptr_lock(t_weakptr *x)
{
    if (!x || !x->thing || !x->name)
        return nullptr;
    return static_cast<t_object *>(object_findregistered_retain(x->name_space, x->name));
}

// The result is null in every case, so a caller can clear its locked pointer in the same
// statement.
void *weakptr_unlock(t_weakptr *x)
{
    if (x && x->thing)
        object_release(x->thing);
    return nullptr;
}

// Takes no reference, unlike weakptr_lock, so the result does not keep the object alive.
t_object *weakptr_get(t_weakptr *x)
{
    return x ? x->thing : nullptr;
}

t_objectdeletionwatcher *objectdeletionwatcher_new(t_object *x)
{
    watcher_initclass();
    if (!s_watcher_class)
        return nullptr;
    auto *w = static_cast<t_objectdeletionwatcher *>(object_alloc(s_watcher_class));
    if (!w)
        return nullptr;
    w->thing = x;
    w->deleted = 0;
    // No object counts as one already gone: the watcher answers 1 from the start and never
    // attaches.
    if (!x) {
        w->deleted = 1;
        return w;
    }
    t_symbol *name_space = object_namespace(x);
    // An object without a name space, or with the empty one, is registered in "nobox".
    if (!name_space || name_space == ps_)
        name_space = _sym_nobox;
    object_attach_byptr_register(w, x, name_space);
    return w;
}

long objectdeletionwatcher_wasobjectdeleted(t_objectdeletionwatcher *x)
{
    return x ? x->deleted : 1;
}

t_object_reference *object_reference_new(t_object *x)
{
    if (!s_object_reference_class)
        return nullptr;
    auto *r = static_cast<t_object_reference *>(object_alloc(s_object_reference_class));
    if (r)
        r->thing = x;
    return r;
}

}
