// The dict box: a named dictionary shared by every dict box of that name,
// built, queried and edited by messages and saved with the patcher.
#include "objects/data/dict_record.h"
#include "objects/data/dict_syntax.h"
#include "objects/data/value_kind.h"
#include "objects/data/wrappers.h"

#include "core/object/messages/outlet_atoms.h"
#include "objects/data/dict_box.h"
#include "platform/yaml/yaml_class.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/inlet.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace dataobj {

namespace {

// Implements a box that holds a reference to a dictionary registered under a name, so boxes with
// the same name work on the same data. A message handler resolves its key with key_parse, changes
// or reads the dictionary found, and after a change calls dictobj_notify, which tells the
// dictionary and the records using that name. dictobj_setname is where a record changes its
// dictionary, keeping dictref, name and the instance map in step. The record type also serves the
// dictwrap class, which has no outlets. File and coll messages go through on_main_thread, and
// dictobj_initclass must run before a box can be made.
t_class *s_dict_class;
constexpr long kRetypeable = 0x80000;

// The records using each name; the list does not own them.
std::mutex s_instances_mutex;
std::unordered_map<t_symbol *, std::vector<t_dictobj *>> s_all_dictobj_instances;

// A record is listed once for its current name. dictobj_setname calls this after leave has dropped
// the old name, so one change never leaves the record under two names.
void enter(t_dictobj *x, t_symbol *name)
{
    std::lock_guard<std::mutex> lock(s_instances_mutex);
    s_all_dictobj_instances[name].push_back(x);
}

// Must run before a record is freed or renamed, or records_of would keep handing out its pointer.
// The map entry goes with its last record, so unused names do not pile up.
void leave(t_dictobj *x, t_symbol *name)
{
    std::lock_guard<std::mutex> lock(s_instances_mutex);
    auto it = s_all_dictobj_instances.find(name);
    if (it == s_all_dictobj_instances.end())
        return;
    auto &v = it->second;
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
    if (v.empty())
        s_all_dictobj_instances.erase(it);
}

// Returns a copy, so the mutex is free again while dictobj_notify walks the list. A notification
// may rename a record, and that takes the same non-recursive mutex through leave and enter.
std::vector<t_dictobj *> records_of(t_symbol *name)
{
    std::lock_guard<std::mutex> lock(s_instances_mutex);
    auto it = s_all_dictobj_instances.find(name);
    return it == s_all_dictobj_instances.end() ? std::vector<t_dictobj *>{} : it->second;
}

// A dictwrap record never gets outlets from dictobj_new, so its array must not be read. Callers
// have to expect null.
void *out(t_dictobj *x, dict_outlet n)
{
    return is_dictwrap(x) ? nullptr : x->outlets[n];
}

void send_name(t_dictobj *x)
{
    if (void *o = out(x, kOutDict)) {
        t_atom a;
        atom_setsym(&a, x->name);
        outlet_anything(o, _sym_dictionary, 1, &a);
    }
}

// Goes through dictobj_setname instead of writing the field, because a new name also means another
// dictionary and another place in the instance map. A missing or non-symbol value becomes null,
// which yields a unique name.
t_zov_err set_name_attr(t_dictobj *x, void *, long ac, t_atom *av)
{
    dictobj_setname(x, ac > 0 && av && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr);
    return ERR_NONE;
}

t_zov_err set_embed(t_dictobj *x, void *, long ac, t_atom *av)
{
    // in_args is 1 just while process_args runs, so embed_by_args tells a value typed in the box
    // from one set later by message or inspector. dict_retype relies on that difference.
    x->embed = ac > 0 && av && atom_getlong(av) ? 1 : 0;
    if (x->in_args)
        x->embed_by_args = 1;
    return ERR_NONE;
}

t_zov_err set_legacy(t_dictobj *x, void *, long ac, t_atom *av)
{
    x->legacy = ac > 0 && av && atom_getlong(av) ? 1 : 0;
    if (x->in_args)
        x->legacy_by_args = 1;
    return ERR_NONE;
}

// The box description being read while the box is made, or null.
t_dictionary *box_description()
{
    // s_thing can point to an object of another kind, so the class name is checked before the
    // cast.
    auto *d = static_cast<t_object *>(gensym("#D")->s_thing);
    return d && object_classname(d) == _sym_dictionary ? reinterpret_cast<t_dictionary *>(d) : nullptr;
}

// Picks the value before the arguments are read. A box made outside loading gets 0. When a
// description is being loaded, a saved "legacy" value counts, and a description without one gives
// 1.
char default_legacy()
{
    t_dictionary *d = box_description();
    if (!d || !is_loading_patcher_or_in_ui_command())
        return 0;
    t_object *saved = nullptr;
    // Starts at 1 so that a description lacking the saved attributes altogether gives the same
    // result as one whose attributes lack "legacy".
    t_atom_long v = 1;
    if (dictionary_getdictionary(d, gensym("saved_object_attributes"), &saved) == ERR_NONE && saved)
        dictionary_getdeflong(reinterpret_cast<t_dictionary *>(saved), gensym("legacy"), &v, 1);
    return v ? 1 : 0;
}

// Whether the atoms hold an attribute argument naming this attribute.
bool args_set(long ac, t_atom *av, const char *attr)
{
    // The whole symbol must match, so for "name" the atom "@name" counts and "@names" does not.
    char at[64];
    std::snprintf(at, sizeof at, "@%s", attr);
    for (long i = 0; i < ac; ++i)
        if (av[i].a_type == ATOM_SYMBOL && std::strcmp(av[i].a_w.w_sym->s_name, at) == 0)
            return true;
    return false;
}

// Used both for a new box and for one whose text is edited, so it first resets what the arguments
// may set again. An absent "@quiet" thus turns quiet off, whereas embed and legacy keep their
// values until dict_retype looks at the two flags.
void process_args(t_dictobj *x, long ac, t_atom *av)
{
    x->in_args = 1;
    x->legacy_by_args = 0;
    x->embed_by_args = 0;
    // Lifts the lock that dictobj_new or dict_retype puts on "embed" when the arguments switched
    // it on, before the new arguments are processed.
    object_attr_setdisabled(x, gensym("embed"), 0);
    x->quiet = 0;
    attr_args_process(x, ac, av);
    x->in_args = 0;
}

// Takes the same route as the "read" message, so a file named in the box text is loaded by the
// same importer on the main thread.
void read_named_file(t_dictobj *x, t_symbol *file)
{
    t_atom a;
    atom_setsym(&a, file);
    on_main_thread(x, dictobj_doimport, gensym("read"), 1, &a);
}

// fmt has to contain exactly one %s, because arg is passed on as its single value.
void post_quiet(t_dictobj *x, const char *fmt, const char *arg)
{
    if (!x->quiet)
        object_error(&x->ob, fmt, arg);
}

// Converted values owned by the caller until stored.
struct converted {
    // Holds the converted atoms but has no destructor for objects in them: whoever does not store
    // an object has to free it, as dictobj_set does on a bad index.
    std::vector<t_atom> atoms;
    long n = 0;
    // The vector has at least one zeroed atom, so dictobj_set can look at the first one even when
    // nothing was converted and n is 0.
    converted(long ac, t_atom *av) : atoms(static_cast<size_t>(ac > 0 ? ac : 1))
    {
        n = ac > 0 ? convertatoms_impl(ac, av, atoms.data(), true) : 0;
    }
};

// After true the dictionary holds the value and the caller must not free it. False means that the
// atom is neither an object, a number nor a symbol, and nothing was stored.
bool store_one(t_dictionary *d, t_symbol *key, t_atom *a)
{
    switch (a->a_type) {
    case ATOM_OBJECT:
        // An object of another kind is not a copy: the dictionary keeps it
        // without freeing it.
        if (kind_of(object_of(a)) == kind::none) {
            dictionary_appendobject_flags(d, key, object_of(a), 1);
            return true;
        }
        dictionary_appendatom(d, key, a);
        return true;
    case ATOM_LONG:
    case ATOM_FLOAT:
    case ATOM_SYMBOL:
        dictionary_appendatom(d, key, a);
        return true;
    default:
        return false;
    }
}

// Replaces element n of the value under key; false when it lies outside.
bool set_element(t_dictionary *d, t_symbol *key, long n, t_atom *a)
{
    // A stored array is changed in place, so its other elements and its length stay as they are.
    // For an array of 3 the indexes 0 to 2 pass.
    t_object *arr = nullptr;
    if (dictionary_getatomarray(d, key, &arr) == ERR_NONE && arr) {
        auto *aa = reinterpret_cast<t_atomarray *>(arr);
        if (n < 0 || n >= atomarray_getsize(aa))
            return false;
        atomarray_setindex(aa, n, a);
        return true;
    }
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE || n < 0 || n >= ac)
        return false;
    // Reached when the value is not an array. A single atom has index 0 as its one valid position,
    // so replacing the element is the same as replacing the entry.
    dictionary_appendatom(d, key, a);
    return true;
}

