// Typed message dispatch: the static method entries that lookups hand out,
// the start-up step that fills them, and the helpers its files share.
#pragma once

#include "core/object/messages/dispatch_cache.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"

extern "C" {

// "free" (object_free) and "nonmethod" (method_false).
extern ZOV_API messlist _mess_freemethod;
extern ZOV_API messlist _mess_nonmethod;
// Attribute get and set messages, called with variable arguments.
extern ZOV_API messlist g_mess_attr_getdump;
extern ZOV_API messlist g_mess_attr_set;

// Fills the static entries; obex_init calls it before any class exists.
// Later calls do nothing.
ZOV_API void dispatch_init(void);

}

// The class search: the method table first whenever the class has one
// (methods added under CLASS_FLAG_METHODTABLE_ONLY live only there), then
// the method list ("classname" lives only there). Null on a miss.
messlist *dispatch_class_search(t_class *c, t_symbol *s);
// The class search for a non-null c and s: the kept answer when there is
// one, else the search, whose answer is kept (dispatch_class_search_miss).
messlist *dispatch_class_search_miss(t_class *c, t_symbol *s);
[[gnu::always_inline]] inline messlist *dispatch_class_search_cached(t_class *c, t_symbol *s)
{
    messlist *m;
    if (dispatch_cache::find(c, s, &m)) [[likely]]
        return m;
    return dispatch_class_search_miss(c, s);
}

// The instance-method part of dispatch_class_entry, for a class flagged
// CLASS_FLAG_INSTANCE_METHODS.
messlist *dispatch_instance_entry(void *x, t_class *c, t_symbol *s);
// The same for a valid x whose class c the caller has already read.
[[gnu::always_inline]] inline messlist *dispatch_class_entry(void *x, t_class *c, t_symbol *s)
{
    if (c->c_flags & CLASS_FLAG_INSTANCE_METHODS) [[unlikely]]
        return dispatch_instance_entry(x, c, s);
    return s ? dispatch_class_search_cached(c, s) : nullptr;
}

// What object_valid and object_class find, read inline on the send path:
// false for an invalid object; *c is null for a valid one without a class.
[[gnu::always_inline]] inline bool dispatch_valid_class(void *x, t_class **c)
{
    auto *o = static_cast<t_object *>(x);
    if (!o || o->o_magic != OB_MAGIC)
        return false;
    *c = o->o_messlist ? reinterpret_cast<t_class *>(o->o_messlist[-1].m_sym) : nullptr;
    return true;
}

// The entry a direct call by (x, s) finds: the object's instance methods
// first when its class has CLASS_FLAG_INSTANCE_METHODS, then the class
// search. No wrappers, no attributes. x must be valid.
messlist *dispatch_find_entry(void *x, t_symbol *s);

// True for a valid object of a class made by class_new (its method list's
// header entry carries the 'obex' tag); false for legacy classes.
bool dispatch_is_obex_object(void *x);

// True when a direct call by (x, s) is known to find no method, attribute
// or decorator and so to do nothing: x's class missed s before and nothing
// it could answer by changed since. False when unknown. For a caller that
// asks for an answer most classes lack without making every call dearer.
bool dispatch_call_unanswered(void *x, t_symbol *s);

// typedmess_fun with a full-width count: object_method_typed hands on
// lists longer than a 16-bit count.
void *dispatch_typedmess_fun(void *x, messlist *m, t_symbol *s, long ac, t_atom *av);
// dispatch_typedmess_fun to the new-object receiver, g_zov_qnewobj: the
// constructor entry m called with selector s, the made object kept as the
// newest.
void *dispatch_newobject(messlist *m, t_symbol *s, long ac, t_atom *av);

// Method functions are stored under one pointer type and called through
// their real prototype; the detour through void(*)() says so to the compiler.
template <typename To, typename From>
inline To fn_cast(From f)
{
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(f));
}

// The first argument type of an entry, as an unsigned code.
inline unsigned dispatch_first_type(const messlist *m)
{
    return static_cast<unsigned char>(m->m_type[0]);
}

inline bool dispatch_is_varargs_like(unsigned t)
{
    return t == ATOM_VARARGS || (t >= 65 && t <= 68);
}

// typedmess_lookup_quiet's commonest answer, inline: for a valid object of
// a class without instance methods, the class search's entry for s unless
// it is private. Null where typedmess_lookup_quiet must look further.
[[gnu::always_inline]] inline messlist *dispatch_lookup_plain(void *x, t_symbol *s)
{
    t_class *c;
    if (!s || !dispatch_valid_class(x, &c) || !c || (c->c_flags & CLASS_FLAG_INSTANCE_METHODS))
        return nullptr;
    messlist *m = dispatch_class_search_cached(c, s);
    return m && dispatch_first_type(m) != ATOM_PRIVATE ? m : nullptr;
}
