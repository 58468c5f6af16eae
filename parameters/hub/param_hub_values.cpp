// Saving and restoring values: the value dictionary and its JSON text, the
// blob dictionary and its bytes, the state of remote and modulator objects.
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_attr_util.h"
#include "parameters/record/param_object.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/json.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// Null when nothing waits under the name or the waiting array is empty. The caller frees the copy
// with object_free.
t_atomarray *pending_atoms(t_param_hub *x, t_symbol *name)
{
    // A copy: pending may go while the caller uses it.
    t_atomarray *copy = nullptr;
    systhread_mutex_lock(x->tick_mutex);
    void *found = nullptr;
    if (x->pending && hashtab_lookup(x->pending, name, &found) == ERR_NONE && found &&
        atomarray_getsize(static_cast<t_atomarray *>(found)) > 0)
        copy = atomarray_clone(static_cast<t_atomarray *>(found));
    systhread_mutex_unlock(x->tick_mutex);
    return copy;
}

// The record's stored value, fixed for saving; empty when it has none.
std::vector<t_atom> acquire_value(t_param_object *r)
{
    std::vector<t_atom> out;
    // Call only with blob_mutex held. The atoms are copied but not their objects, which still
    // belong to blob_value until they are cloned below.
    auto copy_blob = [&] {
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(r->blob_value, &ac, &av);
        out.assign(av, av + ac);
    };
    systhread_mutex_lock(r->blob_mutex);
    if (r->blob_value && !r->parameter_noblobcache) {
        copy_blob();
    } else {
        long ac = 0;
        t_atom *av = nullptr;
        // With no cached value, or with caching turned off, the owner is asked. Its answer is
        // stored in the record and read back from there, so both ways end with a value taken from
        // blob_value.
        if (object_getvalueof_ext(r->owner, &ac, &av, r) == ERR_NONE && ac > 0 && av) {
            // The lock is let go while the setter runs. Since blob_value may change in that gap,
            // it is tested afresh afterwards.
            systhread_mutex_unlock(r->blob_mutex);
            param_object_parameter_setblobval(r, ac, av);
            systhread_mutex_lock(r->blob_mutex);
            if (r->blob_value)
                copy_blob();
        }
        // The array filled by the owner is this function's to free, whether or not its content was
        // used.
        sysmem_freeptr(av);
    }
    // The objects are cloned while the value cannot change.
    std::vector<t_atom> fixed(out.size());
    if (!out.empty())
        param_object_atomlist_fix_objects(r, static_cast<long>(out.size()), out.data(), fixed.data(), 0);
    systhread_mutex_unlock(r->blob_mutex);
    return fixed;
}

// For atoms that no array or dictionary has taken over. The list is emptied afterwards, so a
// second call frees nothing twice.
void free_objects(std::vector<t_atom> &atoms)
{
    for (t_atom &a : atoms)
        if (atom_gettype(&a) == ATOM_OBJECT && atom_getobj(&a))
            object_free(atom_getobj(&a));
    atoms.clear();
}

// Saving needs an owner and a parameter_bogus of 0. Restoring asks for less:
// param_hub_setblob_dictionary tests only the stored-only part, so a record without an owner can
// still be given a pending value.
bool saveable_blob(const t_param_object *r)
{
    return r->owner && param_object_is_stored_only(r) && !r->parameter_bogus;
}

// Declared ahead because the two functions call each other: a dictionary can hold arrays, and an
// array can hold dictionaries.
void strings_to_symbols_atoms(long ac, t_atom *av);

// Changes the dictionary it is given, so callers that must keep the original pass a clone.
void strings_to_symbols(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        long ac = 0;
        t_atom *av = nullptr;
        // With 0 the strings stay string objects, which is the form the conversion looks for. The
        // atoms are the dictionary's own, so replacing them there is enough.
        if (dictionary_getatoms_ext(d, keys[i], 0, &ac, &av) == ERR_NONE)
            strings_to_symbols_atoms(ac, av);
    }
    dictionary_freekeys(d, n, keys);
}

