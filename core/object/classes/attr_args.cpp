// Attribute arguments of new objects, box dictionaries and the per-object
// attribute states.
#include "core/object/classes/attr_args.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/classes/class.h"
#include "core/object/instances/object.h"
#include "core/object/classes/object_attr.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Slot counts handed to hashtab_new: 3 for a table kept by one object, 5 for one kept by a class.
constexpr long k_object_state_slots = 3;
constexpr long k_class_state_slots = 5;

// Names looked up in the symbol table once and kept. gensym returns the same pointer for the same
// text, so the code below compares names with == instead of comparing strings.
struct args_symbols {
    t_symbol *empty = gensym("");
    t_symbol *style = gensym("style");
    t_symbol *parameter_enable = gensym("parameter_enable");
    t_symbol *parameter_mappable = gensym("parameter_mappable");
    t_symbol *parameter_prototype = gensym("##parameter_prototype##");
    t_symbol *pound_p = gensym("#P");
    t_symbol *atomarray = gensym("atomarray");
    t_symbol *disabledattrs = gensym("disabledattrs");
    t_symbol *invisibleattrs = gensym("invisibleattrs");
    t_symbol *enumenabled = gensym("enumenabled");
    t_symbol *disabled = gensym("disabled");
    t_symbol *invisible = gensym("invisible");
    t_symbol *frozen = gensym("frozen");
    t_symbol *freezevalue = gensym("freezevalue");
    t_symbol *attr_freeze = gensym("attr_freeze");
    t_symbol *attr_setdisabled = gensym("attr_setdisabled");
    t_symbol *attr_setinvisible = gensym("attr_setinvisible");
    t_symbol *alias = gensym("alias");
    t_symbol *dynamicattr = gensym("dynamicattr");
    t_symbol *hidefromquickref = gensym("hidefromquickref");
    t_symbol *obsolete = gensym("obsolete");
    t_symbol *jboxattr = gensym("jboxattr");
    t_symbol *instanceattr = gensym("instanceattr");
    t_symbol *unique = gensym("unique");
    t_symbol *category = gensym("category");
    t_symbol *Parameter = gensym("Parameter");
    t_symbol *autosave = gensym("autosave");
    t_symbol *arguments = gensym("arguments");
    t_symbol *getsize = gensym("getsize");
    t_symbol *gettype = gensym("gettype");
    t_symbol *type_atom = gensym("atom");
    t_symbol *type_char = gensym("char");
    t_symbol *type_long = gensym("long");
    t_symbol *type_atom_long = gensym("atom_long");
    t_symbol *type_float32 = gensym("float32");
    t_symbol *type_float64 = gensym("float64");
    t_symbol *type_atom_float = gensym("atom_float");
};

// The table is built on the first call rather than at load time, so gensym is not run during
// static initialisation. C++ guarantees that a local static is initialised once even when several
// threads arrive together.
const args_symbols &syms()
{
    static const args_symbols s;
    return s;
}

// Sends message s with eight argument slots, the unused ones null. The raw result comes back as a
// pointer, and object_attr_numeric casts it to an integer or a symbol depending on the message.
void *call(void *x, t_symbol *s, void *p1 = nullptr, void *p2 = nullptr)
{
    return object_method_imp(x, s, p1, p2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Widens a count through intptr_t, because long can be narrower than a pointer and the message
// slots are pointer sized.
void *as_arg(long n)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(n));
}

// "@" followed by at least one character; a lone "@" is a value.
bool is_attr_text(const char *s)
{
    return s && s[0] == '@' && s[1] != '\0';
}

// Recognises symbol atoms alone. attr_args_dictionary uses this test directly, so there a string
// object holding "@name" is a value, while start_name accepts it as a name.
bool is_symbol_start(const t_atom &a)
{
    return a.a_type == ATOM_SYMBOL && a.a_w.w_sym && is_attr_text(a.a_w.w_sym->s_name);
}

// The attribute name an argument starts, or null: a symbol, or a string
// object whose text is read under its lock.
t_symbol *start_name(const t_atom &a)
{
    // The "@" is dropped: "@size" gives the symbol "size".
    if (is_symbol_start(a))
        return gensym(a.a_w.w_sym->s_name + 1);
    if (!atomisstring(&a))
        return nullptr;
    auto *str = static_cast<t_string *>(a.a_w.w_obj);
    string_rdlock(str);
    const char *text = string_getptr(str);
    // The text pointer is good only while the lock is held, so the name is interned before the
    // unlock. The symbol does not depend on the string afterwards.
    t_symbol *name = is_attr_text(text) ? gensym(text + 1) : nullptr;
    string_rdunlock(str);
    return name;
}

// Interns the string's text under its read lock, so the result stays usable after the string
// changes or is freed. The string itself is left as it was.
t_symbol *string_symbol(t_string *str)
{
    string_rdlock(str);
    const char *text = string_getptr(str);
    t_symbol *s = gensym(text ? text : "");
    string_rdunlock(str);
    return s;
}

