#include "ui/console/referents.h"

#include "core/object/instances/local_tls.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <atomic>
#include <mutex>

namespace {

// Two threads posting for one new object attach it once.
std::mutex s_attaching;
std::atomic<t_atom_long> s_serials{0};

// A poster posts many rows in a run: each thread keeps the last object it
// found, good while no entry has left the table since (the count moves after
// the entry goes, so a reading taken before the removal is never kept).
std::atomic<unsigned long> s_removals{0};

struct last_referent {
    t_object *obj;
    t_atom_long serial;
    unsigned long removals;
};

ZOV_LOCAL_TLS constinit thread_local last_referent t_last{nullptr, 0, 0};

void remember(t_object *obj, t_atom_long serial, unsigned long removals)
{
    t_last = {obj, serial, removals};
}

void removed()
{
    s_removals.fetch_add(1, std::memory_order_acq_rel);
}

// Made on first use, from whichever thread posts first.
hashtab *table()
{
    static hashtab *const s_zovwindow_referents = hashtab_new(0);
    return s_zovwindow_referents;
}

t_symbol *key(t_object *obj)
{
    return reinterpret_cast<t_symbol *>(obj);
}

}

t_atom_long referents_serial(t_object *obj)
{
    if (!obj)
        return 0;
    const unsigned long removals = s_removals.load(std::memory_order_acquire);
    if (t_last.obj == obj && t_last.removals == removals)
        return t_last.serial;
    t_atom_long serial = 0;
    if (hashtab_lookuplong(table(), key(obj), &serial) != ERR_NONE)
        return 0;
    remember(obj, serial, removals);
    return serial;
}

t_atom_long referents_enter(t_object *obj, t_object *attacher)
{
    if (t_atom_long serial = referents_serial(obj))
        return serial;
    if (!obj || !attacher)
        return 0;
    std::lock_guard<std::mutex> lock(s_attaching);
    if (t_atom_long serial = referents_serial(obj))
        return serial;
    const unsigned long removals = s_removals.load(std::memory_order_acquire);
    if (object_attach_byptr_register(attacher, obj, _sym_nobox) != ERR_NONE)
        return 0;
    const t_atom_long serial = ++s_serials;
    hashtab_storelong(table(), key(obj), serial);
    remember(obj, serial, removals);
    return serial;
}

void referents_forget(t_object *obj)
{
    if (!obj)
        return;
    hashtab_chuckkey(table(), key(obj));
    removed();
}

void referents_detach_all(t_object *attacher)
{
    long count = 0;
    t_symbol **keys = nullptr;
    std::lock_guard<std::mutex> lock(s_attaching);
    if (hashtab_getkeys(table(), &count, &keys) == ERR_NONE && keys) {
        for (long i = 0; i < count; ++i)
            object_detach_byptr(attacher, reinterpret_cast<t_object *>(keys[i]));
        sysmem_freeptr(keys);
    }
    hashtab_clear(table());
    removed();
}