// Works in place and at any depth: an array holding the string "a" and an inner array with the
// string "b" ends up holding the symbols a and b at the same positions. Atoms that are not objects
// are left alone.
void strings_to_symbols_atoms(long ac, t_atom *av)
{
    for (long i = 0; i < ac; ++i) {
        if (atom_gettype(av + i) != ATOM_OBJECT || !atom_getobj(av + i))
            continue;
        auto *o = static_cast<t_object *>(atom_getobj(av + i));
        t_symbol *cls = object_classname(o);
        if (cls == sym("dictionary")) {
            strings_to_symbols(reinterpret_cast<t_dictionary *>(o));
        } else if (cls == sym("atomarray")) {
            long n = 0;
            t_atom *inner = nullptr;
            atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &inner);
            strings_to_symbols_atoms(n, inner);
        } else if (cls == sym("string")) {
            auto *text = static_cast<t_symbol *>(object_method(o, sym("getsym")));
            // The atom is overwritten before the string object is freed, so the array never points
            // to a freed object. The symbol outlives the string it was read from.
            atom_setsym(av + i, text ? text : sym(""));
            object_free(o);
        } else {
            atom_setsym(av + i, cls);
        }
    }
}

// Single precision first, so that a value the host kept as a float rounds
// as the host shows it.
void round_for_integers(const t_param_object *r, std::vector<t_atom> &atoms)
{
    // Only integer and enum parameters are rounded; for other types the atoms pass unchanged.
    if (r->parameter_type != PARAM_TYPE_INT && r->parameter_type != PARAM_TYPE_ENUM)
        return;
    // The cast matters near a half: 2.49999999 reaches param_round as 2.5, not as a value just
    // below it. Atoms that are already integers, or are symbols, are skipped.
    for (t_atom &a : atoms)
        if (atom_gettype(&a) == ATOM_FLOAT)
            atom_setlong(&a, static_cast<t_atom_long>(param_round(static_cast<float>(atom_getfloat(&a)))));
}

// The copied atoms still share their objects with d. A caller that keeps them past the life of d
// has to clone them first. On false, out is untouched.
bool has_atoms(t_dictionary *d, t_symbol *key, std::vector<t_atom> &out)
{
    long ac = 0;
    t_atom *av = nullptr;
    // One bare atom counts as an array of one.
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE || ac <= 0 || !av)
        return false;
    out.assign(av, av + ac);
    return true;
}

// Takes over the objects in atoms in either case: the array owns them once it exists, and if it
// cannot be made they are freed here. The caller must not free them again.
void store_in(t_hashtab *table, t_symbol *name, std::vector<t_atom> &atoms)
{
    t_atomarray *aa = atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
    if (aa)
        hashtab_store(table, name, aa);
    else
        free_objects(atoms);
}

// Objects in a copied value are the copy's own.
std::vector<t_atom> cloned(t_param_object *r, std::vector<t_atom> atoms)
{
    std::vector<t_atom> out(atoms.size());
    if (!atoms.empty())
        param_object_atomlist_fix_objects(r, static_cast<long>(atoms.size()), atoms.data(), out.data(), 0);
    return out;
}

// Null when the key is missing or holds something else. The result still belongs to d and must not
// be freed.
t_object *dictionary_object(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, key, &o) != ERR_NONE)
        return nullptr;
    return o;
}

// The caller checks r->owner beforehand, as the last test hands it on.
bool is_file_kept_by_host(const t_param_object *r)
{
    return r->parameter_type == PARAM_TYPE_FILE &&
           (r->parameter_invisible == PARAM_VISIBILITY_HIDDEN || object_parameter_is_in_Dova(r->owner));
}

// Fills d with three groups: one number per indexed parameter under its long name, then "blob" for
// the stored-only values, then "fileref" for paths. restore_params reads back the same layout.
t_zov_err save_params(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    // The gather comes first, because c has to be the current data after it, with its index table.
    param_hub_gatherandswap(x);
    t_param_hub_data *c = x->current;
    // A record that has lost its owner still gets its entry, with the value 0.
    for (t_atom_long i = 0; c && c->index_table && i < c->count; ++i)
        if (t_param_object *r = c->index_table[i])
            dictionary_appendfloat(d, r->parameter_longname, r->owner ? r->parameter_automation_value : 0);
    // The blob dictionary comes back owned by the caller and passes to d here. When there are no
    // such values it is null and the key is left out.
    if (t_dictionary *blob = param_hub_getblob_dictionary(x))
        dictionary_appenddictionary(d, sym("blob"), reinterpret_cast<t_object *>(blob));
    t_dictionary *files = nullptr;
    if (c)
        for (t_param_object *r : param_hub_records(c->records)) {
            if (!r->owner || !is_file_kept_by_host(r))
                continue;
            // Made at the first path found, so a patcher without such files gets no empty
            // "fileref" entry.
            if (!files)
                files = dictionary_new();
            dictionary_appendsym(files, r->parameter_longname, r->parameter_fileref_path);
        }
    if (files)
        dictionary_appenddictionary(d, sym("fileref"), reinterpret_cast<t_object *>(files));
    return ERR_NONE;
}

