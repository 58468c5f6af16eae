// Typed message dispatch: finding the method for a selector, checking and
// converting a message's atoms against its declared types, and calling it.
// Nothing here takes a lock: registered classes' tables are read-only.
#include "core/object/messages/dispatch.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch_cache.h"
#include "core/object/instances/obex.h"
#include "core/object/classes/object_attr.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" {

// These four entries stand in for class table entries, so a lookup can answer "free", a missing
// method or an attribute message with the same pointer type as a real method. Callers compare
// against their addresses, as object_method_direct_getmethod does with _mess_nonmethod, so each
// must remain a single object.
messlist _mess_freemethod;
messlist _mess_nonmethod;
messlist g_mess_attr_getdump;
messlist g_mess_attr_set;

}

namespace {

// Bounds both the declared types read from an entry and the converted atoms. The buffer in
// typedmess_fun_general has this size, so a conversion never writes past it.
constexpr long kMaxConverted = 8;

// Clears the whole type array before setting the first code, so nothing left in the later slots
// can be read as a further argument type.
void fill_static_entry(messlist &m, const char *name, method fn, short type)
{
    m.m_sym = gensym(name);
    m.m_fun = fn;
    std::memset(m.m_type, 0, sizeof m.m_type);
    m.m_type[0] = static_cast<char>(type);
}

// Gives the error messages a printable string even for a null selector or a symbol without a name.
const char *sym_name(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// Null means either an invalid object or a valid one without a class; callers that must tell these
// apart use dispatch_valid_class instead.
zovclass *valid_class(void *x)
{
    return object_valid(x) ? object_class(x) : nullptr;
}

// Asked on every typed call; most selectors differ at the first byte.
bool has_prefix_obj(const t_symbol *s)
{
    const char *n = s ? s->s_name : nullptr;
    return n && n[0] == 'o' && n[1] == 'b' && n[2] == 'j' && n[3] == ':';
}

// The entry of a method object, or null.
messlist *method_object_entry(t_object *mo)
{
    return mo ? method_object_getmesslist(reinterpret_cast<t_method_object *>(mo)) : nullptr;
}

// The object's own methods win over its class's. A method object that yields no entry does not end
// the search; the class is still asked. Wrappers, attributes and the "anything" fallback play no
// part here.
messlist *find_entry(void *x, zovclass *c, t_symbol *s)
{
    if (c->c_flags & CLASS_FLAG_INSTANCE_METHODS) {
        if (messlist *m = method_object_entry(object_getmethod_object(x, s)))
            return m;
    }
    return dispatch_class_search(c, s);
}

method find_fn(void *x, zovclass *c, t_symbol *s)
{
    messlist *m = find_entry(x, c, s);
    return m ? m->m_fun : nullptr;
}

// A "obj:namespace:name" selector naming a registered object.
bool resolve_obj_selector(t_symbol *s, t_symbol **name_space, t_symbol **name, t_object **obj)
{
    return reg_object_singlesym_split_resolve(s, name_space, name, obj) == ERR_NONE;
}

// Finds the method that takes a registered object of the kind the selector names, by looking up
// the object's class name as a selector on x. Null sends typedmess_lookup_quiet on to its
// "anything" fallback.
messlist *lookup_objval_selector(void *x, zovclass *c, t_symbol *s)
{
    t_symbol *ns;
    t_symbol *name;
    t_object *obj;
    if (!resolve_obj_selector(s, &ns, &name, &obj))
        return nullptr;
    t_symbol *cname = object_classname(obj);
    if (!cname || cname == ps_ || !cname->s_name[0])
        return nullptr;
    messlist *found;
    // An array is offered under its short name first.
    if (cname == _sym_atomarray) {
        found = typedmess_lookup(x, gensym("array"), 0);
        if (!found)
            found = typedmess_lookup(x, cname, 0);
    } else {
        found = typedmess_lookup(x, cname, 0);
    }
    // The lookups above are inexact, so they may answer with the class's "anything" entry. That is
    // no match for the object's class, and accepting it would hide that the selector itself found
    // nothing.
    if (found && found != class_fastmess(c, _sym_anything))
        return found;
    return nullptr;
}

// Converts 2.9 to 2 and -2.9 to -2. Casting NaN or an out-of-range double to an integer is
// undefined behaviour, so those cases are settled before the cast.
t_atom_long float_to_long(double f)
{
    // Truncation toward zero, saturated where the integer range ends.
    if (std::isnan(f))
        return 0;
    // The literal rounds up to 2^63 as a double, one more than the largest integer. The test
    // therefore has to be >=, since 2^63 itself does not fit.
    if (f >= 9223372036854775807.0)
        return std::numeric_limits<t_atom_long>::max();
    if (f <= -9223372036854775808.0)
        return std::numeric_limits<t_atom_long>::min();
    return static_cast<t_atom_long>(f);
}

// A symbol beginning with '#' is accepted where a number is declared and counts as zero; other
// symbols there are bad arguments.
bool is_hash_symbol(const t_atom &a)
{
    return a.a_type == ATOM_SYMBOL && a.a_w.w_sym && a.a_w.w_sym->s_name && a.a_w.w_sym->s_name[0] == '#';
}

// An inlet's errors are posted on its owner.
void *reporting_object(void *x)
{
    if (object_classname(x) == _sym_inlet) {
        t_object *owner = static_cast<obex_inlet *>(x)->i_owner;
        if (owner)
            return owner;
    }
    return x;
}

}

extern "C" {

void dispatch_init(void)
{
    // The selector of _mess_freemethod doubles as the "already filled" flag, which is why that
    // entry is filled after the other three.
    if (_mess_freemethod.m_sym)
        return;
    fill_static_entry(_mess_nonmethod, "nonmethod", fn_cast<method>(method_false), ATOM_NONE);
    fill_static_entry(g_mess_attr_getdump, "g_mess_attr_getdump", fn_cast<method>(object_attr_getdump),
                      ATOM_VARARGS);
    fill_static_entry(g_mess_attr_set, "g_mess_attr_setvalueof", fn_cast<method>(object_attr_setvalueof),
                      ATOM_VARARGS);
    // Last: it marks the step done.
    fill_static_entry(_mess_freemethod, "free", fn_cast<method>(object_free), ATOM_NONE);
}

}

namespace {

// Goes to the tables themselves, without the cache. The method table is asked first, and a miss
// there still walks the method list.
messlist *class_search_uncached(t_class *c, t_symbol *s)
{
    if (messlist *m = class_methodtable_lookup(c, s))
        return m;
    messlist *list = c->c_messlist;
    if (!list)
        return nullptr;
    // The first entry names the class; the list ends with a null selector.
    for (messlist *m = list + 1; m->m_sym; ++m) {
        if (m->m_sym == s)
            return m;
    }
    return nullptr;
}

}

messlist *dispatch_class_search_miss(t_class *c, t_symbol *s)
{
    // Read before the search so that the answer is filed under the state in which the search
    // began. Read afterwards, it could label an answer from older tables as current.
    uint64_t generation = dispatch_cache::generation();
    messlist *m = class_search_uncached(c, s);
    // A null result is handed over as well, so that a selector the class lacks is recorded like
    // one it has.
    dispatch_cache::keep(c, s, m, generation);
    return m;
}

messlist *dispatch_class_search(t_class *c, t_symbol *s)
{
    if (!c || !s)
        return nullptr;
    return dispatch_class_search_cached(c, s);
}

messlist *dispatch_find_entry(void *x, t_symbol *s)
{
    zovclass *c = valid_class(x);
    return c ? find_entry(x, c, s) : nullptr;
}

messlist *dispatch_instance_entry(void *x, t_class *c, t_symbol *s)
{
    return find_entry(x, c, s);
}

bool dispatch_is_obex_object(void *x)
{
    if (!object_valid(x))
        return false;
    messlist *m = static_cast<t_object *>(x)->o_messlist;
    if (!m)
        return false;
    // The entry just before the object's method list is the class header: its selector slot holds
    // the class pointer and its type bytes hold the tag. The bytes are copied out with memcpy
    // because reading a char array through an integer pointer would break aliasing and alignment
    // rules.
    t_atom_long tag;
    std::memcpy(&tag, m[-1].m_type, sizeof tag);
    return tag == ZOV_MESSLIST_OBEX_TAG;
}

extern "C" {

/* Lookups. */

t_object *object_getmethod_object(void *x, t_symbol *s)
{
    zovclass *c = valid_class(x);
    if (!c || !s)
        return nullptr;
    // The table stored on the object under _sym_methods is consulted first. If there is none, or
    // it has nothing for s, the class's method object is used.
    t_object *instance_methods = nullptr;
    if (object_obex_lookup(x, _sym_methods, &instance_methods) == ERR_NONE && instance_methods) {
        void *mo = nullptr;
        if (hashtab_lookup(reinterpret_cast<hashtab *>(instance_methods), s, &mo) == ERR_NONE && mo)
            return static_cast<t_object *>(mo);
    }
    return class_getmethod_object(c, s);
}

// Resolves a message in a fixed order: instance method, class method, attribute, registered-object
// selector, then "anything". A nonzero exact stops the search before the last two, except where an
// attribute clears it. Posts no "doesn't understand" error; typedmess_lookup adds that.
messlist *typedmess_lookup_quiet(void *x, t_symbol *s, long exact)
{
    // A null here is not yet a miss: it also covers an invalid object, a class with instance
    // methods and a private entry, which the steps below sort out.
    if (messlist *m = dispatch_lookup_plain(x, s)) [[likely]]
        return m;
    zovclass *c;
    if (!dispatch_valid_class(x, &c)) [[unlikely]] {
        bug("typedmess: %s: corrupt object", sym_name(s));
        return nullptr;
    }
    if (!c || !s)
        return nullptr;

    if (c->c_flags & CLASS_FLAG_INSTANCE_METHODS) {
        if (messlist *m = method_object_entry(object_getmethod_object(x, s))) {
            // A private entry cannot be called with a list of atoms, so the typed wrapper
            // registered for the selector is returned in its place.
            if (dispatch_first_type(m) == ATOM_PRIVATE)
                return object_typedwrapper_get(x, s);
            return m;
        }
    }
    // Also for instance-method classes: a legacy class has no method table,
    // and "classname" lives only in the list.
    if (messlist *m = dispatch_class_search_cached(c, s)) {
        // Without a wrapper the private entry itself is returned, and the search does not go on to
        // attributes or "anything".
        if (dispatch_first_type(m) == ATOM_PRIVATE) {
            if (messlist *w = class_typedwrapper_get(c, s))
                return w;
        }
        return m;
    }

    if (!(c->c_flags & CLASS_FLAG_NOATTRIBUTES)) {
        t_object *attr = nullptr;
        long get = 0;
        object_attr_method(x, s, &attr, &get);
        if (attr) {
            // The attribute is asked whether a user may read or write it. Only then does the
            // message resolve to a shared getter or setter entry, which receives the selector and
            // works out the attribute from it.
            void *allowed = object_method_imp(attr, get ? _sym_usercanget : _sym_usercanset, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            if (allowed)
                return get ? &g_mess_attr_getdump : &g_mess_attr_set;
            // The selector names an attribute the user may not touch. Even an exact lookup then
            // goes on to the fallbacks, so the class's "anything" method can still receive the
            // message.
            exact = 0;
        }
    }
    if (exact)
        return nullptr;

    if (has_prefix_obj(s)) {
        if (messlist *m = lookup_objval_selector(x, c, s))
            return m;
    }
    return dispatch_class_search(c, _sym_anything);
}

// Posts an error for a valid object without a match, so callers that merely probe for a method
// should use the quiet form.
messlist *typedmess_lookup(void *x, t_symbol *s, long exact)
{
    messlist *m = typedmess_lookup_quiet(x, s, exact);
    // A corrupt object has been reported already.
    if (!m && object_valid(x))
        object_error(x, "doesn't understand \"%s\"", sym_name(s));
    return m;
}

// Has two kinds of negative answer: _mess_nonmethod when there is no usable object or class, and
// null when the class was searched without success. Callers have to check for both.
messlist *object_mess(void *x, t_symbol *s)
{
    if (!x)
        return &_mess_nonmethod;
    if (!object_valid(x)) {
        object_error(nullptr, "object_class_internal: bad object %x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(x)));
        return &_mess_nonmethod;
    }
    // Answered before any search, so a "free" entry in the class's own tables is not what comes
    // back from here.
    if (s == _sym_free)
        return &_mess_freemethod;
    zovclass *c = object_class(x);
    if (!c || !c->c_messlist)
        return &_mess_nonmethod;
    return find_entry(x, c, s);
}

// Follows object_mess for a bare class: _mess_nonmethod without a class or method list, null for a
// plain miss.
messlist *class_mess(t_class *c, t_symbol *s)
{
    if (!c)
        return &_mess_nonmethod;
    if (s == _sym_free)
        return &_mess_freemethod;
    if (!c->c_messlist)
        return &_mess_nonmethod;
    return dispatch_class_search(c, s);
}

messlist *class_fastmess(t_class *c, t_symbol *s)
{
    return dispatch_class_search(c, s);
}

// Never returns null: a miss, a null class or an entry without a function all give method_false,
// so the result can be called unchecked.
method class_method(t_class *c, t_symbol *s)
{
    if (s && s == _sym_free)
        return fn_cast<method>(object_free);
    messlist *m = (c && c->c_messlist) ? dispatch_class_search(c, s) : nullptr;
    return m && m->m_fun ? m->m_fun : fn_cast<method>(method_false);
}

// The three getters differ in how they treat a miss: zgetfn returns null, getfn posts an error and
// returns nullfn, egetfn returns nullfn silently. For a corrupt object all three report a bug and
// return nullfn.
method zgetfn(void *x, t_symbol *s)
{
    if (!object_valid(x)) {
        bug("zgetfn (%s): corrupt object", sym_name(s));
        return fn_cast<method>(nullfn);
    }
    zovclass *c = object_class(x);
    return c ? find_fn(x, c, s) : nullptr;
}

method getfn(void *x, t_symbol *s)
{
    if (!object_valid(x)) {
        bug("getfn (%s): corrupt object", sym_name(s));
        return fn_cast<method>(nullfn);
    }
    zovclass *c = object_class(x);
    method fn = c ? find_fn(x, c, s) : nullptr;
    if (!fn) {
        object_error(x, "doesn't understand \"%s\"", sym_name(s));
        return fn_cast<method>(nullfn);
    }
    return fn;
}

method egetfn(void *x, t_symbol *s)
{
    if (!object_valid(x)) {
        bug("egetfn (%s): corrupt object", sym_name(s));
        return fn_cast<method>(nullfn);
    }
    zovclass *c = object_class(x);
    method fn = c ? find_fn(x, c, s) : nullptr;
    return fn ? fn : fn_cast<method>(nullfn);
}

// Tries the class's methods, then the attribute accessor, then the object named by the class's
// decorator method. For class_new objects a miss ends in method_false; legacy and invalid objects
// go through zgetfn, which may return null or nullfn.
method object_getmethod(void *x, t_symbol *s)
{
    const method mfalse = fn_cast<method>(method_false);
    if (!object_valid(x))
        return zgetfn(x, s);
    if (!dispatch_is_obex_object(x)) {
        // Legacy objects are released by freeobject, while those of class_new classes get
        // object_free below.
        if (s && s == _sym_free)
            return fn_cast<method>(freeobject);
        return zgetfn(x, s);
    }
    if (s == _sym_free)
        return fn_cast<method>(object_free);
    zovclass *c = object_class(x);
    messlist *m = dispatch_class_search(c, s);
    // An entry that points to method_false counts as unanswered, so attributes and the decorator
    // still get their turn.
    if (m && m->m_fun && m->m_fun != mfalse)
        return m->m_fun;
    t_object *attr = nullptr;
    long get = 0;
    if (method accessor = object_attr_method(x, s, &attr, &get))
        return accessor;
    messlist *dm = dispatch_class_search(c, _sym_decorator);
    if (dm && dm->m_fun) {
        void *target = fn_cast<void *(*)(void *, t_symbol *)>(dm->m_fun)(x, s);
        // The function found belongs to target, not x, so it has to be called on target. If target
        // lacks the method the result is nullfn, not method_false.
        if (target)
            return egetfn(target, s);
    }
    return mfalse;
}

// Only method_false becomes null. The nullfn returned for a corrupt object passes through
// unchanged.
method my_object_getmethod(void *x, t_symbol *s)
{
    method m = object_getmethod(x, s);
    return m == fn_cast<method>(method_false) ? nullptr : m;
}

// Finds the function for a direct call and returns nullfn, never null, when the selector or object
// is unusable or nothing answers. When the function comes from a decorator's target,
// object_method_direct_getobject gives the object to call it on.
method object_method_direct_getmethod(void *x, t_symbol *s)
{
    const method none = fn_cast<method>(nullfn);
    if (!s) {
        object_warn(object_valid(x) ? x : nullptr, "trying to call NULL method");
        return none;
    }
    if (!object_valid(x) || !static_cast<t_object *>(x)->o_messlist) {
        object_warn(nullptr, "method %s called on invalid object", sym_name(s));
        return none;
    }
    if (!dispatch_is_obex_object(x))
        return egetfn(x, s);
    messlist *m = object_mess(x, s);
    // Both negative answers of object_mess lead on to the attribute and decorator checks.
    if (m && m != &_mess_nonmethod)
        return m->m_fun;
    t_object *attr = nullptr;
    long get = 0;
    // An attribute accessor is refused rather than returned, and the check comes before the
    // decorator so that an attribute of x is not passed on to the target.
    if (object_attr_method(x, s, &attr, &get)) {
        object_warn(x, "not allowed to get attr method %s with object_method_get", sym_name(s));
        return none;
    }
    zovclass *c = object_class(x);
    messlist *dm = dispatch_class_search(c, _sym_decorator);
    if (dm && dm->m_fun) {
        void *target = fn_cast<void *(*)(void *, t_symbol *)>(dm->m_fun)(x, s);
        return target ? egetfn(target, s) : none;
    }
    if (s == _sym_getvalueof)
        object_warn(x, "not allowed to get getvalueof method %s with object_method_get", sym_name(s));
    return none;
}

// Returns x unless its class has a decorator and x itself has neither an attribute nor a method
// for s. Own members thus take precedence over the target's, in line with
// object_method_direct_getmethod.
void *object_method_direct_getobject(void *x, t_symbol *s)
{
    zovclass *c = valid_class(x);
    if (!c)
        return x;
    messlist *dm = dispatch_class_search(c, _sym_decorator);
    if (!dm || !dm->m_fun)
        return x;
    t_object *attr = nullptr;
    long get = 0;
    object_attr_method(x, s, &attr, &get);
    if (attr || find_entry(x, c, s))
        return x;
    return fn_cast<void *(*)(void *, t_symbol *)>(dm->m_fun)(x, s);
}

/* Argument checking and conversion. */

long typedmess_checkandconverttypes(messlist *m, long ac, const t_atom *av, long *outac, t_atom *outav)
{
    // Results: 0 for a full match, -1 for a wrong type or no entry, -2 for more atoms than
    // declared types, -3 for a required argument left out. With 0 or -2, outac holds the number of
    // usable atoms; a mismatch or a missing argument leaves it unwritten. Either output pointer
    // may be null to check only.
    if (!m) {
        if (outac)
            *outac = 0;
        return -1;
    }
    if (ac < 0 || !av)
        ac = 0;
    long i = 0;
    for (; i < ac; ++i) {
        // Positions past the eighth count as undeclared. With eight declared types and nine
        // matching atoms, the ninth gives -2 with a count of 8.
        unsigned code = i < kMaxConverted ? static_cast<unsigned char>(m->m_type[i]) : unsigned{ATOM_NONE};
        const t_atom &a = av[i];
        // Codes above the default kinds, such as those marking variable-argument or private
        // entries, are not argument types, so such entries must be handled before getting here.
        if (code > ATOM_DEFAULT_SYMBOL) {
            bug("unknown message argument type");
            return -1;
        }
        // All declared types have been used up, so there is nothing left for the defaults loop to
        // fill and the function can return at once.
        if (code == ATOM_NONE) {
            if (outac)
                *outac = i;
            return -2;
        }
        switch (code) {
        case ATOM_LONG:
        case ATOM_DEFAULT_LONG: {
            t_atom_long v;
            if (a.a_type == ATOM_LONG)
                v = a.a_w.w_long;
            else if (a.a_type == ATOM_FLOAT)
                v = float_to_long(a.a_w.w_float);
            else if (is_hash_symbol(a))
                v = 0;
            else
                return -1;
            if (outav)
                atom_setlong(outav + i, v);
            break;
        }
        case ATOM_FLOAT:
        case ATOM_DEFAULT_FLOAT: {
            double v;
            if (a.a_type == ATOM_FLOAT)
                v = a.a_w.w_float;
            else if (a.a_type == ATOM_LONG)
                v = static_cast<double>(a.a_w.w_long);
            else if (is_hash_symbol(a))
                v = 0.0;
            else
                return -1;
            if (outav)
                atom_setfloat(outav + i, v);
            break;
        }
        case ATOM_OBJECT: {
            void *o;
            if (a.a_type == ATOM_OBJECT) {
                // An object atom is passed on as it is; the validity check below applies only to
                // objects reached through a symbol.
                o = a.a_w.w_obj;
            } else if (a.a_type == ATOM_SYMBOL && a.a_w.w_sym) {
                // A symbol stands for the object bound to it. An unbound name gets its own error
                // message here, in addition to the -1 that the caller turns into "bad arguments".
                o = a.a_w.w_sym->s_thing;
                if (!o) {
                    object_error(nullptr, "%s: no such object", sym_name(a.a_w.w_sym));
                    return -1;
                }
                if (!object_valid(o)) {
                    bug("%s: garbage object", sym_name(a.a_w.w_sym));
                    return -1;
                }
            } else {
                return -1;
            }
            if (outav)
                atom_setobj(outav + i, o);
            break;
        }
        case ATOM_SYMBOL:
        case ATOM_DEFAULT_SYMBOL:
            // Symbols are not converted from numbers: an integer sent where a symbol is declared
            // is a bad argument.
            if (a.a_type != ATOM_SYMBOL)
                return -1;
            if (outav)
                outav[i] = a;
            break;
        default:
            return -1;
        }
    }
    // Defaults for what the message left out.
    for (; i < kMaxConverted; ++i) {
        // For the types long, default float and a message of 2.7 alone, the loop above stores 2
        // and this one adds 0.0, giving a count of 2.
        unsigned code = static_cast<unsigned char>(m->m_type[i]);
        if (code == ATOM_NONE)
            break;
        if (code == ATOM_DEFAULT_LONG) {
            if (outav)
                atom_setlong(outav + i, 0);
        } else if (code == ATOM_DEFAULT_FLOAT) {
            if (outav)
                atom_setfloat(outav + i, 0.0);
        } else if (code == ATOM_DEFAULT_SYMBOL) {
            if (outav)
                atom_setsym(outav + i, ps_);
        } else {
            // A type without a default was not supplied. Defaults already written before it stay
            // in outav, so the output is not to be used.
            return -3;
        }
    }
    if (outac)
        *outac = i;
    return 0;
}

/* Typed calls. */

void *typedmess(void *x, t_symbol *s, short ac, t_atom *av)
{
    messlist *m = typedmess_lookup(x, s, 0);
    return m ? dispatch_typedmess_fun(x, m, s, ac, av) : nullptr;
}

void *typedmess_fun(void *x, messlist *m, t_symbol *s, short ac, t_atom *av)
{
    return dispatch_typedmess_fun(x, m, s, ac, av);
}

}

namespace {

// Everything but the commonest call: selectors naming registered objects,
// constructors and typed arguments.
[[gnu::noinline]] void *typedmess_fun_general(void *x, messlist *m, t_symbol *s, long ac, t_atom *av)
{
    // This receiver marks a constructor call. Constructors are called without an object argument,
    // and the object they return is recorded in g_zov_newest.
    const bool qnew = x == g_zov_qnewobj;

    // "obj:" selectors naming a registered object reach the method under its
    // own selector, with the object's name.
    t_atom rewritten_local[2];
    t_atom *rewritten = nullptr;
    // When the entry is the class's "anything" method, the selector stays as sent, since that
    // method was chosen without regard to the registered object.
    if (has_prefix_obj(s) && m != class_fastmess(object_class(x), _sym_anything)) {
        t_symbol *ns;
        t_symbol *name;
        t_object *obj;
        if (resolve_obj_selector(s, &ns, &name, &obj)) {
            // These kinds keep the message's arguments: "obj:array:a1" sent with 1 2 reaches the
            // method as the three atoms obj:array:a1 1 2. The first atom is the whole selector,
            // not only the name.
            if (ns == _sym_dictionary || ns == _sym_string || ns == gensym("array")) {
                rewritten = atom_dynamic_start(rewritten_local, 2, ac + 1);
                if (!rewritten)
                    return nullptr;
                atom_setsym(rewritten, s);
                if (ac)
                    std::memcpy(rewritten + 1, av, sizeof(t_atom) * static_cast<size_t>(ac));
                ac += 1;
                av = rewritten;
                // From here on s is the method's own selector, which is also the name later errors
                // report.
                s = m->m_sym;
            } else if (ac == 0) {
                // Other kinds are rewritten only when the message has no arguments; the single
                // atom is then the bare name. With arguments, selector and atoms stay as they
                // were.
                atom_setsym(rewritten_local, name);
                ac = 1;
                av = rewritten_local;
                s = m->m_sym;
            }
        }
    }
    // av may point into the rewritten buffer, so it has to outlive the method call. The destructor
    // ends it on every return path below. When only the local atom was used, heap is null and
    // there is nothing to end.
    struct dynamic_end {
        t_atom *local;
        t_atom *heap;
        ~dynamic_end()
        {
            if (heap)
                atom_dynamic_end(local, heap);
        }
    } cleanup{rewritten_local, rewritten};

    // Checked before conversion because such a method takes the atoms unconverted and in any
    // number, and its type code would be rejected by the converter.
    if (dispatch_first_type(m) == ATOM_VARARGS) {
        if (qnew) {
            void *made = fn_cast<void *(*)(t_symbol *, long, t_atom *)>(m->m_fun)(s, ac, av);
            g_zov_newest = static_cast<t_object *>(made);
            return made;
        }
        return fn_cast<void *(*)(void *, t_symbol *, long, t_atom *)>(m->m_fun)(x, s, ac, av);
    }

    t_atom converted[kMaxConverted];
    long count = 0;
    long result = typedmess_checkandconverttypes(m, ac, av, &count, converted);
    switch (result) {
    case 0:
    case -2:
        break;
    case -3:
        // While an object is being made, the failure is stored on the shared receiver together
        // with the selector instead of being posted, as there is no finished object to report it
        // on.
        if (qnew)
            object_obex_storeflags(x, gensym("missingarguments"), reinterpret_cast<t_object *>(s), 2);
        else
            object_error(reporting_object(x), "missing arguments for message \"%s\"", sym_name(s));
        return nullptr;
    case -1:
        if (qnew)
            object_obex_storeflags(x, gensym("badarguments"), reinterpret_cast<t_object *>(s), 2);
        else
            object_error(reporting_object(x), "bad arguments for message \"%s\"", sym_name(s));
        return nullptr;
    default:
        return nullptr;
    }
    // Surplus atoms only cause a warning: the method still runs with the count atoms that matched.
    // The warning precedes the call here, but follows it for a constructor, where the object made
    // is the one to post it on.
    if (!qnew) {
        if (result == -2)
            object_warn(reporting_object(x), "extra arguments for message \"%s\"", sym_name(s));
        return ob_funcall(m->m_fun, x, s, count, converted);
    }
    void *made = funcall(m->m_fun, s, count, converted);
    // Recorded even when the constructor returns null, so an earlier object is not mistaken for
    // the result of this call.
    g_zov_newest = static_cast<t_object *>(made);
    if (result == -2) {
        if (made)
            object_warn(made, "extra arguments creating object");
        else
            object_warn(x, "extra arguments for message \"%s\"", sym_name(s));
    }
    return made;
}

}

// Checks the receiver again, since typedmess_fun callers bring an entry of their own. Constructor
// calls are kept off the short path because their functions take no object argument, and "obj:"
// selectors because their atoms may need rewriting.
void *dispatch_typedmess_fun(void *x, messlist *m, t_symbol *s, long ac, t_atom *av)
{
    zovclass *c;
    if (!m || !dispatch_valid_class(x, &c))
        return nullptr;
    // A negative count or a null list means no arguments, so the code below can rely on ac and av
    // agreeing.
    if (ac < 0 || !av)
        ac = 0;
    // The commonest call, a method taking the message as it stands, in a
    // frame of its own.
    if (dispatch_first_type(m) == ATOM_VARARGS && x != g_zov_qnewobj && !has_prefix_obj(s)) [[likely]]
        return fn_cast<void *(*)(void *, t_symbol *, long, t_atom *)>(m->m_fun)(x, s, ac, av);
    return typedmess_fun_general(x, m, s, ac, av);
}

void *dispatch_newobject(messlist *m, t_symbol *s, long ac, t_atom *av)
{
    void *x = g_zov_qnewobj;
    zovclass *c;
    if (!m || !dispatch_valid_class(x, &c))
        return nullptr;
    if (ac < 0 || !av)
        ac = 0;
    // The commonest constructor takes its arguments as they stand: what
    // typedmess_fun_general does for it, without the detour.
    if (dispatch_first_type(m) == ATOM_VARARGS && !has_prefix_obj(s)) [[likely]] {
        void *made = fn_cast<void *(*)(t_symbol *, long, t_atom *)>(m->m_fun)(s, ac, av);
        // The short path has to record the new object itself, just as typedmess_fun_general does
        // for the constructors it calls.
        g_zov_newest = static_cast<t_object *>(made);
        return made;
    }
    return typedmess_fun_general(x, m, s, ac, av);
}
