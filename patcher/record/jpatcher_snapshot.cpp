// The patcher's side of snapshots: it makes the snapshot list, answers the
// list's questions through its parameter hub, and applies payloads.
#include "patcher/record/jpatcher_snapshot.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_internal.h"
#include "parameters/parameter_hub.h"
#include "parameters/snapshotlist.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/sysmem.h"

namespace {

// Gives a patcher its snapshot list and answers that list's questions with what its parameter hub
// knows. jpatcher_init_snapshotlist installs the answering methods on the patcher, sets up the
// list and stores it under one key, through which the getter, the writer and the free routine find
// it again. When a payload is made, the hub's values go under "valuedictionary"; when one is
// applied, the same entry goes back to the hub, then child entries go to the objects they name.
// Restoring ends with notices to the patcher and its boxes, and a queued step that sets the
// validity attribute.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Storing, looking up and removing the list must all use this one key, or the list would not be
// found again.
t_symbol *key_list()
{
    static t_symbol *s = gensym("jpatcher_snapshotlist");
    return s;
}

t_object *hub_of(t_jpatcher *x)
{
    return parameter_get_hub_for_patcher(&x->p_ob, 0);
}

// Without a hub the answer is null, which reads as no; otherwise the hub's own answer is passed
// on.
void *cansnapshot(t_jpatcher *x)
{
    t_object *hub = hub_of(x);
    return hub ? object_method(hub, sym("hasparameters")) : nullptr;
}

void *snapshotname(t_jpatcher *x)
{
    return x->p_name;
}

void createsnapshotpayload(t_jpatcher *x, t_symbol **type, t_symbol **subtype, t_symbol **name,
                           t_dictionary **payload)
{
    t_object *hub = hub_of(x);
    // Cleared before the hub is tested, so a caller finds null after the early return. The other
    // outputs are left as they were in that case.
    if (payload)
        *payload = nullptr;
    if (!hub)
        return;
    if (type)
        *type = sym("patcher");
    if (subtype)
        *subtype = sym("Undefined");
    if (name)
        *name = x->p_name;
    if (!payload)
        return;
    // The hub fills a dictionary of its own, which is nested in the payload under the key that
    // jpatcher_applysnapshotpayload reads.
    t_dictionary *values = dictionary_new();
    object_method(hub, sym("getvaluedictionary"), values);
    *payload = dictionary_new();
    dictionary_appenddictionary(*payload, sym("valuedictionary"), reinterpret_cast<t_object *>(values));
}

void applysnapshotpayload(t_jpatcher *x, t_dictionary *payload)
{
    jpatcher_applysnapshotpayload(&x->p_ob, payload);
}

void getsearchdata(t_jpatcher *x, void *, t_symbol **name, t_symbol **type)
{
    if (name)
        *name = x->p_name;
    if (type)
        *type = sym("patcher");
}

void *getsnapshotlist(t_jpatcher *x)
{
    return jpatcher_get_snapshotlist(&x->p_ob);
}

void backtodefault_method(t_jpatcher *x, t_symbol *)
{
    jpatcher_backtodefault(&x->p_ob);
}

// Queued: the list becomes valid once the restore that asked for it is over.
void mark_valid(t_jpatcher *x, t_symbol *, short, t_atom *)
{
    if (object_attr_get(x, sym("snapshotvalid")))
        object_attr_setlong(x, sym("snapshotvalid"), 1);
}

// Each entry is expected to be a dictionary with a "boxpath" symbol. An entry that is no
// dictionary, has no path or resolves to no object is passed over, and the others are still
// applied.
void apply_children(t_jpatcher *x, t_dictionary *children)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(children, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        t_object *entry = nullptr;
        if (dictionary_getdictionary(children, keys[i], &entry) != ERR_NONE || !entry)
            continue;
        t_symbol *path = nullptr;
        auto *d = reinterpret_cast<t_dictionary *>(entry);
        if (dictionary_getsym(d, sym("boxpath"), &path) != ERR_NONE || !path)
            continue;
        if (t_object *o = jpatcher_resolveobj_boxpath(&x->p_ob, path))
            object_method(o, sym("applysnapshot"), d);
    }
    // The key array came from dictionary_getkeys and goes back with the same count, whichever
    // entries were skipped.
    if (keys)
        dictionary_freekeys(children, n, keys);
}

}

