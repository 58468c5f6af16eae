// Values as plain atoms: the registered object single symbols, atom safety,
// casting a named value to atoms, and the equivalence of atoms.
#include "objects/data/value_kind.h"
#include "zov/dataobj.h"

#include "zov/utils.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

using namespace dataobj;

namespace {

// Longest text in bytes that prepare_element turns into a symbol; a longer string is passed on as
// a registered object.
constexpr long kMaxSymbolText = 32767;

t_symbol *sym_other()
{
    static t_symbol *const s = gensym("<other-object>");
    return s;
}

// Builds the "obj:" form by hand for when the registry gives no symbol. Text beyond 2047 bytes is
// cut off.
t_symbol *fallback_singlesym(t_symbol *name_space, t_symbol *name)
{
    char text[2048];
    std::snprintf(text, sizeof text, "obj:%s:%s", name_space ? name_space->s_name : "",
                  name ? name->s_name : "");
    return gensym(text);
}

// Takes a reference on success, which the caller has to balance; kind::none gives null.
void *retain_by_name(kind k, t_symbol *name)
{
    switch (k) {
    case kind::array:
        return arrayobj_findregistered_retain(name);
    case kind::string:
        return stringobj_findregistered_retain(name);
    case kind::dictionary:
        return dictobj_findregistered_retain(name);
    case kind::none:
        break;
    }
    return nullptr;
}

// Each kind has its own word: an empty array matches "emptyarray" but not "emptystring".
bool is_empty_value(t_object *o, t_symbol *s)
{
    switch (kind_of(o)) {
    case kind::array:
        return s == gensym("emptyarray") && atomarray_getsize(reinterpret_cast<t_atomarray *>(o)) == 0;
    case kind::string: {
        const char *t = string_getptr(reinterpret_cast<t_string *>(o));
        return s == gensym("emptystring") && (!t || !*t);
    }
    case kind::dictionary:
        return s == gensym("emptydict") && dictionary_getentrycount(reinterpret_cast<t_dictionary *>(o)) == 0;
    case kind::none:
        break;
    }
    return false;
}

// Answers 0 for equal and 1 for different, with no order implied. Types must agree first, so the
// integer 1 and the float 1.0 differ.
long compare_plain(const t_atom *a, const t_atom *b)
{
    if (a->a_type != b->a_type)
        return 1;
    switch (a->a_type) {
    case ATOM_LONG:
        return a->a_w.w_long != b->a_w.w_long;
    case ATOM_FLOAT:
        // Floats also count as equal when fuzzy_floatcmp accepts them at 1e-6, which absorbs
        // rounding.
        return a->a_w.w_float == b->a_w.w_float || fuzzy_floatcmp(a->a_w.w_float, b->a_w.w_float, 1e-6) ? 0 : 1;
    case ATOM_SYMBOL:
        return a->a_w.w_sym != b->a_w.w_sym;
    default:
        return a->a_w.w_obj != b->a_w.w_obj;
    }
}

// Rules 1 to 3 of equivalence.
long compare_atoms(const t_atom *a, const t_atom *b)
{
    t_object *oa = object_of(a);
    t_object *ob = object_of(b);
    if (oa && ob)
        return arrayobj_compare_objects(oa, ob);
    if (oa && b->a_type == ATOM_SYMBOL) {
        // Checked before the text comparison, because an empty string equals the symbol
        // "emptystring" although their characters differ.
        if (is_empty_value(oa, b->a_w.w_sym))
            return 0;
        if (kind_of(oa) == kind::string)
            return std::strcmp(string_getptr(reinterpret_cast<t_string *>(oa)) ?: "", b->a_w.w_sym->s_name) != 0;
    }
    // Swapped so that the object comes first; the rules above then need to be written for one
    // order only.
    if (ob && a->a_type == ATOM_SYMBOL)
        return compare_atoms(b, a);
    return compare_plain(a, b);
}

// Turns an "obj:" symbol back into its object. name_space is written only when the symbol could be
// split, so callers start it at null.
t_object *resolve_singlesym(t_symbol *s, t_symbol **name_space)
{
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    t_object *o = nullptr;
    if (!s || std::strncmp(s->s_name, "obj:", 4) != 0)
        return nullptr;
    if (reg_object_singlesym_split_resolve(s, &ns, &name, &o) != ERR_NONE)
        return nullptr;
    // The split can succeed without delivering the object; the registry is then asked by namespace
    // and name.
    if (!o)
        o = static_cast<t_object *>(object_findregistered(ns, name));
    *name_space = ns;
    return o;
}

}