void dict_bang(t_dictobj *x)
{
    send_name(x);
}

// The left inlet copies and then sends, the right inlet copies without sending. The send does not
// depend on the copy: after a failed or refused clone, the left inlet still gives out this box's
// own name.
void dict_dictionary(t_dictobj *x, t_symbol *name)
{
    dictobj_clone(x, name);
    if (proxy_getinlet(&x->ob) == 0)
        send_name(x);
}

void dict_get(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    t_symbol *key = ac > 0 ? atom_to_key(av) : nullptr;
    if (!key || !x->dictref)
        return;
    long n = 0;
    t_atom *got = nullptr;
    char err[2048] = "";
    // A count of 0 is treated like a failure, but the list may have been allocated by then, so it
    // is freed on this path too.
    if (dictionary_getatoms_direct(x->dictref, key, &n, &got, err, x->legacy, 1) != ERR_NONE || n == 0) {
        if (got)
            sysmem_freeptr(got);
        if (!x->quiet) {
            // The message from the lookup goes through "%s", so a percent sign in a key is not
            // read as a format. Without a message, a general one names the key.
            if (*err)
                object_error(&x->ob, "%s", err);
            else
                object_error(&x->ob, "could not retrieve key %s", key->s_name);
        }
        return;
    }
    // An atom without a type cannot be sent as a value, so it leaves as the integer 0 and keeps
    // its position in the list.
    for (long i = 0; i < n; ++i)
        if (got[i].a_type == ATOM_NONE)
            atom_setlong(got + i, 0);
    dictobj_outlet_atoms_prefix_ext(out(x, kOutValue), key, n, got, x->legacy);
    sysmem_freeptr(got);
}

void dict_getsize(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac > 0)
        dictobj_getsize(x, av, true);
}

void dict_gettype(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac > 0)
        dictobj_gettype(x, av, true);
}

// Sends 0 or 1 for a usable key. An argument that gives no key sends nothing, so silence differs
// from "not there".
void dict_contains(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !atom_to_key(av))
        return;
    long has = dictobj_contains(x, av);
    if (void *o = out(x, kOutKeys))
        outlet_int(o, has);
}

