// Object registration, attachment and notification. Nothing registers yet,
// so no object has clients or servers: these calls only check their
// arguments.
#include "core/object/registration.h"

#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/post.h"

extern "C" {
// Recursive, so a thread that already holds it can take it again.
t_systhread_mutex _reg_object_mutex = nullptr;
}

namespace {

constexpr long kPointerMapSlots = 3499;

hashtab *s_reg_object_namespace = nullptr;
hashtab *s_reg_object_ptrmap = nullptr;

}

// Each part is made only when still missing, so a repeated call retries just what failed before.
// Only a missing name-space table makes it return -1.
long reg_object_registry_init()
{
    if (!_reg_object_mutex && systhread_mutex_new(&_reg_object_mutex, SYSTHREAD_MUTEX_RECURSIVE) != 0)
        _reg_object_mutex = nullptr;
    if (!s_reg_object_namespace)
        s_reg_object_namespace = hashtab_new(0);
    if (!s_reg_object_namespace) {
        object_error(nullptr, "couldn't make registered object namespace");
        return -1;
    }
    if (!s_reg_object_ptrmap)
        s_reg_object_ptrmap = hashtab_new(kPointerMapSlots);
    return 0;
}

extern "C" {

// The message and its data are ignored; the result says only whether x is a valid object.
t_zov_err object_notify(void *x, t_symbol *, void *)
{
    return object_valid(x) ? ERR_NONE : ERR_FAILED;
}

t_zov_err object_unregister(void *)
{
    return ERR_NONE;
}

// Clears both results before failing, so a caller that ignores the error reads null and not stale
// pointers.
t_zov_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **name, void *)
{
    if (name_space)
        *name_space = nullptr;
    if (name)
        *name = nullptr;
    return ERR_FAILED;
}

t_zov_err object_detach(t_symbol *, t_symbol *, void *)
{
    return ERR_FAILED;
}

t_zov_err object_decrement_registered(void *)
{
    return ERR_NONE;
}

}
