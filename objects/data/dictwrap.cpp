// The dictwrap class: the dict record driven by calls that hand values back
// in a return atom, for code rather than patch cords.
#include "objects/data/dict_box.h"
#include "objects/data/dict_record.h"
#include "objects/data/dict_syntax.h"
#include "objects/data/value_kind.h"
#include "objects/data/wrappers.h"

#include "zov/class.h"
#include "zov/dictionary_text.h"
#include "zov/sysmem.h"

#include <cstring>

namespace dataobj {

namespace {

// Null until dictwrap_initclass has run; dictwrap_value compares against it.
t_class *s_dictwrap_class;

// The new object may be null, so callers test the result before filling it.
t_object *new_wrapper(const char *classname)
{
    return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym(classname), 0, nullptr));
}

// Packs n atoms into the single return atom. Several atoms, such as 1 2 3, become one new atom
// array, while a lone 5 comes back as 5. A lone object is either cloned into a fresh wrapper or
// handed back as it is, depending on its kind and on pedantic. Expects n to be at least 1, since
// av is read without a further test.
t_zov_err atoms_rval(t_atom *rv, long n, t_atom *av, bool pedantic)
{
    if (n > 1) {
        atom_setobj(rv, atomarray_new(n, av));
        return ERR_NONE;
    }
    t_object *o = object_of(av);
    switch (kind_of(o)) {
    case kind::dictionary: {
        auto *w = reinterpret_cast<t_dictobj *>(new_wrapper("dictwrap"));
        if (!w)
            return ERR_FAILED;
        // The wrapper gets a clone, so later edits through it do not change the top level of the
        // stored dictionary. This relies on a new dictwrap already having a dictionary in dictref.
        dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(o), w->dictref);
        atom_setobj(rv, w);
        return ERR_NONE;
    }
    case kind::array: {
        auto *a = reinterpret_cast<t_atomarray *>(o);
        const t_atom *first = nullptr;
        // Only the first object atom decides how the array is treated: in 1 2 followed by a
        // dictionary, that is the atom at index 2.
        for (t_atom_long i = 0; i < a->ac && !first; ++i)
            if (a->av[i].a_type == ATOM_OBJECT)
                first = a->av + i;
        // An array without objects, or whose first object is a string in a plain get, is returned
        // itself, not as a copy: the atom points at the array the record holds. A dictionary after
        // that first string does not change this.
        if (!first || (kind_of(object_of(first)) == kind::string && !pedantic)) {
            *rv = *av;
            return ERR_NONE;
        }
        t_object *w = new_wrapper("arraywrap");
        if (!w)
            return ERR_FAILED;
        atomarray_clone_to_existing(a, reinterpret_cast<t_atomarray *>(arraywrap_value(w)));
        atom_setobj(rv, w);
        return ERR_NONE;
    }
    case kind::string:
        // A plain get leaves the switch here and returns the stored string object through the copy
        // below.
        if (pedantic) {
            t_object *w = new_wrapper("stringwrap");
            if (!w)
                return ERR_FAILED;
            string_clone_to_existing(reinterpret_cast<t_string *>(o), reinterpret_cast<t_string *>(stringwrap_value(w)));
            atom_setobj(rv, w);
            return ERR_NONE;
        }
        break;
    case kind::none:
        break;
    }
    *rv = *av;
    return ERR_NONE;
}

// Serves both get and getpedantic, told apart by the selector. With 10 20 30 stored under a key
// "a", "a" gives an atom array of three, "a[1]" gives 20, and "a[3]" fails. On failure rv is not
// written.
t_zov_err dictwrap_get(t_dictobj *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    if (ac < 1 || !x->dictref)
        return ERR_FAILED;
    parsed_key k;
    {
        // The block limits the quiet setting to the parse; the destructor restores the previous
        // one on the early return as well.
        key_silence silence(x->quiet);
        if (key_parse(&x->ob, x->dictref, av, false, true, &k) != ERR_NONE)
            return ERR_FAILED;
    }
    const bool pedantic = s == gensym("getpedantic");
    // An index of -1 can also be written by the user, so the tests below rely on has_index to tell
    // "[-1]", which fails, from no index at all, which asks for the whole value.
    const long index = k.has_index ? k.index : -1;
    t_object *arr = nullptr;
    if (dictionary_getatomarray(k.dict, k.key, &arr) == ERR_NONE && arr) {
        auto *a = reinterpret_cast<t_atomarray *>(arr);
        if (!k.has_index) {
            t_atom one;
            // The array is passed on as one object atom, not as its elements, so that atoms_rval
            // applies its rule for arrays and even a one-element array stays an array.
            atom_setobj(&one, a);
            return atoms_rval(rv, 1, &one, pedantic);
        }
        if (index < 0 || index >= a->ac)
            return ERR_FAILED;
        return atoms_rval(rv, 1, a->av + index, pedantic);
    }
    long n = 0;
    t_atom *got = nullptr;
    // A value without atoms counts as a failure, which also keeps atoms_rval from reading an empty
    // list.
    if (dictionary_getatoms_ext(k.dict, k.key, 0, &n, &got) != ERR_NONE || n < 1)
        return ERR_FAILED;
    if (k.has_index) {
        if (index < 0 || index >= n)
            return ERR_FAILED;
        return atoms_rval(rv, 1, got + index, pedantic);
    }
    return atoms_rval(rv, n, got, pedantic);
}