// A parameter missing from d keeps its present value. Numbers are set at once through the
// automation call, whereas file paths are stored as pending.
t_zov_err restore_params(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    // Opens a bracket that param_hub_endrestore closes. Nothing between the two returns early; an
    // added return would leave the restore open.
    param_hub_beginrestore(x);
    if (t_param_hub_data *c = x->current) {
        t_atom_long count = c->count;
        // Both bounds are tested on each pass: if setting a value shrinks the table the loop ends
        // early, and slots added meanwhile are not visited.
        for (t_atom_long i = 0; i < count && c->index_table && i < c->count; ++i) {
            t_param_object *r = c->index_table[i];
            t_atom a;
            // Written elsewhere, a whole number may come as an integer.
            if (!r || dictionary_getatom(d, r->parameter_longname, &a) != ERR_NONE ||
                (atom_gettype(&a) != ATOM_FLOAT && atom_gettype(&a) != ATOM_LONG))
                continue;
            // atom_getfloat also converts an integer atom, so a saved 3 is set as 3.0.
            param_hub_set_automation_value_imp(x, r, atom_getfloat(&a), 0, 0, 0, 0);
        }
    }
    // Between begin and end, the hub counts as collecting as long as param_hub_collecting says so;
    // the blob values then go to the pending table instead of straight to the owners.
    if (t_object *blob = dictionary_object(d, sym("blob")))
        param_hub_setblob_dictionary(x, reinterpret_cast<t_dictionary *>(blob));
    t_object *files = dictionary_object(d, sym("fileref"));
    if (files && x->current)
        for (t_param_object *r : param_hub_records(x->current->records)) {
            // A path saved as one bare symbol is read as a list of one. Object atoms are refused:
            // they belong to d, while the pending array would own what it is given.
            long ac = 0;
            t_atom *av = nullptr;
            if (r->parameter_type == PARAM_TYPE_FILE &&
                dictionary_getatoms(reinterpret_cast<t_dictionary *>(files), r->parameter_longname, &ac, &av) ==
                    ERR_NONE &&
                ac > 0 && atom_gettype(av) != ATOM_OBJECT)
                param_hub_pending_store(x, r->parameter_longname, 1, av);
        }
    param_hub_endrestore(x);
    return ERR_NONE;
}

// JSON text for the caller, who frees it with sysmem_freeptr.
t_zov_err to_json(t_dictionary *d, char **text)
{
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return ERR_FAILED;
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    const char *src = h ? *h : nullptr;
    // A writer without output gives an empty text, a single zero byte, and this still counts as
    // success. The text "{}" takes three bytes.
    size_t n = src ? std::strlen(src) : 0;
    *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
    if (*text) {
        if (n)
            std::memcpy(*text, src, n);
        (*text)[n] = 0;
    }
    object_free(w);
    return *text ? ERR_NONE : ERR_FAILED;
}

// The caller owns the dictionary. Null stands for null text, a failed parse, or a text whose top
// level is not a dictionary.
t_dictionary *from_json(const char *text)
{
    if (!text)
        return nullptr;
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return nullptr;
    t_atom result;
    // Starts as a plain number, so a parse that leaves it unwritten is told apart by the type test
    // below.
    atom_setlong(&result, 0);
    jsonreader_parse(reader, text, &result);
    object_free(reader);
    if (atom_gettype(&result) != ATOM_OBJECT || !atom_getobj(&result))
        return nullptr;
    auto *o = static_cast<t_object *>(atom_getobj(&result));
    if (object_classname(o) != sym("dictionary")) {
        // A well-formed text can still yield some other object, which nobody else would free.
        object_free(o);
        return nullptr;
    }
    return reinterpret_cast<t_dictionary *>(o);
}

t_zov_err hub_saveparamstodictionary(t_param_hub *x, t_dictionary *d)
{
    return save_params(x, d);
}

