// Declaring attributes. Class attributes live in the class's table, filled
// while the class is set up and read without locks afterwards; instance
// attributes live in a small locked table in the object's extension.
// Attributes of attributes are the instance attributes of attribute
// objects, so the same functions serve both.
#include "core/object/classes/attr_declare.h"

#include "core/containers/text_memo.h"
#include "core/object/classes/attr.h"
#include "core/object/classes/attr_pending.h"
#include "core/object/classes/class_attrs_waiting.h"
#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "zov/atom.h"
#include "zov/atom_format.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

// Declarations reach one of two kinds of hash table, keyed by the name the attribute object
// answers: the class's own table or a table in one object's extension. The makers build an
// attribute, pass it to class_addattr or object_addattr, and free it when the add fails; the plain
// add functions leave a refused attribute with their caller. An attribute of an attribute is
// handled by finding the target attribute first and then using the object functions on it, or by
// leaving a pending declaration with it. Changes to class attributes raise a shared counter, by
// which readers can tell whether an answer they kept still holds.
std::atomic<t_atom_long> g_class_attr_generation{0};

namespace {

// Slot counts given to hashtab_new: a class needs one table for all its objects, while an instance
// table can exist for each object and so starts small.
constexpr long k_class_attr_slots = 101;
constexpr long k_instance_attr_slots = 7;

struct declare_symbols {
    t_symbol *attr_added = gensym("attr_added");
    t_symbol *attr_deleted = gensym("attr_deleted");
};

const declare_symbols &syms()
{
    // A local static is built on the first call and only once, even with several threads, so
    // gensym does not run during static initialisation.
    static const declare_symbols s;
    return s;
}

// A class attribute, or an attribute of one, was added or set.
void class_attrs_changed()
{
    // The release order pairs with the acquire load in class_attr_generation: a thread that sees
    // the new count also sees the table writes made before it.
    g_class_attr_generation.fetch_add(1, std::memory_order_release);
}

void *call(void *x, t_symbol *s, void *p1 = nullptr)
{
    return object_method_imp(x, s, p1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The name an attribute answers, or null for something that is none.
t_symbol *name_of(t_object *attr)
{
    if (!object_valid(attr))
        return nullptr;
    if (t_symbol *name = attr_name_of_known(attr))
        return name;
    // A valid object that attr_name_of_known does not recognise is asked by message, and its
    // answer is taken as a symbol pointer.
    return static_cast<t_symbol *>(call(attr, _sym_getname));
}

t_symbol *sym_or_empty(t_symbol *s)
{
    // Error messages read s_name for a %s, so a null symbol, or one with a null s_name, is
    // replaced by ps_.
    return s && s->s_name ? s : ps_;
}

// The attribute of the class table, or null.
t_object *class_attribute(t_class *c, t_symbol *name)
{
    void *a = nullptr;
    // This comes before c_attributes is read, so that the lookup sees whatever it adds. The null
    // test follows it, so class_attrs_ready is handed a null class too.
    class_attrs_ready(c);
    if (!c || !c->c_attributes || !name || hashtab_lookup(c->c_attributes, name, &a) != ERR_NONE)
        return nullptr;
    return static_cast<t_object *>(a);
}

// The instance table, made when missing; null when the object cannot keep
// one (nothing is left behind then).
hashtab *instance_table_enforce(void *x)
{
    if (hashtab *t = attr_instance_table(x))
        return t;
    hashtab *t = hashtab_new(k_instance_attr_slots);
    if (!t)
        return nullptr;
    // A store that reports success is not enough. The table is read back, and unless lookups now
    // find this same t it is given up, since attributes added to it would not be found.
    if (object_obex_storeflags(x, _sym_attributes, &t->h_ob, CONTAINER_FLAG_OBJ) != ERR_NONE ||
        attr_instance_table(x) != t) {
        object_free(t);
        return nullptr;
    }
    return t;
}

// A made attribute joins the table through add; it is freed when that fails.
template <typename Add>
t_zov_err add_made(t_object *attr, Add add)
{
    // A null attribute counts as a failure, so callers can pass a maker's result straight in.
    // After any error the attribute is gone, and add must not have freed it itself.
    if (!attr)
        return ERR_FAILED;
    t_zov_err err = add(attr);
    if (err != ERR_NONE)
        object_free(attr);
    return err;
}

// The first value of an attribute of attributes, in a buffer of one.
bool first_attr_attr_value(void *x, t_symbol *attrname, t_symbol *name, t_atom *out)
{
    // The getter is offered the caller's single atom as its buffer: n says there is room for one,
    // and ap points at it.
    long n = 1;
    t_atom *ap = out;
    if (object_attr_attr_getvalueof(x, attrname, name, &n, &ap) != ERR_NONE || n < 1 || !ap)
        return false;
    // A changed pointer means the getter supplied its own block. The first atom is copied out
    // before the block is freed, so the caller has nothing to release.
    if (ap != out) {
        *out = *ap;
        sysmem_freeptr(ap);
    }
    return true;
}

std::vector<t_atom> *parsed_atoms(const std::string &text)
{
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text.c_str());
    // When the parse leaves ac at 0 and av null, the range is empty and the result is an empty
    // vector, not a null pointer.
    auto *atoms = new std::vector<t_atom>(av, av + ac);
    sysmem_freeptr(av);
    return atoms;
}

} // namespace

// Asked on every attribute lookup: the extension record's word is read in
// place, as object_obex_lookup answers it.
hashtab *attr_instance_table(void *x)
{
    hashtab *table = obex_table_of(x);
    if (!table)
        return nullptr;
    // A table that has a record is answered by the record alone, even when its word is null. Only
    // a table without one goes through the slower object_obex_lookup.
    if (t_obex_record *rec = obex_record_of_table(table))
        return rec->attributes;
    t_object *t = nullptr;
    if (object_obex_lookup(x, _sym_attributes, &t) != ERR_NONE)
        return nullptr;
    // The table was stored as the address of its h_ob, so this cast holds only while h_ob stays
    // the first member of hashtab.
    return reinterpret_cast<hashtab *>(t);
}

void attr_instance_table_readonly(void *x)
{
    // Making the table now means that attributes added later land in this unlocked one, because
    // object_addattr reuses a table it finds. An object that cannot keep a table is left as it
    // was, with no error.
    if (hashtab *t = instance_table_enforce(x))
        hashtab_readonly(t, 1);
}

extern "C" {

// --- class attributes ---

t_zov_err class_addattr(t_class *c, t_object *attr)
{
    if (!c || !attr)
        return ERR_BAD_POINTER;
    t_symbol *name = name_of(attr);
    if (!name)
        return ERR_BAD_POINTER;
    // An attribute added after registration is not in what it froze.
    class_attrs_ready(c);
    attr_default_name_note(name);
    // The table is made with the first attribute, so a class without attributes may have a null
    // c_attributes. It is switched to unlocked use before the class points to it, so no reader
    // meets it in its locked state.
    if (!c->c_attributes) {
        hashtab *t = hashtab_new(k_class_attr_slots);
        if (!t)
            return ERR_FAILED;
        hashtab_readonly(t, 1);
        c->c_attributes = t;
    }
    // Each valid sticky entry is cloned onto the new attribute before the store, so a lookup that
    // finds the attribute finds its sticky attributes too. With two entries, attr gets two clones
    // of its own.
    auto *sticky = static_cast<hashtab *>(class_extra_lookup(c, _sym_sticky_attr));
    if (sticky && hashtab_getsize(sticky) > 0)
        object_attrhash_apply(attr, sticky);
    t_zov_err err = hashtab_storeflags(c->c_attributes, name, attr, CONTAINER_FLAG_OBJ);
    // After the store: an answer remembered in between would be the old one.
    class_attrs_changed();
    return err;
}

t_zov_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long ac, t_atom *av)
{
    // A maker that returns null and a class that refuses the attribute both end in add_made, so
    // the caller gets only an error code and has nothing to free.
    return add_made(attribute_new_atoms(name, type, flags, ac, av),
                    [c](t_object *a) { return class_addattr(c, a); });
}

t_zov_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags, const char *text)
{
    return add_made(attribute_new_parse(name, type, flags, text), [c](t_object *a) { return class_addattr(c, a); });
}