void dict_getkeys(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    // Null stands for an empty dictionary as well as for a failure, and in both cases nothing
    // leaves the outlet. Otherwise the array belongs to this method, which frees it after the
    // send.
    t_atomarray *keys = dictobj_keys(x, ac > 0 && atom_getlong(av));
    if (!keys)
        return;
    if (void *o = out(x, kOutKeys))
        outlet_atomarray(o, keys);
    object_free(keys);
}

void dict_getnames(t_dictobj *, t_symbol *, long, t_atom *);

// A nonzero all also lists names made by symbol_unique, which dictobj_names leaves out by default.
void dict_getnames_of(t_dictobj *x, long all)
{
    t_atomarray *names = dictobj_names(all != 0);
    if (!names)
        return;
    if (void *o = out(x, kOutNames))
        outlet_atomarray(o, names);
    object_free(names);
}

void dict_getnames(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    dict_getnames_of(x, ac > 0 ? static_cast<long>(atom_getlong(av)) : 0);
}

void dict_clear_msg(t_dictobj *x)
{
    dictobj_clear(x);
}

void dict_clone_msg(t_dictobj *x, t_symbol *name)
{
    dictobj_clone(x, name);
}

void dict_parse_msg(t_dictobj *x, t_symbol *s, long ac, t_atom *av)
{
    dictobj_parse(x, s, ac, av);
}

// Handles new text typed into an existing box, keeping the record. For example, "dict foo @embed
// 1" changed to "dict foo" keeps the dictionary and sets embed back to 0, because the old value
// came from the arguments. An embed value set in another way is left alone.
void dict_retype(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    const long plain = attr_args_offset(ac, av);
    t_symbol *name = plain > 0 && av[0].a_type == ATOM_SYMBOL ? av[0].a_w.w_sym : nullptr;
    t_symbol *file = name && plain > 1 ? atom_getsym(av + 1) : nullptr;
    // Both flags have to be saved first, since process_args clears them before it reads the new
    // arguments.
    const char had_legacy = x->legacy_by_args;
    const char had_embed = x->embed_by_args;
    process_args(x, ac, av);
    if (had_legacy && !x->legacy_by_args)
        x->legacy = 0;
    if (had_embed && !x->embed_by_args)
        x->embed = 0;
    // While the box text itself switches embed on, the attribute is disabled. dictobj_new applies
    // the same rule.
    if (x->embed && x->embed_by_args)
        object_attr_setdisabled(x, gensym("embed"), 1);
    // A name given by "@name" stays.
    if (name)
        dictobj_setname(x, name);
    else if (!args_set(ac, av, "name") && !symbol_is_unique(x->name))
        dictobj_setname(x, gensym(""));
    if (file && file != gensym(""))
        read_named_file(x, file);
}

// Writes the contents into the description being saved, under "data", where dictobj_new looks for
// them when the box is made again. A clone is stored, so the saved description does not share the
// live dictionary. Without embed nothing is written.
void dict_appendtodictionary(t_dictobj *x, t_dictionary *d)
{
    if (x->embed && d && x->dictref)
        dictionary_appenddictionary(d, gensym("data"), reinterpret_cast<t_object *>(dictionary_clone(x->dictref)));
}

t_zov_err dict_getvalueof(t_dictobj *x, long *ac, t_atom **av)
{
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    // The atom carries the live dictionary, not a copy, and no reference is added here.
    atom_setobj(*av, x->dictref);
    *ac = 1;
    return ERR_NONE;
}

// Accepts a dictionary, or one atom holding text to be parsed. Either way the contents are copied
// into the present dictionary, so the name and the other boxes sharing it stay connected. Other
// input fails before anything is changed.
t_zov_err dict_setvalueof(t_dictobj *x, long ac, t_atom *av)
{
    if (ac < 1 || !av || !x->dictref)
        return ERR_FAILED;
    t_object *o = object_of(av);
    if (kind_of(o) == kind::dictionary) {
        dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(o), x->dictref);
    } else if (ac == 1 && text_of(av)) {
        t_dictionary *d = nullptr;
        if (dictobj_dictionaryfromatoms_extended(&d, nullptr, 1, av) != ERR_NONE || !d)
            return ERR_FAILED;
        // The parsed dictionary is a temporary one, freed once its contents are copied. The
        // dictionary passed directly in the branch above belongs to the caller and is not freed.
        dictionary_clone_to_existing(d, x->dictref);
        object_free(d);
    } else {
        return ERR_FAILED;
    }
    send_name(x);
    return ERR_NONE;
}

// Gives a newly allocated copy of the text whose size includes the closing zero, so a text of 2
// characters reports 3. The caller owns *text.
t_zov_err dict_gettext(t_dictobj *x, long *size, char **text)
{
    t_string *s = dictwrap_stringify(x, 0);
    const char *t = s ? string_getptr(s) : nullptr;
    if (!t || !size || !text)
        return ERR_FAILED;
    *size = static_cast<long>(std::strlen(t)) + 1;
    *text = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(*size)));
    if (!*text)
        return ERR_NO_MEMORY;
    std::memcpy(*text, t, static_cast<size_t>(*size));
    return ERR_NONE;
}

