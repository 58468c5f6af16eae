// Reading dictionary values (with the conversion of string objects into
// symbols), key paths, copying and cloning, comparison and argument
// replacement.
#include "core/containers/dictionary.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/object.h"
#include "core/symbols/atoms/string.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

using namespace zov_dictionary;

// Longer key paths are cut at 2047 characters. The same size serves for a segment's name and for
// the text of a dollar symbol.
constexpr size_t k_path_size = 2048;
// A caller that passes an errtext must give it room for this many bytes, as set_errtext uses this
// size as its limit.
constexpr size_t k_errtext_size = 2048;

const char *const k_dollar_texts[] = {"$0", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9"};

// The class name of an object atom's valid object, else null; read inline,
// as every value read with conversion asks it.
inline t_symbol *class_of_atom(const t_atom &a)
{
    // The type is tested first, since the union holds an object pointer only for ATOM_OBJECT, and
    // the object is checked before its header is read for the class.
    if (a.a_type != ATOM_OBJECT || !object_is_valid(a.a_w.w_obj))
        return nullptr;
    t_class *c = object_class_of(a.a_w.w_obj);
    return c ? c->c_sym : nullptr;
}

// A string object becomes a symbol in place, as convert_string makes it.
// Only an object atom can be a string: numbers and symbols, most of what a
// dictionary holds, are not asked their class, and a string is asked it once.
inline void convert_object(t_atom *a, bool owned)
{
    if (class_of_atom(*a) != _sym_string)
        return;
    if (owned)
        string_object_toatom(a);
    else
        convert_string(a, false);
}

t_atomarray *array_value(t_dictionary_entry *e)
{
    // The block test must come first: a memory block has no object header from which a class could
    // be read.
    if (entry_is_block(e) || class_of_atom(e->de_value) != _sym_atomarray)
        return nullptr;
    return static_cast<t_atomarray *>(e->de_value.a_w.w_obj);
}

// The atoms of an atom array by pointer; with convert, string objects among
// them become symbols in place under the array's lock.
void array_atoms(t_atomarray *aa, bool convert, long *ac, t_atom **av)
{
    if (!convert) {
        atomarray_getatoms(aa, ac, av);
        return;
    }
    // A write lock, as the loop replaces atoms in the array. It is released before the caller
    // reads through the returned pointer, so that pointer holds only while nobody changes the
    // array.
    t_systhread_rwlock lock = atomarray_wrlock(aa);
    // Ownership of the elements is a property of the array itself; the flags of the dictionary
    // entry that holds the array say nothing about them.
    const bool owned = (aa->flags & ATOMARRAY_FLAG_OWNED) != 0;
    for (t_atom_long i = 0; i < aa->ac; ++i)
        convert_object(&aa->av[i], owned);
    *ac = static_cast<long>(aa->ac);
    *av = aa->av;
    if (lock)
        atomarray_wrunlock(aa);
}

// The atoms of an entry by pointer: an atom array's own storage, or the
// entry's atom. With convert, string objects among them become symbols in
// place.
void entry_atoms(t_dictionary_entry *e, bool convert, long *ac, t_atom **av)
{
    // An entry holding an atom array of three atoms gives a count of 3 and the array's own
    // storage. An entry holding the number 5 gives a count of 1 and the address of the entry's
    // atom.
    if (t_atomarray *aa = array_value(e)) {
        array_atoms(aa, convert, ac, av);
        return;
    }
    // A memory block is handed out as its single atom, unconverted.
    if (convert && !entry_is_block(e))
        convert_object(&e->de_value, !entry_unowned(e));
    *ac = 1;
    *av = &e->de_value;
}

// The entry's own atom, converted in place with convert.
t_zov_err read_atom(t_dictionary *d, t_symbol *key, bool convert, t_atom *value)
{
    if (!d || !value)
        return ERR_FAILED;
    lock_guard lock(d);
    t_dictionary_entry *e = find_entry(d, key);
    if (!e)
        return ERR_FAILED;
    if (convert && !entry_is_block(e))
        convert_object(&e->de_value, !entry_unowned(e));
    *value = e->de_value;
    return ERR_NONE;
}

void set_errtext(char *errtext, const char *text)
{
    if (errtext)
        strncpy_zero(errtext, text, k_errtext_size);
}

// One segment of a key path that is not the last: the dictionary it names,
// or null after writing the failure text.
t_dictionary *path_step(t_dictionary *cur, const char *seg, char *errtext)
{
    char text[k_errtext_size];
    size_t len = std::strlen(seg);
    const char *open = nullptr;
    if (len > 1 && seg[len - 1] == ']')
        open = static_cast<const char *>(memrchr(seg, '[', len - 1));
    long index = -1;
    // Brackets that do not hold a number of 0 or more are part of the key, so "a[x]" and "a[-1]"
    // are looked up under exactly those names.
    if (!open || std::sscanf(open + 1, "%ld", &index) != 1 || index < 0) {
        t_object *sub = nullptr;
        if (dictionary_getdictionary(cur, gensym(seg), &sub) == ERR_NONE)
            return reinterpret_cast<t_dictionary *>(sub);
        snprintf_zero(text, sizeof text, "no dictionary named %s, cannot get value", seg);
        set_errtext(errtext, text);
        return nullptr;
    }
    char name[k_path_size];
    strncpy_zero(name, seg, static_cast<long>(open - seg) + 1);
    long ac = 0;
    t_atom *av = nullptr;
    // Read without conversion, as only a dictionary is wanted and the strings beside it can stay
    // as they are.
    if (dictionary_getatoms_ext(cur, gensym(name), 0, &ac, &av) != ERR_NONE) {
        snprintf_zero(text, sizeof text, "no dictionary named %s, cannot get value", seg);
        set_errtext(errtext, text);
        return nullptr;
    }
    if (index >= ac) {
        snprintf_zero(text, sizeof text, "index %ld out of range for dictionary named %s", index, name);
        set_errtext(errtext, text);
        return nullptr;
    }
    // The element may be of another type or class; the path then fails here instead of going on
    // with a wrong pointer.
    auto *sub = static_cast<t_dictionary *>(object_of_class(&av[index], _sym_dictionary));
    if (!sub) {
        snprintf_zero(text, sizeof text, "index %ld for dictionary named %s is not itself a dictionary", index,
                      name);
        set_errtext(errtext, text);
    }
    return sub;
}

// Float equality: identical, or within 1e-6 of the larger magnitude; near
// zero and among denormals within a fixed tiny distance.
bool floats_equal(double a, double b)
{
    if (a == b)
        return true;
    double diff = std::fabs(a - b);
    // A relative limit is useless here: with one value 0 the difference equals the larger
    // magnitude, which is never below a millionth of itself.
    if (a == 0 || b == 0 || std::fabs(a) + std::fabs(b) < 2.2250738585072014e-308)
        return diff < 2.2250738583e-314;
    return diff < 1e-6 * std::fmax(std::fabs(a), std::fabs(b));
}

// Atoms of one type. The separators and null carry no value, so two of a
// kind are alike; a dictionary then equals its own clone.
bool atoms_alike(t_atom *a, t_atom *b, long unordered)
{
    if (a->a_type != b->a_type)
        return false;
    switch (a->a_type) {
    case ATOM_LONG:
    case ATOM_DOLLAR:
        return a->a_w.w_long == b->a_w.w_long;
    case ATOM_FLOAT:
        return floats_equal(a->a_w.w_float, b->a_w.w_float);
    case ATOM_SYMBOL:
    case ATOM_DOLLAR_SYMBOL:
        return a->a_w.w_sym == b->a_w.w_sym;
    case ATOM_OBJECT:
        // Goes down into strings, atom arrays and dictionaries, and passes the unordered flag on
        // to them.
        return dictionary_atoms_compare_objatom(a, b, unordered) == 0;
    case ATOM_NONE:
    case ATOM_SEMICOLON:
    case ATOM_COMMA:
        return true;
    default:
        return false;
    }
}

const char *string_text(t_string *s)
{
    return s->s_text ? s->s_text : "";
}

// The caller has already dealt with two pointers to the same object, so a and b are two strings
// and neither is locked twice here. Each lock is released only if one was returned.
bool strings_equal(t_string *a, t_string *b)
{
    t_systhread_rwlock la = string_rdlock(a);
    t_systhread_rwlock lb = string_rdlock(b);
    bool equal = std::strcmp(string_text(a), string_text(b)) == 0;
    if (lb)
        string_rdunlock(b);
    if (la)
        string_rdunlock(a);
    return equal;
}

// Selects the source entries to copy. The tests for present and absent ask the destination, at the
// moment each entry is reached; listed asks the key set in copy_rec.
enum class pick { all, present, absent, listed };

struct copy_rec {
    t_dictionary *dst;
    pick which;
    // Read for pick::listed alone, and null for the other choices. The set belongs to the caller
    // and must outlive the walk.
    const std::unordered_set<t_symbol *> *keys;
    bool unique_cb; // names the log line after dictionary_copyunique
};

// One entry into the destination: unowned objects are shared with their
// flags, owned ones cloned (a null object when they cannot be), other
// values copied.
void *clone_entry_cb(void *item, void *arg)
{
    auto *e = static_cast<t_dictionary_entry *>(item);
    auto *rec = static_cast<copy_rec *>(arg);
    switch (rec->which) {
    case pick::present:
        if (!dictionary_hasentry(rec->dst, e->de_key))
            return nullptr;
        break;
    case pick::absent:
        if (dictionary_hasentry(rec->dst, e->de_key))
            return nullptr;
        break;
    case pick::listed:
        if (!rec->keys->count(e->de_key))
            return nullptr;
        break;
    case pick::all:
        break;
    }
    // A copy of the atom, so that putting the clone into it leaves the source entry alone.
    t_atom a = e->de_value;
    long flags = 0;
    t_object *clone = nullptr;
    if (a.a_type == ATOM_OBJECT) {
        if (entry_unowned(e)) {
            // The flags go along with the shared pointer. Without them the destination would count
            // as owner of an object that it only refers to.
            flags = static_cast<long>(e->de_flags);
        } else {
            void *o = a.a_w.w_obj;
            // Blocks and invalid objects are not handed to object_clone. The clone stays null, the
            // failure is logged, and the key is still appended with a null object.
            if (!entry_is_block(e) && object_valid(o))
                clone = object_clone(static_cast<t_object *>(o));
            if (!clone) {
                const char *key = e->de_key ? e->de_key->s_name : "";
                if (rec->unique_cb)
                    cpost("dictionary_copyunique_cb: non-clonable entity for key %s; class is %s", key, class_text(o));
                else
                    cpost("dictionary_clone_cb: non-clonable entity for key %s; class is %s", key, class_text(o));
            }
            a.a_w.w_obj = clone;
        }
    }
    // A clone that could not be appended has no owner and is freed here. Shared objects are left
    // alone, since clone is null for them.
    if (dictionary_appendatom_flags(rec->dst, e->de_key, &a, flags) != ERR_NONE && clone)
        object_free(clone);
    return nullptr;
}

// The source stays locked for the whole walk, so its list cannot change under the callback. The
// destination is not locked here.
void copy_entries(t_dictionary *src, copy_rec &rec)
{
    lock_guard lock(src);
    linklist_funall(src->d_linklist, fn_cast<method>(clone_entry_cb), &rec);
}

t_zov_err copy_all(t_dictionary *src, t_dictionary *dst, pick which)
{
    // Copying a dictionary onto itself is refused, because the walk would be appending to the list
    // it is reading.
    if (!src || !dst || src == dst)
        return ERR_FAILED;
    copy_rec rec{dst, which, nullptr, false};
    copy_entries(src, rec);
    return ERR_NONE;
}

}

