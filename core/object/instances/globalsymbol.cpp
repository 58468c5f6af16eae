// Global symbol bindings: binder and referrers meet in a binding record, a
// registered object that the referrers are attached to.
#include "core/object/instances/globalsymbol.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <cstdio>

namespace {

constexpr size_t kKeyBytes = 1024;

struct t_globalsymbol {
    t_object ob;
    t_symbol *name;
    t_symbol *classname;
    t_atom_long count; // referrers holding the binding
    t_atom_long reserved;
    t_object *thing;   // the bound object, or null
};

// Key symbol -> binding record; the records free themselves out of it.
hashtab *s_globalsymbol_table = nullptr;
// Guards the table and the records (recursive: freeing a record under it
// removes the record's key).
t_systhread_mutex s_globalsymbol_critical = nullptr;
t_class *s_globalsymbol_class = nullptr;
t_symbol *s_sym_binding = nullptr;
t_symbol *s_sym_unbinding = nullptr;

// Bindings are per name and class. "%s_%s" lets some different pairs
// share a key; bind reports those as already bound. Null when the key
// would not fit its buffer.
t_symbol *binding_key(const t_symbol *name, const t_symbol *classname)
{
    char key[kKeyBytes];
    int n = std::snprintf(key, sizeof key, "%s_%s", name->s_name, classname->s_name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof key)
        return nullptr;
    return gensym(key);
}

t_globalsymbol *binding_of(t_symbol *key)
{
    void *v = nullptr;
    if (!key || !s_globalsymbol_table || hashtab_lookup(s_globalsymbol_table, key, &v) != ERR_NONE)
        return nullptr;
    return static_cast<t_globalsymbol *>(v);
}

t_symbol *name_of(const char *text)
{
    return text && text[0] ? gensym(text) : nullptr;
}

t_symbol *classname_of(t_object *x)
{
    return x ? object_classname(x) : ps_;
}

void critical_enter()
{
    systhread_mutex_lock(s_globalsymbol_critical);
}

void critical_exit()
{
    systhread_mutex_unlock(s_globalsymbol_critical);
}

void forget_binding(t_globalsymbol *x)
{
    t_symbol *key = binding_key(x->name, x->classname);
    critical_enter();
    if (binding_of(key) == x)
        hashtab_chuckkey(s_globalsymbol_table, key);
    critical_exit();
}

void globalsymbol_free(t_globalsymbol *x)
{
    forget_binding(x);
}

// The key goes first: a referrer that answers the record's "free" by
// dereferencing or referring again must not find the record on its way out.
void free_binding(t_globalsymbol *x)
{
    forget_binding(x);
    object_free(x);
}

}

void globalsymbol_initclass()
{
    if (s_globalsymbol_class)
        return;
    s_sym_binding = gensym("globalsymbol_binding");
    s_sym_unbinding = gensym("globalsymbol_unbinding");
    if (!s_globalsymbol_critical &&
        systhread_mutex_new(&s_globalsymbol_critical, SYSTHREAD_MUTEX_RECURSIVE) != 0)
        s_globalsymbol_critical = nullptr;
    if (!s_globalsymbol_table) {
        s_globalsymbol_table = hashtab_new(0);
        if (s_globalsymbol_table)
            hashtab_flags(s_globalsymbol_table, CONTAINER_FLAG_REF);
    }
    t_class *c = class_new("globalsymbol", fn_cast<method>(globalsymbol_new),
                           fn_cast<method>(globalsymbol_free), sizeof(t_globalsymbol), nullptr,
                           ATOM_PRIVATE, 0);
    if (c)
        class_addmethod(c, fn_cast<method>(globalsymbol_getname), "getname", ATOM_PRIVATE, 0);
    s_globalsymbol_class = c;
}