t_zov_err hub_restoreparamsfromdictionary(t_param_hub *x, t_dictionary *d)
{
    return restore_params(x, d);
}

// *text must be null on entry: a pointer already there is taken as a text still in use and is not
// overwritten. When the writer fails, *text stays null. The temporary dictionary is freed on both
// outcomes.
t_zov_err write_json(t_zov_err (*writer)(t_param_hub *, t_dictionary *), t_param_hub *x, char **text)
{
    if (!text || *text)
        return ERR_FAILED;
    t_dictionary *d = dictionary_new();
    t_zov_err err = writer(x, d);
    if (err == ERR_NONE)
        err = to_json(d, text);
    object_free(d);
    return err;
}

// The dictionary goes as soon as the reader returns, so a reader has to copy whatever it keeps. An
// error from the reader is passed on.
t_zov_err read_json(t_zov_err (*reader)(t_param_hub *, t_dictionary *), t_param_hub *x, const char *text)
{
    t_dictionary *d = from_json(text);
    if (!d)
        return ERR_FAILED;
    t_zov_err err = reader(x, d);
    object_free(d);
    return err;
}

t_zov_err hub_saveparamstojson(t_param_hub *x, char **text)
{
    return write_json(save_params, x, text);
}

t_zov_err hub_restoreparamsfromjson(t_param_hub *x, const char *text)
{
    return read_json(restore_params, x, text);
}

// Remote and modulator objects: kind 0 remotes, 1 modulators.
t_symbol *remote_table_key(long kind)
{
    // These are the names under which the patcher holds the tables of its objects. Only restoring
    // uses them; saving goes through the hub's arrays.
    return sym(kind == 0 ? "_remote_hash" : "_modulate_hash");
}

// A hub without current data has nothing to save and reports success, which is tested before d.
// Each object's entry is filed under its box path, so one without a box is left out.
t_zov_err save_remotelike(t_param_hub *x, t_dictionary *d, long kind)
{
    if (!x->current)
        return ERR_NONE;
    if (!d)
        return ERR_FAILED;
    t_object **objects = kind == 0 ? x->current->remotes : x->current->modulators;
    t_atom_long n = kind == 0 ? x->current->remote_count : x->current->modulator_count;
    for (t_atom_long i = 0; objects && i < n; ++i) {
        t_object *o = objects[i];
        t_object *box = o ? param_owner_box(o) : nullptr;
        if (!box)
            continue;
        t_dictionary *entry = dictionary_new();
        // Read from "lastindex" but saved as "index", because restoring sends it back as an
        // "index" message and does not set the attribute.
        dictionary_appendlong(entry, sym("index"), object_attr_getlong(o, sym("lastindex")));
        dictionary_appendlong(entry, sym("normalized"), object_attr_getlong(o, sym("normalized")));
        dictionary_appenddictionary(d, jbox_get_boxpath(reinterpret_cast<t_jbox *>(box)),
                                    reinterpret_cast<t_object *>(entry));
    }
    return ERR_NONE;
}

void send_index(t_object *o, t_atom_long index)
{
    t_atom a;
    atom_setlong(&a, index);
    object_method_typed(o, sym("index"), 1, &a, nullptr);
}