extern "C" {

// Entries in hand.

t_zov_err dictionary_entry_getvalues(t_dictionary_entry *entry, long *argc, t_atom **argv)
{
    return dictionary_entry_getvalues_ext(entry, 1, argc, argv);
}

t_zov_err dictionary_entry_getvalues_ext(t_dictionary_entry *entry, long convert, long *argc, t_atom **argv)
{
    // No lock is taken here: the entry is already in the caller's hands, and the caller must keep
    // it in place while it uses the returned atoms.
    if (!entry || !argc || !argv)
        return ERR_FAILED;
    entry_atoms(entry, convert != 0, argc, argv);
    return ERR_NONE;
}

// Single values.

t_zov_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value)
{
    return read_atom(d, key, true, value);
}

t_zov_err dictionary_getatom_ext(t_dictionary *d, t_symbol *key, long convert, t_atom *value)
{
    return read_atom(d, key, convert != 0, value);
}

// String objects stay objects, both in the returned atom and in the dictionary.
t_zov_err dictionary_getatom_unchanged(t_dictionary *d, t_symbol *key, t_atom *value)
{
    return read_atom(d, key, false, value);
}

t_zov_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value)
{
    t_atom a;
    // A missing key is a failure and leaves value as it was. An entry that holds an object
    // succeeds with 0, while a string object has become a symbol by then and goes through
    // atom_getlong.
    if (!value || read_atom(d, key, true, &a) != ERR_NONE)
        return ERR_FAILED;
    *value = a.a_type == ATOM_OBJECT ? 0 : atom_getlong(&a);
    return ERR_NONE;
}