namespace dataobj {

// The pointer belongs to the symbol or string and must not be freed. Numbers and other objects
// give null, while a string without text gives "", so callers can tell no text from empty text.
const char *text_of(const t_atom *a)
{
    if (!a)
        return nullptr;
    if (a->a_type == ATOM_SYMBOL)
        return a->a_w.w_sym ? a->a_w.w_sym->s_name : nullptr;
    t_object *o = object_of(a);
    if (kind_of(o) == kind::string)
        return string_getptr(reinterpret_cast<t_string *>(o)) ?: "";
    return nullptr;
}

// Writes an atom without an object pointer to out. A non-null result means a reference was taken
// that the caller must release; null means there is nothing to give back.
t_object *prepare_element(const t_atom *in, t_atom *out, bool prefer_symbols)
{
    *out = *in;
    t_object *o = object_of(in);
    if (!o)
        return nullptr;
    kind k = kind_of(o);
    if (k == kind::none) {
        t_symbol *c = object_classname(o);
        // An object of no known kind is represented by its class name alone.
        atom_setsym(out, c ? c : gensym("<unknown>"));
        return nullptr;
    }
    if (prefer_symbols && k == kind::string) {
        const char *t = string_getptr(reinterpret_cast<t_string *>(o)) ?: "";
        if (static_cast<long>(std::strlen(t)) <= kMaxSymbolText) {
            atom_setsym(out, gensym(t));
            return nullptr;
        }
    }
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    // An object already registered keeps its name; otherwise it gets a unique one, so that the
    // symbol in out can lead back to it.
    if (object_findregisteredbyptr(&ns, &name, o) != ERR_NONE) {
        ns = name_space_of(k);
        name = symbol_unique();
        // Any other pointer means the object did not get the name, so only a symbol is left and no
        // reference is taken.
        if (object_register(ns, name, o) != o) {
            atom_setsym(out, fallback_singlesym(ns, name));
            return nullptr;
        }
    }
    // Keeps the object alive while the caller uses the symbol that names it.
    object_retain(o);
    t_symbol *single = reg_object_singlesym(ns, name);
    atom_setsym(out, single ? single : fallback_singlesym(ns, name));
    return o;
}

}

extern "C" {

t_atomarray *arrayobj_emptyarray(void)
{
    // One array for the whole process, handed to every caller: an edit through one would show up
    // for all.
    static t_atomarray *const a = atomarray_new(0, nullptr);
    return a;
}

t_string *stringobj_emptystring(void)
{
    static t_string *const s = string_new("");
    return s;
}

// Replaces an object atom by a symbol in place. The result is 1 only for an object of no known
// kind, and 0 otherwise, also for atoms that hold no object. Bit 1 of flags asks for a reference,
// and for registration where it is missing.
long dictobj_atom_safety_flags(t_atom *a, long flags)
{
    t_object *o = a && a->a_type == ATOM_OBJECT ? static_cast<t_object *>(a->a_w.w_obj) : nullptr;
    if (!a || a->a_type != ATOM_OBJECT)
        return 0;
    kind k = kind_of(o);
    if (k == kind::none) {
        atom_setsym(a, sym_other());
        return 1;
    }
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, o) == ERR_NONE) {
        // The pointer is dropped on purpose: what counts is the reference, which stays behind.
        if (flags & 1)
            retain_by_name(k, name);
    } else if (flags & 1) {
        ns = name_space_of(k);
        name = symbol_unique();
        if (object_register(ns, name, o) != o) {
            atom_setsym(a, fallback_singlesym(ns, name));
            return 0;
        }
        object_retain(o);
    } else {
        // Without bit 1 an unregistered object is not registered, so the symbol only names its
        // class: class "foo" gives "foo_object".
        char text[256];
        std::snprintf(text, sizeof text, "%s_object", object_classname(o)->s_name);
        atom_setsym(a, gensym(text));
        return 0;
    }
    t_symbol *single = reg_object_singlesym(ns, name);
    if (!single) {
        object_error(nullptr, "could not create registered object single symbol for %s", name->s_name);
        single = fallback_singlesym(ns, name);
    }
    atom_setsym(a, single);
    return 0;
}

long dictobj_atom_safety(t_atom *a)
{
    return dictobj_atom_safety_flags(a, 0);
}

void dictobj_atom_release(t_atom *a)
{
    t_object *o = object_of(a);
    kind k = kind_of(o);
    // Strings are left alone here; only dictionaries and arrays lose a reference.
    if (k == kind::dictionary || k == kind::array)
        object_release(o);
}

// Gives the caller as many atoms as the array holds, with every object replaced by a symbol. An
// empty array is a success with count 0 and a null pointer.
t_zov_err arrayobj_cloneatoms_reducing(t_atomarray *x, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_FAILED;
    *ac = 0;
    *av = nullptr;
    if (atomarray_getsize(x) == 0)
        return ERR_NONE;
    t_zov_err err = atomarray_cloneatoms(x, ac, av);
    if (err != ERR_NONE)
        return err;
    for (long i = 0; i < *ac; ++i) {
        t_atom *a = *av + i;
        t_object *o = object_of(a);
        if (!o)
            continue;
        switch (kind_of(o)) {
        case kind::string:
            // The symbol takes over the text before the cloned string is freed; the other order
            // would read freed memory.
            atom_setsym(a, gensym(string_getptr(reinterpret_cast<t_string *>(o)) ?: ""));
            object_free(o);
            break;
        case kind::array:
        case kind::dictionary:
            // The reduction's reference keeps the clone; the clone's own goes.
            dictobj_atom_safety_flags(a, 1);
            object_release(o);
            break;
        case kind::none:
            atom_setsym(a, sym_other());
            object_free(o);
            break;
        }
    }
    return ERR_NONE;
}