// Runs in three stages: all objects of the kind are sent index -1, those named in d get their
// saved state, and the hub's array is then sorted and numbered anew. The last stage is skipped
// when the hub has no array for them.
t_zov_err restore_remotelike(t_param_hub *x, t_dictionary *d, long kind)
{
    if (!d)
        return ERR_FAILED;
    t_hashtab *table = nullptr;
    if (x->patcher)
        object_obex_lookup(x->patcher, remote_table_key(kind), reinterpret_cast<t_object **>(&table));
    if (table) {
        linklist *all = hashtab_tolinklist(table, nullptr);
        // The list holds remotes or modulators; they are typed as records only by the shared
        // helper, hence the cast back.
        for (t_param_object *o : param_hub_records(all))
            send_index(reinterpret_cast<t_object *>(o), -1);
        if (all)
            linklist_chuck(all);
    }
    long nkeys = 0;
    t_symbol **keys = nullptr;
    if (x->patcher && dictionary_getkeys_ordered(d, &nkeys, &keys) == ERR_NONE) {
        for (long i = 0; i < nkeys; ++i) {
            // A path that no longer leads to an object, or an entry that is not a dictionary, is
            // passed over and the rest still restored.
            t_object *o = jpatcher_resolveobj_boxpath(x->patcher, keys[i]);
            auto *entry = reinterpret_cast<t_dictionary *>(dictionary_object(d, keys[i]));
            if (!o || !entry)
                continue;
            t_atom_long v = 0;
            if (dictionary_getlong(entry, sym("index"), &v) == ERR_NONE)
                send_index(o, v);
            if (dictionary_getlong(entry, sym("normalized"), &v) == ERR_NONE)
                object_attr_setlong(o, sym("normalized"), v);
        }
        dictionary_freekeys(d, nkeys, keys);
    }
    if (!x->current)
        return ERR_NONE;
    // References, so that the count written at the end changes the hub's data and not a local
    // copy.
    t_object **&objects = kind == 0 ? x->current->remotes : x->current->modulators;
    t_atom_long &count = kind == 0 ? x->current->remote_count : x->current->modulator_count;
    if (count <= 0 || !objects)
        return ERR_NONE;
    std::vector<t_object *> kept;
    for (t_atom_long i = 0; i < count; ++i)
        if (objects[i])
            kept.push_back(objects[i]);
    // Sorting is stable, so equal indexes keep their former order. With A, null, B, C and last
    // indexes 5, 1, 5 for the three objects, the order becomes B, A, C, they are sent 0, 1, 2, and
    // the count drops from 4 to 3.
    std::stable_sort(kept.begin(), kept.end(), [](t_object *a, t_object *b) {
        return object_attr_getlong(a, sym("lastindex")) < object_attr_getlong(b, sym("lastindex"));
    });
    for (size_t i = 0; i < kept.size(); ++i) {
        // Writing in place always fits, since kept has at most count elements. Slots beyond the
        // new count keep their old pointers, so a reader must stop at the count.
        objects[i] = kept[i];
        send_index(kept[i], static_cast<t_atom_long>(i));
    }
    count = static_cast<t_atom_long>(kept.size());
    return ERR_NONE;
}

t_zov_err hub_saveremotestodictionary(t_param_hub *x, t_dictionary *d)
{
    return save_remotelike(x, d, 0);
}

t_zov_err hub_savemodulatorstodictionary(t_param_hub *x, t_dictionary *d)
{
    return save_remotelike(x, d, 1);
}

t_zov_err hub_restoreremotesfromdictionary(t_param_hub *x, t_dictionary *d)
{
    return restore_remotelike(x, d, 0);
}

t_zov_err hub_restoremodulatorsfromdictionary(t_param_hub *x, t_dictionary *d)
{
    return restore_remotelike(x, d, 1);
}

t_zov_err hub_saveremotestojson(t_param_hub *x, char **text)
{
    return write_json(hub_saveremotestodictionary, x, text);
}

t_zov_err hub_savemodulatorstojson(t_param_hub *x, char **text)
{
    return write_json(hub_savemodulatorstodictionary, x, text);
}

t_zov_err hub_restoreremotesfromjson(t_param_hub *x, const char *text)
{
    return read_json(hub_restoreremotesfromdictionary, x, text);
}

t_zov_err hub_restoremodulatorsfromjson(t_param_hub *x, const char *text)
{
    return read_json(hub_restoremodulatorsfromdictionary, x, text);
}

// The three parts stand alone: one that fails is left out and the others are still written, and
// the call reports success. A hub without current data still yields remote and modulator parts,
// but empty ones.
t_zov_err hub_save_all(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    using writer = t_zov_err (*)(t_param_hub *, t_dictionary *);
    for (auto [key, write] : {std::pair<const char *, writer>{"parameters", save_params},
                              {"remotes", hub_saveremotestodictionary},
                              {"modulators", hub_savemodulatorstodictionary}}) {
        t_dictionary *part = dictionary_new();
        if (write(x, part) == ERR_NONE)
            dictionary_appenddictionary(d, sym(key), reinterpret_cast<t_object *>(part));
        else
            object_free(part);
    }
    return ERR_NONE;
}