t_zov_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value)
{
    t_atom a;
    if (!value || read_atom(d, key, true, &a) != ERR_NONE)
        return ERR_FAILED;
    *value = a.a_type == ATOM_OBJECT ? 0 : atom_getfloat(&a);
    return ERR_NONE;
}

t_zov_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value)
{
    if (!value)
        return ERR_FAILED;
    t_atom a;
    // A string object has been converted by this point and reads as its symbol. A value of any
    // other type fails just as a missing key does.
    if (read_atom(d, key, true, &a) == ERR_NONE && a.a_type == ATOM_SYMBOL) {
        *value = a.a_w.w_sym;
        return ERR_NONE;
    }
    *value = ps_;
    return ERR_FAILED;
}

t_zov_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value)
{
    return dictionary_getobject_ext(d, key, 1, value);
}

// With convert, a string object under key is turned into a symbol in the dictionary and the call
// then fails. A caller that wants the string object itself passes 0. On failure value is null, and
// the object returned still belongs to the dictionary.
t_zov_err dictionary_getobject_ext(t_dictionary *d, t_symbol *key, long convert, t_object **value)
{
    if (!value)
        return ERR_FAILED;
    *value = nullptr;
    t_atom a;
    if (read_atom(d, key, convert != 0, &a) != ERR_NONE || a.a_type != ATOM_OBJECT)
        return ERR_FAILED;
    *value = static_cast<t_object *>(a.a_w.w_obj);
    return ERR_NONE;
}