// Wraps the text in a temporary string object because dictobj_parse takes atoms. A failed parse
// leaves the dictionary as it was, which is what the message tells the user.
t_zov_err dict_settext(t_dictobj *x, const char *text)
{
    t_atom a;
    atom_setobj(&a, string_new(text ? text : ""));
    t_zov_err err = dictobj_parse(x, nullptr, 1, &a);
    object_free(object_of(&a));
    if (err != ERR_NONE)
        object_error(&x->ob, "Error parsing dictionary. Dictionary contents not updated.");
    return err;
}

// s must have room for 512 bytes. An index outside the tables leaves it untouched. The outlet
// texts are in index order and have to follow the outlets made in dictobj_new.
void dict_assist(t_dictobj *, void *, long io, long index, char *s)
{
    static const char *const inlets[] = {"dictionary input clones and sends, bang sends",
                                         "dictionary input clones but does not send"};
    static const char *const outlets[] = {"dictionary", "value for an invidual key in response to the 'get' message",
                                          "list of keys in response to 'getkeys' message",
                                          "list of dictionaries in response to 'getnames' message",
                                          "file operation success/failure notifications"};
    if (!s)
        return;
    if (io == 1 && index >= 0 && index < 2)
        std::snprintf(s, 512, "%s", inlets[index]);
    else if (io == 2 && index >= 0 && index < 5)
        std::snprintf(s, 512, "%s", outlets[index]);
}

// Makes one ordinary function for each F, so the method table can hold an entry that passes s and
// the atoms on through on_main_thread.
template <void (*F)(t_dictobj *, t_symbol *, long, t_atom *)>
void on_main(t_dictobj *x, t_symbol *s, long ac, t_atom *av)
{
    on_main_thread(x, F, s, ac, av);
}

// Adapts dictobj_readagain, which takes no arguments, to the signature on_main_thread expects.
void readagain_on_main(t_dictobj *x, t_symbol *, long, t_atom *)
{
    dictobj_readagain(x);
}

void writeagain_on_main(t_dictobj *x, t_symbol *, long, t_atom *)
{
    dictobj_writeagain(x);
}

void pull_on_main(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac > 0)
        dictobj_dopullcoll(x, atom_getsym(av));
}

void push_on_main(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac > 0)
        dictobj_dopushcoll(x, atom_getsym(av));
}

void dict_readagain(t_dictobj *x)
{
    on_main_thread(x, readagain_on_main, nullptr, 0, nullptr);
}

void dict_writeagain(t_dictobj *x)
{
    on_main_thread(x, writeagain_on_main, nullptr, 0, nullptr);
}

void dict_filechanged(t_dictobj *x, char *filename, short path)
{
    dictobj_filechanged(x, filename, path);
}

}

// Compares with the dict class, so a record of any other class counts as a wrapper. s_dict_class
// therefore has to be set before the first box exists.
bool is_dictwrap(const t_dictobj *x)
{
    return object_class(const_cast<t_dictobj *>(x)) != s_dict_class;
}

// Attaches the record to the dictionary registered under name, creating one if there is none. A
// null or empty name gets a unique one. The record ends with one reference to its dictionary and
// one place in the instance map.
void dictobj_setname(t_dictobj *x, t_symbol *name)
{
    if (!name || name == gensym(""))
        name = symbol_unique();
    // The same name is skipped only when a dictionary is attached already, so the reference count
    // and the instance list do not grow on repeated calls.
    if (name == x->name && x->dictref)
        return;
    auto *d = static_cast<t_dictionary *>(object_findregistered(_sym_dictionary, name));
    if (d && object_classname(d) == _sym_dictionary) {
        // An existing dictionary is shared, so this record takes its own reference, matched by the
        // release on the next rename or in dictobj_free.
        object_retain(&d->d_obj);
    } else {
        t_symbol *n = name;
        d = dictobj_register(dictionary_new(), &n);
        if (!d) {
            // The name holds another kind of object: a fresh name instead.
            n = symbol_unique();
            d = dictobj_register(dictionary_new(), &n);
            name = n;
        }
    }
    // The old dictionary is released last, after the record points to the new one and has moved in
    // the map. If this was its last reference, nothing in the record refers to it any more.
    t_dictionary *old = x->dictref;
    t_symbol *old_name = x->name;
    x->dictref = d;
    x->name = name;
    if (old_name)
        leave(x, old_name);
    enter(x, name);
    if (old)
        object_release(&old->d_obj);
}

// Call after a change of contents. changed is the dictionary that was edited, which may be nested
// in the record's own, and null means the record's own. For a nested edit both are notified, the
// inner one first.
void dictobj_notify(t_dictobj *x, t_dictionary *changed)
{
    if (!x->dictref)
        return;
    t_dictionary *d = changed ? changed : x->dictref;
    object_notify(d, _sym_modified, nullptr);
    if (d != x->dictref)
        object_notify(x->dictref, _sym_modified, nullptr);
    if (!x->name || x->name == gensym(""))
        return;
    for (t_dictobj *r : records_of(x->name)) {
        // A notification sent earlier in this loop may have renamed a record that is still in the
        // copied list, so its name is compared again.
        if (r->name != x->name)
            continue;
        object_notify(r, _sym_modified, nullptr);
        // Each record's own "embed" decides for its patcher.
        t_object *patcher = nullptr;
        if (r->embed && object_obex_lookup(r, gensym("#P"), &patcher) == ERR_NONE && patcher)
            object_attr_setchar(patcher, gensym("dirty"), 1);
    }
}

void dictobj_clear(t_dictobj *x)
{
    if (!x->dictref)
        return;
    dictionary_clear(x->dictref);
    dictobj_notify(x, nullptr);
}

