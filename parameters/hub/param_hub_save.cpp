// The "parameters" entry of a saved patcher: its writer, the copy the hub
// keeps while the patcher loads, and the identity a loading record takes
// from it ("getcachedvalsforboxpath", added by the editor's hook).
#include "parameters/hub/param_hub.h"
#include "parameters/banks/param_banks_methods.h"
#include "parameters/window/param_banks_cells.h"
#include "zov/param_banks.h"
#include "parameters/parameter_hub.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/documents/localize.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Bit 3 of the target flags decides: 0x0A gives true, 0x06 gives false.
bool host_mode()
{
    return (zov_target_flags_get() & 0x08) != 0;
}

// A null dictionary or a failed key lookup gives an empty list. The symbols are copied out before
// the key array is released, so the result does not depend on that array.
std::vector<t_symbol *> sorted_keys(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    std::vector<t_symbol *> out;
    if (d && dictionary_getkeys(d, &n, &keys) == ERR_NONE) {
        out.assign(keys, keys + n);
        dictionary_freekeys(d, n, keys);
    }
    // Names are compared, not symbol addresses: addresses differ between runs, and a saved file
    // ordered by them would change without any edit.
    std::sort(out.begin(), out.end(),
              [](t_symbol *a, t_symbol *b) { return std::string_view(a->s_name) < std::string_view(b->s_name); });
    return out;
}

// A clone whose keys follow one another byte-wise.
t_dictionary *sorted_clone(t_dictionary *d)
{
    t_dictionary *out = dictionary_new();
    for (t_symbol *key : sorted_keys(d)) {
        // The key list ends with a null. Copying one key per call is what makes the entries arrive
        // in sorted order.
        t_symbol *one[2] = {key, nullptr};
        dictionary_copyentries(d, out, one);
    }
    return out;
}

// Never null, so a caller can read s_name at once. A record without a path falls under the empty
// path.
t_symbol *path_of(t_object *valueof)
{
    t_symbol *path = object_attr_getsym(valueof, sym("parameter_path"));
    return path ? path : sym("");
}

// Collects first and writes afterwards: the loop fills two maps keyed by box path, and only then
// is the entry built from them. The return value is null on every path; the result is what gets
// appended to d.
void *hub_appendtodictionary(t_param_hub *x, t_dictionary *d)
{
    t_hashtab *table = param_hub_name_table_for(param_object_patcher_to_hashtab_name(x->patcher));
    if (!table)
        return nullptr;
    // A std::map iterates its paths byte-wise, so the written order does not follow the order of
    // the hash table.
    std::map<std::string, std::vector<t_atom>> identities;
    std::map<std::string, t_dictionary *> overrides;
    linklist *records = hashtab_getsize(table) > 0 ? hashtab_tolinklist(table, nullptr) : nullptr;
    for (t_param_object *r : param_hub_records(records)) {
        t_object *valueof = r->owner ? param_object_get_valueof(r) : nullptr;
        if (!valueof)
            continue;
        std::string path = path_of(valueof)->s_name;
        std::vector<t_atom> three(3);
        // Long name, short name, order: kept_identity answers with the same three atoms in the
        // same positions.
        atom_setsym(&three[0], r->parameter_longname);
        atom_setsym(&three[1], r->parameter_shortname);
        atom_setlong(&three[2], r->parameter_order);
        // When two records share a path, the later one replaces the earlier.
        identities[path] = three;
        if (r->overrides) {
            // A reference to the map's own slot, null when the path is new. A clone left there by
            // an earlier record of the same path is freed before it is replaced.
            if (t_dictionary *&kept = overrides[path])
                object_free(kept);
            overrides[path] = sorted_clone(r->overrides);
        }
        // Saving settles the dirty mark only outside host mode, and only for records that have an
        // index of 0 or more.
        if (!host_mode() && r->parameter_index >= 0)
            r->parameter_dirty = 0;
    }
    // Chucked rather than freed: the records belong to the name table and must outlive this
    // temporary list.
    if (records)
        linklist_chuck(records);
    if (!host_mode() && !x->plug_device)
        param_hub_gatherandswap(x);
    // Without any record no "parameters" entry is written, and d stays as it was.
    if (identities.empty()) {
        for (auto &[path, o] : overrides)
            object_free(o);
        return nullptr;
    }
    t_dictionary *entry = dictionary_new();
    for (auto &[path, atoms] : identities)
        dictionary_appendatoms(entry, sym(path.c_str()), 3, atoms.data());
    // An appended dictionary belongs to its parent from then on, so neither the banks nor the
    // overrides are freed here.
    if (t_dictionary *banks = param_banks_todictionary(&x->ob))
        dictionary_appenddictionary(entry, sym("parameterbanks"), reinterpret_cast<t_object *>(banks));
    if (!overrides.empty()) {
        t_dictionary *all = dictionary_new();
        for (auto &[path, o] : overrides)
            dictionary_appenddictionary(all, sym(path.c_str()), reinterpret_cast<t_object *>(o));
        dictionary_appenddictionary(entry, sym("parameter_overrides"), reinterpret_cast<t_object *>(all));
    }
    // On loading, the presence of this key makes the hub blank the short name it hands out.
    dictionary_appendlong(entry, sym("inherited_shortname"), 1);
    if (d)
        dictionary_appenddictionary(d, sym("parameters"), reinterpret_cast<t_object *>(entry));
    else
        object_free(entry);
    return nullptr;
}