// Parts are read in the listed order, and absent ones are skipped. The result of each reader is
// dropped, so success here means only that d was given.
t_zov_err hub_restore_all(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    using reader = t_zov_err (*)(t_param_hub *, t_dictionary *);
    for (auto [key, read] : {std::pair<const char *, reader>{"parameters", restore_params},
                             {"remotes", hub_restoreremotesfromdictionary},
                             {"modulators", hub_restoremodulatorsfromdictionary}})
        if (t_object *part = dictionary_object(d, sym(key)))
            read(x, reinterpret_cast<t_dictionary *>(part));
    return ERR_NONE;
}

t_zov_err hub_getvaluedictionary(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    // Filled apart from d, so a failed save leaves d unchanged. hub_setvaluedictionary looks for
    // the same key.
    t_dictionary *values = dictionary_new();
    t_zov_err err = save_params(x, values);
    if (err != ERR_NONE) {
        object_free(values);
        return err;
    }
    dictionary_appenddictionary(d, sym("parameter_values"), reinterpret_cast<t_object *>(values));
    return ERR_NONE;
}

// Tells whether the index table holds a record with parameter_bogus 2 or 3, in which case
// hub_setvaluedictionary gathers again before setting values.
bool index_has_kept_record(t_param_hub_data *c)
{
    for (t_atom_long i = 0; c->index_table && i < c->count; ++i)
        if (c->index_table[i] && (c->index_table[i]->parameter_bogus == 2 || c->index_table[i]->parameter_bogus == 3))
            return true;
    return false;
}

t_zov_err hub_setvaluedictionary(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return ERR_FAILED;
    // Values are set by position in the index table, so it has to be up to date first. This runs
    // even if d then turns out to have no "parameter_values".
    if (!x->current || x->current->count < 0 || index_has_kept_record(x->current))
        param_hub_gatherandswap(x);
    t_object *values = dictionary_object(d, sym("parameter_values"));
    if (!values)
        return ERR_FAILED;
    return restore_params(x, reinterpret_cast<t_dictionary *>(values));
}

// The bytes handed out stay the hub's: they last until the next call or param_hub_free_blobs, so a
// caller copies them and does not free them. With nothing to give, the outputs are null and 0 and
// the call fails.
t_zov_err hub_getblob(t_param_hub *x, char **out, long *size)
{
    if (out)
        *out = nullptr;
    if (size)
        *size = 0;
    sysmem_freeptr(x->blob_out);
    x->blob_out = nullptr;
    x->blob_out_size = 0;
    const char *src = nullptr;
    long n = 0;
    t_handle h = nullptr;
    t_dictionary *d = nullptr;
    // During a restore the values may still be pending, so the hub gives back the very bytes it
    // was last handed by hub_setblob.
    if (param_hub_collecting(x) && x->restore_blob) {
        src = x->restore_blob;
        n = x->restore_blob_size;
    } else {
        d = param_hub_getblob_dictionary(x);
        if (!d)
            return ERR_FAILED;
        object_method(d, sym("serializeblob"), &h);
        if (h && *h) {
            src = *h;
            n = static_cast<long>(sysmem_handlesize(h));
        }
    }
    t_zov_err err = ERR_FAILED;
    // If the allocation fails, blob_out is null and the size stays 0, which is what the outputs
    // then report.
    if (src && n > 0 && (x->blob_out = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n))))) {
        std::memcpy(x->blob_out, src, static_cast<size_t>(n));
        x->blob_out_size = n;
        err = ERR_NONE;
    }
    // Not before the copy is made, since src may point into this handle.
    if (h)
        sysmem_freehandle(h);
    if (d)
        object_free(d);
    if (out)
        *out = x->blob_out;
    if (size)
        *size = x->blob_out_size;
    return err;
}

// Null or empty input changes nothing and counts as success. So does a text that cannot be read:
// its result only decides whether the values are applied.
t_zov_err hub_setblob(t_param_hub *x, const char *bytes, long size)
{
    if (!bytes || size <= 0)
        return ERR_NONE;
    if (param_hub_collecting(x)) {
        // The former bytes are freed only once the new copy exists, so a failed allocation leaves
        // them in place, with the size that fits them.
        char *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(size)));
        if (copy) {
            std::memcpy(copy, bytes, static_cast<size_t>(size));
            sysmem_freeptr(x->restore_blob);
            x->restore_blob = copy;
            x->restore_blob_size = size;
        }
    }
    // The reader expects a terminated text: the bytes may not end in one.
    std::vector<char> text(bytes, bytes + size);
    text.push_back(0);
    t_dictionary *d = dictionary_new();
    // Stays at 1 from the parsing to the end of the setting of values, so code called from within
    // can tell where the change comes from.
    x->in_setblob = 1;
    // The size passed on leaves out the added zero: 10 bytes make a buffer of 11 and are announced
    // as 10.
    if (reinterpret_cast<t_ptr_int>(object_method(d, sym("deserializeblob"), reinterpret_cast<void *>(size),
                                                  text.data())) == ERR_NONE)
        param_hub_setblob_dictionary(x, d);
    // Can go at once, because param_hub_setblob_dictionary works on a clone.
    object_free(d);
    x->in_setblob = 0;
    return ERR_NONE;
}