// Replaces the contents with those of the named dictionary, while this record keeps its own name
// and dictionary object. An unknown name changes nothing.
void dictobj_clone(t_dictobj *x, t_symbol *name)
{
    if (!name || !x->dictref)
        return;
    if (name == x->name) {
        object_warn(&x->ob, "cannot clone dictionary '%s' to itself.", name->s_name);
        return;
    }
    // Copied out first: the source may be nested in this dictionary.
    t_dictionary *copy = dictobj_findregistered_clone(name);
    if (!copy)
        return;
    dictionary_clone_to_existing(copy, x->dictref);
    object_free(copy);
    dictobj_notify(x, nullptr);
}

// Serves both "set" and "replace", which differ just in the flag given to key_parse. k.dict may be
// a nested dictionary reached through the key, so edits and the notification use it rather than
// x->dictref.
void dictobj_set(t_dictobj *x, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 1 || !x->dictref)
        return;
    parsed_key k;
    {
        key_silence silence(x->quiet);
        if (key_parse(&x->ob, x->dictref, av, s == gensym("replace"), true, &k) != ERR_NONE)
            return;
    }
    // An indexed key takes exactly one value: "set a[1] 5" passes, "set a[1]" and "set a[1] 5 6"
    // are refused before anything is stored.
    if (k.has_index && ac != 2) {
        object_error(&x->ob, "wrong number of values for setting array member %s", k.key->s_name);
        return;
    }
    if (ac == 1) {
        // A key without a value is stored with the empty symbol, so the key exists afterwards.
        dictionary_appendsym(k.dict, k.key, gensym(""));
        dictobj_notify(x, k.dict);
        return;
    }
    // The key is left out, so "set k 1 2 3" converts three atoms. More than one is stored as a
    // list, a single one goes through store_one or set_element.
    converted c(ac - 1, av + 1);
    if (c.n > 1) {
        dictionary_appendatoms(k.dict, k.key, c.n, c.atoms.data());
    } else if (!k.has_index) {
        if (!store_one(k.dict, k.key, c.atoms.data()))
            object_error(&x->ob, "can't set key with this data type");
    } else if (k.index < 0 || !set_element(k.dict, k.key, k.index, c.atoms.data())) {
        // A written negative index lies outside the value.
        if (t_object *o = object_of(c.atoms.data()); o && o != object_of(av + 1))
            object_free(o);
        post_quiet(x, "index out of range for key %s", k.key->s_name);
        return;
    }
    dictobj_notify(x, k.dict);
}

// Adds values after those already under the key. With k holding 1, "append k 2 3" gives 1 2 3.
// When k is absent or empty the message is handled as a set.
void dictobj_append(t_dictobj *x, t_symbol *s, long ac, t_atom *av)
{
    if (ac < 1 || !x->dictref)
        return;
    parsed_key k;
    {
        key_silence silence(x->quiet);
        if (key_parse(&x->ob, x->dictref, av, true, false, &k) != ERR_NONE)
            return;
    }
    long have = 0;
    t_atom *existing = nullptr;
    if (dictionary_getatoms(k.dict, k.key, &have, &existing) != ERR_NONE || have == 0) {
        dictobj_set(x, s, ac, av);
        return;
    }
    converted c(ac - 1, av + 1);
    t_object *arr = nullptr;
    if (dictionary_getatomarray(k.dict, k.key, &arr) == ERR_NONE && arr) {
        // An existing array is extended in place and keeps its identity in the dictionary.
        if (c.n > 0)
            atomarray_appendatoms(reinterpret_cast<t_atomarray *>(arr), c.n, c.atoms.data());
    } else {
        // The plain value is converted into atoms of its own before the joined array takes its
        // place under the same key, since existing was read from the entry being replaced.
        converted old(have, existing);
        t_atomarray *joined = atomarray_newflags(old.n, old.atoms.data(), 1);
        if (c.n > 0)
            atomarray_appendatoms(joined, c.n, c.atoms.data());
        dictionary_appendatomarray(k.dict, k.key, reinterpret_cast<t_object *>(joined));
    }
    dictobj_notify(x, k.dict);
}

// Replaces the contents with the dictionary described by the atoms. The result is judged by the
// kind of object produced, so atoms that yield an array or a string fail too, and the present
// contents are not touched until a dictionary is there.
t_zov_err dictobj_parse(t_dictobj *x, t_symbol *s, long ac, t_atom *av)
{
    t_object *o = nullptr;
    dictobj_objectfromatoms_extended(&o, s, ac, av);
    if (kind_of(o) != kind::dictionary) {
        if (o)
            object_free(o);
        return ERR_FAILED;
    }
    if (x->dictref)
        dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(o), x->dictref);
    // The contents were copied, so the parsed object is a temporary and is freed on this path as
    // well as on failure.
    object_free(o);
    dictobj_notify(x, nullptr);
    return ERR_NONE;
}

// The first atom is the key and the rest are parsed together as one value. "setparse" with a key
// and six atoms becomes a "set" of two atoms, so an indexed key meets the one-value rule in
// dictobj_set.
void dictobj_setparse(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 2 || !x->dictref)
        return;
    t_object *o = nullptr;
    if (dictobj_objectfromatoms_extended(&o, nullptr, ac - 1, av + 1) != ERR_NONE || !o)
        return;
    t_atom args[2] = {av[0], {}};
    atom_setobj(args + 1, o);
    dictobj_set(x, gensym("set"), 2, args);
    object_free(o);
}