t_zov_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value)
{
    if (!value)
        return ERR_FAILED;
    t_atom a;
    // Read without conversion, so a failed lookup leaves a string under key as it was. A value of
    // another class gives null and ERR_FAILED, like a missing key.
    void *o = read_atom(d, key, false, &a) == ERR_NONE ? object_of_class(&a, _sym_dictionary) : nullptr;
    *value = static_cast<t_object *>(o);
    return o ? ERR_NONE : ERR_FAILED;
}

t_zov_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value)
{
    if (!value)
        return ERR_FAILED;
    t_atom a;
    void *o = read_atom(d, key, false, &a) == ERR_NONE ? object_of_class(&a, _sym_atomarray) : nullptr;
    *value = static_cast<t_object *>(o);
    return o ? ERR_NONE : ERR_FAILED;
}

// Gives the text without changing the entry, unlike the converting getters. The text is not a
// copy: for a string object it lies in that object's buffer and holds only until the string
// changes or is freed.
t_zov_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value)
{
    if (!d || !value)
        return ERR_FAILED;
    lock_guard lock(d);
    t_dictionary_entry *e = find_entry(d, key);
    if (!e)
        return ERR_FAILED;
    const t_atom &a = e->de_value;
    const char *text = "";
    switch (a.a_type) {
    case ATOM_OBJECT:
        // Objects other than strings, and blocks, succeed with the empty default text.
        if (!entry_is_block(e))
            if (auto *s = static_cast<t_string *>(object_of_class(&a, _sym_string)))
                if (const char *p = string_getptr(s))
                    text = p;
        break;
    case ATOM_SYMBOL:
        text = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        break;
    case ATOM_SEMICOLON:
        text = ";";
        break;
    case ATOM_COMMA:
        text = ",";
        break;
    case ATOM_DOLLAR:
        // Argument numbers outside 0 to 9 fall back to the first text, so 3 gives "$3" and 12
        // gives "$0".
        text = k_dollar_texts[a.a_w.w_long >= 0 && a.a_w.w_long <= 9 ? a.a_w.w_long : 0];
        break;
    case ATOM_DOLLAR_SYMBOL: {
        char buf[k_path_size];
        snprintf_zero(buf, sizeof buf, "$%s", a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
        // The text is made into a symbol so that it outlives buf, which ends with this case. A
        // dollar symbol named foo gives "$foo".
        text = gensym(buf)->s_name;
        break;
    }
    // Numbers and empty atoms come here and succeed with the default text; a number is not
    // formatted.
    default:
        break;
    }
    *value = text;
    return ERR_NONE;
}

// Defaults.

t_zov_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def)
{
    // The error is returned even when the default is used, so a caller can tell a default from a
    // stored value. An entry that holds an object gives 0 without an error and so does not take
    // the default.
    t_zov_err err = dictionary_getlong(d, key, value);
    if (err != ERR_NONE && value)
        *value = def;
    return err;
}

t_zov_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def)
{
    t_zov_err err = dictionary_getfloat(d, key, value);
    if (err != ERR_NONE && value)
        *value = def;
    return err;
}

t_zov_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def)
{
    // The default also replaces a value that is there but is not a symbol, since dictionary_getsym
    // fails for it.
    t_zov_err err = dictionary_getsym(d, key, value);
    if (err != ERR_NONE && value)
        *value = def;
    return err;
}

t_zov_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, t_atom *def)
{
    t_zov_err err = dictionary_getatom(d, key, value);
    // A null def is allowed and leaves value as the failed read left it.
    if (err != ERR_NONE && value && def)
        *value = *def;
    return err;
}

t_zov_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def)
{
    t_zov_err err = dictionary_getstring(d, key, value);
    if (err != ERR_NONE && value)
        *value = def;
    return err;
}

