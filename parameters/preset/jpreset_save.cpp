// The preset box's saved form: "preset_data" (one dictionary per stored
// slot), or only the storage object's name when linked; and the binding of
// entries again after boxes were renamed.
#include "parameters/preset/jpreset_box.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// Writes the bank's slots into the patcher's dictionary and reads them back, one small dictionary
// per slot holding its number, optional name and flat record atoms. Loading leaves the entries
// without objects and sets needs_resolve, because the records hold ids and class names rather than
// pointers. Entries that have no object can also be bound through the patcher's table of changed
// ids, which replaces their ids with the new ones.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Returns null for an object of another class, which the loaders skip.
t_dictionary *slot_dictionary(const t_atom *a)
{
    auto *one = static_cast<t_dictionary *>(atom_getobj(a));
    return one && object_classname(one) == sym("dictionary") ? one : nullptr;
}

void load_one(t_jpreset *x, long n, t_dictionary *one)
{
    long count = 0;
    t_atom *data = nullptr;
    // A dictionary without "data" leaves the slot as it was. A missing "name" does not stop the
    // load: it passes null, which removes the slot's name.
    if (dictionary_getatoms(one, sym("data"), &count, &data) != ERR_NONE)
        return;
    t_symbol *name = nullptr;
    dictionary_getsym(one, sym("name"), &name);
    if (x->bank->load(n, count, data, name))
        x->needs_resolve = 1;
}

}

namespace zov_preset {

void save_slots(t_jpreset *x, t_dictionary *d)
{
    settle(x);
    // Done before the bank is read, because records leaves out entries that have no object.
    drop_gone(x, 0);
    if (x->storage_name && *x->storage_name->s_name)
        dictionary_appendsym(d, sym("pattrstorage"), x->storage_name);
    // When a storage object is found, the slots are not written here. Without one, a storage name
    // that is set is saved alongside the slots.
    if (storage(x))
        return;
    std::vector<t_atom> slots;
    for (long n = 1; n <= x->bank->count(); ++n) {
        slot *s = x->bank->at(n);
        if (!s->stored || (x->single_slot > 0 && n != x->single_slot))
            continue;
        std::vector<t_atom> records = x->bank->records(n);
        // A stored slot whose entries have all lost their objects has no records and is left out.
        if (records.empty())
            continue;
        t_dictionary *one = dictionary_new();
        dictionary_appendlong(one, sym("number"), n);
        if (s->name && *s->name->s_name)
            dictionary_appendsym(one, sym("name"), s->name);
        dictionary_appendatoms(one, sym("data"), static_cast<long>(records.size()), records.data());
        t_atom a;
        atom_setobj(&a, one);
        slots.push_back(a);
    }
    if (!slots.empty())
        dictionary_appendatoms(d, sym("preset_data"), static_cast<long>(slots.size()), slots.data());
}

void load_preset_data(t_jpreset *x, long ac, t_atom *av)
{
    // One slot of a file: the dictionary of that number, else the first.
    if (x->single_slot > 0) {
        t_dictionary *chosen = nullptr;
        for (long i = 0; i < ac; ++i) {
            t_dictionary *one = slot_dictionary(av + i);
            if (!one)
                continue;
            t_atom_long number = 0;
            dictionary_getlong(one, sym("number"), &number);
            // With single_slot 5 and dictionaries numbered 2 and 5, the first is taken and then
            // replaced by the second. With 2 and 7, number 2 stays chosen and is loaded into slot
            // 5.
            if (!chosen || number == x->single_slot)
                chosen = one;
            if (number == x->single_slot)
                break;
        }
        if (chosen)
            load_one(x, x->single_slot, chosen);
    } else {
        for (long i = 0; i < ac; ++i) {
            t_dictionary *one = slot_dictionary(av + i);
            t_atom_long number = 0;
            if (one && dictionary_getlong(one, sym("number"), &number) == ERR_NONE && number >= 1 &&
                number <= k_slot_limit)
                load_one(x, static_cast<long>(number), one);
        }
    }
    redraw(x);
}

}

// After boxes were renamed (pasted, or a patcher loaded into another), each
// entry that lost its object is bound again through the id-change table.
void jpreset_rebind_renamed(t_jpreset *x)
{
    t_object *patcher = zov_preset::patcher_of(x);
    if (!patcher)
        return;
    x->bank->rebind([patcher](t_symbol *id, t_symbol *classname, t_symbol **newid) -> t_object * {
        t_symbol *renamed = id && *id->s_name ? jpatcher_getnamechange(patcher, id) : nullptr;
        if (!renamed)
            return nullptr;
        t_object *box = jpatcher_getboxfromid(patcher, renamed);
        t_object *o = box ? zov_preset::matching_object(box, classname) : nullptr;
        // The new id is handed out only together with an object, since rebind reads it only then.
        if (o)
            *newid = renamed;
        return o;
    });
}