// Deletes an entry, or one element when the key has an index. dictionary_deleteentry_ex gets -1
// for the whole entry, so a key written as a[-1] has to be stopped beforehand, or it would remove
// all of a.
void dictobj_remove(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !x->dictref || !atom_to_key(av))
        return;
    parsed_key k;
    t_zov_err err = ERR_FAILED;
    {
        key_silence silence(x->quiet);
        err = key_parse(&x->ob, x->dictref, av, false, true, &k);
    }
    // A written negative index names no element.
    if (err == ERR_NONE && !(k.has_index && k.index < 0))
        err = dictionary_deleteentry_ex(k.dict, k.key, k.has_index ? k.index : -1);
    else
        err = ERR_FAILED;
    // With quiet on, a failed removal posts no error but still notifies, naming the record's own
    // dictionary because k.dict may not be set.
    if (err == ERR_NONE || x->quiet) {
        dictobj_notify(x, err == ERR_NONE ? k.dict : nullptr);
        return;
    }
    // Names the key as it was written in the message, not the last part that key_parse may have
    // found.
    object_error(&x->ob, "failed to remove key named '%s'", atom_to_key(av)->s_name);
}

// Reports on the entry itself and does not check an index against the number of elements.
long dictobj_contains(t_dictobj *x, const t_atom *key)
{
    if (!x->dictref)
        return 0;
    parsed_key k;
    // Silent whatever x->quiet says, because a missing key is a normal answer to this question.
    key_silence silence(1);
    if (key_parse(&x->ob, x->dictref, key, false, false, &k) != ERR_NONE)
        return 0;
    return dictionary_hasentry(k.dict, k.key) ? 1 : 0;
}

// Counts the atoms under a key, or the entries of a dictionary that is an element. For a value 7
// followed by a dictionary of three entries, a gives 2, a[1] gives 3 and a[0] gives 0, since a
// number has no entries.
long dictobj_getsize(t_dictobj *x, const t_atom *key, bool send)
{
    if (!x->dictref)
        return 0;
    parsed_key k;
    {
        key_silence silence(x->quiet);
        if (key_parse(&x->ob, x->dictref, key, false, true, &k) != ERR_NONE)
            return 0;
    }
    long n = 0;
    t_atom *av = nullptr;
    long size = 0;
    if (dictionary_getatoms(k.dict, k.key, &n, &av) == ERR_NONE) {
        if (!k.has_index) {
            size = n;
        } else if (k.index >= 0 && k.index < n) {
            t_object *o = object_of(av + k.index);
            if (kind_of(o) == kind::dictionary)
                size = static_cast<long>(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(o)));
        }
    }
    // A size of 0 is sent too, while a key that cannot be parsed has returned earlier and sends
    // nothing. The message starts with the key as written, so the receiver can match it to its
    // question.
    if (send && out(x, kOutValue)) {
        t_atom a;
        atom_setlong(&a, size);
        outlet_anything(out(x, kOutValue), atom_to_key(key), 1, &a);
    }
    return size;
}

// One atom reports its own type and several report "array". With 1 and 2 under a, a gives "array"
// and a[0] the type of 1. An index out of range gives null and nothing is sent.
t_symbol *dictobj_gettype(t_dictobj *x, const t_atom *key, bool send)
{
    if (!x->dictref)
        return nullptr;
    parsed_key k;
    {
        key_silence silence(x->quiet);
        if (key_parse(&x->ob, x->dictref, key, false, true, &k) != ERR_NONE)
            return nullptr;
    }
    long n = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(k.dict, k.key, &n, &av) != ERR_NONE || n == 0)
        return nullptr;
    t_symbol *type = nullptr;
    if (k.has_index)
        type = k.index >= 0 && k.index < n ? dictobj_atomtotype(av + k.index) : nullptr;
    else
        type = n == 1 ? dictobj_atomtotype(av) : gensym("array");
    if (type && send && out(x, kOutValue)) {
        t_atom a;
        atom_setsym(&a, type);
        outlet_anything(out(x, kOutValue), atom_to_key(key), 1, &a);
    }
    return type;
}

