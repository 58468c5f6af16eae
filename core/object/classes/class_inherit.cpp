// Class inheritance and super calls. A subclass copies its superclass's
// methods and attributes when it is made; super calls then walk up the
// chain one class at a time, remembering per object and thread which
// class's method is running so that nested super calls keep climbing.
#include "core/object/classes/class_inherit.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/classes/class_attrs_waiting.h"
#include "core/object/classes/class_word.h"
#include "core/object/messages/dispatch.h"
#include "core/object/classes/external_load.h"
#include "core/object/instances/object.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdarg>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using call8_fn = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
using new8_fn = void *(*)(void *, void *, void *, void *, void *, void *, void *, void *);
using setter_fn = t_zov_err (*)(void *, t_attr *, long, t_atom *);
using getter_fn = t_zov_err (*)(void *, t_attr *, long *, t_atom **);

struct inherit_symbols {
    t_symbol *class_stack = gensym("class_stack");
    t_symbol *classname = gensym("classname");
    t_symbol *derived = gensym("derived");
    t_symbol *dontinherit = gensym("dontinherit");
    t_symbol *originalfreefun = gensym("originalfreefun");
    t_symbol *invisible = gensym("invisible");
    t_symbol *type_long = gensym("long");
    t_symbol *type_symbol = gensym("symbol");
    t_symbol *getmethod = gensym("getmethod");
    t_symbol *get = gensym("get");
    t_symbol *set = gensym("set");
};

const inherit_symbols &syms()
{
    // Built on the first call, so gensym is not run during static initialisation merely because
    // this file is linked in.
    static const inherit_symbols s;
    return s;
}