t_zov_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def)
{
    // On failure argv is pointed at def, and argc keeps what the caller put into it. A caller with
    // a default list therefore sets argc to that list's length beforehand.
    t_zov_err err = dictionary_getatoms(d, key, argc, argv);
    if (err != ERR_NONE && argv)
        *argv = def;
    return err;
}

t_zov_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, t_atom *def)
{
    return dictionary_getdefatoms(d, key, argc, argv, def);
}

// Atom lists.

t_zov_err dictionary_getatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv)
{
    return dictionary_getatoms_ext(d, key, 1, argc, argv);
}

t_zov_err dictionary_getatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *argc, t_atom **argv)
{
    if (!d || !argc || !argv)
        return ERR_FAILED;
    // Protects the lookup and the conversion, and ends with this function. The returned pointer
    // goes into the dictionary's own storage, so a caller who needs it to stay unchanged holds the
    // lock around its own use, as dictionary_getattribute does.
    lock_guard lock(d);
    t_dictionary_entry *e = find_entry(d, key);
    if (!e)
        return ERR_FAILED;
    entry_atoms(e, convert != 0, argc, argv);
    return ERR_NONE;
}

t_zov_err dictionary_getatoms_ext2(t_dictionary *d, t_symbol *key, long convert, long *argc, t_atom **argv,
                                   long expand)
{
    // Without expand an atom array is not opened: the result is the entry's one atom, holding the
    // array object.
    if (expand)
        return dictionary_getatoms_ext(d, key, convert, argc, argv);
    if (!d || !argc || !argv)
        return ERR_FAILED;
    lock_guard lock(d);
    t_dictionary_entry *e = find_entry(d, key);
    if (!e)
        return ERR_FAILED;
    if (convert && !entry_is_block(e))
        convert_object(&e->de_value, !entry_unowned(e));
    *argc = 1;
    *argv = &e->de_value;
    return ERR_NONE;
}

t_zov_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv)
{
    return dictionary_copyatoms_ext(d, key, 1, argc, argv);
}

t_zov_err dictionary_copyatoms_ext(t_dictionary *d, t_symbol *key, long convert, long *argc, t_atom **argv)
{
    return dictionary_copyatoms_ext2(d, key, convert, argc, argv, 1);
}

t_zov_err dictionary_copyatoms_ext2(t_dictionary *d, t_symbol *key, long convert, long *argc, t_atom **argv,
                                    long expand)
{
    if (!d || !argc || !argv)
        return ERR_FAILED;
    lock_guard lock(d);
    t_dictionary_entry *e = find_entry(d, key);
    if (!e)
        return ERR_FAILED;
    long n = 1;
    t_atom *p = &e->de_value;
    // Conversion is off here even when the caller asked for it. The copies are converted below
    // instead, and the dictionary keeps its string objects.
    if (expand)
        entry_atoms(e, false, &n, &p);
    t_zov_err err = copyatoms(n, p, argc, argv);
    if (err == ERR_NONE && convert)
        for (long i = 0; i < *argc; ++i)
            convert_object(&(*argv)[i], false);
    return err;
}

// Key paths.

t_zov_err dictionary_get_ex(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, char *errtext)
{
    return dictionary_getatoms_direct(d, key, argc, argv, errtext, 0, 0);
}