t_atomarray *dictobj_keys(t_dictobj *x, bool sorted)
{
    long n = 0;
    t_symbol **keys = nullptr;
    // The key list may exist even when the count is 0, so it is given back here before null is
    // returned.
    if (!x->dictref || dictionary_getkeys_ordered(x->dictref, &n, &keys) != ERR_NONE || n == 0) {
        if (keys)
            dictionary_freekeys(x->dictref, n, keys);
        return nullptr;
    }
    // Sorts the temporary list, not the dictionary, whose own order stays as it is.
    if (sorted)
        symbolarray_sort(n, keys);
    std::vector<t_atom> atoms(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        atom_setsym(&atoms[static_cast<size_t>(i)], keys[i]);
    // The list can go before the array is built, because the atoms hold the symbols themselves and
    // not pointers into the list.
    dictionary_freekeys(x->dictref, n, keys);
    return atomarray_new(n, atoms.data());
}

// Lists registered dictionary names in sorted order. Unlike dictobj_keys it returns an array,
// possibly an empty one, when there are no names, so an empty answer can be sent.
t_atomarray *dictobj_names(bool all)
{
    long n = 0;
    t_symbol **names = nullptr;
    object_register_getnames(_sym_dictionary, &n, &names);
    std::vector<t_symbol *> kept;
    for (long i = 0; i < n; ++i)
        if (all || !symbol_is_unique(names[i]))
            kept.push_back(names[i]);
    if (names)
        sysmem_freeptr(names);
    symbolarray_sort(static_cast<t_atom_long>(kept.size()), kept.data());
    std::vector<t_atom> atoms(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        atom_setsym(&atoms[i], kept[i]);
    return atomarray_new(static_cast<long>(atoms.size()), atoms.data());
}

}

using namespace dataobj;

namespace {

// Makes a box, or a dictwrap when s says so. Arguments before the first "@" may give a name and a
// file, or a dictionary to take over. The order matters: defaults come first, then attributes,
// then the name, and contents last, because they need the dictionary that naming attaches.
void *dictobj_new(t_symbol *s, long ac, t_atom *av)
{
    const bool wrap = s == gensym("dictwrap");
    t_class *c = wrap ? class_findbyname(_sym_nobox, gensym("dictwrap")) : s_dict_class;
    if (!c)
        return nullptr;
    const long plain = attr_args_offset(ac, av);
    t_symbol *unique = symbol_unique();
    auto *x = static_cast<t_dictobj *>(object_alloc(c));
    if (!x)
        return nullptr;
    x->embed = 0;
    x->legacy_by_args = 0;
    x->embed_by_args = 0;
    if (!wrap) {
        // Outlets are made from index 4 down to 1 and the dictionary outlet last. The new ones go
        // in from the right, so the order of creation sets their places in the box.
        for (int i = 4; i >= 1; --i)
            x->outlets[i] = outlet_new(x, nullptr);
        x->outlets[kOutDict] = outlet_new(x, "dictionary");
        x->proxy = proxy_new(x, 1, nullptr);
    }
    x->legacy = default_legacy();
    t_symbol *name = unique;
    t_symbol *file = nullptr;
    t_dictionary *source = nullptr;
    if (plain > 0) {
        t_object *o = object_of(av);
        if (av[0].a_type == ATOM_SYMBOL || kind_of(o) == kind::string) {
            name = gensym(text_of(av));
            if (plain > 1)
                file = atom_getsym(av + 1);
        } else if (kind_of(o) == kind::dictionary) {
            // A registered dictionary hands over its name, so the box shares it. An unregistered
            // one gives null, and dictobj_setname then picks a unique name.
            source = reinterpret_cast<t_dictionary *>(o);
            name = dictobj_namefromptr(source);
        }
    }
    process_args(x, ac, av);
    if (x->embed && x->embed_by_args)
        object_attr_setdisabled(x, gensym("embed"), 1);
    // If "@name" was among the arguments, its setter has attached a dictionary already and the
    // first plain argument is not used as the name.
    if (!x->name)
        dictobj_setname(x, name);
    // A wrapper without attribute arguments takes the atoms after the name as its contents.
    if (wrap && plain == ac && ac > 1)
        dictobj_parse(x, nullptr, ac - 1, av + 1);
    // A source without a registered name cannot be shared, so its contents are copied into the new
    // dictionary. A named source needs no copy, because the record already refers to it.
    if (source && !dictobj_namefromptr(source)) {
        dictionary_clone_to_existing(source, x->dictref);
        dictobj_notify(x, nullptr);
    } else if (!source) {
        t_object *data = nullptr;
        // Restores what dict_appendtodictionary stored under "data" when the patcher was saved.
        if (t_dictionary *desc = box_description();
            desc && dictionary_getdictionary(desc, gensym("data"), &data) == ERR_NONE && data)
            dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(data), x->dictref);
    }
    if (file && file != gensym(""))
        read_named_file(x, file);
    return x;
}

void dictobj_free(t_dictobj *x)
{
    if (x->watcher)
        object_free(x->watcher);
    x->watcher = nullptr;
    // Takes the record out of the instance map while it is still valid, so later notifications for
    // that name do not reach freed memory.
    if (x->name)
        leave(x, x->name);
    if (x->textcache)
        object_free(x->textcache);
    if (x->proxy)
        object_free(x->proxy);
    // Released and not freed, since other boxes with the same name may hold references to it.
    if (x->dictref)
        object_release(&x->dictref->d_obj);
    // Set to null before the editor goes. dictobj_notify, dictobj_clear and other methods return
    // at once without a dictionary, so a call arriving while the editor is freed changes nothing.
    x->dictref = nullptr;
    if (x->editor)
        object_free(x->editor);
}

}