t_zov_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_object *a = attribute_new_format_valist(name, type, flags, fmt, args);
    va_end(args);
    return add_made(a, [c](t_object *made) { return class_addattr(c, made); });
}

// --- instance attributes ---

t_zov_err object_addattr(void *x, t_object *attr)
{
    // x may itself be an attribute, which is how attributes of attributes are stored. On every
    // error return attr still belongs to the caller.
    if (!x || !attr)
        return ERR_BAD_POINTER;
    t_symbol *name = name_of(attr);
    if (!name || !object_valid(x))
        return ERR_BAD_POINTER;
    attr_default_name_note(name);
    hashtab *t = instance_table_enforce(x);
    if (!t)
        return ERR_FAILED;
    t_zov_err err = hashtab_storeflags(t, name, attr, CONTAINER_FLAG_OBJ);
    if (err != ERR_NONE)
        return err;
    // Sent only after the store has succeeded, so a listener that looks the attribute up on
    // attr_added finds it.
    object_notify(x, syms().attr_added, attr);
    return ERR_NONE;
}

t_zov_err object_addattr_atoms(void *x, const char *name, t_symbol *type, long flags, long ac, t_atom *av)
{
    return add_made(attribute_new_atoms(name, type, flags, ac, av),
                    [x](t_object *a) { return object_addattr(x, a); });
}