// For "a::b[1]::c[-1]" the loop enters dictionary a, then the dictionary at element 1 of b. The
// last segment is looked up as c, and its index picks the last atom. With copy the atoms go to the
// caller's array or an allocated one; without it argv points into the dictionary.
t_zov_err dictionary_getatoms_direct(t_dictionary *d, t_symbol *key, long *argc, t_atom **argv, char *errtext,
                                     long expand, long copy)
{
    if (!d || !key || !argc || !argv)
        return ERR_FAILED;
    char path[k_path_size];
    strncpy_zero(path, key->s_name, sizeof path);
    // Noted before the lookup overwrites argc and argv: the later steps need to know whether the
    // array is the caller's, and how many atoms it had room for.
    const bool supplied = copy && *argc > 0 && *argv;
    const long capacity = supplied ? *argc : 0;
    t_atom *caller_array = supplied ? *argv : nullptr;

    t_dictionary *cur = d;
    char *seg = path;
    // Each "::" is cut in place, so seg is a terminated segment when path_step gets it, and the
    // next one starts two characters on.
    for (char *sep; (sep = std::strstr(seg, "::")); seg = sep + 2) {
        *sep = '\0';
        if (!(cur = path_step(cur, seg, errtext)))
            return ERR_FAILED;
    }

    // Kept apart from index, because -1 is itself a meaningful index, the last atom. An index that
    // cannot be read is treated as -1 too.
    bool indexed = false;
    long index = -1;
    size_t len = std::strlen(seg);
    if (len > 0 && seg[len - 1] == ']') {
        if (char *open = std::strchr(seg, '[')) {
            indexed = true;
            if (std::sscanf(open + 1, "%ld", &index) != 1)
                index = -1;
            *open = '\0';
        }
    }
    t_symbol *k = gensym(seg);
    // The one flag expand is passed twice, for conversion and for opening atom arrays, so without
    // it a single raw atom comes back.
    t_zov_err err = copy ? dictionary_copyatoms_ext2(cur, k, expand, argc, argv, expand)
                         : dictionary_getatoms_ext2(cur, k, expand, argc, argv, expand);
    if (err != ERR_NONE || !indexed)
        return err;

    // The index is meant for the elements, but without expand an atom array has arrived as one
    // object atom. It is opened here before the index is applied.
    if (!expand && *argc == 1) {
        if (auto *aa = static_cast<t_atomarray *>(object_of_class(&(*argv)[0], _sym_atomarray))) {
            if (copy) {
                if (!supplied)
                    sysmem_freeptr(*argv);
                // Starts again from the caller's array and its original capacity, as the first
                // copy has changed argc to 1. An array allocated by that first copy has been freed
                // just above.
                long n = capacity;
                t_atom *p = caller_array;
                atomarray_copyatoms(aa, &n, &p);
                *argc = n;
                *argv = p;
            } else {
                atomarray_getatoms(aa, argc, argv);
            }
        }
    }
    // Negative indexes count from the end: with four atoms -1 becomes 3, while -5 becomes -1 and
    // is out of range.
    if (index < 0)
        index += *argc;
    // An index out of range is not reported as an error: the call returns ERR_NONE with no atoms
    // and a null array.
    if (index < 0 || index >= *argc) {
        if (copy && !supplied)
            sysmem_freeptr(*argv);
        *argc = 0;
        *argv = nullptr;
        return err;
    }
    // A copy must keep its start address, since that is what the caller frees, so the chosen atom
    // is moved to the front. Without a copy it is enough to move the pointer, and the dictionary's
    // atoms stay as they are.
    if (copy)
        (*argv)[0] = (*argv)[index];
    else
        *argv += index;
    *argc = 1;
    return err;
}

// Tests.

long dictionary_entryisstring(t_dictionary *d, t_symbol *key)
{
    t_atom a;
    // Must read without conversion: with it the string object would become a symbol, and the
    // answer would be 0 for a string.
    return read_atom(d, key, false, &a) == ERR_NONE && object_of_class(&a, _sym_string) ? 1 : 0;
}

long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key)
{
    t_atom a;
    return read_atom(d, key, true, &a) == ERR_NONE && object_of_class(&a, _sym_atomarray) ? 1 : 0;
}

long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key)
{
    t_atom a;
    return read_atom(d, key, true, &a) == ERR_NONE && object_of_class(&a, _sym_dictionary) ? 1 : 0;
}

// Attributes.

t_zov_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj)
{
    if (!obj)
        return ERR_FAILED;
    // When d is null or lacks the key, the prototype dictionary registered with the object's class
    // is tried instead. From here on d is whichever of the two has the key.
    if (!d || !dictionary_hasentry(d, key)) {
        d = static_cast<t_dictionary *>(class_extra_lookup(object_class(obj), _sym_prototype));
        if (!d || !dictionary_hasentry(d, key))
            return ERR_FAILED;
    }
    // The atoms are the dictionary's: they must not change while the
    // attribute takes them.
    lock_guard lock(d);
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != ERR_NONE)
        return ERR_FAILED;
    return object_attr_setvalueof(obj, attrname, ac, av);
}

// Copying.

t_dictionary *dictionary_clone(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_dictionary *c = dictionary_new();
    if (!c)
        return nullptr;
    copy_rec rec{c, pick::all, nullptr, false};
    copy_entries(d, rec);
    return c;
}

t_zov_err dictionary_clone_to_existing(t_dictionary *src, t_dictionary *dst)
{
    // The same dictionary on both sides is refused, because clearing the destination would empty
    // the source before it is copied.
    if (!src || !dst || src == dst)
        return ERR_FAILED;
    // Both locks are held from the clearing to the last entry, so another thread that takes the
    // lock does not find dst half filled. copy_entries locks src again, so the lock must admit the
    // thread that already holds it.
    lock_guard dst_lock(dst);
    lock_guard src_lock(src);
    dictionary_clear(dst);
    // Done while dst is empty, so that its table gets the source's slot count before the entries
    // arrive.
    if (dst->d_hashtab && src->d_hashtab && dst->d_hashtab->h_slotcount != src->d_hashtab->h_slotcount)
        hashtab_setslotcount(dst->d_hashtab, static_cast<long>(src->d_hashtab->h_slotcount));
    copy_rec rec{dst, pick::all, nullptr, false};
    copy_entries(src, rec);
    return ERR_NONE;
}