// Marks the next blob as one that covers all stored-only parameters: those it lacks are set again
// to the value they have. The mark is used up by one param_hub_setblob_dictionary, and
// hub_endsetblob clears it if no blob came. It is refused while the hub is collecting.
t_zov_err hub_beginsetblob(t_param_hub *x)
{
    if (param_hub_collecting(x))
        return ERR_FAILED;
    x->setblob_bracket = 1;
    return ERR_NONE;
}

t_zov_err hub_endsetblob(t_param_hub *x)
{
    x->setblob_bracket = 0;
    return ERR_NONE;
}

// Sends the hub's own blob through a full save and restore. The bytes are copied first because the
// buffer from hub_getblob is the hub's, to be replaced at its next call.
t_zov_err hub_blobtest(t_param_hub *x)
{
    param_hub_beginrestore(x);
    char *bytes = nullptr;
    long size = 0;
    if (hub_getblob(x, &bytes, &size) == ERR_NONE && bytes && size > 0) {
        std::vector<char> copy(bytes, bytes + size);
        hub_setblob(x, copy.data(), size);
    }
    param_hub_endrestore(x);
    return ERR_NONE;
}

void add_direct(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
}

} // namespace

// The caller owns the result. It is null, not empty, when there is no current data or no record
// has a value, and hub_getblob takes that as failure.
t_dictionary *param_hub_getblob_dictionary(t_param_hub *x)
{
    if (!x->current)
        return nullptr;
    t_dictionary *d = nullptr;
    for (t_param_object *r : param_hub_records(x->current->records)) {
        if (!saveable_blob(r))
            continue;
        // A value may still be waiting for a record that has not been restored. It is put into the
        // record first; otherwise the save would write the value from before the restore.
        if (!r->restored)
            if (t_atomarray *waiting = pending_atoms(x, r->parameter_longname)) {
                long ac = 0;
                t_atom *av = nullptr;
                atomarray_getatoms(waiting, &ac, &av);
                param_object_parameter_setblobval(r, ac, av);
                object_free(waiting);
            }
        std::vector<t_atom> atoms = acquire_value(r);
        if (atoms.empty())
            continue;
        if (!d)
            d = dictionary_new();
        // The clones made by acquire_value pass to the dictionary here, so they are not freed in
        // this loop.
        dictionary_appendatoms(d, r->parameter_longname, static_cast<long>(atoms.size()), atoms.data());
    }
    return d;
}

