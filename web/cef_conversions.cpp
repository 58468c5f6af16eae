#include "web/cef_conversions.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstring>
#include <set>

namespace {

// Names registered by ReplaceObjectsWithNamedReferences and not yet released:
// a "dictionary" NAME pair that came from a page's strings is not ours to
// release. Main thread only.
std::set<t_symbol *> &named_references()
{
    static std::set<t_symbol *> names;
    return names;
}

t_symbol *class_of(const t_atom *a)
{
    if (a->a_type != ATOM_OBJECT || !a->a_w.w_obj)
        return nullptr;
    return object_classname(a->a_w.w_obj);
}

t_symbol *sym_atomarray()
{
    static t_symbol *const s = gensym("atomarray");
    return s;
}

void set_atom_from_value(const CefRefPtr<CefValue> &value, t_atom *atom)
{
    atom->a_type = ATOM_NONE;
    atom->a_w.w_long = 0;
    if (!value)
        return;
    switch (value->GetType()) {
    case VTYPE_BOOL:
        atom_setlong(atom, value->GetBool() ? 1 : 0);
        break;
    case VTYPE_INT:
        atom_setlong(atom, value->GetInt());
        break;
    case VTYPE_DOUBLE:
        atom_setfloat(atom, value->GetDouble());
        break;
    case VTYPE_STRING:
        atom_setsym(atom, gensym(value->GetString().c_str()));
        break;
    case VTYPE_DICTIONARY: {
        t_dictionary *d = dictionary_new();
        SetZovDictionaryFromDictionary(value->GetDictionary(), d);
        atom_setobj(atom, d);
        break;
    }
    case VTYPE_LIST: {
        long n = 0;
        t_atom *items = nullptr;
        SetAtomsFromList(value->GetList(), &n, &items);
        t_atomarray *array = atomarray_new(n, items);
        // The array now holds the objects; only the block goes.
        if (array)
            atomarray_flags(array, ATOMARRAY_FLAG_OWNED);
        sysmem_freeptr(items);
        atom_setobj(atom, array);
        break;
    }
    default:
        break;
    }
}

const char *string_text(const t_atom *a)
{
    return string_getptr(static_cast<t_string *>(a->a_w.w_obj));
}

// Atom arrays' atoms, read without copying.
void array_atoms(const t_atom *a, long *n, t_atom **items)
{
    *n = 0;
    *items = nullptr;
    atomarray_getatoms(static_cast<t_atomarray *>(a->a_w.w_obj), n, items);
}

t_symbol *register_fresh(t_dictionary *d)
{
    t_symbol *name = nullptr;
    dictobj_register(d, &name);
    if (name)
        named_references().insert(name);
    return name;
}

}

void SetAtomFromCefDictionaryValue(const CefRefPtr<CefDictionaryValue> &dict, const CefString &key, t_atom *atom)
{
    set_atom_from_value(dict ? dict->GetValue(key) : nullptr, atom);
}

void SetAtomFromCefListValue(const CefRefPtr<CefListValue> &list, size_t index, t_atom *atom)
{
    set_atom_from_value(list ? list->GetValue(index) : nullptr, atom);
}

void SetAtomsFromListOffset(const CefRefPtr<CefListValue> &list, size_t offset, long *count, t_atom **atoms)
{
    const size_t size = list ? list->GetSize() : 0;
    const long n = offset < size ? static_cast<long>(size - offset) : 0;
    *count = n;
    *atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom)) * (n > 0 ? n : 1)));
    if (!*atoms) {
        *count = 0;
        return;
    }
    for (long i = 0; i < n; ++i)
        SetAtomFromCefListValue(list, offset + static_cast<size_t>(i), *atoms + i);
}

void SetAtomsFromList(const CefRefPtr<CefListValue> &list, long *count, t_atom **atoms)
{
    SetAtomsFromListOffset(list, 0, count, atoms);
}

void SetZovDictionaryFromDictionary(const CefRefPtr<CefDictionaryValue> &from, t_dictionary *to)
{
    if (!to)
        return;
    dictionary_clear(to);
    if (!from)
        return;
    CefDictionaryValue::KeyList keys;
    from->GetKeys(keys);
    for (const CefString &key : keys) {
        t_atom a;
        SetAtomFromCefDictionaryValue(from, key, &a);
        dictionary_appendatom(to, gensym(key.c_str()), &a);
    }
}