t_zov_err dictionary_copy_to_existing(t_dictionary *src, t_dictionary *dst)
{
    // The destination is not cleared first: keys that occur only in dst stay.
    return copy_all(src, dst, pick::all);
}

t_zov_err dictionary_merge_to_existing(t_dictionary *src, t_dictionary *dst)
{
    return copy_all(src, dst, pick::all);
}

t_zov_err dictionary_copy_nonunique_to_existing(t_dictionary *src, t_dictionary *dst)
{
    // Only keys that dst already has are taken, so no new key is added to it.
    return copy_all(src, dst, pick::present);
}

// The destination comes first here, the other way round from the neighbouring copy functions. Only
// keys that dst lacks are copied. With the same dictionary on both sides each key is already
// present and nothing happens.
t_zov_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src)
{
    if (!src || !dst)
        return ERR_FAILED;
    copy_rec rec{dst, pick::absent, nullptr, true};
    copy_entries(src, rec);
    return ERR_NONE;
}

// The keys end with a null pointer. Their order does not matter and a repeated key counts once,
// since the walk follows the source's order and asks the set. A null array copies nothing and
// still succeeds.
t_zov_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys)
{
    if (!src || !dst)
        return ERR_FAILED;
    if (!keys)
        return ERR_NONE;
    std::unordered_set<t_symbol *> wanted;
    for (t_symbol **k = keys; *k; ++k)
        wanted.insert(*k);
    copy_rec rec{dst, pick::listed, &wanted, false};
    copy_entries(src, rec);
    return ERR_NONE;
}

// Comparison.

long dictionary_compare(t_dictionary *a, t_dictionary *b, long unordered)
{
    if (a == b)
        return 0;
    if (!a || !b)
        return 1;
    long na = 0, nb = 0;
    t_symbol **ka = nullptr, **kb = nullptr;
    dictionary_getkeys(a, &na, &ka);
    dictionary_getkeys(b, &nb, &kb);
    long result = na != nb ? 1 : 0;
    for (long i = 0; !result && i < na; ++i)
        if (ka[i] != kb[i])
            result = 1;
    for (long i = 0; !result && i < na; ++i) {
        long ac1 = 0, ac2 = 0;
        t_atom *av1 = nullptr, *av2 = nullptr;
        // These reads convert, so a string object and a symbol with the same text compare as
        // equal. The string objects in both dictionaries become symbols on the way.
        if (dictionary_getatoms(a, ka[i], &ac1, &av1) != ERR_NONE ||
            dictionary_getatoms(b, ka[i], &ac2, &av2) != ERR_NONE)
            result = 1;
        else
            result = dictionary_atoms_compare(ac1, av1, ac2, av2, unordered);
    }
    dictionary_freekeys(a, na, ka);
    dictionary_freekeys(b, nb, kb);
    return result;
}

// The lists 1 2 and 2 1 differ in order and are equal with the unordered flag. An ordered
// comparison also passes 0 down, so nested lists are compared in order as well.
long dictionary_atoms_compare(long ac1, t_atom *av1, long ac2, t_atom *av2, long unordered)
{
    if (ac1 != ac2)
        return 1;
    if (unordered)
        return dictionary_atoms_compare_unordered(ac1, av1, ac2, av2);
    for (long i = 0; i < ac1; ++i)
        if (!atoms_alike(&av1[i], &av2[i], 0))
            return 1;
    return 0;
}

long dictionary_atoms_compare_objatom(t_atom *a, t_atom *b, long unordered)
{
    if (!a || !b)
        return a == b ? 0 : 1;
    void *x = a->a_type == ATOM_OBJECT ? a->a_w.w_obj : nullptr;
    if (b->a_type != ATOM_OBJECT)
        return x ? 1 : 0;
    void *y = b->a_w.w_obj;
    if (!x && !y)
        return 0;
    if (!x || !y)
        return 1;
    // An object equals itself without a look inside. This also keeps strings_equal from taking two
    // locks on one string.
    if (x == y)
        return 0;
    t_symbol *cx = quiet_classname(x);
    if (cx != quiet_classname(y))
        return 1;
    if (cx == _sym_string)
        return strings_equal(static_cast<t_string *>(x), static_cast<t_string *>(y)) ? 0 : 1;
    // Two arrays are equal when their atom lists are; nested arrays and dictionaries come back
    // here through atoms_alike.
    if (cx == _sym_atomarray) {
        long ac1 = 0, ac2 = 0;
        t_atom *av1 = nullptr, *av2 = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(x), &ac1, &av1);
        atomarray_getatoms(static_cast<t_atomarray *>(y), &ac2, &av2);
        return dictionary_atoms_compare(ac1, av1, ac2, av2, unordered);
    }
    if (cx == _sym_dictionary)
        return dictionary_compare(static_cast<t_dictionary *>(x), static_cast<t_dictionary *>(y), unordered);
    return 0;
}