t_zov_err object_addattr_parse(void *x, const char *name, t_symbol *type, long flags, const char *text)
{
    return add_made(attribute_new_parse(name, type, flags, text), [x](t_object *a) { return object_addattr(x, a); });
}

t_zov_err object_addattr_format(void *x, const char *name, t_symbol *type, long flags, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_object *a = attribute_new_format_valist(name, type, flags, fmt, args);
    va_end(args);
    return add_made(a, [x](t_object *made) { return object_addattr(x, made); });
}

t_zov_err object_deleteattr(void *x, t_symbol *name)
{
    // Only the object's own table is searched. A class attribute of the same name is not touched.
    if (!x || !name)
        return ERR_BAD_POINTER;
    if (!object_valid(x) || !object_obex_get(x))
        return ERR_FAILED;
    hashtab *t = attr_instance_table(x);
    if (!t)
        return ERR_FAILED;
    void *attr = nullptr;
    // Listeners see the attribute while it still exists.
    if (hashtab_lookup(t, name, &attr) == ERR_NONE && attr)
        object_notify(x, syms().attr_deleted, attr);
    // A name that is not in the table still gives ERR_NONE, without a notification. Errors are
    // kept for bad arguments and for an object without an extension or a table.
    hashtab_delete(t, name);
    return ERR_NONE;
}

t_zov_err object_chuckattr(void *x, t_symbol *name)
{
    if (!x || !name)
        return ERR_BAD_POINTER;
    if (!object_valid(x) || !object_obex_get(x))
        return ERR_FAILED;
    hashtab *t = attr_instance_table(x);
    if (!t)
        return ERR_FAILED;
    // Unlike object_deleteattr this sends no attr_deleted, so listeners do not hear of the
    // removal.
    hashtab_chuckkey(t, name);
    return ERR_NONE;
}

void *object_attrhash_apply_cb(hashtab_entry *e, t_object *x)
{
    auto *attr = e ? static_cast<t_object *>(e->he_value) : nullptr;
    if (!object_valid(attr))
        return nullptr;
    // The table keeps its own attribute and may be applied to many targets, so each target needs a
    // clone. One that x refuses is freed here, because object_addattr leaves it with its caller.
    t_object *clone = object_clone(attr);
    if (clone && object_addattr(x, clone) != ERR_NONE)
        object_free(clone);
    return nullptr;
}