extern "C" {

t_object *globalsymbol_new(t_symbol *name, t_symbol *classname, t_object *x)
{
    if (!s_globalsymbol_class || !s_globalsymbol_table || !name || !classname)
        return nullptr;
    t_symbol *key = binding_key(name, classname);
    if (!key)
        return nullptr;
    auto *b = static_cast<t_globalsymbol *>(object_alloc(s_globalsymbol_class));
    if (!b)
        return nullptr;
    b->name = name;
    b->classname = classname;
    b->count = 0;
    b->reserved = 0;
    b->thing = x;
    // A fresh unique name is never taken: registering yields the record.
    object_register(_sym_nobox, symbol_unique(), b);
    critical_enter();
    t_zov_err err = hashtab_store(s_globalsymbol_table, key, b);
    critical_exit();
    if (err != ERR_NONE) {
        object_free(b);
        return nullptr;
    }
    return &b->ob;
}

t_symbol *globalsymbol_getname(t_object *x)
{
    return x ? reinterpret_cast<t_globalsymbol *>(x)->name : nullptr;
}

t_zov_err globalsymbol_bind(t_object *x, const char *name)
{
    t_symbol *s = name_of(name);
    if (!s)
        return ERR_FAILED;
    t_symbol *classname = classname_of(x);
    t_symbol *key = binding_key(s, classname);
    if (!key)
        return ERR_FAILED;
    critical_enter();
    t_zov_err result = ERR_NONE;
    if (t_globalsymbol *b = binding_of(key)) {
        if (b->classname == classname) {
            b->thing = x;
            object_notify(b, s_sym_binding, x);
        } else {
            object_error(x, "%s: already bound to a %s", s->s_name, b->classname->s_name);
            result = ERR_FAILED;
        }
    } else if (!globalsymbol_new(s, classname, x)) {
        result = ERR_FAILED;
    }
    critical_exit();
    return result;
}

void globalsymbol_unbind(t_object *x, const char *name)
{
    t_symbol *s = name_of(name);
    if (!s)
        return;
    t_symbol *classname = classname_of(x);
    critical_enter();
    t_globalsymbol *b = binding_of(binding_key(s, classname));
    if (b && b->classname == classname) {
        object_notify(b, s_sym_unbinding, x);
        b->thing = nullptr;
        if (b->count == 0)
            free_binding(b);
    }
    critical_exit();
}

void *globalsymbol_reference(t_object *x, const char *name, const char *classname)
{
    t_symbol *s = name_of(name);
    if (!s)
        return nullptr;
    t_symbol *cls = gensym(classname ? classname : "");
    t_symbol *key = binding_key(s, cls);
    if (!key)
        return nullptr;
    critical_enter();
    t_globalsymbol *b = binding_of(key);
    if (!b)
        b = reinterpret_cast<t_globalsymbol *>(globalsymbol_new(s, cls, nullptr));
    // A record of another pair under the same key holds an object of
    // another class: not the one asked for.
    if (!b || b->classname != cls) {
        critical_exit();
        return nullptr;
    }
    t_object *result = b->thing;
    b->count += 1;
    critical_exit();
    object_attach_byptr(x, b);
    return result;
}

void globalsymbol_dereference(t_object *x, const char *name, const char *classname)
{
    t_symbol *s = name_of(name);
    if (!s)
        return;
    t_symbol *cls = gensym(classname ? classname : "");
    critical_enter();
    t_globalsymbol *b = binding_of(binding_key(s, cls));
    if (!b || b->classname != cls) {
        critical_exit();
        return;
    }
    // A dereference without a matching reference leaves the count at zero.
    if (b->count > 0)
        b->count -= 1;
    if (b->count == 0 && !b->thing) {
        // The referrer is still attached and hears "free" from the record.
        free_binding(b);
        critical_exit();
        return;
    }
    critical_exit();
    object_detach_byptr(x, b);
}

void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data)
{
    t_symbol *s = name_of(name);
    if (!s)
        return;
    t_symbol *classname = classname_of(x);
    t_globalsymbol *b = binding_of(binding_key(s, classname));
    if (b && b->classname == classname)
        object_notify(b, msg, data);
}

}