namespace dataobj {

// A class that is not a box gets just name and quiet. name, embed and legacy have setters because
// writing the field is not enough, while quiet is written directly.
void add_record_attributes(t_class *c, bool box)
{
    class_addattr(c, attr_offset_new("name", _sym_symbol, 0, nullptr, as_method(set_name_attr),
                                     offsetof(t_dictobj, name)));
    class_addattr(c, attr_offset_new("quiet", _sym_char, 0, nullptr, nullptr, offsetof(t_dictobj, quiet)));
    if (!box)
        return;
    class_attr_addattr_parse(c, _sym_name, "category", _sym_symbol, 0, "Dictionary");
    class_attr_addattr_parse(c, _sym_name, "label", _sym_symbol, 0, "Name");
    class_attr_addattr_parse(c, _sym_name, "basic", _sym_long, 0, "1");
    class_addattr(c, attr_offset_new("embed", _sym_char, 0, nullptr, as_method(set_embed),
                                     offsetof(t_dictobj, embed)));
    class_attr_addattr_parse(c, gensym("embed"), "category", _sym_symbol, 0, "Storage");
    // The inner quotes keep a label with spaces together as one value when the text is parsed into
    // atoms.
    class_attr_addattr_parse(c, gensym("embed"), "label", _sym_symbol, 0, "\"Save Data With Patcher\"");
    class_attr_addattr_parse(c, gensym("embed"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, gensym("embed"), "basic", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("embed"), "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("quiet"), "label", _sym_symbol, 0, "Quiet");
    class_attr_addattr_parse(c, gensym("quiet"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, gensym("quiet"), "basic", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("quiet"), "introduced", _sym_symbol, 0, "7.0.0");
    class_addattr(c, attr_offset_new("legacy", _sym_char, 0, nullptr, as_method(set_legacy),
                                     offsetof(t_dictobj, legacy)));
    class_attr_addattr_parse(c, gensym("legacy"), "style", _sym_symbol, 0, "onoff");
    class_attr_addattr_parse(c, gensym("legacy"), "label", _sym_symbol, 0, "\"Legacy Output Mode for Arrays\"");
    class_attr_addattr_parse(c, gensym("legacy"), "save", _sym_long, 0, "1");
    class_attr_addattr_parse(c, gensym("legacy"), "introduced", _sym_symbol, 0, "8.6.0");
}

// Classes made here share the constructor, the destructor and the record layout. dictobj_new tells
// them apart by the name it is called with.
t_class *dict_record_class(const char *name)
{
    return class_new(name, as_method(dictobj_new), as_method(dictobj_free), sizeof(t_dictobj), nullptr,
                     ATOM_VARARGS, 0);
}

}

extern "C" {

// Registers the dict class and then the wrapper class. Repeated calls return at once, so the
// methods and attributes are added a single time.
void dictobj_initclass(void)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    yaml_initclass();
    t_class *c = dict_record_class("dict");
    run_class_registration(c);
    c->c_flags |= kRetypeable | ARRAYOBJ_CLASS_FLAG_DATA;
    add_record_attributes(c, true);
    const struct {
        const char *name;
        method m;
        long type;
    } methods[] = {
        {"bang", as_method(dict_bang), 0},
        {"clear", as_method(dict_clear_msg), 0},
        {"clone", as_method(dict_clone_msg), ATOM_SYMBOL},
        {"dictionary", as_method(dict_dictionary), ATOM_SYMBOL},
        {"get", as_method(dict_get), ATOM_VARARGS},
        {"getsize", as_method(dict_getsize), ATOM_VARARGS},
        {"set", as_method(dictobj_set), ATOM_VARARGS},
        {"replace", as_method(dictobj_set), ATOM_VARARGS},
        {"append", as_method(dictobj_append), ATOM_VARARGS},
        {"remove", as_method(dictobj_remove), ATOM_VARARGS},
        {"contains", as_method(dict_contains), ATOM_VARARGS},
        {"getkeys", as_method(dict_getkeys), ATOM_VARARGS},
        {"getnames", as_method(dict_getnames), ATOM_VARARGS},
        {"read", as_method(on_main<dictobj_doimport>), ATOM_VARARGS},
        {"import", as_method(on_main<dictobj_doimport>), ATOM_VARARGS},
        {"write", as_method(on_main<dictobj_doexport>), ATOM_VARARGS},
        {"export", as_method(on_main<dictobj_doexport>), ATOM_VARARGS},
        {"readagain", as_method(dict_readagain), 0},
        {"writeagain", as_method(dict_writeagain), 0},
        {"pull_from_coll", as_method(on_main<pull_on_main>), ATOM_VARARGS},
        {"push_to_coll", as_method(on_main<push_on_main>), ATOM_VARARGS},
        {"filechanged", as_method(dict_filechanged), ATOM_PRIVATE},
        {"appendtodictionary", as_method(dict_appendtodictionary), ATOM_PRIVATE},
        {"assist", as_method(dict_assist), ATOM_PRIVATE},
        {"inletinfo", as_method(stdinletinfo), ATOM_PRIVATE},
        {"getvalueof", as_method(dict_getvalueof), ATOM_PRIVATE},
        {"setvalueof", as_method(dict_setvalueof), ATOM_PRIVATE},
        {"gettext", as_method(dict_gettext), ATOM_PRIVATE},
        {"settext", as_method(dict_settext), ATOM_PRIVATE},
        {"atomex_constructor", as_method(method_true), ATOM_PRIVATE},
    };
    for (const auto &m : methods) {
        // Type 0 marks a message without arguments. The type list ends with 0, so such a method is
        // given just that closing value.
        if (m.type)
            class_addmethod(c, m.m, m.name, m.type, 0);
        else
            class_addmethod(c, m.m, m.name, 0);
    }
    addmethod_marked(c, as_method(dict_gettype), "gettype", ATOM_VARARGS, "introduced", 0, "7.0.0");
    addmethod_marked(c, as_method(dict_parse_msg), "parse", ATOM_VARARGS, "introduced", 0, "7.0.0");
    addmethod_marked(c, as_method(on_main<dictobj_doimport>), "readany", ATOM_VARARGS, "introduced", 0, "7.0.0");
    addmethod_marked(c, as_method(dictobj_setparse), "setparse", ATOM_VARARGS, "introduced", 0, "7.0.0");
    addmethod_marked(c, as_method(dict_retype), "dict", ATOM_VARARGS, "undocumented", 1);
    gensym("<other-object>");
    // Set before the class is registered, because dictobj_new allocates from it and is_dictwrap
    // compares with it.
    s_dict_class = c;
    class_register(_sym_box, c);
    dictwrap_initclass();
}

// For code that edited the dictionary directly and has to announce the change. x must be a dict
// record, as the cast is unchecked. d names the edited, possibly nested dictionary, and null means
// the record's own.
void dictobj_modify(t_object *x, t_dictionary *d)
{
    if (x)
        dictobj_notify(reinterpret_cast<t_dictobj *>(x), d);
}

}
