/*
 * Provides an object class that answers the snapshot messages with one number as its whole state.
 * Creating an owner also sets up a snapshot list for it, which is kept in the owner's obex under a
 * single key and looked up there later. The number leaves in a payload as "value" and is read back
 * from the same entry when a payload is applied. The class is registered on first use and reused
 * by later owners.
 */
#include "support/snapshot_owner.h"

#include "core/object/messages/dispatch.h"
#include "parameters/snapshotlist.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/symbol.h"

#include <cstddef>

namespace zov_test {

namespace {

t_class *s_owner_class = nullptr;

void *cansnapshot(snapshot_owner *x)
{
    return reinterpret_cast<void *>(x->can);
}

void *snapshotname(snapshot_owner *x)
{
    return x->name;
}

void createsnapshotpayload(snapshot_owner *x, t_symbol **type, t_symbol **subtype, t_symbol **origin,
                           t_dictionary **payload)
{
    *type = gensym("patcher");
    *subtype = gensym("Undefined");
    *origin = x->name;
    *payload = dictionary_new();
    dictionary_appendlong(*payload, gensym("value"), x->value);
}

void applysnapshotpayload(snapshot_owner *x, t_dictionary *payload)
{
    t_atom_long v = -1;
    dictionary_getlong(payload, gensym("value"), &v);
    // The record and the value are both updated before the nested restore. If an outer apply of 3
    // leads to an inner one of 5, applied reads 3, 5 and value ends at 5.
    x->applied->push_back(static_cast<long>(v));
    x->value = static_cast<long>(v);
    if (x->reenter)
        object_method_typed(x->reenter, gensym("restore"), 0, nullptr, nullptr);
}

void getsearchdata(snapshot_owner *x, t_symbol **, t_symbol **origin, t_symbol **type, t_symbol **)
{
    *origin = x->name;
    *type = gensym("patcher");
}

t_class *owner_class()
{
    if (s_owner_class)
        return s_owner_class;
    t_class *c = class_new("snapshot_owner", nullptr, nullptr, sizeof(snapshot_owner), nullptr, 0);
    class_addmethod(c, fn_cast<method>(cansnapshot), "cansnapshot", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(snapshotname), "snapshotname", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(createsnapshotpayload), "createsnapshotpayload", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(applysnapshotpayload), "applysnapshotpayload", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getsearchdata), "getsearchdata", ATOM_PRIVATE, 0);
    class_obexoffset_set(c, offsetof(snapshot_owner, obex));
    class_register(_sym_nobox, c);
    s_owner_class = c;
    return c;
}

t_symbol *key()
{
    return gensym("test_snapshotlist");
}

}

snapshot_owner *snapshot_owner_new(const char *name, t_dictionary *saved)
{
    // The fields that the message handlers read are filled before snapshotlist_setup, which is
    // handed the owner itself.
    auto *x = static_cast<snapshot_owner *>(object_alloc(owner_class()));
    x->value = 0;
    x->can = 1;
    x->applied = new std::vector<long>;
    x->reenter = nullptr;
    x->name = gensym(name);
    t_symbol *types[] = {gensym("patcher"), gensym("list")};
    t_object *list = snapshotlist_setup(&x->ob, gensym("snapshotlist"), gensym("snapshot_owner"), 2, types, saved, 0);
    object_obex_storeflags(&x->ob, key(), list, 0);
    return x;
}

t_object *snapshot_owner_list(snapshot_owner *x)
{
    t_object *list = nullptr;
    object_obex_lookup(&x->ob, key(), &list);
    return list;
}

void snapshot_owner_free(snapshot_owner *x)
{
    // The class has no free method, so object_free alone would leak the vector; it has to go
    // first, while x is still valid.
    delete x->applied;
    object_free(x);
}

}