void *call(void *x, t_symbol *s, void *p1 = nullptr)
{
    return object_method_imp(x, s, p1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

const char *name_of(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// The subclass's method object for an inherited entry receives clones of
// the superclass's method attributes and the name it came from.
void mark_derived(t_class *superclass, t_class *subclass, t_symbol *selector)
{
    t_object *mine = class_getmethod_object(subclass, selector);
    if (!mine) {
        post("error");
        return;
    }
    // A superclass method without attributes has no table; the entry is still marked as derived
    // below.
    if (hashtab *attrs = attr_instance_table(class_getmethod_object(superclass, selector)))
        object_attrhash_apply(mine, attrs);
    // The name is that of the direct superclass, even when the superclass had itself inherited the
    // method.
    object_addattr_format(mine, syms().derived->s_name, syms().type_symbol, 0, "s", superclass->c_sym);
}

void inherit_methods(t_class *superclass, t_class *subclass)
{
    if (!superclass->c_messlist)
        return;
    // Past the header entry and "classname", which every class has.
    for (messlist *m = superclass->c_messlist + 1; m->m_sym; ++m) {
        // The subclass keeps its own "classname" entry; copying this one would bring in the
        // superclass's.
        if (m->m_sym == syms().classname)
            continue;
        // Read as unsigned so that a code above 127 does not turn negative when passed as a
        // variable argument. All seven codes are passed, but the list ends at the first 0: a
        // method with two typed arguments passes t[0], t[1], and a 0 in t[2] ends it.
        const auto *t = reinterpret_cast<const unsigned char *>(m->m_type);
        class_addmethod(subclass, m->m_fun, m->m_sym->s_name, t[0], t[1], t[2], t[3], t[4], t[5], t[6], 0);
        mark_derived(superclass, subclass, m->m_sym);
    }
}

void inherit_attributes(t_class *superclass, t_class *subclass)
{
    long n = 0;
    t_symbol **keys = nullptr;
    // Copied as frozen and described as the superclass's own stand.
    class_attrs_ready(superclass);
    if (!superclass->c_attributes || hashtab_getkeys(superclass->c_attributes, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        void *attr = nullptr;
        if (hashtab_lookup(superclass->c_attributes, keys[i], &attr) != ERR_NONE || !object_valid(attr))
            continue;
        auto *a = static_cast<t_object *>(attr);
        // Only a "dontinherit" that is present and nonzero holds an attribute back; one set to 0
        // is inherited like the rest.
        if (object_attr_get(a, syms().dontinherit) && object_attr_getlong(a, syms().dontinherit))
            continue;
        // The subclass gets a clone, so it can change its attribute without touching the
        // superclass's. The clone belongs to the subclass once class_addattr accepts it, and to
        // this loop until then.
        if (t_object *copy = object_clone(a)) {
            if (class_addattr(subclass, copy) != ERR_NONE)
                object_free(copy);
        }
    }
    // The key array was allocated for this call; the symbols in it are not freed.
    if (keys)
        sysmem_freeptr(keys);
}

bool is_ancestor(const t_class *ancestor, const t_class *c)
{
    // Starts at c's superclass, so a class is not its own ancestor, and a null c has none.
    for (const t_class *s = c ? c->c_superclass : nullptr; s; s = s->c_superclass)
        if (s == ancestor)
            return true;
    return false;
}

// The superclass as registered, loaded from disk when allowed.
t_class *find_registered(t_class *c)
{
    t_symbol *name_space = class_namespace(c);
    t_class *found = class_getifloaded(name_space, c->c_sym);
    // Goes to disk only after the name space has no such class, then looks again, since class_load
    // reports success rather than handing back the class. Null when neither way finds it.
    if (!found && class_should_check_externals(name_space, c->c_sym) && class_load(c->c_sym) == 0)
        found = class_getifloaded(name_space, c->c_sym);
    return found;
}

// The class whose method is running for x: the recorded one, else x's own.
t_class *running_class(t_object *x)
{
    if (!object_valid(x))
        return nullptr;
    // A record exists while a super call is under way; outside one the object's own class is the
    // one running.
    if (t_class *c = object_class_stack_get(x))
        return c;
    return object_class(x);
}

method method_of(t_class *c, t_symbol *s)
{
    auto *mo = reinterpret_cast<t_method_object *>(class_getmethod_object(c, s));
    return mo ? method_object_getmethod(mo) : nullptr;
}

// The superclass's function for s above the running class, or null after
// the error.
method super_function(t_object *x, t_symbol *s, t_class **superclass)
{
    t_class *running = running_class(x);
    // Climbs exactly one class from the running one. With A under B under C, a super call in C's
    // method finds B's function, and one made from there, with B recorded, finds A's. Starting
    // from the object's class each time would find B's again.
    t_class *up = running ? running->c_superclass : nullptr;
    method fn = up && s ? method_of(up, s) : nullptr;
    if (!fn) {
        object_error(object_valid(x) ? x : nullptr, "object_super_method: no super class or method for %s",
                     name_of(s));
        return nullptr;
    }
    *superclass = up;
    return fn;
}

// Objects that cannot hold attributes (compact classes without an extension)
// keep their running class here, per thread: without it a super call made
// from a superclass's method would find the subclass again and never end.
thread_local std::vector<std::pair<const t_object *, t_class *>> t_unattributed_stack;

std::pair<const t_object *, t_class *> *unattributed_entry(const t_object *x)
{
    // The pointer returned goes into the vector, so it holds only until an entry is added or
    // removed.
    for (auto &e : t_unattributed_stack)
        if (e.first == x)
            return &e;
    return nullptr;
}

t_zov_err unattributed_set(const t_object *x, t_class *c)
{
    auto *e = unattributed_entry(x);
    // A null class ends the record. The last entry is moved into the gap, as order does not
    // matter: clearing a in a, b, c leaves c, b. The list so holds only objects with a super call
    // in progress.
    if (!c) {
        if (e) {
            *e = t_unattributed_stack.back();
            t_unattributed_stack.pop_back();
        }
    } else if (e) {
        e->second = c;
    } else {
        t_unattributed_stack.emplace_back(x, c);
    }
    return ERR_NONE;
}

t_attr *class_stack_attr(t_object *x)
{
    return reinterpret_cast<t_attr *>(object_attr_get(x, syms().class_stack));
}

t_attr *class_stack_enforce(t_object *x)
{
    if (t_attr *attr = class_stack_attr(x))
        return attr;
    // The value is kept per thread, so super calls on one object from two threads do not disturb
    // each other's place in the chain. The class pointer is stored as a long.
    t_object *attr = attribute_threadspecific_new(syms().class_stack->s_name, syms().type_long,
                                                  ATTR_FLAG_NO_USER_SET, nullptr, nullptr);
    if (!attr)
        return nullptr;
    object_addattr_parse(attr, syms().invisible->s_name, syms().type_long, 0, "1");
    // The object owns the attribute only if the add succeeds; otherwise it is freed here and the
    // caller gets null.
    if (object_addattr(x, attr) != ERR_NONE) {
        object_free(attr);
        return nullptr;
    }
    // Looked up again on the object, so the caller gets the attribute the object really answers
    // with.
    return class_stack_attr(x);
}

} // namespace

t_class *object_class_stack_get(t_object *x)
{
    if (!object_valid(x))
        return nullptr;
    t_attr *attr = class_stack_attr(x);
    if (!attr) {
        auto *e = unattributed_entry(x);
        // No entry is the normal state between super calls; running_class then falls back on the
        // object's class.
        return e ? e->second : nullptr;
    }
    auto get = reinterpret_cast<method>(call(attr, syms().getmethod, syms().get));
    if (!get)
        return nullptr;
    t_atom a{};
    long n = 1;
    t_atom *ap = &a;
    if (fn_cast<getter_fn>(get)(x, attr, &n, &ap) != ERR_NONE || n < 1 || !ap)
        return nullptr;
    // A getter may fill the atom offered or put an array of its own in its place. In the second
    // case the first atom is copied out before the array is freed.
    if (ap != &a) {
        a = *ap;
        sysmem_freeptr(ap);
    }
    return a.a_type == ATOM_LONG ? reinterpret_cast<t_class *>(static_cast<intptr_t>(a.a_w.w_long)) : nullptr;
}

extern "C" {

t_zov_err class_subclass(t_class *superclass, t_class *subclass)
{
    if (!superclass || !subclass || superclass == subclass)
        return ERR_FAILED;
    // The link comes first, then the layout and flags, then the copies. Flags set on the subclass
    // before this call are overwritten, so a caller sets its own afterwards.
    subclass->c_superclass = superclass;
    subclass->c_small = superclass->c_small;
    subclass->c_noinlet = superclass->c_noinlet;
    subclass->c_flags = superclass->c_flags;
    subclass->c_obexoffset = superclass->c_obexoffset;
    // The word kept for quick use must not outlive the flags and offset just replaced.
    class_word_reset(subclass);
    // A constructor or free function the subclass already has is kept; the superclass's only fills
    // an empty place.
    if (subclass->c_newmess && !subclass->c_newmess->m_fun && superclass->c_newmess)
        subclass->c_newmess->m_fun = superclass->c_newmess->m_fun;
    if (!subclass->c_freefun)
        subclass->c_freefun = superclass->c_freefun;
    // Stored as plain data: the value is a function pointer, cast only to suit the call, and must
    // not be handled as an object.
    if (void *fn = class_extra_lookup(superclass, syms().originalfreefun))
        class_extra_storeflags(subclass, syms().originalfreefun, static_cast<t_object *>(fn), CONTAINER_FLAG_DATA);
    // These are copies taken now. A method or attribute added to the superclass later does not
    // reach the subclass's tables.
    inherit_methods(superclass, subclass);
    inherit_attributes(superclass, subclass);
    return ERR_NONE;
}

void *(class_super_construct)(t_class *c, ...)
{
    va_list ap;
    va_start(ap, c);
    void *p[8];
    // Eight pointers are read whatever the constructor needs, so the caller must pass eight. The
    // parentheses round the name in the definition keep a macro of the same name from expanding
    // there.
    for (void *&v : p)
        v = va_arg(ap, void *);
    va_end(ap);
    return class_super_construct_imp(c, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

void *class_super_construct_imp(t_class *c, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7,
                                void *p8)
{
    if (!c || !c->c_superclass)
        return nullptr;
    // Inside a chain of super constructions the outermost subclass stays the
    // class to allocate, however many levels up the constructor runs.
    t_class *saved = object_inheritance_class_get();
    // With A under B under C, C's constructor calls with C, which is recorded. B's constructor
    // then calls with B; B is an ancestor of the recorded C, so C stays and A's constructor
    // allocates a C. An unrelated object constructed meanwhile fails the test and records its own
    // class until it is done.
    if (!saved || !is_ancestor(c, saved))
        object_inheritance_class_set(c);
    t_class *found = find_registered(c->c_superclass);
    void *result = nullptr;
    if (found && found->c_newmess && found->c_newmess->m_fun)
        result = fn_cast<new8_fn>(found->c_newmess->m_fun)(p1, p2, p3, p4, p5, p6, p7, p8);
    // Put back even when no constructor was found, so a construction further out still sees its
    // own class.
    object_inheritance_class_set(saved);
    return result;
}

void *(object_super_method)(t_object *x, t_symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    void *p[8];
    for (void *&v : p)
        v = va_arg(ap, void *);
    va_end(ap);
    return object_super_method_imp(x, s, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

void *object_super_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                              void *p7, void *p8)
{
    t_class *up = nullptr;
    method fn = super_function(x, s, &up);
    if (!fn)
        return nullptr;
    t_class *saved = object_class_stack_get(x);
    // Recorded before the call, so that a super call inside fn climbs from up and not from the
    // object's class.
    object_class_stack_set(x, up);
    void *result = fn_cast<call8_fn>(fn)(x, p1, p2, p3, p4, p5, p6, p7, p8);
    // Returns to the level of the caller. For the outermost super call saved is null, which clears
    // the record.
    object_class_stack_set(x, saved);
    return result;
}

method object_super_getmethod(t_object *x, t_symbol *s)
{
    t_class *up = nullptr;
    method fn = super_function(x, s, &up);
    // A missing method gives method_false and not null, so the caller has something to call; the
    // error has been reported by then. Nothing is recorded here: a super call inside the returned
    // function climbs from whatever class is running at that time.
    return fn ? fn : fn_cast<method>(method_false);
}

void *(object_this_method)(t_object *x, t_symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    void *p[8];
    for (void *&v : p)
        v = va_arg(ap, void *);
    va_end(ap);
    return object_this_method_imp(x, s, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

void *object_this_method_imp(t_object *x, t_symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                             void *p7, void *p8)
{
    // Looks in the running class, not the object's. In B's method reached by a super call from its
    // subclass C, this finds B's own entry even when C overrides it. The class stays the same for
    // the call, so no record is changed.
    t_class *running = running_class(x);
    method fn = running && s ? method_of(running, s) : nullptr;
    if (!fn) {
        object_error(object_valid(x) ? x : nullptr, "object_this_method: no method for %s", name_of(s));
        return nullptr;
    }
    return fn_cast<call8_fn>(fn)(x, p1, p2, p3, p4, p5, p6, p7, p8);
}

t_zov_err object_class_stack_set(t_object *x, t_class *c)
{
    if (!object_valid(x))
        return ERR_FAILED;
    t_attr *attr = class_stack_enforce(x);
    // The per-thread list is only for objects without an obex. One that has an obex but could not
    // be given the attribute fails below.
    if (!attr && !object_obex_get(x))
        return unattributed_set(x, c);
    auto set = attr ? reinterpret_cast<method>(call(attr, syms().getmethod, syms().set)) : nullptr;
    if (!set)
        return ERR_FAILED;
    t_atom a;
    // A null class is stored as 0 and reads back as null, which object_class_stack_get's callers
    // take as no record.
    atom_setlong(&a, static_cast<t_atom_long>(reinterpret_cast<intptr_t>(c)));
    return fn_cast<setter_fn>(set)(x, attr, 1, &a);
}

}