t_zov_err object_attrhash_apply(t_object *attr, hashtab *table)
{
    if (attr && table)
        hashtab_funall(table, fn_cast<method>(object_attrhash_apply_cb), attr);
    // The result is ERR_NONE even for null arguments or a clone that could not be added, so
    // callers learn nothing from it.
    return ERR_NONE;
}

t_zov_err object_attr_enforcelocal(void *x, t_symbol *name)
{
    // Kept because it is needed twice: it guards the lookups, and on failure it decides whether
    // object_error gets x or null.
    bool valid = object_valid(x);
    if (valid && name) {
        void *held = nullptr;
        // Calling this again is harmless: the first call adds the clone, and the second finds it
        // here and returns without making another.
        if (hashtab *t = attr_instance_table(x); t && hashtab_lookup(t, name, &held) == ERR_NONE && held)
            return ERR_NONE;
        // The class's attribute, or one its "attr_get" hook supplies.
        if (t_object *shared = object_attr_get(x, name))
            if (t_object *clone = object_clone(shared))
                return add_made(clone, [x](t_object *a) { return object_addattr(x, a); });
    }
    // object_classname reports a bad object before the error names it.
    t_symbol *classname = sym_or_empty(object_classname(x));
    object_error(valid ? x : nullptr, "object_attr_enforcelocal: could not enforce %s in %s",
                 sym_or_empty(name)->s_name, classname->s_name);
    return ERR_FAILED;
}

// --- attributes of attributes ---

t_zov_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr)
{
    // The target is an object like any other, so attr goes into its instance table and the
    // target's listeners get attr_added. On failure attr stays with the caller.
    if (t_object *target = class_attribute(c, attrname)) {
        class_attrs_changed();
        return object_addattr(target, attr);
    }
    object_post(nullptr, "class_attr_addattr: error, class %s does not have attr %s",
                c ? sym_or_empty(c->c_sym)->s_name : "", attrname && attrname->s_name ? attrname->s_name : "");
    return ERR_FAILED;
}

t_zov_err class_attr_addattr_atoms(t_class *c, t_symbol *attrname, const char *name, t_symbol *type, long flags,
                                   long ac, t_atom *av)
{
    // A null name is passed on as null. class_attr_addattr_sym then skips the pending route and
    // leaves the case to attribute_new_atoms.
    return class_attr_addattr_sym(c, attrname, name ? gensym(name) : nullptr, type, flags, ac, av);
}

t_zov_err class_attr_addattr_parse(t_class *c, t_symbol *attrname, const char *name, t_symbol *type, long flags,
                                   const char *text)
{
    // Classes declare the same few texts many times: each is parsed once
    // (its atoms copied by whatever keeps them).
    static auto *const parsed = new text_memo<std::vector<t_atom>>;
    // The vector belongs to the memo and serves every later declaration with the same text, so
    // nothing may write through this pointer. The const_cast is there only because the parameter
    // type is not const.
    if (const std::vector<t_atom> *atoms = text ? parsed->find(text, false, parsed_atoms) : nullptr)
        return class_attr_addattr_atoms(c, attrname, name, type, flags, static_cast<long>(atoms->size()),
                                        const_cast<t_atom *>(atoms->data()));
    // Reached when text is null or the memo has no answer. A null text still declares the
    // attribute, with no atoms.
    long ac = 0;
    t_atom *av = nullptr;
    if (text)
        atom_setparse(&ac, &av, text);
    t_zov_err err = class_attr_addattr_atoms(c, attrname, name, type, flags, ac, av);
    sysmem_freeptr(av);
    return err;
}