// The copy has to be the hub's own, because the lookups below delete entries from it as they are
// used. A null d just drops the former copy.
void *hub_restorefromdictionary(t_param_hub *x, t_dictionary *d)
{
    if (x->saved_parameters)
        object_free(x->saved_parameters);
    x->saved_parameters = d ? dictionary_clone(d) : nullptr;
    return nullptr;
}

// True while the patcher's open transaction carries the name "Paste Replace", in its localized
// form if there is one. Equal texts share one symbol, so comparing pointers is enough.
bool in_paste_replace(t_param_hub *x)
{
    t_object *controller = x->patcher ? jpatcher_get_controller(x->patcher) : nullptr;
    auto *name = controller ? static_cast<t_symbol *>(object_method(controller, sym("gettransactionname"))) : nullptr;
    if (!name || !name->s_name[0])
        return false;
    t_symbol *text = nullptr;
    if (localize_lookupstring(sym("transactions"), sym("Paste Replace"), &text) != ERR_NONE || !text)
        text = sym("Paste Replace");
    return name == text;
}

// Only the presence of the key counts; its value is not read.
bool inherited_shortname(t_param_hub *x)
{
    return x->saved_parameters && dictionary_hasentry(x->saved_parameters, sym("inherited_shortname"));
}

t_atomarray *owned_array(std::vector<t_atom> &atoms)
{
    return atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
}

// Moves the overrides of one path out of the saved copy, so a second request for that path finds
// none. The slot is left alone when nothing is stored for it.
void take_saved_overrides(t_param_hub *x, t_symbol *path, t_dictionary **slot)
{
    t_object *all = nullptr;
    if (!x->saved_parameters ||
        dictionary_getdictionary(x->saved_parameters, sym("parameter_overrides"), &all) != ERR_NONE || !all)
        return;
    auto *overrides = reinterpret_cast<t_dictionary *>(all);
    t_object *mine = nullptr;
    if (dictionary_getdictionary(overrides, path, &mine) != ERR_NONE || !mine)
        return;
    *slot = dictionary_clone(reinterpret_cast<t_dictionary *>(mine));
    // Deleting frees the stored dictionary, which is why it is cloned first. Once the last path is
    // taken the empty container goes too.
    dictionary_deleteentry(overrides, path);
    if (dictionary_getentrycount(overrides) == 0)
        dictionary_deleteentry(x->saved_parameters, sym("parameter_overrides"));
}

long kept_with_path(void *item, void *path)
{
    return static_cast<t_param_object *>(item)->saved_boxpath == path;
}