// A lone atom array argument stands for its atoms.
template <typename F>
t_zov_err with_args(t_dictobj *x, long ac, t_atom *av, F f)
{
    if (!x->dictref)
        return ERR_FAILED;
    // Unpacking happens for exactly one argument; with two or more, an array among them is passed
    // on as an ordinary atom.
    t_object *o = ac == 1 ? object_of(av) : nullptr;
    if (kind_of(o) == kind::array) {
        auto *a = reinterpret_cast<t_atomarray *>(o);
        f(static_cast<long>(a->ac), a->av);
    } else {
        f(ac, av);
    }
    // The called functions return nothing to this layer, so success means only that a dictionary
    // was present and the call was made.
    return ERR_NONE;
}

// Registered as both set and replace; s is passed on so that dictobj_set still receives the name
// used.
t_zov_err wrap_set(t_dictobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    return with_args(x, ac, av, [&](long n, t_atom *v) { dictobj_set(x, s, n, v); });
}

t_zov_err wrap_append(t_dictobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    return with_args(x, ac, av, [&](long n, t_atom *v) { dictobj_append(x, s, n, v); });
}

t_zov_err wrap_parse(t_dictobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    return with_args(x, ac, av, [&](long n, t_atom *v) { dictobj_parse(x, s, n, v); });
}

t_zov_err wrap_setparse(t_dictobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    return with_args(x, ac, av, [&](long n, t_atom *v) { dictobj_setparse(x, s, n, v); });
}

t_zov_err wrap_clear(t_dictobj *x, t_symbol *, long, t_atom *, t_atom *)
{
    dictobj_clear(x);
    return ERR_NONE;
}

t_zov_err wrap_remove(t_dictobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    dictobj_remove(x, s, ac, av);
    return ERR_NONE;
}

t_zov_err wrap_clone(t_dictobj *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    // Without a name nothing is cloned, yet the call still reports success.
    if (ac > 0)
        dictobj_clone(x, atom_getsym(av));
    return ERR_NONE;
}

// A nonzero first argument turns on the flag of dictobj_keys; leaving it out is the same as 0.
t_zov_err wrap_getkeys(t_dictobj *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    t_atomarray *keys = dictobj_keys(x, ac > 0 && atom_getlong(av));
    if (!keys)
        return ERR_FAILED;
    atom_setobj(rv, keys);
    return ERR_NONE;
}

t_zov_err wrap_getnames(t_dictobj *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // The names do not come from x, but a wrapper without a dictionary is refused all the same.
    if (!x->dictref)
        return ERR_FAILED;
    atom_setobj(rv, dictobj_names(ac > 0 && atom_getlong(av)));
    return ERR_NONE;
}

t_zov_err wrap_contains(t_dictobj *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    if (!x->dictref)
        return ERR_FAILED;
    // A missing key is answered with 0, not with an error.
    atom_setlong(rv, ac > 0 ? dictobj_contains(x, av) : 0);
    return ERR_NONE;
}

t_zov_err wrap_getsize(t_dictobj *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    atom_setlong(rv, ac > 0 ? dictobj_getsize(x, av, false) : 0);
    return ERR_NONE;
}

t_zov_err wrap_gettype(t_dictobj *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // The answer is a symbol when a type is found and the integer 0 otherwise, so callers must
    // expect either atom type.
    t_symbol *type = ac > 0 ? dictobj_gettype(x, av, false) : nullptr;
    if (type)
        atom_setsym(rv, type);
    else
        atom_setlong(rv, 0);
    return ERR_NONE;
}

t_zov_err wrap_stringify(t_dictobj *x, t_symbol *s, long, t_atom *, t_atom *rv)
{
    // Plain stringify matches neither name below and keeps flags at 0.
    long flags = 0;
    if (s == gensym("stringify_compressed"))
        flags = DICTIONARY_STRINGIFY_COMPRESSED;
    else if (s == gensym("stringify_unformatted"))
        flags = DICTIONARY_STRINGIFY_ONELINE;
    t_string *cache = dictwrap_stringify(x, flags);
    if (!cache)
        return ERR_FAILED;
    // The atom refers to the wrapper's own cached string, not to a copy; the next stringify or
    // getvaluetext on x replaces its text.
    atom_setobj(rv, cache);
    return ERR_NONE;
}

// Adapts a file or coll action F, which has no return atom, to the method signature. F goes
// through on_main_thread with the selector and arguments unchanged, and its outcome is not
// reported: the result is ERR_NONE in every case.
template <void (*F)(t_dictobj *, t_symbol *, long, t_atom *)>
t_zov_err wrap_file(t_dictobj *x, t_symbol *s, long ac, t_atom *av, t_atom *)
{
    on_main_thread(x, F, s, ac, av);
    return ERR_NONE;
}