t_zov_err arrayobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found)
{
    t_atomarray *a = arrayobj_findregistered_retain(name);
    // Reported before the conversion, so a caller can tell an unknown name from a conversion that
    // failed; both return an error.
    if (found)
        *found = a ? 1 : 0;
    if (!a)
        return ERR_FAILED;
    t_zov_err err = ac && av ? arrayobj_cloneatoms_reducing(a, ac, av) : t_zov_err{ERR_FAILED};
    // Balances the reference taken by the lookup, whether or not the conversion worked.
    arrayobj_release(a);
    return err;
}

t_zov_err stringobj_toatomlist(t_symbol *name, long *ac, t_atom **av, long *found)
{
    t_string *s = stringobj_findregistered_retain(name);
    if (found)
        *found = s ? 1 : 0;
    if (!s)
        return ERR_FAILED;
    t_zov_err err = ERR_FAILED;
    if (ac && av) {
        char alloc = 0;
        long n = 1;
        // A buffer with room for no atoms is treated as no buffer, so that atom_alloc provides
        // one.
        if (*av && *ac < 1)
            *av = nullptr;
        err = atom_alloc(&n, av, &alloc) == ERR_NONE ? ERR_NONE : ERR_NO_MEMORY;
        if (err == ERR_NONE) {
            const char *text = string_getptr(s);
            atom_setsym(*av, gensym(text ? text : ""));
            *ac = 1;
        }
    }
    stringobj_release(s);
    return err;
}

long dictobj_convertatoms2(long ac, t_atom *av, t_atom *dst)
{
    return convertatoms_impl(ac, av, dst, true);
}

long arrayobj_compare_atoms(t_atom *a, t_atom *b)
{
    return a && b ? compare_atoms(a, b) : 1;
}

// With held, the reference passes to the caller. Without it the reference is dropped at once, and
// the returned pointer carries none.
t_object *arrayobj_prep_atom_for_output(t_atom *in, t_atom *out, long prefersym, t_object **held)
{
    t_object *o = prepare_element(in, out, prefersym != 0);
    if (held)
        *held = o;
    else if (o)
        object_release(o);
    return o;
}

// Returns 0 for equal. Two nulls are equal by the first test, one null is not, and objects of
// different classes differ whatever they contain.
long arrayobj_compare_objects(t_object *a, t_object *b)
{
    if (a == b)
        return 0;
    if (!a || !b || object_classname(a) != object_classname(b))
        return 1;
    switch (kind_of(a)) {
    case kind::array: {
        auto *x = reinterpret_cast<t_atomarray *>(a);
        auto *y = reinterpret_cast<t_atomarray *>(b);
        return dictionary_atoms_compare(static_cast<long>(x->ac), x->av, static_cast<long>(y->ac), y->av, 0);
    }
    case kind::string:
        return std::strcmp(string_getptr(reinterpret_cast<t_string *>(a)) ?: "",
                           string_getptr(reinterpret_cast<t_string *>(b)) ?: "") != 0;
    case kind::dictionary:
        return dictionary_compare(reinterpret_cast<t_dictionary *>(a), reinterpret_cast<t_dictionary *>(b), 0);
    case kind::none:
        break;
    }
    return 1;
}

// Like arrayobj_compare_atoms, but also looks behind symbols that name registered objects, so two
// names for equal content compare as equal.
long arrayobj_compare_atoms_complex(t_atom *a, t_atom *b)
{
    if (!a || !b)
        return 1;
    if (a->a_type == ATOM_SYMBOL && b->a_type == ATOM_SYMBOL) {
        t_symbol *nsa = nullptr;
        t_symbol *nsb = nullptr;
        t_object *oa = resolve_singlesym(a->a_w.w_sym, &nsa);
        t_object *ob = resolve_singlesym(b->a_w.w_sym, &nsb);
        // With no object behind either symbol, only the same symbol is equal.
        if (!oa && !ob)
            return a->a_w.w_sym != b->a_w.w_sym;
        if (oa && ob && nsa == nsb)
            return arrayobj_compare_objects(oa, ob);
        // Set when exactly one side resolves. If that object is a string, its text is compared
        // with the other symbol: a name leading to the text "hello" equals the symbol hello. An
        // array or dictionary against a plain symbol differs, and so do two objects from different
        // namespaces.
        t_object *one = oa && !ob ? oa : (ob && !oa ? ob : nullptr);
        t_symbol *other = one == oa ? b->a_w.w_sym : a->a_w.w_sym;
        if (one && kind_of(one) == kind::string)
            return std::strcmp(string_getptr(reinterpret_cast<t_string *>(one)) ?: "", other->s_name) != 0;
        return 1;
    }
    return compare_atoms(a, b);
}

}