// The second source of an identity: a record the hub still holds for this box path. It answers
// only while a patcher loads or during a Paste Replace, and only when the first match has
// parameter_bogus of 2 or more. The array has three atoms, or four when a value is kept: with
// saved_value_count 2, the fourth atom is an array of two.
t_atomarray *kept_identity(t_param_hub *x, t_symbol *path, t_dictionary **slot)
{
    if (!jpatcher_loading_eventcontext() && !in_paste_replace(x))
        return nullptr;
    void *found = nullptr;
    if (!x->current || !x->current->records)
        return nullptr;
    linklist_findfirst(x->current->records, &found, fn_cast<method>(kept_with_path), path);
    auto *r = static_cast<t_param_object *>(found);
    if (!r || r->parameter_bogus < 2)
        return nullptr;
    std::vector<t_atom> atoms(3);
    atom_setsym(&atoms[0], r->parameter_longname);
    atom_setsym(&atoms[1], inherited_shortname(x) ? sym("") : r->parameter_shortname);
    atom_setlong(&atoms[2], r->parameter_order);
    if (r->saved_value_count > 0 && r->saved_value) {
        std::vector<t_atom> value(static_cast<size_t>(r->saved_value_count));
        // The value's objects are cloned, since the returned array owns what it holds while the
        // record keeps its own.
        param_object_atomlist_fix_objects(r, static_cast<long>(value.size()), r->saved_value, value.data(), 0);
        t_atom a;
        atom_setobj(&a, owned_array(value));
        atoms.push_back(a);
    }
    if (slot && r->overrides) {
        // The slot may already hold overrides from the saved copy. Those of the record win, and
        // the earlier ones are freed.
        if (*slot)
            object_free(*slot);
        *slot = dictionary_clone(r->overrides);
    }
    return owned_array(atoms);
}

// Looks in the saved copy first, then among the kept records. A hit in the saved copy is removed
// from it, so each saved identity is handed out once. When a slot is given it is always written,
// with null if there are no overrides.
void *hub_getcachedvalsforboxpath(t_param_hub *x, t_symbol *path, t_dictionary **slot)
{
    if (!path)
        return nullptr;
    if (slot) {
        *slot = nullptr;
        take_saved_overrides(x, path, slot);
    }
    long ac = 0;
    t_atom *av = nullptr;
    // Read converting: texts saved as strings come back as symbols.
    if (x->saved_parameters && dictionary_getatoms(x->saved_parameters, path, &ac, &av) == ERR_NONE && ac > 0) {
        t_object *array = nullptr;
        t_atomarray *answer = nullptr;
        if (dictionary_getatomarray(x->saved_parameters, path, &array) == ERR_NONE && array) {
            // Cloned because the entry itself is deleted below.
            answer = atomarray_clone(reinterpret_cast<t_atomarray *>(array));
            long n = 0;
            t_atom *atoms = nullptr;
            atomarray_getatoms(answer, &n, &atoms);
            // Position 1 is the short name: {"Cutoff", "Cut", 0} goes out as {"Cutoff", "", 0}.
            if (n >= 2 && inherited_shortname(x))
                atom_setsym(atoms + 1, sym(""));
        } else if (ac == 1) {
            t_atom one = *av;
            if (atom_gettype(&one) == ATOM_OBJECT)
                atom_setsym(&one, sym("")); // the entry keeps its object
            answer = atomarray_new(1, &one);
        }
        if (answer) {
            atomarray_flags(answer, ATOMARRAY_FLAG_OWNED);
            // Only after the answer is complete: av and array point into this entry.
            dictionary_deleteentry(x->saved_parameters, path);
            return answer;
        }
    }
    return kept_identity(x, path, slot);
}

void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

} // namespace

// Kept apart from the editor's registration below, so a hub class can write and read its entry
// without the editor's methods.
void param_hub_save_methods(t_class *c)
{
    add_direct(c, fn_cast<method>(hub_restorefromdictionary), "restorefromdictionary");
    add_direct(c, fn_cast<method>(hub_appendtodictionary), "appendtodictionary");
}

extern "C" {

void param_hub_register_editor(t_class *c)
{
    add_direct(c, fn_cast<method>(hub_getcachedvalsforboxpath), "getcachedvalsforboxpath");
    add_direct(c, fn_cast<method>(param_banks_showbankswindow), "showbankswindow");
    param_banks_editor_methods(c);
}

}