// Collecting into a dictionary: object values are cloned so that the
// dictionary never takes over (and later frees) objects it was only shown.
long append_flags(long ac, const t_atom *av)
{
    // One object among the values is enough: the flag is given once for the whole append, so it
    // covers the full run of atoms.
    for (long i = 0; i < ac; ++i)
        if (av[i].a_type == ATOM_OBJECT)
            return DICTIONARY_FLAG_CLONE;
    return 0;
}

// One value is stored as a plain atom and several as an array. With no values nothing is stored,
// so from "@a @b 1" the dictionary gets "b" and no entry for "a".
void append_value(dictionary *d, t_symbol *key, long ac, t_atom *av)
{
    if (ac == 1)
        dictionary_appendatom_flags(d, key, av, append_flags(1, av));
    else if (ac > 1)
        dictionary_appendatoms_flags(d, key, ac, av, append_flags(ac, av));
}

// The same lookup as object_attr_get, typed so that the flags can be read. A null result passes
// through, and callers must allow for it.
t_attr *attribute_of(void *x, t_symbol *name)
{
    return reinterpret_cast<t_attr *>(object_attr_get(x, name));
}

// The first value of an attribute of the object's attribute, in the
// caller's atom; false when there is none.
bool attr_attr_first(void *x, t_symbol *name, t_symbol *key, t_atom *out)
{
    t_object *attr = object_attr_get(x, name);
    if (!attr || !object_attr_get(attr, key))
        return false;
    // The getter is offered the caller's atom as a buffer for one value. It may instead point ap
    // at a block of its own, which is why ap is compared with out afterwards.
    long n = 1;
    t_atom *ap = out;
    if (object_attr_getvalueof(attr, key, &n, &ap) != ERR_NONE || n < 1 || !ap)
        return false;
    // The getter made its own block: the first value is copied out and the block is freed here, so
    // the caller has nothing to release.
    if (ap != out) {
        *out = *ap;
        sysmem_freeptr(ap);
    }
    return true;
}

// A missing attribute or a missing key reads as 0, so callers can treat "not declared" and "off"
// alike.
t_atom_long attr_attr_long(void *x, t_symbol *name, t_symbol *key)
{
    t_object *attr = object_attr_get(x, name);
    return attr && object_attr_get(attr, key) ? object_attr_getlong(attr, key) : 0;
}

// True when the first value is a non-null symbol. The object listing uses it to tell an alias,
// whose "alias" entry names another attribute.
bool attr_attr_is_symbol(void *x, t_symbol *name, t_symbol *key)
{
    t_atom a{};
    return attr_attr_first(x, name, key, &a) && a.a_type == ATOM_SYMBOL && a.a_w.w_sym;
}

// One test for two reasons to pass over a key: the object has no such attribute, or the attribute
// is flagged as not coming from dictionaries.
bool from_dictionary(const t_attr *attr)
{
    return attr && !(attr->flags & ATTR_FLAG_NOT_FROM_DICTIONARY);
}

// The attribute argument: through a method of that name when the class has
// one, else the attribute's setter, as a direct call.
void apply_argument(void *x, t_symbol *name, long ac, t_atom *av)
{
    // The attribute must exist and be settable by the user; anything else is reported on the
    // object. "@size 10 20" is then sent as the message "size" with count 2 and a pointer to the
    // 10. With no values the pointer is null.
    if (object_attr_get(x, name) && object_attr_usercanset(x, name))
        call(x, name, as_arg(ac), ac > 0 ? av : nullptr);
    else
        object_error(x, "\"%s\" is not a valid attribute argument", name->s_name);
}

// The atoms of an atom array with string objects turned into symbols in the
// array itself; a string the array does not own is left to its owner.
std::vector<t_atom> array_values(t_atomarray *aa)
{
    std::vector<t_atom> out;
    // A write lock, since string atoms are replaced inside the array and not just read.
    atomarray_wrlock(aa);
    // Ownership decides how a string atom is converted: string_toatom is used where the array owns
    // its objects, otherwise the atom is merely pointed at a symbol and the string object is not
    // touched.
    bool owned = atomarray_getflags(aa) & ATOMARRAY_FLAG_OWNED;
    for (t_atom_long i = 0; i < aa->ac; ++i) {
        t_atom *a = aa->av + i;
        if (atomisstring(a)) {
            if (owned)
                string_toatom(a);
            else
                atom_setsym(a, string_symbol(static_cast<t_string *>(a->a_w.w_obj)));
        }
        // The atom is copied by value. Callers get a separate list, so the array is already
        // unlocked when the attribute's setter runs on it.
        out.push_back(*a);
    }
    atomarray_wrunlock(aa);
    return out;
}

// One walk of a dictionary applying its entries; it notes whether it met
// "parameter_enable", which is applied after the others.
struct apply_walk {
    void *x;
    const args_symbols &s;  // read once for the walk, not once a key
    bool parameter_enable;
};

