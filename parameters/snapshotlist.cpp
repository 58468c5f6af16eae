// The least snapshot list. Its two attributes live on the patcher (instance
// attributes) and read and write the list's record.
#include "parameters/snapshotlist.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <unordered_map>

namespace {

struct t_snapshotlist {
    // Must stay the first member: as_list casts an object pointer to the whole struct, and setup
    // hands out the address of this field as the list.
    t_object ob;
    // The key of this list in s_lists; list_free does not free it.
    t_object *client;
    t_dictionary *kept; // holds the restored "snapshot" entry, owned
    t_atom_long autosave;
    t_atom_long snapshotvalid;
};

t_class *s_class = nullptr;
// Client to list: the attributes on a client find their list here.
std::unordered_map<t_object *, t_snapshotlist *> s_lists;

t_symbol *key_snapshot()
{
    static t_symbol *s = gensym("snapshot");
    return s;
}

t_snapshotlist *list_of_client(t_object *client)
{
    auto it = s_lists.find(client);
    return it == s_lists.end() ? nullptr : it->second;
}

t_dictionary *dictionary_under(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    return dictionary_getdictionary(d, key, &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

t_snapshotlist *as_list(t_object *o)
{
    // s_class is null until the first setup, so no object passes before that. An object of another
    // class gives nullptr as well, and the exported functions then do nothing instead of reading
    // it as a list.
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_snapshotlist *>(o) : nullptr;
}

t_atom_long *field_of(t_snapshotlist *l, t_object *attr)
{
    auto *name = static_cast<t_symbol *>(object_method(attr, _sym_getname));
    // Symbols are interned, so comparing pointers compares names. Any name but "autosave" selects
    // snapshotvalid, so a further attribute needs its own case here.
    return name == gensym("autosave") ? &l->autosave : &l->snapshotvalid;
}

t_zov_err attr_get(t_object *client, t_object *attr, long *ac, t_atom **av)
{
    t_snapshotlist *l = list_of_client(client);
    char alloc = 0;
    if (!l || !ac || !av || atom_alloc_array(1, ac, av, &alloc) != ERR_NONE)
        return ERR_FAILED;
    *ac = 1;
    atom_setlong(*av, *field_of(l, attr));
    return ERR_NONE;
}

t_zov_err attr_set(t_object *client, t_object *attr, long ac, t_atom *av)
{
    t_snapshotlist *l = list_of_client(client);
    // The value is stored as a flag: an atom holding 5 sets the field to 1. Without a list or an
    // atom nothing changes.
    if (!l || ac < 1 || !av)
        return ERR_FAILED;
    *field_of(l, attr) = atom_getlong(av) ? 1 : 0;
    return ERR_NONE;
}

void list_free(t_snapshotlist *x)
{
    if (x->kept)
        object_free(x->kept);
    // A second setup for the same client points the map at the newer list, so freeing the older
    // one must leave that entry alone.
    auto it = s_lists.find(x->client);
    if (it != s_lists.end() && it->second == x)
        s_lists.erase(it);
}

t_class *list_class()
{
    if (!s_class) {
        s_class = class_new("snapshotlist", nullptr, fn_cast<method>(list_free), sizeof(t_snapshotlist), nullptr, 0);
        class_register(_sym_nobox, s_class);
    }
    return s_class;
}

void add_attribute(t_object *client, const char *name)
{
    // An attribute already on the client is kept. It serves a newer list too, since the accessors
    // look the list up at each call.
    if (object_attr_get(client, gensym(name)))
        return;
    object_addattr(client, attribute_new(name, _sym_long, 0, fn_cast<method>(attr_get), fn_cast<method>(attr_set)));
}

}

extern "C" {

t_object *snapshotlist_setup(t_object *patcher, t_symbol *, t_symbol *, long, t_symbol **, t_dictionary *saved, long)
{
    if (!patcher)
        return nullptr;
    auto *x = static_cast<t_snapshotlist *>(object_alloc(list_class()));
    if (!x)
        return nullptr;
    x->client = patcher;
    x->kept = dictionary_new();
    // Only the "snapshot" entry is taken over from saved; the null ends the list of keys.
    if (saved && dictionary_hasentry(saved, key_snapshot())) {
        t_symbol *keys[] = {key_snapshot(), nullptr};
        dictionary_copyentries(saved, x->kept, keys);
    }
    // The attributes reach the list through this entry, so it is made before they are added.
    s_lists[patcher] = x;
    add_attribute(patcher, "autosave");
    add_attribute(patcher, "snapshotvalid");
    return &x->ob;
}

void snapshotlist_appendtodictionary(t_object *list, t_dictionary *d)
{
    t_snapshotlist *x = as_list(list);
    if (!x || !d || !dictionary_hasentry(x->kept, key_snapshot()))
        return;
    t_symbol *keys[] = {key_snapshot(), nullptr};
    // The old entry goes first, so the kept one takes its place. When nothing is kept the return
    // above leaves d as it was.
    dictionary_deleteentry(d, key_snapshot());
    dictionary_copyentries(x->kept, d, keys);
}

long snapshotlist_initial_restore(t_object *)
{
    return 0;
}

// Without snapshot files only the embedded snapshots can follow the new
// name: each kept entry of another origin takes it.
void snapshotlist_rewriteorigin(t_object *list, t_symbol *name)
{
    t_snapshotlist *x = as_list(list);
    // The way down is "snapshot", "snapshotlist", "entries"; a stage that can't be had ends the
    // function with nothing changed.
    t_dictionary *saved = x && name ? dictionary_under(x->kept, key_snapshot()) : nullptr;
    t_dictionary *entries_of = saved ? dictionary_under(saved, gensym("snapshotlist")) : nullptr;
    long count = 0;
    t_atom *entries = nullptr;
    if (!entries_of || dictionary_getatoms(entries_of, gensym("entries"), &count, &entries) != ERR_NONE)
        return;
    for (long i = 0; i < count; ++i) {
        auto *entry = reinterpret_cast<t_dictionary *>(atom_getobj(entries + i));
        t_atom_long embed = 0;
        t_symbol *origin = nullptr;
        // The cast above checks nothing, so the class name is tested before the entry is read as a
        // dictionary. With the name "b", an entry with embed 1 and origin "a" becomes "b", while
        // one with embed 0 keeps "a".
        if (!entry || !object_classname(entry) || object_classname(entry) != gensym("dictionary") ||
            dictionary_getlong(entry, gensym("embed"), &embed) != ERR_NONE || !embed)
            continue;
        if (dictionary_getsym(entry, gensym("origin"), &origin) != ERR_NONE || origin != name)
            dictionary_appendsym(entry, gensym("origin"), name);
    }
}

void snapshotlist_devalidate_snapshot(t_object *list)
{
    // The client's "snapshotvalid" attribute reads this same field, so it gives 0 until it is set
    // again.
    if (t_snapshotlist *x = as_list(list))
        x->snapshotvalid = 0;
}

void snapshotlist_deleteallsnapshots(t_object *list)
{
    // From here on appendtodictionary and rewriteorigin find no entry and return early.
    if (t_snapshotlist *x = as_list(list))
        dictionary_deleteentry(x->kept, key_snapshot());
}

}