extern "C" {

void jpatcher_init_snapshotlist(t_object *patcher, t_dictionary *saved)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    // With this target flag no list is stored, so the getter later finds none and the append and
    // free functions do nothing.
    if (!x || (zov_target_flags_get() & ZOV_TARGET_ZFD))
        return;
    // Added to this one object, not to its class, and before snapshotlist_setup is given the
    // patcher as client.
    object_addmethod(patcher, fn_cast<method>(cansnapshot), "cansnapshot", ATOM_PRIVATE, 0);
    object_addmethod(patcher, fn_cast<method>(snapshotname), "snapshotname", ATOM_PRIVATE, 0);
    object_addmethod(patcher, fn_cast<method>(createsnapshotpayload), "createsnapshotpayload", ATOM_PRIVATE, 0);
    object_addmethod(patcher, fn_cast<method>(applysnapshotpayload), "applysnapshotpayload", ATOM_PRIVATE, 0);
    object_addmethod(patcher, fn_cast<method>(getsearchdata), "getsearchdata", ATOM_PRIVATE, 0);
    object_addmethod(patcher, fn_cast<method>(getsnapshotlist), "getsnapshotlist", ATOM_PRIVATE, 0);
    t_symbol *types[] = {sym("patcher"), sym("list")};
    t_object *list = snapshotlist_setup(patcher, sym("snapshotlist"), object_classname(patcher), 2, types, saved, 0);
    // Stored by reference: the patcher's storage does not own the list, so
    // jpatcher_free_snapshotlist has to free it.
    if (list)
        object_obex_storeflags(patcher, key_list(), list, CONTAINER_FLAG_REF);
}

t_object *jpatcher_get_snapshotlist(t_object *patcher)
{
    t_object *list = nullptr;
    if (jpatcher_cast(patcher))
        object_obex_lookup(patcher, key_list(), &list);
    return list;
}

void jpatcher_free_snapshotlist(t_object *patcher)
{
    t_object *list = jpatcher_get_snapshotlist(patcher);
    if (!list)
        return;
    // The entry is taken out before the list is freed, so no lookup can return a dead pointer and
    // a second call finds nothing to free.
    if (hashtab *obex = object_obex_get(patcher))
        hashtab_chuckkey(obex, key_list());
    object_free(list);
}

void jpatcher_snapshot_appendtodictionary(t_object *patcher, t_dictionary *d)
{
    if (t_object *list = jpatcher_get_snapshotlist(patcher))
        snapshotlist_appendtodictionary(list, d);
}

void jpatcher_register_snapshotlist(t_class *c)
{
    class_addmethod(c, fn_cast<method>(backtodefault_method), "backtodefault", ATOM_DEFAULT_SYMBOL, 0);
}

void jpatcher_backtodefault(t_object *patcher)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (t_object *hub = x ? hub_of(x) : nullptr)
        object_method(hub, sym("backtodefault"));
}

void jpatcher_applysnapshotpayload(t_object *patcher, t_dictionary *payload)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x)
        return;
    // A null payload restores no values, but the notices and the queued validity step below still
    // happen.
    if (payload) {
        t_object *values = nullptr;
        t_object *hub = hub_of(x);
        if (hub && dictionary_getdictionary(payload, sym("valuedictionary"), &values) == ERR_NONE && values)
            object_method(hub, sym("setvaluedictionary"), values);
        t_object *children = nullptr;
        if (dictionary_getdictionary(payload, sym("childsnapshots"), &children) == ERR_NONE && children)
            apply_children(x, reinterpret_cast<t_dictionary *>(children));
    }
    object_notify(x, sym("aftersnapshotrestore"), nullptr);
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        // The box answers first. Its object is asked only when the box has no such method and the
        // two differ, so one restore never tells both.
        if (zgetfn(b, sym("aftersnapshotrestore")))
            object_method(b, sym("aftersnapshotrestore"));
        else if (t_object *o = jbox_getobject(b); o && o != b && zgetfn(o, sym("aftersnapshotrestore")))
            object_method(o, sym("aftersnapshotrestore"));
    }
    defer_low(x, fn_cast<method>(mark_valid), nullptr, 0, nullptr);
}

}