// Called once for each dictionary entry. It turns the stored value into the atoms a setter
// expects: an object array is unpacked, a string becomes a symbol, a null object becomes an empty
// value, and the rest passes as one atom.
void apply_entry(t_dictionary_entry *e, apply_walk *w)
{
    const args_symbols &s = w->s;
    void *x = w->x;
    t_symbol *key = e->de_key;
    // Noted before the skip below, so that attr_dictionary_process learns of the key even though
    // it is not applied here.
    if (key == s.parameter_enable)
        w->parameter_enable = true;
    // "style" and "parameter_enable" are not applied by this walk. Unknown keys are dropped
    // without a message; check_entry is the one that reports them.
    if (!key || key == s.style || key == s.parameter_enable || !from_dictionary(attribute_of(x, key)))
        return;
    // A local copy, so replacing a symbol or string below changes what the setter sees and not the
    // entry in the dictionary. An atom array is still shared through its pointer.
    t_atom value = e->de_value;
    // A null object stands for "no value", and the setter is called with a count of 0.
    if (value.a_type == ATOM_OBJECT && !value.a_w.w_obj) {
        object_attr_setvalueof(x, key, 0, nullptr);
    } else if (atomisatomarray(&value)) {
        // An attribute marked "atomarray" wants the array object itself, as one atom. For others
        // the members are spread out: an array holding 1, 2 and 3 arrives as a count of 3.
        if (attr_attr_long(x, key, s.atomarray)) {
            object_attr_setvalueof(x, key, 1, &value);
        } else {
            std::vector<t_atom> atoms = array_values(static_cast<t_atomarray *>(value.a_w.w_obj));
            object_attr_setvalueof(x, key, static_cast<long>(atoms.size()), atoms.empty() ? nullptr : atoms.data());
        }
    } else if (value.a_type == ATOM_SYMBOL) {
        // A null symbol pointer is replaced, so setters can read the symbol without testing it.
        if (!value.a_w.w_sym)
            value.a_w.w_sym = s.empty;
        object_attr_setvalueof(x, key, 1, &value);
    } else if (atomisstring(&value)) {
        atom_setsym(&value, string_symbol(static_cast<t_string *>(value.a_w.w_obj)));
        object_attr_setvalueof(x, key, 1, &value);
    } else {
        object_attr_setvalueof(x, key, 1, &value);
    }
}

// Reports keys that apply_entry would pass over because the attribute is unknown or not taken from
// dictionaries. "#P" and "##parameter_prototype##" are accepted without an attribute of that name.
void check_entry(t_dictionary_entry *e, void *x)
{
    const args_symbols &s = syms();
    t_symbol *key = e->de_key;
    if (!key || key == s.pound_p || key == s.parameter_prototype)
        return;
    if (!from_dictionary(attribute_of(x, key)))
        object_error(x, "invalid attribute %s", key->s_name);
}

// A state table in the extension: made (with the given slots, plain
// values) only when asked to, and only when the object can keep it.
hashtab *object_state_table(void *x, t_symbol *key, bool make)
{
    t_object *found = nullptr;
    // An existing table is returned whether or not making one was asked for, so repeated calls
    // share the same marks.
    if (object_obex_lookup(x, key, &found) == ERR_NONE && found)
        return reinterpret_cast<hashtab *>(found);
    // Queries stop here, so reading a state does not add a table to an object that has none.
    if (!make)
        return nullptr;
    hashtab *t = hashtab_new(k_object_state_slots);
    if (!t)
        return nullptr;
    // The values are plain integers held in pointer slots; the flag keeps the table from treating
    // them as objects to free.
    hashtab_flags(t, CONTAINER_FLAG_DATA);
    found = nullptr;
    object_obex_storeflags(x, key, &t->h_ob, CONTAINER_FLAG_OBJ);
    // Looking the table up again is how a failed store is noticed. A table the object did not keep
    // has no owner, so it is freed here, and the caller gets null rather than a table whose marks
    // would be lost.
    if (object_obex_lookup(x, key, &found) != ERR_NONE || found != &t->h_ob) {
        object_free(t);
        return nullptr;
    }
    return t;
}

// The object's mark for the name: 1 or 0, or -1 when it has none.
long object_state_mark(void *x, t_symbol *key, t_symbol *name)
{
    hashtab *t = object_state_table(x, key, false);
    // A user interface object without a table of its own is asked for its inner object, and the
    // marks are read there. This happens when the table is missing altogether; a table that merely
    // lacks the name gives -1 without looking further.
    if (!t && class_is_ui(object_class_of(x))) {
        t_object *inner = zovcore_jbox_get_object(static_cast<t_object *>(x));
        if (inner && inner != x && object_is_valid(inner))
            t = object_state_table(inner, key, false);
    }
    t_atom_long v = 0;
    // -1 is distinct from 0: it tells object_state_get to fall back to the attribute's own
    // default.
    if (!t || hashtab_lookuplong(t, name, &v) != ERR_NONE)
        return -1;
    return v ? 1 : 0;
}

// Shared by the disabled and invisible setters, which differ in the table key and the notification
// sent.
t_zov_err object_state_set(void *x, t_symbol *key, t_symbol *name, long flag, t_symbol *notification)
{
    if (!object_is_valid(x) || !name)
        return ERR_FAILED;
    // Checked before the table is made, so a wrong name leaves no empty table behind.
    t_object *attr = object_attr_get(x, name);
    if (!attr)
        return ERR_FAILED;
    hashtab *t = object_state_table(x, key, true);
    if (!t)
        return ERR_FAILED;
    // A 0 is stored as well, not removed. It overrides a default of 1 on the attribute, which a
    // missing entry could not do.
    hashtab_storelong(t, name, flag ? 1 : 0);
    // Sent after the mark is stored, so a listener that reads the state back sees the new value.
    // The attribute object goes along to say which one changed.
    object_notify(x, notification, attr);
    return ERR_NONE;
}