t_zov_err class_attr_addattr_format(t_class *c, t_symbol *attrname, const char *name, t_symbol *type, long flags,
                                    const char *fmt, ...)
{
    long ac = 0;
    t_atom *av = nullptr;
    va_list args;
    va_start(args, fmt);
    // A format that fails, or a null one, leaves ac at 0, so the attribute is declared without
    // values and not refused.
    if (fmt && atom_setformat_va(&ac, &av, fmt, args) != ERR_NONE)
        ac = 0;
    va_end(args);
    t_zov_err err = class_attr_addattr_atoms(c, attrname, name, type, flags, ac, av);
    sysmem_freeptr(av);
    return err;
}

// Made local first, so that the class attribute and the other instances
// keep the attributes of attributes they had.
t_zov_err object_attr_addattr(void *x, t_symbol *attrname, t_object *attr)
{
    if (object_attr_enforcelocal(x, attrname) != ERR_NONE)
        return ERR_FAILED;
    // object_attr_enforcelocal makes the copy but does not return it, so it is looked up again
    // under the same name.
    t_object *local = object_attr_get(x, attrname);
    return local ? object_addattr(local, attr) : t_zov_err{ERR_FAILED};
}

t_zov_err object_attr_addattr_atoms(void *x, t_symbol *attrname, const char *name, t_symbol *type, long flags,
                                    long ac, t_atom *av)
{
    // The lambda may capture by reference because add_made calls it before returning. If the local
    // copy cannot be made, the new attribute is freed along with the other failures.
    return add_made(attribute_new_atoms(name, type, flags, ac, av),
                    [&](t_object *a) { return object_attr_addattr(x, attrname, a); });
}

t_zov_err object_attr_addattr_parse(void *x, t_symbol *attrname, const char *name, t_symbol *type, long flags,
                                    const char *text)
{
    return add_made(attribute_new_parse(name, type, flags, text),
                    [&](t_object *a) { return object_attr_addattr(x, attrname, a); });
}

t_zov_err object_attr_addattr_format(void *x, t_symbol *attrname, const char *name, t_symbol *type, long flags,
                                     const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_object *a = attribute_new_format_valist(name, type, flags, fmt, args);
    va_end(args);
    return add_made(a, [&](t_object *made) { return object_attr_addattr(x, attrname, made); });
}

t_object *object_attr_attr_get(void *x, t_symbol *attrname, t_symbol *name)
{
    // The same lookup runs twice: attrname in x, then name in the attribute found. A miss in the
    // first step ends the search with null.
    t_object *attr = object_attr_get(x, attrname);
    return attr ? object_attr_get(attr, name) : nullptr;
}

t_zov_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *name, long *ac, t_atom **av)
{
    t_object *attr = object_attr_get(x, attrname);
    return attr ? object_attr_getvalueof(attr, name, ac, av) : t_zov_err{ERR_FAILED};
}

t_zov_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *name, long ac, t_atom *av)
{
    // The value goes to whichever attribute the lookup finds, with no local copy made first. A
    // caller that wants the change on x alone calls object_attr_enforcelocal beforehand.
    t_object *attr = object_attr_get(x, attrname);
    return attr ? object_attr_setvalueof(attr, name, ac, av) : t_zov_err{ERR_FAILED};
}

t_atom_long object_attr_attr_getlong(void *x, t_symbol *attrname, t_symbol *name)
{
    t_atom a{};
    // A missing attribute and a stored 0 both give 0. Callers that must tell them apart use
    // object_attr_attr_getvalueof and its error code.
    return first_attr_attr_value(x, attrname, name, &a) ? atom_getlong(&a) : 0;
}

t_symbol *object_attr_attr_getsym(void *x, t_symbol *attrname, t_symbol *name)
{
    t_atom a{};
    return first_attr_attr_value(x, attrname, name, &a) ? atom_getsym(&a) : nullptr;
}