void SetListFromAtoms(long count, const t_atom *atoms, const CefRefPtr<CefListValue> &list, size_t first)
{
    if (!list || count <= 0 || !atoms)
        return;
    const size_t needed = static_cast<size_t>(count) + first;
    if (list->GetSize() < needed)
        list->SetSize(needed);
    for (long i = 0; i < count; ++i) {
        const t_atom *a = atoms + i;
        const size_t index = first + static_cast<size_t>(i);
        switch (a->a_type) {
        case ATOM_LONG:
            list->SetInt(index, static_cast<int>(static_cast<int32_t>(a->a_w.w_long)));
            break;
        case ATOM_FLOAT:
            list->SetDouble(index, a->a_w.w_float);
            break;
        case ATOM_SYMBOL:
            list->SetString(index, a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
            break;
        case ATOM_OBJECT: {
            t_symbol *cls = class_of(a);
            if (cls == _sym_string) {
                const char *text = string_text(a);
                list->SetString(index, text ? text : "");
            } else if (cls == sym_atomarray()) {
                long n = 0;
                t_atom *items = nullptr;
                array_atoms(a, &n, &items);
                CefRefPtr<CefListValue> inner = CefListValue::Create();
                SetListFromAtoms(n, items, inner, 0);
                list->SetList(index, inner);
            } else if (cls == _sym_dictionary) {
                CefRefPtr<CefDictionaryValue> inner = CefDictionaryValue::Create();
                SetDictionaryFromZovDictionary(static_cast<t_dictionary *>(a->a_w.w_obj), inner);
                list->SetDictionary(index, inner);
            }
            break;
        }
        default:
            break;
        }
    }
}

void SetDictionaryFromZovDictionary(t_dictionary *from, const CefRefPtr<CefDictionaryValue> &to)
{
    if (!from || !to)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(from, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        t_atom a;
        if (dictionary_getatom_ext(from, keys[i], 0, &a) != ERR_NONE)
            continue;
        const CefString key = keys[i]->s_name;
        switch (a.a_type) {
        case ATOM_LONG:
            to->SetInt(key, static_cast<int>(static_cast<int32_t>(a.a_w.w_long)));
            break;
        case ATOM_FLOAT:
            to->SetDouble(key, a.a_w.w_float);
            break;
        case ATOM_SYMBOL:
            to->SetString(key, a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
            break;
        case ATOM_OBJECT: {
            t_symbol *cls = class_of(&a);
            if (cls == _sym_string) {
                if (const char *text = string_text(&a))
                    to->SetString(key, text);
            } else if (cls == sym_atomarray()) {
                long count = 0;
                t_atom *items = nullptr;
                array_atoms(&a, &count, &items);
                CefRefPtr<CefListValue> inner = CefListValue::Create();
                SetListFromAtoms(count, items, inner, 0);
                to->SetList(key, inner);
            } else if (cls == _sym_dictionary) {
                CefRefPtr<CefDictionaryValue> inner = CefDictionaryValue::Create();
                SetDictionaryFromZovDictionary(static_cast<t_dictionary *>(a.a_w.w_obj), inner);
                to->SetDictionary(key, inner);
            }
            break;
        }
        default:
            break;
        }
    }
    dictionary_freekeys(from, n, keys);
}

void ReplaceObjectsWithNamedReferences(long *count, t_atom **atoms)
{
    if (!count || !atoms || !*atoms || *count <= 0)
        return;
    const long n = *count;
    t_atom *old = *atoms;
    long objects = 0;
    for (long i = 0; i < n; ++i) {
        t_symbol *cls = class_of(old + i);
        if (cls == _sym_dictionary || cls == sym_atomarray())
            ++objects;
    }
    if (!objects)
        return;
    auto *fresh = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom)) * (n + objects)));
    if (!fresh)
        return;
    long k = 0;
    for (long i = 0; i < n; ++i) {
        const t_atom *a = old + i;
        t_symbol *cls = class_of(a);
        t_symbol *name = nullptr;
        if (cls == _sym_dictionary) {
            auto *d = static_cast<t_dictionary *>(a->a_w.w_obj);
            object_retain(reinterpret_cast<t_object *>(d));
            name = register_fresh(d);
        } else if (cls == sym_atomarray()) {
            auto *array = static_cast<t_object *>(a->a_w.w_obj);
            t_dictionary *holder = dictionary_new();
            object_retain(array);
            dictionary_appendatomarray(holder, gensym("array"), array);
            name = register_fresh(holder);
        } else {
            fresh[k++] = *a;
            continue;
        }
        atom_setsym(fresh + k++, _sym_dictionary);
        atom_setsym(fresh + k++, name ? name : gensym(""));
    }
    FreeAtomsAndObjectsInAtoms(n, old);
    *count = k;
    *atoms = fresh;
}

void FreeAtomsAndObjectsInAtoms(long count, t_atom *atoms)
{
    if (!atoms || count <= 0) {
        // An empty block is still a block.
        if (atoms)
            sysmem_freeptr(atoms);
        return;
    }
    for (long i = 0; i < count; ++i) {
        const t_atom *a = atoms + i;
        if (a->a_type == ATOM_OBJECT && a->a_w.w_obj) {
            object_free(a->a_w.w_obj);
        } else if (a->a_type == ATOM_SYMBOL && i > 0 && atoms[i - 1].a_type == ATOM_SYMBOL
                   && atoms[i - 1].a_w.w_sym == _sym_dictionary) {
            auto it = named_references().find(a->a_w.w_sym);
            if (it == named_references().end())
                continue;
            named_references().erase(it);
            if (auto *d = static_cast<t_dictionary *>(object_findregistered(_sym_dictionary, a->a_w.w_sym)))
                dictobj_release(d);
        }
    }
    sysmem_freeptr(atoms);
}