// Gives dictobj_writeagain the signature that wrap_file expects of F.
void writeagain_call(t_dictobj *x, t_symbol *, long, t_atom *)
{
    dictobj_writeagain(x);
}

void pull_call(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    // Without a coll name the action is skipped silently.
    if (ac > 0)
        dictobj_dopullcoll(x, atom_getsym(av));
}

void push_call(t_dictobj *x, t_symbol *, long ac, t_atom *av)
{
    if (ac > 0)
        dictobj_dopushcoll(x, atom_getsym(av));
}

// Hands out a one-line copy of the text in a new sysmem block that the caller must free. The size
// includes the closing zero, so "{}" reports 3. It is set before the allocation is tested, so it
// may hold a value even when ERR_NO_MEMORY is returned.
t_zov_err wrap_getvaluetext(t_dictobj *x, long *size, char **text)
{
    t_string *s = dictwrap_stringify(x, DICTIONARY_STRINGIFY_ONELINE);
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

void wrap_filechanged(t_dictobj *x, char *filename, short path)
{
    dictobj_filechanged(x, filename, path);
}

}

// Renders the dictionary into the string kept in x->textcache, created on first use and reused
// later. The result stays owned by x, so callers must not free it. When no text can be made the
// result is null and the old cache is left untouched.
t_string *dictwrap_stringify(t_dictobj *x, long flags)
{
    char *text = x->dictref ? dictionary_object_stringify(x->dictref, flags) : nullptr;
    if (!text)
        return nullptr;
    if (!x->textcache)
        x->textcache = string_new(text);
    else
        string_replace(x->textcache, text);
    // The rendered text is a separate block, no longer needed once the cache has taken its
    // contents.
    sysmem_freeptr(text);
    return x->textcache;
}

// Borrows the wrapped dictionary without taking a reference, so it must not be released by the
// caller. Objects of other classes give null, as does any object before the class is registered.
t_object *dictwrap_value(t_object *o)
{
    return o && s_dictwrap_class && object_class(o) == s_dictwrap_class
               ? reinterpret_cast<t_object *>(reinterpret_cast<t_dictobj *>(o)->dictref)
               : nullptr;
}

void dictwrap_initclass()
{
    t_class *c = dict_record_class("dictwrap");
    c->c_flags |= 2 | ARRAYOBJ_CLASS_FLAG_DATA;
    add_record_attributes(c, false);
    class_addmethod(c, as_method(method_true), "atomex_constructor", ATOM_PRIVATE, 0);
    // One function may stand under several names and tell them apart by the selector, so renaming
    // an entry can change behaviour: dictwrap_get and wrap_stringify compare against these very
    // strings. The atomex flag is set for the entries that go through with_args.
    const struct {
        const char *name;
        method m;
        bool atomex;
    } methods[] = {
        {"clear", as_method(wrap_clear), false},
        {"remove", as_method(wrap_remove), false},
        {"clone", as_method(wrap_clone), false},
        {"get", as_method(dictwrap_get), false},
        {"getpedantic", as_method(dictwrap_get), false},
        {"set", as_method(wrap_set), true},
        {"replace", as_method(wrap_set), true},
        {"append", as_method(wrap_append), true},
        {"parse", as_method(wrap_parse), true},
        {"setparse", as_method(wrap_setparse), true},
        {"getkeys", as_method(wrap_getkeys), false},
        {"contains", as_method(wrap_contains), false},
        {"getnames", as_method(wrap_getnames), false},
        {"getsize", as_method(wrap_getsize), false},
        {"gettype", as_method(wrap_gettype), false},
        {"stringify", as_method(wrap_stringify), false},
        {"stringify_compressed", as_method(wrap_stringify), false},
        {"stringify_unformatted", as_method(wrap_stringify), false},
        {"import_json", as_method(wrap_file<dictobj_doimport>), false},
        {"import_yaml", as_method(wrap_file<dictobj_doimport>), false},
        {"readany", as_method(wrap_file<dictobj_doimport>), false},
        {"export_json", as_method(wrap_file<dictobj_doexport>), false},
        {"export_yaml", as_method(wrap_file<dictobj_doexport>), false},
        {"writeagain", as_method(wrap_file<writeagain_call>), false},
        {"pull_from_coll", as_method(wrap_file<pull_call>), false},
        {"push_to_coll", as_method(wrap_file<push_call>), false},
    };
    for (const auto &m : methods) {
        if (m.atomex)
            addmethod_marked(c, m.m, m.name, ATOM_VARARGS_RESULT, "atomex", 1);
        else
            class_addmethod(c, m.m, m.name, ATOM_VARARGS_RESULT, 0);
    }
    // This and the next method take typed arguments instead of a selector and atom list, so they
    // are added as ATOM_PRIVATE outside the table.
    class_addmethod(c, as_method(wrap_getvaluetext), "getvaluetext", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(wrap_filechanged), "filechanged", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_dictwrap_class = c;
}

}