long dictionary_atoms_compare_unordered(long ac1, t_atom *av1, long ac2, t_atom *av2)
{
    if (ac1 != ac2)
        return 1;
    if (ac1 <= 0)
        return 0;
    // One mark per atom of the second list, cleared to start with, so that an atom is matched at
    // most once. For 1 1 2 against 1 2 2 the second 1 finds its only partner used, and the lists
    // differ.
    auto *used = static_cast<char *>(sysmem_newptrclear(ac2));
    if (!used)
        return 0;
    long result = 0;
    // As the lengths are equal, a partner for each atom of the first list uses up the second, and
    // no check the other way is needed.
    for (long i = 0; !result && i < ac1; ++i) {
        long j = 0;
        while (j < ac2 && (used[j] || !atoms_alike(&av1[i], &av2[j], 1)))
            ++j;
        if (j == ac2)
            result = 1;
        else
            used[j] = 1;
    }
    sysmem_freeptr(used);
    return result;
}

// Arguments.

long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, char prefix, long flag,
                            long *oldc, t_atom **oldv)
{
    const bool keep = oldc && oldv;
    if (keep) {
        *oldc = 0;
        *oldv = nullptr;
    }
    if (!d)
        return 0;
    lock_guard lock(d);
    t_dictionary_entry *e = find_entry(d, key);
    if (!e || entry_is_block(e))
        return 0;
    long n = 1;
    t_atom *atoms = &e->de_value;
    t_atomarray *aa = array_value(e);
    if (aa)
        array_atoms(aa, false, &n, &atoms);
    // Decides whether a replaced string object is freed here. For an array the flag is the array's
    // own, for a single value it is the entry's.
    const bool owned = aa ? (aa->flags & ATOMARRAY_FLAG_OWNED) != 0 : !entry_unowned(e);
    // The old atoms are copied at the first replacement: most values take
    // no argument, and their copy would only be freed.
    bool copy_made = false;
    long copied = 0;
    t_atom *copy = nullptr;

    long result = 0;
    for (long i = 0; i < n; ++i) {
        // Taken before the call, which overwrites the atom in place.
        t_atom before = atoms[i];
        // A replaced string object is kept until its text is read, and freed
        // here only when the dictionary owns it (an argument may hold it).
        if (!atom_replacearg(&atoms[i], argc, argv, prefix, static_cast<char>(flag), 1))
            continue;
        if (keep && !copy_made) {
            // Set even if the copy fails, so that it is tried once only; later replacements have
            // already changed the atoms by then. Atom i is changed too when the copy is made, so
            // its old value is put back.
            copy_made = true;
            copyatoms(n, atoms, &copied, &copy);
            if (copy && i < copied)
                copy[i] = before;
        }
        if (class_of_atom(before) == _sym_string) {
            auto *s = static_cast<t_string *>(before.a_w.w_obj);
            // The text must be saved as a symbol before the string is freed. The old atom then
            // holds that symbol, and the copy is updated so that it does not keep a pointer to a
            // freed object.
            t_symbol *sym = gensym(string_text(s));
            if (owned && !(atoms[i].a_type == ATOM_OBJECT && atoms[i].a_w.w_obj == s))
                object_free(s);
            atom_setsym(&before, sym);
            if (copy && i < copied)
                copy[i] = before;
        }
        auto *now = class_of_atom(atoms[i]) == _sym_string ? static_cast<t_string *>(atoms[i].a_w.w_obj) : nullptr;
        const char *text = now ? string_text(now) : atom_string(&atoms[i]);
        // A replacement counts as a change only if the text differs: an argument with the same
        // text as the old symbol leaves the result 0. An old atom that is not a symbol counts as
        // changed.
        if (before.a_type != ATOM_SYMBOL || !before.a_w.w_sym || std::strcmp(text, before.a_w.w_sym->s_name) != 0)
            result = 1;
    }
    if (!copy)
        return result;
    if (!result) {
        sysmem_freeptr(copy);
        return 0;
    }
    // The remaining string objects in the copy are still the dictionary's, so they are converted
    // as unowned. The caller then receives symbols in place of strings that the dictionary could
    // free later.
    for (long i = 0; i < copied; ++i)
        convert_object(&copy[i], false);
    *oldc = copied;
    *oldv = copy;
    return result;
}

}