// Has two ways to work. During a restore each value goes to the pending table. Otherwise all
// values are first collected in a table of their own and then set on their owners in a second
// pass. A null d returns at once and leaves the setblob mark standing.
void param_hub_setblob_dictionary(t_param_hub *x, t_dictionary *d)
{
    if (!d)
        return;
    bool open = param_hub_collecting(x);
    // Filling in the missing values applies only outside a restore, after hub_beginsetblob.
    bool collect_missing = !open && x->setblob_bracket;
    t_hashtab *aside = open ? nullptr : hashtab_new(0);
    // The conversion rewrites its dictionary in place, and d belongs to the caller.
    t_dictionary *clone = dictionary_clone(d);
    if (clone)
        strings_to_symbols(clone);
    std::vector<t_param_object *> records = x->current ? param_hub_records(x->current->records)
                                                       : std::vector<t_param_object *>{};
    for (t_param_object *r : records) {
        if (!param_object_is_stored_only(r))
            continue;
        std::vector<t_atom> atoms;
        if (clone && has_atoms(clone, r->parameter_longname, atoms)) {
            // Cloned again, atom by atom, because the values must outlive the dictionary they were
            // read from.
            atoms = cloned(r, atoms);
            round_for_integers(r, atoms);
        } else if (collect_missing && r->owner) {
            // The blob says nothing about this parameter, so its present value is collected to be
            // set again. A record with no value is skipped.
            atoms = acquire_value(r);
            if (atoms.empty())
                continue;
        } else {
            continue;
        }
        if (open) {
            // The table's array owns the objects from here; a restore
            // closed meanwhile leaves them to free.
            if (!param_hub_pending_store(x, r->parameter_longname, static_cast<long>(atoms.size()), atoms.data()))
                free_objects(atoms);
        } else {
            store_in(aside, r->parameter_longname, atoms);
        }
    }
    // Setting starts only after every value has been collected: an owner that changes another
    // parameter in response cannot alter what was read for it.
    if (aside) {
        for (t_param_object *r : records) {
            void *found = nullptr;
            // The first pass accepts a record without an owner if the blob names it; here an owner
            // is needed to receive the value.
            if (!r->owner || !param_object_is_stored_only(r) ||
                hashtab_lookup(aside, r->parameter_longname, &found) != ERR_NONE || !found)
                continue;
            long ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(static_cast<t_atomarray *>(found), &ac, &av);
            object_attr_setvalueof(r->owner, sym("valueof"), ac, av);
        }
        // Freed last, because the atoms passed to the owners point into the arrays of this table.
        object_free(aside);
    }
    if (clone)
        object_free(clone);
    // Cleared whatever happened above, so the mark cannot reach a later blob.
    x->setblob_bracket = 0;
}

// Pointers and sizes are reset together, so calling it again frees nothing twice and hub_getblob
// no longer finds bytes to hand back.
void param_hub_free_blobs(t_param_hub *x)
{
    sysmem_freeptr(x->blob_out);
    sysmem_freeptr(x->restore_blob);
    x->blob_out = x->restore_blob = nullptr;
    x->blob_out_size = x->restore_blob_size = 0;
}

// The casts hide each signature, so a caller has to pass exactly the declared arguments: "getblob"
// takes a char ** and a long *, "setblob" takes the bytes and a long.
void param_hub_value_methods(t_class *c)
{
    add_direct(c, fn_cast<method>(hub_saveparamstodictionary), "saveparamstodictionary");
    add_direct(c, fn_cast<method>(hub_saveparamstojson), "saveparamstojson");
    add_direct(c, fn_cast<method>(hub_restoreparamsfromdictionary), "restoreparamsfromdictionary");
    add_direct(c, fn_cast<method>(hub_restoreparamsfromjson), "restoreparamsfromjson");
    add_direct(c, fn_cast<method>(hub_saveremotestodictionary), "saveremotestodictionary");
    add_direct(c, fn_cast<method>(hub_savemodulatorstodictionary), "savemodulatorstodictionary");
    add_direct(c, fn_cast<method>(hub_saveremotestojson), "saveremotestojson");
    add_direct(c, fn_cast<method>(hub_savemodulatorstojson), "savemodulatorstojson");
    add_direct(c, fn_cast<method>(hub_restoreremotesfromdictionary), "restoreremotesfromdictionary");
    add_direct(c, fn_cast<method>(hub_restoremodulatorsfromdictionary), "restoremodulatorsfromdictionary");
    add_direct(c, fn_cast<method>(hub_restoreremotesfromjson), "restoreremotesfromjson");
    add_direct(c, fn_cast<method>(hub_restoremodulatorsfromjson), "restoremodulatorsfromjson");
    add_direct(c, fn_cast<method>(hub_save_all), "save_params_and_remotelikes_todictionary");
    add_direct(c, fn_cast<method>(hub_restore_all), "restore_params_and_remotelikes_fromdictionary");
    add_direct(c, fn_cast<method>(hub_getvaluedictionary), "getvaluedictionary");
    add_direct(c, fn_cast<method>(hub_setvaluedictionary), "setvaluedictionary");
    add_direct(c, fn_cast<method>(hub_getblob), "getblob");
    add_direct(c, fn_cast<method>(hub_setblob), "setblob");
    add_direct(c, fn_cast<method>(hub_beginsetblob), "beginsetblob");
    add_direct(c, fn_cast<method>(hub_endsetblob), "endsetblob");
    add_direct(c, fn_cast<method>(hub_blobtest), "blobtest");
}