// The object's own mark comes first, then the attribute's default under default_key. With a
// default of 1, a mark of 0 gives 0 and no mark gives 1.
long object_state_get(void *x, t_symbol *key, t_symbol *name, t_symbol *default_key)
{
    if (!object_is_valid(x) || !name)
        return 0;
    long mark = object_state_mark(x, key, name);
    if (mark >= 0)
        return mark;
    return attr_attr_long(x, name, default_key) ? 1 : 0;
}

// Null when the object is not valid or keeps no such dictionary. object_attr_setenumenabled also
// calls it a second time to check that its store took effect.
dictionary *enum_dictionary(void *x)
{
    t_object *found = nullptr;
    if (!object_is_valid(x) || object_obex_lookup(x, syms().enumenabled, &found) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<dictionary *>(found);
}

// The first object stands for the whole list. Null for a null list or when that item is not a
// valid object.
t_object *first_of_list(void *list)
{
    if (!list)
        return nullptr;
    auto *first = static_cast<t_object *>(linklist_getindex(static_cast<linklist *>(list), 0));
    return object_is_valid(first) ? first : nullptr;
}

} // namespace

extern "C" {

// ---- Box text and dictionaries ----

long attr_args_offset(long ac, t_atom *av)
{
    // With no usable arguments the count is returned unchanged, the same answer as for a list
    // without a name.
    if (ac <= 0 || !av)
        return ac;
    // The index of the first attribute name is also the number of plain arguments before it: for
    // 1, 2, "@size", 5 the result is 2.
    for (long i = 0; i < ac; ++i)
        if (start_name(av[i]))
            return i;
    return ac;
}

void attr_args_process(void *x, long ac, t_atom *av)
{
    // Without flags, a name at the very end that has no value is ignored.
    attr_args_process_flags(x, ac, av, 0);
}

// Splits the list at each name and applies the pieces from left to right, so a repeated name is
// applied again and the later value comes last. From "@a @b 5", "a" is applied with no values and
// "b" with one. From "@a 1 2 @b", "b" is applied only if bit 1 of flags is set.
void attr_args_process_flags(void *x, long ac, t_atom *av, long flags)
{
    if (!x || !av || ac <= 0)
        return;
    long i = 0;
    t_symbol *name = nullptr;
    // Plain arguments ahead of the first name are stepped over. If there is no name at all, i
    // reaches ac and nothing is applied.
    while (i < ac && !(name = start_name(av[i])))
        ++i;
    while (i < ac) {
        long first = i + 1;
        long end = first;
        t_symbol *next = nullptr;
        // The scan that ends one value run also finds the next name. It is kept in next, so a
        // string object is not locked and read a second time.
        while (end < ac && !(next = start_name(av[end])))
            ++end;
        long n = end - first;
        // An attribute without a value counts only when another follows it,
        // or, last of all, when the caller asks for it.
        if (n > 0 || end < ac || (flags & 1))
            apply_argument(x, name, n, av + first);
        // At the end of the list next is null, but i then equals ac and the loop stops before the
        // name is used.
        name = next;
        i = end;
    }
}

// Collects "@name values" runs into d without applying them to an object. Leading plain arguments
// are skipped, and names must be symbol atoms.
void attr_args_dictionary(dictionary *d, long ac, t_atom *av)
{
    if (!d || !av || ac <= 0)
        return;
    long i = 0;
    while (i < ac && !is_symbol_start(av[i]))
        ++i;
    while (i < ac) {
        // Reading w_sym directly is allowed because both scans stop only at an atom that passed
        // is_symbol_start, or at the end of the list.
        t_symbol *key = gensym(av[i].a_w.w_sym->s_name + 1);
        long first = ++i;
        while (i < ac && !is_symbol_start(av[i]))
            ++i;
        append_value(d, key, i - first, av + first);
    }
}

namespace {

// Written only when set: a class's attributes are shared by every instance,
// and most of them are untouched each time one is cleaned.
void clear_touched_flag(t_attr &attr)
{
    if (attr.flags & ATTR_FLAG_TOUCHED)
        attr.flags &= ~static_cast<t_atom_long>(ATTR_FLAG_TOUCHED);
}

// Accepts null, since a table entry or an attribute lookup may give no attribute.
void clear_touched(t_attr *attr)
{
    if (attr)
        clear_touched_flag(*attr);
}

// The name is kept beside the attribute because an object's own table must be searched by name to
// see whether it shadows this one. attr may be null.
struct class_attr_slot {
    t_symbol *name;
    t_attr *attr;
};

// What clearing the touched flags asks of a class, read once per class:
// every box a load makes is cleaned, and walking the class's table by
// callback cost more than the flags themselves. Read again when a class
// attribute or a method changes, or a class is freed (the generation
// counts).
struct class_clean_record {
    hashtab *table = nullptr;
    // -1 marks a record that has not been filled yet.
    t_atom_long attrs_generation = -1;
    t_atom_long methods_generation = -1;
    bool names_method = false; // the class answers "attr_getnames"
    std::vector<class_attr_slot> slots;
    std::vector<t_attr *> attrs; // the slots' attributes that exist, for the object without its own table
};

// Returns the calling thread's record for class c, refilled when the table pointer or either
// generation differs. x serves to ask for the method. The reference stays good while other classes
// are added to the map, but a later call for the same class may rewrite the contents.
const class_clean_record &clean_record(void *x, t_class *c)
{
    static t_symbol *const getnames = gensym("attr_getnames");
    // Per thread, so reading needs no lock.
    thread_local std::unordered_map<t_class *, class_clean_record> records;
    class_clean_record &r = records[c];
    // The generations are read before the table is walked. If a change is counted during the walk,
    // the stored numbers are already old and the next call fills the record again.
    t_atom_long attrs = class_attr_generation(), methods = class_methods_generation();
    if (r.table == c->c_attributes && r.attrs_generation == attrs && r.methods_generation == methods)
        return r;
    r.slots.clear();
    // The captureless lambda is turned into a plain function pointer by the leading +, which the
    // cast to method needs. Its null return value is not used here.
    if (c->c_attributes)
        hashtab_funall(c->c_attributes, reinterpret_cast<method>(+[](hashtab_entry *e, void *to) -> void * {
                           static_cast<std::vector<class_attr_slot> *>(to)->push_back(
                               {e->he_key, static_cast<t_attr *>(e->he_value)});
                           return nullptr;
                       }),
                       &r.slots);
    r.attrs.clear();
    for (const class_attr_slot &slot : r.slots)
        if (slot.attr)
            r.attrs.push_back(slot.attr);
    // Asked of x on behalf of its class. For a class whose instances can have methods of their own
    // this answer may not hold for another object, so object_attr_cleanall asks each such object
    // directly.
    r.names_method = zgetfn(static_cast<t_object *>(x), getnames) != nullptr;
    r.table = c->c_attributes;
    r.attrs_generation = attrs;
    r.methods_generation = methods;
    return r;
}

}

// Applies a dictionary in a fixed order: the ordinary entries, the dynamic colour step,
// "parameter_enable" if it may be present, then the clearing of the touched flags.
void attr_dictionary_process(void *x, dictionary *d)
{
    if (!object_is_valid(x) || !d)
        return;
    // The count tells whether what the walk met still stands for the
    // dictionary: without the key nothing is applied, and the attribute
    // need not be looked up (every box a load makes comes here).
    t_atom_long walked = linklist_getsize(d->d_linklist);
    apply_walk walk{x, syms(), false};
    dictionary_funall(d, reinterpret_cast<method>(reinterpret_cast<void (*)()>(apply_entry)), &walk);
    zovcore_object_dynamiccolor_postprocess(static_cast<t_object *>(x), d);
    // A changed entry count means the dictionary was altered after the walk began, so
    // "parameter_enable" may have been added unseen and is looked for again.
    if (walk.parameter_enable || linklist_getsize(d->d_linklist) != walked)
        object_attr_parameter_process(x, d);
    // Last, so that touched flags set by any of the steps above are cleared too and loading does
    // not count as a change.
    object_attr_cleanall(x);
}

// Reports unsuitable keys on the object and applies nothing.
void attr_dictionary_check(void *x, dictionary *d)
{
    if (!object_is_valid(x) || !d)
        return;
    dictionary_funall(d, reinterpret_cast<method>(reinterpret_cast<void (*)()>(check_entry)), x);
}

// "parameter_enable" decides which parameter attributes exist, so it comes
// after every other attribute.
void object_attr_parameter_process(void *x, dictionary *d)
{
    const args_symbols &s = syms();
    if (!object_is_valid(x) || !d || !object_attr_get(x, s.parameter_enable))
        return;
    // An entry without a value (none, or a null object) is not applied.
    t_atom value;
    // The lock covers both fetching the value and looking at its type. It is released before the
    // attribute is set, so the setter does not run inside the transaction.
    dictionary_transaction_lock(d);
    bool present = dictionary_getatom_unchanged(d, s.parameter_enable, &value) == ERR_NONE &&
                   value.a_type != ATOM_NONE && !(value.a_type == ATOM_OBJECT && !value.a_w.w_obj);
    dictionary_transaction_unlock(d);
    if (present)
        dictionary_getattribute(d, s.parameter_enable, s.parameter_enable, static_cast<t_object *>(x));
}

void object_attr_cleanall(void *x)
{
    if (!object_is_valid(x))
        return;
    static t_symbol *const getnames = gensym("attr_getnames");
    t_class *c = object_class_of(x);
    // The record is used for a class that has attributes. Without one, r stays null and the
    // general path at the end asks the object for its names.
    const class_clean_record *r =
        c && !(c->c_flags & CLASS_FLAG_NOATTRIBUTES) ? &clean_record(x, c) : nullptr;
    // An object with methods of its own may name its attributes itself.
    bool names_method = r && ((c->c_flags & CLASS_FLAG_INSTANCE_METHODS) ? zgetfn(x, getnames) != nullptr
                                                                         : r->names_method);
    if (r && !names_method) {
        // Without a method naming them, the object's attributes are those
        // of its own table and those of its class's it does not shadow.
        hashtab *own = attr_instance_table(x);
        if (own)
            hashtab_funall(own, reinterpret_cast<method>(+[](hashtab_entry *e, void *) -> void * {
                               clear_touched(static_cast<t_attr *>(e->he_value));
                               return nullptr;
                           }),
                           nullptr);
        // Without a table of its own the object shadows nothing, so the prepared list of the
        // class's attributes is cleared without any lookup by name.
        if (!own) {
            for (t_attr *attr : r->attrs)
                clear_touched_flag(*attr);
            return;
        }
        for (const class_attr_slot &slot : r->slots) {
            void *found = nullptr;
            // A class attribute is cleared when the object has no attribute of that name. Where it
            // has one, the object's was cleared above and the class's, shared with other
            // instances, is left alone.
            if (hashtab_lookup(own, slot.name, &found) != ERR_NONE || !found)
                clear_touched(slot.attr);
        }
        return;
    }
    // The general path, for an object that names its attributes by a method or a class without a
    // record. Each name is looked up again, and the block of names is freed here; the names are
    // symbols and are not.
    long n = 0;
    t_symbol **names = nullptr;
    if (object_attr_getnames(x, &n, &names) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i)
        clear_touched(attribute_of(x, names[i]));
    if (names)
        sysmem_freeptr(names);
}

// Gives the first argument back as a dictionary, or null if it is not one. It is the same object
// the atom holds, not a copy, so the caller gains no ownership.
dictionary *object_dictionaryarg(long ac, t_atom *av)
{
    if (ac <= 0 || !av || av[0].a_type != ATOM_OBJECT || !object_is_valid(av[0].a_w.w_obj))
        return nullptr;
    // Class names are symbols: the name is the dictionary's exactly when the
    // symbol is.
    static t_symbol *const dictionary_name = gensym("dictionary");
    t_class *c = object_class_of(av[0].a_w.w_obj);
    if (!c || c->c_sym != dictionary_name)
        return nullptr;
    return static_cast<dictionary *>(av[0].a_w.w_obj);
}

// ---- Freezing ----

t_zov_err object_attr_freeze(void *x, t_symbol *name, long freeze)
{
    const args_symbols &s = syms();
    if (!object_is_valid(x) || !name || !object_attr_get(x, name))
        return ERR_FAILED;
    t_atom flag;
    atom_setlong(&flag, freeze);
    // The attribute has been frozen before, so its two extra entries exist and are updated instead
    // of added.
    if (object_attr_attr_get(x, name, s.frozen)) {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(x, name, &ac, &av);
        object_attr_attr_setvalueof(x, name, s.frozen, 1, &flag);
        // Thawing changes the flag but leaves the old "freezevalue" in place;
        // object_attr_getvalueof_frozen does not read it while "frozen" is 0.
        if (freeze)
            object_attr_attr_setvalueof(x, name, s.freezevalue, ac, av);
        if (av)
            sysmem_freeptr(av);
        object_notify(x, s.attr_freeze, object_attr_get(x, name));
        return ERR_NONE;
    }
    // Thawing an attribute that was never frozen fails, and does so before a local copy is made.
    if (!freeze)
        return ERR_FAILED;
    // The frozen value belongs to this object alone.
    if (object_attr_enforcelocal(x, name) != ERR_NONE)
        return ERR_FAILED;
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(x, name, &ac, &av);
    // The value is added before the "frozen" flag, so a reader that finds the flag set also finds
    // a value.
    object_attr_addattr_atoms(x, name, s.freezevalue->s_name, s.type_atom, 0, ac, av);
    if (av)
        sysmem_freeptr(av);
    object_attr_addattr_atoms(x, name, s.frozen->s_name, s.type_char, 0, 1, &flag);
    object_notify(x, s.attr_freeze, object_attr_get(x, name));
    return ERR_NONE;
}

t_zov_err object_attr_getvalueof_frozen(void *x, t_symbol *name, long frozen, long *ac, t_atom **av)
{
    const args_symbols &s = syms();
    if (!object_is_valid(x) || !name || !ac || !av)
        return ERR_FAILED;
    t_object *attr = object_attr_get(x, name);
    if (!attr)
        return ERR_FAILED;
    // While the attribute is frozen the stored value is returned, whatever the frozen argument
    // says.
    if (object_attr_get(attr, s.frozen) && object_attr_getlong(attr, s.frozen))
        return object_attr_getvalueof(attr, s.freezevalue, ac, av);
    // A nonzero argument asks strictly for a frozen value, so an attribute that is not frozen is
    // an error. With 0 the current value is given instead.
    if (frozen)
        return ERR_FAILED;
    return object_attr_getvalueof(x, name, ac, av);
}

// ---- Disabled and invisible ----

long object_attr_getdisabled(void *x, t_symbol *name)
{
    if (!object_is_valid(x) || !name)
        return 0;
    // A class mark wins over the object: if the class disables the name, the answer is 1 even when
    // the object's own mark is 0.
    if (class_attr_getdisabled(object_class_of(x), name))
        return 1;
    return object_state_get(x, syms().disabledattrs, name, syms().disabled);
}

// Writes the object's mark and leaves the class's alone, so passing 0 does not enable a name its
// class has disabled.
t_zov_err object_attr_setdisabled(void *x, t_symbol *name, long flag)
{
    return object_state_set(x, syms().disabledattrs, name, flag, syms().attr_setdisabled);
}

// 0 for a class without a table, a name without a mark, or a mark of 0.
long class_attr_getdisabled(t_class *c, t_symbol *name)
{
    if (!c || !name)
        return 0;
    auto *t = static_cast<hashtab *>(class_extra_lookup(c, syms().disabledattrs));
    t_atom_long v = 0;
    return t && hashtab_lookuplong(t, name, &v) == ERR_NONE && v ? 1 : 0;
}

// The name is not checked against the class's attributes and no notification is sent, unlike the
// setter for one object.
t_zov_err class_attr_setdisabled(t_class *c, t_symbol *name, long flag)
{
    if (!c || !name)
        return ERR_FAILED;
    t_symbol *key = syms().disabledattrs;
    auto *t = static_cast<hashtab *>(class_extra_lookup(c, key));
    if (!t) {
        t = hashtab_new(k_class_state_slots);
        if (!t)
            return ERR_FAILED;
        // If the class does not take the table, it has no owner and is freed here.
        if (class_extra_storeflags(c, key, &t->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE) {
            object_free(t);
            return ERR_FAILED;
        }
    }
    hashtab_storeflags(t, name, reinterpret_cast<void *>(static_cast<intptr_t>(flag ? 1 : 0)), CONTAINER_FLAG_DATA);
    return ERR_NONE;
}

// The object's mark, then the attribute's "invisible" default. There is no class-wide mark as
// there is for disabled.
long object_attr_getinvisible(void *x, t_symbol *name)
{
    return object_state_get(x, syms().invisibleattrs, name, syms().invisible);
}

t_zov_err object_attr_setinvisible(void *x, t_symbol *name, long flag)
{
    return object_state_set(x, syms().invisibleattrs, name, flag, syms().attr_setinvisible);
}

// ---- Enumeration items ----

t_zov_err object_attr_setenumenabled(void *x, t_symbol *name, long ac, t_atom *av)
{
    if (!object_is_valid(x) || !name)
        return ERR_FAILED;
    // One dictionary per object holds the lists for all its attributes, keyed by attribute name,
    // and is made on first use.
    dictionary *d = enum_dictionary(x);
    if (!d) {
        d = dictionary_new();
        if (!d)
            return ERR_FAILED;
        object_obex_storeflags(x, syms().enumenabled, &d->d_obj, CONTAINER_FLAG_OBJ);
        // A second lookup confirms that the object kept the new dictionary; otherwise it is freed
        // and the call fails.
        if (enum_dictionary(x) != d) {
            object_free(d);
            return ERR_FAILED;
        }
    }
    return dictionary_appendatoms(d, name, ac, av);
}

t_zov_err object_attr_getenumenabled(void *x, t_symbol *name, long *ac, t_atom **av)
{
    // Fails when nothing has been set on the object; reading does not create the dictionary.
    dictionary *d = enum_dictionary(x);
    if (!d || !name || !ac || !av)
        return ERR_FAILED;
    return dictionary_copyatoms_ext(d, name, 0, ac, av);
}

// ---- Attribute list ----

void object_getattrlist(void *x, long flags, linklist **list)
{
    // Names are added to *list, so the caller sets it to null or to an existing list beforehand.
    // If no attribute qualifies, *list is left as it was, and a caller that passed null must
    // expect null back.
    const args_symbols &s = syms();
    long n = 0;
    t_symbol **names = nullptr;
    if (!list || !object_is_valid(x) || object_attr_getnames(x, &n, &names) != ERR_NONE)
        return;
    t_class *c = object_class_of(x);
    for (long i = 0; i < n; ++i) {
        t_symbol *name = names[i];
        t_object *attr = object_attr_get(x, name);
        if (!attr || attr_attr_is_symbol(x, name, s.alias))
            continue;
        // Both reading and writing must be open to the user, which is stricter than
        // object_attr_inspectable, where reading is enough.
        if (!object_attr_usercanget(x, name) || !object_attr_usercanset(x, name))
            continue;
        if (object_attr_getinvisible(x, name) || attr_attr_long(x, name, s.hidefromquickref))
            continue;
        if (static_cast<char>(attr_attr_long(x, name, s.obsolete)))
            continue;
        // Bit 1 of flags leaves out the attributes marked "jboxattr".
        if ((flags & 1) && attr_attr_long(x, name, s.jboxattr))
            continue;
        // Bit 2 keeps what belongs to the object itself. Pointers are compared, not names, so a
        // local attribute that replaces the class's one of the same name still counts. "autosave"
        // is left out in either case.
        if ((flags & 2) && (class_attr_get(c, name) == attr || name == s.autosave))
            continue;
        if (!*list) {
            *list = linklist_new();
            if (!*list)
                break;
            // Names are symbols: the list must never free them.
            linklist_flags(*list, CONTAINER_FLAG_DATA);
        }
        linklist_append(*list, name);
    }
    if (names)
        sysmem_freeptr(names);
}

// ---- Dollar arguments ----

t_zov_err object_replaceargs(void *x, long ac, t_atom *av, char flag_a, char flag_b)
{
    // The object stored under "#P" supplies the arguments; without it the atoms are left unchanged
    // and the call fails.
    t_object *patcher = nullptr;
    if (!object_is_valid(x) || object_obex_lookup(x, syms().pound_p, &patcher) != ERR_NONE || !patcher)
        return ERR_FAILED;
    long argc = 0;
    t_atom *argv = nullptr;
    object_attr_getvalueof(patcher, syms().arguments, &argc, &argv);
    // The atoms are rewritten in place. A null av skips the loop, and the call still succeeds.
    for (long i = 0; av && i < ac; ++i)
        atom_replacearg(av + i, argc, argv, '$', flag_a, flag_b);
    if (argv)
        sysmem_freeptr(argv);
    return ERR_NONE;
}

// ---- Obsolete attributes ----

t_zov_err object_attr_obsolete_getter(void *, void *, long *ac, t_atom **av)
{
    // A buffer the caller supplied stays the caller's; only the count says
    // that nothing was read.
    if (ac && av && (*ac == 0 || !*av))
        *av = nullptr;
    // The count is cleared after the test above, which needs the value the caller passed in.
    if (ac)
        *ac = 0;
    return ERR_NONE;
}

// Reports success and drops the values, so setting an obsolete attribute is not an error.
t_zov_err object_attr_obsolete_setter(void *, void *, long, t_atom *)
{
    return ERR_NONE;
}

// ---- Predicates ----

long object_attr_inspectable(void *x, t_symbol *name)
{
    const args_symbols &s = syms();
    if (!object_attr_get(x, name) || !object_attr_usercanget(x, name))
        return 0;
    if (attr_attr_is_symbol(x, name, s.alias) || object_attr_getinvisible(x, name))
        return 0;
    return attr_attr_long(x, name, s.dynamicattr) ? 0 : 1;
}

long object_attr_unique(void *x, t_symbol *name)
{
    return attr_attr_long(x, name, syms().unique) ? 1 : 0;
}

long object_attr_instanceattr(void *x, t_symbol *name)
{
    return attr_attr_long(x, name, syms().instanceattr) ? 1 : 0;
}

long object_attr_jboxattr(void *x, t_symbol *name)
{
    return attr_attr_long(x, name, syms().jboxattr) ? 1 : 0;
}

// Reads the flag that object_attr_freeze keeps on the attribute: 0 when it was never frozen or has
// been thawed.
long object_attr_frozen(void *x, t_symbol *name)
{
    return attr_attr_long(x, name, syms().frozen) ? 1 : 0;
}

// Takes in the class's mark, the object's mark and the attribute's default, not just the
// "disabled" entry.
long object_attr_disabled(void *x, t_symbol *name)
{
    return object_attr_getdisabled(x, name);
}

// Judged by the first object of the list: it must have the attribute and a "parameter_enable"
// attribute, and the attribute's category must be "Parameter". Whether parameters are switched on
// does not matter here.
long objectlist_attr_isparam(void *list, t_symbol *name)
{
    const args_symbols &s = syms();
    t_object *x = first_of_list(list);
    if (!x || !name || !object_attr_get(x, name) || !object_attr_get(x, s.parameter_enable))
        return 0;
    t_atom a{};
    return attr_attr_first(x, name, s.category, &a) && a.a_type == ATOM_SYMBOL && a.a_w.w_sym == s.Parameter;
}

long objectlist_params_purgeable(void *list, t_symbol *name)
{
    const args_symbols &s = syms();
    // The two attributes that control parameters are excluded, so they remain while the others can
    // be purged.
    if (!objectlist_attr_isparam(list, name) || name == s.parameter_enable || name == s.parameter_mappable)
        return 0;
    // The first object is not null here, because objectlist_attr_isparam has already required it.
    return object_attr_getlong(first_of_list(list), s.parameter_enable) == 0;
}

// 1 for a whole number type, 2 for a floating point type, 0 for anything else or a missing
// attribute.
long object_attr_numeric(void *x, t_symbol *name)
{
    const args_symbols &s = syms();
    t_object *attr = object_attr_get(x, name);
    if (!attr)
        return 0;
    auto size = reinterpret_cast<intptr_t>(call(attr, s.getsize));
    // An attribute holding several values is not a single number: a "long" attribute of size 4
    // gives 0, one of size 1 gives 1.
    if (size > 1)
        return 0;
    auto *type = static_cast<t_symbol *>(call(attr, s.gettype));
    if (type == s.type_char || type == s.type_long || type == s.type_atom_long)
        return 1;
    if (type == s.type_float32 || type == s.type_float64 || type == s.type_atom_float)
        return 2;
    return 0;
}

}