t_zov_err object_attr_getenumvals(void *x, t_symbol *attrname, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // Always a new block, so that the caller frees what it gets.
    *ac = 0;
    *av = nullptr;
    static t_symbol *enumvals = gensym("enumvals");
    // If x has no attribute attrname, the caller gets an error with the count at 0 and the pointer
    // null.
    return object_attr_attr_getvalueof(x, attrname, enumvals, ac, av);
}

t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *name)
{
    // Works from the class table alone, so no instance is needed and an object's local copy is not
    // consulted.
    t_object *attr = class_attribute(c, attrname);
    return attr ? object_attr_get(attr, name) : nullptr;
}

t_zov_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long *ac, t_atom **av)
{
    t_object *attr = class_attribute(c, attrname);
    return attr ? object_attr_getvalueof(attr, name, ac, av) : t_zov_err{ERR_FAILED};
}

t_zov_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long ac, t_atom *av)
{
    t_object *attr = class_attribute(c, attrname);
    // A missing attribute leaves the count alone, so a call that changes nothing does not make
    // kept answers look stale.
    if (attr)
        class_attrs_changed();
    return attr ? object_attr_setvalueof(attr, name, ac, av) : t_zov_err{ERR_FAILED};
}

}

// Kept as its declaration, made when the attribute is first looked at,
// unless the attribute has a table of its own already.
t_zov_err class_attr_addattr_sym(t_class *c, t_symbol *attrname, t_symbol *name, t_symbol *type, long flags,
                                 long ac, t_atom *av)
{
    t_object *target = class_attribute(c, attrname);
    // A false answer from attr_pending_declare means it did not take the declaration. That case,
    // like a missing target or name, goes on to build a real attribute, and class_attr_addattr
    // then reports a class without the target.
    if (target && name && attr_pending_declare(target, name, type, flags, ac, av)) {
        class_attrs_changed();
        return ERR_NONE;
    }
    return add_made(attribute_new_atoms(name ? name->s_name : nullptr, type, flags, ac, av),
                    [&](t_object *a) { return class_attr_addattr(c, attrname, a); });
}

t_zov_err class_attr_addattr_shared(t_class *c, t_symbol *attrname, const attr_pending_shared *d)
{
    // Nothing to take: declared one by one, nothing would change either.
    if (attr_pending_shared_size(d) == 0)
        return ERR_NONE;
    if (attr_pending_declare_shared(class_attribute(c, attrname), d)) {
        class_attrs_changed();
        return ERR_NONE;
    }
    t_zov_err err = ERR_NONE;
    // Every declaration is tried even after one fails, and the last error is returned. With three
    // of which the second fails, the first and third are still declared and the result is the
    // second's error.
    for (long i = 0, n = attr_pending_shared_size(d); i < n; ++i) {
        attr_pending_item e = attr_pending_shared_item(d, i);
        if (t_zov_err one = class_attr_addattr_sym(c, attrname, e.name, e.type, e.flags, e.ac,
                                                   const_cast<t_atom *>(e.av));
            one != ERR_NONE)
            err = one;
    }
    return err;
}

t_zov_err class_addattr_shared(t_class *c, t_object *attr, const attr_pending_shared *d)
{
    t_zov_err err = class_addattr(c, attr);
    // The class's attribute of the name is ATTR now: no need to look it up.
    if (err == ERR_NONE && attr_pending_shared_size(d) > 0 && attr_pending_declare_shared(attr, d)) {
        class_attrs_changed();
        return ERR_NONE;
    }
    // Reached when the add failed, when there is nothing to declare, or when attr did not take the
    // set in one step. An empty set returns at once with ERR_NONE.
    t_zov_err declared = class_attr_addattr_shared(c, name_of(attr), d);
    // The error of the add takes precedence over one from the declarations.
    return err != ERR_NONE ? err : declared;
}

t_atom_long class_attr_generation()
{
    // A reader notes the count before reading and compares it later: if it noted 12 and still sees
    // 12, its answer stands, and at 13 it must read again.
    return g_class_attr_generation.load(std::memory_order_acquire);
}
